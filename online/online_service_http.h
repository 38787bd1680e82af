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
// at most 399 (a GET); otherwise *error is the failure text.
bool isSuccessfulHttpResponse(QNetworkReply *reply, const QByteArray &body, QString *error);

// "HTTP <status>: <body start>", "HTTP <status>", the body start without a
// status, else the reply's error string. The body start is its first 800
// bytes as UTF-8 up to a NUL byte, trimmed.
QString formatHttpFailure(QNetworkReply *reply, const QByteArray &body);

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
