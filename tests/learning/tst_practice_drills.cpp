// The practice drills: the mistake words from result rows, the choice dialog
// and flow, the timed drill window and both drills, driven by real key events.
#include "engine/text/devanagari_classes.h"
#include "engine/text/kruti_dev_reading.h"
#include "engine/text/passage_keys.h"
#include "learning/line_by_line_drill_widget.h"
#include "learning/mistake_words.h"
#include "learning/practice_drill_dialog.h"
#include "learning/practice_mistakes_dialog.h"
#include "learning/word_by_word_drill_widget.h"
#include "tests/support/modal_answerer.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <QtTest>

namespace {

// Builds one result row as the list reference, typed, type. mistakeWordsFromRows reads the columns
// by position, so the order here must stay.
QVariant row(const QString &reference, const QString &typed, const QString &type)
{
    return QVariantList{reference, typed, type};
}

// A stand-in for the drill dialog: only its "timeRemaining" property matters.
struct DrillHost
{
    // The drills take this widget as their parent and read "timeRemaining" from it. In each test
    // the host is declared before its drills, so they are destroyed first and the widget never
    // deletes a child that lives on the stack.
    QWidget widget;
    explicit DrillHost(int seconds = 60) { widget.setProperty("timeRemaining", seconds); }
};

void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            QTest::keyClick(w, Qt::Key_Space);
        else if (c.unicode() > 0x7F) // an Alt-code character: a key event with its text
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        else
            QTest::keyClicks(w, QString(c));
    }
}

// Runs the advance to its end; unless the keys typed meanwhile roll the
// wheel on again, it then stands still.
void finishAdvance(WordByWordDrillWidget *drill, bool rollsOn = false)
{
    // The drill may own animations that stand still, so the running one is picked by its state and
    // not by its place among the children.
    QVariantAnimation *animation = nullptr;
    for (QVariantAnimation *candidate : drill->findChildren<QVariantAnimation *>())
        if (candidate->state() == QAbstractAnimation::Running)
            animation = candidate;
    // A failed check returns from this helper only, not from the test that called it. It still
    // keeps the null pointer from being used below.
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 340);
    QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutCubic);
    // Jumping to the end finishes the animation at once, with no waiting in real time. The drill's
    // arrival work, including the keys it kept, has run when this call returns.
    animation->setCurrentTime(animation->duration());
    // With rollsOn the kept keys held a finished word and its space, so a new advance is already
    // under way here.
    QCOMPARE(drill->isAnimating(), rollsOn);
}

