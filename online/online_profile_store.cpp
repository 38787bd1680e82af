/*
 * Resolves who the student is from two stores, the profile object and the dashboard INI, and
 * writes both back. Profile writes go through read, change, write of the whole object, so members
 * a call does not touch survive it. Loading is not purely a read: it normalises the name and roll
 * number and may persist the result, and fetching the token may rewrite the file to seal it. The
 * resolvers put the dashboard values first, then the profile, then values derived from this
 * machine or fixed defaults. Nothing is kept in memory between calls, so the files are the only
 * shared state.
 */
#include "online/online_profile_store.h"

#include "foundation/typing_ui_preferences.h"
#include "online/online_identity.h"
#include "online/online_profile_entry.h"
#include "online/online_profile_file.h"
#include "platform/file_system.h"
#include "platform/settings_file.h"

#include <QDir>
#include <QJsonObject>
#include <QSettings>
#include <QtDebug>

#include <memory>

// The extern declaration in the included header gives this constant external linkage; a const at
// namespace scope would otherwise be private to this source file.
const char kDefaultDisplayProfileName[] = "Student (Guest)";

namespace {

const char kDashboardSettingsOrg[] = "Keyloom";
const char kDashboardSettingsApp[] = "Dashboard";
const QString kDashboardProfileNameKey = QStringLiteral("UserProfile/Name");
const QString kDashboardProfileMobileKey = QStringLiteral("UserProfile/Mobile");
const QString kUnassignedRollNumber = QStringLiteral("Unassigned");
const QString kTokenKey = QStringLiteral("auth_token");

// The name and mobile take a few bytes; a file far larger is not ours.
constexpr qint64 kMaxDashboardSettingsBytes = 1024 * 1024;
// Longest wait for the INI's lock before a write is given up.
constexpr int kDashboardLockWaitMs = 2000;

// A FIFO or device at the INI or its lock is moved aside before QSettings
// opens it, which would wait on it for ever.
std::unique_ptr<QSettings> openDashboardProfileSettings()
{
    const QString path = onlineDashboardProfileSettingsPath();
    KeyloomPrepareSettingsFile(path, kMaxDashboardSettingsBytes);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// True only when the values reached the disk, all in one write.
bool writeDashboardValues(const QList<QPair<QString, QString>> &values)
{
    if (!KeyloomSettingsLockCanBeTaken(onlineDashboardProfileSettingsPath(), kDashboardLockWaitMs))
        return false;
    const std::unique_ptr<QSettings> settings = openDashboardProfileSettings();
    for (const auto &value : values)
        settings->setValue(value.first, value.second);
    // setValue only changes the object in memory. The explicit sync has to come before the status
    // check, since a write left to the destructor could not report its failure to the caller.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

QString dashboardValue(const QString &key)
{
    // The temporary settings object lives until the end of the full expression, so the chained
    // calls are valid. A missing key gives an empty string, which callers treat as "not set".
    return openDashboardProfileSettings()->value(key).toString().trimmed();
}

bool startsWithRollPrefix(const QString &roll)
{
    return roll.startsWith(QLatin1String("RVX"), Qt::CaseInsensitive);
}

} // namespace

// In a portable copy the INI lies inside the ephemeral root, so onlinePurgeEphemeralProfileStorage
// erases it together with that folder.
QString onlineDashboardProfileSettingsPath()
{
    if (keyloom_is_portable_deployment())
        return onlineEphemeralProfileRoot() + QStringLiteral("/dashboard_profile.ini");
    return KeyloomUserSettingsFilePath(QLatin1String(kDashboardSettingsOrg),
                                       QLatin1String(kDashboardSettingsApp));
}

// Fills the fields even when it returns false for an incomplete profile;
// onlineResolveStudentSyncIdentity relies on that. Only an unreadable file leaves the result
// blank, and a null pointer is refused.
bool onlineProfileLoad(OnlineStudentProfile *out)
{
    if (out == nullptr)
        return false;
    *out = OnlineStudentProfile();
    bool opened = false;
    const QJsonObject object = onlineProfileReadObject(&opened);
    if (!opened)
        return false;

    const QString storedName = object.value(QStringLiteral("name")).toString().trimmed();
    const QString storedRoll = object.value(QStringLiteral("roll_number")).toString().trimmed();
    const bool prefixed = startsWithRollPrefix(storedRoll);

    out->name = storedName.toUpper();
    out->mobile = object.value(QStringLiteral("mobile")).toString().trimmed();
    out->hwid = object.value(QStringLiteral("hwid")).toString().trimmed();
    out->roll_number = onlineSanitizeRollNumber(storedRoll);
    // With a device id at hand, a number with the old-style prefix or of at most 7 characters
    // after sanitising is replaced by one derived from that id. An empty number has size 0 and is
    // derived too, while an unprefixed one of 8 characters is kept. Without a device id the
    // sanitised number stands.
    if (!out->hwid.isEmpty() && (prefixed || out->roll_number.size() <= 7))
        out->roll_number = onlineRollNumberDisplayFormat(out->hwid);

    const bool complete = !out->name.trimmed().isEmpty() && !out->roll_number.isEmpty();
    // Only a complete profile is written back, because onlineProfilePersist refuses an empty name
    // or roll number. A stored name "Asha" becomes "ASHA" and triggers one rewrite; the next load
    // finds it equal. A failed rewrite does not change the result.
    if (complete && (prefixed || storedRoll != out->roll_number || storedName != out->name))
        onlineProfilePersist(*out);
    return complete;
}

bool onlineProfileExists()
{
    OnlineStudentProfile profile;
    return onlineProfileLoad(&profile);
}

bool onlineProfilePersist(const OnlineStudentProfile &profile)
{
    if (profile.name.trimmed().isEmpty() || profile.roll_number.isEmpty())
        return false;
    // Starting from the current object keeps the token: the read returns it in clear and the write
    // seals it again. Building a new object here would sign the student out.
    QJsonObject object = onlineProfileReadObject();
    object.insert(QStringLiteral("name"), profile.name.trimmed().toUpper());
    object.insert(QStringLiteral("mobile"), profile.mobile.trimmed());
    object.insert(QStringLiteral("hwid"), profile.hwid.trimmed());
    object.insert(QStringLiteral("roll_number"), profile.roll_number);
    return onlineProfileWriteObject(object);
}

bool onlineProfileSaveAuthToken(const QString &token)
{
    // The token is sanitised before the file is touched, so one that sanitises to nothing leaves
    // the saved token in place.
    const QString clean = onlineSanitizeBearerToken(token);
    if (clean.isEmpty())
        return false;
    QJsonObject object = onlineProfileReadObject();
    object.insert(kTokenKey, clean);
    return onlineProfileWriteObject(object);
}

QString onlineProfileLoadAuthToken()
{
    bool opened = false;
    const QJsonObject object = onlineProfileReadObject(&opened);
    if (!opened)
        return QString();
    const QString token = onlineSanitizeBearerToken(object.value(kTokenKey).toString());
    // Writing the unchanged object back is enough to seal a clear token. The outcome is ignored,
    // so the caller gets the token even if the rewrite fails, and the next load tries again.
    if (onlineProfileFileHoldsClearToken())
        onlineProfileWriteObject(object);
    return token;
}

bool onlineProfileClearAuthToken()
{
    bool opened = false;
    QJsonObject object = onlineProfileReadObject(&opened);
    if (!opened)
        return true;
    // A sealed token that no longer opens reads as absent; it goes too.
    if (!object.contains(kTokenKey) && !onlineProfileFileHoldsAnyToken())
        return true;
    object.remove(kTokenKey);
    return onlineProfileWriteObject(object);
}

bool onlineResolveStudentSyncIdentity(OnlineStudentProfile *out)
{
    if (out == nullptr)
        return false;
    *out = OnlineStudentProfile();
    // The result is ignored on purpose of the steps below: a partly filled profile keeps what it
    // has, and each gap is then filled on its own.
    onlineProfileLoad(out);

    // A dashboard name replaces the stored one and is upper-cased like it; the guest name keeps
    // its mixed case.
    const QString dashboardName = onlineLoadDashboardProfileName();
    if (!dashboardName.isEmpty())
        out->name = dashboardName.toUpper();
    else if (out->name.trimmed().isEmpty())
        out->name = QString::fromUtf8(kDefaultDisplayProfileName);

    const QString dashboardMobile = onlineLoadDashboardProfileMobile();
    if (!dashboardMobile.isEmpty())
        out->mobile = dashboardMobile;
    // A stored number that breaks the rule (a file edited by hand) is not
    // sent; it stays stored, and the profile dialog shows it for correction.
    if (!onlineMobileNumberAccepted(out->mobile)) {
        qWarning().noquote() << "[OnlineProfile] stored mobile number breaks the rule; left out of the sync";
        out->mobile.clear();
    }
    // The device id must be settled before the roll number, which is derived from it when the
    // profile has none.
    if (out->hwid.trimmed().isEmpty())
        out->hwid = onlineMachineHwidHex();
    if (out->roll_number.trimmed().isEmpty() && !out->hwid.trimmed().isEmpty())
        out->roll_number = onlineRollNumberDisplayFormat(out->hwid);
    return !out->hwid.trimmed().isEmpty() && !out->roll_number.trimmed().isEmpty() &&
           !out->name.trimmed().isEmpty();
}

// Unlike the sync identity, this returns the dashboard name in the case it was typed; a name from
// the profile arrives upper-cased.
QString onlineResolveDisplayProfileName()
{
    const QString dashboardName = onlineLoadDashboardProfileName();
    if (!dashboardName.isEmpty())
        return dashboardName;
    OnlineStudentProfile profile;
    if (onlineProfileLoad(&profile) && !profile.name.trimmed().isEmpty())
        return profile.name.trimmed();
    return QString::fromUtf8(kDefaultDisplayProfileName);
}

QString onlineResolveDashboardRollNumber()
{
    OnlineStudentProfile profile;
    if (onlineProfileLoad(&profile) && !profile.roll_number.trimmed().isEmpty())
        return profile.roll_number;
    // Reached when the profile is incomplete or unreadable; the number is then derived from this
    // machine's id and is not stored.
    const QString hwid = onlineMachineHwidHex();
    if (!hwid.isEmpty())
        return onlineRollNumberDisplayFormat(hwid);
    return kUnassignedRollNumber;
}

QString onlineLoadDashboardProfileName()
{
    return dashboardValue(kDashboardProfileNameKey);
}

bool onlineSaveDashboardProfileName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    return writeDashboardValues({{kDashboardProfileNameKey, trimmed}});
}

QString onlineLoadDashboardProfileMobile()
{
    return dashboardValue(kDashboardProfileMobileKey);
}

bool onlineSaveDashboardProfileMobile(const QString &mobile)
{
    if (!onlineMobileNumberAccepted(mobile))
        return false;
    return writeDashboardValues({{kDashboardProfileMobileKey, mobile.trimmed()}});
}

bool onlineSaveDashboardProfile(const QString &name, const QString &mobile)
{
    const QString trimmedName = name.trimmed();
    // Both values are checked before anything is written, so a refused mobile number also leaves
    // the name unsaved.
    if (trimmedName.isEmpty() || !onlineMobileNumberAccepted(mobile))
        return false;
    return writeDashboardValues(
        {{kDashboardProfileNameKey, trimmedName}, {kDashboardProfileMobileKey, mobile.trimmed()}});
}

void onlinePurgeEphemeralProfileStorage()
{
    if (!keyloom_is_portable_deployment())
        return;
    const QString root = onlineEphemeralProfileRoot();
    // The empty check must come first: QDir takes an empty path as the current folder, which
    // exists.
    if (!root.isEmpty() && QDir(root).exists())
        KeyloomEraseFolderTree(root.toStdString());
}
