#pragma once

#include "foundation/crypto_utils.h"

#include <QByteArray>
#include <cstddef>

// The key of the exercise files. It is derived from a label that the build
// supplies and that lives in the program only as three masked pieces; label
// and key exist in memory only while they are used and are wiped afterwards.
// The label only obscures the exercise files: anyone holding the program can
// recover it.
class SecretMaterial
{
public:
    SecretMaterial() = delete;

    // SHA-256 of the label. Never written to a file or a log.
    static CryptoUtils::Aes256Key deriveExerciseContentAesKey();

    // The 42-byte label, joined from its unmasked pieces.
    static QByteArray reconstructExerciseContentLabel();

    // Zeroes the bytes with a store the optimiser may not remove; a null
    // pointer or a length of 0 does nothing.
    static void secureWipe(void *buffer, std::size_t length);

    // Detaches the array from any shared copy, zeroes its bytes and clears it.
    static void secureWipe(QByteArray *buffer);
};
