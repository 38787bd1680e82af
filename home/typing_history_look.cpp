#include "home/typing_history_look.h"

#include "platform/error_words.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariant>

#include <QHash>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace typing_history {

std::atomic<int> g_pageChecks{0};
std::atomic<int> g_copiesMade{0};
std::atomic<int> g_looks{0};
std::atomic<int> g_writes{0};
std::atomic<int> g_connections{0};
std::atomic<int> g_listings{0};
std::atomic<int> g_keptRead{0};

TypingHistoryWork work_done()
{
    TypingHistoryWork work;
    work.pageChecks = g_pageChecks;
    work.copiesMade = g_copiesMade;
    work.looks = g_looks;
    work.writes = g_writes;
    work.connections = g_connections;
    work.folderListings = g_listings;
    work.keptFilesRead = g_keptRead;
    return work;
}

void count_write()
{
    ++g_writes;
}

void count_connection()
{
    ++g_connections;
}

void count_listing()
{
    ++g_listings;
}

void count_kept_read()
{
    ++g_keptRead;
}

namespace {

// What identifies a history and the files SQLite recovers it from as they
// stand: any write by anyone changes a size, a time or the file itself.
QVector<qint64> stamp_of(const QString &path)
{
    QVector<qint64> stamp;
    for (const char *suffix : {"", "-wal", "-journal"}) {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(path + QLatin1String(suffix)).constData(), &st) != 0) {
            stamp << -1;
            continue;
        }
        stamp << qint64(st.st_dev) << qint64(st.st_ino) << qint64(st.st_size) << qint64(st.st_mtim.tv_sec)
              << qint64(st.st_mtim.tv_nsec) << qint64(st.st_ctim.tv_sec) << qint64(st.st_ctim.tv_nsec);
    }
    return stamp;
}

// How a sound history's schema stands beside a fresh history's of ours.
enum class Layout {
    Unknown,
    Exact,    // nothing but what a history of ours holds (exactly_our_layout)
    OwnRules, // something of its own too
};

// A history as this process last found it sound, page by page (or left it
// after a write of its own), while it stands as its stamp says.
struct SoundHistory
{
    QVector<qint64> stamp;
    Layout layout = Layout::Unknown;
};

// The histories this process knows sound: a look at one that stands as it
// was needs no connection and no check of every page. Touched only under
// the store's lock.
QHash<QString, SoundHistory> &sound_histories()
{
    static QHash<QString, SoundHistory> sound;
    return sound;
}

// What this process knows of the history at `target` (its canonical path)
// while it stands as `stamp` says; null when nothing.
SoundHistory *known_sound(const QString &target, const QVector<qint64> &stamp)
{
    const auto known = sound_histories().find(target);
    return known != sound_histories().end() && known->stamp == stamp ? &*known : nullptr;
}

// Copies the regular file `from` to a new file `to` (0600), its holes left
// holes: a sparse history costs no room to copy. The failure, in words.
QString copy_file(const QString &from, const QString &to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return QStringLiteral("%1 could not be opened: %2").arg(from, KeyloomErrnoWords(errno));
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return QStringLiteral("%1 could not be made: %2").arg(to, KeyloomErrnoWords(error));
    }
    QString failure;
    struct stat st
    {
    };
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        failure = QStringLiteral("%1 is not a regular file").arg(from);
    } else {
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        off_t at = 0;
        while (failure.isEmpty() && at < st.st_size) {
            off_t data = ::lseek(in, at, SEEK_DATA);
            if (data < 0)
                break; // nothing but a hole to the end
            const off_t hole = ::lseek(in, data, SEEK_HOLE);
            const off_t end = hole < 0 ? st.st_size : hole;
            for (at = data; at < end && failure.isEmpty();) {
                const ssize_t got =
                    ::pread(in, buffer.data(), size_t(qMin<off_t>(buffer.size(), end - at)), at);
                if (got <= 0) {
                    failure = QStringLiteral("%1 could not be read: %2")
                                  .arg(from, KeyloomErrnoWords(got < 0 ? errno : EIO));
                    break;
                }
                for (ssize_t done = 0; done < got;) {
                    const ssize_t put =
                        ::pwrite(out, buffer.constData() + done, size_t(got - done), at + done);
                    if (put < 0) {
                        failure =
                            QStringLiteral("%1 could not be written: %2").arg(to, KeyloomErrnoWords(errno));
                        break;
                    }
                    done += put;
                }
                at += got;
            }
        }
        if (failure.isEmpty() && ::ftruncate(out, st.st_size) != 0)
            failure = QStringLiteral("%1 could not be written: %2").arg(to, KeyloomErrnoWords(errno));
    }
    if (::close(out) != 0 && failure.isEmpty())
        failure = QStringLiteral("%1 could not be written: %2").arg(to, KeyloomErrnoWords(errno));
    ::close(in);
    return failure;
}

} // namespace

