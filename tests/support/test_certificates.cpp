/*
 * Creates a throwaway authority and a server certificate by running openssl, then reads them back
 * from disk through Qt. The shared set outlives a single run: under a lock file it is loaded,
 * remade when unusable or near its end, and its CA certificate copied into a bundle that the TLS
 * set-up is pointed at. A failed step ends the work and travels to the caller as text in the
 * result's error field.
 */
#include "tests/support/test_certificates.h"
#include "tests/support/test_files.h"

#include "foundation/ssl_trust.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSslConfiguration>

namespace {

const char kSharedCaName[] = "Keyloom Test CA";
const char kServerExtensions[] = "basicConstraints=critical,CA:FALSE\n"
                                 "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                 "extendedKeyUsage=serverAuth\n"
                                 "subjectAltName=IP:127.0.0.1\n";
// Given to both certificates. With the one-day margin in expires_soon(), a shared set is reused
// for about 29 days.
constexpr int kValidDays = 30;

// Runs in `folder`, so the arguments can name their files without a path. An empty string means
// success; otherwise the text names the openssl subcommand and carries its output.
QString run_openssl(const QStringList &arguments, const QString &folder)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    // openssl reports its errors on stderr; merged, they reach the readAll() that builds the error
    // text.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForStarted())
        return QStringLiteral("openssl could not be started");
    openssl.waitForFinished(60000);
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return QStringLiteral("openssl %1 failed: %2")
            .arg(arguments.value(0), QString::fromLocal8Bit(openssl.readAll()));
    return QString();
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing file reads as empty bytes, which give no certificate or a null key, so absent and
// damaged files end in the same error. Each PEM file must hold exactly one certificate.
TestCertificates load_certificates(const QString &folder)
{
    TestCertificates result;
    const QDir dir(folder);
    result.caPem = read_file(dir.filePath(QStringLiteral("ca.pem")));
    const QList<QSslCertificate> ca = QSslCertificate::fromData(result.caPem, QSsl::Pem);
    const QList<QSslCertificate> server =
        QSslCertificate::fromData(read_file(dir.filePath(QStringLiteral("server.pem"))), QSsl::Pem);
    // The algorithm is not detected from the file: QSsl::Ec has to agree with the key type
    // make_files() asks for.
    result.serverKey = QSslKey(read_file(dir.filePath(QStringLiteral("server.key"))), QSsl::Ec, QSsl::Pem);
    if (ca.size() != 1 || server.size() != 1 || result.serverKey.isNull()) {
        result.error = QStringLiteral("test certificates in %1 could not be loaded").arg(folder);
        return result;
    }
    result.caCertificate = ca.first();
    result.serverCertificate = server.first();
    return result;
}

// The order matters: the CA's key and certificate come first, then the server's key and request,
// and last the signing, which needs all of them. Returns an empty string on success.
QString make_files(const QString &folder, const QString &caName)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create %1").arg(folder);
    QFile extensions(QDir(folder).filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write(kServerExtensions) < 0)
        return QStringLiteral("cannot write %1").arg(extensions.fileName());
    extensions.close();

    // Shared by both requests. -nodes leaves the keys unencrypted, so openssl asks for no
    // passphrase and load_certificates() needs none.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QString days = QString::number(kValidDays);
    QString error = run_openssl(
        QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new")}
            << ecKey
            << QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                           QStringLiteral("ca.pem"), QStringLiteral("-days"), days, QStringLiteral("-subj"),
                           QStringLiteral("/CN=") + caName, QStringLiteral("-addext"),
                           QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                           QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
        folder);
    if (!error.isEmpty())
        return error;
    error = run_openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")}
                            << ecKey
                            << QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                           QStringLiteral("-out"), QStringLiteral("server.csr"),
                                           QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                        folder);
    if (!error.isEmpty())
        return error;
    // Issuer and serial together identify a certificate, and a remade shared CA keeps its name, so
    // a random serial keeps old and new server certificates apart. The upper bound is exclusive: 1
    // to 2147483646.
    const QString serial = QString::number(QRandomGenerator::system()->bounded(1, 0x7fffffff));
    return run_openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                        QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-set_serial"),
                        serial, QStringLiteral("-days"), days, QStringLiteral("-extfile"),
                        QStringLiteral("server.ext"), QStringLiteral("-out"), QStringLiteral("server.pem")},
                       folder);
}

