#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class QNetworkReply;

// Request and reply conventions shared by every request of the online
// service client, and the tolerant JSON readers of its replies.

// What a failed request met, for the words the student reads.
enum class OnlineFailureKind {
    None,                 // no failure, or one of the program's own (no identity, no exam)
    Connection,           // no answer: no network, connection refused, host not found, time-out
    UntrustedCertificate, // the service's certificate is not trusted: the connection may be intercepted
    Refused,              // the service answered with an error status
    UnusableAnswer,       // an answer that cannot be used: too large, not JSON, wrong types
    NoService,            // no service is set: its address names no host one may ask (nothing was sent)
};

// An answer is read only up to this size: one larger is cut off and fails.
inline constexpr qint64 kMaxOnlineReplyBytes = 4 * 1024 * 1024;

// Ends the reply as soon as it has brought more than kMaxOnlineReplyBytes;
// isSuccessfulHttpResponse then reports it. Returns the reply.
QNetworkReply *capOnlineReply(QNetworkReply *reply);
// True when capOnlineReply ended the reply; the failure text that says so.
bool onlineReplyWasCutOff(QNetworkReply *reply);
QString onlineReplyCutOffError();

// Endpoint address: the API base followed by the path ("/students/sync").
QUrl onlineEndpointUrl(const char *path);

// POST with a JSON body: the TLS set-up, the transfer time-out and no
// redirect followed (its answer is handled like any other).
QNetworkRequest makeJsonPostRequest(const QUrl &url);

// GET carrying the sanitised bearer token. Redirects are followed only to
// the same scheme, host and port, so that the token never leaves the
// service's origin.
QNetworkRequest makeAuthorizedGetRequest(const QUrl &url, const QString &token);

// True for a reply without a network error whose status is 2xx (a POST) or
// at most 399 (a GET); otherwise *error is the failure text and *kind what
// it was. An answer cut off by capOnlineReply, and a certificate that is
// not trusted, say so.
bool isSuccessfulHttpResponse(QNetworkReply *reply, const QByteArray &body, QString *error,
                              OnlineFailureKind *kind = nullptr);

// "HTTP <status>: <body text>", "HTTP <status>", the body text without a
// status, else the reply's error string. The body text is the service's
// message when the body is a JSON object with a "message" or "error" text,
// else its first 800 bytes as UTF-8 up to a NUL byte, trimmed.
QString formatHttpFailure(QNetworkReply *reply, const QByteArray &body);

// The sentence that tells the student what failed (empty for None).
QString onlineFailureExplanation(OnlineFailureKind kind);

int httpStatusOf(QNetworkReply *reply);

// The body's JSON object. An empty body gives an empty object without an
// error; anything else but an object sets *error ("JSON parse error (...)"
// or "expected JSON object in response", with ": " and the first 200 bytes).
QJsonObject parseJsonObjectFromBody(const QByteArray &body, QString *error);

bool jsonValuePresent(const QJsonValue &value);
// The value of the first key whose value is present (not undefined, not
// null); a null value when none is.
QJsonValue firstPresentValue(const QJsonObject &object, const QStringList &keys);
// The value as a variant with every number a double (a JSON integer
// included), null for an absent value; arrays and objects as Qt converts them.
QVariant jsonValueToVariant(const QJsonValue &value);
// A whole number that fits an int, or a string holding a decimal int; else 0.
int jsonValueToInt(const QJsonValue &value);
