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

    // Anything of this user in the key's place that is not the key opens
    // nothing; it is moved aside (never opened, never followed) and a new
    // key made, at the program's start or when something is sealed. What
    // the old key sealed stays lost; what is sealed from then on is kept.
    void damagedKeyIsSetAsideAndRenewed_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("bySealing");
        for (const char *form : {"empty", "short", "long", "fifo", "folder", "link"})
            QTest::newRow(form) << QString::fromLatin1(form) << false;
        QTest::newRow("short, met by sealing") << "short" << true;
        QTest::newRow("fifo, met by sealing") << "fifo" << true;
    }

    void damagedKeyIsSetAsideAndRenewed()
    {
        QFETCH(QString, form);
        QFETCH(bool, bySealing);
        QByteArray old;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &old));
        const QByteArray key = QFile::encodeName(keyPath());
        const QString target = m_home.filePath(QStringLiteral("planted-%1.key").arg(QTest::currentDataTag()));
        QVERIFY(QFile::rename(keyPath(), target)); // a key-sized file of ours, elsewhere
        if (form == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(key.constData(), 0600), 0);
        } else if (form == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(keyPath()));
        } else if (form == QLatin1String("link")) {
            QVERIFY(QFile::link(target, keyPath()));
        } else {
            QFile file(keyPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            const int size = form == QLatin1String("short") ? 31 : form == QLatin1String("long") ? 33 : 0;
            file.write(QByteArray(size, '\x01'));
        }
        QByteArray out("stale");
        QVERIFY(!KeyloomUnprotectForCurrentUser(old, "e", &out)); // never waits on the FIFO
        QVERIFY(out.isEmpty());

        if (bySealing) {
            QVERIFY(KeyloomProtectForCurrentUser("y", "e", &out));
        } else {
            QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Renewed);
            QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Unchanged);
        }
        const QFileInfo aside(keyPath() + QStringLiteral(".corrupt.bak"));
        QVERIFY(aside.exists() || aside.isSymLink());
        QCOMPARE(aside.isSymLink(), form == QLatin1String("link"));
        QCOMPARE(aside.isDir(), form == QLatin1String("folder"));
        const QFileInfo renewed(keyPath());
        QVERIFY(renewed.isFile() && !renewed.isSymLink());
        QCOMPARE(renewed.size(), qint64(32));
        QCOMPARE(modeOf(key), 0600);
        QByteArray sealed;
        QVERIFY(KeyloomProtectForCurrentUser("z", "e", &sealed));
        QVERIFY(KeyloomUnprotectForCurrentUser(sealed, "e", &out));
        QCOMPARE(out, QByteArray("z"));
        QVERIFY(!KeyloomUnprotectForCurrentUser(old, "e", &out));
        // The file a link led to is neither read as the key nor changed.
        QCOMPARE(QFileInfo(target).size(), qint64(32));
    }

    // A key of ours that its mode makes unreadable is the key still: its
    // mode is set back and what it sealed opens.
    void unreadableKeyIsReadAgain()
    {
        QByteArray blob;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &blob));
        const QByteArray key = QFile::encodeName(keyPath());
        QCOMPARE(::chmod(key.constData(), 0), 0);
        QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Unchanged);
        QByteArray plain;
        QVERIFY(KeyloomUnprotectForCurrentUser(blob, "e", &plain));
        QCOMPARE(plain, QByteArray("x"));
        QCOMPARE(modeOf(key), 0600);
        QVERIFY(!QFileInfo::exists(keyPath() + QStringLiteral(".corrupt.bak")));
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
        QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Unchanged);
        QCOMPARE(modeOf(key), keyModeBefore);
        struct stat st
        {
        };
        QCOMPARE(::stat(path.constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(65534)); // left as it was, not taken over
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
