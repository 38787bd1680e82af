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

    bool isValid() const { return error.isEmpty(); }
};

// Makes a new CA named caName and its server certificate in folder.
TestCertificates keyloom_make_test_certificates(const QString &folder, const QString &caName);

// The test CA shared by all test binaries: made once in "test-pki" beside the
// test binary (remade when it is about to expire) and written as
// "bundled_cacert.pem" beside the test binary, where the program looks for
// its trust bundle. Safe when several test processes start at once.
TestCertificates keyloom_shared_test_certificates();
