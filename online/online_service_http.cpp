/*
 * Builds the requests of the service client and turns finished replies into a verdict, a failure
 * text and plain JSON values. A caller makes an address and a request, passes the started reply
 * through the size cap, and later hands the reply and the body it has read to the success check
 * before parsing. The cap and the check share a property set on the reply, which tells an abort
 * for size from other network errors. The JSON readers at the end give neutral values instead of
 * reporting errors.
 */
#include "online/online_service_http.h"

#include "foundation/ssl_trust.h"
#include "online/online_identity.h"
#include "online/online_service_config.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkReply>

namespace {

const char kCutOffProperty[] = "keyloomReplyCutOff";

QString bodyStart(const QByteArray &body, int bytes)
{
    // The cut is made in bytes before decoding, so a multi-byte character split at the limit ends
    // up as a replacement character.
    QByteArray head = body.left(bytes);
    const int nul = head.indexOf('\0');
    if (nul >= 0)
        head.truncate(nul);
    return QString::fromUtf8(head).trimmed();
}

// The service's own words in an error body: a JSON object's "message" or
// "error" text. Empty when the body holds none.
QString serviceMessage(const QByteArray &body)
{
    // A body that is not JSON, or is an array, gives an empty object here; both lookups then miss
    // and the caller falls back to the raw text.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    for (const char *key : {"message", "error"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed().left(800);
    }
    return QString();
}

void applyCommon(QNetworkRequest *request)
{
    request->setRawHeader("Accept", "application/json");
    // Qt counts this time-out from the last progress, not from the start, so a slow transfer that
    // keeps moving may last longer.
    request->setTransferTimeout(onlineTransferTimeoutMs());
    keyloomApplySslConfiguration(request);
}

} // namespace

QUrl onlineEndpointUrl(const char *path)
{
    // The path is appended as text and needs its leading slash. Resolving "/students/sync" as a
    // relative URL would instead replace the base's own /api/v1.
    return QUrl(QString::fromUtf8(onlineApiBaseUrl() + path), QUrl::TolerantMode);
}

QNetworkRequest makeJsonPostRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    applyCommon(&request);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkRequest makeAuthorizedGetRequest(const QUrl &url, const QString &token)
{
    const QString clean = onlineSanitizeBearerToken(token);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    applyCommon(&request);
    request.setRawHeader("Authorization", "Bearer " + clean.toLatin1());
    // Qt sends the Authorization header again after a redirect: only the
    // service's own origin may receive it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QNetworkReply *capOnlineReply(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxOnlineReplyBytes && !reply->property(kCutOffProperty).toBool()) {
            // The mark must be set before abort(), which emits finished() at once: a handler
            // running inside that call already has to see why the reply ended. Exactly 4194304
            // bytes still pass; one more is cut off.
            reply->setProperty(kCutOffProperty, true);
            reply->abort();
        }
    });
    return reply;
}

bool onlineReplyWasCutOff(QNetworkReply *reply)
{
    return reply != nullptr && reply->property(kCutOffProperty).toBool();
}

QString onlineReplyCutOffError()
{
    return QStringLiteral("the answer is larger than %1 bytes").arg(kMaxOnlineReplyBytes);
}

