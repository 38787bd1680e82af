/*
 * Turns the update service's answer into a lock, a dialog or a sidebar notice. A mandatory answer
 * is handled first and ends the decision, so it never reaches the sidebar; other answers go
 * through lock recovery before an optional update is advertised. Both dialogs pass through the
 * start-up gate, while the sidebar changes at once.
 */
#include "home/startup_update_decision.h"

#include "home/mandatory_update_dialog.h"
#include "home/soft_update_dialog.h"
#include "home/startup_dialog_gate.h"
#include "home/update_kill_switch.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

void startStartupUpdateCheck(QWidget *homeScreen, const UpdateSidebarWidgets &sidebar)
{
    // The answer may come after the home screen is deleted; the QPointer is null by then and the
    // answer is dropped.
    const QPointer<QWidget> screen(homeScreen);
    requestDashboardUpdateCheck(homeScreen, [screen, sidebar](const DashboardUpdateInfo &info) {
        if (screen)
            applyStartupUpdateDecision(screen, sidebar, info);
    });
}

void applyStartupUpdateDecision(QWidget *homeScreen, const UpdateSidebarWidgets &sidebar,
                                const DashboardUpdateInfo &info)
{
    if (info.isMandatoryUpdate) {
        if (!isUsableMandatoryUpdate(info.latestVersion, info.downloadUrl)) {
            // Nothing to update to: like a failed check, it changes nothing.
            logUpdateCheck(QStringLiteral("mandatory_answer_unusable"),
                           QStringLiteral("latest=%1 url=%2").arg(info.latestVersion, info.downloadUrl));
            return;
        }
        // Stored before the dialog is asked for, so the lock does not depend on a dialog that may
        // still be held.
        if (!setUpdateKillSwitchActive(true, info.latestVersion, info.downloadUrl)) {
            // Quitting with no word on every start helps no one: this run is
            // locked all the same, and the dialog says why.
            logUpdateCheck(QStringLiteral("mandatory_kill_switch_persist_failed"),
                           QStringLiteral("action=dialog_with_lock_in_memory"));
            holdMandatoryUpdateLockForThisRun(info.latestVersion, info.downloadUrl);
        }
        const QString version = info.latestVersion;
        const QUrl address(info.downloadUrl, QUrl::TolerantMode);
        // The raw pointer is usable here because the gate drops the call once homeScreen, its
        // context, is destroyed.
        showWhenStartupAllows(homeScreen, [homeScreen, version, address] {
            showMandatoryUpdateDialog(homeScreen ? homeScreen->window() : nullptr, version, address);
        });
        return;
    }
    // Failed answers reach this call too, as info.ok is tested only afterwards.
    tryRecoverOtaKillSwitchFromApiResponse(info);
    if (!info.ok || !info.isUpdateAvailable)
        return;
    applySoftUpdateAvailable(homeScreen, sidebar, info.latestVersion);
    if (info.showSoftUpdatePopup) {
        const QString latest = info.latestVersion;
        showWhenStartupAllows(homeScreen, [homeScreen, latest] {
            showSoftUpdateDialog(homeScreen ? homeScreen->window() : nullptr,
                                 QLatin1String(kKeyloomAppVersion), latest);
        });
    }
}

void applySoftUpdateAvailable(QWidget *homeScreen, const UpdateSidebarWidgets &sidebar,
                              const QString &latestVersion)
{
    // With one widget gone the sidebar stays as it is, but the caller can still show the popup.
    if (!sidebar.versionLabel || !sidebar.newVersionLabel || !sidebar.updateNowLink)
        return;
    sidebar.versionLabel->setText(QStringLiteral("Current Version: ") + QLatin1String(kKeyloomAppVersion));
    // The version comes from the service; automatic format detection could render markup in it.
    sidebar.newVersionLabel->setTextFormat(Qt::PlainText);
    sidebar.newVersionLabel->setText(QStringLiteral("New Version: %1").arg(latestVersion.trimmed()));
    sidebar.newVersionLabel->show();
    sidebar.updateNowLink->show();
    QPushButton *link = sidebar.updateNowLink;
    // Drops every earlier connection from the link, so repeated calls do not start several updates
    // per click.
    QObject::disconnect(link, nullptr, nullptr, nullptr);
    QObject::connect(link, &QPushButton::clicked, homeScreen,
                     [homeScreen] { startInAppUpdate(homeScreen, homeScreen->window()); });
}
