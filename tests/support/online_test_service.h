#pragma once

// The online client of this process set up against a local HTTPS test
// service, as the program's own start-up sets it up against the real one.

#include "online/online_service_config.h"
#include "tests/support/online_test_student.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_https_server.h"

#include <QString>

#include <memory>

// Once per test case: the shared test authority trusted and the test
// machine's identity in use. The error says what failed.
inline TestCertificates prepareOnlineClient()
{
    const TestCertificates certificates = keyloom_trusted_test_certificates();
    useTestMachineIdentity();
    return certificates;
}

// A service listening on 127.0.0.1 with the shared test certificates, the
// client's service address pointed at its "/api/v1"; null when it could not
// listen or the address was refused.
inline std::unique_ptr<TestHttpsServer> startOnlineTestService(const TestCertificates &certificates)
{
    auto server = std::make_unique<TestHttpsServer>(certificates);
    if (!server->listenLocally() ||
        !onlineSetApiBaseUrlForTesting(server->url(QStringLiteral("/api/v1")).toEncoded()))
        return nullptr;
    return server;
}
