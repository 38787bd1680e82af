// The countdown of a test: its label, pause and resume, Reset, the end of a
// test and the ready state after it.
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "app/typing_test_timer_controller.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace {

// Faded while it cannot be pressed (before a test's second key, while a
// result is scored or open), as Submit is by the application's style sheet.
const char kPauseButtonStyle[] = "QPushButton { background-color: rgb(39, 88, 187); color: white; }"
                                 "QPushButton:disabled { background-color: #a9bde3; color: #f3f6fb; }";

} // namespace

QString MainWindow::referenceText() const
{
    return reference_pane ? reference_pane->toPlainText() : QString();
}

QString MainWindow::typedText() const
{
    return typing_pane ? typing_pane->toPlainText() : QString();
}

// Counts only seconds ticked off, so time spent paused is left out. With 600 seconds set and 540
// remaining it gives 60; it gives 0 if more time remains than the duration.
int MainWindow::elapsedSeconds() const
{
    return qMax(0, test_duration_seconds - remaining_seconds);
}

bool MainWindow::testRunning() const
{
    return timer_controller && timer_controller->isRunning();
}

// Puts the button back to its unpaused look whichever way it is enabled. test_paused is not
// touched here, so callers clear it themselves.
void MainWindow::set_pause_button_ready(bool enabled)
{
    if (!pause_button)
        return;
    pause_button->setText(QStringLiteral("Pause"));
    pause_button->setStyleSheet(QString::fromLatin1(kPauseButtonStyle));
    pause_button->setEnabled(enabled);
}

