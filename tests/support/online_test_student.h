#pragma once

// The student of the online tests: the same machine identity on every machine
// the tests run on, and a student who has saved nothing yet.

#include "online/online_identity.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>

// The device id the test machine's identity gives.
inline const QString kTestMachineHwid = QStringLiteral("BA7816BF8F01CFEA414140DE");

// The test machine's identity (machine id "abc") in place of this machine's.
inline void useTestMachineIdentity()
{
    OnlineMachineIdentitySource source;
    source.machineUniqueId = [] { return QByteArray("abc"); };
    onlineSetMachineIdentitySource(source);
}

// The test machine with no profile saved on it: no profile file, nor the copy
// kept aside of a damaged one, and no dashboard profile settings.
inline void resetOnlineStudent()
{
    useTestMachineIdentity();
    QFile::remove(onlineProfileFilePath());
    QFile::remove(onlineProfileFilePath() + QStringLiteral(".corrupt.bak"));
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Keyloom"),
              QStringLiteral("Dashboard"))
        .clear();
}

// The dashboard's mobile number written straight into its settings file, as
// a hand edit would, past the rule the store's save applies.
inline void editDashboardMobileByHand(const QString &mobile)
{
    QSettings(onlineDashboardProfileSettingsPath(), QSettings::IniFormat)
        .setValue(QStringLiteral("UserProfile/Mobile"), mobile);
}
