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

// Whether a mandatory update can be acted on: it names a dotted version and
// an https address to download it from, both within the bounds of an
// answer's texts (isUsableUpdateVersionText, isUsableUpdateAddress). Anything less would lock the
// student out with nothing to install, so a mandatory answer without both
// stores no lock, and a stored lock without both is not enforced.
bool isUsableMandatoryUpdate(const QString &latestVersion, const QString &downloadUrl);

// The lock's flag (stored or held), with its version and address copied to
// the out-parameters that are given. A stored lock that is not usable reads
// as none.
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
