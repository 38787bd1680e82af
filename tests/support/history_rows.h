#pragma once

// A history's file worked on directly, as another program (or a damaged
// disk) might have left it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

// Opens the history on a connection of its own and runs `work` with a query
// on it; false when it does not open or `work` fails.
template <typename Work>
bool workOnHistory(const QString &historyPath, const Work &work)
{
    const QString connection = QStringLiteral("history_rows_") + QUuid::createUuid().toString();
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(historyPath);
        if (db.open()) {
            QSqlQuery query(db);
            done = work(query);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

// A row with any date text and any values, bound as they are given.
inline bool insertRawHistoryRow(const QString &historyPath, const QString &date, const QVariant &netWpm,
                                const QVariant &accuracyPct)
{
    return workOnHistory(historyPath, [&](QSqlQuery &query) {
        return query.prepare(QStringLiteral(
                   "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, language, "
                   "mode, net_wpm, accuracy_pct) VALUES (0, ?, 60, 'English', 'offline', ?, ?)")) &&
               (query.addBindValue(date), query.addBindValue(netWpm), query.addBindValue(accuracyPct),
                query.exec());
    });
}

// Switches the history to the journal mode named ("WAL", "DELETE").
inline bool setHistoryJournalMode(const QString &historyPath, const QString &mode)
{
    return workOnHistory(historyPath, [&](QSqlQuery &query) {
        return query.exec(QStringLiteral("PRAGMA journal_mode=") + mode) && query.next() &&
               query.value(0).toString().compare(mode, Qt::CaseInsensitive) == 0;
    });
}

// The history's files as a write killed before its checkpoint leaves them:
// the row inserted by `insert` only in the write-ahead log, beside it the
// log's index. The history must be in WAL mode.
inline bool leaveRowOnlyInLog(const QString &history, const QString &scratch, const QString &insert)
{
    QDir(scratch).removeRecursively();
    QDir().mkpath(scratch);
    const char *const suffixes[] = {"", "-wal", "-shm"};
    bool done = workOnHistory(history, [&](QSqlQuery &query) {
        if (!query.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")) || !query.exec(insert))
            return false;
        for (const char *suffix : suffixes) {
            if (!QFile::copy(history + QLatin1String(suffix), scratch + QStringLiteral("/history") + QLatin1String(suffix)))
                return false;
        }
        return true;
    });
    for (const char *suffix : suffixes) {
        QFile::remove(history + QLatin1String(suffix));
        done = done && QFile::copy(scratch + QStringLiteral("/history") + QLatin1String(suffix), history + QLatin1String(suffix));
    }
    return done && QFileInfo(history + QStringLiteral("-wal")).size() > 0;
}
