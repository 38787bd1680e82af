// The real main window, headless: page shell, panes, timing and live input,
// driven by key events as a student would.
#include "app/main_window.h"
#include "app/program_startup.h"
#include "app/runtime_profile.h"
#include "app/typing_pane_text_edit.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/exercise_catalog.h"
#include "foundation/typing_ui_preferences.h"
#include "foundation/ui/pill_toggle_switch.h"
#include "learning/kruti_alt_code_helpers.h"
#include "online/exam_details_widget.h"
#include "online/online_identity.h"
#include "online/online_live_test_controls.h"
#include "online/online_profile_store.h"
#include "online/online_service_config.h"
#include "tests/support/main_window_test_access.h"
#include "tests/support/message_capture.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/private_home.h"
#include "tests/support/started_main_window.h"
#include "tests/support/widget_lookup.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// The highlight as the reference pane paints it over the passage: the last
// extra selection that covers the position and sets the property wins.
QTextCharFormat highlight_at(QTextEdit *pane, int position, QTextFormat::Property property)
{
    // A default format carries no properties, so a position that no selection covers yields one
    // for which hasProperty is false. Both helpers below rely on that to tell "not marked" from a
    // colour.
    QTextCharFormat found;
    for (const QTextEdit::ExtraSelection &selection : pane->extraSelections()) {
        // The end is exclusive: a selection from 0 to 3 covers positions 0, 1 and 2. The property
        // is tested before the format is taken, so a later selection that sets just the text
        // colour does not hide an earlier yellow ground. There is no break, because a later match
        // has to replace an earlier one.
        if (selection.cursor.selectionStart() <= position && position < selection.cursor.selectionEnd() &&
            selection.format.hasProperty(property))
            found = selection.format;
    }
    return found;
}

// Gives the colour as QColor::name() writes it, "#rrggbb" in lower case, so expected values must
// be written that way too. A null string means that no selection colours the text there.
QString foreground_at(QTextEdit *pane, int position)
{
    const QTextCharFormat f = highlight_at(pane, position, QTextFormat::ForegroundBrush);
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString();
}