int httpStatusOf(QNetworkReply *reply)
{
    return reply == nullptr ? 0 : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccessfulHttpResponse(QNetworkReply *reply, const QByteArray &body, QString *error,
                              OnlineFailureKind *kind)
{
    OnlineFailureKind failure = OnlineFailureKind::None;
    // Captures failure by reference, so each branch sets the kind before calling it. On success
    // neither *error nor *kind is written, so callers must pass an empty error string if they test
    // it afterwards.
    const auto fail = [&](const QString &text) {
        if (error != nullptr)
            *error = text;
        if (kind != nullptr)
            *kind = failure;
        return false;
    };
    if (reply == nullptr)
        return fail(QStringLiteral("null network reply"));
    // Comes before the status checks because an aborted reply may already carry status 200 and
    // would otherwise be reported as a refusal.
    if (onlineReplyWasCutOff(reply)) {
        failure = OnlineFailureKind::UnusableAnswer;
        return fail(onlineReplyCutOffError());
    }
    const int status = httpStatusOf(reply);
    // A POST that was answered with a redirect was not carried out: its
    // redirect is never followed, so only a 2xx answer counts.
    const bool post = reply->operation() == QNetworkAccessManager::PostOperation;
    const bool statusOk = post ? (status >= 200 && status <= 299) : status <= 399;
    if (reply->error() == QNetworkReply::NoError && statusOk)
        return true;
    if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
        failure = OnlineFailureKind::UntrustedCertificate;
        return fail(
            QStringLiteral("the service's certificate is not trusted (%1)").arg(reply->errorString()));
    }
    // A status above 0 means an answer arrived: a POST answered with 302 and no network error is
    // therefore Refused, while status 0 counts as Connection.
    failure = status > 0 ? OnlineFailureKind::Refused : OnlineFailureKind::Connection;
    return fail(formatHttpFailure(reply, body));
}

QString formatHttpFailure(QNetworkReply *reply, const QByteArray &body)
{
    const int status = httpStatusOf(reply);
    QString text = serviceMessage(body);
    if (text.isEmpty())
        text = bodyStart(body, 800);
    if (status <= 0) {
        if (!text.isEmpty())
            return text;
        return reply == nullptr ? QString() : reply->errorString();
    }
    if (!text.isEmpty())
        return QStringLiteral("HTTP %1: %2").arg(status).arg(text);
    return QStringLiteral("HTTP %1").arg(status);
}

QJsonObject parseJsonObjectFromBody(const QByteArray &body, QString *error)
{
    // White space alone also counts as empty; fromJson() would report it as a parse error.
    if (body.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        return document.object();
    if (error != nullptr) {
        *error = parseError.error != QJsonParseError::NoError
                     ? QStringLiteral("JSON parse error (%1)").arg(parseError.errorString())
                     : QStringLiteral("expected JSON object in response");
        const QString snippet = bodyStart(body, 200);
        if (!snippet.isEmpty())
            *error += QStringLiteral(": ") + snippet;
    }
    return QJsonObject();
}

QString onlineFailureExplanation(OnlineFailureKind kind)
{
    // Without a default case, a compiler that checks enum switches can point out a kind added
    // without its sentence.
    switch (kind) {
    case OnlineFailureKind::None:
        break;
    case OnlineFailureKind::Connection:
        return QStringLiteral("Keyloom could not reach the online service.");
    case OnlineFailureKind::UntrustedCertificate:
        return QStringLiteral("The online service's certificate is not trusted, so Keyloom did not connect: "
                              "the connection may be intercepted. Try another network.");
    case OnlineFailureKind::Refused:
        return QStringLiteral("The online service refused the request.");
    case OnlineFailureKind::UnusableAnswer:
        return QStringLiteral("The online service sent an answer Keyloom cannot use.");
    case OnlineFailureKind::NoService:
        return QStringLiteral(
            "No online service is set for this copy of Keyloom, so online live tests cannot be used.");
    }
    return QString();
}

bool jsonValuePresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

QJsonValue firstPresentValue(const QJsonObject &object, const QStringList &keys)
{
    // Key order is precedence, and presence alone decides: an empty string under the first key is
    // returned even when the second key holds text.
    for (const QString &key : keys) {
        const QJsonValue value = object.value(key);
        if (jsonValuePresent(value))
            return value;
    }
    return QJsonValue(QJsonValue::Null);
}

int jsonValueToInt(const QJsonValue &value)
{
    // Fractions are not rounded: 3.5 gives 0, as does the string "3.5", while " 42 " gives 42. A
    // caller cannot tell a real 0 from a value that did not convert.
    if (value.isDouble())
        return value.toInt(0);
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok, 10);
        return ok ? number : 0;
    }
    return 0;
}

QVariant jsonValueToVariant(const QJsonValue &value)
{
    if (!jsonValuePresent(value))
        return QVariant();
    if (value.isDouble())
        return QVariant(value.toDouble());
    return value.toVariant();
}
