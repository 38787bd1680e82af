#pragma once

// Results kept beside the history while it could not take them, one small
// file each ("<history>.pending-<time>-<id>", 0600: the time the result was
// taken, twelve digits counted from the first second the history stores),
// until a call that holds the history's lock adds them. Internal to the
// store (typing_session_store.cpp). Each function takes the names in the
// history's folder from the call's one listing of it.

#include "home/typing_session_store.h"

#include <QString>
#include <QVector>

namespace typing_history {

// Writes the row to a new pending file beside the history: under a name of
// its own, made afresh (nothing at it is written through), forced to the
// disk and then renamed into place, so that a file at a pending name is
// always whole. The failure in words, or empty; *error gets the system's
// error number of a failure.
QString keep_pending_row(const QString &historyPath, const TypingSessionRow &row, QString *keptAs,
                         int *errorNumber = nullptr);

// A pending file found beside the history.
struct PendingRow
{
    QString path;
    bool readable = false;
    TypingSessionRow row; // when readable
    QString failure;      // why it is not, in words
};

// At most this many pending files are taken up by one call (added, or set
// aside), so that the history's lock is held briefly; the rest follow in
// the next call.
constexpr int kMostPendingPerCall = 100;

// The pending files one call takes up, oldest first by the time their
// names carry, at most kMostPendingPerCall; only those are read. A pending
// file whose name carries no time (kept by an earlier version of Keyloom,
// or put there by hand) is read to be ordered: those that hold no result
// a finished test can give go first (they are only set aside), the others
// among the rest by the time they hold.
struct PendingBatch
{
    QVector<PendingRow> files;
    int beyond = 0; // pending files left for the next call
};
PendingBatch pending_batch(const QString &historyPath, const QStringList &names);

// Removes the parts of pending files (".<name>.pending-*.part") that runs
// killed while writing them left; one that a running copy still writes is
// locked, and stays.
void remove_left_parts(const QString &historyPath, const QStringList &names);

// How many pending files stand beside the history (a name count, nothing read).
int pending_count(const QString &historyPath, const QStringList &names);

} // namespace typing_history
