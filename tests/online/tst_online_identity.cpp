/*
 * Checks how the device id is derived and how roll numbers and tokens are cleaned. The id tests
 * install a replacement source of machine data, which is shared state that lasts beyond the call,
 * so cleanup() takes it out again and systemDeviceIdIsStableAndWellFormed() reads the real
 * machine. The other tests pass text to functions and compare the results.
 */
#include "online/online_identity.h"
#include "platform/volume_info.h"

#include <QCryptographicHash>
#include <QDate>
#include <QtTest>

namespace {

// Works out the expected id on its own: the SHA-256 of the text in upper-case hex, cut to the
// first 24 of its 64 digits.
QString hashPrefix(const QByteArray &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toUpper().left(24));
}

} // namespace

class TestOnlineIdentity : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this after every test and every data row, failed ones included, so an injected
    // source does not reach the next one.
    void cleanup() { onlineSetMachineIdentitySource({}); }

    void deviceIdFromTheInjectedSource_data()
    {
        QTest::addColumn<QByteArray>("machineId");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");

        // The expected id is written out here, so these rows do not rest on hashPrefix(). Volume
        // and host have no influence once there is a machine id.
        QTest::newRow("machine id abc") << QByteArray("abc") << "1A2B3C4D"
                                        << "host" << QStringLiteral("BA7816BF8F01CFEA414140DE");
        QTest::newRow("machine id wins over the fallback")
            << QByteArray("abc") << QString() << QString() << QStringLiteral("BA7816BF8F01CFEA414140DE");
        // Without a machine id the hash covers volume, a bar and the host, trimmed and in lower
        // case: "  My-PC  " goes in as "my-pc".
        QTest::newRow("volume and host") << QByteArray() << "1A2B3C4D"
                                         << "  My-PC  " << hashPrefix("1A2B3C4D|my-pc");
        QTest::newRow("leading zeros kept") << QByteArray() << "00AB12CD"
                                            << "pc" << hashPrefix("00AB12CD|pc");
        // The bar stays when one side is missing, giving "|desk" here and "1A2B3C4D|" in the next
        // row, so a lone host and a lone volume keep their places.
        QTest::newRow("failed volume query") << QByteArray() << QString() << "Desk" << hashPrefix("|desk");
        QTest::newRow("host missing") << QByteArray() << "1A2B3C4D" << QString() << hashPrefix("1A2B3C4D|");
        // A host of blanks counts as missing. With nothing to hash the id is empty, not the hash
        // of a bare bar.
        QTest::newRow("nothing readable") << QByteArray() << QString() << "   " << QString();
    }

    void deviceIdFromTheInjectedSource()
    {
        QFETCH(QByteArray, machineId);
        QFETCH(QString, volume);
        QFETCH(QString, host);
        QFETCH(QString, expected);

        OnlineMachineIdentitySource source;
        // The lambdas hold copies of the values, since the installed source outlives this
        // function's local variables until cleanup() runs.
        source.machineUniqueId = [machineId] { return machineId; };
        source.volumeSerialHex = [volume] { return volume; };
        source.hostName = [host] { return host; };
        onlineSetMachineIdentitySource(source);
        // The same id must come out by way of the installed source and from the values passed
        // directly.
        QCOMPARE(onlineMachineHwidHex(), expected);
        QCOMPARE(onlineDeviceIdFrom(machineId, volume, host), expected);
    }

    void systemDeviceIdIsStableAndWellFormed()
    {
        const QString volume = QString::fromStdString(KeyloomSystemVolumeSerialHex());
        // Exactly eight digits, so a serial number with leading zeros must be padded.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{8}$")).match(volume).hasMatch(),
                 qPrintable(volume));
        const QString id = onlineMachineHwidHex();
        QCOMPARE(id, onlineMachineHwidHex());
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{24}$")).match(id).hasMatch(), qPrintable(id));
    }

    void rollNumber()
    {
        const QString year = QString::number(QDate::currentDate().year());
        // Case and outer spaces do not change the four digits. The year comes from the clock, so
        // the expected text is put together at run time.
        QCOMPARE(onlineRollNumberDisplayFormat(QStringLiteral("abc")), year + QStringLiteral("5404"));
        QCOMPARE(onlineRollNumberDisplayFormat(QStringLiteral("  ABC ")), year + QStringLiteral("5404"));
        QCOMPARE(onlineRollNumberDisplayFormat(QStringLiteral("Abc")), year + QStringLiteral("5404"));
        QCOMPARE(onlineRollNumberDisplayFormat(QString()), QString());
        QCOMPARE(onlineRollNumberDisplayFormat(QStringLiteral("   ")), QString());
        // Any id gives exactly four digits after the year.
        for (const QString &id :
             {QStringLiteral("BA7816BF8F01CFEA414140DE"), QStringLiteral("x"), QStringLiteral("0000")}) {
            const QString roll = onlineRollNumberDisplayFormat(id);
            QCOMPARE(roll.size(), year.size() + 4);
            QVERIFY(roll.startsWith(year));
            QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(roll).hasMatch());
        }
    }

    void rollNumberSanitiser_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The prefix is removed as often as it is repeated, unlike the bearer prefix in
        // tokenSanitiser_data().
        QTest::newRow("prefix twice") << "RVXRVX 12345678"
                                      << "12345678";
        QTest::newRow("lower-case prefix and hyphen") << "rvx-20241234"
                                                      << "20241234";
        QTest::newRow("prefix alone") << "RVX" << QString();
        QTest::newRow("digits among letters") << "12/ab3-4c"
                                              << "1234";
        // Digits of other scripts count as digits too: they are kept and not converted to 0-9.
        QTest::newRow("Devanagari digits pass unchanged")
            << QString::fromUtf8("RVX २०२४12") << QString::fromUtf8("२०२४12");
        QTest::newRow("spaces around") << "  2024 5404  "
                                       << "20245404";
    }

    void rollNumberSanitiser()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(onlineSanitizeRollNumber(input), expected);
    }

    void tokenSanitiser_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Trimming and unquoting repeat: the outer spaces go, then the outer quotes, then the
        // spaces inside them, then the inner quotes, which leaves tok-1.
        QTest::newRow("two pairs of quotes") << "  \" \"tok-1\" \"  "
                                             << "tok-1";
        QTest::newRow("lower-case bearer") << "bearer abc.def"
                                           << "abc.def";
        // The quotes have to come off first, or the text would not begin with the prefix.
        QTest::newRow("quoted bearer") << "\"Bearer xyz\""
                                       << "xyz";
        QTest::newRow("line break removed") << "ab\ncd"
                                            << "abcd";
        // One quote alone is no pair, so it is kept.
        QTest::newRow("single quote stays") << "\""
                                            << "\"";
        // The two non-ASCII letters and the tab are dropped and nothing takes their place, so
        // seven characters become four.
        QTest::newRow("non-ASCII dropped") << QString::fromUtf8("tök€n\t1") << "tkn1";
        QTest::newRow("prefix only once") << "Bearer Bearer z"
                                          << "Bearer z";
    }

    void tokenSanitiser()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(onlineSanitizeBearerToken(input), expected);
    }
};

QTEST_GUILESS_MAIN(TestOnlineIdentity)
#include "tst_online_identity.moc"
