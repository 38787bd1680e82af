/*
 * Checks the exercise content envelope from both sides. Writer output is measured at fixed offsets
 * and decrypted field by field, while the reader is fed damaged copies of a good envelope and some
 * assembled by hand. With a 12-byte IV the offsets are 7 for the IV, 19 for the three length bytes
 * and 22 for the cipher text, with the 16-byte tag straight after it. The key derived from the
 * build label opens what the writer made, so the label and key are checked first. Wiping of
 * secrets is tested last and apart from the envelope.
 */
#include "foundation/crypto_utils.h"
#include "foundation/exercise_content_crypto.h"
#include "foundation/secret_material.h"

#include <QCryptographicHash>
#include <QtTest>

namespace {

const QByteArray kTestLabel(KEYLOOM_EXERCISE_CONTENT_LABEL);
// The CryptoUtils calls trade IV, cipher text and tag as base64url text, while the envelope holds
// raw bytes. Both conversions must use these same options.
constexpr QByteArray::Base64Options kBase64Url =
    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// A failed write comes back as an empty array, so callers compare the size before they rely on
// offsets.
QByteArray protect(const std::string &text)
{
    QByteArray file;
    if (!ExerciseContentCrypto::protectUtf8Payload(text, &file))
        return QByteArray();
    return file;
}

QByteArray unb64url(const std::string &text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text), kBase64Url);
}

// An envelope assembled by hand from its parts, so that header fields can be
// made consistent with contents the writer would never produce.
QByteArray assemble(const QByteArray &iv, const QByteArray &cipher, const QByteArray &tag)
{
    QByteArray file("KLEX\x01\x01", 6);
    // One byte holds the IV length, and the cipher length follows the IV low byte first: 11 is
    // stored as 0B 00 00.
    file.append(static_cast<char>(iv.size()));
    file.append(iv);
    const int length = cipher.size();
    file.append(static_cast<char>(length & 0xFF));
    file.append(static_cast<char>((length >> 8) & 0xFF));
    file.append(static_cast<char>((length >> 16) & 0xFF));
    file.append(cipher);
    file.append(tag);
    return file;
}

// The array is taken by value and detaches on the write, so the caller's good envelope stays
// intact for the next row.
QByteArray with_byte(QByteArray file, int offset, char value)
{
    file[offset] = value;
    return file;
}

// XOR changes the byte whatever it held. A fixed replacement could equal a random IV, cipher or
// tag byte and leave the file valid.
QByteArray with_bit_flipped(QByteArray file, int offset)
{
    file[offset] = static_cast<char>(file[offset] ^ 0x01);
    return file;
}

} // namespace

