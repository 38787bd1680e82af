#pragma once

#include "home/typing_session_store.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>

Q_DECLARE_METATYPE(TypingHistoryPending)

// Adds the results kept beside the history while it was busy, in the
// background: once started, tries again on the thread pool every interval
// until none is left, or until the history refuses them for another reason
// than being busy (the next append tries again then).
class PendingHistoryRetry : public QObject
{
    Q_OBJECT
public:
    // A try under way when it is destroyed runs to its end on the pool:
    // it touches nothing of this object.
    explicit PendingHistoryRetry(QObject *parent = nullptr);

    // Starts the tries, unless they already run.
    void start();
    bool isActive() const { return m_timer.isActive() || m_watcher.isRunning(); }

    // How long between tries (10 s); tests shorten it.
    static void setInterval(std::chrono::milliseconds interval);

signals:
    void tried(const TypingHistoryPending &outcome);

private:
    void tryNow();

    QTimer m_timer;
    QFutureWatcher<TypingHistoryPending> m_watcher;
};
