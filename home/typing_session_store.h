#pragma once

#include "home/history_file_lock.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

// One row of the history, as the caller gives it.
struct TypingSessionRow
{
    qint64 takenAtUtc = 0;
    QDate takenDateUtc;
    double durationSec = 0;
    double netWpm = 0;
    double accuracyPct = 0;
    QString language;
    QString mode;
};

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
    bool busy = false;       // another process of ours held the history for the whole wait; days is empty
    // Something other than a lock file of ours stands at the lock's place
    // ("<history>.lock": a folder, link, FIFO, another user's file), so the
    // history is neither read nor saved until it is removed; days is empty.
    bool lockBlocked = false;
    // What went wrong, ending in the system's or SQLite's words, when the
    // history was unreadable, busy or blocked; empty else.
    QString failure;
    // Who held the history, when busy.
    HistoryFileLock::Holder busyHolder;
};

// What the store has done in this process so far that costs more than the
// row: checks of every page of a history, private copies of one, looks at
// what stands at its path, and transactions written into it.
struct TypingHistoryWork
{
    int pageChecks = 0;
    int copiesMade = 0;
    int looks = 0;
    int writes = 0;
    int connections = 0;    // SQLite connections opened (to the history, a copy or memory)
    int folderListings = 0; // listings of the history's folder and the temporary folder
    int keptFilesRead = 0;  // files of kept results read
};

// Why a history was moved aside for a fresh one.
enum class TypingHistorySetAside {
    None,
    Unreadable,              // not a database, damaged, cut short, no access, a folder
    AnotherProgramsDatabase, // a sound database without a history table
    OtherTable,              // a history table of another layout (other columns), which our rows do not fit
    BrokenLink,              // a link that leads to no regular file
    RefusesResults,          // its table refused a result that a history of ours takes
};

// Why a row was not stored, where that can be told.
enum class TypingHistoryNotStored {
    Unknown,          // stored, or not for a reason told apart (locked, out of reach, disk full)
    ReadOnlyFile,     // a sound history this user may read but not write
    ReadOnlyFolder,   // a sound history in a folder this user may not write (SQLite makes files beside it)
    AnotherUsersFile, // a sound history of another user, which this one may read but not write
    BackupNamesTaken, // a file that had to be moved aside stays: every backup name beside it is taken
    // A history whose table has rules of its own (a CHECK, a trigger, a key or
    // UNIQUE of its own), which might refuse the row, is tried on a private
    // copy first; these leave it as it was:
    TooLargeToTry, // too large to copy (failure gives its size)
    NoCopyMade,    // no copy could be made (failure says why: no room, no folder to make it in)
    Busy,          // another process of ours held the history for the whole wait
    LockBlocked,   // something other than a lock file of ours stands at the lock's place
    FolderMissing, // no folder stands where the history is kept (moved, renamed or deleted meanwhile)
};

// Why a result the history could not take was not kept beside it either.
enum class TypingHistoryNotKept {
    None,           // kept, or not tried (the history took it, or no one could add it later)
    FolderReadOnly, // the folder refused the file
    FolderMissing,  // the folder was gone
    DiskFull,       // no room on the disk (or the student's quota)
    Failed,         // another failure, said in the system's words
};

// What an append did.
struct TypingHistoryWrite
{
    bool stored = false;
    // Where a history that could not be used went before a fresh one was
    // started ("<history>.corrupt.bak"); empty when none was moved.
    QString setAsideAs;
    TypingHistorySetAside setAsideBecause = TypingHistorySetAside::None;
    TypingHistoryNotStored notStoredBecause = TypingHistoryNotStored::Unknown;
    // A history stood at the path (a row not stored left its earlier results
    // as they were); false when there was none yet.
    bool historyFound = false;
    // What went wrong, in words (SQLite's, the file system's, or the size
    // that stopped a copy), when no row was stored and it was told; empty else.
    QString failure;
    // Not stored, but the row was kept beside the history
    // ("<history>.pending-*"), whatever kept the history from taking it
    // (notStoredBecause says what, where it could be told): the next call
    // that can write the history adds it (addPendingResults, or any append
    // of any run).
    bool pending = false;
    // Not stored and not kept: why it could not be kept either (the real
    // blocker, said first).
    TypingHistoryNotKept notKeptBecause = TypingHistoryNotKept::None;
    // Where this append moved kept files that held no result to add.
    QStringList pendingSetAside;
    // Results kept beside the history that still wait after this append
    // (this row among them when it was kept).
    int keptWaiting = 0;
    // Who held the history, when Busy.
    HistoryFileLock::Holder busyHolder;
};

// What adding the results kept while the history was busy did.
struct TypingHistoryPending
{
    int added = 0;
    int left = 0;             // still kept: the history was busy, did not take them, or more follow
    bool busy = false;        // another process held the history for the whole wait
    bool lockBlocked = false; // something other than a lock file of ours stands at the lock's place
    // One call takes up a bounded number of kept files, so that the lock is
    // held briefly: true when the rest wait only for the next call.
    bool more = false;
    QStringList setAside; // files that held no result, where they were moved aside
    QString failure;      // what went wrong, in words; empty when nothing did
};

