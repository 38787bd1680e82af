#pragma once

// Results kept beside the history while it was busy, one small file each
// ("<history>.pending-<id>", 0600), until a call that holds the history's
// lock adds them. Internal to the store (typing_session_store.cpp).

#include "home/typing_session_store.h"

#include <QString>
#include <QVector>

namespace typing_history {

// Writes the row to a new pending file beside the history: under a name of
// its own, made afresh (nothing at it is written through), forced to the
// disk and then renamed into place, so that a file at a pending name is
// always whole. The failure in words, or empty.
QString keep_pending_row(const QString &historyPath, const TypingSessionRow &row, QString *keptAs);

// A pending file found beside the history.
struct PendingRow
{
    QString path;
    bool readable = false;
    TypingSessionRow row; // when readable
    QString failure;      // why it is not, in words
};

// The pending files beside the history, oldest first.
QVector<PendingRow> pending_rows(const QString &historyPath);

} // namespace typing_history
