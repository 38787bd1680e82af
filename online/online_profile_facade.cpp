/*
 * Saves the student's identity to two places, profile.json and the dashboard settings, as one
 * step. Inputs and device id are checked before anything is written; the file comes first, and its
 * earlier content is kept in memory to undo that write if the settings fail.
 */
#include "online/online_profile_facade.h"

#include "online/online_identity.h"
#include "online/online_profile_entry.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

bool OnlineProfileFacade::saveIdentity(const QString &name, const QString &mobile, QString *failure)
{
    const auto fail = [failure](const QString &text) {
        if (failure)
            *failure = text;
        return false;
    };
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return fail(QStringLiteral("The name is empty."));
    const QString trimmedMobile = mobile.trimmed();
    const QString hwid = onlineMachineHwidHex().trimmed();
    if (hwid.isEmpty())
        return fail(QStringLiteral("This computer's device id could not be read."));

    bool existed = false;
    const QJsonObject previous = onlineProfileReadObject(&existed);
    // Starting from the stored object keeps the keys not set here, such as the login token.
    QJsonObject object = previous;
    object.insert(QStringLiteral("name"), trimmedName.toUpper());
    object.insert(QStringLiteral("mobile"), trimmedMobile);
    object.insert(QStringLiteral("hwid"), hwid);
    QString roll = object.value(QStringLiteral("roll_number")).toString().trimmed();
    // A roll number already stored is kept, so saving again does not change it; only a profile
    // without one gets it from the device id.
    if (roll.isEmpty())
        roll = onlineRollNumberDisplayFormat(hwid);
    object.insert(QStringLiteral("roll_number"), roll);
    if (!onlineProfileWriteObject(object))
        return fail(QStringLiteral("The profile file could not be written:\n%1")
                        .arg(QDir::toNativeSeparators(onlineProfileFilePath())));

    // The settings hold a number the rule accepts, or none.
    const bool mobileFits = onlineMobileNumberAccepted(trimmedMobile);
    if (onlineSaveDashboardProfile(trimmedName, mobileFits ? trimmedMobile : QString()))
        return true;
    // Put back as it was: the sidebar reads the dashboard settings first.
    if (existed)
        onlineProfileWriteObject(previous);
    else
        QFile::remove(onlineProfileFilePath());
    return fail(QStringLiteral("The profile settings could not be written:\n%1")
                    .arg(QDir::toNativeSeparators(onlineDashboardProfileSettingsPath())));
}