QString tickerText(LineByLineDrillWidget *drill)
{
    return drill->tickerView()->document()->toPlainText();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data slot once
// for each row of its table. Each test builds its own dialogs and drills, so no state passes from
// one to the next.
class TestPracticeDrills : public QObject
{
    Q_OBJECT
private slots:
    void mistakeWordsFromRows_data();
    void mistakeWordsFromRows();
    void emptyWordsShowOnlyThePerfectBox();
    void choiceDialogPagesAndChips();
    void flowRunsTheLastChosenDrill();
    void closingTheChoiceRunsNoDrill();
    void drillDialogClockAndTimeUp();
    void drillDialogLengthsAndShapes();
    void lineDrillText();
    void lineDrillWindowAndKeys();
    void lineDrillWrapsAndStopsAtTimeZero();
    void lineDrillShowsTheKeyToPressWhole_data();
    void lineDrillShowsTheKeyToPressWhole();
    void wordDrillSpaceAndUnderscore();
    void wordDrillAdvanceAndWrap();
    void wordDrillKeepsKeysTypedWhileTheWheelTurns();
    void wordDrillIgnoresKeysAtTimeZero();
    void wordDrillFontForScale();
    void hindiDrillsFollowAnotherKeying_data();
    void hindiDrillsFollowAnotherKeying();
    void unicodeHindiDrillsTypeTheTestsKeys_data();
    void unicodeHindiDrillsTypeTheTestsKeys();
};

void TestPracticeDrills::mistakeWordsFromRows_data()
{
    QTest::addColumn<QVariantList>("rows");
    QTest::addColumn<QStringList>("words");

    // The type decides here, whatever its spelling: capitals, a hyphen, an underscore, outer
    // blanks and the short "O" must all be understood, or an untyped word would turn up as a
    // mistake.
    QTest::newRow("only correct, omitted and unreached rows")
        << QVariantList{row("a", "a", "correct"),      row("b", "", "Omission-Error"),
                        row("c", "", "omission"),      row("d", "", "O"),
                        row("e", "", "omit"),          row("f", "", " Unreached "),
                        row("g", "", "omission error")}
        << QStringList{};
    QTest::newRow("reference word, never the typed one; empty type counts")
        << QVariantList{row("quick", "quikc", "spelling_error"), row("fox", "fix", "")}
        << QStringList{"quick", "fox"};
    // "  Brown " is trimmed before it is compared, so the later "Brown" is a repeat, while "brown"
    // differs in case and stays a word of its own.
    QTest::newRow("trimmed, first-seen order, repeats dropped, case kept")
        << QVariantList{row("  Brown ", "brwn", "spelling"), row("lazy", "lasy", "spelling"),
                        row("Brown", "brow", "substitution"), row("brown", "browm", "spelling")}
        << QStringList{"Brown", "lazy", "brown"};
    // Three kinds of row drop out: a value that is no list, a list with two items instead of
    // three, and a reference that is blank once trimmed. The good row after them must still be
    // read.
    QTest::newRow("unreadable and empty reference rows are skipped")
        << QVariantList{QVariant(42), QVariantList{"x", "y"}, row("   ", "extra", "addition_error"),
                        row("dog", "dgo", "transposition")}
        << QStringList{"dog"};
    // Both spellings of the same word stay, since words are compared by their stored characters.
    // The Unicode row has nothing typed but is no omission by its type, so it counts.
    QTest::newRow("Hindi words, Kruti Dev and Unicode")
        << QVariantList{row("dk;Z", "dk;", "spelling"), row(QString::fromUtf8("कार्य"), "", "substitution"),
                        row("dk;Z", "dkZ", "spelling")}
        << QStringList{"dk;Z", QString::fromUtf8("कार्य")};
}

void TestPracticeDrills::mistakeWordsFromRows()
{
    QFETCH(QVariantList, rows);
    QFETCH(QStringList, words);
    // The leading :: is needed: inside the class the plain name means this test slot, which hides
    // the free function under test.
    QCOMPARE(::mistakeWordsFromRows(rows).words, words);
}

void TestPracticeDrills::emptyWordsShowOnlyThePerfectBox()
{
    QString title;
    QString text;
    // The answerer must exist before the flow is opened, because the modal box holds that call
    // until something closes it. Each handler gets one modal window, in the order they appear.
    ModalAnswerer answerer({[&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        QCOMPARE(box->buttons().size(), 1);
        // The click closes the box and lets the flow return. The texts are copied out before it,
        // since the box belongs to the flow.
        box->button(QMessageBox::Ok)->click();
    }});
    openPracticeMistakesFlow(nullptr, MistakeWords{});
    QCOMPARE(answerer.answered, 1);
    QCOMPARE(title, QStringLiteral("Perfect!"));
    QCOMPARE(text, QStringLiteral("No specific mistakes to practice. Great job!"));
}

void TestPracticeDrills::choiceDialogPagesAndChips()
{
    PracticeMistakesDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Practice Mistakes"));
    QCOMPARE(dialog.size(), QSize(520, 460));
    QCOMPARE(dialog.pageStack()->currentIndex(), 0);
    QCOMPARE(dialog.mode(), LineByLine);
    QCOMPARE(dialog.minutes(), 1);

    // The cards share one object name and are told apart by their order: index 0 is the line
    // drill, index 1 the word drill.
    const auto cards = dialog.findChildren<QPushButton *>("DrillStyleCard");
    QCOMPARE(cards.size(), 2);
    cards.at(1)->click();
    QCOMPARE(dialog.pageStack()->currentIndex(), 1);
    QCOMPARE(dialog.mode(), WordByWord);

    // Reads the chips afresh on each call, so one helper serves before and after every click.
    auto checked = [&] {
        QList<bool> flags;
        for (QPushButton *chip : dialog.chips())
            flags.append(chip->isChecked());
        return flags;
    };
    QCOMPARE(checked(), QList<bool>({true, false, false}));
    dialog.chips().at(0)->click(); // the checked chip stays checked
    QCOMPARE(checked(), QList<bool>({true, false, false}));
    dialog.chips().at(2)->click();
    QCOMPARE(checked(), QList<bool>({false, false, true}));
    QCOMPARE(dialog.minutes(), 5);
    dialog.selectDuration(3); // off the map: the first chip, the value kept
    QCOMPARE(checked(), QList<bool>({true, false, false}));
    QCOMPARE(dialog.minutes(), 3);

    // Going back changes the page only. The mode and even the minutes that match no chip are kept,
    // so a user who returns does not lose the choice.
    dialog.findChild<QPushButton *>("SecondaryAction")->click();
    QCOMPARE(dialog.pageStack()->currentIndex(), 0);
    QCOMPARE(dialog.mode(), WordByWord);
    QCOMPARE(dialog.minutes(), 3);
}

void TestPracticeDrills::flowRunsTheLastChosenDrill()
{
    QString drillTitle;
    QSize drillSize;
    // The first handler picks the word drill, goes back and picks the line drill before starting.
    // The second then checks that the window follows the last pick, not the first.
    ModalAnswerer answerer({[](QWidget *w) {
                                auto *choice = qobject_cast<PracticeMistakesDialog *>(w);
                                QVERIFY(choice);
                                const auto cards = choice->findChildren<QPushButton *>("DrillStyleCard");
                                cards.at(1)->click();
                                choice->findChild<QPushButton *>("SecondaryAction")->click();
                                cards.at(0)->click();
                                choice->findChild<QPushButton *>("PrimaryAction")->click();
                            },
                            [&](QWidget *w) {
                                auto *drill = qobject_cast<PracticeDrillDialog *>(w);
                                QVERIFY(drill);
                                drillTitle = drill->windowTitle();
                                drillSize = drill->size();
                                // No chip was clicked, so the default of one minute reaches the
                                // drill as 60 seconds.
                                QCOMPARE(drill->property("timeRemaining").toInt(), 60);
                                QVERIFY(qobject_cast<LineByLineDrillWidget *>(drill->drill()));
                                // Ends the drill's modal loop. Without it the flow would not
                                // return to the checks below.
                                drill->reject();
                            }});
    // The second member of MistakeWords is the language, left empty here.
    openPracticeMistakesFlow(nullptr, MistakeWords{{"quick", "fox"}, {}});
    QCOMPARE(answerer.answered, 2);
    QCOMPARE(drillTitle, QStringLiteral("Line-by-Line Accuracy Drill"));
    QCOMPARE(drillSize, QSize(900, 300));
}

void TestPracticeDrills::closingTheChoiceRunsNoDrill()
{
    // The second handler is there to fail: it runs only if a drill window opens after Escape, and
    // then reports that window's title.
    ModalAnswerer answerer({[](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); },
                            [](QWidget *w) { QFAIL(qPrintable(w->windowTitle())); }});
    openPracticeMistakesFlow(nullptr, MistakeWords{{"quick"}, {}});
    // Gives a window that opens late a chance to show up before the count is read.
    QTest::qWait(50);
    QCOMPARE(answerer.answered, 1);
}