// The day in hand keeps a set from running out in the middle of a test run. Whichever certificate
// ends first decides: one with 20 hours left counts as expiring, one with 30 hours does not.
bool expires_soon(const TestCertificates &certificates)
{
    const QDateTime soon = QDateTime::currentDateTimeUtc().addDays(1);
    return certificates.caCertificate.expiryDate() < soon ||
           certificates.serverCertificate.expiryDate() < soon;
}

} // namespace

// Touches neither the process's trust nor bundleFolder, which stays empty. A valid result means Qt
// could load what openssl wrote.
TestCertificates keyloom_make_test_certificates(const QString &folder, const QString &caName)
{
    const QString error = make_files(folder, caName);
    if (!error.isEmpty()) {
        TestCertificates failed;
        failed.error = error;
        return failed;
    }
    return load_certificates(folder);
}

TestCertificates keyloom_shared_test_certificates()
{
    const QDir root(QStringLiteral(KEYLOOM_TEST_PKI_DIR));
    if (!QDir().mkpath(root.path())) {
        TestCertificates failed;
        failed.error = QStringLiteral("cannot create %1").arg(root.path());
        return failed;
    }
    // Held until the function returns, so loading, remaking and writing the bundle are one step to
    // other test processes. One that waited then finds the finished set and reuses it.
    QLockFile lock(root.filePath(QStringLiteral("lock")));
    if (!lock.tryLock(120000)) {
        TestCertificates failed;
        failed.error = QStringLiteral("the test authority's lock could not be taken");
        return failed;
    }

    const QString authority = root.filePath(QStringLiteral("authority"));
    TestCertificates certificates = load_certificates(authority);
    if (!certificates.isValid() || expires_soon(certificates)) {
        // The folder goes as a whole, so no file of the old set can be paired with one of the new.
        QDir(authority).removeRecursively();
        certificates = keyloom_make_test_certificates(authority, QLatin1String(kSharedCaName));
        if (!certificates.isValid())
            return certificates;
    }

    // The trust folder stands in for the program folder and holds the
    // bundle only, never a key.
    certificates.bundleFolder = root.filePath(QStringLiteral("trust"));
    const QString bundle = QDir(certificates.bundleFolder).filePath(QStringLiteral("bundled_cacert.pem"));
    // Rewritten only when the bytes differ, as after a remake, so processes sharing a current
    // bundle leave it alone. QSaveFile puts the new file in place at commit(), so a reader meets
    // the old bundle or the new one, never half of one.
    if (read_file(bundle) != certificates.caPem) {
        QDir().mkpath(certificates.bundleFolder);
        QSaveFile file(bundle);
        if (!file.open(QIODevice::WriteOnly) || file.write(certificates.caPem) < 0 || !file.commit()) {
            certificates.error = QStringLiteral("cannot write %1").arg(bundle);
            return certificates;
        }
    }
    // The setting belongs to this process, so it is made even when every file was reused.
    ssl_trust_test_seams::setBundleFolder(certificates.bundleFolder);
    return certificates;
}

TestCertificates keyloom_trusted_test_certificates()
{
    TestCertificates certificates = keyloom_shared_test_certificates();
    if (!certificates.isValid())
        return certificates;
    // Has to follow the call above, which points the set-up at the test bundle's folder.
    keyloomConfigureOsIndependentSsl();
    // Looks at the resulting default configuration itself, so a set-up that did not take the CA
    // shows up here as an error and not later as a failed handshake.
    if (!QSslConfiguration::defaultConfiguration().caCertificates().contains(certificates.caCertificate))
        certificates.error = QStringLiteral("the TLS set-up does not trust the test authority");
    return certificates;
}
