#include "home/typing_session_store.h"

#include "home/history_look_folder.h"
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
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kDriver[] = "QSQLITE";

// The files SQLite keeps beside a database while it works on it.
const char *const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// SQLite's primary result codes of a file that is not a sound database.
const int kSqliteCorrupt = 11;
const int kSqliteNotADatabase = 26;
// ... and of a statement that the schema refuses.
const int kSqliteError = 1;
const int kSqliteConstraint = 19;
const int kSqliteMismatch = 20;

// The columns a row of ours fills (the row number fills itself), and whether
// it is read back as a number.
struct RowColumn
{
    const char *name;
    bool number;
};
const RowColumn kRowColumns[] = {{"taken_at_utc", false}, {"taken_date_utc", false}, {"duration_sec", false},
                                 {"language", false},     {"mode", false},           {"net_wpm", true},
                                 {"accuracy_pct", true}};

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
    ReadOnly,   // the same, but this user may only read it: read as it stands, never written or moved
    Foreign,    // another program's sound database: never written; an append moves it aside
    OtherTable, // a sound database whose typing_session table our rows do not fit: the same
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

// Whether this process may open the regular file at the path as asked
// (O_RDWR, O_RDONLY): opened without waiting and without following a link,
// and closed at once.
Access access_to(const QString &path, int mode)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), mode | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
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
    Empty,      // no schema at all
    Ours,       // holds our table
    Foreign,    // holds something, but not our table
    OtherTable, // holds a typing_session table of another layout, which our rows do not fit
    Damaged,    // not a database, or one that fails its check
    Failed,     // could not be looked at
};

Contents damaged_or_failed(const QSqlError &error)
{
    return is_damage(error) ? Contents::Damaged : Contents::Failed;
}

// SQLite gives a column whose declared type names text, and not a whole
// number, text affinity: a speed stored there would be read back as words.
bool keeps_numbers(const QString &declaredType)
{
    const QString type = declaredType.toUpper();
    return type.contains(QLatin1String("INT")) ||
           !(type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
             type.contains(QLatin1String("TEXT")));
}

// Whether our rows can go into the typing_session table and be read back:
// every column they fill is there, those read as numbers keep numbers, and
// no other column must be filled by every row (NOT NULL without a default;
// a whole-number key fills itself). Ours, or OtherTable.
Contents table_columns(QSqlQuery &query)
{
    if (!query.exec(QStringLiteral("PRAGMA table_info(typing_session)")))
        return damaged_or_failed(query.lastError());
    QStringList found;
    bool otherRequired = false;
    bool numbersKept = true;
    while (query.next()) {
        const QString name = query.value(1).toString().toLower();
        const QString type = query.value(2).toString();
        const auto ours =
            std::find_if(std::begin(kRowColumns), std::end(kRowColumns),
                         [&](const RowColumn &column) { return name == QLatin1String(column.name); });
        if (ours != std::end(kRowColumns)) {
            found << name;
            numbersKept = numbersKept && (!ours->number || keeps_numbers(type));
            continue;
        }
        const bool fillsItself =
            query.value(5).toInt() > 0 && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        otherRequired =
            otherRequired || (query.value(3).toInt() != 0 && query.value(4).isNull() && !fillsItself);
    }
    if (query.lastError().isValid())
        return damaged_or_failed(query.lastError());
    const bool complete = found.size() == int(std::size(kRowColumns));
    return complete && numbersKept && !otherRequired ? Contents::Ours : Contents::OtherTable;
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
    if (ours) {
        const Contents columns = table_columns(query);
        if (columns != Contents::Ours)
            return columns;
    }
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
// link) this process may open as asked (O_RDWR; O_RDONLY to read a history
// it may not write).
bool usable_companion(const QString &companion, int mode)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(companion).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           access_to(companion, mode) == Access::Usable;
}

// The files SQLite recovers a killed write from: a write-ahead log that may
// hold committed rows the history does not, or a journal that undoes a write
// left half done. Such a file, when usable, is kept with the history.
const char *const kRecoverySuffixes[] = {"-wal", "-journal"};

bool has_recovery_file(const QString &path, int mode)
{
    for (const char *suffix : kRecoverySuffixes) {
        const QString companion = companion_path(path, suffix);
        if (usable_companion(companion, mode) && QFileInfo(companion).size() > 0)
            return true;
    }
    return false;
}

