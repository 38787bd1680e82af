#pragma once

#include "home/typing_session_store.h"

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

Q_DECLARE_METATYPE(TypingHistoryPending)

// Adds the results kept beside the history, in the background, on the
// thread pool: at once when asked (at start-up, when My Progress opens),
// or after the interval (once a result was kept). It goes on trying: at
// once while more wait than one call takes up, after the interval while
// the history is busy or its lock blocked, until none is left or the
// history does not take them for another reason (the next append, start
// or opening of My Progress tries again then).
class PendingHistoryRetry : public QObject
{
    Q_OBJECT
public:
    // A try under way when it is destroyed runs to its end on the pool:
    // it touches nothing of this object.
    explicit PendingHistoryRetry(QObject *parent = nullptr);

    // Tries after the interval, unless a try is waiting or under way.
    void start();
    // Tries at once, unless a try is under way (one waiting goes now).
    void tryNow();
    bool isActive() const { return m_timer.isActive() || m_watcher.isRunning(); }

    // How long between tries (10 s); tests shorten it.
    static void setInterval(std::chrono::milliseconds interval);

signals:
    void tried(const TypingHistoryPending &outcome);
    // Kept files that held no result were moved aside by the tries: said
    // once, with all of them, when the tries stop.
    void filesSetAside(const QStringList &paths);

private:
    QTimer m_timer;
    QFutureWatcher<TypingHistoryPending> m_watcher;
    QStringList m_setAside; // by the tries since the last time said
};
