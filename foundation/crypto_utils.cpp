/*
 * Protects text in two ways: an envelope that the platform ties to the current user, and
 * AES-256-GCM under a key the caller supplies. An envelope is a fixed prefix followed by the
 * platform's blob, and both directions pass the same label hash, without which the blob would not
 * open. The GCM pair carries IV, cipher text and tag as three strings, and decryption needs all
 * three from one encryption, with the same key. The hash is computed once and kept; the other
 * calls share no state.
 */
#include "foundation/crypto_utils.h"

#include "platform/data_protection.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <climits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// Changing any of these bytes makes dpapiUnprotectToUtf8 refuse the envelopes already stored.
constexpr unsigned char kDpapiMagic[5] = {'K', 'L', 'D', 'P', 0x01};
constexpr int kGcmIvSize = 12;
constexpr int kGcmTagSize = 16;

// Envelopes open only under the label they were made with: it must never change.
constexpr char kEntropyLabel[] = "Keyloom/UserDataProtection/EnvelopeEntropy/v001";
// sizeof counts the terminating zero as well, hence the - 1.
static_assert(sizeof kEntropyLabel - 1 == 47, "the entropy label is 47 characters");

// Shared by both directions so that they agree on alphabet and padding. The 12-byte IV becomes 16
// characters; the 16-byte tag becomes 22, where padding would have made it 24.
constexpr QByteArray::Base64Options kBase64Url =
    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string to_base64url(const unsigned char *data, int size)
{
    return QByteArray(reinterpret_cast<const char *>(data), size).toBase64(kBase64Url).toStdString();
}

QByteArray from_base64url(const std::string &text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text), kBase64Url);
}

} // namespace

const unsigned char *CryptoUtils::dpapiMagicPrefix()
{
    return kDpapiMagic;
}

std::size_t CryptoUtils::dpapiMagicPrefixSize()
{
    return sizeof kDpapiMagic;
}

QByteArray CryptoUtils::keyloomDpapiEntropySha256()
{
    static const QByteArray kLabel(kEntropyLabel);
    // The label was taken as a C string, so the hash covers its 47 characters without the
    // terminating zero.
    static const QByteArray kCached = QCryptographicHash::hash(kLabel, QCryptographicHash::Sha256);
    return kCached;
}

bool CryptoUtils::dpapiProtectUtf8Payload(const std::string &utf8Payload, QByteArray *outEnvelope)
{
    if (outEnvelope == nullptr)
        return false;
    outEnvelope->clear();
    if (utf8Payload.empty())
        return false;
    QByteArray input = QByteArray::fromStdString(utf8Payload);
    QByteArray blob;
    const bool ok = KeyloomProtectForCurrentUser(input, keyloomDpapiEntropySha256(), &blob);
    // Wiped before the result is tested, so that the early return below cannot leave the payload
    // in this buffer.
    secureWipe(input.data(), static_cast<std::size_t>(input.size()));
    if (!ok || blob.isEmpty())
        return false;
    outEnvelope->reserve(blob.size() + static_cast<int>(sizeof kDpapiMagic));
    outEnvelope->append(reinterpret_cast<const char *>(kDpapiMagic), sizeof kDpapiMagic);
    outEnvelope->append(blob);
    return true;
}

bool CryptoUtils::dpapiUnprotectToUtf8(const QByteArray &envelope, std::string *outUtf8)
{
    if (outUtf8 == nullptr)
        return false;
    outUtf8->clear();
    const int magicSize = static_cast<int>(sizeof kDpapiMagic);
    // Exactly 5 bytes would be a prefix with no blob behind it, so that is refused too.
    if (envelope.size() <= magicSize)
        return false;
    if (!envelope.startsWith(QByteArray(reinterpret_cast<const char *>(kDpapiMagic), magicSize)))
        return false;
    QByteArray plain;
    if (!KeyloomUnprotectForCurrentUser(envelope.mid(magicSize), keyloomDpapiEntropySha256(), &plain))
        return false;
    *outUtf8 = plain.toStdString();
    // Clears only the local buffer; the text in outUtf8 is the caller's to wipe.
    secureWipe(plain.data(), static_cast<std::size_t>(plain.size()));
    return true;
}

