/*
 * Asks the update service for the newest version over HTTP and turns its JSON answer into a
 * DashboardUpdateInfo. requestDashboardUpdateCheck settles the base address, sends one GET with a
 * capped answer and returns at once; handleReply later sorts out failures in order (too large,
 * network, status) before the body is parsed. Failures reach the callback as well as successes,
 * from the event loop, with errorMessage set. There is no callback when an argument is null or
 * once the parent is gone. The version and address checks are shared between the parser and
 * outside callers.
 */
#include "home/update_check_client.h"

#include "foundation/service_address.h"
#include "home/update_endpoints.h"
#include "online/online_service_http.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVariant>

namespace {

constexpr int kTransferTimeoutMs = 30000;
constexpr int kErrorBodyBytes = 256;

// The API base, or an empty text (with errorMessage set) when it names no
// service (no request is made for one), or when the environment names one
// that is not https: a forged service must not be able to set or release
// the mandatory lock.
QString resolveApiBaseUrl(QString *errorMessage)
{
    const QByteArray raw = qgetenv("KL_API_BASE_URL");
    QString base = QString::fromLatin1(kDefaultApiBaseUrl);
    if (!raw.isEmpty()) {
        // Trailing slashes go because the caller appends "/check-update": "api//" becomes "api",
        // which gives a single slash. A value of nothing but blanks or slashes ends up as an empty
        // base, not as the default.
        base = QString::fromUtf8(raw).trimmed();
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        logUpdateCheck(QStringLiteral("api_base_url"), QStringLiteral("env=%1").arg(base));
    }
    if (!keyloomServiceAddressIsSet(QUrl(base, QUrl::TolerantMode))) {
        *errorMessage = QStringLiteral("no update service is set");
        logUpdateCheck(QStringLiteral("no_service"), QStringLiteral("base=%1").arg(base));
        return QString();
    }
    // Applies to the environment's value alone; the built-in default does not pass through this
    // test.
    if (!raw.isEmpty() && !keyloomIsHttpsAddress(QUrl(base, QUrl::StrictMode))) {
        *errorMessage = QStringLiteral("api_base_url_not_https");
        logUpdateCheck(QStringLiteral("api_base_url_refused"), QStringLiteral("env=%1").arg(base));
        return QString();
    }
    return base;
}

QNetworkRequest makeUpdateCheckGetRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Keyloom/") + QLatin1String(kKeyloomAppVersion));
    // Qt counts this time from the last bytes moved, so a slow answer that keeps arriving may take
    // longer than 30 seconds in all.
    request.setTransferTimeout(kTransferTimeoutMs);
    // Redirects are followed, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// Takes the fields either from a "data" object or from the top level. Once a non-empty "data" is
// found, fields beside it are not seen; an empty one counts as absent.
QJsonObject unwrapPayloadRoot(const QJsonObject &root)
{
    const QJsonValue data = root.value(QStringLiteral("data"));
    if (data.isObject() && !data.toObject().isEmpty())
        return data.toObject();
    return root;
}

// A missing key and a false value both return false; present tells them apart. Scalars are
// converted by QVariant's rules, so 1 and "yes" are true, while 0, "0", "false" and an empty text
// are false.
bool readBoolField(const QJsonObject &object, const char *key, bool *present)
{
    const QString name = QLatin1String(key);
    const bool has = object.contains(name);
    if (present != nullptr)
        *present = has;
    if (!has)
        return false;
    const QJsonValue value = object.value(name);
    if (value.isArray() || value.isObject())
        return false;
    return value.toVariant().toBool();
}

// A value that is not a string, such as the number 2, gives an empty text and so counts as
// missing.
QString readTextField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString().trimmed() : QString();
}

// Whitespace anywhere (a line break, a tab, a blank inside), control
// characters, and format characters such as direction overrides, which
// reorder what is shown.
bool hasWhitespaceOrControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

