#pragma once

// Shared by the update tests: captured diagnostic lines, a private home
// folder, the local HTTPS service with its trust set up, and waiting helpers.

#include "foundation/ssl_trust.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_https_server.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace update_test {

inline QMutex &messageMutex()
{
    static QMutex mutex;
    return mutex;
}

inline QStringList &messages()
{
    static QStringList list;
    return list;
}

inline void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&messageMutex());
    messages() << message;
}

inline void installMessageCapture()
{
    qInstallMessageHandler(captureMessage);
}

inline void clearMessages()
{
    QMutexLocker lock(&messageMutex());
    messages().clear();
}

// The captured lines that contain text.
inline QStringList messagesWith(const QString &text)
{
    QMutexLocker lock(&messageMutex());
    QStringList found;
    for (const QString &line : messages())
        if (line.contains(text))
            found << line;
    return found;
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