// A private copy of the history, with what SQLite would recover it from.
struct HistoryCopy
{
    enum Outcome { Made, TooLarge, Failed } outcome = Failed;
    std::unique_ptr<HistoryLookFolder> folder; // removed with the copy
    QString path;                              // the copy of the history
    QString failure;                           // why it was not made
};

// Copies the history and each usable file SQLite would recover it from into
// a private folder (beside the history, else in the temporary folder), so
// that SQLite may recover a killed write there while the history and the
// files beside it are never opened for writing.
HistoryCopy copy_with_recovery_files(const QString &path, int mode)
{
    HistoryCopy copy;
    QVector<QPair<QString, QString>> files{{QFileInfo(path).canonicalFilePath(), QString()}};
    qint64 total = QFileInfo(files.first().first).size();
    for (const char *suffix : kRecoverySuffixes) {
        const QString companion = companion_path(path, suffix);
        if (usable_companion(companion, mode)) {
            files.append({companion, QLatin1String(suffix)});
            total += QFileInfo(companion).size();
        }
    }
    // A log that large is no log of ours.
    if (total > kMaxHistoryLookBytes) {
        copy.outcome = HistoryCopy::TooLarge;
        // A figure and its unit on one line.
        copy.failure = QStringLiteral("the history and the files beside it take %1\u00a0MiB; a copy to try "
                                      "a result on may take at most %2\u00a0MiB")
                           .arg((total + (1 << 20) - 1) >> 20)
                           .arg(kMaxHistoryLookBytes >> 20);
        return copy;
    }
    copy.folder = std::make_unique<HistoryLookFolder>(QFileInfo(path).absolutePath());
    if (!copy.folder->isValid())
        copy.folder = std::make_unique<HistoryLookFolder>(QDir::tempPath());
    if (!copy.folder->isValid()) {
        copy.failure = QStringLiteral("no folder for a copy could be made: ") + copy.folder->errorString();
        return copy;
    }
    copy.path = copy.folder->path() + QStringLiteral("/typing_sessions.sqlite");
    for (const auto &file : files) {
        QFile source(file.first);
        if (!source.copy(copy.path + file.second)) {
            copy.failure = QStringLiteral("the history could not be copied: ") + source.errorString();
            return copy;
        }
    }
    copy.outcome = HistoryCopy::Made;
    return copy;
}

// What the history holds once SQLite has recovered a killed write, looked
// at on a private copy.
Contents look_after_recovery(const QString &path, int mode, Contents asItStands)
{
    const HistoryCopy copy = copy_with_recovery_files(path, mode);
    switch (copy.outcome) {
    case HistoryCopy::Made:
        return look_inside(copy.path, QString());
    case HistoryCopy::TooLarge:
        return asItStands == Contents::Empty ? Contents::Foreign : asItStands;
    case HistoryCopy::Failed:
        break;
    }
    return Contents::Failed;
}

// The history read as it stands ("immutable": no locks, no journal or
// write-ahead log opened or made), for a connection opened with the options
// below.
QString as_it_stands(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
}
const char kAsItStandsOptions[] = "QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY";

// Whether this process may make files in the folder of the file at the path.
bool folder_writable(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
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
    // A history this user may only read is looked at, and its files beside
    // it taken, as far as they can be read.
    const QString target = QFileInfo(path).canonicalFilePath();
    int mode = O_RDWR;
    Access access = access_to(target, mode);
    if (access == Access::Denied) {
        mode = O_RDONLY;
        access = access_to(target, mode);
    }
    switch (access) {
    case Access::Usable:
        break;
    case Access::Denied:
        return HistoryFile::Unusable;
    case Access::Failed:
        return HistoryFile::OutOfReach;
    }
    // SQLite writes beside the history too (its journal, or its log and
    // index): in a folder this user may not write, a history is only read.
    if (mode == O_RDWR && !folder_writable(target))
        mode = O_RDONLY;

    Contents contents = look_inside(as_it_stands(path), QLatin1String(kAsItStandsOptions));
    if ((contents == Contents::Empty || contents == Contents::Damaged) && has_recovery_file(path, mode))
        contents = look_after_recovery(path, mode, contents);
    switch (contents) {
    case Contents::Empty:
    case Contents::Ours:
        return mode == O_RDWR ? HistoryFile::Ours : HistoryFile::ReadOnly;
    case Contents::Foreign:
        return HistoryFile::Foreign;
    case Contents::OtherTable:
        return HistoryFile::OtherTable;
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
// at or moved (*write, when given, then tells when every backup name was taken).
bool set_aside_unusable_companions(const QString &path, TypingHistoryWrite *write)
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
            const Access access = access_to(companion, O_RDWR);
            if (access == Access::Usable)
                continue;
            if (access == Access::Failed)
                return false;
        }
        if (!KeyloomMoveFileAside(companion)) {
            if (write && KeyloomBackupNamesTaken(companion))
                write->notStoredBecause = TypingHistoryNotStored::BackupNamesTaken;
            return false;
        }
    }
    return true;
}

