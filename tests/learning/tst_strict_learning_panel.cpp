/*
 * Drives a StrictLearningPanel with simulated keys and clicks and checks its caret, recorded text,
 * attempt table, result dialog and on-screen keyboard. init() builds a new panel for each test and
 * points the shared driver d at it; the driver then picks modes, starts lessons by zero-based row
 * and types. The outcome is read from the panel's accessors and from child widgets. Goal results
 * show up some time after submitting, so tests wait on the table or on the pending state before
 * they go on.
 */
#include "learning/strict_learning_exercises.h"
#include "learning/strict_learning_panel.h"
#include "learning/virtual_keyboard_widget.h"
#include "tests/learning/learning_panel_driver.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/whole_word_lines.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

class TestStrictLearningPanel : public QObject
{
    Q_OBJECT

private:
    StrictLearningPanel *panel = nullptr;
    LearningPanelDriver d{nullptr};

    // Looked up again on each call, so no table pointer outlives the panel that cleanup() deletes.
    // The table has to exist when a test asks for it, because callers use the result unchecked.
    QTableWidget *table() const
    {
        return panel->findChild<QTableWidget *>(QStringLiteral("learningAttemptHistoryTable"));
    }
    // A cell without an item reads as an empty string, so a missing value ends in a failed
    // comparison that prints both sides, not in a null access.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QString();
    }
    // Takes the first stacked widget found below the panel. Index 0 is the lesson list and index 1
    // the practice page.
    bool pageIs(int index) const { return panel->findChild<QStackedWidget *>()->currentIndex() == index; }

