#pragma once

#include "home/update_check_client.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QWidget;

// The home screen's sidebar widgets that advertise an optional update.
struct UpdateSidebarWidgets
{
    QPointer<QLabel> versionLabel;       // "Version 5.55" at start
    QPointer<QLabel> newVersionLabel;    // hidden until an update is advertised
    QPointer<QPushButton> updateNowLink; // "sidebarUpdateNowLink", hidden likewise
};

// The home screen's start-up check: asks the update service and, while
// homeScreen exists, applies the decision below to the answer.
void startStartupUpdateCheck(QWidget *homeScreen, const UpdateSidebarWidgets &sidebar);

// The decision over one answer: a usable mandatory answer (see
// isUsableMandatoryUpdate) is stored as the lock and shown in the mandatory
// dialog (held in memory when it cannot be stored); a usable other answer
// releases a lock and advertises an optional update in the sidebar, and in a
// dialog when the service asks for one. A failed check, and a mandatory
// answer that is not usable, change nothing.
void applyStartupUpdateDecision(QWidget *homeScreen, const UpdateSidebarWidgets &sidebar,
                                const DashboardUpdateInfo &info);

// Shows the optional update in the sidebar and arms its UPDATE NOW link.
void applySoftUpdateAvailable(QWidget *homeScreen, const UpdateSidebarWidgets &sidebar,
                              const QString &latestVersion);