void remember_sound_history(const QString &path, bool exactlyOurLayout)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (!target.isEmpty())
        sound_histories().insert(target,
                                 {stamp_of(target), exactlyOurLayout ? Layout::Exact : Layout::OwnRules});
}

namespace {
const char kSoundNoteKind[] = "keyloom-sound-history";
// A last line the note has when the layout is known (earlier notes have none).
const char kExactLayout[] = "exact layout";
const char kOwnRules[] = "rules of its own";
} // namespace

QByteArray sound_note(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QVector<qint64> stamp = stamp_of(target);
    const SoundHistory *known = target.isEmpty() ? nullptr : known_sound(target, stamp);
    if (!known)
        return QByteArray();
    QByteArrayList numbers;
    for (qint64 number : stamp)
        numbers << QByteArray::number(number);
    QByteArray note =
        QByteArray(kSoundNoteKind) + '\n' + QFile::encodeName(target) + '\n' + numbers.join(' ');
    if (known->layout != Layout::Unknown)
        note += '\n' + QByteArray(known->layout == Layout::Exact ? kExactLayout : kOwnRules);
    return note;
}

void take_up_sound_note(const QString &path, const QByteArray &note)
{
    const QList<QByteArray> lines = note.split('\n');
    const QString target = QFileInfo(path).canonicalFilePath();
    if ((lines.size() != 3 && lines.size() != 4) || lines[0] != kSoundNoteKind || target.isEmpty() ||
        QFile::encodeName(target) != lines[1])
        return;
    SoundHistory sound;
    for (const QByteArray &number : lines[2].split(' '))
        sound.stamp << number.toLongLong();
    if (lines.size() == 4)
        sound.layout = lines[3] == kExactLayout ? Layout::Exact
                       : lines[3] == kOwnRules  ? Layout::OwnRules
                                                : Layout::Unknown;
    if (sound.stamp == stamp_of(target))
        sound_histories().insert(target, sound);
}

// The files SQLite keeps beside a database while it works on it.
const char *const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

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

// What a history held once SQLite recovered a killed write, judged on a
// copy, while it and the files it is recovered from stay as they were
// (their stamp). Touched only under the store's lock.
struct RecoveredVerdict
{
    QVector<qint64> stamp;
    Contents contents;
    QString why;
};

QHash<QString, RecoveredVerdict> &recovered_verdicts()
{
    static QHash<QString, RecoveredVerdict> verdicts;
    return verdicts;
}

