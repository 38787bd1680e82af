#pragma once

#include "home/typing_session_store.h"

#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

Q_DECLARE_METATYPE(TypingHistoryPending)

// Adds the results kept beside the history, in the background, on the
// thread pool: at once when asked (at start-up, when My Progress opens),
// when a result appears kept beside the history (by another copy of
// Keyloom too) while no try waits, or after the interval (once a result
// was kept). It goes on trying: at once while more wait than one call
// takes up, after the interval while any is kept, whatever kept it (a
// busy history, its lock blocked, a history read-only or another
// user's), and while a read of the history was refused, until none is
// left and no read is refused.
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
    // A read of the history was refused (the history busy, its lock
    // blocked), or is no longer: while it is, the tries go on after the
    // interval though nothing is kept, so that the reader may read again
    // after each (tried).
    void setReadRefused(bool refused);
    bool isActive() const { return m_timer.isActive() || m_watcher.isRunning(); }

    // How long between tries (10 s); tests shorten it.
    static void setInterval(std::chrono::milliseconds interval);

signals:
    void tried(const TypingHistoryPending &outcome);
    // Kept files that held no result were moved aside by the tries: said
    // once, with all of them, when no more tries follow at once (the tries
    // after the interval may go on long after).
    void filesSetAside(const QStringList &paths);

private:
    // The history's folder changed: a result kept there (by any copy) is
    // tried at once, unless a try waits or is under way.
    void onFolderChanged();

    QTimer m_timer;
    QFutureWatcher<TypingHistoryPending> m_watcher;
    QFileSystemWatcher m_folder;
    QStringList m_setAside; // by the tries since the last time said
    bool m_readRefused = false;
};