// All or nothing: "v1.2-3" gives {1, 2, 3}, but "1.2.0-beta" gives an empty list because "beta" is
// no number, as does a part too large for an int. Empty pieces are skipped, so "1..2" gives {1,
// 2}.
QList<int> parseVersionParts(const QString &text)
{
    QString version = text.trimmed();
    if (version.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        version = version.mid(1).trimmed();
    if (version.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[.\\-_]"));
    QList<int> parts;
    for (const QString &piece : version.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = piece.toInt(&ok, 10);
        if (!ok)
            return {};
        parts << number;
    }
    return parts;
}

DashboardUpdateInfo parseUpdateCheckPayload(const QByteArray &body, int httpStatus)
{
    DashboardUpdateInfo info;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not a JSON object");
        info.errorMessage = QStringLiteral("json_parse_failed: %1").arg(reason);
        logUpdateCheck(QStringLiteral("parse_fail"), info.errorMessage);
        return info;
    }
    // Set as soon as the body is a JSON object, and it stays true when fields turn out to be
    // missing; handleReply uses it to log the two failures differently.
    info.jsonOk = true;
    const QJsonObject payload = unwrapPayloadRoot(document.object());
    info.latestVersion = readTextField(payload, "latest_version");
    info.downloadUrl = readTextField(payload, "download_url");
    // Refused texts are logged by their length: one may be megabytes long.
    if (!info.latestVersion.isEmpty() && !isUsableUpdateVersionText(info.latestVersion)) {
        // A refused text is cleared and from here on counts as one the service never sent; the
        // other fields are still used.
        logUpdateCheck(QStringLiteral("latest_version_refused"),
                       QStringLiteral("chars=%1").arg(info.latestVersion.size()));
        info.latestVersion.clear();
    }
    if (!info.downloadUrl.isEmpty() && !isUsableUpdateAddress(info.downloadUrl)) {
        logUpdateCheck(QStringLiteral("download_url_refused"),
                       QStringLiteral("chars=%1").arg(info.downloadUrl.size()));
        info.downloadUrl.clear();
    }
    bool mandatoryPresent = false;
    info.isMandatoryUpdate = readBoolField(payload, "is_mandatory_update", &mandatoryPresent);
    // A missing key must not pass for a false one, so this needs the key to be there.
    info.mandatoryExplicitlyFalse = mandatoryPresent && !info.isMandatoryUpdate;
    bool availablePresent = false;
    const bool available = readBoolField(payload, "is_update_available", &availablePresent);
    info.showSoftUpdatePopup = readBoolField(payload, "show_soft_update_popup", nullptr);
    // The service's own word wins when it is given, even against the version numbers. Without it
    // the versions decide: a program at 1.3.9 has an update when the latest is 1.4.0.
    if (availablePresent)
        info.isUpdateAvailable = available;
    else
        info.isUpdateAvailable = !info.latestVersion.isEmpty() &&
                                 isAppVersionOlderThan(QLatin1String(kKeyloomAppVersion), info.latestVersion);
    logUpdateCheck(QStringLiteral("parsed"),
                   QStringLiteral("latest=%1 mandatory=%2 update_avail=%3 show_soft_popup=%4 url=%5 http=%6")
                       .arg(info.latestVersion)
                       .arg(info.isMandatoryUpdate ? 1 : 0)
                       .arg(info.isUpdateAvailable ? 1 : 0)
                       .arg(info.showSoftUpdatePopup ? 1 : 0)
                       .arg(info.downloadUrl)
                       .arg(httpStatus));
    // An answer about the mandatory update, either way, is enough by itself; without one, both
    // texts are needed. So ok may be true while latestVersion or downloadUrl is empty, and a user
    // of either must check it.
    info.ok = info.isMandatoryUpdate || info.mandatoryExplicitlyFalse ||
              (!info.latestVersion.isEmpty() && !info.downloadUrl.isEmpty());
    if (!info.ok) {
        info.errorMessage = QStringLiteral("missing latest_version or download_url");
        logUpdateCheck(QStringLiteral("parse_incomplete"), info.errorMessage);
    }
    return info;
}

void handleReply(QNetworkReply *reply, const QPointer<QObject> &parent,
                 const std::function<void(const DashboardUpdateInfo &)> &callback)
{
    // Deletion waits until control is back in the event loop, so the reply can still be read
    // below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The callback is not called once the parent is gone.
    if (parent.isNull()) {
        logUpdateCheck(QStringLiteral("request_finished_orphan_parent"));
        return;
    }
    DashboardUpdateInfo info;
    // Asked before error(), so that an answer cut off for its size is reported as such, whatever
    // error the reply also carries.
    if (onlineReplyWasCutOff(reply)) {
        info.errorMessage = onlineReplyCutOffError();
        logUpdateCheck(QStringLiteral("answer_too_large"), info.errorMessage);
        callback(info);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        info.errorMessage = reply->errorString();
        logUpdateCheck(QStringLiteral("network_error"),
                       QStringLiteral("err=%1 http=%2").arg(info.errorMessage).arg(status));
        callback(info);
        return;
    }
    const QByteArray body = reply->readAll();
    // Qt already reports statuses from 400 up as errors above, so this catches others outside 2xx,
    // such as 304. Status 0 means the reply carried no HTTP status, and its body is parsed.
    if (status != 0 && (status < 200 || status > 299)) {
        info.errorMessage = QStringLiteral("http_status_%1 body=%2")
                                .arg(status)
                                .arg(QString::fromUtf8(body.left(kErrorBodyBytes)));
        logUpdateCheck(QStringLiteral("http_error"), info.errorMessage);
        callback(info);
        return;
    }
    info = parseUpdateCheckPayload(body, status);
    // Set after parsing because the parser returns a fresh record. The failure branches above
    // leave httpStatus at its default.
    info.httpStatus = status;
    if (info.ok)
        logUpdateCheck(QStringLiteral("response_ok"), QStringLiteral("mandatory=%1 update_avail=%2 http=%3")
                                                          .arg(info.isMandatoryUpdate ? 1 : 0)
                                                          .arg(info.isUpdateAvailable ? 1 : 0)
                                                          .arg(status));
    else if (info.jsonOk)
        logUpdateCheck(QStringLiteral("response_handled"),
                       QStringLiteral("json_ok networkOk=0 err=%1").arg(info.errorMessage));
    else
        logUpdateCheck(QStringLiteral("response_handled"), QStringLiteral("json_ok=0 http=%1").arg(status));
    callback(info);
}

} // namespace

