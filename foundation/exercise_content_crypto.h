#pragma once

#include <QByteArray>
#include <cstddef>
#include <string>

// The bytes of one exercise file (".dat"): "KLEX", 0x01, the format version,
// the IV length and IV, a 24-bit little-endian cipher length, the AES-256-GCM
// cipher text of the UTF-8 text and its 16-byte tag. Anything after the tag is
// ignored. Failures are a false result, without message.
class ExerciseContentCrypto
{
public:
    ExerciseContentCrypto() = delete;

    // "KLEX" followed by 0x01.
    static const unsigned char *wireMagicPrefix();
    static std::size_t wireMagicPrefixSize();

    // Largest text the 24-bit length field can describe.
    static constexpr std::size_t kMaxTextSize = 0xFFFFFF;

    // Largest file a valid text can give: magic and version, the IV length
    // and the longest IV it can name, the length field, the text, the tag.
    static constexpr std::size_t kMaxFileSize = 5 + 1 + 1 + 255 + 3 + kMaxTextSize + 16;

    // Encrypts the text under the exercise-content key. An empty text, or one
    // longer than kMaxTextSize, is refused and the output left untouched.
    static bool protectUtf8Payload(const std::string &utf8Text, QByteArray *outFile);

    // Checks the header and decrypts; a short, damaged or foreign file gives
    // false and an empty output, never part of the text.
    static bool unprotectToUtf8(const QByteArray &fileBytes, std::string *outUtf8);
};
