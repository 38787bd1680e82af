/*
 * Verifies a detached Ed25519 signature with OpenSSL's EVP interface. Sizes are checked first,
 * then key and context are built, and the data is verified in a single call, so all of it must be
 * in memory.
 */
#include "home/update_signature.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kPublicKeyBytes = 32;
constexpr int kSignatureBytes = 64;

} // namespace

QString verifyUpdateSignature(const QByteArray &data, const QByteArray &signature,
                              const QByteArray &publicKey)
{
    if (publicKey.size() != kPublicKeyBytes)
        return QStringLiteral("No update signing key is built into this program, so the update cannot be "
                              "verified.");
    if (signature.size() != kSignatureBytes)
        return QStringLiteral("The update's signature is missing or malformed.");
    // The smart pointers free key and context on every return path, including the one where only
    // one of them could be made.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    static_cast<size_t>(publicKey.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // separate digest for it.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("The update's signature could not be checked (the signing key is unusable).");
    const int verdict = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
        static_cast<size_t>(signature.size()), reinterpret_cast<const unsigned char *>(data.constData()),
        static_cast<size_t>(data.size()));
    // OpenSSL returns 1 only for a match, 0 for a mismatch and possibly a negative value for other
    // errors. Testing for "not 1" rejects both; a plain truth test would accept a negative result.
    if (verdict != 1)
        return QStringLiteral(
            "The update's signature does not match: the package was not published by Keyloom's "
            "publisher, or it was changed on the way.");
    return QString();
}