void TestPracticeDrills::drillDialogClockAndTimeUp()
{
    PracticeDrillDialog dialog(MistakeWords{{"word"}, {}}, LineByLine, 1, nullptr);
    auto *label = dialog.findChild<QLabel *>("DrillTimerLabel");
    // The first label reads 1:00, with a single digit for the minutes, while each tick writes two
    // digits, as in 00:59.
    QCOMPARE(label->text(), QString::fromUtf8("⏱ Time Left: 1:00"));
    QVERIFY(dialog.clock()->isActive());
    QCOMPARE(dialog.clock()->interval(), 1000);

    // The tick is called by name instead of waiting for the timer, so a minute passes at once. The
    // slot must stay invokable under this name.
    QMetaObject::invokeMethod(&dialog, "updateClock");
    QCOMPARE(label->text(), QString::fromUtf8("⏱ Time Left: 00:59"));
    // One tick has gone by, and this loop adds 58 more, from 2 to 59. That makes 59 in all and
    // leaves 60 - 59 = 1 second.
    for (int tick = 2; tick < 60; ++tick)
        QMetaObject::invokeMethod(&dialog, "updateClock");
    QCOMPARE(dialog.property("timeRemaining").toInt(), 1);

    QString boxTitle;
    QString boxText;
    QString labelAtTimeUp;
    ModalAnswerer answerer({[&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        boxTitle = box->windowTitle();
        boxText = box->text();
        // The label is read while the box is open, which shows that it reaches zero before the
        // message appears.
        labelAtTimeUp = label->text();
        // The box runs its own event loop, so a clock still active would go on ticking behind it
        // and count below zero.
        QVERIFY(!dialog.clock()->isActive());
        box->button(QMessageBox::Ok)->click();
    }});
    // The sixtieth tick reaches zero and opens the box inside this call, so it returns only after
    // the handler has pressed Ok.
    QMetaObject::invokeMethod(&dialog, "updateClock");
    QCOMPARE(answerer.answered, 1);
    QCOMPARE(labelAtTimeUp, QString::fromUtf8("⏱ Time Left: 00:00"));
    QCOMPARE(boxTitle, QStringLiteral("Time's Up!"));
    QCOMPARE(boxText, QStringLiteral("Great practice session! Your accuracy is improving."));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestPracticeDrills::drillDialogLengthsAndShapes()
{
    PracticeDrillDialog five(MistakeWords{{"w"}, {}}, WordByWord, 5, nullptr);
    QCOMPARE(five.windowTitle(), QStringLiteral("Word-by-Word Wheel Drill"));
    QCOMPARE(five.size(), QSize(900, 540));
    // Five minutes give 5 * 60 = 300 seconds, and one tick later the label shows 299 seconds as
    // 04:59.
    QCOMPARE(five.property("timeRemaining").toInt(), 300);
    QVERIFY(qobject_cast<WordByWordDrillWidget *>(five.drill()));
    // The drill reads the time left from its parent, so it has to be a child of the dialog. The
    // focus proxy sends the keys to the drill when the dialog gets the focus.
    QCOMPARE(five.drill()->parent(), &five);
    QCOMPARE(five.focusProxy(), five.drill());
    QVERIFY(five.findChild<QLabel *>("DrillHint"));
    QMetaObject::invokeMethod(&five, "updateClock");
    QCOMPARE(five.findChild<QLabel *>("DrillTimerLabel")->text(), QString::fromUtf8("⏱ Time Left: 04:59"));

    // A length of zero minutes falls back to 60 seconds, so the drill does not open with its time
    // already up.
    PracticeDrillDialog none(MistakeWords{{"w"}, {}}, LineByLine, 0, nullptr);
    QCOMPARE(none.property("timeRemaining").toInt(), 60);
    QCOMPARE(none.findChild<QLabel *>("DrillTimerLabel")->text(), QString::fromUtf8("⏱ Time Left: 1:00"));
    // A mode outside the enum gets the line drill, with its title and its size.
    PracticeDrillDialog odd(MistakeWords{{"w"}, {}}, DrillMode(7), 2, nullptr);
    QCOMPARE(odd.windowTitle(), QStringLiteral("Line-by-Line Accuracy Drill"));
    QCOMPARE(odd.size(), QSize(900, 300));
    // The line drill carries its own hint; the dialog adds none.
    QCOMPARE(odd.findChildren<QLabel *>("DrillHint").size(), 1);
}

void TestPracticeDrills::lineDrillText()
{
    DrillHost host;
    LineByLineDrillWidget drill({"  ab ", "", "c", "ab"}, &host.widget);
    // Words are trimmed and empty ones dropped, but repeats stay. Every word is followed by one
    // blank, the last one too, so the rounds join cleanly: 8 characters 200 times.
    QCOMPARE(drill.text(), QStringLiteral("ab c ab ").repeated(200));
    // With no word left after trimming, the drill falls back to "typo" and still has something to
    // type.
    LineByLineDrillWidget empty({" ", ""}, &host.widget);
    QCOMPARE(empty.text(), QStringLiteral("typo ").repeated(200));
    // The view that shows the line must not take the focus, or the keys would go to it and not to
    // the drill.
    QCOMPARE(drill.tickerView()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(drill.focusPolicy(), Qt::StrongFocus);
}

void TestPracticeDrills::lineDrillWindowAndKeys()
{
    DrillHost host;
    LineByLineDrillWidget drill({"alpha", "beta", "gamma"}, &host.widget);
    const QString text = drill.text();
    // The window holds up to 12 typed characters, the one due and 24 to come. At the start nothing
    // is typed, so it shows 0 + 1 + 24 = 25.
    QCOMPARE(tickerText(&drill), text.left(25));
    QCOMPARE(drill.tickerView()->caretPosition(), 0);

    typeText(&drill, text.left(13));
    QCOMPARE(drill.position(), 13);
    // After 13 keys the window starts at 13 - 12 = 1 and is 37 characters long. From here on the
    // caret stays at 12 and the text moves under it.
    QCOMPARE(tickerText(&drill), text.mid(1, 12 + 1 + 24));
    QCOMPARE(drill.tickerView()->caretPosition(), 12);

    // Wrong keys, Backspace, Shift and arrows change nothing; only a wrong
    // character flashes the border.
    const QString shown = tickerText(&drill);
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Shift, Qt::Key_Left})
        QTest::keyClick(&drill, key);
    QVERIFY(!drill.tickerView()->styleSheet().contains("F38BA8"));
    // The first 13 characters are "alpha beta ga", so m is due and z is wrong. The border flashes
    // while the position and the window stay as they were.
    QTest::keyClicks(&drill, "z");
    QVERIFY(drill.tickerView()->styleSheet().contains("#F38BA8"));
    QCOMPARE(drill.position(), 13);
    QCOMPARE(tickerText(&drill), shown);
    // The flash goes away by itself after a while. The check keeps the event loop running until
    // then, and the long limit only allows for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(!drill.tickerView()->styleSheet().contains("F38BA8"), 10000);
}