// Moves the history aside, SQLite's files beside it with it, so that a fresh
// history starts clean; write->setAsideAs receives the history's new name,
// and setAsideBecause the reason given. A link in the history's place is
// moved as a link: what it leads to, and the files beside that, are never
// touched. When it cannot be moved, write tells whether every backup name
// was taken.
bool set_aside_history(const QString &path, TypingHistorySetAside because, TypingHistoryWrite *write)
{
    const bool link = QFileInfo(path).isSymLink();
    if (!KeyloomMoveFileAside(path, &write->setAsideAs)) {
        if (KeyloomBackupNamesTaken(path))
            write->notStoredBecause = TypingHistoryNotStored::BackupNamesTaken;
        return false;
    }
    write->setAsideBecause = because;
    // Each under the history's new name, so that SQLite finds them beside it
    // again ("<name>.corrupt.bak-wal"), or, where that is taken, aside on
    // its own.
    for (const char *suffix : kCompanionSuffixes) {
        const QString companion = path + QLatin1String(suffix);
        struct stat st
        {
        };
        if (link || ::lstat(QFile::encodeName(companion).constData(), &st) != 0)
            continue;
        if (!KeyloomRenameWithoutReplacing(companion, write->setAsideAs + QLatin1String(suffix)))
            KeyloomMoveFileAside(companion);
    }
    return true;
}

TypingHistorySetAside set_aside_reason(HistoryFile file)
{
    switch (file) {
    case HistoryFile::Foreign:
        return TypingHistorySetAside::AnotherProgramsDatabase;
    case HistoryFile::OtherTable:
        return TypingHistorySetAside::OtherTable;
    case HistoryFile::DeadLink:
        return TypingHistorySetAside::BrokenLink;
    default:
        return TypingHistorySetAside::Unreadable;
    }
}

// Why this user may read the history but not write it: another user's
// file, one of its own that is read-only, or one in a folder it may not
// write.
TypingHistoryNotStored not_writable_reason(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid())
        return TypingHistoryNotStored::AnotherUsersFile;
    const QString target = QFileInfo(path).canonicalFilePath();
    return access_to(target, O_RDWR) == Access::Usable && !folder_writable(target)
               ? TypingHistoryNotStored::ReadOnlyFolder
               : TypingHistoryNotStored::ReadOnlyFile;
}

// Readies the history's path for SQLite: a FIFO or device in the history's
// place (it never held a history) and the unusable files beside a history
// ours to write are moved aside; a history that is not ours to write, or
// cannot be used, only when `write` is given (which then tells where it went,
// and why, or why it stays). What stands there afterwards.
HistoryFile prepare_history(const QString &path, TypingHistoryWrite *write)
{
    KeyloomMoveSpecialFileAside(path);
    HistoryFile file = classifyHistoryFile(path);
    const bool replaceable = file == HistoryFile::Foreign || file == HistoryFile::OtherTable ||
                             file == HistoryFile::Unusable || file == HistoryFile::DeadLink;
    if (replaceable && write && set_aside_history(path, set_aside_reason(file), write))
        file = HistoryFile::Absent;
    if (file == HistoryFile::ReadOnly && write)
        write->notStoredBecause = not_writable_reason(path);
    if ((file == HistoryFile::Absent || file == HistoryFile::Ours) &&
        !set_aside_unusable_companions(path, write))
        return HistoryFile::OutOfReach;
    return file;
}

// One row of the history, as the caller gives it.
struct Row
{
    qint64 takenAtUtc;
    QDate takenDateUtc;
    double durationSec;
    double netWpm;
    double accuracyPct;
    QString language;
    QString mode;
};

