#include "home/typing_session_store.h"

#include "foundation/typing_ui_preferences.h"
#include "home/history_file_lock.h"
#include "home/history_look_folder.h"
#include "home/pending_history_results.h"
#include "home/typing_history_look.h"
#include "platform/regular_file.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace typing_history;

namespace {

QString typing_sessions_db_path()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Keyloom/progress");
    QDir().mkpath(folder); // a failure shows up when the database is opened
    return folder + QStringLiteral("/typing_sessions.sqlite");
}

// Every call of the store holds this for its whole span, and then the
// history's file lock (HistoryFileLock), which keeps other processes of ours
// out as this keeps other threads: the look at the history reads it with
// SQLite's locking off and copies it with the files beside it, which is
// sound only while no connection of ours writes or checkpoints it; and two
// appends never move the same file aside one after the other.
QMutex &history_lock()
{
    static QMutex lock;
    return lock;
}

using Row = TypingSessionRow;

// Whether the row is added once only: a pending result may be there already.
enum class Adding { Always, Once };

// The statements that add rows on one open connection, each prepared once
// (on its first use, once the schema is there) and bound anew for every row.
class RowStatements
{
public:
    explicit RowStatements(const QSqlDatabase &db) : m_holds(db), m_insert(db) {}

    // Inserts the row; the failure, if any. Once: not a row the history
    // already holds, every value the same (a pending result whose file
    // outlived its row, a run killed between the two, is not added twice).
    QSqlError insert(const Row &row, Adding adding = Adding::Always)
    {
        if (adding == Adding::Once && holds(row))
            return QSqlError();
        if (!ready(m_insert, &m_insertReady,
                   "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, language, mode, "
                   "net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)"))
            return m_insert.lastError();
        bind(m_insert, row);
        return m_insert.exec() ? QSqlError() : m_insert.lastError();
    }

private:
    bool holds(const Row &row)
    {
        if (!ready(m_holds, &m_holdsReady,
                   "SELECT 1 FROM typing_session WHERE taken_at_utc = ? AND taken_date_utc = ? AND "
                   "duration_sec = ? AND language = ? AND mode = ? AND net_wpm = ? AND accuracy_pct = ? "
                   "LIMIT 1"))
            return false;
        bind(m_holds, row);
        const bool found = m_holds.exec() && m_holds.next();
        m_holds.finish();
        return found;
    }

    static bool ready(QSqlQuery &query, bool *prepared, const char *statement)
    {
        return *prepared || (*prepared = query.prepare(QLatin1String(statement)));
    }

    // The row's values in the order of the columns the statements name.
    static void bind(QSqlQuery &query, const Row &row)
    {
        query.bindValue(0, QVariant::fromValue<qint64>(row.takenAtUtc));
        query.bindValue(1, row.takenDateUtc.toString(Qt::ISODate));
        query.bindValue(2, row.durationSec);
        query.bindValue(3, row.language);
        query.bindValue(4, row.mode);
        query.bindValue(5, row.netWpm);
        query.bindValue(6, row.accuracyPct);
    }

    QSqlQuery m_holds;
    QSqlQuery m_insert;
    bool m_holdsReady = false;
    bool m_insertReady = false;
};

// One row to store, and whether it goes in once only.
struct Entry
{
    Row row;
    Adding adding = Adding::Always;
};

// What an insert into the history did.
struct Insert
{
    QSqlError error;      // invalid when the rows were stored
    bool refused = false; // the history's own schema refused one (a constraint, a trigger, a type)
    int failedAt = -1;    // the entry refused, when one was
};

// How an insert treats the file: as the history, or as a private copy that
// is thrown away afterwards and need never reach the disk.
enum class Target { History, Trial };

// Inserts the rows into the history at the path (made when absent), on one
// connection, in one transaction: all or none.
Insert insert_rows(const QString &path, const QVector<Entry> &entries, Target target = Target::History)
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
    const bool several = entries.size() > 1;
    if (several && !query.exec(QStringLiteral("BEGIN")))
        insert.error = query.lastError();
    RowStatements rows(db);
    for (int i = 0; i < entries.size() && !insert.error.isValid(); ++i) {
        insert.error = rows.insert(entries[i].row, entries[i].adding);
        if (insert.error.isValid())
            insert.failedAt = i;
    }
    if (several && insert.failedAt >= 0)
        query.exec(QStringLiteral("ROLLBACK"));
    else if (several && !insert.error.isValid() && !query.exec(QStringLiteral("COMMIT")))
        insert.error = query.lastError();
    if (!insert.error.isValid() && target == Target::History)
        count_write();
    const int code = insert.error.nativeErrorCode().toInt() & 0xff;
    insert.refused = insert.failedAt >= 0 && (code == kSqliteConstraint || code == kSqliteMismatch ||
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
    return ensureSchema(query) && !RowStatements(db).insert(row).isValid();
}

