#pragma once

#include <QObject>

class QComboBox;
class QTextEdit;
class QTimer;

// Starts the countdown on the first keystroke of a test rather than when the
// exercise appears, and locks the duration while the test runs.
class TypingTestTimerController : public QObject
{
    Q_OBJECT

public:
    TypingTestTimerController(QTextEdit *edit, QTimer *timer, QComboBox *selector, int intervalMs,
                              QObject *parent = nullptr);

    void reset();
    bool isRunning() const { return running; }

signals:
    void test_started();
    void test_reset();

public slots:
    void start_test_on_first_input();

private:
    QTextEdit *edit = nullptr;
    QTimer *timer = nullptr;
    QComboBox *selector = nullptr;
    int intervalMs = 1000;
    bool running = false;
};
