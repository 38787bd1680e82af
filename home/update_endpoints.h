#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The fixed addresses and the publisher key of the update flow. All three are
// build settings; tests replace the archive address and the key through the
// seams below.

// API base of the update check (https, path "/api/v1").
extern const char kDefaultApiBaseUrl[];

// The update archive's address (https, path "/updates/update.zip"). Its
// detached signature lies at the same address followed by ".sig".
QString updateArchiveUrl();

// The publisher's Ed25519 public key, 32 raw bytes; empty when the build has
// none, and then no update verifies.
QByteArray updateSigningPublicKey();

namespace update_test_seams {

// An empty text or key restores the built-in value.
void setUpdateArchiveUrl(const QString &url);
void setUpdateSigningPublicKey(const QByteArray &rawKey);

} // namespace update_test_seams