private slots:
    // QtTest runs this before each test function and also before each data row, so attempts, mode
    // and language never carry over from one case to the next.
    void init()
    {
        panel = new StrictLearningPanel(nullptr);
        d.panel = panel;
        panel->resize(1300, 720);
        QVERIFY(!panel->isVisible());
        panel->showForLanguage(StrictLearningPanel::English);
        // Focus checks such as hasFocus() hold only in the active window, so the test waits for
        // activation before it sends a key.
        panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(panel));
    }
    void cleanup()
    {
        delete panel;
        panel = nullptr;
    }

    void listPageShowsTheLessons()
    {
        QCOMPARE(d.list()->count(), 14);
        QCOMPARE(d.list()->item(2)->text(), QStringLiteral("3. Exercise 3"));
        QCOMPARE(d.list()->currentRow(), 0);
        QVERIFY(pageIs(0));
        // The spy records only what is emitted after its creation, so it must precede the start.
        // Entering the lesson gives entry 0 with true, and returning to the list gives entry 1
        // with false.
        QSignalSpy focusMode(panel, &StrictLearningPanel::focusModeChanged);
        d.start(2);
        QVERIFY(pageIs(1));
        QCOMPARE(focusMode.count(), 1);
        QCOMPARE(focusMode.at(0).at(0).toBool(), true);
        QCOMPARE(panel->currentPracticeHeaderTitle(), QStringLiteral("Learn English - Exercise 3"));
        panel->returnToExerciseListIfNeeded();
        QVERIFY(pageIs(0));
        QCOMPARE(focusMode.at(1).at(0).toBool(), false);
        // The header title keeps naming the last lesson after the return to the list.
        QCOMPARE(panel->currentPracticeHeaderTitle(), QStringLiteral("Learn English - Exercise 3"));

        panel->showForLanguage(StrictLearningPanel::Hindi);
        QCOMPARE(d.list()->count(), 19);
        QCOMPARE(panel->findChild<QLabel *>()->parentWidget() != nullptr, true);
        QVERIFY(d.visibleNamed<QLabel>(QStringLiteral("Learn Hindi Exercises (1-19)")));
    }

    // Every Hindi lesson's preview breaks lines only between words: Kruti Dev
    // letters on ASCII punctuation are no break points.
    void hindiLessonPreviewsKeepWordsWhole()
    {
        panel->showForLanguage(StrictLearningPanel::Hindi);
        auto *preview = panel->findChild<QTextEdit *>(QStringLiteral("learningExercisePreview"));
        QVERIFY(preview);
        // Counts the previews that ran over more than one line. Without the final check on it, the
        // test would also pass if no preview ever wrapped and there was no line break to judge.
        int wrapped = 0;
        // Three widths move the wrap points, so 19 lessons give 57 layouts. The message on failure
        // names the lesson by its 1-based number, the width and the broken words.
        for (const int width : {1000, 1150, 1300}) {
            panel->resize(width, 720);
            for (int row = 0; row < d.list()->count(); ++row) {
                d.list()->setCurrentRow(row);
                // Lets pending resize and layout events run first, so that the lines examined
                // below belong to the current width and lesson.
                QCoreApplication::processEvents();
                QVERIFY(!preview->toPlainText().isEmpty());
                wrapped += document_line_count(preview->document()) > 1;
                const QStringList broken = lines_starting_inside_words(preview->document());
                QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("lesson %1 at %2 px: %3")
                                                          .arg(row + 1)
                                                          .arg(width)
                                                          .arg(broken.join(", "))));
            }
        }
        QVERIFY(wrapped > 0);
    }

    // Typed text and caret advance separately: a wrong key is added to the text but leaves the
    // caret where it was. After 'x' then 'a' the text is "xa" with two characters while the caret
    // is at 1.
    void wrongKeyIsRecordedAndTheCaretStays()
    {
        d.start(0); // "add as ha ..."
        QVERIFY(!panel->isClockStarted());
        QTest::keyClick(panel, 'x');
        QVERIFY(panel->isClockStarted()); // the first key, right or wrong, starts the clock
        QCOMPARE(panel->currentCursorIndex(), 0);
        QCOMPARE(panel->currentTypedText(), QStringLiteral("x"));
        QVERIFY(panel->isErrorActive());
        QTRY_VERIFY(!panel->isErrorActive()); // the 130 ms flash ends
        QTest::keyClick(panel, 'a');
        QCOMPARE(panel->currentCursorIndex(), 1);
        QCOMPARE(panel->currentTypedText(), QStringLiteral("xa"));
    }

    void correctionKeysAreSwallowedModifiersPassThrough()
    {
        auto *other = new QLineEdit(panel);
        other->hide();
        d.start(0);
        QTest::keyClick(panel, 'a');
        // The events are built by hand because QTest::keyClick() does not hand back the event, and
        // isAccepted() is what shows that the panel consumed the key. Tab carries its character as
        // text, the others none.
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete}) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Tab ? "\t" : "");
            QApplication::sendEvent(panel, &event);
            QVERIFY(event.isAccepted());
        }
        QTest::keyClick(panel, Qt::Key_Shift);
        QTest::keyClick(panel, Qt::Key_F5);
        QTest::keyClick(panel, Qt::Key_Left);
        // The one right 'a' is still all there is: neither the five correction keys nor Shift, F5
        // and Left added text, removed text or moved the caret.
        QCOMPARE(panel->currentTypedText(), QStringLiteral("a"));
        QCOMPARE(panel->currentCursorIndex(), 1);
        QVERIFY(panel->hasFocus());
    }

    // The speed field sits on the practice page beside the typing, so digits typed into it must
    // neither count as practice keys nor start the clock.
    void focusedSpinBoxKeepsItsKeys()
    {
        d.mode(QStringLiteral("Speed Goal"))->setChecked(true);
        d.start(0);
        QSpinBox *spin = d.targetSpeed();
        QVERIFY(spin->isVisible());
        spin->setFocus();
        QVERIFY(spin->hasFocus());
        // With the old value selected, the typed digits replace it. Otherwise 55 would be inserted
        // into the existing number.
        spin->selectAll();
        // Sent to the widget that holds the focus, as real keys would be, and not to the panel
        // directly.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("55"));
        QCOMPARE(spin->value(), 55);
        QCOMPARE(panel->currentTypedText(), QString());
        QVERIFY(!panel->isClockStarted());
    }

    // Checks the boundary of the comparison: a speed of exactly the goal is a pass. The two keys
    // have to follow each other within 0.6 s, or the speed drops below 40 WPM.
    void speedEqualToTheGoalPasses()
    {
        d.mode(QStringLiteral("Speed Goal"))->setChecked(true);
        d.start(0);
        d.targetSpeed()->setValue(40);
        QCOMPARE(d.visibleNamed<QLabel>(QStringLiteral("Time Left: 01:00")) != nullptr, true);
        // Two right keys within 0.6 s count over the 0.01-minute floor: 2 / 5 / 0.01 = 40 WPM.
        QTest::keyClick(panel, 'a');
        QTest::keyClick(panel, 'd');
        QTest::mouseClick(d.button(QStringLiteral("Submit")), Qt::LeftButton);
        QVERIFY(panel->isEvaluationPending());
        // The row is added after the evaluation and not within the click, hence the waiting
        // comparison. The cells can be read at once afterwards.
        QTRY_COMPARE(table()->rowCount(), 1);
        QCOMPARE(cell(0, 0), QStringLiteral("Attempt 1"));
        QCOMPARE(cell(0, 1), QStringLiteral("40.00 WPM"));
        QCOMPARE(cell(0, 2), QStringLiteral("40 WPM"));
        // This background marks the achieved value of a passed attempt.
        QCOMPARE(table()->item(0, 1)->background().color(), QColor(QStringLiteral("#D4EDDA")));
        // A passed attempt stays submitted: keys are swallowed.
        QTest::keyClick(panel, 'd');
        QCOMPARE(panel->currentTypedText(), QStringLiteral("ad"));
    }

    void accuracyEqualToTheGoalPassesAndAWholeEnglishLessonIsTyped()
    {
        d.mode(QStringLiteral("Accuracy Goal"))->setChecked(true);
        d.start(13); // the contractions
        QComboBox *accuracy = d.comboWithItem(QStringLiteral("100%"));
        // The index is found by text, so the test does not depend on where 100% stands in the
        // list.
        accuracy->setCurrentIndex(accuracy->findText(QStringLiteral("100%")));
        d.typeToEnd();
        QVERIFY(panel->isEvaluationPending()); // the end of the text submits
        QTRY_COMPARE(table()->rowCount(), 1);
        QCOMPARE(cell(0, 1), QStringLiteral("100.00%"));
        QCOMPARE(cell(0, 2), QStringLiteral("100%"));
        QVERIFY(d.visibleNamed<QLabel>(QStringLiteral("Final Accuracy (Method 1): 100.00%")));
        QCOMPARE(table()->horizontalHeaderItem(1)->text(), QStringLiteral("Achieved Accuracy"));
    }

    // Makes 14 English and 19 Hindi rows, 33 in all. The language travels as an int and is cast
    // back in the test, which spares the enum a metatype registration.
    void everyLessonCanBeTypedToItsEnd_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("row");
        for (int row = 0; row < 14; ++row)
            QTest::addRow("English %d", row + 1) << int(StrictLearningPanel::English) << row;
        for (int row = 0; row < 19; ++row)
            QTest::addRow("Hindi %d", row + 1) << int(StrictLearningPanel::Hindi) << row;
    }
    void everyLessonCanBeTypedToItsEnd()
    {
        QFETCH(int, language);
        QFETCH(int, row);
        panel->showForLanguage(StrictLearningPanel::Language(language));
        // A goal mode is needed here because reaching the end of the text then submits the
        // attempt. In free practice the lesson would be repeated instead and nothing would become
        // pending.
        d.mode(QStringLiteral("Accuracy Goal"))->setChecked(true);
        d.start(row);
        QComboBox *accuracy = d.comboWithItem(QStringLiteral("100%"));
        accuracy->setCurrentIndex(accuracy->findText(QStringLiteral("100%")));
        d.typeToEnd();
        QVERIFY(panel->isEvaluationPending());
        // Equal texts mean that no wrong key was recorded and no character was skipped, which a
        // look at the caret alone would not show.
        QCOMPARE(panel->currentTypedText(), panel->currentReferenceText());
        QTRY_COMPARE(table()->rowCount(), 1);
        QCOMPARE(cell(0, 1), QStringLiteral("100.00%"));
    }

    // The history holds at most five failures. Attempts 1 to 5 give 1 to 5 rows; the sixth clears
    // them and is entered as "Attempt 1", so count and rows are both 1 again.
    void sixthFailureBecomesAttemptOne()
    {
        d.mode(QStringLiteral("Speed Goal"))->setChecked(true);
        d.start(0);
        // Out of reach for one key: even at the 0.01-minute floor it makes 1 / 5 / 0.01 = 20 WPM,
        // so each attempt fails.
        d.targetSpeed()->setValue(999);
        for (int attempt = 1; attempt <= 6; ++attempt) {
            QTest::keyClick(panel, 'a');
            QTest::mouseClick(d.button(QStringLiteral("Submit")), Qt::LeftButton);
            QTRY_COMPARE(panel->currentAttemptCount(), attempt == 6 ? 1 : attempt);
            QCOMPARE(table()->rowCount(), attempt == 6 ? 1 : attempt);
            QCOMPARE(cell(table()->rowCount() - 1, 0),
                     QStringLiteral("Attempt %1").arg(attempt == 6 ? 1 : attempt));
            // The failed attempt restarts by itself and keeps the history.
            QTRY_VERIFY_WITH_TIMEOUT(!panel->isEvaluationPending(), 30000);
            QCOMPARE(panel->currentTypedText(), QString());
        }
    }

    // Restart and type at once after a failed goal attempt: the automatic
    // restart of the failed attempt must not wipe the new typing.
    void restartRightAfterAFailureKeepsTheNewTyping()
    {
        d.mode(QStringLiteral("Speed Goal"))->setChecked(true);
        d.start(0);
        d.targetSpeed()->setValue(999);
        QTest::keyClick(panel, 'a');
        QTest::mouseClick(d.button(QStringLiteral("Submit")), Qt::LeftButton);
        // Waits until the failure is entered, so that Restart is clicked while the automatic
        // restart is still ahead.
        QTRY_COMPARE(table()->rowCount(), 1);
        QTest::mouseClick(d.button(QStringLiteral("Restart")), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 0);
        QTest::keyClicks(panel, QStringLiteral("add"));
        QTest::qWait(800); // past the failed attempt's 600 ms restart
        QCOMPARE(panel->currentTypedText(), QStringLiteral("add"));
        // The lesson starts with "add", so three right keys put the caret at 3. A late restart
        // would have set text and caret back.
        QCOMPARE(panel->currentCursorIndex(), 3);
        QVERIFY(panel->isClockStarted());
    }

    void freePracticeLoopsAndSubmitShowsTheResult()
    {
        d.start(3); // the alphabet, 51 characters
        const QString lesson = panel->currentReferenceText();
        d.typeToEnd();
        // At the end of the text the lesson is appended again after a space: 51 + 1 + 51 = 103
        // characters, with the caret now before that space.
        QCOMPARE(panel->currentReferenceText(), lesson + QLatin1Char(' ') + lesson);
        QVERIFY(!panel->isEvaluationPending());
        // The space is expected here, so 'x' is the one error among 52 keys: 51 / 52 = 98.08%
        // accuracy.
        QTest::keyClick(panel, 'x');
        QString summary;
        QString dialogName;
        // Has to exist before Submit is clicked, as it reads and closes the dialog that the click
        // opens. The two strings it captures by reference are declared first and so outlive it.
        ModalAnswerer closer({[&](QWidget *dialog) {
            dialogName = dialog->objectName();
            summary = dialog->findChild<QLabel *>(QStringLiteral("learningFreePracticeSummaryLabel"))->text();
            QTest::mouseClick(
                dialog->findChild<QPushButton *>(QStringLiteral("learningFreePracticeResultCloseX")),
                Qt::LeftButton);
        }});
        QTest::mouseClick(d.button(QStringLiteral("Submit")), Qt::LeftButton);
        QTRY_VERIFY(!summary.isEmpty());
        QCOMPARE(dialogName, QStringLiteral("learningFreePracticeResultDialog"));
        QVERIFY(summary.contains(QStringLiteral("| Accuracy: 98.08% | Errors: 1")));
        QVERIFY(summary.startsWith(QStringLiteral("Net Speed: ")));
        QVERIFY(panel->isEvaluationPending());
        // The caret still stands before the space, so this key would be a right one and would be
        // recorded if the panel took it.
        QTest::keyClick(panel, ' ');
        QCOMPARE(panel->currentTypedText().size(), 52); // swallowed while submitted
    }

    void modeChangeOnThePracticePageRestartsTheLesson()
    {
        d.mode(QStringLiteral("Speed Goal"))->setChecked(true);
        d.start(0);
        d.targetSpeed()->setValue(999);
        QTest::keyClick(panel, 'a');
        QTest::mouseClick(d.button(QStringLiteral("Submit")), Qt::LeftButton);
        QTRY_COMPARE(table()->rowCount(), 1);
        // The switch comes while the failed attempt's own restart may still be due. The history
        // and text are cleared at once, and the wait below shows that nothing brings the row back.
        d.mode(QStringLiteral("Accuracy Goal"))->setChecked(true);
        QCOMPARE(table()->rowCount(), 0);
        QCOMPARE(panel->currentTypedText(), QString());
        QVERIFY(!panel->isEvaluationPending());
        QTest::qWait(800);
        QCOMPARE(table()->rowCount(), 0);
        QVERIFY(d.visibleNamed<QLabel>(QStringLiteral("Time Left: --:--")));
    }

    void keyboardShowsOnlyInFreePracticeAndFollowsTheCaret()
    {
        auto *keyboard = panel->findChild<VirtualKeyboardWidget *>();
        auto *show = panel->findChild<QCheckBox *>(QStringLiteral("learningShowKeyboardCheck"));
        d.start(5); // has full stops: starts with the keyboard off
        QVERIFY(!show->isChecked());
        QVERIFY(!keyboard->isVisible());
        panel->returnToExerciseListIfNeeded();
        d.start(0);
        QVERIFY(show->isChecked());
        QVERIFY(keyboard->isVisible());
        // The keyboard marks the character at the caret, so it moves from 'a' to 'd' after one
        // right key. Changing to a goal mode hides it and also clears the mark.
        QCOMPARE(keyboard->expectedChar(), QChar('a'));
        QTest::keyClick(panel, 'a');
        QCOMPARE(keyboard->expectedChar(), QChar('d'));
        d.mode(QStringLiteral("Speed Goal"))->setChecked(true);
        QVERIFY(!keyboard->isVisible());
        QVERIFY(keyboard->expectedChar().isNull());
    }

    void hindiLessonsStartWithTheKeyboardOffButTheFirst()
    {
        panel->showForLanguage(StrictLearningPanel::Hindi);
        auto *show = panel->findChild<QCheckBox *>(QStringLiteral("learningShowKeyboardCheck"));
        // Lesson 2's only marker is ":" (रू), which the converter does not write yet; from lesson 3 on
        // every lesson holds a marker or an Alt-code character.
        for (int row : {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
            // Returning to the list after each check matters, since the keyboard's initial state
            // is set when a lesson starts.
            d.start(row);
            QVERIFY2(show->isChecked() == (row == 0), qPrintable(QString::number(row + 1)));
            panel->returnToExerciseListIfNeeded();
        }
    }

    void hindiLessonsShowTheAltCodeHint()
    {
        panel->showForLanguage(StrictLearningPanel::Hindi);
        auto *show = panel->findChild<QCheckBox *>(QStringLiteral("learningShowKeyboardCheck"));
        d.start(0);
        QVERIFY(show->isChecked()); // Hindi lesson 1 is the only one with the keyboard on
        panel->returnToExerciseListIfNeeded();
        d.start(13);
        QVERIFY(!show->isChecked());
        const QString text = panel->currentReferenceText();
        int at = 0;
        // Finds the first character that needs an Alt code. The loop has no end check and relies
        // on lesson 14 holding one.
        while (!hindi_word_contains_alt_code(QString(text.at(at))))
            ++at;
        QVERIFY(!d.altHelper()->isVisible());
        // Types up to that character without reaching it. The hint must be hidden before and
        // visible after, so the helper follows the caret and is not just switched on for the
        // lesson.
        for (int i = 0; i < at; ++i)
            d.typeChar(text.at(i));
        QVERIFY(d.altHelper()->isVisible());
        QVERIFY(d.altHelper()->text().contains(
            QStringLiteral("Alt + %1").arg(kruti_alt_numpad_code_for_keystroke(text.at(at)))));
        // Alt + keypad digits are the composer's: no digit is recorded as a wrong key.
        d.typeChar(text.at(at));
        QCOMPARE(panel->currentCursorIndex(), at + 1);
        QCOMPARE(panel->currentTypedText(), text.left(at + 1));
    }
};

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration. The .moc include has to follow the class, because a Q_OBJECT class defined in a
// .cpp file needs its generated code in the same file.
QTEST_MAIN(TestStrictLearningPanel)
#include "tst_strict_learning_panel.moc"
