/*
 * Checks the crypto helpers through their results: what they return, the bytes they produce and
 * the key file they leave on disk. The HMAC and AES-GCM tests work purely in memory, with IV,
 * ciphertext and tag passed around as unpadded base64url text. The envelope tests also depend on a
 * key file found through XDG_DATA_HOME, so each test function gets a data folder of its own before
 * it runs. Refusal tests start from a valid encryption, damage one thing, and then check both the
 * false result and what became of the caller's output.
 */
#include "foundation/crypto_utils.h"
#include "platform/data_protection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Four letters and then a version byte, so index 3 is the last letter and index 4 the version.
// envelopeRefused() changes those two positions in turn.
const QByteArray kMagic("KLDP\x01", 5);

// Same alphabet and missing padding as the text from aes256GcmEncrypt, so a part that was decoded
// and changed can go straight back to decrypt.
std::string b64url(const QByteArray &raw)
{
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// Undoes b64url(). Sizes have to be checked on the raw bytes: a 12-byte IV is 16 characters of
// text and a 16-byte tag is 22.
QByteArray unb64url(const std::string &text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text),
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

CryptoUtils::Aes256Key key_filled(unsigned char value)
{
    CryptoUtils::Aes256Key key;
    key.fill(value);
    return key;
}

// Flips one bit of a base64url part and gives it back encoded.
std::string flip_bit(const std::string &partB64, int byteIndex)
{
    // The flip is made on decoded bytes, so the result is still well-formed text of the same
    // length and a refusal can't be blamed on bad encoding. byteIndex must lie inside the decoded
    // part.
    QByteArray raw = unb64url(partB64);
    raw[byteIndex] = static_cast<char>(raw[byteIndex] ^ 0x01);
    return b64url(raw);
}

// Gives -1 when stat fails. No masked mode can equal that, so a missing file fails the comparison
// with 0600 or 0700.
int mode_of(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Drops the file type and keeps the permission bits: a regular file's 0100600 becomes 0600.
    return static_cast<int>(st.st_mode & 07777);
}

} // namespace

