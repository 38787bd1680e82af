#pragma once

#include <QString>

class QWidget;

// The online subsystem's modal error box; a null parent falls back to the
// active window and an empty title to "Online Live Tests — Error".
void onlineShowSyncError(QWidget *parent, const QString &title, const QString &text);
