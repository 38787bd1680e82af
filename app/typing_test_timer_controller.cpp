/*
 * Starts a timer and locks a selector at the first text in an edit, and undoes both on reset; the
 * edit, timer and selector may each be null.
 */
#include "app/typing_test_timer_controller.h"

#include <QComboBox>
#include <QTextEdit>
#include <QTimer>

TypingTestTimerController::TypingTestTimerController(QTextEdit *edit, QTimer *timer, QComboBox *selector,
                                                     int intervalMs, QObject *parent)
    : QObject(parent), edit(edit), timer(timer), selector(selector), intervalMs(intervalMs)
{
    if (edit)
        connect(edit, &QTextEdit::textChanged, this, &TypingTestTimerController::start_test_on_first_input);
}

void TypingTestTimerController::start_test_on_first_input()
{
    // textChanged also fires when text is cleared or only formatted, so an empty edit starts
    // nothing, and a running test is not started again.
    if (running || !edit || edit->toPlainText().isEmpty())
        return;
    if (timer)
        timer->start(intervalMs);
    running = true;
    if (selector)
        selector->setEnabled(false);
    emit test_started();
}

void TypingTestTimerController::reset()
{
    // Remembered before the flag is cleared, so that resetting an idle controller emits no
    // test_reset.
    const bool wasRunning = running;
    running = false;
    if (timer)
        timer->stop();
    if (selector)
        selector->setEnabled(true);
    if (wasRunning)
        emit test_reset();
}