void MainWindow::refresh_timer_display()
{
    if (!timer_label)
        return;
    // Clamped so that a count below zero shows as 00:00; 125 seconds shows as 02:05.
    const int seconds = qMax(0, remaining_seconds);
    timer_label->setText(QStringLiteral("Time: %1:%2")
                             .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

// Does nothing while countdown_timer is stopped, so a paused or finished test cannot lose a second
// this way.
void MainWindow::advanceCountdownOneSecond()
{
    if (countdown_timer->isActive())
        on_timer_tick();
}

void MainWindow::on_timer_tick()
{
    remaining_seconds -= 1;
    refresh_timer_display();
    // The timer stops before the end is handled, so no further tick can arrive during scoring and
    // finish the test twice.
    if (remaining_seconds <= 0) {
        countdown_timer->stop();
        finish_test();
    }
}

// Pausing stops only countdown_timer and keeps remaining_seconds. timer_controller is left alone,
// because resuming has to pass the same testRunning() check. The typing pane becomes read-only
// rather than disabled, since a disabled pane would fail the isEnabled() check and could not take
// the focus.
void MainWindow::toggle_pause()
{
    if (!typing_pane || !typing_pane->isEnabled() || !testRunning())
        return;
    if (!test_paused) {
        test_paused = true;
        pause_button->setText(QStringLiteral("Resume"));
        countdown_timer->stop();
        typing_pane->setReadOnly(true);
        refresh_typing_input_surface_stylesheet(QStringLiteral("#F0F0F0"));
        // Not left on the button: Space there would resume the test.
        typing_pane->setFocus(Qt::OtherFocusReason);
    } else {
        test_paused = false;
        pause_button->setText(QStringLiteral("Pause"));
        // A fresh interval: the part-second before the pause is not counted.
        countdown_timer->start(1000);
        typing_pane->setReadOnly(false);
        refresh_typing_input_surface_stylesheet(QStringLiteral("#FFFFFF"));
        typing_pane->setFocus(Qt::OtherFocusReason);
    }
    pause_button->setStyleSheet(QString::fromLatin1(kPauseButtonStyle));
}

// Abandons the test under way without scoring it and makes the page ready for a new one. The
// timers are stopped before the duration is set, since apply_duration_seconds() refills
// remaining_seconds only when testRunning() is false.
void MainWindow::reset_test()
{
    invalidate_typing_ui_generation();
    countdown_timer->stop();
    timer_controller->reset();
    apply_alt_keys_switch_to_passage();
    // An online live test keeps the duration it already has; elsewhere the time selector decides
    // it.
    if (online_live_module_active) {
        remaining_seconds = test_duration_seconds;
        refresh_timer_display();
    } else {
        sync_duration_from_time_selector();
    }
    live_session.backspace_count = 0;
    clear_typing_pane();
    typing_pane->setEnabled(true);
    typing_pane->setReadOnly(reference_pane->toPlainText().isEmpty()); // nothing to type without a passage
    refresh_typing_input_surface_stylesheet(QStringLiteral("#FFFFFF"));
    reference_pane->verticalScrollBar()->setValue(0);
    test_paused = false;
    set_pause_button_ready(false);
    submit_button->setEnabled(true);
    flush_typing_metrics_now();
    typing_pane->setFocus(Qt::OtherFocusReason);
}

void MainWindow::end_test_on_leaving_typing_page()
{
    // No result, no history row, no log entry: the student comes back to the
    // exercise ready to start.
    if (testRunning() || test_paused)
        reset_test();
}

// Stops the test, then either starts the scoring or, with no words typed, reopens the pane and
// explains. The last tick leads here, and clearing the pause state lets a paused test be ended as
// well.
void MainWindow::finish_test()
{
    highlight_refresh_timer->stop();
    countdown_timer->stop();
    test_paused = false;
    set_pause_button_ready(false);
    typing_pane->setEnabled(false);
    // Undoes the read-only state a pause may have left; the pane still takes no keys, because it
    // was disabled just above.
    typing_pane->setReadOnly(false);
    refresh_typing_input_surface_stylesheet(QStringLiteral("#FFFFFF"));
    timer_controller->reset();
    live_session.finish();
    emit testFinishing();

    // The text is canonicalized by the session language's policy before it is split, and the
    // presence of words, not of characters, decides whether there is anything to score.
    const TypingTextPolicy policy = typing_text_policy_for_language(session_language);
    const QStringList typedWords =
        typing_words_split(typing_text_canonicalize(typing_pane->toPlainText(), policy));
    if (typedWords.isEmpty()) {
        // Nothing typed: nothing to evaluate, and the student is told why
        // nothing happens.
        typing_pane->setEnabled(true);
        const QString why = current_exercise_text.isEmpty()
                                ? empty_passage_reason()
                                : QStringLiteral("Nothing typed yet: type the passage, then press Submit.");
        QToolTip::showText(submit_button->mapToGlobal(QPoint(0, 0)), why, submit_button);
        return;
    }
    start_evaluation_worker();
}

// Passing false only takes the wait cursor off; it enables no control again, which
// clear_and_reset_ui() does for some of them. Override cursors stack, so each call with true needs
// one with false.
void MainWindow::set_scoring_in_progress(bool busy)
{
    if (!busy) {
        QApplication::restoreOverrideCursor();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget *widget : {static_cast<QWidget *>(submit_button), static_cast<QWidget *>(prev_button),
                            static_cast<QWidget *>(next_button), static_cast<QWidget *>(exercise_selector),
                            static_cast<QWidget *>(time_selector), static_cast<QWidget *>(go_exam_button),
                            static_cast<QWidget *>(printout_mode_btn)}) {
        if (widget)
            widget->setEnabled(false);
    }
}

// Unlike reset_test(), this leaves countdown_timer and timer_controller untouched, so it relies on
// the test having been stopped already, as finish_test() does.
void MainWindow::clear_and_reset_ui()
{
    invalidate_typing_ui_generation();
    online_live_start_pending = false;
    apply_alt_keys_switch_to_passage();
    clear_typing_pane();
    live_session.backspace_count = 0;
    if (!online_live_module_active)
        sync_duration_from_time_selector();
    test_paused = false;
    set_pause_button_ready(true);
    for (QWidget *widget : {static_cast<QWidget *>(submit_button), static_cast<QWidget *>(printout_mode_btn),
                            static_cast<QWidget *>(go_exam_button)}) {
        if (widget)
            widget->setEnabled(true);
    }
    if (!online_live_module_active)
        exercise_selector->setEnabled(true);
    update_online_live_exercise_navigation_ui();
    if (!online_live_module_active)
        time_selector->setEnabled(true);
    typing_pane->setEnabled(true);
    typing_pane->setReadOnly(reference_pane->toPlainText().isEmpty()); // nothing to type without a passage
    refresh_typing_input_surface_stylesheet(QStringLiteral("#FFFFFF"));
    flush_typing_metrics_now();
    typing_pane->setFocus(Qt::OtherFocusReason);
}