// The names in the history's folder: one listing a call serves every look
// at what stands beside the history.
QStringList names_beside(const QString &path)
{
    count_listing();
    return folder_names(QFileInfo(path).absolutePath());
}

// Removes the private copies' folders that killed runs left, beside the
// history (`names` are those there) and in the temporary folder.
void remove_left_copies(const QString &path, const QStringList &names)
{
    HistoryLookFolder::removeLeftFolders(QFileInfo(path).absolutePath(), names);
    count_listing();
    HistoryLookFolder::removeLeftFolders(QDir::tempPath(), folder_names(QDir::tempPath()));
}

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

// Stores the rows in the history at the path in one go, readying it first
// (see writeSession): one look at it, one connection, one transaction. The
// caller holds both locks. *write tells what became of the rows and of the
// history; *rowAtFault, when a row is one that a fresh history refuses too.
void store_rows(const QString &path, const QVector<Entry> &entries, TypingHistoryWrite *write,
                bool *rowAtFault)
{
    // A history that says it is damaged only once written to is set aside
    // like one found damaged, and one whose table refuses a row that a
    // history of ours takes like another program's; once, and a fresh one
    // takes the rows. A row a fresh history refuses too is no fault of the
    // history's.
    const auto refusal = [&](const Insert &insert) {
        if (is_damage(insert.error))
            return TypingHistorySetAside::Unreadable;
        if (insert.refused) {
            if (fresh_history_takes(entries[insert.failedAt].row))
                return TypingHistorySetAside::RefusesResults;
            *rowAtFault = true;
        }
        return TypingHistorySetAside::None;
    };
    for (;;) {
        QString why;
        const HistoryFile file = prepare_history(path, write, &why);
        write->historyFound = write->historyFound || file != HistoryFile::Absent;
        if (file != HistoryFile::Absent && file != HistoryFile::Ours) {
            if (write->failure.isEmpty())
                write->failure = why;
            return;
        }
        TypingHistorySetAside because = TypingHistorySetAside::None;
        // A history of our layout takes the rows directly; any other is tried
        // on a private copy first, and so is one with a log or journal beside
        // it, which may hold more than the file.
        const bool exact = file == HistoryFile::Ours && exactly_our_layout(path);
        if (file == HistoryFile::Ours && (!exact || has_recovery_file(path, O_RDWR))) {
            const HistoryCopy copy = copy_with_recovery_files(path, O_RDWR);
            if (copy.outcome == HistoryCopy::Made) {
                const Insert trial = insert_rows(copy.path, entries, Target::Trial);
                because = refusal(trial);
                if (because == TypingHistorySetAside::None && trial.refused) {
                    write->failure = trial.error.text();
                    return;
                }
            } else if (!(copy.outcome == HistoryCopy::TooLarge && exact)) {
                write->notStoredBecause = copy.outcome == HistoryCopy::TooLarge
                                              ? TypingHistoryNotStored::TooLargeToTry
                                              : TypingHistoryNotStored::NoCopyMade;
                write->failure = copy.failure;
                return;
            }
        }
        if (because == TypingHistorySetAside::None) {
            const Insert insert = insert_rows(path, entries);
            write->stored = !insert.error.isValid();
            // A fresh history takes our layout; any other keeps its own.
            if (write->stored)
                remember_sound_history(path, file == HistoryFile::Absent || exact);
            if (write->stored || !write->setAsideAs.isEmpty())
                return;
            write->failure = insert.error.text();
            because = refusal(insert);
        }
        if (because == TypingHistorySetAside::None || !set_aside_history(path, because, write))
            return;
    }
}

// What taking up the pending results did.
struct PendingAdded
{
    int added = 0;
    int left = 0; // still pending: not taken, or more than one call takes up
    bool more = false;
    QStringList setAside; // pending files that held no result, where they went
    QString failure;
};