// init() runs before each test function and again before each data row, but the folder it picks is
// named after the function. Rows of one function therefore share a data folder and any key file an
// earlier row left there, while different functions don't see each other's keys.
class TestCryptoUtils : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    // The folder XDG_DATA_HOME points to at the moment. Only useDataHome() sets it, which keeps
    // the two in step.
    QString m_dataHome;

    void useDataHome(const QString &folder)
    {
        m_dataHome = folder;
        QDir().mkpath(folder);
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
    }

    // Asked afresh each time, not stored, because the answer has to follow XDG_DATA_HOME when
    // useDataHome() switches folders.
    QString keyPath() const { return QString::fromStdString(KeyloomDataProtectionKeyPath()); }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the test functions, so none of them runs without the
        // temporary folder.
        QVERIFY(m_home.isValid());
        // Never the real user's files.
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }

    void init() { useDataHome(m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()))); }

    void magicAndEntropy()
    {
        QCOMPARE(CryptoUtils::dpapiMagicPrefixSize(), std::size_t(5));
        // The size is compared first: a failed QCOMPARE leaves the function before five bytes are
        // read through the raw pointer.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(CryptoUtils::dpapiMagicPrefix()), 5), kMagic);
        const QByteArray entropy = CryptoUtils::keyloomDpapiEntropySha256();
        QCOMPARE(entropy.size(), 32);
        QCOMPARE(CryptoUtils::keyloomDpapiEntropySha256(), entropy);
    }

    void hmacRfc4231_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("expectedHex"); // a prefix for the truncated case

        QTest::newRow("1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                           << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
        QTest::newRow("2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                           << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                           << QByteArray("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
        QTest::newRow("4") << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819")
                           << QByteArray(50, '\xcd')
                           << QByteArray("82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b");
        // Holds 32 hex digits, the first 16 bytes of the MAC; the other rows hold all 64.
        QTest::newRow("5 truncated") << QByteArray(20, '\x0c') << QByteArray("Test With Truncation")
                                     << QByteArray("a3b6167473100ee06e0c796c2955552b");
        // SHA-256 works on 64-byte blocks, so a 131-byte key is hashed down to 32 bytes first.
        // Keys of up to 64 bytes are padded with zeros instead, which is the path of the earlier
        // rows.
        QTest::newRow("6 131-byte key")
            << QByteArray(131, '\xaa') << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
            << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
        QTest::newRow("7 131-byte key, long data")
            << QByteArray(131, '\xaa')
            << QByteArray(
                   "This is a test using a larger than block-size key and a larger than block-size data. "
                   "The key needs to be hashed before being used by the HMAC algorithm.")
            << QByteArray("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
        QTest::newRow("empty key and message")
            << QByteArray() << QByteArray()
            << QByteArray("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    }

    void hmacRfc4231()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, expectedHex);
        const QByteArray mac = CryptoUtils::hmacSha256(key, message);
        QCOMPARE(mac.size(), 32);
        // Cuts the computed text to the length of the expected one: all 64 digits normally, 32 for
        // the truncated row. The size check above still demands the full 32 bytes there.
        QCOMPARE(mac.toHex().left(expectedHex.size()), expectedHex);
    }

    void gcmKnownAnswer()
    {
        // The AES-256-GCM vectors with the all-zero key and IV.
        const CryptoUtils::Aes256Key zeroKey = key_filled(0);
        const std::string iv = b64url(QByteArray(12, '\0'));
        std::string plain = "untouched";
        QVERIFY(CryptoUtils::aes256GcmDecrypt(
            iv, b64url(QByteArray::fromHex("cea7403d4d606b6e074ec5d3baf39d18")),
            b64url(QByteArray::fromHex("d0d1c8a799996bf0265b98b5d48ab919")), zeroKey, &plain));
        QCOMPARE(QByteArray::fromStdString(plain), QByteArray(16, '\0'));
        // plain still holds 16 bytes from the first call, so the check for emptiness shows that a
        // successful decrypt replaces the old output.
        QVERIFY(CryptoUtils::aes256GcmDecrypt(
            iv, "", b64url(QByteArray::fromHex("530f8afbc74536b9a963b4f1c4cb738b")), zeroKey, &plain));
        QVERIFY(plain.empty());
    }

    void gcmRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("The quick brown fox.");
        QTest::newRow("devanagari") << QString::fromUtf8("नमस्ते दुनिया").toUtf8();
        QTest::newRow("legacy font bytes") << QByteArray("\xc2\xa1\xc3\xbf k\xc3\xa2j \x00 end", 14);
        // 1000 bytes are 62 full AES blocks of 16 and 8 bytes more, so this row covers a partial
        // last block too.
        QTest::newRow("several blocks") << QByteArray(1000, 'x');
    }

    void gcmRoundTrip()
    {
        QFETCH(QByteArray, plain);
        const CryptoUtils::Aes256Key key = key_filled(0x42);
        std::string iv, cipher, tag;
        QVERIFY(CryptoUtils::aes256GcmEncrypt(plain.toStdString(), key, &iv, &cipher, &tag));
        QCOMPARE(unb64url(iv).size(), 12);
        // GCM encrypts without padding, so 20 bytes of text give 20 bytes of ciphertext.
        QCOMPARE(unb64url(cipher).size(), plain.size());
        QCOMPARE(unb64url(tag).size(), 16);
        for (const std::string *part : {&iv, &cipher, &tag})
            QVERIFY(part->find_first_of("+/=") == std::string::npos);
        std::string back = "stale";
        QVERIFY(CryptoUtils::aes256GcmDecrypt(iv, cipher, tag, key, &back));
        QCOMPARE(QByteArray::fromStdString(back), plain);
    }

    // Two texts encrypted under the same key and IV share a key stream, and XOR of the ciphertexts
    // then gives XOR of the texts. That is why one key must get a new IV per call, even for equal
    // input.
    void gcmFreshIvEveryTime()
    {
        const CryptoUtils::Aes256Key key = key_filled(7);
        std::string iv1, c1, t1, iv2, c2, t2;
        QVERIFY(CryptoUtils::aes256GcmEncrypt("same text", key, &iv1, &c1, &t1));
        QVERIFY(CryptoUtils::aes256GcmEncrypt("same text", key, &iv2, &c2, &t2));
        QVERIFY(iv1 != iv2);
        QVERIFY(c1 != c2);
    }

    // Each string picks one branch in gcmRefuses(). A string without a branch would leave the
    // parts intact, decryption would succeed and the row would fail.
    void gcmRefuses_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cipher bit flipped") << "cipher";
        QTest::newRow("tag bit flipped") << "tag";
        QTest::newRow("IV of 11 bytes") << "iv11";
        QTest::newRow("IV of 13 bytes") << "iv13";
        QTest::newRow("tag of 15 bytes") << "tag15";
        QTest::newRow("another key") << "key";
        QTest::newRow("IV of another encryption") << "iv";
    }

    void gcmRefuses()
    {
        QFETCH(QString, damage);
        const CryptoUtils::Aes256Key key = key_filled(0x11);
        std::string iv, cipher, tag;
        // The body has 20 bytes and the tag 16, so positions 3 and 15 used below exist.
        QVERIFY(CryptoUtils::aes256GcmEncrypt("secret exercise body", key, &iv, &cipher, &tag));
        // Equal to key except in the "key" row, where the last byte goes from 0x11 to 0x91, one
        // bit out of 256. The "iv" row keeps 12 bytes, so there the tag has to give the damage
        // away, not the length.
        CryptoUtils::Aes256Key useKey = key;
        if (damage == "cipher")
            cipher = flip_bit(cipher, 3);
        else if (damage == "tag")
            tag = flip_bit(tag, 15);
        else if (damage == "iv11")
            iv = b64url(unb64url(iv).left(11));
        else if (damage == "iv13")
            iv = b64url(unb64url(iv) + 'x');
        else if (damage == "tag15")
            tag = b64url(unb64url(tag).left(15));
        else if (damage == "key")
            useKey[31] ^= 0x80;
        else if (damage == "iv")
            iv = flip_bit(iv, 0);
        // A refused decrypt must leave this text alone, so that unauthenticated plaintext never
        // reaches the caller.
        std::string output = "caller's text";
        QVERIFY(!CryptoUtils::aes256GcmDecrypt(iv, cipher, tag, useKey, &output));
        QCOMPARE(output, std::string("caller's text"));
    }

    void gcmNullOutputs()
    {
        const CryptoUtils::Aes256Key key = key_filled(1);
        std::string a = "a", b = "b", c = "c";
        QVERIFY(!CryptoUtils::aes256GcmEncrypt("x", key, nullptr, &b, &c));
        QVERIFY(!CryptoUtils::aes256GcmEncrypt("x", key, &a, nullptr, &c));
        QVERIFY(!CryptoUtils::aes256GcmEncrypt("x", key, &a, &b, nullptr));
        // One comparison covers the three refused calls: had one of them stored a part before
        // noticing the null pointer, the joined text would differ.
        QCOMPARE(a + b + c, std::string("abc"));
        QVERIFY(!CryptoUtils::aes256GcmDecrypt(a, b, c, key, nullptr));
    }

    void secureWipe()
    {
        char buffer[8] = {'s', 'e', 'c', 'r', 'e', 't', '!', '!'};
        // Wipes six of the eight bytes; the two '!' behind them would reveal a write past the
        // given length.
        CryptoUtils::secureWipe(buffer, 6);
        QCOMPARE(QByteArray(buffer, 8), QByteArray("\0\0\0\0\0\0!!", 8));
        CryptoUtils::secureWipe(nullptr, 4); // nothing to do
        CryptoUtils::secureWipe(buffer + 6, 0);
        QCOMPARE(buffer[6], '!');
    }

    void envelopeRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // The shortest length for which envelopeRoundTrip() also searches the envelope for the
        // readable payload.
        QTest::newRow("5 bytes") << QByteArray("abcde");
        QTest::newRow("json") << QByteArray(R"({"mandatory":true,"version":"2.4.1"})");
        QTest::newRow("non-ascii") << QString::fromUtf8("अपडेट ज़रूरी है \u00e9").toUtf8();
        QTest::newRow("one byte") << QByteArray("x");
    }

    void envelopeRoundTrip()
    {
        QFETCH(QByteArray, payload);
        // Has to be replaced: if the call appended instead, the envelope would start with "junk"
        // and not with the magic.
        QByteArray envelope("junk");
        QVERIFY(CryptoUtils::dpapiProtectUtf8Payload(payload.toStdString(), &envelope));
        QVERIFY(envelope.startsWith(kMagic));
        QVERIFY(envelope.size() > 5);
        if (payload.size() >= 5) // a shorter one may turn up among random bytes by chance
            QVERIFY(!envelope.contains(payload));
        std::string back = "stale";
        QVERIFY(CryptoUtils::dpapiUnprotectToUtf8(envelope, &back));
        QCOMPARE(QByteArray::fromStdString(back), payload);
    }

    void envelopeEmptyPayload()
    {
        QByteArray envelope("junk");
        QVERIFY(!CryptoUtils::dpapiProtectUtf8Payload(std::string(), &envelope));
        QVERIFY(envelope.isEmpty());
        QVERIFY(!CryptoUtils::dpapiProtectUtf8Payload("x", nullptr));
        // Means something only because init() gave this function its own folder, where no other
        // test has made a key.
        QVERIFY(!QFile::exists(keyPath())); // nothing to protect, no key made
    }

    void envelopeRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("only the magic") << "magic-only";
        QTest::newRow("empty") << "empty";
        QTest::newRow("version byte 0x02") << "version";
        QTest::newRow("wrong magic letter") << "magic";
        QTest::newRow("blob bit flipped") << "flip";
        QTest::newRow("blob cut short") << "cut";
        QTest::newRow("key file replaced") << "new-key";
        QTest::newRow("key file removed") << "no-key";
        QTest::newRow("another user") << "other-user";
    }

    void envelopeRefused()
    {
        QFETCH(QString, damage);
        QByteArray envelope;
        // Comes before the damage because this call also makes the key file that the key rows
        // replace or remove.
        QVERIFY(CryptoUtils::dpapiProtectUtf8Payload("lock record", &envelope));
        if (damage == "magic-only") {
            envelope = kMagic;
        } else if (damage == "empty") {
            envelope.clear();
        } else if (damage == "version") {
            envelope[4] = '\x02';
        } else if (damage == "magic") {
            envelope[3] = 'Q';
        } else if (damage == "flip") {
            envelope[envelope.size() / 2] = static_cast<char>(envelope[envelope.size() / 2] ^ 0x04);
        } else if (damage == "cut") {
            envelope.chop(1);
        } else if (damage == "new-key") {
            // The file is flushed and closed when key goes out of scope, before unprotect reads
            // it. The new content keeps the 32-byte length, so the size alone can't cause the
            // refusal.
            QFile key(keyPath());
            QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(key.write(QByteArray(32, '\x5a')), qint64(32));
        } else if (damage == "no-key") {
            QVERIFY(QFile::remove(keyPath()));
        } else if (damage == "other-user") {
            // Moves to a sibling folder that has no key file; the next init() moves back.
            useDataHome(m_dataHome + "-other");
        }
        // Unlike aes256GcmDecrypt, a refused unprotect empties the output.
        std::string output = "stale";
        QVERIFY(!CryptoUtils::dpapiUnprotectToUtf8(envelope, &output));
        QVERIFY(output.empty());
        if (damage == "no-key" || damage == "other-user")
            QVERIFY(!QFile::exists(keyPath())); // unprotect never makes a key
    }

    void keyFileIsPrivateAndKept()
    {
        QByteArray first;
        QVERIFY(CryptoUtils::dpapiProtectUtf8Payload("one", &first));
        const QString path = keyPath();
        QVERIFY(path.startsWith(m_dataHome + "/Keyloom/"));
        // Created after the protect call, which is what makes the file. Its path() is the
        // containing folder, so the 0700 check below is about the directory.
        QFileInfo key(path);
        QCOMPARE(key.size(), qint64(32));
        QCOMPARE(mode_of(path), 0600);
        QCOMPARE(mode_of(key.path()), 0700);
        QFile keyFile(path);
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        const QByteArray keyBytes = keyFile.readAll();
        // Closing lets the same object be opened again below and read from the first byte.
        keyFile.close();

        // A second envelope reuses the key, and the first still opens.
        QByteArray second;
        QVERIFY(CryptoUtils::dpapiProtectUtf8Payload("two", &second));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QCOMPARE(keyFile.readAll(), keyBytes);
        std::string back;
        QVERIFY(CryptoUtils::dpapiUnprotectToUtf8(first, &back));
        QCOMPARE(back, std::string("one"));
    }
};

// Builds a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCryptoUtils)
#include "tst_crypto_utils.moc"