class TestExerciseContentCrypto : public QObject
{
    Q_OBJECT

private slots:
    void keyComesFromTheBuildLabel()
    {
        const QByteArray label = SecretMaterial::reconstructExerciseContentLabel();
        QCOMPARE(label.size(), 42);
        QCOMPARE(label, kTestLabel);

        const CryptoUtils::Aes256Key key = SecretMaterial::deriveExerciseContentAesKey();
        // The key is the SHA-256 digest of the label bytes, whose 32 bytes fill an AES-256 key
        // exactly.
        const QByteArray expected = QCryptographicHash::hash(kTestLabel, QCryptographicHash::Sha256);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data()), 32), expected);
    }

    void writesTheExactLayout()
    {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(ExerciseContentCrypto::wireMagicPrefix()),
                            static_cast<int>(ExerciseContentCrypto::wireMagicPrefixSize())),
                 QByteArray("KLEX\x01", 5));

        const QByteArray file = protect("abc");
        // 6 bytes of magic and version, 1 of IV length, 12 of IV, 3 of cipher length, 3 of cipher
        // text and 16 of tag make 41. Without the text the fixed part is 38.
        QCOMPARE(file.size(), 41);
        QCOMPARE(file.left(7), QByteArray("KLEX\x01\x01\x0C", 7));
        QCOMPARE(file.mid(19, 3), QByteArray("\x03\x00\x00", 3));

        // The parts sit where the layout says: they decrypt on their own.
        const CryptoUtils::Aes256Key key = SecretMaterial::deriveExerciseContentAesKey();
        const auto b64 = [](const QByteArray &raw) { return raw.toBase64(kBase64Url).toStdString(); };
        std::string plain;
        QVERIFY(CryptoUtils::aes256GcmDecrypt(b64(file.mid(7, 12)), b64(file.mid(22, 3)),
                                              b64(file.mid(25, 16)), key, &plain));
        QCOMPARE(plain, std::string("abc"));

        std::string back;
        QVERIFY(ExerciseContentCrypto::unprotectToUtf8(file, &back));
        QCOMPARE(back, std::string("abc"));

        // A fresh IV for every file.
        QVERIFY(protect("abc").mid(7, 12) != file.mid(7, 12));
    }

    void storesTheFullLength_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("lengthField");
        // The sizes exercise the bytes of the length field in turn: 256 is 0x000100 and sets only
        // the middle one, 65,536 is 0x010000 and sets only the high one, and the largest fills all
        // three.
        QTest::newRow("256") << 256 << QByteArray("\x00\x01\x00", 3);
        QTest::newRow("65,536") << 65536 << QByteArray("\x00\x00\x01", 3);
        QTest::newRow("16,777,215, the largest") << 16777215 << QByteArray("\xFF\xFF\xFF", 3);
    }

    void storesTheFullLength()
    {
        QFETCH(int, size);
        QFETCH(QByteArray, lengthField);
        std::string text(static_cast<std::size_t>(size), 'x');
        // Distinct ends reveal a shifted body that a run of equal letters would hide.
        text.front() = 'A';
        text.back() = 'Z';
        const QByteArray file = protect(text);
        QCOMPARE(file.size(), 38 + size);
        QCOMPARE(file.mid(19, 3), lengthField);
        std::string back;
        QVERIFY(ExerciseContentCrypto::unprotectToUtf8(file, &back));
        QVERIFY(back == text);
    }

    // On refusal the writer leaves the output as it was, unlike the reader, which must empty it. A
    // null output is refused in both directions.
    void writerRefuses()
    {
        QByteArray output("untouched");
        QVERIFY(!ExerciseContentCrypto::protectUtf8Payload(std::string(), &output));
        QCOMPARE(output, QByteArray("untouched"));

        // One byte more than the length field can hold: refused, never stored cut short.
        QVERIFY(!ExerciseContentCrypto::protectUtf8Payload(std::string(16777216, 'x'), &output));
        QCOMPARE(output, QByteArray("untouched"));

        QVERIFY(!ExerciseContentCrypto::protectUtf8Payload("abc", nullptr));
        QVERIFY(!ExerciseContentCrypto::unprotectToUtf8(protect("abc"), nullptr));
    }

    void readerRefuses_data()
    {
        QTest::addColumn<QByteArray>("file");

        const QByteArray good = protect("hello world");
        // The edits below use fixed offsets, so they make sense only if the envelope has its full
        // 49 bytes. The tag then starts at 33.
        QCOMPARE(good.size(), 38 + 11);
        const int tagAt = good.size() - 16;

        const CryptoUtils::Aes256Key key = SecretMaterial::deriveExerciseContentAesKey();
        std::string iv;
        std::string cipher;
        std::string tag;
        QVERIFY(CryptoUtils::aes256GcmEncrypt("hello world", key, &iv, &cipher, &tag));
        CryptoUtils::Aes256Key otherKey;
        otherKey.fill(0x42);
        std::string otherIv;
        std::string otherCipher;
        std::string otherTag;
        QVERIFY(CryptoUtils::aes256GcmEncrypt("hello world", otherKey, &otherIv, &otherCipher, &otherTag));

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("6 bytes") << good.left(6);
        QTest::newRow("magic not KLEX") << with_byte(good, 3, 'Y');
        QTest::newRow("magic byte 4 not 0x01") << with_byte(good, 4, 0x02);
        QTest::newRow("version 2") << with_byte(good, 5, 0x02);
        QTest::newRow("IV length 0") << with_byte(good, 6, 0x00);
        QTest::newRow("IV longer than the file") << with_byte(good, 6, char(0xFF));
        // The length byte says 11 and the later fields move up by one, so the header agrees with
        // the contents and bounds checks alone would let it pass.
        QTest::newRow("IV length 11, header consistent")
            << assemble(unb64url(iv).left(11), unb64url(cipher), unb64url(tag));
        QTest::newRow("length field cut off") << good.left(7 + 12 + 2);
        QTest::newRow("length 0") << with_byte(with_byte(with_byte(good, 19, 0), 20, 0), 21, 0);
        // Setting the high length byte turns 11 into 65,547, far past the end of a 49-byte file.
        QTest::newRow("length beyond the file") << with_byte(good, 21, 0x01);
        QTest::newRow("cut before the tag") << good.left(tagAt);
        QTest::newRow("cut inside the tag") << good.left(tagAt + 8);
        QTest::newRow("last tag byte missing") << good.left(good.size() - 1);
        QTest::newRow("IV bit flipped") << with_bit_flipped(good, 7);
        QTest::newRow("cipher bit flipped") << with_bit_flipped(good, 22);
        QTest::newRow("tag bit flipped") << with_bit_flipped(good, tagAt + 15);
        // Layout and lengths are valid here, so only the tag check under the derived key can
        // refuse it.
        QTest::newRow("made under another key")
            << assemble(unb64url(otherIv), unb64url(otherCipher), unb64url(otherTag));
    }

    void readerRefuses()
    {
        QFETCH(QByteArray, file);
        // The old text must be gone after a refusal, or a caller that misses the false result
        // would take it for the file's contents.
        std::string output = "stale text";
        QVERIFY(!ExerciseContentCrypto::unprotectToUtf8(file, &output));
        QVERIFY(output.empty());
    }

    // The length fields decide where the tag ends, so the reader must not demand that the file
    // stop there.
    void readerIgnoresBytesAfterTheTag()
    {
        const QByteArray file = protect("hello world") + QByteArray("trailing bytes\x00\xFF", 16);
        std::string back;
        QVERIFY(ExerciseContentCrypto::unprotectToUtf8(file, &back));
        QCOMPARE(back, std::string("hello world"));
    }

    void wipes()
    {
        QByteArray secret("secret bytes");
        // This copy shares its buffer with the original until one of them is changed. The wipe
        // must not reach through to the bytes the copy still holds.
        const QByteArray sharedCopy = secret;
        SecretMaterial::secureWipe(&secret);
        QVERIFY(secret.isEmpty());
        QCOMPARE(sharedCopy, QByteArray("secret bytes"));

        unsigned char raw[4] = {1, 2, 3, 4};
        SecretMaterial::secureWipe(raw, 2);
        // Unsigned bytes cannot cancel out, so a sum of 0 means both are 0. The third byte shows
        // that the wipe stops at the given size.
        QCOMPARE(raw[0] + raw[1], 0);
        QCOMPARE(raw[2], static_cast<unsigned char>(3));
        SecretMaterial::secureWipe(raw, 0);
        QCOMPARE(raw[2], static_cast<unsigned char>(3));
        SecretMaterial::secureWipe(nullptr, 4);
        // The cast gives the null pointer a type, which selects the QByteArray overload.
        SecretMaterial::secureWipe(static_cast<QByteArray *>(nullptr));
    }
};

// Creates no application object, as nothing here needs an event loop. The .moc include must stay
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestExerciseContentCrypto)
#include "tst_exercise_content_crypto.moc"
