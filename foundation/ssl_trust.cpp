/*
 * Loads a PEM bundle of certificate authorities and makes it the trust of Qt's default TLS
 * configuration. The candidate paths are tried in order, the bytes found are parsed, and the
 * default is replaced only if at least one certificate came out. Requests are given whatever
 * default is current, so the configuring call has to come before requests are prepared. A test's
 * folder likewise has to be set before that call.
 */
#include "foundation/ssl_trust.h"

#include "platform/program_folder.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>

namespace {

const char kBundleName[] = "bundled_cacert.pem";

// Set by tests only; empty in the program.
QString &bundleFolderOverride()
{
    static QString folder;
    return folder;
}

// The program folder comes from the executable itself: before the
// application object exists Qt answers an empty folder, which would make the
// working folder's files trusted.
QStringList bundle_candidates()
{
    const QString folder = bundleFolderOverride().isEmpty() ? QString::fromStdString(KeyloomProgramFolder())
                                                            : bundleFolderOverride();
    // QDir takes an empty path as the current directory, so an unknown folder has to give no
    // candidates at all.
    if (folder.isEmpty())
        return {};
    const QDir programFolder(folder);
    return {programFolder.filePath(QStringLiteral("ssl/") + QLatin1String(kBundleName)),
            programFolder.filePath(QLatin1String(kBundleName))};
}

// The first candidate that yields bytes wins, whether or not they hold
// certificates: a damaged bundle is reported, not passed over.
QByteArray loadBundledCaPem()
{
    for (const QString &path : bundle_candidates()) {
        QFile file(path);
        // A missing, unreadable or empty file leads on to the next candidate: an empty
        // "ssl/bundled_cacert.pem" still lets the file directly in the folder be used.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty())
            return bytes;
    }
    return QByteArray();
}

} // namespace

void keyloomConfigureOsIndependentSsl()
{
    // Empty bytes and bytes without a PEM certificate both give an empty list, so a missing and a
    // damaged bundle end in the same warning.
    const QList<QSslCertificate> authorities = QSslCertificate::fromData(loadBundledCaPem(), QSsl::Pem);
    if (authorities.isEmpty()) {
        qWarning().noquote() << QStringLiteral("[SSL_TRUST] stage=load_bundled_cacert result=failed "
                                               "path_hint=ssl/bundled_cacert.pem beside executable");
        // The default configuration stays as it was; an empty list of authorities is not
        // installed.
        return;
    }
    // Starting from the current default keeps its other settings. setCaCertificates() replaces the
    // list of authorities instead of adding to it.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(authorities);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(config);
    qInfo().noquote() << QStringLiteral("[SSL_TRUST] stage=configure result=ok ca_certs=%1 "
                                        "protocol=TlsV1_2OrLater peer_verify=VerifyPeer")
                             .arg(authorities.size());
}

void keyloomLogSslSelfTest()
{
    const bool supported = QSslSocket::supportsSsl();
    // The build version is the one Qt was compiled against and the runtime version the one
    // actually loaded, so the two may differ.
    qInfo().noquote() << QStringLiteral("[SSL_SELF_TEST] supportsSsl=%1 build=%2 runtime=%3")
                             .arg(supported ? QStringLiteral("true") : QStringLiteral("false"),
                                  QSslSocket::sslLibraryBuildVersionString(),
                                  QSslSocket::sslLibraryVersionString());
    if (!supported) {
        qWarning().noquote() << QStringLiteral(
            "[SSL_SELF_TEST] OpenSSL runtime library missing or failed to load "
            "(expected libssl.so.3 / libcrypto.so.3 on the library path)");
    }
}

void keyloomApplySslConfiguration(QNetworkRequest *request)
{
    if (request == nullptr)
        return;
    // The request holds its own configuration from here on; a later change of the default does not
    // reach it.
    request->setSslConfiguration(QSslConfiguration::defaultConfiguration());
}

namespace ssl_trust_test_seams {

void setBundleFolder(const QString &folder)
{
    bundleFolderOverride() = folder;
}

} // namespace ssl_trust_test_seams
