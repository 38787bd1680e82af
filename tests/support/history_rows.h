#pragma once

// A row written into a history as another program (or a damaged disk) might
// have left it: any date text and any values, bound as they are given.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QVariant>

inline bool insertRawHistoryRow(const QString &historyPath, const QString &date, const QVariant &netWpm,
                                const QVariant &accuracyPct)
{
    const QString connection = QStringLiteral("raw_history_row_") + QUuid::createUuid().toString();
    bool inserted = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(historyPath);
        if (db.open()) {
            QSqlQuery query(db);
            inserted = query.prepare(QStringLiteral(
                           "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, language, "
                           "mode, net_wpm, accuracy_pct) VALUES (0, ?, 60, 'English', 'offline', ?, ?)")) &&
                       (query.addBindValue(date), query.addBindValue(netWpm), query.addBindValue(accuracyPct),
                        query.exec());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return inserted;
}

// Switches the history to the journal mode named ("WAL", "DELETE").
inline bool setHistoryJournalMode(const QString &historyPath, const QString &mode)
{
    const QString connection = QStringLiteral("history_journal_mode_") + QUuid::createUuid().toString();
    bool switched = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(historyPath);
        if (db.open()) {
            QSqlQuery query(db);
            switched = query.exec(QStringLiteral("PRAGMA journal_mode=") + mode) && query.next() &&
                       query.value(0).toString().compare(mode, Qt::CaseInsensitive) == 0;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return switched;
}