void TestPracticeDrills::lineDrillWrapsAndStopsAtTimeZero()
{
    DrillHost host;
    LineByLineDrillWidget drill({"ab"}, &host.widget);
    // Types all 200 rounds of "ab ", 600 characters, and the position returns to 0 instead of
    // stopping at the end.
    typeText(&drill, drill.text());
    QCOMPARE(drill.position(), 0);
    typeText(&drill, "a");
    QCOMPARE(drill.position(), 1);

    // The property is read anew at each check, so a change on the parent takes effect at once,
    // without any signal to the drill.
    host.widget.setProperty("timeRemaining", 0);
    QVERIFY(!drill.sessionActive());
    // One right and one wrong key: with no time left neither moves the position nor flashes.
    typeText(&drill, "bz");
    QCOMPARE(drill.position(), 1);
    QVERIFY(!drill.tickerView()->styleSheet().contains("F38BA8"));

    // Without a parent there is no time to read, and the drill counts that as a session that is
    // not active.
    LineByLineDrillWidget orphan({"ab"}, nullptr);
    QVERIFY(!orphan.sessionActive());

    // The last round's word typed in another keying (the Alt-code glyph for
    // "iz"): the drill wraps as after the word's own keys.
    LineByLineDrillWidget hindi({"izfr"}, &host.widget);
    // The host was set to zero above, so the time has to be given back before this drill takes
    // keys.
    host.widget.setProperty("timeRemaining", 60);
    hindi.setHindiText(true);
    // Stops 5 characters before the end, just ahead of the last "izfr ". The glyph then stands for
    // two keys, so that word and its blank take 4 characters, and the wrap must follow the shorter
    // text.
    typeText(&hindi, hindi.text().chopped(5));
    typeText(&hindi, QStringLiteral("\u00E7fr "));
    QCOMPARE(hindi.position(), 0);
    QCOMPARE(hindi.tickerView()->caretPosition(), 0);
    // Only the word typed in the other keying took on that keying. The first round still shows and
    // takes its own keys.
    QVERIFY(tickerText(&hindi).startsWith(QLatin1String("izfr ")));
    typeText(&hindi, QStringLiteral("iz"));
    QCOMPARE(hindi.position(), 2);
}

