#include "tests/support/modal_answerer.h"

#include <QApplication>
#include <QDialog>

#include <memory>

void closeModal(QWidget *modal)
{
    if (!modal->isVisible())
        return;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

ModalAnswerer::ModalAnswerer(QList<Handler> handlers, Then then, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers)), m_then(then)
{
    connect(&m_poll, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_poll.start(10);
}

void ModalAnswerer::passOver(QWidget *window)
{
    if (window)
        m_seen << window;
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_seen.contains(modal) || m_handlers.isEmpty())
        return;
    m_seen << modal;
    ++answered;
    // Taken before it runs: a handler that opens the next window in a nested
    // event loop leaves that window to the next handler.
    const Handler handler =
        m_then == RepeatLast && m_handlers.size() == 1 ? m_handlers.first() : m_handlers.takeFirst();
    handler(modal);
}

void whenModalShows(ModalAnswerer::Handler inspect, QWidget *besides)
{
    // Owned by the application until it has answered its window.
    auto self = std::make_shared<QPointer<ModalAnswerer>>();
    *self = new ModalAnswerer({[inspect, self](QWidget *modal) {
                                  inspect(modal);
                                  closeModal(modal);
                                  if (*self)
                                      (*self)->deleteLater();
                              }},
                              ModalAnswerer::LeaveTheRest, qApp);
    (*self)->passOver(besides);
}
