#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A certificate authority and a server certificate for 127.0.0.1 signed by
// it, made with the openssl command line for HTTPS tests.
struct TestCertificates
{
    QString error; // empty when the certificates were made and loaded
    QByteArray caPem;
    QSslCertificate caCertificate;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
    QString bundleFolder; // shared CA only: the folder holding its trust bundle

    bool isValid() const { return error.isEmpty(); }
};

// Makes a new CA named caName and its server certificate in folder.
TestCertificates keyloom_make_test_certificates(const QString &folder, const QString &caName);

// The test CA shared by all test binaries: made once in the build's
// "test-pki/authority" (remade when it is about to expire), its trust bundle
// written as "bundled_cacert.pem" in "test-pki/trust", and the TLS set-up of
// this process pointed at that folder in place of the program folder, so
// that nothing of it lies where the program reads its trust. Safe when
// several test processes start at once.
TestCertificates keyloom_shared_test_certificates();

// The shared test CA as the program's start-up would trust it: the TLS set-up
// of this process configured from its bundle, which then holds the CA as its
// only trust anchor. The error says what went wrong when it does not.
TestCertificates keyloom_trusted_test_certificates();
