/*
 * Masks a label supplied by the build at compile time and turns it into an AES-256 key on request.
 * The key derivation asks for the joined label, hashes it with SHA-256 and copies the digest into
 * the key. Each temporary array is wiped as soon as the next step no longer needs it, so the order
 * of copying and wiping matters.
 */
#include "foundation/secret_material.h"

#include <QCryptographicHash>
#include <algorithm>

#ifndef KEYLOOM_EXERCISE_CONTENT_LABEL
#error "KEYLOOM_EXERCISE_CONTENT_LABEL must be supplied by the build"
#endif

namespace {

// The pieces start at offsets 0, 16 and 32 and cover 16 + 16 + 10 = 42 characters; the literal's
// closing null is not stored.
constexpr std::size_t kLabelSize = 42;
constexpr std::size_t kPiece1Size = 16;
constexpr std::size_t kPiece2Size = 16;
constexpr std::size_t kPiece3Size = 10;
static_assert(kPiece1Size + kPiece2Size + kPiece3Size == kLabelSize, "the pieces make up the label");

constexpr unsigned char kMask1 = 0xA5;
constexpr unsigned char kMask2 = 0x3C;
constexpr unsigned char kMask3 = 0xD7;

// The label in the clear is read only while the masked pieces are computed
// at compile time; it is kept out of any named constant so that neither the
// program nor its debug information holds it.
static_assert(sizeof KEYLOOM_EXERCISE_CONTENT_LABEL == kLabelSize + 1,
              "the exercise-content label is 42 bytes");

template <std::size_t N> struct MaskedPiece
{
    unsigned char bytes[N];
};

// The results are constexpr variables, so the masking is done by the compiler, and an index beyond
// the literal's array stops the build.
template <std::size_t N> constexpr MaskedPiece<N> mask_piece(std::size_t offset, unsigned char mask)
{
    MaskedPiece<N> piece{};
    for (std::size_t i = 0; i < N; ++i)
        piece.bytes[i] = static_cast<unsigned char>(
            static_cast<unsigned char>(KEYLOOM_EXERCISE_CONTENT_LABEL[offset + i]) ^ mask);
    return piece;
}

constexpr MaskedPiece<kPiece1Size> kPiece1 = mask_piece<kPiece1Size>(0, kMask1);
constexpr MaskedPiece<kPiece2Size> kPiece2 = mask_piece<kPiece2Size>(kPiece1Size, kMask2);
constexpr MaskedPiece<kPiece3Size> kPiece3 = mask_piece<kPiece3Size>(kPiece1Size + kPiece2Size, kMask3);

QByteArray xor_decode(const unsigned char *stored, std::size_t length, unsigned char mask)
{
    QByteArray out(static_cast<int>(length), '\0');
    for (std::size_t i = 0; i < length; ++i)
        out[static_cast<int>(i)] = static_cast<char>(stored[i] ^ mask);
    return out;
}

} // namespace

QByteArray SecretMaterial::reconstructExerciseContentLabel()
{
    QByteArray label;
    // Room for all 42 bytes is taken first, so that the appends need not reallocate and leave part
    // of the label in freed memory.
    label.reserve(static_cast<int>(kLabelSize));
    QByteArray piece = xor_decode(kPiece1.bytes, kPiece1Size, kMask1);
    label.append(piece);
    // The piece is wiped after it is appended and before it is assigned again, since the
    // assignment would let go of the old bytes without zeroing them.
    secureWipe(&piece);
    piece = xor_decode(kPiece2.bytes, kPiece2Size, kMask2);
    label.append(piece);
    secureWipe(&piece);
    // The last piece is decoded straight into the label, so there is no temporary to wipe.
    for (std::size_t i = 0; i < kPiece3Size; ++i)
        label.append(static_cast<char>(kPiece3.bytes[i] ^ kMask3));
    // The caller owns this copy in the clear and has to wipe it, as deriveExerciseContentAesKey()
    // does.
    return label;
}

CryptoUtils::Aes256Key SecretMaterial::deriveExerciseContentAesKey()
{
    QByteArray label = reconstructExerciseContentLabel();
    QByteArray hash = QCryptographicHash::hash(label, QCryptographicHash::Sha256);
    secureWipe(&label);

    CryptoUtils::Aes256Key key{};
    // SHA-256 gives 32 bytes. The smaller of both sizes bounds the copy, and key bytes beyond it
    // would stay zero from the initialisation.
    const std::size_t take = std::min(key.size(), static_cast<std::size_t>(hash.size()));
    std::copy_n(reinterpret_cast<const unsigned char *>(hash.constData()), take, key.begin());
    secureWipe(&hash);
    return key;
}

void SecretMaterial::secureWipe(void *buffer, std::size_t length)
{
    if (buffer == nullptr || length == 0)
        return;
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(buffer);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = 0;
}

void SecretMaterial::secureWipe(QByteArray *buffer)
{
    if (buffer == nullptr || buffer->isEmpty())
        return;
    // Only this array's own copy is zeroed; bytes that another array still shares stay as they
    // were.
    buffer->detach();
    secureWipe(buffer->data(), static_cast<std::size_t>(buffer->size()));
    buffer->clear();
}
