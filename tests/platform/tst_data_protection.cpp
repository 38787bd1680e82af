#include "platform/data_protection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestDataProtection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QString keyPath() const { return QString::fromStdString(KeyloomDataProtectionKeyPath()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }

    void init()
    {
        const QString dataHome = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        QDir().mkpath(dataHome);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    }

    void roundTripAndEntropyBinding()
    {
        const QByteArray plain("payload \x00 with a zero", 22);
        QByteArray blob;
        QVERIFY(KeyloomProtectForCurrentUser(plain, "entropy A", &blob));
        QCOMPARE(blob.size(), 12 + plain.size() + 16);
        QByteArray back("stale");
        QVERIFY(KeyloomUnprotectForCurrentUser(blob, "entropy A", &back));
        QCOMPARE(back, plain);
        back = "stale";
        QVERIFY(!KeyloomUnprotectForCurrentUser(blob, "entropy B", &back));
        QVERIFY(back.isEmpty());
        QVERIFY(!KeyloomUnprotectForCurrentUser(blob, QByteArray(), &back));
    }

    void anotherMachineIsRefused()
    {
        unsigned char key[32];
        std::fill(std::begin(key), std::end(key), 0x33);
        QByteArray blob;
        QVERIFY(keyloom_data_protection::seal(key, "machine-a", "entropy", "lock", &blob));
        QByteArray plain;
        QVERIFY(keyloom_data_protection::open(key, "machine-a", "entropy", blob, &plain));
        QCOMPARE(plain, QByteArray("lock"));
        QVERIFY(!keyloom_data_protection::open(key, "machine-b", "entropy", blob, &plain));
        QVERIFY(plain.isEmpty());
        // Entropy and machine id cannot trade bytes across their boundary.
        QVERIFY(!keyloom_data_protection::open(key, "a", "entropymachine-", blob, &plain));
    }

    void damagedKeyIsNeverReplaced()
    {
        QByteArray blob;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &blob));
        QFile key(keyPath());
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(QByteArray(31, '\x01'));
        key.close();
        QByteArray out("stale");
        QVERIFY(!KeyloomProtectForCurrentUser("y", "e", &out));
        QVERIFY(out.isEmpty());
        QCOMPARE(QFileInfo(keyPath()).size(), qint64(31));
        QVERIFY(!KeyloomUnprotectForCurrentUser(blob, "e", &out));
    }

    void keyLinkIsNotFollowed()
    {
        // A link planted in place of the key file is not taken as the key.
        QByteArray blob;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &blob));
        const QString target = m_home.filePath("planted.key");
        QVERIFY(QFile::rename(keyPath(), target));
        QVERIFY(QFile::link(target, keyPath()));
        QByteArray out;
        QVERIFY(!KeyloomUnprotectForCurrentUser(blob, "e", &out));
        QVERIFY(!KeyloomProtectForCurrentUser("y", "e", &out));
    }

    void shortBlobs()
    {
        QByteArray blob;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &blob)); // makes the key
        QByteArray out("stale");
        QVERIFY(!KeyloomUnprotectForCurrentUser(QByteArray(27, '\0'), "e", &out));
        QVERIFY(out.isEmpty());
        QVERIFY(!KeyloomUnprotectForCurrentUser(QByteArray(), "e", &out));
        QVERIFY(!KeyloomProtectForCurrentUser("x", "e", nullptr));
        QVERIFY(!KeyloomUnprotectForCurrentUser(blob, "e", nullptr));
    }
};

QTEST_GUILESS_MAIN(TestDataProtection)
#include "tst_data_protection.moc"
