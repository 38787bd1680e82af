#include "home/typing_session_store.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <cerrno>
#include <cmath>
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
    Ours,       // empty, or holding our table, and sound
    Foreign,    // another program's sound database: never written; an append moves it aside
    Unusable,   // not a database, damaged, no access, a folder: an append moves it aside
    DeadLink,   // a link that leads to no regular file: an append moves the link aside
    OutOfReach, // cannot be looked at (its folder is not a folder or cannot be entered): left alone
};

// Larger than any history of ours (about a hundred bytes a result) with what
// SQLite keeps beside it: such a file is not copied to be looked at.
constexpr qint64 kMaxHistoryLookBytes = 256 * 1024 * 1024;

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

// What a look inside a database found.
enum class Contents {
    Empty,   // no schema at all
    Ours,    // holds our table
    Foreign, // holds something, but not our table
    Damaged, // not a database, or one that fails its check
    Failed,  // could not be looked at
};

Contents damaged_or_failed(const QSqlError &error)
{
    return is_damage(error) ? Contents::Damaged : Contents::Failed;
}

// Opens the database named (a path, or a URI with its parameters) with the
// given options and looks inside: what its schema holds and, for one that
// could be ours, whether every page of it is sound. Another program's
// database is not read past its schema.
Contents look_inside(const QString &name, const QString &options)
{
    ScopedConnection connection(QStringLiteral("typing_session_probe_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(name);
    db.setConnectOptions(options);
    if (!db.open())
        return damaged_or_failed(db.lastError());
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT type, name FROM sqlite_master")))
        return damaged_or_failed(query.lastError());
    bool anything = false;
    bool ours = false;
    while (query.next()) {
        anything = true;
        ours = ours || (query.value(0).toString() == QLatin1String("table") &&
                        query.value(1).toString() == QLatin1String("typing_session"));
    }
    if (query.lastError().isValid())
        return damaged_or_failed(query.lastError());
    if (anything && !ours)
        return Contents::Foreign;
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return damaged_or_failed(query.lastError());
    if (!query.next())
        return damaged_or_failed(query.lastError());
    if (query.value(0).toString() != QLatin1String("ok"))
        return Contents::Damaged;
    return ours ? Contents::Ours : Contents::Empty;
}

// Where SQLite keeps its files: beside the history, or beside what a link in
// its place leads to.
QString companion_path(const QString &path, const char *suffix)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    return (target.isEmpty() ? path : target) + QLatin1String(suffix);
}

// A file beside the history that SQLite can use: a regular file (not a
// link) this process may read and write.
bool usable_companion(const QString &companion)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(companion).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           read_write_access(companion) == Access::Usable;
}

// The files SQLite recovers a killed write from: a write-ahead log that may
// hold committed rows the history does not, or a journal that undoes a write
// left half done. Such a file, when usable, is kept with the history.
const char *const kRecoverySuffixes[] = {"-wal", "-journal"};

bool has_recovery_file(const QString &path)
{
    for (const char *suffix : kRecoverySuffixes) {
        const QString companion = companion_path(path, suffix);
        if (usable_companion(companion) && QFileInfo(companion).size() > 0)
            return true;
    }
    return false;
}

// What the history holds once SQLite has recovered a killed write: a
// private copy of the file and of its log or journal is opened as SQLite
// opens a database, so that the recovery runs on the copy and the history
// and the files beside it are never opened for writing.
Contents look_after_recovery(const QString &path, Contents asItStands)
{
    // What is copied: the history, and each usable file SQLite would recover it from.
    QVector<QPair<QString, QString>> files{{QFileInfo(path).canonicalFilePath(), QString()}};
    qint64 total = QFileInfo(files.first().first).size();
    for (const char *suffix : kRecoverySuffixes) {
        const QString companion = companion_path(path, suffix);
        if (usable_companion(companion)) {
            files.append({companion, QLatin1String(suffix)});
            total += QFileInfo(companion).size();
        }
    }
    // A log that large is no log of ours.
    if (total > kMaxHistoryLookBytes)
        return asItStands == Contents::Empty ? Contents::Foreign : asItStands;
    QTemporaryDir look(QFileInfo(path).absolutePath() + QStringLiteral("/.typing_sessions-look-XXXXXX"));
    if (!look.isValid())
        return Contents::Failed;
    const QString copy = look.filePath(QStringLiteral("typing_sessions.sqlite"));
    for (const auto &file : files) {
        if (!QFile::copy(file.first, copy + file.second))
            return Contents::Failed;
    }
    return look_inside(copy, QString());
}

