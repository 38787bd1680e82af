#include "online/online_profile_facade.h"

#include "online/online_identity.h"
#include "online/online_profile_file.h"
#include "online/online_profile_store.h"

#include <QJsonObject>

bool OnlineProfileFacade::saveIdentity(const QString &name, const QString &mobile)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return false;
    const QString trimmedMobile = mobile.trimmed();

    onlineSaveDashboardProfileName(trimmedName);
    const bool mobileFits = trimmedMobile.isEmpty() || trimmedMobile.size() == 10;
    onlineSaveDashboardProfileMobile(mobileFits ? trimmedMobile : QString());

    const QString hwid = onlineMachineHwidHex().trimmed();
    if (hwid.isEmpty())
        return false;

    QJsonObject object = onlineProfileReadObject();
    object.insert(QStringLiteral("name"), trimmedName.toUpper());
    object.insert(QStringLiteral("mobile"), trimmedMobile);
    object.insert(QStringLiteral("hwid"), hwid);
    QString roll = object.value(QStringLiteral("roll_number")).toString().trimmed();
    if (roll.isEmpty())
        roll = onlineRollNumberDisplayFormat(hwid);
    object.insert(QStringLiteral("roll_number"), roll);
    return onlineProfileWriteObject(object);
}
