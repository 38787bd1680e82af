#pragma once

// Answers the next modal windows of a test: each handler gets the modal
// widget that is up at its turn, in order, polled from the event loop.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ModalAnswerer : public QObject
{
public:
    using Handler = std::function<void(QWidget *)>;

    explicit ModalAnswerer(QList<Handler> handlers) : steps(std::move(handlers))
    {
        connect(&poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == last || steps.isEmpty())
                return;
            last = modal;
            ++answered;
            steps.takeFirst()(modal);
        });
        poll.start(10);
    }
    int answered = 0;

private:
    QList<Handler> steps;
    QPointer<QWidget> last;
    QTimer poll;
};
