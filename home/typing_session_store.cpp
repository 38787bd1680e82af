#include "home/typing_session_store.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kDriver[] = "QSQLITE";

// The files SQLite keeps beside a database while it works on it.
const char *const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// SQLite's primary result codes of a file that is not a sound database.
const int kSqliteCorrupt = 11;
const int kSqliteNotADatabase = 26;

QString typing_sessions_db_path()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Keyloom/progress");
    QDir().mkpath(folder); // a failure shows up when the database is opened
    return folder + QStringLiteral("/typing_sessions.sqlite");
}

// Every call of the store holds this for its whole span. The look at the
// history (below) reads it with SQLite's locking off, which is sound only
// while no connection of ours writes it; and two appends never move the
// same file aside one after the other.
QMutex &history_lock()
{
    static QMutex lock;
    return lock;
}

// What stands at the history's path.
enum class HistoryFile {
    Absent,     // nothing yet: a read finds no sessions, an append creates it
    Ours,       // empty, or holding our table
    Foreign,    // another program's database: never written, nothing made beside it
    Unusable,   // not a database, damaged, no access, a folder: an append moves it aside
    OutOfReach, // cannot be looked at (its folder is not a folder or cannot be entered): left alone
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

enum class Access { Usable, Denied, Failed };

// Whether this process may read and write the regular file at the path:
// opened without waiting and without following a link, and closed at once.
Access read_write_access(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? Access::Denied : Access::Failed;
    ::close(fd);
    return Access::Usable;
}

bool is_damage(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

// Looks at the history without changing a byte of it or making any file
// beside it: SQLite reads the file as it stands ("immutable": no locks, no
// journal or write-ahead log opened or made), so that a database that is not
// ours is never switched to WAL, given our table or given companions, and a
// FIFO among the companions is never opened.
HistoryFile classifyHistoryFile(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? HistoryFile::Absent : HistoryFile::OutOfReach;
    if (!S_ISREG(st.st_mode))
        return HistoryFile::Unusable;
    // A link to the history is followed, as SQLite follows it.
    switch (read_write_access(QFileInfo(path).canonicalFilePath())) {
    case Access::Usable:
        break;
    case Access::Denied:
        return HistoryFile::Unusable;
    case Access::Failed:
        return HistoryFile::OutOfReach;
    }

    ScopedConnection connection(QStringLiteral("typing_session_probe_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?immutable=1"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return is_damage(db.lastError()) ? HistoryFile::Unusable : HistoryFile::OutOfReach;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return is_damage(query.lastError()) ? HistoryFile::Unusable : HistoryFile::OutOfReach;
    bool anyTable = false;
    while (query.next()) {
        if (query.value(0).toString() == QLatin1String("typing_session"))
            return HistoryFile::Ours;
        anyTable = true;
    }
    if (query.lastError().isValid())
        return is_damage(query.lastError()) ? HistoryFile::Unusable : HistoryFile::OutOfReach;
    return anyTable ? HistoryFile::Foreign : HistoryFile::Ours;
}

// Where SQLite keeps its files: beside the history, or beside what a link in
// its place leads to.
QString companion_path(const QString &path, const char *suffix)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    return (target.isEmpty() ? path : target) + QLatin1String(suffix);
}

// Moves aside each of SQLite's files beside the history that SQLite could not
// use and that could make it wait: anything but a regular file this process
// may read and write (a FIFO, device, link, folder, a file without access).
// None holds anything SQLite could read. False when one could not be looked
// at or moved.
bool set_aside_unusable_companions(const QString &path)
{
    for (const char *suffix : kCompanionSuffixes) {
        const QString companion = companion_path(path, suffix);
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(companion).constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            const Access access = read_write_access(companion);
            if (access == Access::Usable)
                continue;
            if (access == Access::Failed)
                return false;
        }
        if (!KeyloomMoveFileAside(companion))
            return false;
    }
    return true;
}

// Moves the history aside, SQLite's files beside it with it, so that a fresh
// history starts clean; *aside receives the history's new name.
bool set_aside_history(const QString &path, QString *aside)
{
    QStringList companions;
    for (const char *suffix : kCompanionSuffixes)
        companions << companion_path(path, suffix);
    if (!KeyloomMoveFileAside(path, aside))
        return false;
    for (const QString &companion : companions) {
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(companion).constData(), &st) == 0)
            KeyloomMoveFileAside(companion);
    }
    return true;
}

// Readies the history's path for SQLite: a FIFO or device in the history's
// place (it never held a history) and the unusable files beside the history
// are moved aside; an unusable history itself only when replaceUnusable is
// set (*setAsideAs then names where it went). What stands there afterwards.
HistoryFile prepare_history(const QString &path, bool replaceUnusable, QString *setAsideAs)
{
    KeyloomMoveSpecialFileAside(path);
    HistoryFile file = classifyHistoryFile(path);
    if (file == HistoryFile::Unusable && replaceUnusable && set_aside_history(path, setAsideAs))
        file = HistoryFile::Absent;
    if ((file == HistoryFile::Absent || file == HistoryFile::Ours) && !set_aside_unusable_companions(path))
        return HistoryFile::OutOfReach;
    return file;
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
    return writeSession(takenAtUtc, takenDateUtc, durationSec, netWpm, accuracyPct, language, mode).stored;
}

TypingHistoryWrite TypingSessionStore::writeSession(qint64 takenAtUtc, const QDate &takenDateUtc,
                                                    double durationSec, double netWpm, double accuracyPct,
                                                    const QString &language, const QString &mode)
{
    TypingHistoryWrite write;
    QMutexLocker lock(&history_lock());
    const QString path = typing_sessions_db_path();
    const HistoryFile file = prepare_history(path, true, &write.setAsideAs);
    if (file != HistoryFile::Absent && file != HistoryFile::Ours)
        return write;
    ScopedConnection connection(QStringLiteral("typing_session_conn_"));
    {
        QSqlDatabase db = connection.database();
        db.setDatabaseName(path);
        if (!db.open())
            return write;
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL;"));
        ensureSchema(query);
        if (!query.prepare(
                QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                               "language, mode, net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)")))
            return write;
        query.addBindValue(QVariant::fromValue<qint64>(takenAtUtc));
        query.addBindValue(takenDateUtc.toString(Qt::ISODate));
        query.addBindValue(durationSec);
        query.addBindValue(language);
        query.addBindValue(mode);
        query.addBindValue(netWpm);
        query.addBindValue(accuracyPct);
        write.stored = query.exec();
    }
    return write;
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
    QMutexLocker lock(&history_lock());
    const QString path = typing_sessions_db_path();
    const HistoryFile file = prepare_history(path, false, nullptr);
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