void TestPracticeDrills::lineDrillShowsTheKeyToPressWhole_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("language");
    QTest::newRow("english") << QStringList{"Over", "last", "decades,"} << QStringLiteral("english");
    QTest::newRow("one short word") << QStringList{"the"} << QStringLiteral("english");
    QTest::newRow("long words") << QStringList{"Administration", "responsibilities", "Government"}
                                << QStringLiteral("english");
    QTest::newRow("hindi") << QStringList{"dk;Z", "ifjokj", "Hkkjr"} << QStringLiteral("hindi");
}

// The whole window of the line stands inside the ticker, the character to
// type next among it, before the first key and after some: a line shorter
// than the window (one short mistake word) once started left of the box,
// showing a sliver of the key to press.
void TestPracticeDrills::lineDrillShowsTheKeyToPressWhole()
{
    QFETCH(QStringList, words);
    QFETCH(QString, language);
    PracticeDrillDialog dialog(MistakeWords{words, language}, LineByLine, 2, nullptr);
    dialog.show();
    // Positions on screen mean something only once the window is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *drill = qobject_cast<LineByLineDrillWidget *>(dialog.drill());
    QVERIFY(drill);
    DrillTypingTicker *ticker = drill->tickerView();
    // cursorRect gives the place of the caret but not the width of the letter, so the width comes
    // from the metrics of the document's font.
    const auto letter = [ticker](int position) {
        QTextCursor cursor(ticker->document());
        cursor.setPosition(position);
        const QRect at = ticker->cursorRect(cursor);
        const QChar shown = ticker->document()->toPlainText().at(position);
        const QFontMetrics metrics(ticker->document()->defaultFont());
        return QRect(at.left(), at.top(), metrics.horizontalAdvance(shown), at.height());
    };
    // Fifteen states, from 0 to 14 keys typed. The window begins to slide at the thirteenth key,
    // so both the growing and the sliding line are covered.
    for (int typed = 0; typed < 15; ++typed) {
        // Lets layout and scrolling left in the event queue take place before the letters are
        // measured.
        QCoreApplication::processEvents();
        const int last = ticker->document()->toPlainText().size() - 1;
        // If the first and the last letter both lie inside the view, so does the line between
        // them. The caret's letter is checked as well because it is the key to press.
        for (const int position : {0, ticker->caretPosition(), last}) {
            // A blank at the line's end may hang past the box unseen.
            if (ticker->document()->toPlainText().at(position) == QLatin1Char(' '))
                continue;
            const QRect drawn = letter(position);
            QVERIFY2(
                ticker->viewport()->rect().contains(drawn),
                qPrintable(QStringLiteral("after %1 keys letter %2 is drawn at x %3 to %4 in a %5 px view")
                               .arg(typed)
                               .arg(position)
                               .arg(drawn.left())
                               .arg(drawn.right())
                               .arg(ticker->viewport()->width())));
        }
        // Types whatever character is due, so the loop works for every row, blanks and Kruti Dev
        // keys included.
        typeText(drill, drill->text().mid(drill->position(), 1));
    }
}

