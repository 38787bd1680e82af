/*
 * Joins two places a mandatory-update lock can live, the lock store and a static in memory, into
 * one answer. isUpdateKillSwitchActive merges them, and both the startup check and the recovery
 * from a service answer read the lock through it. Recovery then clears both places through
 * setUpdateKillSwitchActive and dismisses an open dialog.
 */
#include "home/update_kill_switch.h"

#include "home/mandatory_update_dialog.h"
#include "home/ota_kill_switch_store.h"

#include <QUrl>

namespace {

// A lock that could not be stored, held for the rest of this run.
OtaKillSwitchState &heldLock()
{
    static OtaKillSwitchState lock;
    return lock;
}

} // namespace

void holdMandatoryUpdateLockForThisRun(const QString &latestVersion, const QString &downloadUrl)
{
    heldLock() = OtaKillSwitchState{true, latestVersion.trimmed(), downloadUrl.trimmed(), 0};
}

bool isUsableMandatoryUpdate(const QString &latestVersion, const QString &downloadUrl)
{
    // The first test alone is too weak: "5.56-beta" is short and has no whitespace, but it is no
    // dotted version and could not be compared with the installed one.
    return isUsableUpdateVersionText(latestVersion) && isDottedVersion(latestVersion) &&
           isUsableUpdateAddress(downloadUrl);
}

bool isUpdateKillSwitchActive(QString *latestVersion, QString *downloadUrl)
{
    OtaKillSwitchState state;
    // On a failed read the out-parameters keep whatever the caller put in them.
    if (!OtaKillSwitchStore::load(&state)) {
        logUpdateCheck(QStringLiteral("ota_load_failed"));
        return false;
    }
    if (state.isKilled && !isUsableMandatoryUpdate(state.latestVersion, state.downloadUrl)) {
        // Left in the files as it is; the next usable answer overwrites it.
        logUpdateCheck(QStringLiteral("ota_lock_unusable"), QStringLiteral("latest_chars=%1 url_chars=%2")
                                                                .arg(state.latestVersion.size())
                                                                .arg(state.downloadUrl.size()));
        // Resetting the whole state, not just the flag, keeps the rejected version and address out
        // of the out-parameters and lets a held lock take over below.
        state = OtaKillSwitchState();
    }
    // A usable stored lock wins; the held one only fills in when the store yields none.
    if (!state.isKilled && heldLock().isKilled)
        state = heldLock();
    if (latestVersion != nullptr)
        *latestVersion = state.latestVersion;
    if (downloadUrl != nullptr)
        *downloadUrl = state.downloadUrl;
    logUpdateCheck(
        QStringLiteral("ota_read"),
        QStringLiteral("is_killed=%1 latest=%2").arg(state.isKilled ? 1 : 0).arg(state.latestVersion));
    return state.isKilled;
}

bool setUpdateKillSwitchActive(bool active, const QString &latestVersion, const QString &downloadUrl)
{
    if (!active) {
        // Dropped before the files are touched, so the held lock is gone even when clearing the
        // store fails and false is returned.
        heldLock() = OtaKillSwitchState();
        const bool cleared = OtaKillSwitchStore::clear();
        logUpdateCheck(cleared ? QStringLiteral("ota_clear_ok") : QStringLiteral("ota_clear_failed"));
        return cleared;
    }
    const OtaKillSwitchState state{true, latestVersion.trimmed(), downloadUrl.trimmed(), 0};
    // A false result does not hold the lock in memory; that takes a separate call to
    // holdMandatoryUpdateLockForThisRun.
    const bool stored = OtaKillSwitchStore::saveAndVerify(state);
    logUpdateCheck(stored ? QStringLiteral("ota_write_ok") : QStringLiteral("ota_write_failed"),
                   QStringLiteral("is_killed=1 latest=%1").arg(state.latestVersion));
    return stored;
}

bool enforceStartupUpdateKillSwitch(QWidget *parent)
{
    QString version;
    QString address;
    // Read once before the dialog, so the return value reports what was found at the start even if
    // the lock is cleared later.
    const bool active = isUpdateKillSwitchActive(&version, &address);
    if (active) {
        logUpdateCheck(QStringLiteral("ota_kill_switch_enforced"));
        showMandatoryUpdateDialog(parent, version, QUrl(address, QUrl::TolerantMode));
    }
    return active;
}

void tryRecoverOtaKillSwitchFromApiResponse(const DashboardUpdateInfo &info)
{
    if (!mandatory_dialog_internal::apiIndicatesOtaRecovery(info))
        return;
    const bool active = isUpdateKillSwitchActive();
    // Looked at apart from the lock, because a dialog can be open with no lock active; either one
    // is enough to go on.
    const bool dialogOpen = !mandatory_dialog_internal::g_activeMandatoryDialog.isNull();
    if (!active && !dialogOpen)
        return;
    logUpdateCheck(QStringLiteral("ota_recovery_begin"),
                   QStringLiteral("kill_switch=%1 dialog=%2 mandatory=%3 update_avail=%4")
                       .arg(active ? 1 : 0)
                       .arg(dialogOpen ? 1 : 0)
                       .arg(info.isMandatoryUpdate ? 1 : 0)
                       .arg(info.isUpdateAvailable ? 1 : 0));
    // A failed clear is only logged, and an open dialog is still dismissed below.
    if (active && !setUpdateKillSwitchActive(false, QString(), QString()))
        logUpdateCheck(QStringLiteral("ota_recovery_clear_failed"));
    if (dialogOpen)
        mandatory_dialog_internal::dismissActiveMandatoryUpdateDialogForRecovery();
    logUpdateCheck(QStringLiteral("ota_recovery_complete"));
}
