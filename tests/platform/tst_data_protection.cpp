#include "platform/data_protection.h"
#include "platform/regular_file.h"

#include <QDirIterator>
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

    // A key or key folder that cannot be used as it stands is set aside
    // (never opened, never followed) and renewed wherever a free backup name
    // can be found: a key folder that is a link, a file or another user's,
    // a key file of another user (checked as root: root may read any file,
    // but such a key is never this user's), and a damaged key whose usual
    // backup name is a folder that holds something. What stood there is
    // left as it was, under its backup name.
    void unusableKeyOrFolderIsSetAsideAndRenewed_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("aside"); // where it went, beside the key folder's contents
        QTest::newRow("backup name taken by a folder") << "taken backup"
                                                       << "protect/user.key.corrupt.1.bak";
        QTest::newRow("key folder a link") << "folder link"
                                           << "protect.corrupt.bak";
        QTest::newRow("key folder a file") << "folder file"
                                           << "protect.corrupt.bak";
        QTest::newRow("key file of another user") << "foreign key"
                                                  << "protect/user.key.corrupt.bak";
        QTest::newRow("key folder of another user") << "foreign folder"
                                                    << "protect.corrupt.bak";
    }

    void unusableKeyOrFolderIsSetAsideAndRenewed()
    {
        QFETCH(QString, form);
        QFETCH(QString, aside);
        QByteArray old;
        QVERIFY(KeyloomProtectForCurrentUser("x", "e", &old));
        const QString folder = QFileInfo(keyPath()).path();
        const QString product = QFileInfo(folder).path();
        const QString elsewhere =
            m_home.filePath(QStringLiteral("elsewhere-%1").arg(QTest::currentDataTag()));
        if (form == "taken backup") {
            QVERIFY(QDir().mkpath(keyPath() + ".corrupt.bak"));
            QFile inside(keyPath() + ".corrupt.bak/kept");
            QVERIFY(inside.open(QIODevice::WriteOnly) && inside.write("kept") == 4);
            inside.close();
            QFile key(keyPath());
            QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate) && key.write("short") == 5);
        } else if (form == "folder link") {
            QVERIFY(QDir().rename(folder, elsewhere)); // a private folder holding a key, elsewhere
            QVERIFY(QFile::link(elsewhere, folder));
        } else if (form == "folder file") {
            QVERIFY(QDir(folder).removeRecursively());
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a folder") == 12);
        } else {
            const QByteArray path = QFile::encodeName(form == "foreign key" ? keyPath() : folder);
            if (::chown(path.constData(), 65534, 65534) != 0)
                QSKIP("giving a file to another user needs root");
        }
        // The folder a link led to: every entry and its bytes.
        const auto linkedState = [&] {
            QStringList entries;
            QDirIterator it(elsewhere, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                entries << file.fileName() + ' ' +
                               (file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : "");
            }
            entries.sort();
            return entries;
        };
        const QStringList linkedBefore = linkedState();

        QByteArray out("stale");
        QVERIFY(!KeyloomUnprotectForCurrentUser(old, "e", &out)); // never the key it was
        QVERIFY(out.isEmpty());
        QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Renewed);
        QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Unchanged);

        const QFileInfo setAside(product + '/' + aside);
        QVERIFY(setAside.exists() || setAside.isSymLink());
        if (form == "taken backup")
            QCOMPARE(QFileInfo(keyPath() + ".corrupt.bak/kept").size(), qint64(4));
        if (form == "folder link") {
            QVERIFY(setAside.isSymLink());
            QCOMPARE(linkedState(), linkedBefore); // the folder it led to, untouched
        }
        QCOMPARE(modeOf(QFile::encodeName(folder)), 0700);
        QVERIFY(!QFileInfo(folder).isSymLink());
        QCOMPARE(QFileInfo(keyPath()).size(), qint64(32));
        QCOMPARE(QFileInfo(keyPath()).ownerId(), ::geteuid());
        QByteArray sealed;
        QVERIFY(KeyloomProtectForCurrentUser("z", "e", &sealed));
        QVERIFY(KeyloomUnprotectForCurrentUser(sealed, "e", &out));
        QCOMPARE(out, QByteArray("z"));
    }

    void keyThatCannotBeSetAsideNamesTheTakenBackups_data()
    {
        QTest::addColumn<bool>("folder"); // the key folder stands in the way, else the key
        QTest::newRow("damaged key") << false;
        QTest::newRow("a file in the key folder's place") << true;
    }

    // A key, or a key folder, that cannot be used and has every backup name
    // taken stays as it is; the start hears that the names are taken, and
    // which entry they belong to, until one is freed.
    void keyThatCannotBeSetAsideNamesTheTakenBackups()
    {
        QFETCH(bool, folder);
        const QString keyFolder = QFileInfo(keyPath()).path();
        QVERIFY(QDir().mkpath(keyFolder));
        const QString stuck = folder ? keyFolder : keyPath();
        if (folder)
            QVERIFY(QDir(keyFolder).removeRecursively());
        QFile blocker(stuck);
        QVERIFY(blocker.open(QIODevice::WriteOnly) && blocker.write("short") == 5);
        blocker.close();
        const auto backup = [&](int number) {
            return stuck + (number == 0 ? QStringLiteral(".corrupt.bak")
                                        : QStringLiteral(".corrupt.%1.bak").arg(number));
        };
        for (int number = 0; number < kKeyloomBackupNames; ++number) {
            QFile taken(backup(number));
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }

        std::string said;
        QCOMPARE(KeyloomRenewDamagedProtectionKey(&said), KeyloomProtectionKeyCheck::BackupNamesTaken);
        QCOMPARE(QString::fromStdString(said), stuck);
        QCOMPARE(QFileInfo(stuck).size(), qint64(5));

        QVERIFY(QFile::remove(backup(7)));
        said.clear();
        QCOMPARE(KeyloomRenewDamagedProtectionKey(&said), KeyloomProtectionKeyCheck::Renewed);
        QCOMPARE(QFileInfo(backup(7)).size(), qint64(5));
        QCOMPARE(QFileInfo(keyPath()).size(), qint64(32));
    }

    // Where no key can be made (a file stands where the product's data
    // folder belongs), the start hears that nothing can be sealed, every time.
    void keyThatCannotBeMadeIsReported()
    {
        const QString product = QFileInfo(QFileInfo(keyPath()).path()).path();
        QVERIFY(QDir(product).removeRecursively());
        QFile blocker(product);
        QVERIFY(blocker.open(QIODevice::WriteOnly) && blocker.write("in the way") == 10);
        blocker.close();
        QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Failed);
        QCOMPARE(KeyloomRenewDamagedProtectionKey(), KeyloomProtectionKeyCheck::Failed);
        QByteArray blob("stale");
        QVERIFY(!KeyloomProtectForCurrentUser("x", "e", &blob));
        QVERIFY(blob.isEmpty());
        QCOMPARE(QFile(product).size(), qint64(10));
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