void TestPracticeDrills::wordDrillSpaceAndUnderscore()
{
    DrillHost host;
    // An entry can hold an underscore and a blank of its own. The space bar then types either of
    // them, and moves to the next entry only when this one is complete.
    WordByWordDrillWidget drill({"a_b c", "next"}, &host.widget);
    QTest::keyClick(&drill, Qt::Key_Space); // a letter is due: nothing, no flash
    QCOMPARE(drill.typedCharacters(), 0);
    QVERIFY(!drill.styleSheet().contains("F38BA8"));
    QTest::keyClicks(&drill, "a");
    QTest::keyClick(&drill, Qt::Key_Space); // types the underscore
    QTest::keyClicks(&drill, "b");
    QTest::keyClicks(&drill, " "); // the blank inside the entry
    QCOMPARE(drill.typedCharacters(), 4);
    QTest::keyClicks(&drill, "c");
    QVERIFY(drill.isWordComplete());

    QTest::keyClicks(&drill, "n"); // only the space bar after a finished word
    QVERIFY(drill.styleSheet().contains("#F38BA8"));
    QVERIFY(drill.isWordComplete());
    QCOMPARE(drill.activeIndex(), 0);

    DrillHost other;
    // The underscore key itself is taken as well as the space bar.
    WordByWordDrillWidget underscore({"x_y"}, &other.widget);
    QTest::keyClicks(&underscore, "x_");
    QCOMPARE(underscore.typedCharacters(), 2);
}

void TestPracticeDrills::wordDrillAdvanceAndWrap()
{
    DrillHost host;
    WordByWordDrillWidget drill({" go ", "", "up"}, &host.widget);
    // The empty entry is dropped and the other two are repeated for 400 rounds, which gives 800
    // entries.
    QCOMPARE(drill.wordList().size(), 2 * 400);
    QCOMPARE(drill.wordList().mid(0, 3), QStringList({"go", "up", "go"}));

    QTest::keyClicks(&drill, "go");
    QTest::keyClick(&drill, Qt::Key_Space);
    QVERIFY(drill.isAnimating());
    QTest::keyClick(&drill, Qt::Key_Space); // no skip while the wheel turns
    QTest::keyClicks(&drill, "u");
    // The count still belongs to the finished "go": nothing typed during the turn is applied to
    // it.
    QCOMPARE(drill.typedCharacters(), 2);
    finishAdvance(&drill);
    QCOMPARE(drill.activeIndex(), 1);
    QCOMPARE(drill.wheelPosition(), 1.0);
    QCOMPARE(drill.typedCharacters(), 1); // the "u" typed meanwhile
    QTest::keyClicks(&drill, "p");
    QTest::keyClick(&drill, Qt::Key_Space);
    finishAdvance(&drill);

    // Two advances are done, and i runs from 2 to 799 for 798 more. The 800th goes from the last
    // entry back to the first, and the wheel position goes back to 0 with it.
    for (int i = 2; i < drill.wordList().size(); ++i) {
        QTest::keyClicks(&drill, drill.wordList().at(drill.activeIndex()));
        QTest::keyClick(&drill, Qt::Key_Space);
        finishAdvance(&drill);
    }
    QCOMPARE(drill.activeIndex(), 0);
    QCOMPARE(drill.wheelPosition(), 0.0);

    WordByWordDrillWidget typo(QStringList{}, &host.widget);
    QCOMPARE(typo.wordList().size(), 400);
    QCOMPARE(typo.wordList().count(QStringLiteral("typo")), 400);
}

