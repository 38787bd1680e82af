#pragma once

// Shared by the update tests: captured diagnostic lines, the local HTTPS
// service with its trust set up, and waiting helpers.

#include "foundation/ssl_trust.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_https_server.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace update_test {

// The diagnostic lines of the run from installMessageCapture() on.
inline std::unique_ptr<MessageCapture> &messageCapture()
{
    static std::unique_ptr<MessageCapture> capture;
    return capture;
}

inline void installMessageCapture()
{
    if (!messageCapture())
        messageCapture() = std::make_unique<MessageCapture>();
}

inline void clearMessages()
{
    messageCapture()->clear();
}

// The captured lines that contain text.
inline QStringList messagesWith(const QString &text)
{
    return messageCapture()->linesWith(text);
}

// The shared test CA trusted by the process, as the program's start-up would.
inline bool trustTestCertificates(TestCertificates *out)
{
    *out = keyloom_shared_test_certificates();
    if (!out->isValid())
        return false;
    keyloomConfigureOsIndependentSsl();
    return QSslConfiguration::defaultConfiguration().caCertificates().contains(out->caCertificate);
}

inline TestHttpReply reply(int status, const QByteArray &body,
                           const QByteArray &contentType = QByteArrayLiteral("application/json"))
{
    TestHttpReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

} // namespace update_test