// Takes up this call's pending results (pending_batch): moves aside those
// that hold no result a finished test can give, never dropping one, and adds
// the others, oldest first, then `own` (an append's row) when given, all in
// one go; the caller holds both locks, so no other call takes them up
// meanwhile. Each file is removed only once its row is in the history (a
// row already there is not added again); while the history does not take
// them, every one stays. *write tells what became of the rows and of the
// history.
PendingAdded add_pending_rows(const QString &path, const QStringList &names, const Row *own,
                              TypingHistoryWrite *write, bool *rowAtFault)
{
    PendingAdded added;
    const PendingBatch batch = pending_batch(path, names);
    QVector<Entry> entries;
    QStringList files;
    for (const PendingRow &pending : batch.files) {
        if (pending.readable) {
            entries << Entry{pending.row, Adding::Once};
            files << pending.path;
            continue;
        }
        QString aside;
        const bool moved = KeyloomMoveFileAside(pending.path, &aside);
        if (moved)
            added.setAside << aside;
        const QString failure =
            QStringLiteral("%1 holds no result Keyloom can add (%2); ").arg(pending.path, pending.failure) +
            (moved ? QStringLiteral("it was kept aside as %1").arg(aside)
                   : QStringLiteral("it could not be moved aside and stays"));
        qWarning().noquote() << failure;
        added.failure = failure;
        added.left += moved ? 0 : 1;
    }
    if (own)
        entries << Entry{*own, Adding::Always};
    added.left += batch.beyond;
    added.more = batch.beyond > 0;
    if (entries.isEmpty())
        return added;
    store_rows(path, entries, write, rowAtFault);
    for (const QString &file : files) {
        if (write->stored && (::unlink(QFile::encodeName(file).constData()) == 0 || errno == ENOENT))
            ++added.added;
        else
            ++added.left;
    }
    if (!write->stored && !files.isEmpty())
        added.failure = write->failure;
    added.more = added.more && write->stored;
    return added;
}

// Keeps the row beside the history, which could not take it, to be added by
// the next call that can: where the folder may be written, and the row is
// one that could be added later. Says in *write what became of it.
void keep_row(const QString &path, const Row &row, TypingHistoryWrite *write)
{
    if (!TypingSessionStore::impossibleValue(row).isEmpty())
        return;
    QString keptAs;
    int error = 0;
    const QString why = keep_pending_row(path, row, &keptAs, &error);
    write->pending = why.isEmpty();
    if (write->pending)
        return;
    write->notKeptBecause = error == ENOSPC || error == EDQUOT    ? TypingHistoryNotKept::DiskFull
                            : error == ENOENT || error == ENOTDIR ? TypingHistoryNotKept::FolderMissing
                            : error == EACCES || error == EPERM || error == EROFS
                                ? TypingHistoryNotKept::FolderReadOnly
                                : TypingHistoryNotKept::Failed;
    write->failure += (write->failure.isEmpty() ? QString() : QStringLiteral("; ")) + why;
}

// The fastest speed a finished test gives, far above any typing: typists
// reach a few hundred words a minute, and every character of a test is
// typed (the typing pane takes nothing pasted or dropped), so even a key
// repeating a thousand times a second gives 20,000 in a test submitted in
// its first second (scored over 0.01 minutes). Below zero the speed falls
// with the words a passage leaves untyped, which the accuracy's sign checks.
constexpr double kFastestTestWpm = 100000;
// Far longer than any language or mode a test names ("online_live").
constexpr int kLongestRowText = 64;

} // namespace