// Looks at the history without changing a byte of it or making any file
// beside it: SQLite reads the file as it stands ("immutable": no locks, no
// journal or write-ahead log opened or made), so that a database that is not
// ours is never switched to WAL, given our table or given companions, and a
// FIFO among the companions is never opened. Only when that look finds the
// file empty or damaged while a log or journal lies beside it, which may
// hold what the file lacks, is the recovered history looked at (on a copy).
HistoryFile classifyHistoryFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT ? HistoryFile::Absent : HistoryFile::OutOfReach;
    // A link to the history is followed, as SQLite follows it; one that leads
    // to no regular file (nowhere, to itself, to a folder) is not a history.
    if (S_ISLNK(st.st_mode) && (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)))
        return HistoryFile::DeadLink;
    if (!S_ISREG(st.st_mode))
        return HistoryFile::Unusable;
    switch (read_write_access(QFileInfo(path).canonicalFilePath())) {
    case Access::Usable:
        break;
    case Access::Denied:
        return HistoryFile::Unusable;
    case Access::Failed:
        return HistoryFile::OutOfReach;
    }

    Contents contents =
        look_inside(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"),
                    QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if ((contents == Contents::Empty || contents == Contents::Damaged) && has_recovery_file(path))
        contents = look_after_recovery(path, contents);
    switch (contents) {
    case Contents::Empty:
    case Contents::Ours:
        return HistoryFile::Ours;
    case Contents::Foreign:
        return HistoryFile::Foreign;
    case Contents::Damaged:
        return HistoryFile::Unusable;
    case Contents::Failed:
        break;
    }
    return HistoryFile::OutOfReach;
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
// history starts clean; *aside receives the history's new name. A link in
// the history's place is moved as a link: what it leads to, and the files
// beside that, are never touched.
bool set_aside_history(const QString &path, QString *aside)
{
    QStringList companions;
    if (!QFileInfo(path).isSymLink()) {
        for (const char *suffix : kCompanionSuffixes)
            companions << path + QLatin1String(suffix);
    }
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

TypingHistorySetAside set_aside_reason(HistoryFile file)
{
    switch (file) {
    case HistoryFile::Foreign:
        return TypingHistorySetAside::AnotherProgramsDatabase;
    case HistoryFile::DeadLink:
        return TypingHistorySetAside::BrokenLink;
    default:
        return TypingHistorySetAside::Unreadable;
    }
}

// Readies the history's path for SQLite: a FIFO or device in the history's
// place (it never held a history) and the unusable files beside the history
// are moved aside; a history that is not ours to write, or cannot be used,
// only when `write` is given (which then tells where it went, and why).
// What stands there afterwards.
HistoryFile prepare_history(const QString &path, TypingHistoryWrite *write)
{
    KeyloomMoveSpecialFileAside(path);
    HistoryFile file = classifyHistoryFile(path);
    const bool replaceable =
        file == HistoryFile::Foreign || file == HistoryFile::Unusable || file == HistoryFile::DeadLink;
    if (replaceable && write && set_aside_history(path, &write->setAsideAs)) {
        write->setAsideBecause = set_aside_reason(file);
        file = HistoryFile::Absent;
    }
    if ((file == HistoryFile::Absent || file == HistoryFile::Ours) && !set_aside_unusable_companions(path))
        return HistoryFile::OutOfReach;
    return file;
}

// Inserts one row into the history at the path (made when absent); the
// failure, if any.
QSqlError insert_row(const QString &path, qint64 takenAtUtc, const QDate &takenDateUtc, double durationSec,
                     double netWpm, double accuracyPct, const QString &language, const QString &mode)
{
    ScopedConnection connection(QStringLiteral("typing_session_conn_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(path);
    if (!db.open())
        return db.lastError();
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
    query.exec(QStringLiteral("PRAGMA synchronous=NORMAL;"));
    ensureSchema(query);
    if (!query.prepare(
            QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                           "language, mode, net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)")))
        return query.lastError();
    query.addBindValue(QVariant::fromValue<qint64>(takenAtUtc));
    query.addBindValue(takenDateUtc.toString(Qt::ISODate));
    query.addBindValue(durationSec);
    query.addBindValue(language);
    query.addBindValue(mode);
    query.addBindValue(netWpm);
    query.addBindValue(accuracyPct);
    if (!query.exec())
        return query.lastError();
    return QSqlError();
}

// A speed in words a minute and an accuracy in percent that no result comes
// near: typists reach a few hundred WPM, and even text entered all at once
// (a key held down, a typing tool) is scored over at least 0.01 minutes;
// many mistakes take either below zero by as much. A stored value beyond
// this is no result, and a day averaged with it would leave the chart's
// axis no whole number to show.
constexpr double kMostReadableValue = 1000000;

// A value of a row as a number a result could hold: stored as a number (not
// text, not empty), finite and within the bound above.
bool readable_value(const QVariant &stored, double *value)
{
    switch (static_cast<QMetaType::Type>(stored.type())) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        break;
    default:
        return false;
    }
    if (stored.isNull())
        return false;
    *value = stored.toDouble();
    return std::isfinite(*value) && std::fabs(*value) <= kMostReadableValue;
}

// The day of a row: a whole yyyy-MM-dd date of the calendar and nothing
// after it (a day followed by anything would count as a second one).
bool readable_day(const QVariant &stored, QDate *day)
{
    const QString text = stored.toString();
    *day = QDate::fromString(text, Qt::ISODate);
    return day->isValid() && day->toString(Qt::ISODate) == text;
}

// What the readable rows of one day add up to.
struct DayTotals
{
    double netWpm = 0;
    double accuracy = 0;
    int sessions = 0;
};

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
    for (;;) {
        const HistoryFile file = prepare_history(path, &write);
        if (file != HistoryFile::Absent && file != HistoryFile::Ours)
            return write;
        const QSqlError error =
            insert_row(path, takenAtUtc, takenDateUtc, durationSec, netWpm, accuracyPct, language, mode);
        write.stored = !error.isValid();
        // A history that says it is damaged only once written to is set
        // aside like one found damaged, once, and a fresh one takes the row.
        if (write.stored || !is_damage(error) || !write.setAsideAs.isEmpty() ||
            !set_aside_history(path, &write.setAsideAs))
            return write;
        write.setAsideBecause = TypingHistorySetAside::Unreadable;
    }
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
    const HistoryFile file = prepare_history(path, nullptr);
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
        if (!query.prepare(QStringLiteral("SELECT taken_date_utc, net_wpm, accuracy_pct FROM typing_session "
                                          "WHERE taken_date_utc >= ? AND taken_date_utc <= ?")))
            return read;
        query.addBindValue(from.toString(Qt::ISODate));
        query.addBindValue(to.toString(Qt::ISODate));
        if (!query.exec())
            return read;
        QMap<QDate, DayTotals> totals;
        while (query.next()) {
            QDate date;
            double netWpm = 0;
            double accuracy = 0;
            if (!readable_day(query.value(0), &date) || !readable_value(query.value(1), &netWpm) ||
                !readable_value(query.value(2), &accuracy))
                continue;
            DayTotals &day = totals[date];
            day.netWpm += netWpm;
            day.accuracy += accuracy;
            ++day.sessions;
        }
        // A page that cannot be read ends the rows early, with an error.
        if (query.lastError().isValid())
            return read;
        for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
            TypingDailyAggregate day;
            day.date = it.key();
            day.avgNetWpm = it->netWpm / it->sessions;
            day.avgAccuracy = it->accuracy / it->sessions;
            day.sessionCount = it->sessions;
            read.days.append(day);
        }
    }
    read.unreadable = false;
    return read;
}
