#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The program's version, shown in the home screen's sidebar and compared
// with the update service's latest version.
constexpr char kKeyloomAppVersion[] = "5.55";

// The update service's answer to one check.
struct DashboardUpdateInfo
{
    bool isUpdateAvailable = false;
    bool showSoftUpdatePopup = false;
    bool isMandatoryUpdate = false;
    bool mandatoryExplicitlyFalse = false; // "is_mandatory_update" present and false
    bool jsonOk = false;                   // the body was a JSON object
    QString latestVersion;
    QString downloadUrl; // https only; any other address reads as empty
    bool ok = false;     // usable: mandatory, explicitly not mandatory, or both texts given
    int httpStatus = 0;
    QString errorMessage; // empty on success
};

// Asks the update service (GET <API base>/check-update) and calls callback
// once on the GUI thread with the answer, unless parent is gone by then.
// KL_API_BASE_URL replaces the built-in API base for this request; it must
// be https, otherwise the check fails without a request. A base that names
// no service (no host, or one under ".invalid") fails at once without a
// request. The answer is read up to the size of every other service answer;
// a larger one is an unusable answer.
void requestDashboardUpdateCheck(QObject *parent,
                                 const std::function<void(const DashboardUpdateInfo &)> &callback);

// True when current is an older dotted version than latest; false when
// either does not parse ("5.56-beta", "").
bool isAppVersionOlderThan(const QString &current, const QString &latest);

// True when text reads as a dotted version ("5.56", "v5.55.1"); false for
// "", "5.56-beta" or a part too large for a number.
bool isDottedVersion(const QString &text);

// One warning line "[UPDATE_CHECK] stage=<stage> <detail>".
void logUpdateCheck(const QString &stage, const QString &detail = QString());
