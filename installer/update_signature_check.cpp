/*
 * Verifies a detached Ed25519 signature with OpenSSL: the key text is decoded and both lengths are
 * checked before any key object is made, and each failure returns its own reason.
 */
#include "installer/update_signature_check.h"

#include <memory>
#include <openssl/evp.h>

namespace {

constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// The raw key, or empty when the text is not the base64 of 32 bytes.
std::string decodePublicKey(const std::string &base64)
{
    // 32 bytes make 44 base64 characters ending in "=". Checking the size first keeps back() off
    // an empty string.
    if (base64.size() != 44 || base64.back() != '=')
        return {};
    // EVP_DecodeBlock counts the padding as a zero byte, so 44 characters yield 33 bytes. The
    // buffer needs room for all 33, and only the first 32 are the key.
    unsigned char raw[33] = {};
    if (EVP_DecodeBlock(raw, reinterpret_cast<const unsigned char *>(base64.data()),
                        static_cast<int>(base64.size())) != 33)
        return {};
    return std::string(reinterpret_cast<const char *>(raw), kPublicKeyBytes);
}

} // namespace

std::string checkUpdateSignature(const unsigned char *data, std::size_t size, const std::string &signature,
                                 const std::string &publicKeyBase64)
{
    const std::string publicKey = decodePublicKey(publicKeyBase64);
    if (publicKey.size() != kPublicKeyBytes)
        return "No update signing key is built into this installer, so the update cannot be verified.";
    if (signature.size() != kSignatureBytes)
        return "The update's signature is missing or malformed.";
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.data()),
                                    publicKey.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return "The update's signature could not be checked (the signing key is unusable).";
    // Ed25519 takes the data in one call, not in pieces. Empty data gets a non-null pointer.
    const int verdict =
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()),
                         signature.size(), size ? data : reinterpret_cast<const unsigned char *>(""), size);
    // OpenSSL returns 0 or a negative value on failure, so only 1 counts.
    if (verdict != 1)
        return "The update's signature does not match: the package was not published by Keyloom's publisher, "
               "or it was changed after it was checked.";
    return {};
}
