#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// The lock every process of ours takes on the history for the span of one
// store call: an flock on "<history>.lock" beside it. SQLite's own locks
// guard a connection's statements, not the look at the history before it is
// opened (read as it stands, copied with the files beside it), nor a move
// aside; this one keeps another process from checkpointing, writing or
// moving the history meanwhile.
// The lock file is made 0600 and opened without following a link; anything
// but a lock file of ours alone in its place is refused: never written,
// never moved, and anything but a regular file never opened. Ours alone is a
// regular file of this user's with no other name: a hard link at the lock's
// name is a second name of another file (the history itself, say), which a
// note would overwrite. So is a lock file we may not open in a folder we may
// write (another user's). In a folder that refuses us the lock file
// cannot be made: then no process of ours can write the history either, and
// a read goes on without it.
// A wait for the lock is woken the moment the lock is let go (not polled),
// and ends at its deadline however the machine is loaded, or at once when
// the process ends its waits (it is closing). Waiting is fair: a waiter
// holds a shared record lock on the lock file's first byte meanwhile, and a
// process that has just let the lock go and comes back for it lets every
// process that waits take it first, so the lock goes round rather than back
// to the one that had it.
class HistoryFileLock
{
public:
    enum class State {
        Held,         // this call holds the history
        Busy,         // another process held it for the whole wait
        Refused,      // something other than a lock file of ours alone stands at the lock's place
        NotPermitted, // the folder or the lock file refuses us (read-only, another user's)
        Failed,       // could not be made or opened for another reason (its folder out of reach)
    };

    // Whether a lock file not there yet is made: a read of a history not
    // there yet makes nothing, not even the lock file (Never: Failed then).
    enum class Making { IfMissing, Never };

    // Takes the lock of the history at `historyPath`, waiting up to the
    // longest wait for another process to let it go.
    explicit HistoryFileLock(const QString &historyPath, Making making = Making::IfMissing);
    ~HistoryFileLock();
    HistoryFileLock(const HistoryFileLock &) = delete;
    HistoryFileLock &operator=(const HistoryFileLock &) = delete;

    // Who held the lock for the whole wait (Busy), where it could be told:
    // the process that holds the flock (/proc/locks) and its program.
    struct Holder
    {
        enum class Kind {
            Unknown,      // no process could be told (gone, another user's, out of sight)
            Keyloom,      // a copy of this program
            OtherProgram, // another program, at `program`
        } kind = Kind::Unknown;
        QString program; // its path, when told
        qint64 process = 0;

        // Who it is, as the subject of an English sentence, lower case:
        // "another copy of Keyloom", "another program (/usr/bin/flock)",
        // and, where no one could be told, "another program or another copy
        // of Keyloom".
        QString words() const;
        // That it is using the typing history, in Hindi.
        QString usesTheHistoryInHindi() const;
        // What to close to free the history: "the other copy of Keyloom",
        // "that program", "the program that uses it"; and in Hindi.
        QString whatToClose() const;
        QString whatToCloseInHindi() const;
    };

    State state() const { return m_state; }
    Holder holder() const { return m_holder; }
    // What went wrong, ending in the system's words; empty when held.
    QString failure() const { return m_failure; }

    // What the last holder left in the lock file for the next (a few
    // hundred bytes at most); empty when nothing, or when not held.
    QByteArray note() const;
    // Leaves `note` for the next holder, while held and where the lock file
    // may be written.
    void leaveNote(const QByteArray &note);

    // How long a call waits for another process (30 s); tests shorten it.
    static void setLongestWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds longestWait();
    // How long, at most, a call leaves the lock to those that wait for it
    // (1 s: far above the moment a woken waiter needs, and all that a
    // waiter that is stopped costs the others); tests lengthen it.
    static void setLongestHandOver(std::chrono::milliseconds handOver);
    // Ends every wait of this process for the lock, under way or to come:
    // each ends at once as if its wait were over (Busy). For a process that
    // is closing, whose results are then kept rather than waited for.
    static void endWaits();
    static QString lockPathFor(const QString &historyPath);

private:
    int m_fd = -1;
    bool m_writable = false; // opened for writing: a note can be left
    State m_state = State::Failed;
    QString m_failure;
    Holder m_holder;
};
