#pragma once

#include <QByteArray>
#include <array>
#include <cstddef>
#include <string>

// Data protection for the rest of the program: the user-bound envelope of
// the mandatory-update lock, HMAC-SHA256 and AES-256-GCM with base64url parts.
// Every failure is a false result; nothing is logged or thrown.
class CryptoUtils
{
public:
    using Aes256Key = std::array<unsigned char, 32>;

    CryptoUtils() = delete;

    // "KLDP" followed by the format byte 0x01.
    static const unsigned char *dpapiMagicPrefix();
    static std::size_t dpapiMagicPrefixSize();

    // SHA-256 of the fixed entropy label; every envelope is bound to it.
    static QByteArray keyloomDpapiEntropySha256();

    // Envelope: magic, then the payload protected for the current user. An
    // empty payload is refused. On false the output is empty.
    static bool dpapiProtectUtf8Payload(const std::string &utf8Payload, QByteArray *outEnvelope);
    static bool dpapiUnprotectToUtf8(const QByteArray &envelope, std::string *outUtf8);

    static QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);

    // IV (12 random bytes), cipher text and tag (16 bytes), each base64url
    // without padding. On false the outputs are untouched.
    static bool aes256GcmEncrypt(const std::string &plainUtf8, const Aes256Key &key, std::string *outIvB64,
                                 std::string *outCipherB64, std::string *outTagB64);
    static bool aes256GcmDecrypt(const std::string &ivB64, const std::string &cipherB64,
                                 const std::string &tagB64, const Aes256Key &key, std::string *outPlainUtf8);

    // Zeroes the buffer with a store the optimiser may not remove.
    static void secureWipe(void *buffer, std::size_t length);
};
