#pragma once

// Shared by the update tests: captured diagnostic lines, and the private home
// and local HTTPS update service they run against.

#include "tests/support/message_capture.h"
#include "tests/support/private_home.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_https_server.h"

#include <QCoreApplication>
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

// Where an update test runs, set up before any of the program's code runs:
// the process's home made private in home (see use_private_home), and the
// update service, a local HTTPS server on 127.0.0.1 that the process trusts
// as the program's start-up would, owned by parent. Null, with a warning
// saying why, when any of it could not be set up.
inline TestHttpsServer *startUpdateService(const QTemporaryDir &home, QObject *parent)
{
    if (!home.isValid() || !use_private_home(home.path())) {
        qWarning("no private home folder");
        return nullptr;
    }
    const TestCertificates certificates = keyloom_trusted_test_certificates();
    if (!certificates.isValid()) {
        qWarning("%s", qPrintable(certificates.error));
        return nullptr;
    }
    auto *server = new TestHttpsServer(certificates, parent);
    if (!server->listenLocally()) {
        qWarning("the update service cannot listen");
        delete server;
        return nullptr;
    }
    return server;
}

} // namespace update_test