QString TypingSessionStore::impossibleValue(const TypingSessionRow &row)
{
    const auto number = [](double value) { return QString::number(value, 'g', 10); };
    const auto outside = [&](const char *name, double value, const char *bounds) {
        return QStringLiteral("%1 %2 %3").arg(QLatin1String(name), number(value), QLatin1String(bounds));
    };
    if (row.takenAtUtc < kFirstStorableSecond || row.takenAtUtc > kLastStorableSecond)
        return QStringLiteral("taken_at_utc lies outside the years 1 to 9999 that the history's days name");
    if (!row.takenDateUtc.isValid())
        return QStringLiteral("taken_date_utc is no day");
    if (QDateTime::fromSecsSinceEpoch(row.takenAtUtc, Qt::UTC).date() != row.takenDateUtc)
        return QStringLiteral("taken_date_utc %1 is not the day of taken_at_utc %2")
            .arg(row.takenDateUtc.toString(Qt::ISODate))
            .arg(row.takenAtUtc);
    if (!std::isfinite(row.durationSec) || row.durationSec < 0 ||
        row.durationSec > kLongestTestMinutes * 60.0)
        return outside("duration_sec", row.durationSec, "is not from 0 to the longest test");
    if (!std::isfinite(row.netWpm) || std::fabs(row.netWpm) > kMostReadableValue)
        return outside("net_wpm", row.netWpm, "lies beyond any speed the history reads");
    if (row.netWpm > kFastestTestWpm)
        return outside("net_wpm", row.netWpm, "is above any speed a test gives");
    if (!std::isfinite(row.accuracyPct) || row.accuracyPct < -kMostReadableValue)
        return outside("accuracy_pct", row.accuracyPct, "lies beyond any accuracy the history reads");
    if (row.accuracyPct > 100)
        return outside("accuracy_pct", row.accuracyPct, "is above 100");
    // The net speed is the accuracy's share of the gross speed, which is
    // never below 0: the two fall below 0 together (more mistakes than
    // strokes), or neither does.
    if ((row.netWpm < 0 && row.accuracyPct > 0) || (row.netWpm > 0 && row.accuracyPct < 0))
        return QStringLiteral("net_wpm %1 and accuracy_pct %2 cannot both be a result's")
            .arg(number(row.netWpm), number(row.accuracyPct));
    if (row.language.isNull() || row.mode.isNull())
        return QStringLiteral("language or mode is missing");
    const auto tooLong = [](const char *name, const QString &text) {
        return QStringLiteral("%1 of %2 characters is longer than any a test names")
            .arg(QLatin1String(name))
            .arg(text.size());
    };
    if (row.language.size() > kLongestRowText)
        return tooLong("language", row.language);
    if (row.mode.size() > kLongestRowText)
        return tooLong("mode", row.mode);
    return QString();
}

TypingHistoryWork TypingSessionStore::workDone()
{
    return work_done();
}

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
    HistoryFileLock held(path);
    struct stat st
    {
    };
    // Nothing is written in a folder this user may not write (SQLite makes
    // files beside the history), nor kept there: refused before any look or
    // copy, whatever the lock said (no process of ours can write there
    // either); and one that is gone (moved away while this call waited) is
    // not made again under the lock of the one that went.
    QString refusal;
    const HistoryFolder folder = history_folder(path, &refusal);
    bool rowAtFault = false;
    if (folder != HistoryFolder::Writable) {
        write.historyFound = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        write.notStoredBecause = folder == HistoryFolder::Missing ? TypingHistoryNotStored::FolderMissing
                                                                  : TypingHistoryNotStored::ReadOnlyFolder;
        write.failure = refusal;
        return write;
    }
    int keptLeft = -1; // the kept results this call did not add, once it looked at them
    if (held.state() == HistoryFileLock::State::Held) {
        const QStringList names = names_beside(path);
        remove_left_copies(path, names);
        remove_left_parts(path, names);
        take_up_sound_note(path, held.note());
        // Results kept earlier go in first, in their order, with this one.
        const PendingAdded added = add_pending_rows(path, names, &row, &write, &rowAtFault);
        write.pendingSetAside = added.setAside;
        keptLeft = added.left;
        // Only a call that wrote the history says how it left it: one that
        // wrote nothing leaves its folder as it was.
        if (write.stored)
            held.leaveNote(sound_note(path));
    } else {
        write.historyFound = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        write.failure = held.failure();
        write.busyHolder = held.holder();
        write.notStoredBecause = held.state() == HistoryFileLock::State::Busy ? TypingHistoryNotStored::Busy
                                 : held.state() == HistoryFileLock::State::Refused
                                     ? TypingHistoryNotStored::LockBlocked
                                     : TypingHistoryNotStored::Unknown;
    }
    // Whatever kept the history from taking the row, it waits beside it for
    // the next call that can add it.
    if (!write.stored && !rowAtFault)
        keep_row(path, row, &write);
    write.keptWaiting =
        keptLeft >= 0 ? keptLeft + (write.pending ? 1 : 0) : pending_count(path, names_beside(path));
    return write;
}

int TypingSessionStore::keptResultCount()
{
    const QString path = typing_sessions_db_path();
    return pending_count(path, names_beside(path));
}

