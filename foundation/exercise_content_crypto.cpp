/*
 * Packs one text into the bytes of an exercise file and unpacks it again. The cipher calls
 * exchange base64url text while the file holds raw bytes, so protectUtf8Payload decodes their
 * results before laying out the fields, and unprotectToUtf8 cuts the fields out and encodes them
 * again. Both derive the key for the one call and wipe it before looking at the result. No state
 * is kept between calls.
 */
#include "foundation/exercise_content_crypto.h"

#include "foundation/crypto_utils.h"
#include "foundation/secret_material.h"

namespace {

constexpr unsigned char kExerciseWireMagic[5] = {'K', 'L', 'E', 'X', 0x01};
constexpr unsigned char kFormatVersion = 1;
constexpr int kIvSize = 12;
constexpr int kTagSize = 16;
constexpr int kHeaderSize = 7;      // magic, version, IV length
constexpr int kLengthFieldSize = 3; // cipher length, low byte first

constexpr QByteArray::Base64Options kBase64Url =
    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray from_base64url(const std::string &text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text), kBase64Url);
}

std::string to_base64url(const QByteArray &raw)
{
    return raw.toBase64(kBase64Url).toStdString();
}

} // namespace

// The five bytes carry no terminating zero, so a caller has to take the length from
// wireMagicPrefixSize.
const unsigned char *ExerciseContentCrypto::wireMagicPrefix()
{
    return kExerciseWireMagic;
}

std::size_t ExerciseContentCrypto::wireMagicPrefixSize()
{
    return sizeof kExerciseWireMagic;
}

bool ExerciseContentCrypto::protectUtf8Payload(const std::string &utf8Text, QByteArray *outFile)
{
    // The length field holds 24 bits: a longer text is refused rather than
    // stored with a length that would cut it short.
    if (outFile == nullptr || utf8Text.empty() || utf8Text.size() > kMaxTextSize)
        return false;
    // From here a failure leaves the output empty, because the first byte is appended only after
    // the checks on the encrypted parts have passed.
    outFile->clear();

    CryptoUtils::Aes256Key key = SecretMaterial::deriveExerciseContentAesKey();
    std::string ivB64;
    std::string cipherB64;
    std::string tagB64;
    const bool encrypted = CryptoUtils::aes256GcmEncrypt(utf8Text, key, &ivB64, &cipherB64, &tagB64);
    SecretMaterial::secureWipe(key.data(), key.size());
    if (!encrypted)
        return false;

    const QByteArray iv = from_base64url(ivB64);
    const QByteArray cipher = from_base64url(cipherB64);
    const QByteArray tag = from_base64url(tagB64);
    // fromBase64 skips characters it does not know instead of failing, so a bad part shows only in
    // its size.
    if (iv.size() != kIvSize || tag.size() != kTagSize || cipher.isEmpty() ||
        static_cast<std::size_t>(cipher.size()) > kMaxTextSize)
        return false;

    const int length = cipher.size();
    outFile->reserve(kHeaderSize + iv.size() + kLengthFieldSize + length + tag.size());
    outFile->append(reinterpret_cast<const char *>(kExerciseWireMagic), sizeof kExerciseWireMagic);
    outFile->append(static_cast<char>(kFormatVersion));
    outFile->append(static_cast<char>(iv.size()));
    outFile->append(iv);
    // A length of 70000, which is 0x011170, is stored as 0x70, 0x11, 0x01.
    outFile->append(static_cast<char>(length & 0xFF));
    outFile->append(static_cast<char>((length >> 8) & 0xFF));
    outFile->append(static_cast<char>((length >> 16) & 0xFF));
    outFile->append(cipher);
    outFile->append(tag);
    return true;
}

bool ExerciseContentCrypto::unprotectToUtf8(const QByteArray &fileBytes, std::string *outUtf8)
{
    if (outUtf8 == nullptr)
        return false;
    outUtf8->clear();

    const int size = fileBytes.size();
    if (size < kHeaderSize)
        return false;
    // The cast keeps bytes from 0x80 up positive; a signed char would be sign-extended and spoil
    // the length put together below.
    const auto byte_at = [&fileBytes](int offset) {
        return static_cast<unsigned char>(fileBytes.at(offset));
    };
    for (int i = 0; i < 5; ++i) {
        if (byte_at(i) != kExerciseWireMagic[i])
            return false;
    }
    if (byte_at(5) != kFormatVersion)
        return false;
    const int ivSize = byte_at(6);
    if (ivSize == 0 || ivSize + kHeaderSize > size)
        return false;
    const QByteArray iv = fileBytes.mid(kHeaderSize, ivSize);
    // The last length byte sits at 7 + ivSize + 2, so that index has to exist; with a 12-byte IV
    // the file needs at least 22 bytes.
    if (ivSize + 9 >= size)
        return false;
    const int lengthAt = kHeaderSize + ivSize;
    const int length = byte_at(lengthAt) | (byte_at(lengthAt + 1) << 8) | (byte_at(lengthAt + 2) << 16);
    if (length == 0)
        return false;
    const qint64 cipherAt = lengthAt + kLengthFieldSize;
    // mid would quietly return fewer bytes from a short file, so the whole cipher text and tag
    // must be present first.
    if (cipherAt + length + kTagSize > size)
        return false;
    const QByteArray cipher = fileBytes.mid(static_cast<int>(cipherAt), length);
    const QByteArray tag = fileBytes.mid(static_cast<int>(cipherAt + length), kTagSize);

    CryptoUtils::Aes256Key key = SecretMaterial::deriveExerciseContentAesKey();
    const bool decrypted = CryptoUtils::aes256GcmDecrypt(to_base64url(iv), to_base64url(cipher),
                                                         to_base64url(tag), key, outUtf8);
    SecretMaterial::secureWipe(key.data(), key.size());
    if (!decrypted)
        outUtf8->clear();
    return decrypted;
}