QByteArray CryptoUtils::hmacSha256(const QByteArray &key, const QByteArray &message)
{
    // Qt takes the message first and the key second, the reverse of this function's parameters.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool CryptoUtils::aes256GcmEncrypt(const std::string &plainUtf8, const Aes256Key &key, std::string *outIvB64,
                                   std::string *outCipherB64, std::string *outTagB64)
{
    if (outIvB64 == nullptr || outCipherB64 == nullptr || outTagB64 == nullptr)
        return false;
    // QByteArray holds at most INT_MAX bytes.
    if (plainUtf8.size() > static_cast<std::size_t>(INT_MAX - kGcmTagSize))
        return false;
    // Drawn afresh for each call: in GCM, repeating an IV under the same key breaks both secrecy
    // and authentication.
    unsigned char iv[kGcmIvSize];
    if (RAND_bytes(iv, kGcmIvSize) != 1)
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    // The size check above keeps this cast and the sum below within int: at most INT_MAX - 16,
    // plus 16, is INT_MAX.
    const int plainSize = static_cast<int>(plainUtf8.size());
    QByteArray out(plainSize + kGcmTagSize, '\0');
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    unsigned char tag[kGcmTagSize];
    int n = 0;
    // The cipher is chosen first without key or IV, because the IV length has to be set before the
    // IV is handed over.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmIvSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), outBytes, &n, reinterpret_cast<const unsigned char *>(plainUtf8.data()),
                          plainSize) != 1)
        return false;
    int produced = n;
    if (EVP_EncryptFinal_ex(ctx.get(), outBytes + produced, &n) != 1)
        return false;
    // GCM adds no padding, so 100 bytes of text give 100 bytes of cipher text and the final step
    // adds 0.
    produced += n;
    // The tag is ready only after the final step. The outputs are assigned after this last check,
    // so a failure cannot leave them half written.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, tag) != 1)
        return false;
    *outIvB64 = to_base64url(iv, kGcmIvSize);
    *outCipherB64 = to_base64url(outBytes, produced);
    *outTagB64 = to_base64url(tag, kGcmTagSize);
    return true;
}

bool CryptoUtils::aes256GcmDecrypt(const std::string &ivB64, const std::string &cipherB64,
                                   const std::string &tagB64, const Aes256Key &key, std::string *outPlainUtf8)
{
    if (outPlainUtf8 == nullptr)
        return false;
    const QByteArray iv = from_base64url(ivB64);
    const QByteArray cipher = from_base64url(cipherB64);
    QByteArray tag = from_base64url(tagB64);
    // The calls below read exactly 12 and 16 bytes from these buffers, so other lengths must stop
    // here.
    if (iv.size() != kGcmIvSize || tag.size() != kGcmTagSize)
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    QByteArray out(cipher.size() + kGcmTagSize, '\0');
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int n = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, iv.size(), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(),
                           reinterpret_cast<const unsigned char *>(iv.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), outBytes, &n,
                          reinterpret_cast<const unsigned char *>(cipher.constData()), cipher.size()) != 1)
        return false;
    int produced = n;
    // The expected tag must be set before the final step, which compares it with the computed one
    // and fails on a mismatch.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), outBytes + produced, &n) != 1) {
        // Unverified plain text never leaves this function, not even in freed memory.
        secureWipe(out.data(), static_cast<std::size_t>(out.size()));
        return false;
    }
    produced += n;
    // The length is given because the buffer is 16 bytes longer than the text, and the text may
    // itself contain zero bytes.
    outPlainUtf8->assign(out.constData(), static_cast<std::size_t>(produced));
    return true;
}

void CryptoUtils::secureWipe(void *buffer, std::size_t length)
{
    if (buffer == nullptr || length == 0)
        return;
    OPENSSL_cleanse(buffer, length);
}