// False has two meanings here: no selection sets a ground at the position, or the ground that wins
// is another colour than pure yellow.
bool yellow_at(QTextEdit *pane, int position)
{
    const QTextCharFormat f = highlight_at(pane, position, QTextFormat::BackgroundBrush);
    return f.hasProperty(QTextFormat::BackgroundBrush) &&
           f.background().color() == QColor(QStringLiteral("#FFFF00"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and most of them build a window
// of their own. The home directory, clipboard, application style sheet and online identity outlive
// a single test, so a test that changes one of these can affect those after it. The temporary home
// is deleted together with this object.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    std::unique_ptr<MainWindow> makeWindow(const QString &language) { return startedOnTypingPage(language); }

    // click() emits the button's signals as a user's press would, so the window's own handling
    // runs. The name passed in is the caption on the radio button, not an object name.
    void selectHighlight(MainWindow &w, const char *name) { childWithText<QRadioButton>(w, name)->click(); }

    // The backspace modes are radio buttons found by caption as well; the separate name just tells
    // the reader which setting a test means.
    void selectBackspace(MainWindow &w, const char *name) { selectHighlight(w, name); }

    void typeText(MainWindow &w, const QString &text) { typeIntoTypingPane(w, text); }

private slots:
    // Qt Test runs this once before the other tests and skips them if a check fails here, so a
    // missing home or missing exercises is reported once instead of as a string of odd failures.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // This has to come before the first window: tests below write and delete the preferences
        // file, and that must happen under the temporary directory.
        QVERIFY(use_private_home(m_home.path()));
        QVERIFY2(QFile::exists(MainWindow::resource_path(QStringLiteral("exercises/manifest.json"))),
                 "the built exercises lie beside the test");
    }

    void pageShellAndTitle()
    {
        auto w = makeWindow(QStringLiteral("english"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Vantrel"));
        // The About page's heading is the same name.
        auto *aboutHeading = w->findChild<QLabel *>(QStringLiteral("ribbonAboutHeading"));
        QVERIFY(aboutHeading);
        QCOMPARE(aboutHeading->text(), QStringLiteral("Vantrel"));
        QStackedWidget *stack = w->pageStack();
        // The order of the pages is fixed here as well as their number: home screen at 0, typing
        // page at 1, exam details at 2.
        QCOMPARE(stack->count(), 3);
        QCOMPARE(stack->widget(0)->objectName(), QStringLiteral("dashBody"));
        QCOMPARE(stack->widget(1), w->typingPage());
        QCOMPARE(stack->widget(2)->objectName(), QStringLiteral("examDetailsRoot"));
        QCOMPARE(w->minimumSize(), QSize(520, 420));
        QCOMPARE(child<QLabel>(*w, "timer_label")->text(), QStringLiteral("Time: 01:00"));
        QVERIFY(!child<QPushButton>(*w, "pauseButton")->isEnabled());
        QVERIFY(!w->referenceText().isEmpty());
        QCOMPARE(w->exerciseTitle(), child<QComboBox>(*w, "exerciseSelector")->currentText());
        QVERIFY(child<TypingPaneTextEdit>(*w, "typingInputPane")->hasFocus());
        // The online profile panel waits hidden, with the shipped picture.
        // The home screen's sidebar carries labels of the same names, so look inside the panel.
        auto *profilePanel = child<QWidget>(*w, "typingOnlineLiveProfilePanel");
        QVERIFY(!profilePanel->isVisible());
        // Qt::ReturnByValue selects the overload that returns a QPixmap; the older overload
        // without an argument returns a pointer.
        QVERIFY(!child<QLabel>(*profilePanel, "sidebarAvatar")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(child<QLabel>(*profilePanel, "sidebarStudentName")->text(),
                 QStringLiteral("Name: Student (Guest)"));
        // The Alt-key row shows for Hindi sessions only.
        QVERIFY(!child<QWidget>(*w, "altKeysRow")->isVisible());
        // The blanks and capitals are deliberate: the window has to trim and lower the language
        // name before using it, so " HINDI " becomes "hindi".
        auto hindi = makeWindow(QStringLiteral(" HINDI "));
        QCOMPARE(hindi->language(), QStringLiteral("hindi"));
        QVERIFY(child<QWidget>(*hindi, "altKeysRow")->isVisible());
    }

    void damagedPreferencesAreMovedAsideNotOverwritten()
    {
        const QString path = typing_ui_preferences_settings_path();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray garbage("\x00\x01[ui\nschema_version=\xff\xfe font_size=\x80\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        auto w = makeWindow(QStringLiteral("english"));
        QCOMPARE(child<QLabel>(*w, "referenceFontSizeLabel")->text(), QStringLiteral("18"));
        QCOMPARE(child<QLabel>(*w, "timer_label")->text(), QStringLiteral("Time: 01:00"));
        QVERIFY(!w->referenceText().isEmpty());
        MainWindowTestAccess::savePreferences(*w); // as closing the window does
        w.reset();
        QFile kept(path + QStringLiteral(".corrupt.bak"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        // Closed before it is removed, since Windows refuses to delete a file that is still open.
        kept.close();
        QFile::remove(kept.fileName());
        // The backup and the newly saved file both go, because later tests share this home and
        // expect the defaults, such as the font size of 18.
        QFile::remove(path);
    }

    void narrowLayoutSwitch()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *panel = child<QWidget>(*w, "rightSidePanel");
        auto *toggle = child<QPushButton>(*w, "settingsPanelToggle");
        // Two sidebar buttons wide (148 to 176 pixels, by the captions in this font,
        // or more where a caption needs it) and 8 more.
        const int printoutHint = child<QPushButton>(*w, "printoutModeButton")->sizeHint().width();
        // The bounds are 148 + 8 = 156 and 176 + 8 = 184. A wide caption raises the upper one:
        // with a size hint of 190 the panel may be up to 198 wide.
        QVERIFY(panel->width() >= 156 && panel->width() <= qMax(184, printoutHint + 8));
        QCOMPARE(panel->minimumWidth(), panel->width());

        // The layout changes between 900 and 899 pixels: 900 still counts as wide, 899 is the
        // first narrow width.
        w->resize(900, 600);
        // A plain wait, not QTRY_VERIFY: the expected state already holds, so polling would pass
        // at once and miss a change that comes a moment after the resize.
        QTest::qWait(20);
        QVERIFY(panel->isVisible());
        QVERIFY(!toggle->isVisible());

        w->resize(899, 600);
        // Here the state does have to change, and it may do so after resize() returns, so the
        // check is polled.
        QTRY_VERIFY(!panel->isVisible());
        QVERIFY(toggle->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Show Settings"));
        toggle->click();
        QVERIFY(panel->isVisible());
        QCOMPARE(toggle->text(), QStringLiteral("Hide Settings"));
        // The user's choice holds while the window stays narrow...
        w->resize(880, 600);
        QTest::qWait(20);
        QVERIFY(panel->isVisible());
        // ...and is forgotten once it is wide again.
        w->resize(900, 600);
        QTest::qWait(20);
        QVERIFY(!toggle->isVisible());
        w->resize(899, 600);
        QTRY_VERIFY(!panel->isVisible());

        w->resize(1000 + 16 + 12, 700);
        QTest::qWait(20);
        auto *splitter = child<QSplitter>(*w, "mainWorkSplitter");
        // At 1028 pixels the layout is wide. The side panel stays at its minimum and the extra
        // width goes to the work area.
        QCOMPARE(splitter->sizes().last(), panel->minimumWidth());
        // sizes() leaves out the handle, so it is added back. With a splitter 1000 wide and a
        // handle of 6, the two panes must add up to 994; anything else means a gap or an overlap.
        QCOMPARE(splitter->sizes().first() + splitter->sizes().last() + splitter->handleWidth(),
                 splitter->width());
    }

    // Show Settings (in a narrow window), Hide Text and the printout mode
    // button (into printout mode and out of it), clicked with the mouse
    // during a test, give the keys back to the typing pane: the letters typed
    // next are typed, and Space does not press the button again.
    void pageButtonsLeaveTheKeysToThePane_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("width");
        // Counts the clicks made before any typing. One click puts the page into printout mode
        // first, so the last row tests the way out with the same button.
        QTest::addColumn<int>("pressedBefore");
        // A width of 800 is below the 900 pixel switch, and the settings button is shown just in
        // that narrow layout. The printout rows use 1024, which is wide.
        QTest::newRow("Show Settings") << "settingsPanelToggle" << 800 << 0;
        QTest::newRow("Hide Text") << "toggleTypedTextButton" << 800 << 0;
        QTest::newRow("Go Printout Mode") << "printoutModeButton" << 1024 << 0;
        QTest::newRow("Exit Printout Mode") << "printoutModeButton" << 1024 << 1;
    }

    void pageButtonsLeaveTheKeysToThePane()
    {
        QFETCH(QString, button);
        QFETCH(int, width);
        QFETCH(int, pressedBefore);
        auto w = makeWindow(QStringLiteral("english"));
        w->resize(width, 700);
        auto *pressed = child<QPushButton>(*w, button);
        // The button may appear only after the resize has been handled, and a mouse click needs a
        // visible target.
        QTRY_VERIFY(pressed->isVisible());
        for (int i = 0; i < pressedBefore; ++i)
            pressed->click();
        typeText(*w, QStringLiteral("ab "));
        // The caption is read before and after the press. A change proves that the click did its
        // work; the last check, after more typing, proves that the button was not pressed a second
        // time.
        const QString before = pressed->text();
        // A real mouse click, because click() sends no mouse events and so would never move the
        // keyboard focus to the button, which is the case under test.
        QTest::mouseClick(pressed, Qt::LeftButton);
        const QString after = pressed->text();
        QVERIFY(after != before);
        // Without a focus widget the key events below would have no target.
        QVERIFY(w->focusWidget());
        // The keys go to whatever holds the focus, not straight to the typing pane; naming the
        // pane here would pass even if the button had kept the focus. The blank in "cd e" is the
        // key that would press a focused button.
        QTest::keyClicks(w->focusWidget(), QStringLiteral("cd e"));
        QCOMPARE(w->typedText(), QStringLiteral("ab cd e"));
        QCOMPARE(pressed->text(), after);
    }

    // Pause and Submit, in the program's look, show when they cannot be
    // pressed (before a test, while one is scored and while its result is
    // open): disabled, their ground is not the ground they have enabled.
    void disabledTestButtonsLookDisabled()
    {
        QString sheet;
        QVERIFY(read_application_style_sheet(QCoreApplication::applicationDirPath(), &sheet));
        qApp->setStyleSheet(sheet);
        // The style sheet belongs to the application, so it would change how later tests look. A
        // failing QVERIFY returns from the function early, hence a guard and not a last statement.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        auto w = makeWindow(QStringLiteral("english"));
        for (const char *name : {"pauseButton", "submitButton"}) {
            auto *button = child<QPushButton>(*w, name);
            // Grabs the button anew at each call, so it has to be called after setEnabled(). The
            // sample is one pixel, half way across and three rows down: for a button 100 wide, the
            // point (50, 3), clear of a caption in the middle.
            const auto ground = [button] {
                return button->grab().toImage().pixelColor(button->width() / 2, 3);
            };
            // The states are set directly, so no test has to be run and scored to reach them. The
            // enabled colour is taken first and serves as the yardstick.
            button->setEnabled(true);
            const QColor enabled = ground();
            button->setEnabled(false);
            QVERIFY2(ground() != enabled, name);
        }
    }

    // Closed in full screen, the window leaves full screen first, then saves
    // the typing preferences and quits, as in the program's event loop.
    void closingInFullScreenLeavesItAndSaves()
    {
        auto w = makeWindow(QStringLiteral("english"));
        child<QPushButton>(*w, "fullscreenToggleButton")->click();
        QVERIFY(w->fullscreenModeActive());
        // Removed after the window has started, so that saved data found at the end must have been
        // written since then.
        QFile::remove(typing_ui_preferences_settings_path());
        bool closed = false;
        // The zero timer fires once exec() is running. Closing has to happen inside the loop,
        // because a quit before exec() has no effect and exec() would then not return.
        QTimer::singleShot(0, w.get(), [&] { closed = w->close(); });
        QCoreApplication::exec();
        QVERIFY(closed);
        QVERIFY(!w->fullscreenModeActive());
        QVERIFY(!w->isFullScreen());
        // The window is closed by now, so isVisible() would be false for anything in it.
        // isVisibleTo() asks whether the column would show if the window did, which is false if it
        // had been left hidden.
        QVERIFY(child<QWidget>(*w, "typingActionColumn")->isVisibleTo(w.get()));
        QVERIFY(typing_ui_preferences_has_saved_data());
    }

    void panesRefusePasteDropAndCopy()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        auto *reference = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        typeText(*w, QStringLiteral("ab"));
        QApplication::clipboard()->setText(QStringLiteral("pasted words"));
        // Three usual ways to paste from the keyboard are tried, with text on the clipboard so
        // that an accepted paste would show.
        QTest::keyClick(typing, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(typing, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(typing, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(typing->toPlainText(), QStringLiteral("ab"));

        QMimeData mime;
        mime.setText(QStringLiteral("dropped"));
        QVERIFY(!typing->canPaste() || typing->toPlainText() == QStringLiteral("ab"));
        // Drag and drop events are sent to the viewport, since that is the widget of a scroll area
        // which receives them.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(typing->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        // Qt would not normally deliver a drop after a refused drag. It is sent by hand all the
        // same, so the pane's handling of the drop is tested apart from its handling of the drag.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(typing->viewport(), &drop);
        QCOMPARE(typing->toPlainText(), QStringLiteral("ab"));

        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5));
        QApplication::sendEvent(typing, &menu);
        QVERIFY(!menu.isAccepted());
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        // A click inside the typed text leaves the caret at the end.
        QTest::mouseClick(typing->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
        // "ab" has two characters, so position 2 is the end. In an ordinary text edit a click this
        // near the left edge would put the caret at or beside the first letter.
        QCOMPARE(typing->textCursor().position(), 2);
        // A double click normally selects the word under it, and the next key would then replace
        // that word.
        QTest::mouseDClick(typing->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 10));
        QVERIFY(!typing->textCursor().hasSelection());

        // A known text goes onto the clipboard first: if either copy shortcut worked, the selected
        // passage would take its place.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        reference->selectAll();
        QTest::keyClick(reference, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(reference, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void fontSizeLimits()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *plus = child<QPushButton>(*w, "referenceFontPlusButton");
        auto *minus = child<QPushButton>(*w, "referenceFontMinusButton");
        auto *label = child<QLabel>(*w, "referenceFontSizeLabel");
        QCOMPARE(label->text(), QStringLiteral("18"));
        // More clicks than needed: even at one point each, 20 clicks from 18 would reach 38, so
        // stopping at 32 shows the upper limit. In the same way 30 clicks down from 32 would pass
        // 12.
        for (int i = 0; i < 20; ++i)
            plus->click();
        QCOMPARE(label->text(), QStringLiteral("32"));
        for (int i = 0; i < 30; ++i)
            minus->click();
        QCOMPARE(label->text(), QStringLiteral("12"));
        // The label is just text; this checks that the pane's font really followed it down to the
        // limit.
        QCOMPARE(child<TypingPaneTextEdit>(*w, "referenceTextPane")->font().pointSize(), 12);
    }

    // The Max words spin box on the exam details page shows both arrows.
    void spinBoxShowsItsArrows()
    {
        auto w = startedMainWindow(QStringLiteral("english"));
        w->on_dashboard_start_typing_test_requested(QStringLiteral("SSC"), QStringLiteral("SSC CGL"));
        // QCOMPARE wants the same type on both sides, so the page is cast up to QWidget.
        QCOMPARE(w->pageStack()->currentWidget(), static_cast<QWidget *>(w->examDetailsPage()));
        auto *spin = child<QWidget>(*w, "leftSidebarWordLimit")->findChild<QSpinBox *>();
        QVERIFY(spin->isVisible());
        const QImage shown = spin->grab().toImage();
        QStyleOptionSpinBox option;
        // The option is filled in by hand because QSpinBox keeps its own initStyleOption()
        // protected. Both step flags are set so that it describes a spin box with both buttons
        // usable.
        option.initFrom(spin);
        option.subControls = QStyle::SC_All;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        for (const QStyle::SubControl button : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            // The rectangle is in the spin box's own coordinates, which match the pixels of the
            // grabbed image at a device pixel ratio of 1.
            const QRect room = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, button, spin);
            // Asks for real room first, so a collapsed button is reported as such and not as a
            // missing arrow.
            QVERIFY(room.width() >= 10 && room.height() >= 5);
            int arrow = 0;
            for (int y = room.top(); y <= room.bottom(); ++y) {
                for (int x = room.left(); x <= room.right(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    // The comparison adds 1 or 0 for each pixel. A pixel with red 40 and blue 200
                    // differs by 160 and counts; a grey one with equal parts differs by 0 and does
                    // not.
                    arrow += c.blue() - c.red() > 60; // the blue arrow on its light button
                }
            }
            QVERIFY2(arrow >= 4, qPrintable(QStringLiteral("button %1: %2 arrow pixels in %3x%4")
                                                .arg(int(button))
                                                .arg(arrow)
                                                .arg(room.width())
                                                .arg(room.height())));
        }
    }

    void hindiAltCodeWordsFollowTheSwitch()
    {
        auto w = makeWindow(QStringLiteral("hindi"));
        auto *selector = child<QComboBox>(*w, "exerciseSelector");
        auto *altSwitch = child<PillToggleSwitch>(*w, "altKeysSwitch");
        // The switch starts off, so the passage first shown is the one with the Alt-code words
        // taken out.
        QVERIFY(!altSwitch->isChecked());
        // Find an exercise with words that need Alt codes.
        int found = -1;
        QString fullText;
        // Stops at the first exercise that fits and leaves it selected; the checks after the loop
        // depend on that selection.
        for (int row = 0; row < selector->count() && found < 0; ++row) {
            selector->setCurrentIndex(row);
            // Loading may finish after the selection changes. Waiting for the id keeps the text
            // read below from belonging to the exercise before.
            QTRY_COMPARE(w->exerciseId(), selector->itemData(row).toString());
            QTest::qWait(10);
            // The unfiltered text is searched. The passage in the pane has lost its Alt-code words
            // while the switch is off, so looking there would find none.
            const QString text = MainWindowTestAccess::exerciseText(*w);
            for (const QString &word : typing_words_split(text)) {
                if (hindi_word_contains_alt_code(word)) {
                    found = row;
                    fullText = text;
                    break;
                }
            }
        }
        // If no exercise fitted, the full and the filtered text could be equal and the checks
        // below would prove nothing.
        QVERIFY2(found >= 0, "a shipped Hindi exercise holds an Alt-code word");
        QCOMPARE(w->referenceText(), hindi_filter_alt_key_words(fullText));
        // The session has to hold the same passage as the pane, or typing would be held against
        // words the student was not shown. It is checked again after the switch, which must
        // replace both.
        QCOMPARE(QString::fromStdString(w->liveSession().reference_text), w->referenceText());
        for (const QString &word : typing_words_split(w->referenceText()))
            QVERIFY(!hindi_word_contains_alt_code(word));
        altSwitch->click();
        QTRY_COMPARE(w->referenceText(), fullText);
        QCOMPARE(QString::fromStdString(w->liveSession().reference_text), fullText);
    }

    void countdownStartsOnFirstKeyPausesAndFinishes()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *label = child<QLabel>(*w, "timer_label");
        auto *pause = child<QPushButton>(*w, "pauseButton");
        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        auto *timeSelector = child<QComboBox>(*w, "timeSelector");
        QVERIFY(!w->testRunning());
        QCOMPARE(label->text(), QStringLiteral("Time: 01:00"));
        // The fifth entry is five minutes: 5 x 60 = 300 seconds, shown as 05:00.
        timeSelector->setCurrentIndex(4);
        QCOMPARE(label->text(), QStringLiteral("Time: 05:00"));
        QCOMPARE(w->testDurationSeconds(), 300);

        typeText(*w, QStringLiteral("T"));
        QVERIFY(w->testRunning());
        QVERIFY(!timeSelector->isEnabled());
        QVERIFY(!pause->isEnabled()); // usable from the second edit on
        typeText(*w, QStringLiteral("h"));
        QVERIFY(pause->isEnabled());
        // Steps the countdown by hand instead of waiting a real second: 300 - 1 = 299 seconds
        // left, shown as 04:59, with 1 elapsed.
        w->advanceCountdownOneSecond();
        QCOMPARE(label->text(), QStringLiteral("Time: 04:59"));
        QCOMPARE(w->elapsedSeconds(), 1);

        auto *countdown = w->findChild<QTimer *>(QStringLiteral("countdownTimer"));
        QVERIFY(countdown->isActive());
        pause->click();
        QVERIFY(w->testPaused());
        QCOMPARE(pause->text(), QStringLiteral("Resume"));
        QVERIFY(!countdown->isActive());
        QVERIFY(typing->isReadOnly());
        // The pane is read-only while paused, so these keys must leave "Th" as it is.
        QTest::keyClicks(typing, QStringLiteral("xyz"));
        QCOMPARE(w->typedText(), QStringLiteral("Th"));
        pause->click();
        QVERIFY(countdown->isActive());
        QCOMPARE(label->text(), QStringLiteral("Time: 04:59"));

        // Deleting back to an empty pane does not stop the test.
        QTest::keyClick(typing, Qt::Key_Backspace);
        QTest::keyClick(typing, Qt::Key_Backspace);
        QVERIFY(w->typedText().isEmpty());
        QVERIFY(w->testRunning());

        typeText(*w, QStringLiteral("The "));
        // A spy records signals from the moment it is made, so it has to exist before the step
        // that ends the test.
        QSignalSpy finishing(w.get(), &MainWindow::testFinishing);
        // Jumps to the last second, so that one more step reaches zero and takes the same path as
        // a test that runs out.
        MainWindowTestAccess::setRemaining(*w, 1);
        w->advanceCountdownOneSecond();
        QCOMPARE(label->text(), QStringLiteral("Time: 00:00"));
        QCOMPARE(finishing.count(), 1);
        QVERIFY(!w->testRunning());
        QVERIFY(!countdown->isActive());
        QVERIFY(!typing->isEnabled());
        QVERIFY(!timeSelector->isEnabled()); // the evaluation is running
        // Two steps were taken in all, yet the result is 300: the elapsed time follows from the
        // time left, 300 - 0, and not from a count of steps.
        QCOMPARE(w->elapsedSeconds(), 300);
        QVERIFY(w->liveSession().end_time.has_value());

        // Reset brings the page back to ready with the selected duration.
        child<QPushButton>(*w, "resetButton")->click();
        QVERIFY(typing->isEnabled());
        QVERIFY(w->typedText().isEmpty());
        QCOMPARE(label->text(), QStringLiteral("Time: 05:00"));
        QVERIFY(!w->testRunning());
    }

    void submitWithNothingTypedChangesNothing()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        // Blanks alone do not count as typed text. A finished test disables the pane, so a pane
        // that is still enabled shows that Submit ended nothing.
        typeText(*w, QStringLiteral("   "));
        child<QPushButton>(*w, "submitButton")->click();
        QVERIFY(typing->isEnabled());
        QVERIFY(!w->testRunning());
    }

    // With nothing to type the typing page says why, and Submit says so too
    // instead of doing nothing without a word.
    void emptyTypingPageSaysWhy()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *reference = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        auto *submit = child<QPushButton>(*w, "submitButton");
        QVERIFY(!w->referenceText().isEmpty());
        QVERIFY(reference->placeholderText().isEmpty());
        submit->click();
        QVERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().contains(QLatin1String("Nothing typed")));

        // The exercises that come with the program are gone.
        QTemporaryDir empty;
        // The directory is empty, so there is no manifest and no exercise to load. The passage may
        // be cleared a little later, which is why the next check is polled.
        MainWindowTestAccess::loadExercisesFrom(*w, empty.path());
        QTRY_VERIFY(w->referenceText().isEmpty());
        const QString why = reference->placeholderText();
        QVERIFY2(why.contains(QLatin1String("exercises")) && why.contains(QLatin1String("Reinstall")),
                 qPrintable(why));
        // Dismisses the tip from the first Submit. The comparison of the text below also tells the
        // two apart, since the first one spoke of nothing typed.
        QToolTip::hideText();
        submit->click();
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), why);
    }

    void canonicalisationKeepsTheCaret()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        typeText(*w, QStringLiteral("abcd"));
        // Two steps left from the end of "abcd" put the caret at 2, between b and c. An edit in
        // the middle is needed here, because at the end a lost caret position could go unnoticed.
        QTest::keyClick(typing, Qt::Key_Left);
        QTest::keyClick(typing, Qt::Key_Left);
        // A no-break space must arrive as an ordinary one. The caret moves from 2 to 3, just past
        // it; rewriting the whole text without restoring the caret would leave it elsewhere.
        QTest::keyClicks(typing, QString(QChar(0x00A0)));
        QCOMPARE(w->typedText(), QStringLiteral("ab cd"));
        QCOMPARE(typing->textCursor().position(), 3);
        QTest::keyClick(typing, Qt::Key_Tab);
        // A tab becomes a single blank and the caret moves from 3 to 4. The two blanks now side by
        // side both stay, so runs of blanks are not merged.
        QCOMPARE(w->typedText(), QStringLiteral("ab  cd"));
        QCOMPARE(typing->textCursor().position(), 4);
    }

    void backspaceModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        // The number of backspaces the session records, which need not equal the number of
        // characters erased.
        QTest::addColumn<int>("counted");
        // The word is closed by its blank, so Backspace erases nothing, yet the key press is still
        // counted.
        QTest::newRow("one word, after a space") << "One Word"
                                                 << "ab "
                                                 << "ab " << 1;
        QTest::newRow("one word, inside a word") << "One Word"
                                                 << "ab cd"
                                                 << "ab c" << 1;
        // In this mode the key neither erases nor counts, unlike the first row, where it is
        // counted without erasing.
        QTest::newRow("deactivate") << "Deactivate"
                                    << "ab cd"
                                    << "ab cd" << 0;
        // This mode may go back over the blank, so "ab " becomes "ab".
        QTest::newRow("full, across a space") << "Full"
                                              << "ab "
                                              << "ab" << 1;
    }

    void backspaceModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(int, counted);
        auto w = makeWindow(QStringLiteral("english"));
        // The temporary byte array lives until the end of the whole expression, so the pointer
        // taken from it stays valid during the call.
        selectBackspace(*w, mode.toLatin1().constData());
        typeText(*w, typed);
        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        QTest::keyClick(typing, Qt::Key_Backspace);
        QCOMPARE(w->typedText(), after);
        QCOMPARE(int(w->liveSession().backspace_count), counted);
        // The arrow keys still move the caret; Delete erases nothing either.
        if (mode == QLatin1String("Deactivate")) {
            QTest::keyClick(typing, Qt::Key_Left);
            // "ab cd" ends at position 5, so one step left gives 4. That puts the d behind the
            // caret, where Delete would have something to erase.
            QCOMPARE(typing->textCursor().position(), 4);
            QTest::keyClick(typing, Qt::Key_Delete);
            QCOMPARE(w->typedText(), QStringLiteral("ab cd"));
        }
    }

    void wordErrorHighlightFollowsTheTyping()
    {
        auto w = makeWindow(QStringLiteral("english"));
        // This is the backspace mode, not a highlight: the three Backspaces below have to go back
        // over a blank, which "One Word" does not allow.
        selectHighlight(*w, "Full");
        selectHighlight(*w, "Word+Error");
        auto *reference = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        // Each span's first value is the position where that word starts in the passage, and the
        // checks below use it to look up the highlight.
        const QVector<TypingWordSpan> spans = typing_word_spans(w->referenceText());
        const QStringList words = typing_words_split(w->referenceText());
        QVERIFY(yellow_at(reference, spans[0].first));

        typeText(*w, QStringLiteral("Xq "));
        // Typing leaves the repaint pending; this runs it now, so the check does not depend on a
        // timer.
        w->runPendingHighlightRefresh();
        QCOMPARE(foreground_at(reference, spans[0].first), QStringLiteral("#ff0000"));
        QVERIFY(yellow_at(reference, spans[1].first));
        QVERIFY(!yellow_at(reference, spans[0].first));

        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        // Three presses for the three characters of "Xq ", which brings the pane back to empty.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(typing, Qt::Key_Backspace);
        w->runPendingHighlightRefresh();
        // The verdict must be withdrawn too: no text colour at all, not just a return to black,
        // and the yellow mark is back on the first word.
        QCOMPARE(foreground_at(reference, spans[0].first), QString());
        QVERIFY(yellow_at(reference, spans[0].first));
        QVERIFY(!yellow_at(reference, spans[1].first));

        typeText(*w, words[0] + QLatin1Char(' '));
        w->runPendingHighlightRefresh();
        QCOMPARE(foreground_at(reference, spans[0].first), QStringLiteral("#00aa00"));
        // A slip in capital letters alone counts as wrong.
        typeText(*w, words[1].toUpper() == words[1] ? words[1].toLower() : words[1].toUpper());
        // The blank closes the word; until then it is still being typed and is not yet judged.
        typeText(*w, QStringLiteral(" "));
        w->runPendingHighlightRefresh();
        QCOMPARE(foreground_at(reference, spans[1].first), QStringLiteral("#ff0000"));
        QVERIFY(yellow_at(reference, spans[2].first));
        QCOMPARE(QString::fromStdString(w->liveSession().typed_text), w->typedText());
    }

    void letterAndWordAndNoHighlight()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *reference = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        const int length = w->referenceText().size();
        selectHighlight(*w, "Letter");
        QVERIFY(yellow_at(reference, 0));
        typeText(*w, QStringLiteral("abc"));
        w->runPendingHighlightRefresh();
        // After three letters the next one is at index 3, counting from 0.
        QVERIFY(yellow_at(reference, 3));
        QCOMPARE(foreground_at(reference, 3), QStringLiteral("#000000"));
        QVERIFY(!yellow_at(reference, 0));
        // The letter never moves past the last reference character.
        typeText(*w, QString(length + 10, QLatin1Char('x')));
        w->runPendingHighlightRefresh();
        // In all, 3 + length + 10 characters are typed, 13 more than the passage holds. The mark
        // has to stop at length - 1, since there is no character to mark beyond it.
        QVERIFY(yellow_at(reference, length - 1));

        selectHighlight(*w, "No Highlight");
        // Choosing a highlight repaints at once: no pending refresh is run between the click and
        // this check.
        QVERIFY(!yellow_at(reference, length - 1));
        QVERIFY(!yellow_at(reference, 0));
    }

    void staleRepaintIsDroppedAfterReset()
    {
        auto w = makeWindow(QStringLiteral("english"));
        selectHighlight(*w, "Word");
        auto *reference = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        const QVector<TypingWordSpan> spans = typing_word_spans(w->referenceText());
        // Two closed words would put the mark on the third, spans[2], once the pending repaint
        // runs. It is left pending on purpose.
        typeText(*w, QStringLiteral("one two "));
        const int before = MainWindowTestAccess::generation(*w);
        child<QPushButton>(*w, "resetButton")->click();
        // Reset raises the generation, which lets a repaint prepared under an older number be
        // recognised and dropped.
        QVERIFY(MainWindowTestAccess::generation(*w) > before);
        QVERIFY(yellow_at(reference, spans[0].first));
        w->runPendingHighlightRefresh(); // the snapshot taken before Reset
        QVERIFY(yellow_at(reference, spans[0].first));
        // If the old snapshot were still applied, this third word would now be yellow.
        QVERIFY(!yellow_at(reference, spans[2].first));
        // Gives a repaint still waiting on a timer the chance to fire as well, not just the one
        // run by hand.
        QTest::qWait(60);
        QVERIFY(!yellow_at(reference, spans[2].first));
    }

    void typingAWholeEnglishPassageKeepsTheSessionInStep()
    {
        auto w = makeWindow(QStringLiteral("english"));
        selectHighlight(*w, "Word+Error");
        const QStringList words = typing_words_split(w->referenceText());
        // The blank at the end closes the fortieth word; without it that word would still be in
        // progress. The passage needs more than 40 words, because the last check looks at
        // spans[40], the word after them.
        const QString passage = typing_join_words(words.mid(0, 40)) + QLatin1Char(' ');
        typeText(*w, passage);
        QCOMPARE(w->typedText(), passage);
        QCOMPARE(QString::fromStdString(w->liveSession().typed_text), passage);
        w->runPendingHighlightRefresh();
        auto *reference = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        const QVector<TypingWordSpan> spans = typing_word_spans(w->referenceText());
        for (int i = 0; i < 40; ++i)
            QCOMPARE(foreground_at(reference, spans[i].first), QStringLiteral("#00aa00"));
        QVERIFY(yellow_at(reference, spans[40].first));
    }

    void typingKrutiDevText()
    {
        auto w = makeWindow(QStringLiteral("hindi"));
        selectHighlight(*w, "Word+Error");
        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        QVERIFY(typing->font().family() != QStringLiteral("Segoe UI"));
        const QStringList words = typing_words_split(w->referenceText());
        // Makes sure that ten words can be taken and that the loop below stays inside the list of
        // spans.
        QVERIFY(words.size() > 10);
        const QString typed = typing_join_words(words.mid(0, 10)) + QLatin1Char(' ');
        typeText(*w, typed);
        QVERIFY(w->testRunning());
        QCOMPARE(w->typedText(), typed);
        QCOMPARE(QString::fromStdString(w->liveSession().typed_text), typed);
        w->runPendingHighlightRefresh();
        auto *reference = child<TypingPaneTextEdit>(*w, "referenceTextPane");
        const QVector<TypingWordSpan> spans = typing_word_spans(w->referenceText());
        for (int i = 0; i < 10; ++i)
            QCOMPARE(foreground_at(reference, spans[i].first), QStringLiteral("#00aa00"));
        // The page is not in printout mode here, yet the count is kept up to date: ten closed
        // words give 10.
        QCOMPARE(child<QLabel>(*w, "wordCountLabel")->text(), QStringLiteral("Words Typed: 10"));
    }

    // The online module moves the countdown to the top of the right column
    // with the student's profile under it and hides the exercise navigation;
    // starting again, fullscreen and back, and leaving keep the layouts whole.
    void onlineRightColumnLayout()
    {
        // Nothing listens there: the online page's list requests fail at once.
        QVERIFY(onlineSetApiBaseUrlForTesting("https://127.0.0.1:1/api/v1"));
        // No profile and no device id yet.
        OnlineMachineIdentitySource noDevice;
        // With no machine id, volume serial or host name there is nothing to build a device id
        // from, so the panel has to fall back to the guest name and an unassigned roll number.
        noDevice.machineUniqueId = [] { return QByteArray(); };
        noDevice.volumeSerialHex = [] { return QString(); };
        noDevice.hostName = [] { return QString(); };
        onlineSetMachineIdentitySource(noDevice);
        auto w = makeWindow(QStringLiteral("english"));
        auto *timer = child<QLabel>(*w, "timer_label");
        auto *midRow = child<QWidget>(*w, "midTypingControlsRow");
        auto *rightPanel = child<QWidget>(*w, "rightSidePanel");
        auto *profilePanel = child<QFrame>(*w, "typingOnlineLiveProfilePanel");
        auto *name = child<QLabel>(*profilePanel, "sidebarStudentName");
        auto *roll = child<QLabel>(*profilePanel, "sidebarRankLine");
        // The row's second group ends in the countdown (the first holds the
        // selectors); leaving fullscreen builds the groups anew.
        QBoxLayout *rowLayout = qobject_cast<QBoxLayout *>(midRow->layout());
        QVERIFY(rowLayout && rowLayout->count() == 2);
        QBoxLayout *midLayout = qobject_cast<QBoxLayout *>(rowLayout->itemAt(1)->layout());
        QBoxLayout *rightLayout = qobject_cast<QBoxLayout *>(rightPanel->layout());
        QVERIFY(midLayout && rightLayout);
        // The counts are taken before the online module touches anything, so that the checks below
        // compare with the page as it was built and not with fixed numbers.
        const int midCount = midLayout->count();
        const int rightCount = rightLayout->count();
        // A failing check inside this lambda returns from the lambda, not from the test. The
        // failure is still recorded, but the steps after the call go on.
        const auto offlineLayout = [&] {
            QCOMPARE(rowLayout->count(), 2);
            // Fetched again at each call, since the group found earlier may have been replaced
            // after fullscreen and the old pointer would then be stale.
            midLayout = qobject_cast<QBoxLayout *>(rowLayout->itemAt(1)->layout());
            QCOMPARE(timer->parentWidget(), midRow);
            QCOMPARE(midLayout->count(), midCount);
            QCOMPARE(midLayout->itemAt(midCount - 1)->widget(), static_cast<QWidget *>(timer));
            QSpacerItem *spacing = midLayout->itemAt(midCount - 2)->spacerItem();
            QVERIFY(spacing && spacing->sizeHint().width() == 12);
            QVERIFY(midLayout->itemAt(midCount - 1)->alignment() == (Qt::AlignRight | Qt::AlignVCenter));
            QCOMPARE(rightLayout->count(), rightCount);
            QVERIFY(!profilePanel->isVisible());
            QVERIFY(midRow->isVisible() && timer->isVisible());
            QVERIFY(child<QComboBox>(*w, "exerciseSelector")->isVisible());
        };
        const auto onlineLayout = [&] {
            QCOMPARE(timer->parentWidget(), rightPanel);
            // Two more entries than before: the countdown first and the profile panel after it,
            // pushing the rest down by two.
            QCOMPARE(rightLayout->count(), rightCount + 2);
            QCOMPARE(rightLayout->itemAt(0)->widget(), static_cast<QWidget *>(timer));
            QCOMPARE(rightLayout->itemAt(1)->widget(), static_cast<QWidget *>(profilePanel));
            QVERIFY(timer->isVisible() && profilePanel->isVisible());
            QVERIFY(!midRow->isVisible());
            // isVisibleTo() also takes hidden parents into account, so a control inside the hidden
            // row counts as hidden without being hidden itself.
            for (const char *hidden : {"exerciseSelector", "timeSelector", "midRowPrevExercise",
                                       "midRowNextExercise", "fullscreenToggleButton", "addExerciseButton"})
                QVERIFY2(!child<QWidget>(*w, hidden)->isVisibleTo(w.get()), hidden);
        };
        offlineLayout();

        auto *controls = w->findChild<OnlineLiveTestControls *>();
        QVERIFY(controls);
        const auto startOnline = [&] {
            // The list is supplied by hand, because the address set above answers no request.
            controls->applyOnlineExerciseList({QVariantMap{{"title", "Day 1"}, {"reference_id", "en_003"}}});
            // The slot is called by name through the meta-object. invokeMethod() returns false if
            // no such slot exists, so renaming it fails here and is not passed over.
            QVERIFY(QMetaObject::invokeMethod(w.get(), "on_exam_details_start_requested"));
            QCOMPARE(w->pageStack()->currentWidget(), w->typingPage());
        };
        MainWindowTestAccess::enterOnlineModule(*w);
        // The failing request has to finish first; its late answer could otherwise disturb the
        // list applied by startOnline.
        QTRY_VERIFY_WITH_TIMEOUT(!controls->exerciseListPending(), 10000);
        startOnline();
        onlineLayout();
        QCOMPARE(name->text(), QStringLiteral("Name: Student (Guest)"));
        QCOMPARE(roll->text(), QStringLiteral("Roll No: Unassigned"));

        // The stored roll number, the name as typed (shown as text), and a
        // second start that moves nothing.
        onlineSetMachineIdentitySource({});
        QVERIFY(onlineSaveDashboardProfileName(QStringLiteral("Asha <b>Verma</b>")));
        OnlineStudentProfile profile;
        profile.name = QStringLiteral("ASHA VERMA");
        // Read after the empty identity source has been replaced, so the stored profile carries
        // the id that the online code will compute from now on.
        profile.hwid = onlineMachineHwidHex();
        profile.roll_number = QStringLiteral("20269876");
        QVERIFY(onlineProfilePersist(profile));
        startOnline();
        onlineLayout();
        // The stored profile says "ASHA VERMA", but the panel has to show the name saved from the
        // dashboard, exactly as it was typed.
        QCOMPARE(name->text(), QStringLiteral("Name: Asha <b>Verma</b>"));
        // As plain text the <b> tags appear as characters; with rich text they would vanish and
        // turn the surname bold.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QCOMPARE(roll->text(), QStringLiteral("Roll No: 20269876"));

        // Fullscreen takes the countdown into its top bar and gives it back.
        QVERIFY(QMetaObject::invokeMethod(w.get(), "on_fullscreen_toggle_clicked"));
        QVERIFY(w->fullscreenModeActive());
        QCOMPARE(timer->parentWidget(), child<QWidget>(*w, "fullscreenTopBar"));
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->fullscreenModeActive());
        QTest::qWait(20);
        onlineLayout();

        // Leaving the module puts the countdown back at the end of the row.
        QVERIFY(QMetaObject::invokeMethod(w.get(), "on_exam_details_back_requested"));
        // The typing page is put back in front by hand, because the visibility checks that follow
        // fail for a page that is not the current one.
        w->pageStack()->setCurrentWidget(w->typingPage());
        offlineLayout();
        onlineSetApiBaseUrlForTesting(QByteArray());
    }

    void printoutModeAndHiddenText()
    {
        auto w = makeWindow(QStringLiteral("english"));
        auto *printout = child<QPushButton>(*w, "printoutModeButton");
        auto *hide = child<QPushButton>(*w, "toggleTypedTextButton");
        auto *typing = child<TypingPaneTextEdit>(*w, "typingInputPane");
        hide->click();
        QCOMPARE(hide->text(), QStringLiteral("Show Text"));
        // Hidden text is painted in a transparent colour and stays in the pane, so typing and
        // counting go on as usual.
        QVERIFY(typing->styleSheet().contains(QStringLiteral("transparent")));
        typeText(*w, QStringLiteral("ab"));
        child<QPushButton>(*w, "pauseButton")->click();
        // Pausing and resuming must not lose the transparent style, or the hidden text would show
        // during a pause.
        QVERIFY(typing->styleSheet().contains(QStringLiteral("transparent")));
        child<QPushButton>(*w, "pauseButton")->click();
        printout->click();
        QVERIFY(!child<TypingPaneTextEdit>(*w, "referenceTextPane")->isVisible());
        QVERIFY(child<QLabel>(*w, "wordCountLabel")->isVisible());
        // "ab" has no blank after it and still counts as one word.
        QCOMPARE(child<QLabel>(*w, "wordCountLabel")->text(), QStringLiteral("Words Typed: 1"));
        printout->click();
        QVERIFY(child<TypingPaneTextEdit>(*w, "referenceTextPane")->isVisible());
        QVERIFY(!child<QLabel>(*w, "wordCountLabel")->isVisible());
        // Leaving printout mode also ends the hiding: the caption was "Show Text" before and is
        // back to its starting value.
        QCOMPARE(hide->text(), QStringLiteral("Hide Text"));
    }

    void printoutModeLeavesTheControlsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("screen");
        // Two languages by two window sizes give four rows, with names such as "english, 1024 x
        // 768".
        for (const char *language : {"english", "hindi"}) {
            for (const QSize &screen : {QSize(1024, 768), QSize(1366, 768)})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 x %3")
                                             .arg(QLatin1String(language))
                                             .arg(screen.width())
                                             .arg(screen.height())))
                    << QString::fromLatin1(language) << screen;
        }
    }

    // Into printout mode, a test typed (the controls faded) and reset, out
    // again: the controls the page moved back look as they did before, not
    // cut where they stood in printout mode.
    void printoutModeLeavesTheControlsWhole()
    {
        QFETCH(QString, language);
        QFETCH(QSize, screen);
        auto w = makeWindow(language);
        w->resize(screen);
        QCoreApplication::processEvents();
        const char *names[] = {"referenceFontMinusButton", "referenceFontPlusButton", "resetButton",
                               "pauseButton", "submitButton"};
        // Grabs the whole window and cuts out each control's rectangle, so a control that is
        // clipped or covered by its neighbours shows up in the picture; grabbing the button alone
        // would miss that.
        const auto shown = [&] {
            const QImage window = w->grab().toImage();
            QList<QImage> controls;
            for (const char *name : names) {
                auto *control = child<QPushButton>(*w, name);
                controls << window.copy(QRect(control->mapTo(w.get(), QPoint()), control->size()));
            }
            return controls;
        };
        // Taken before the first click, as the pictures to which the page must return.
        const QList<QImage> before = shown();
        auto *printout = child<QPushButton>(*w, "printoutModeButton");
        QTest::mouseClick(printout, Qt::LeftButton);
        typeText(*w, QStringLiteral("the quick "));
        auto *reset = child<QPushButton>(*w, "resetButton");
        // The cast expects the Reset button to carry an opacity effect already. qFuzzyCompare is
        // not suited to comparing with zero, but the values used here are 0.4 and 1.0.
        const auto faded = [reset](double opacity) {
            return qFuzzyCompare(static_cast<QGraphicsOpacityEffect *>(reset->graphicsEffect())->opacity(),
                                 opacity);
        };
        // The fade takes time, so it is polled; the 30 seconds are an upper limit, not a wait.
        QTRY_VERIFY_WITH_TIMEOUT(faded(0.4), 30000);
        // The pictures are thrown away. The call makes the controls paint while the effect is
        // active, so anything kept from that drawing would show up in the last comparison.
        shown(); // looked at while faded
        QTest::mouseClick(reset, Qt::LeftButton);
        // The controls must be fully opaque again before the last pictures are taken, or they
        // would differ by the fade alone.
        QTRY_VERIFY_WITH_TIMEOUT(faded(1.0), 30000);
        QTest::mouseClick(printout, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QList<QImage> after = shown();
        // QImage compares size and pixels, so a shift or cut of a single pixel fails. Both lists
        // follow the order of names, which is why the same index names the control in the message.
        for (int i = 0; i < before.size(); ++i)
            QVERIFY2(after[i] == before[i], names[i]);
    }
};

// Creates the application object and runs the tests. The class is declared in a .cpp file with
// Q_OBJECT, so its moc output has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
