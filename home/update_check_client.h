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
    QString latestVersion;                 // passes isUsableUpdateVersionText, else empty
    QString downloadUrl;                   // passes isUsableUpdateAddress, else empty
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

// What an update answer's texts may be, asked wherever one is taken: from an
// answer, from a stored lock, and from a lock imported from the old settings.
// Beyond these a text cannot be what the service means (a version of a
// megabyte, an address that names another host behind user information,
// "https://keyloom.example@other.example/", or carries a line break), and it
// would be shown to the student or handed to the browser; it reads as empty
// instead, so it neither sets a lock nor is shown.
constexpr int kMaxUpdateVersionChars = 64;
constexpr int kMaxUpdateAddressChars = 2048;
// Trimmed: at most 64 characters, none of them whitespace or a control or
// format character.
bool isUsableUpdateVersionText(const QString &text);
// Trimmed: at most 2,048 characters, none of them whitespace or a control
// or format character; an https address (keyloomIsHttpsAddress) without
// user information.
bool isUsableUpdateAddress(const QString &text);

// True when current is an older dotted version than latest; false when
// either does not parse ("5.56-beta", "").
bool isAppVersionOlderThan(const QString &current, const QString &latest);

// True when text reads as a dotted version ("5.56", "v5.55.1"); false for
// "", "5.56-beta" or a part too large for a number.
bool isDottedVersion(const QString &text);

// One warning line "[UPDATE_CHECK] stage=<stage> <detail>".
void logUpdateCheck(const QString &stage, const QString &detail = QString());
