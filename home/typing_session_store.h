#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// One day of the typing-session history.
struct TypingDailyAggregate
{
    QDate date;
    double avgNetWpm = 0;
    double avgAccuracy = 0;
    int sessionCount = 0;
};

// What a read of the history found.
struct TypingHistoryRead
{
    QVector<TypingDailyAggregate> days;
    bool unreadable = false; // a history is there but could not be read; days is empty
};

// The local history of finished typing tests: typing_sessions.sqlite under
// the generic data location's "Keyloom/progress". Every call opens and closes
// its own uniquely named connection, so appends and reads may run on any
// thread-pool threads at once; SQLite's locking and WAL mode do the rest.
// A file at the path is first looked at read-only: only an empty database or
// one holding our table is ever written (switched to WAL, given the schema);
// another program's database is left byte for byte as it is.
class TypingSessionStore
{
public:
    TypingSessionStore() = delete;

    // Inserts one row; true when the insert ran. Values are bound, never
    // spliced into the statement. A damaged, locked or foreign file gives
    // false and is left as it was.
    static bool appendSession(qint64 takenAtUtc, const QDate &takenDateUtc, double durationSec, double netWpm,
                              double accuracyPct, const QString &language, const QString &mode);

    // Where the history is kept (its folder is created when missing).
    static QString historyFilePath();

    // One record per day with rows, from..to inclusive, ascending. Never
    // creates the database.
    static QVector<TypingDailyAggregate> loadDailyAggregates(const QDate &from, const QDate &to);
    // The same, telling a history that cannot be read (damaged, cut short, not
    // a database or not ours, a folder in its place, its folder out of reach)
    // from one that is absent or empty.
    // Nothing is repaired or replaced.
    static TypingHistoryRead readDailyAggregates(const QDate &from, const QDate &to);
};
