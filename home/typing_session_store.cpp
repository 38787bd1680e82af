#include "home/typing_session_store.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

#include <cerrno>
#include <sys/stat.h>

namespace {

const char kDriver[] = "QSQLITE";

QString typing_sessions_db_path()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Keyloom/progress");
    QDir().mkpath(folder); // a failure shows up when the database is opened
    return folder + QStringLiteral("/typing_sessions.sqlite");
}

// What stands at the history's path.
enum class HistoryFile {
    Absent,     // nothing yet: a read finds no sessions, an append creates it
    Ours,       // empty, or holding our table
    Foreign,    // another program's database: never written
    Unreadable, // cannot be looked at (no access, a file where a folder belongs, not a database)
};

bool ensureSchema(QSqlQuery &query)
{
    bool ok = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS typing_session ( id INTEGER PRIMARY KEY "
                                        "AUTOINCREMENT, taken_at_utc INTEGER "
                                        "NOT NULL, taken_date_utc TEXT NOT NULL, duration_sec REAL NOT NULL, "
                                        "language TEXT NOT NULL, mode TEXT "
                                        "NOT NULL, net_wpm REAL NOT NULL, accuracy_pct REAL NOT NULL)"));
    ok = query.exec(QStringLiteral(
             "CREATE INDEX IF NOT EXISTS idx_typing_session_taken_date ON typing_session(taken_date_utc)")) &&
         ok;
    ok = query.exec(QStringLiteral(
             "CREATE INDEX IF NOT EXISTS idx_typing_session_taken_at ON typing_session(taken_at_utc)")) &&
         ok;
    return ok;
}

// Adds a connection under a fresh name and removes it again when the scope
// ends, after every query on it is gone.
class ScopedConnection
{
public:
    explicit ScopedConnection(const QString &prefix) : m_name(prefix + QUuid::createUuid().toString())
    {
        QSqlDatabase::addDatabase(QString::fromLatin1(kDriver), m_name);
    }
    ~ScopedConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Looks at the history without changing a byte of it: the file is opened
// read-only, so that a database that is not ours is never switched to WAL or
// given our table. A FIFO or device in its place (SQLite would wait on it or
// read it without end) is moved aside, as any special file among the stored
// files is.
HistoryFile classifyHistoryFile(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? HistoryFile::Absent : HistoryFile::Unreadable;
    if (S_ISDIR(st.st_mode))
        return HistoryFile::Unreadable;
    if (!S_ISREG(st.st_mode))
        return KeyloomMoveFileAside(path) ? HistoryFile::Absent : HistoryFile::Unreadable;

    ScopedConnection connection(QStringLiteral("typing_session_probe_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return HistoryFile::Unreadable;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return HistoryFile::Unreadable;
    bool anyTable = false;
    while (query.next()) {
        if (query.value(0).toString() == QLatin1String("typing_session"))
            return HistoryFile::Ours;
        anyTable = true;
    }
    if (query.lastError().isValid())
        return HistoryFile::Unreadable;
    return anyTable ? HistoryFile::Foreign : HistoryFile::Ours;
}

} // namespace

QString TypingSessionStore::historyFilePath()
{
    return typing_sessions_db_path();
}

bool TypingSessionStore::appendSession(qint64 takenAtUtc, const QDate &takenDateUtc, double durationSec,
                                       double netWpm, double accuracyPct, const QString &language,
                                       const QString &mode)
{
    const QString path = typing_sessions_db_path();
    const HistoryFile file = classifyHistoryFile(path);
    if (file == HistoryFile::Foreign || file == HistoryFile::Unreadable)
        return false;
    ScopedConnection connection(QStringLiteral("typing_session_conn_"));
    bool inserted = false;
    {
        QSqlDatabase db = connection.database();
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL;"));
        ensureSchema(query);
        if (!query.prepare(
                QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                               "language, mode, net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)")))
            return false;
        query.addBindValue(QVariant::fromValue<qint64>(takenAtUtc));
        query.addBindValue(takenDateUtc.toString(Qt::ISODate));
        query.addBindValue(durationSec);
        query.addBindValue(language);
        query.addBindValue(mode);
        query.addBindValue(netWpm);
        query.addBindValue(accuracyPct);
        inserted = query.exec();
    }
    return inserted;
}

QVector<TypingDailyAggregate> TypingSessionStore::loadDailyAggregates(const QDate &from, const QDate &to)
{
    return readDailyAggregates(from, to).days;
}

TypingHistoryRead TypingSessionStore::readDailyAggregates(const QDate &from, const QDate &to)
{
    TypingHistoryRead read;
    if (!from.isValid() || !to.isValid() || to < from)
        return read;
    const QString path = typing_sessions_db_path();
    const HistoryFile file = classifyHistoryFile(path);
    if (file == HistoryFile::Absent)
        return read;

    // From here on the history exists: any failure means it cannot be read.
    read.unreadable = true;
    if (file != HistoryFile::Ours)
        return read;
    ScopedConnection connection(QStringLiteral("typing_session_query_"));
    {
        QSqlDatabase db = connection.database();
        db.setDatabaseName(path);
        if (!db.open())
            return read;
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
        ensureSchema(query);
        if (!query.prepare(QStringLiteral(
                "SELECT taken_date_utc, AVG(net_wpm), AVG(accuracy_pct), COUNT(*) FROM typing_session WHERE "
                "taken_date_utc >= ? AND taken_date_utc <= ? GROUP BY taken_date_utc ORDER BY taken_date_utc "
                "ASC")))
            return read;
        query.addBindValue(from.toString(Qt::ISODate));
        query.addBindValue(to.toString(Qt::ISODate));
        if (!query.exec())
            return read;
        QVector<TypingDailyAggregate> days;
        while (query.next()) {
            TypingDailyAggregate day;
            day.date = QDate::fromString(query.value(0).toString(), Qt::ISODate);
            if (!day.date.isValid())
                continue;
            day.avgNetWpm = query.value(1).toDouble();
            day.avgAccuracy = query.value(2).toDouble();
            day.sessionCount = query.value(3).toInt();
            days.append(day);
        }
        // A page that cannot be read ends the rows early, with an error.
        if (query.lastError().isValid())
            return read;
        read.days = days;
    }
    read.unreadable = false;
    return read;
}
