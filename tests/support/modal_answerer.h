#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Closes a modal window still on screen as the student dismisses it: a
// dialog is rejected, any other window closed. One already closed stays as
// it is (its result stands).
void closeModal(QWidget *modal);

// Answers the modal windows of a test as they come up. It looks every 10 ms
// from the event loop, so it also reaches a window that opens inside another
// window's nested event loop (a handler's own included). Each window is
// answered once.
class ModalAnswerer : public QObject
{
public:
    using Handler = std::function<void(QWidget *modal)>;
    enum Then {
        LeaveTheRest, // windows after the last handler's are left alone
        RepeatLast,   // the last handler answers every later window too
    };

    // Each handler in turn takes the next modal window.
    explicit ModalAnswerer(QList<Handler> handlers, Then then = LeaveTheRest, QObject *parent = nullptr);

    // Takes window for answered already: the window the test works in, when
    // that is modal itself.
    void passOver(QWidget *window);

    int answered = 0;

private:
    void poll();

    QList<Handler> m_handlers;
    Then m_then;
    QList<QPointer<QWidget>> m_seen;
    QTimer m_poll;
};

// Runs inspect on the next modal window other than `besides` (the window the
// test works in, when that is modal itself), then closes it. Nothing to keep:
// the answerer goes once it has answered.
void whenModalShows(ModalAnswerer::Handler inspect, QWidget *besides = nullptr);
