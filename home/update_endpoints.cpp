/*
 * Supplies the update flow's addresses and signing key from build settings. Each getter looks
 * first at a function-local static that the test seams write, and falls back to the built-in value
 * when that is empty.
 */
#include "home/update_endpoints.h"

#ifndef KEYLOOM_UPDATE_API_BASE_URL
#error "KEYLOOM_UPDATE_API_BASE_URL must be supplied by the build"
#endif

const char kDefaultApiBaseUrl[] = KEYLOOM_UPDATE_API_BASE_URL;

namespace {

QString &archiveUrlOverride()
{
    static QString url;
    return url;
}

QByteArray &publicKeyOverride()
{
    static QByteArray key;
    return key;
}

} // namespace

QString updateArchiveUrl()
{
    const QString &override = archiveUrlOverride();
    return override.isEmpty() ? QStringLiteral(KEYLOOM_UPDATE_ARCHIVE_URL) : override;
}

QByteArray updateSigningPublicKey()
{
    const QByteArray &override = publicKeyOverride();
    if (!override.isEmpty())
        return override;
    // The setting is base64 text and is decoded on every call; 32 raw key bytes take 44
    // characters.
    return QByteArray::fromBase64(QByteArrayLiteral(KEYLOOM_UPDATE_SIGNING_PUBLIC_KEY));
}

namespace update_test_seams {

void setUpdateArchiveUrl(const QString &url)
{
    archiveUrlOverride() = url;
}

void setUpdateSigningPublicKey(const QByteArray &rawKey)
{
    publicKeyOverride() = rawKey;
}

} // namespace update_test_seams
