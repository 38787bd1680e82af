#pragma once

#include <QString>

class QObject;
class QWidget;

// Builds and runs the optional-update dialog; returns when it closes. Its
// Update Now starts the in-app update from the fixed archive address.
void showSoftUpdateDialog(QWidget *parent, const QString &currentVersion, const QString &latestVersion);

// Starts the in-app update from the fixed archive address, with a new
// controller owned by owner and its dialogs over dialogParent.
void startInAppUpdate(QObject *owner, QWidget *dialogParent);
