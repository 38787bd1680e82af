#pragma once

// Shared by the update tests: captured diagnostic lines, a private home
// folder, the local HTTPS service with its trust set up, and waiting helpers.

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

// Points every data folder of the program into folder, as an installed
// copy (a portable one would share the folder beside the test binaries).
inline void useHome(const QString &folder)
{
    qputenv("KEYLOOM_INSTALLED", "1");
    qputenv("HOME", QFile::encodeName(folder));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder + QStringLiteral("/state")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder + QStringLiteral("/runtime")));
    QDir().mkpath(folder + QStringLiteral("/runtime"));
    QFile::setPermissions(folder + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