// The local history of finished typing tests: typing_sessions.sqlite under
// the generic data location's "Keyloom/progress". Every call opens and closes
// its own uniquely named connection, so appends and reads may run on any
// thread-pool threads. Calls take turns, within the process and with every
// other process of ours: each holds an flock on "<history>.lock" beside it
// (HistoryFileLock) for its whole span, waiting a bounded time for it (then
// the history is Busy, and an append keeps its row beside it to be added
// later); in a folder that refuses us, where no lock file can be made and no
// process of ours can write, a read goes on without it.
// A file at the path is first looked at as it stands (SQLite's locking off,
// nothing made beside it; every page checked once while it stays as this
// process, or the last append of ours that held the lock, found or left
// it), and, when a write-ahead log or journal beside
// it may hold what the file lacks, as SQLite would recover it (on a private
// copy, whatever its size): only a
// sound empty database or a sound one holding our table (every column our
// rows fill and are read from, kept as we keep it, and no other column a row
// must fill) is ever written (switched to WAL, given the schema), and only by
// an append: directly when it holds nothing but what a history of ours holds,
// else once a private copy took its row. Private copies are made in locked
// ".typing_sessions-look-*" folders (beside the history, else in the
// temporary folder); every call removes those killed runs left. A read never
// writes and moves nothing: it reads the file as it stands, or a private
// copy when a log or journal beside it may hold more. A sound history this user may
// read but not write (read-only, another user's, or in a folder it may not
// write, where SQLite could make no journal or log beside it) is read as it
// stands, or on a private copy when a log or journal beside it may hold what
// the file lacks, and never written, moved or given a file beside it. Another
// program's database, or a history table of another layout, is never opened
// for writing and no file is made beside it. SQLite's own files beside the
// history (-journal, -wal, -shm) that it could not use, or that would make it
// wait (a FIFO, a link, a folder, a file without access), are moved aside
// ("<name>.corrupt.bak") by an append before the history is opened; a usable log or
// journal stays, so that SQLite recovers a killed write.
class TypingSessionStore
{
public:
    TypingSessionStore() = delete;

    // Inserts one row; true when the insert ran. Values are bound, never
    // spliced into the statement.
    static bool appendSession(qint64 takenAtUtc, const QDate &takenDateUtc, double durationSec, double netWpm,
                              double accuracyPct, const QString &language, const QString &mode);
    // The same, telling what became of the history. A history that cannot be
    // used (not a database, damaged or failing its check, no access, a
    // folder in its place), another program's database, and a link that
    // leads to no regular file are moved aside untouched, with SQLite's files
    // beside them (a link alone), and a fresh history takes the row; so is a
    // history whose table refuses a row that a history of ours takes (a
    // history with anything of its own in its schema is tried on a private
    // copy first, so nothing is written into it before it is known to take
    // the row; one too large to copy is left as it was). SQLite's files
    // beside a history moved aside go with it, under its new name with their
    // suffixes ("<name>.corrupt.bak-wal"). A locked database, a sound history
    // this user may not write, a folder this user may not write, or a
    // history whose folder cannot be reached, gives no row and is left as it
    // was.
    static TypingHistoryWrite writeSession(qint64 takenAtUtc, const QDate &takenDateUtc, double durationSec,
                                           double netWpm, double accuracyPct, const QString &language,
                                           const QString &mode);

    // Adds the results kept beside the history while it could not take them,
    // under its lock, at most kMostPendingPerCall a call (more says that
    // others follow); a call with none kept takes no lock. Every append does
    // the same first, so that a result kept by a run that ended is added by
    // the next. Either removes first what a run killed while it kept a
    // result left (a part no running copy writes).
    static TypingHistoryPending addPendingResults();
    // How many results wait beside the history (a listing of its folder,
    // nothing read, no lock taken).
    static int keptResultCount();

    // Why no finished test gives the row: the value at fault, in words;
    // empty when one can. A kept result goes in only when this is empty.
    // A finished test's row is whole seconds within the years the history's
    // days name, on the calendar day of that second (UTC), a duration from 0
    // (a test submitted in its first second) to the longest test, a speed
    // of at most 100,000 WPM and a speed and an accuracy the history reads
    // back: the accuracy at most 100 (no result has more right strokes than
    // strokes), and the two below 0 together or not at all (more mistakes
    // than strokes take both below 0; the method's figures are not
    // clamped); and a language and a mode of at most 64 characters.
    static QString impossibleValue(const TypingSessionRow &row);

    // Where the history is kept (its folder is created when missing).
    static QString historyFilePath();

    // One record per day with rows, from..to inclusive, ascending. Never
    // creates the database. Only rows it can read count: a whole date
    // (yyyy-MM-dd, nothing after it) and a speed and an accuracy stored as
    // finite numbers that a result could hold; any other row is left out of
    // every day, its count and its averages.
    static QVector<TypingDailyAggregate> loadDailyAggregates(const QDate &from, const QDate &to);
    // The same, telling a history that cannot be read (damaged, cut short, not
    // a database or not ours, a folder in its place, its folder out of reach)
    // from one that is absent or empty. A read writes nothing into the
    // history, and never moves or replaces it; one this user may not write
    // is read all the same.
    static TypingHistoryRead readDailyAggregates(const QDate &from, const QDate &to);

    // What this process has done so far beyond the rows (for tests and the benchmark).
    static TypingHistoryWork workDone();
};