TypingHistoryPending TypingSessionStore::addPendingResults()
{
    TypingHistoryPending outcome;
    QMutexLocker lock(&history_lock());
    const QString path = typing_sessions_db_path();
    // Also at start-up, whether or not any result is kept.
    const QStringList names = names_beside(path);
    remove_left_parts(path, names);
    const int kept = pending_count(path, names);
    if (kept == 0)
        return outcome;
    HistoryFileLock held(path);
    QString refusal;
    if (held.state() != HistoryFileLock::State::Held ||
        history_folder(path, &refusal) != HistoryFolder::Writable) {
        outcome.left = kept;
        outcome.busy = held.state() == HistoryFileLock::State::Busy;
        outcome.lockBlocked = held.state() == HistoryFileLock::State::Refused;
        outcome.failure = held.state() == HistoryFileLock::State::Held ? refusal : held.failure();
        return outcome;
    }
    remove_left_copies(path, names);
    take_up_sound_note(path, held.note());
    TypingHistoryWrite write;
    bool rowAtFault = false;
    const PendingAdded added = add_pending_rows(path, names, nullptr, &write, &rowAtFault);
    if (write.stored)
        held.leaveNote(sound_note(path));
    outcome.added = added.added;
    outcome.left = added.left;
    outcome.more = added.more;
    outcome.setAside = added.setAside;
    outcome.failure = added.failure;
    return outcome;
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
    // No history yet: nothing to read, and nothing made beside it, not even
    // the lock file. Whatever stands at the lock's name is judged all the
    // same (something there keeps a first test's result out too), and a
    // history another call is making is waited for.
    struct stat st
    {
    };
    const bool historyThere = ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
    const HistoryFileLock held(path, historyThere ? HistoryFileLock::Making::IfMissing
                                                  : HistoryFileLock::Making::Never);
    const HistoryFileLock::State state = held.state();
    if (!historyThere &&
        (state == HistoryFileLock::State::Failed || state == HistoryFileLock::State::NotPermitted))
        return read;
    // In a folder that refuses us the lock cannot be made, and no process of
    // ours can write the history there: it is read without.
    if (state != HistoryFileLock::State::Held && state != HistoryFileLock::State::NotPermitted) {
        read.busy = state == HistoryFileLock::State::Busy;
        read.lockBlocked = state == HistoryFileLock::State::Refused;
        read.unreadable = !read.busy && !read.lockBlocked;
        read.failure = held.failure();
        read.busyHolder = held.holder();
        return read;
    }
    remove_left_copies(path, names_beside(path));
    take_up_sound_note(path, held.note());
    QString why;
    const HistoryFile file = prepare_history(path, nullptr, &why);
    if (file == HistoryFile::Absent)
        return read;

    // From here on the history exists: any failure means it cannot be read.
    read.unreadable = true;
    if (file != HistoryFile::Ours && file != HistoryFile::ReadOnly) {
        read.failure = why;
        return read;
    }
    // The history is read as it stands, or, when a log or journal beside it
    // may hold rows the file lacks, on a private copy: a connection to the
    // history itself would fold the log into the file when it closed, and
    // delete the log. Nothing is written into it. (The copy outlives the
    // connection.) Whatever its size: read without its journal, a history a
    // killed write left half written would show rows never committed.
    HistoryCopy copy;
    if (has_recovery_file(path, O_RDONLY)) {
        copy = copy_with_recovery_files(path, O_RDONLY, -1);
        if (copy.outcome == HistoryCopy::Failed) {
            read.failure = copy.failure;
            return read;
        }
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
        // SQLite's words for what stopped the read.
        const auto failed = [&read](const QSqlError &error) {
            read.failure = error.databaseText().isEmpty() ? error.text() : error.databaseText();
            return read;
        };
        if (!db.open())
            return failed(db.lastError());
        // Nothing is written on a read: a history without our table (an
        // empty database) has no days yet.
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral(
                "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'typing_session'")))
            return failed(query.lastError());
        if (!query.next()) {
            if (query.lastError().isValid())
                return failed(query.lastError());
            read.unreadable = false;
            return read;
        }
        if (!query.prepare(QStringLiteral("SELECT taken_date_utc, net_wpm, accuracy_pct FROM typing_session "
                                          "WHERE taken_date_utc >= ? AND taken_date_utc <= ?")))
            return failed(query.lastError());
        query.addBindValue(from.toString(Qt::ISODate));
        query.addBindValue(to.toString(Qt::ISODate));
        if (!query.exec())
            return failed(query.lastError());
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
            return failed(query.lastError());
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
