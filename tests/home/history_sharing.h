#pragma once

// The history as the store's tests see it from outside: its sessions and
// rows, the results kept beside it, and its lock as another process of ours
// holds it or waits for it.

#include "home/history_file_lock.h"
#include "home/typing_session_store.h"
#include "tests/support/history_rows.h"
#include "tests/support/test_files.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The UTC day of a second: a finished test's row names that day, and a kept
// result names no other.
inline QDate dayOf(qint64 second)
{
    return QDateTime::fromSecsSinceEpoch(second, Qt::UTC).date();
}

// A second of 9 March 2026 (UTC) and after, for results on that day.
inline qint64 on9March(qint64 second)
{
    return QDateTime(QDate(2026, 3, 9), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + second;
}

// Every session the history holds.
inline int sessionsStored()
{
    int sessions = 0;
    for (const TypingDailyAggregate &day :
         TypingSessionStore::loadDailyAggregates(QDate(2000, 1, 1), QDate(2100, 1, 1)))
        sessions += day.sessionCount;
    return sessions;
}

// The results kept beside the history while it could not take them (not
// those moved aside).
inline QStringList keptFiles(const QString &folder)
{
    QStringList kept =
        QDir(folder).entryList({"typing_sessions.sqlite.pending-*"}, QDir::AllEntries | QDir::System);
    kept.erase(
        std::remove_if(kept.begin(), kept.end(), [](const QString &name) { return name.endsWith(".bak"); }),
        kept.end());
    return kept;
}

// How many processes wait for the history's lock (each says so by a shared
// record lock on the lock file's first byte while it waits).
inline int waitersForLock(const QString &history)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(HistoryFileLock::lockPathFor(history)).constData(), &st) != 0)
        return -1;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
    int waiting = 0;
    for (const QByteArray &line : readFile("/proc/locks").split('\n'))
        waiting += line.contains("OFDLCK") && line.contains("READ") && line.contains(inode);
    return waiting;
}

// Every row of the history by its number: the taken-at times.
inline QVector<qint64> takenAtInOrder(const QString &history)
{
    QVector<qint64> taken;
    workOnHistory(history, [&](QSqlQuery &query) {
        if (!query.exec("SELECT taken_at_utc FROM typing_session ORDER BY id"))
            return false;
        while (query.next())
            taken << query.value(0).toLongLong();
        return true;
    });
    return taken;
}

// The history's lock, held as another process of ours holds it.
class HeldLock
{
public:
    explicit HeldLock(const QString &history)
        : m_fd(::open(QFile::encodeName(HistoryFileLock::lockPathFor(history)).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool held = false;

private:
    int m_fd;
};