void logUpdateCheck(const QString &stage, const QString &detail)
{
    // Both texts go in through one arg call, so a percent sequence inside detail, such as %20 in
    // an address, is not taken for a placeholder.
    if (detail.isEmpty())
        qWarning().noquote() << QStringLiteral("[UPDATE_CHECK] stage=%1").arg(stage);
    else
        qWarning().noquote() << QStringLiteral("[UPDATE_CHECK] stage=%1 %2").arg(stage, detail);
}

// An empty text passes, so callers test for that themselves. The text need not be numeric either:
// "beta" passes here, though it can't be compared.
bool isUsableUpdateVersionText(const QString &text)
{
    const QString version = text.trimmed();
    return version.size() <= kMaxUpdateVersionChars && !hasWhitespaceOrControl(version);
}

bool isUsableUpdateAddress(const QString &text)
{
    const QString address = text.trimmed();
    // Checked on the text before it is parsed, since a tolerant parse would encode a blank inside
    // instead of rejecting it.
    if (address.size() > kMaxUpdateAddressChars || hasWhitespaceOrControl(address))
        return false;
    const QUrl url(address, QUrl::TolerantMode);
    // An "@" in the authority, with or without a user name, puts the host
    // the student reads first somewhere other than where the address leads.
    return keyloomIsHttpsAddress(url) && !url.authority().contains(QLatin1Char('@'));
}

// No dot is required: "7" passes, "1.x" does not.
bool isDottedVersion(const QString &text)
{
    return !parseVersionParts(text).isEmpty();
}

// False also when either text can't be read as a version, so an unreadable one never announces an
// update.
bool isAppVersionOlderThan(const QString &current, const QString &latest)
{
    const QList<int> a = parseVersionParts(current);
    const QList<int> b = parseVersionParts(latest);
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Parts compare as numbers, the first difference deciding: 1.9 is older than 1.10. Missing
    // parts count as 0, so 1.2 and 1.2.0 are equal.
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const int left = a.value(i, 0);
        const int right = b.value(i, 0);
        if (left != right)
            return left < right;
    }
    return false;
}

void requestDashboardUpdateCheck(QObject *parent,
                                 const std::function<void(const DashboardUpdateInfo &)> &callback)
{
    if (parent == nullptr || !callback) {
        logUpdateCheck(QStringLiteral("request_aborted"), QStringLiteral("null parent or callback"));
        return;
    }
    // The callback never runs inside this call, so a caller can finish its own setup first. With
    // parent as the timer's context, the report is dropped if parent is destroyed before it fires.
    QString refusal;
    const QString base = resolveApiBaseUrl(&refusal);
    if (base.isEmpty()) {
        // Reported like any failed check, from the event loop as a reply would be.
        QTimer::singleShot(0, parent, [callback, refusal] {
            DashboardUpdateInfo info;
            info.errorMessage = refusal;
            callback(info);
        });
        return;
    }
    // The parent owns the manager and the manager owns the reply, so destroying the parent ends a
    // request still under way. The parent must live in the calling thread.
    auto *manager = new QNetworkAccessManager(parent);
    const QUrl url(base + QStringLiteral("/check-update"), QUrl::TolerantMode);
    logUpdateCheck(QStringLiteral("request_start"), url.toString());
    // Read up to the size of every other service answer; a larger one is cut off as it arrives.
    QNetworkReply *reply = capOnlineReply(manager->get(makeUpdateCheckGetRequest(url)));
    // The reply finishes after this function has returned, so the lambda holds its own copy of the
    // callback, not the caller's reference. Using parent as the context also drops the connection
    // with it.
    const QPointer<QObject> guard(parent);
    const std::function<void(const DashboardUpdateInfo &)> ownCallback = callback;
    QObject::connect(reply, &QNetworkReply::finished, parent,
                     [reply, guard, ownCallback] { handleReply(reply, guard, ownCallback); });
}
