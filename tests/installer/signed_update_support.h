#pragma once

// Signed update archives for the installer's tests: packed with libzip and
// signed by the publisher's script with the test key the tests' installer is
// built with (update_test_signing_key.pem).

#include "tests/home/zip_builder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

namespace installer_test {

// Packs `folder` into the archive `zip` and signs it with `key` (the test key
// the tests' installer is built with, unless another is named) beside it as
// "<zip>.sig"; empty, or why not.
inline QString packSignedUpdate(const QString &folder, const QString &zip,
                                const QString &key = QStringLiteral(UPDATE_TEST_SIGNING_KEY))
{
    QDir().mkpath(QFileInfo(zip).path());
    if (!update_test::makeZipOfFolder(zip, folder))
        return QStringLiteral("could not pack ") + folder;
    return update_test::signWithPublisherScript(QStringLiteral(KEYLOOM_SOURCE_DIR), key, zip);
}

// A fresh Ed25519 key that is not the publisher's; empty when openssl fails.
inline QString makeOtherKey(const QString &path)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                              QStringLiteral("ed25519"), QStringLiteral("-out"), path});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0 ? path : QString();
}

} // namespace installer_test