// At speed the next word's keys come while the wheel still turns: they apply
// to it in order when it arrives, a space included, and a wrong one flashes.
void TestPracticeDrills::wordDrillKeepsKeysTypedWhileTheWheelTurns()
{
    DrillHost host;
    WordByWordDrillWidget drill({"go", "up", "on"}, &host.widget);
    // The first space starts the wheel, so only "go" is applied now and "up on" waits.
    typeText(&drill, "go up on");
    QVERIFY(drill.isAnimating());
    QCOMPARE(drill.activeIndex(), 0);
    finishAdvance(&drill, true); // the space after "up" rolls the wheel on
    QCOMPARE(drill.activeIndex(), 1);
    // The first arrival used up "up" and its space, and "on" had to wait again. The second arrival
    // applies it and ends with no space, so the wheel stands still.
    finishAdvance(&drill);
    QCOMPARE(drill.activeIndex(), 2);
    QCOMPARE(drill.typedCharacters(), 2);
    QVERIFY(drill.isWordComplete());

    // Entry 3 is "go" again, in the second round. The g will fit and the x will not, but nothing
    // can flash before the word has arrived.
    typeText(&drill, " gx");
    QVERIFY(!drill.styleSheet().contains("F38BA8"));
    finishAdvance(&drill);
    QCOMPARE(drill.activeIndex(), 3);
    QCOMPARE(drill.typedCharacters(), 1);
    QVERIFY(drill.styleSheet().contains("F38BA8"));

    // Keys still waiting when the time is up are dropped with it.
    typeText(&drill, "o ");
    // The keys before this finished "go" and started the wheel, so this u waits. Entry 4 is "up",
    // where it would be right, so a count of 0 after the arrival shows that it was dropped.
    typeText(&drill, "u");
    host.widget.setProperty("timeRemaining", 0);
    // The wheel still finishes its turn after the time is up. Only the waiting keys are lost.
    finishAdvance(&drill);
    QCOMPARE(drill.activeIndex(), 4);
    QCOMPARE(drill.typedCharacters(), 0);
}

void TestPracticeDrills::wordDrillIgnoresKeysAtTimeZero()
{
    DrillHost host(0);
    WordByWordDrillWidget drill({"go"}, &host.widget);
    // A right key and a wrong one: with the time at zero from the start, the first is not counted
    // and the second does not flash.
    QTest::keyClicks(&drill, "gz");
    QTest::keyClick(&drill, Qt::Key_Space);
    QCOMPARE(drill.typedCharacters(), 0);
    QVERIFY(!drill.styleSheet().contains("F38BA8"));
    QVERIFY(!drill.isAnimating());
}

void TestPracticeDrills::wordDrillFontForScale()
{
    WordByWordDrillWidget drill({"w"}, nullptr);
    // The sizes fit 16 + 30 * scale cut to whole points, with the scale held between 0 and 1. For
    // 0.821 that is 40.63, so 40, while 1.5 gives 46 and -1 gives 16.
    const QList<QPair<float, int>> table = {{1.5f, 46},   {1.0f, 46}, {0.821f, 40}, {0.643f, 35},
                                            {0.286f, 24}, {0.0f, 16}, {-1.0f, 16}};
    for (const auto &entry : table)
        QCOMPARE(drill.fontForScale(entry.first).pointSize(), entry.second);
    const QFont font = drill.fontForScale(1.0f);
    QCOMPARE(font.family(), QStringLiteral("Consolas"));
    // A second fixed-width family and the style hint keep the letters evenly spaced where the
    // first font is not installed.
    QVERIFY(font.families().contains(QStringLiteral("DejaVu Sans Mono")));
    QCOMPARE(font.styleHint(), QFont::Monospace);
    QCOMPARE(font.letterSpacing(), 2.0);
    QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
}

void TestPracticeDrills::unicodeHindiDrillsTypeTheTestsKeys_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("line") << int(LineByLine);
    QTest::newRow("word") << int(WordByWord);
}

// The mistake words of an exercise added as Unicode Devanagari are drilled in
// the Kruti Dev keys its test takes for them: shown through the Kruti Dev
// font as the same letters, and advanced by those keys and by another keying
// of the same letters.
void TestPracticeDrills::unicodeHindiDrillsTypeTheTestsKeys()
{
    QFETCH(int, mode);
    const QString vishal = QStringLiteral("विशाल");
    const QString keys = QStringLiteral("fo'kky");
    // The test takes these keys for the passage word.
    QCOMPARE(with_passage_keys(vishal.toStdString(), keys.toStdString(), EvaluationLanguage::Hindi).typed,
             vishal.toStdString());

    MistakeWords words;
    words.words = QStringList{vishal, QStringLiteral("प्रति")};
    words.language = QStringLiteral("Hindi");
    PracticeDrillDialog dialog(words, DrillMode(mode), 1, nullptr);
    // The dialog makes one of the two drills, so one cast gives null. The pointer that is set
    // picks the checks below.
    auto *wheel = qobject_cast<WordByWordDrillWidget *>(dialog.drill());
    auto *line = qobject_cast<LineByLineDrillWidget *>(dialog.drill());
    QVERIFY(wheel || line);

    const QString shown = wheel ? wheel->wordList().first() : line->text().section(QLatin1Char(' '), 0, 0);
    // A word left in Unicode could not be typed with Kruti Dev keys. The next check reads the
    // shown keys back and must find the same word again.
    QVERIFY2(!engine_text::has_devanagari_code_point(shown.toStdString()), qPrintable(shown));
    QCOMPARE(QString::fromStdString(engine_text::read_kruti_dev(shown.toStdString())), vishal);

    // विशाल in its keys, then प्रति with the Alt-code glyph ç for प्र.
    typeText(dialog.drill(), keys);
    if (wheel) {
        QCOMPARE(wheel->typedCharacters(), keys.size());
        QVERIFY(wheel->isWordComplete());
        QTest::keyClick(wheel, Qt::Key_Space);
        finishAdvance(wheel);
        // The glyph stands for two keys, so three characters complete a word whose usual keying
        // has four.
        typeText(wheel, QStringLiteral("\u00E7fr"));
        QCOMPARE(wheel->activeIndex(), 1);
        QVERIFY(wheel->isWordComplete());
        QVERIFY(!wheel->styleSheet().contains("F38BA8"));
    } else {
        QCOMPARE(line->position(), keys.size());
        typeText(line, QStringLiteral(" \u00E7fr "));
        // The 5 added characters are the blank before the word, the glyph, f, r and the blank
        // after it.
        QCOMPARE(line->position(), keys.size() + 5);
        QVERIFY(!line->tickerView()->styleSheet().contains("F38BA8"));
    }
}