// *why, when asked, gets SQLite's words.
Contents damaged_or_failed(const QSqlError &error, QString *why)
{
    if (why)
        *why = error.databaseText().isEmpty() ? error.text() : error.databaseText();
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
Contents table_columns(QSqlQuery &query, QString *why)
{
    if (!query.exec(QStringLiteral("PRAGMA table_info(typing_session)")))
        return damaged_or_failed(query.lastError(), why);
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
        return damaged_or_failed(query.lastError(), why);
    const bool complete = found.size() == int(std::size(kRowColumns));
    return complete && numbersKept && !otherRequired ? Contents::Ours : Contents::OtherTable;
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

// How the schema's entries stand beside a fresh history's.
Layout layout_of(const QStringList &entries)
{
    if (our_schema().isEmpty())
        return Layout::Unknown;
    return std::all_of(entries.cbegin(), entries.cend(),
                       [](const QString &entry) { return our_schema().contains(entry); })
               ? Layout::Exact
               : Layout::OwnRules;
}

// Opens the database named (a path, or a URI with its parameters) with the
// given options and looks inside: what its schema holds and, for one that
// could be ours, whether every page of it is sound and, when asked,
// *layout. Another program's database is not read past its schema. (A
// history this process knows sound is not looked at again: known_sound.)
// *why gets SQLite's words for a database that is damaged or could not be
// looked at.
Contents look_inside(const QString &name, const QString &options, QString *why, Layout *layout = nullptr)
{
    ScopedConnection connection(QStringLiteral("typing_session_probe_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(name);
    db.setConnectOptions(options);
    if (!db.open())
        return damaged_or_failed(db.lastError(), why);
    QSqlQuery query(db);
    QStringList entries;
    if (!read_schema(query, &entries))
        return damaged_or_failed(query.lastError(), why);
    const bool anything = !entries.isEmpty();
    const bool ours = std::any_of(entries.cbegin(), entries.cend(), [](const QString &entry) {
        return entry.startsWith(QLatin1String("table\ntyping_session\n"));
    });
    if (anything && !ours)
        return Contents::Foreign;
    if (layout)
        *layout = layout_of(entries);
    if (ours) {
        const Contents columns = table_columns(query, why);
        if (columns != Contents::Ours)
            return columns;
    }
    ++g_pageChecks;
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return damaged_or_failed(query.lastError(), why);
    if (!query.next())
        return damaged_or_failed(query.lastError(), why);
    if (query.value(0).toString() != QLatin1String("ok")) {
        if (why)
            *why = QStringLiteral("SQLite's check of the history found: ") + query.value(0).toString();
        return Contents::Damaged;
    }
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

// Copies the history and each usable file SQLite would recover it from into
// a private folder (beside the history, else in the temporary folder), so
// that SQLite may recover a killed write there while the history and the
// files beside it are never opened for writing.
HistoryCopy copy_with_recovery_files(const QString &path, int mode, qint64 largest)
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
    if (largest >= 0 && total > largest) {
        copy.outcome = HistoryCopy::TooLarge;
        // A figure and its unit on one line.
        copy.failure = QStringLiteral("the history and the files beside it take %1\u00a0MiB; a copy to try "
                                      "a result on may take at most %2\u00a0MiB")
                           .arg((total + (1 << 20) - 1) >> 20)
                           .arg(largest >> 20);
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
        const QString failure = copy_file(file.first, copy.path + file.second);
        if (!failure.isEmpty()) {
            copy.failure = QStringLiteral("the history could not be copied: ") + failure;
            return copy;
        }
    }
    ++g_copiesMade;
    copy.outcome = HistoryCopy::Made;
    return copy;
}

// What the history holds once SQLite has recovered a killed write, looked
// at on a private copy.
Contents look_after_recovery(const QString &path, int mode, Contents asItStands, QString *why)
{
    // Whatever the size: a history cut short or torn by a killed write is
    // judged as SQLite leaves it once it has rolled the write back.
    const HistoryCopy copy = copy_with_recovery_files(path, mode, -1);
    switch (copy.outcome) {
    case HistoryCopy::Made:
        return look_inside(copy.path, QString(), why);
    case HistoryCopy::TooLarge:
        return asItStands == Contents::Empty ? Contents::Foreign : asItStands;
    case HistoryCopy::Failed:
        break;
    }
    if (why)
        *why = copy.failure;
    return Contents::Failed;
}

// The history read as it stands ("immutable": no locks, no journal or
// write-ahead log opened or made), for a connection opened with the options
// below.
QString as_it_stands(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
}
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
// *why gets what made a history unusable or out of reach, in the system's
// or SQLite's words.
HistoryFile classifyHistoryFile(const QString &path, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st
    {
    };
    const auto said = [&](const QString &words) { *why = QStringLiteral("%1: %2").arg(path, words); };
    if (::lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return HistoryFile::Absent;
        said(KeyloomErrnoWords(errno));
        return HistoryFile::OutOfReach;
    }
    // A link to the history is followed, as SQLite follows it; one that leads
    // to no regular file (nowhere, to itself, to a folder) is not a history.
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0) {
        said(KeyloomErrnoWords(errno));
        return HistoryFile::DeadLink;
    }
    if (!S_ISREG(st.st_mode)) {
        said(S_ISDIR(st.st_mode) ? KeyloomErrnoWords(EISDIR) : QStringLiteral("not a regular file"));
        return QFileInfo(path).isSymLink() ? HistoryFile::DeadLink : HistoryFile::Unusable;
    }
    // A history this user may only read is looked at, and its files beside
    // it taken, as far as they can be read.
    const QString target = QFileInfo(path).canonicalFilePath();
    int mode = O_RDWR;
    Access access = access_to(target, mode);
    if (access == Access::Denied) {
        mode = O_RDONLY;
        access = access_to(target, mode);
    }
    if (access != Access::Usable)
        said(KeyloomErrnoWords(errno));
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

    // Every page is checked once a run, and again only once the history or
    // the files it is recovered from have changed since; so is a history
    // judged as SQLite would recover it (on a copy, whatever its size).
    const QVector<qint64> stamp = stamp_of(target);
    const auto recovered = recovered_verdicts().constFind(target);
    Contents contents;
    if (recovered != recovered_verdicts().cend() && recovered->stamp == stamp) {
        contents = recovered->contents;
        if (why)
            *why = recovered->why;
    } else if (known_sound(target, stamp)) {
        // Sound and ours when last looked at, or left so by a write of ours,
        // and not changed since: nothing to look at.
        contents = Contents::Ours;
    } else {
        Layout layout = Layout::Unknown;
        contents = look_inside(as_it_stands(path), QLatin1String(kAsItStandsOptions), why, &layout);
        if ((contents == Contents::Empty || contents == Contents::Damaged) && has_recovery_file(path, mode)) {
            contents = look_after_recovery(path, mode, contents, why);
            if (contents != Contents::Failed)
                recovered_verdicts().insert(target, {stamp, contents, why ? *why : QString()});
        } else if (contents == Contents::Empty || contents == Contents::Ours) {
            sound_histories().insert(target, {stamp, layout});
        }
    }
    switch (contents) {
    case Contents::Empty:
    case Contents::Ours:
        return mode == O_RDWR ? HistoryFile::Ours : HistoryFile::ReadOnly;
    case Contents::Foreign:
        said(QStringLiteral("another program's database, without a typing_session table"));
        return HistoryFile::Foreign;
    case Contents::OtherTable:
        said(QStringLiteral("its typing_session table has columns Keyloom's results do not fit"));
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

HistoryFolder history_folder(const QString &path, QString *why)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return HistoryFolder::Writable;
    const int refused = errno;
    *why = QStringLiteral("%1 cannot be written: %2").arg(folder, KeyloomErrnoWords(refused));
    return refused == ENOENT || refused == ENOTDIR ? HistoryFolder::Missing : HistoryFolder::ReadOnly;
}

QString folder_refusal(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int refused =
        ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? EACCES
                                                                                                   : errno;
    return QStringLiteral("%1 cannot be written: %2").arg(folder, KeyloomErrnoWords(refused));
}

// The user's name, or "user <id>" where the id has none.
QString user_name(uid_t user)
{
    passwd entry{};
    passwd *found = nullptr;
    QByteArray buffer(16384, Qt::Uninitialized);
    if (::getpwuid_r(user, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("user %1").arg(user);
}

// Why this user may read the history but not write it: another user's
// file, one of its own that is read-only, or one in a folder it may not
// write; *failure gets the system's words.
TypingHistoryNotStored not_writable_reason(const QString &path, QString *failure)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    const int refused = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid()) {
        *failure = QStringLiteral("%1 belongs to %2: %3")
                       .arg(target, user_name(st.st_uid), KeyloomErrnoWords(refused ? refused : EACCES));
        return TypingHistoryNotStored::AnotherUsersFile;
    }
    if (refused == 0 && !folder_writable(target)) {
        *failure = folder_refusal(target);
        return TypingHistoryNotStored::ReadOnlyFolder;
    }
    *failure =
        QStringLiteral("%1 cannot be written: %2").arg(target, KeyloomErrnoWords(refused ? refused : EACCES));
    return TypingHistoryNotStored::ReadOnlyFile;
}

bool exactly_our_layout(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    SoundHistory *known = target.isEmpty() ? nullptr : known_sound(target, stamp_of(target));
    if (known && known->layout != Layout::Unknown)
        return known->layout == Layout::Exact;
    ScopedConnection connection(QStringLiteral("typing_session_layout_"));
    QSqlDatabase db = connection.database();
    db.setDatabaseName(as_it_stands(path));
    db.setConnectOptions(QLatin1String(kAsItStandsOptions));
    if (!db.open())
        return false;
    QSqlQuery query(db);
    QStringList entries;
    if (!read_schema(query, &entries))
        return false;
    const Layout layout = layout_of(entries);
    if (known)
        known->layout = layout;
    return layout == Layout::Exact;
}

// Readies the history's path for SQLite when `write` is given (an append):
// a FIFO or device in the history's place (it never held a history), the
// unusable files beside a history ours to write, and a history that cannot
// be used are moved aside (write then tells where it went, and why, or why
// it stays). A read (no `write`) moves nothing: it only looks. What stands
// there afterwards.
HistoryFile prepare_history(const QString &path, TypingHistoryWrite *write, QString *why)
{
    ++g_looks;
    if (!write)
        return classifyHistoryFile(path, why);
    KeyloomMoveSpecialFileAside(path);
    HistoryFile file = classifyHistoryFile(path, why);
    const bool replaceable = file == HistoryFile::Foreign || file == HistoryFile::OtherTable ||
                             file == HistoryFile::Unusable || file == HistoryFile::DeadLink;
    if (replaceable && write && set_aside_history(path, set_aside_reason(file), write))
        file = HistoryFile::Absent;
    if (file == HistoryFile::ReadOnly && write)
        write->notStoredBecause = not_writable_reason(path, &write->failure);
    if ((file == HistoryFile::Absent || file == HistoryFile::Ours) &&
        !set_aside_unusable_companions(path, write))
        return HistoryFile::OutOfReach;
    return file;
}

} // namespace typing_history