// Inserts the row on the open connection; the failure, if any.
QSqlError insert_into(QSqlQuery &query, const Row &row)
{
    if (!query.prepare(
            QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                           "language, mode, net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)")))
        return query.lastError();
    query.addBindValue(QVariant::fromValue<qint64>(row.takenAtUtc));
    query.addBindValue(row.takenDateUtc.toString(Qt::ISODate));
    query.addBindValue(row.durationSec);
    query.addBindValue(row.language);
    query.addBindValue(row.mode);
    query.addBindValue(row.netWpm);
    query.addBindValue(row.accuracyPct);
    if (!query.exec())
        return query.lastError();
    return QSqlError();
}

// What an insert into the history did.
struct Insert
{
    QSqlError error;      // invalid when the row was stored
    bool refused = false; // the history's own schema refused it (a constraint, a trigger, a type)
};

// How an insert treats the file: as the history, or as a private copy that
// is thrown away afterwards and need never reach the disk.
enum class Target { History, Trial };

// Inserts one row into the history at the path (made when absent).
Insert insert_row(const QString &path, const Row &row, Target target = Target::History)
{
    Insert insert;
    ScopedConnection connection(QStringLiteral("typing_session_conn_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(path);
    if (!db.open()) {
        insert.error = db.lastError();
        return insert;
    }
    QSqlQuery query(db);
    if (target == Target::Trial) {
        query.exec(QStringLiteral("PRAGMA journal_mode=MEMORY;"));
        query.exec(QStringLiteral("PRAGMA synchronous=OFF;"));
    } else {
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL;"));
    }
    // A schema that could not be made (locked, read-only, full) fails the
    // insert too, but that failure is the disk's, not the schema's.
    const bool schemaReady = ensureSchema(query);
    insert.error = insert_into(query, row);
    const int code = insert.error.nativeErrorCode().toInt() & 0xff;
    insert.refused = insert.error.isValid() && (code == kSqliteConstraint || code == kSqliteMismatch ||
                                                (code == kSqliteError && schemaReady));
    return insert;
}

// Whether a fresh history of ours takes the row (one that refuses it too,
// a text left null, is no fault of the history's).
bool fresh_history_takes(const Row &row)
{
    ScopedConnection connection(QStringLiteral("typing_session_trial_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        return false;
    QSqlQuery query(db);
    return ensureSchema(query) && !insert_into(query, row).isValid();
}

// Each entry of the database's schema (type, name, table, statement).
bool read_schema(QSqlQuery &query, QStringList *entries)
{
    if (!query.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master")))
        return false;
    while (query.next()) {
        QStringList entry;
        for (int column = 0; column < 4; ++column)
            entry << query.value(column).toString();
        *entries << entry.join(QLatin1Char('\n'));
    }
    return !query.lastError().isValid();
}

// The schema of a fresh history of ours: our table, its indexes and
// SQLite's table of row numbers.
const QStringList &our_schema()
{
    static const QStringList schema = [] {
        QStringList entries;
        ScopedConnection connection(QStringLiteral("typing_session_layout_"));
        QSqlDatabase db = connection.database();
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery query(db);
            if (!ensureSchema(query) || !read_schema(query, &entries))
                entries.clear();
        }
        return entries;
    }();
    return schema;
}

// Whether the history, as it stands, holds nothing that a history of ours
// does not (it may lack an index): then it takes every row a fresh history
// takes. Anything of its own (a CHECK, a trigger, a key or UNIQUE of its
// own, a column more, another table) might refuse one.
bool exactly_our_layout(const QString &path)
{
    ScopedConnection connection(QStringLiteral("typing_session_layout_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(as_it_stands(path));
    db.setConnectOptions(QLatin1String(kAsItStandsOptions));
    if (!db.open())
        return false;
    QSqlQuery query(db);
    QStringList entries;
    if (!read_schema(query, &entries) || our_schema().isEmpty())
        return false;
    return std::all_of(entries.cbegin(), entries.cend(),
                       [](const QString &entry) { return our_schema().contains(entry); });
}

// Removes the private copies' folders that killed runs left, beside the
// history and in the temporary folder.
void remove_left_copies(const QString &path)
{
    HistoryLookFolder::removeLeftFolders(QFileInfo(path).absolutePath());
    HistoryLookFolder::removeLeftFolders(QDir::tempPath());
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
    const Row row{takenAtUtc, takenDateUtc, durationSec, netWpm, accuracyPct, language, mode};
    QMutexLocker lock(&history_lock());
    const QString path = typing_sessions_db_path();
    // A history that says it is damaged only once written to is set aside
    // like one found damaged, and one whose table refuses a row that a
    // history of ours takes like another program's; once, and a fresh one
    // takes the row. A row a fresh history refuses too is no fault of the
    // history's.
    const auto refusal = [&row](const Insert &insert) {
        if (is_damage(insert.error))
            return TypingHistorySetAside::Unreadable;
        if (insert.refused && fresh_history_takes(row))
            return TypingHistorySetAside::RefusesResults;
        return TypingHistorySetAside::None;
    };
    remove_left_copies(path);
    for (;;) {
        const HistoryFile file = prepare_history(path, &write);
        write.historyFound = write.historyFound || file != HistoryFile::Absent;
        if (file != HistoryFile::Absent && file != HistoryFile::Ours)
            return write;
        if (file == HistoryFile::Absent && !folder_writable(path)) {
            write.notStoredBecause = TypingHistoryNotStored::ReadOnlyFolder;
            return write;
        }
        TypingHistorySetAside because = TypingHistorySetAside::None;
        // A history of our layout takes the row directly; any other is tried
        // on a private copy first, and so is one with a log or journal beside
        // it, which may hold more than the file.
        const bool exact = file == HistoryFile::Ours && exactly_our_layout(path);
        if (file == HistoryFile::Ours && (!exact || has_recovery_file(path, O_RDWR))) {
            const HistoryCopy copy = copy_with_recovery_files(path, O_RDWR);
            if (copy.outcome == HistoryCopy::Made) {
                const Insert trial = insert_row(copy.path, row, Target::Trial);
                because = refusal(trial);
                if (because == TypingHistorySetAside::None && trial.refused) {
                    write.failure = trial.error.text();
                    return write;
                }
            } else if (!(copy.outcome == HistoryCopy::TooLarge && exact)) {
                write.notStoredBecause = copy.outcome == HistoryCopy::TooLarge
                                             ? TypingHistoryNotStored::TooLargeToTry
                                             : TypingHistoryNotStored::NoCopyMade;
                write.failure = copy.failure;
                return write;
            }
        }
        if (because == TypingHistorySetAside::None) {
            const Insert insert = insert_row(path, row);
            write.stored = !insert.error.isValid();
            if (write.stored || !write.setAsideAs.isEmpty())
                return write;
            write.failure = insert.error.text();
            because = refusal(insert);
        }
        if (because == TypingHistorySetAside::None || !set_aside_history(path, because, &write))
            return write;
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
    remove_left_copies(path);
    const HistoryFile file = prepare_history(path, nullptr);
    if (file == HistoryFile::Absent)
        return read;

    // From here on the history exists: any failure means it cannot be read.
    read.unreadable = true;
    if (file != HistoryFile::Ours && file != HistoryFile::ReadOnly)
        return read;
    // The history is read as it stands, or, when a log or journal beside it
    // may hold rows the file lacks, on a private copy: a connection to the
    // history itself would fold the log into the file when it closed, and
    // delete the log. Nothing is written into it. (The copy outlives the
    // connection.) One too large to copy is read without its log.
    HistoryCopy copy;
    if (has_recovery_file(path, O_RDONLY)) {
        copy = copy_with_recovery_files(path, O_RDONLY);
        if (copy.outcome == HistoryCopy::Failed)
            return read;
    }
    ScopedConnection connection(QStringLiteral("typing_session_query_"));
    {
        QSqlDatabase db = connection.database();
        if (copy.outcome == HistoryCopy::Made) {
            db.setDatabaseName(copy.path);
        } else {
            db.setDatabaseName(as_it_stands(path));
            db.setConnectOptions(QLatin1String(kAsItStandsOptions));
        }
        if (!db.open())
            return read;
        // Nothing is written on a read: a history without our table (an
        // empty database) has no days yet.
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral(
                "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'typing_session'")))
            return read;
        if (!query.next()) {
            if (query.lastError().isValid())
                return read;
            read.unreadable = false;
            return read;
        }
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