// QTEST_MAIN sets up the application object that widgets need. The moc output is included because
// the class with Q_OBJECT stands in this source file, and slots defined further down still belong
// to that class.
QTEST_MAIN(TestPracticeDrills)
#include "tst_practice_drills.moc"

void TestPracticeDrills::hindiDrillsFollowAnotherKeying_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("hindi");
    // The number of typed characters the drills take before the first one they block. It equals
    // the length of typed when the whole word passes.
    QTest::addColumn<int>("accepted");
    // प्रति keyed with the Alt-code glyph, and a stored glyph keyed with the keys.
    QTest::newRow("glyph for keys") << QStringLiteral("izfr") << QStringLiteral("\u00E7fr") << true << 3;
    // The accepted length can exceed the stored one: five stored characters are typed with six
    // keys.
    QTest::newRow("keys for glyph") << QStringLiteral("\u00E7R;sd") << QStringLiteral("izR;sd") << true << 6;
    QTest::newRow("matra under ra") << QStringLiteral(":i") << QStringLiteral("jwi") << true << 3;
    QTest::newRow("other glyph") << QStringLiteral("m\u00CCs';") << QStringLiteral("m\u00EDs';") << true << 5;
    QTest::newRow("half form") << QStringLiteral("HkDr") << QStringLiteral("Hk\u00E4") << true << 3;
    // A slip still stops the drill: त्र is not प्र, ti is not ति.
    QTest::newRow("other letter") << QStringLiteral("izfr") << QStringLiteral("=fr") << true << 0;
    // The i and z fit, then r comes where f is due, so two characters stand and the rest is
    // blocked.
    QTest::newRow("letters moved") << QStringLiteral("izfr") << QStringLiteral("izr") << true << 2;
    // The same keys as in the first row, but without the Hindi setting each character must match
    // as it stands, and the glyph fails at once.
    QTest::newRow("english") << QStringLiteral("izfr") << QStringLiteral("\u00E7fr") << false << 0;
}

// A Hindi word typed in another keying that reads as the same Devanagari goes
// on in that keying, in both drills; what reads otherwise is blocked.
void TestPracticeDrills::hindiDrillsFollowAnotherKeying()
{
    QFETCH(QString, word);
    QFETCH(QString, typed);
    QFETCH(bool, hindi);
    QFETCH(int, accepted);

    DrillHost host;
    WordByWordDrillWidget wheel({word, "next"}, &host.widget);
    // Set before any key is sent, since it decides whether another keying is followed at all.
    wheel.setHindiText(hindi);
    LineByLineDrillWidget line({word, "next"}, &host.widget);
    line.setHindiText(hindi);
    typeText(&wheel, typed);
    typeText(&line, typed);
    QCOMPARE(wheel.typedCharacters(), accepted);
    QCOMPARE(line.position(), accepted);
    QCOMPARE(wheel.wordList().first().left(accepted), typed.left(accepted));
    QCOMPARE(line.text().left(accepted), typed.left(accepted));
    // One flag settles the rest: either the whole word passed and nothing flashed, or a key was
    // blocked, the word is unfinished and the border shows it.
    const bool whole = accepted == typed.size();
    QCOMPARE(wheel.isWordComplete(), whole);
    QCOMPARE(wheel.styleSheet().contains("#F38BA8"), !whole);
    if (whole) {
        // The blank and the first letter of "next" must fit right after the rewritten word. This
        // would fail if the position did not follow the word's new length.
        typeText(&line, " n");
        QCOMPARE(line.position(), accepted + 2);
        QTest::keyClick(&wheel, Qt::Key_Space);
        QVERIFY(wheel.isAnimating());
    }
}
