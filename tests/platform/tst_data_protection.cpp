#include "platform/data_protection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestDataProtection : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    static int modeOf(const QByteArray &path)
    {
        struct stat st
        {
        };
        return ::stat(path.constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

    QString keyPath() const { return QString::fromStdString(KeyloomDataProtectionKeyPath()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }

    void init()
    {
        const QString dataHome = m_home.filePath(QString::fromLatin1(QTest::currentTestFunction()) + '/' +
                                                 QString::fromLatin1(QTest::currentDataTag()));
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

    void keyAndFolderModesAreTightened_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("keyMode");
        QTest::newRow("key readable by all") << 0700 << 0644;
        QTest::newRow("folder open to all") << 0777 << 0600;
        QTest::newRow("both") << 0755 << 0666;
    }

    void keyAndFolderModesAreTightened()
    {
        QFETCH(int, folderMode);
        QFETCH(int, keyMode);
        QByteArray blob;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &blob)); // makes the key
        const QByteArray key = QFile::encodeName(keyPath());
        const QByteArray folder = QFile::encodeName(QFileInfo(keyPath()).path());
        QCOMPARE(::chmod(folder.constData(), static_cast<mode_t>(folderMode)), 0);
        QCOMPARE(::chmod(key.constData(), static_cast<mode_t>(keyMode)), 0);

        QByteArray plain;
        QVERIFY(KeyloomUnprotectForCurrentUser(blob, "e", &plain));
        QCOMPARE(plain, QByteArray("x"));
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(key), 0600);
    }

    // Checked as root too: root may read any file, but a key that another
    // user owns (or a folder of theirs) is never this user's key.
    void keyOrFolderOfAnotherUserIsRefused_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("key file") << false;
        QTest::newRow("key folder") << true;
    }

    void keyOrFolderOfAnotherUserIsRefused()
    {
        QFETCH(bool, folder);
        QByteArray blob;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &blob));
        const QByteArray path = QFile::encodeName(folder ? QFileInfo(keyPath()).path() : keyPath());
        if (::chown(path.constData(), 65534, 65534) != 0)
            QSKIP("giving a file to another user needs root");
        const QByteArray key = QFile::encodeName(keyPath());
        const int keyModeBefore = modeOf(key);

        QByteArray out("stale");
        QVERIFY(!KeyloomUnprotectForCurrentUser(blob, "e", &out));
        QVERIFY(out.isEmpty());
        QVERIFY(!KeyloomProtectForCurrentUser("y", "e", &out));
        QVERIFY(out.isEmpty());
        QCOMPARE(modeOf(key), keyModeBefore);
        struct stat st
        {
        };
        QCOMPARE(::stat(path.constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(65534)); // left as it was, not taken over
    }

    void fifoInPlaceOfTheKeyIsRefusedAtOnce()
    {
        const QString folder = QFileInfo(keyPath()).path();
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(keyPath()).constData(), 0600), 0);
        QByteArray out("stale");
        // Would wait for a writer for ever if the open waited.
        QVERIFY(!KeyloomProtectForCurrentUser("y", "e", &out));
        QVERIFY(out.isEmpty());
        QVERIFY(!KeyloomUnprotectForCurrentUser(QByteArray(40, 'b'), "e", &out));
        QVERIFY(QFileInfo(keyPath()).exists() && !QFileInfo(keyPath()).isFile());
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
