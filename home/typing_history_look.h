#pragma once

// What stands at the history's path, looked at without writing it, and the
// private copies it is looked at or tried on: the part of the history store
// that judges a file before a connection of ours writes it. Internal to the
// store (typing_session_store.cpp); every call runs under the store's locks.

#include "home/history_look_folder.h"
#include "home/typing_session_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <memory>

namespace typing_history {

const char kDriver[] = "QSQLITE";

// SQLite's primary result codes of a file that is not a sound database.
const int kSqliteCorrupt = 11;
const int kSqliteNotADatabase = 26;
// ... and of a statement that the schema refuses.
const int kSqliteError = 1;
const int kSqliteConstraint = 19;
const int kSqliteMismatch = 20;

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

// A speed in words a minute and an accuracy in percent that no result comes
// near: typists reach a few hundred WPM, and even text entered all at once
// (a key held down, a typing tool) is scored over at least 0.01 minutes;
// many mistakes take either below zero by as much. A stored value beyond
// this is no result, and a day averaged with it would leave the chart's
// axis no whole number to show.
constexpr double kMostReadableValue = 1000000;

// The seconds the history's dates can name: 0001-01-01 to 9999-12-31 (UTC).
constexpr qint64 kFirstStorableSecond = -62135596800LL;
constexpr qint64 kLastStorableSecond = 253402300799LL;

// Larger than any history of ours (about a hundred bytes a result) with what
// SQLite keeps beside it: such a file is not copied to be looked at.
constexpr qint64 kMaxHistoryLookBytes = 256 * 1024 * 1024;

// Counted for work_done: a connection opened, a folder listed, a kept
// result's file read.
void count_connection();
void count_listing();
void count_kept_read();

// Adds a connection under a fresh name and removes it again when the scope
// ends, after every query on it is gone.
class ScopedConnection
{
public:
    explicit ScopedConnection(const QString &prefix) : m_name(prefix + QUuid::createUuid().toString())
    {
        QSqlDatabase::addDatabase(QString::fromLatin1(kDriver), m_name);
        count_connection();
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

// A private copy of the history, with what SQLite would recover it from.
struct HistoryCopy
{
    enum Outcome { Made, TooLarge, Failed } outcome = Failed;
    std::unique_ptr<HistoryLookFolder> folder; // removed with the copy
    QString path;                              // the copy of the history
    QString failure;                           // why it was not made
};

const char kAsItStandsOptions[] = "QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY";

bool ensureSchema(QSqlQuery &query);
bool is_damage(const QSqlError &error);
// The history read as it stands ("immutable"), for a connection opened with
// kAsItStandsOptions.
QString as_it_stands(const QString &path);
bool folder_writable(const QString &path);
// What the folder of the file at the path is to this user.
enum class HistoryFolder {
    Writable,
    ReadOnly, // there, but this user may not make changes in it
    Missing,  // not there (moved, renamed or deleted), or something else stands in its place
};
// *why gets, unless Writable, what refused it, in the system's words.
HistoryFolder history_folder(const QString &path, QString *why);
bool has_recovery_file(const QString &path, int mode);
// Copies larger than `largest` bytes (-1: any size) are not made.
HistoryCopy copy_with_recovery_files(const QString &path, int mode, qint64 largest = kMaxHistoryLookBytes);
// The history as this process leaves it after a write of its own: sound,
// and of our layout exactly or not (exactly_our_layout), so that the next
// look needs neither a connection nor a check of every page while it stays
// so.
void remember_sound_history(const QString &path, bool exactlyOurLayout);
// The history as this process knows it sound, as a note for the next
// holder of its lock (HistoryFileLock::leaveNote); empty when not known so.
QByteArray sound_note(const QString &path);
// Takes up a note the last holder of the lock left: the history it knew
// sound needs no look while it stands as that holder left it.
void take_up_sound_note(const QString &path, const QByteArray &note);
// Whether the history, as it stands, holds nothing that a history of ours
// does not (it may lack an index): then it takes every row a fresh history
// takes. Anything of its own (a CHECK, a trigger, a key or UNIQUE of its
// own, a column more, another table) might refuse one. Looked at only
// when not known for the history as it stands.
bool exactly_our_layout(const QString &path);
// The folder of the file at the path cannot be written, in the system's words.
QString folder_refusal(const QString &path);
TypingHistoryWork work_done();
// A transaction written into the history, for work_done.
void count_write();
// *why gets what made a history unusable or out of reach, in the system's
// or SQLite's words.
HistoryFile prepare_history(const QString &path, TypingHistoryWrite *write, QString *why);
bool set_aside_history(const QString &path, TypingHistorySetAside because, TypingHistoryWrite *write);

} // namespace typing_history
