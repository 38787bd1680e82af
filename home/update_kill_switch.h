#pragma once

#include "home/update_check_client.h"

#include <QString>

class QWidget;

// The mandatory-update lock as the program uses it: stored through the lock
// store; when it cannot be stored, held in memory for this run so that the
// program still shows the mandatory dialog instead of quitting unexplained.
// "Kill switch" in these names is that lock: once the service has asked for
// a mandatory update, every start opens only the undismissable update
// dialog, with or without a connection, until a usable answer that is not
// mandatory clears it.

// The lock's flag (stored or held), with its version and address copied to
// the out-parameters that are given.
bool isUpdateKillSwitchActive(QString *latestVersion = nullptr, QString *downloadUrl = nullptr);

// Stores (verified) or clears the lock. Clearing also drops a held lock.
bool setUpdateKillSwitchActive(bool active, const QString &latestVersion, const QString &downloadUrl);

// Holds a lock for this run only.
void holdMandatoryUpdateLockForThisRun(const QString &latestVersion, const QString &downloadUrl);

// Shows the mandatory dialog when a lock is active; returns whether one was.
// The main window calls it once after its first show.
bool enforceStartupUpdateKillSwitch(QWidget *parent);

// A usable answer that is not mandatory clears the lock and releases an
// open mandatory dialog.
void tryRecoverOtaKillSwitchFromApiResponse(const DashboardUpdateInfo &info);
