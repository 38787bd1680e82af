/*
 * Exercises folder creation and erasure, registry values, guarded file reads and settings files
 * against real links, FIFOs and bind mounts. The tests that touch the disk build their own
 * QTemporaryDir, put an awkward entry where an ordinary one is expected, call the platform
 * function and then look at what is left. Table-driven tests take their rows from a matching _data
 * slot. The registry and settings tests that need a user folder point XDG_CONFIG_HOME at the
 * temporary one; that variable belongs to the whole process, so they unset it at their end.
 */
#include "platform/file_system.h"
#include "platform/local_socket_name.h"
#include "platform/registry.h"
#include "platform/regular_file.h"
#include "platform/settings_file.h"

#include <QScopeGuard>
#include <QSettings>

#include <QtTest>

#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class TestPlatformLayers : public QObject
{
    Q_OBJECT

private slots:
    void createFolderNeedsAFolderAtTheEnd()
    {
        QTemporaryDir tmp;
        const std::string dir = (tmp.path() + "/d").toStdString();
        QCOMPARE(KeyloomCreateFolder(dir), KeyloomCreateFolderResult::Created);
        QCOMPARE(KeyloomCreateFolder(dir), KeyloomCreateFolderResult::AlreadyExists);
        QFile file(tmp.path() + "/f");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // mkdir reports the same error for a file and for a folder already at the name, so the
        // function has to look at what is there: a file must give Failed, since a caller told
        // AlreadyExists would go on to put things inside it.
        QCOMPARE(KeyloomCreateFolder(file.fileName().toStdString()), KeyloomCreateFolderResult::Failed);
        QVERIFY(KeyloomPathIsNonFolder(file.fileName().toStdString()));
        QVERIFY(!KeyloomPathIsNonFolder(dir));
    }

    void eraseRemovesReadOnlyEntriesButNeverFollowsLinks()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + "/root";
        const QString outside = tmp.path() + "/outside";
        QVERIFY(QDir().mkpath(root + "/sub/deeper"));
        QVERIFY(QDir().mkpath(outside));
        writeFile(outside + "/keep.txt");
        writeFile(root + "/sub/deeper/ro.txt");
        writeFile(root + "/top.txt");
        // Removing a file depends on the mode of the folder that holds it, so 0500 on deeper is
        // the hard case: without root's rights, ro.txt cannot be unlinked until write permission
        // is given back. The modes are set last, because ro.txt has to be written first.
        QVERIFY(::chmod(QFile::encodeName(root + "/sub/deeper/ro.txt").constData(), 0400) == 0);
        QVERIFY(::chmod(QFile::encodeName(root + "/sub/deeper").constData(), 0500) == 0);
        // One link leads to a folder and one to a file, at different depths. Both must go with the
        // tree, while keep.txt, which both lead to, stays.
        QVERIFY(QFile::link(outside, root + "/sub/link-to-dir"));
        QVERIFY(QFile::link(outside + "/keep.txt", root + "/link-to-file"));

        KeyloomEraseFolderTree(root.toStdString());

        QVERIFY(!QFileInfo::exists(root));
        QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
    }

    // Here the link is the very path handed to the eraser, not an entry found on the way down.
    // Resolving it first would empty target, so keep.txt must still be there afterwards.
    void eraseOfALinkedRootErasesNothing()
    {
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/target";
        QVERIFY(QDir().mkpath(target));
        writeFile(target + "/keep.txt");
        QVERIFY(QFile::link(target, tmp.path() + "/root"));
        KeyloomEraseFolderTree((tmp.path() + "/root").toStdString());
        QVERIFY(QFileInfo::exists(target + "/keep.txt"));
    }

    // The bind mounts are made in a child with a mount namespace of its own,
    // so that they vanish with it whatever the test does.
    void eraseStopsAtBindMounts()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path() + "/root";
        const QString outside = tmp.path() + "/outside";
        QVERIFY(QDir().mkpath(root + "/sub/mounted-folder"));
        QVERIFY(QDir().mkpath(outside + "/deep"));
        writeFile(outside + "/keep.txt");
        writeFile(outside + "/deep/keep.txt");
        writeFile(tmp.path() + "/keep-file.txt");
        writeFile(root + "/sub/mounted-file");
        writeFile(root + "/top.txt");
        const QByteArray folderSource = QFile::encodeName(outside);
        const QByteArray folderTarget = QFile::encodeName(root + "/sub/mounted-folder");
        const QByteArray fileSource = QFile::encodeName(tmp.path() + "/keep-file.txt");
        const QByteArray fileTarget = QFile::encodeName(root + "/sub/mounted-file");
        const std::string rootPath = root.toStdString();

        // Exit code by which the child says that its mounts could not be set up, kept apart from
        // the 0 it gives after erasing.
        constexpr int kNotPermitted = 77;
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child uses no QtTest macros and leaves by _exit. Returning would carry on the test
        // run in a second process, and destroying tmp there would delete the folder that the
        // parent still has to inspect.
        if (child == 0) {
            // The order matters: first a mount namespace of its own, then private propagation from
            // the root down, so that the bind mounts that follow do not spread back to the
            // parent's namespace.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(folderSource.constData(), folderTarget.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(fileSource.constData(), fileTarget.constData(), nullptr, MS_BIND, nullptr) != 0)
                ::_exit(kNotPermitted);
            KeyloomEraseFolderTree(rootPath);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // A child ended by a signal fails here, before its status is read as an exit code; after
        // that, 77 skips the test and anything else but 0 fails it.
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNotPermitted)
            QSKIP("mounting is not permitted here (needs CAP_SYS_ADMIN for a private mount namespace)");
        QCOMPARE(WEXITSTATUS(status), 0);

        // The parent sees the bind sources directly, so a file erased through a mount would be
        // missing here. That top.txt is gone shows the eraser did work on the tree and did not
        // just refuse it.
        QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
        QVERIFY(QFileInfo::exists(outside + "/deep/keep.txt"));
        QVERIFY(QFileInfo::exists(tmp.path() + "/keep-file.txt"));
        QVERIFY(!QFileInfo::exists(root + "/top.txt"));
    }

    // Only the prefix with eight hexadecimal digits counts as a number: 0000001f gives 31. One
    // digit, or a g among the eight, leaves the value as text with dword at 0, and it still
    // exists.
    void registryValueForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isDword");
        QTest::addColumn<uint>("dword");
        QTest::newRow("dword 1") << "dword:00000001" << true << 1u;
        QTest::newRow("dword hex") << "dword:0000001f" << true << 31u;
        QTest::newRow("text 1") << "1" << false << 0u;
        QTest::newRow("short dword is text") << "dword:1" << false << 0u;
        QTest::newRow("bad hex is text") << "dword:0000000g" << false << 0u;
    }

    void registryValueForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, isDword);
        QFETCH(uint, dword);
        const KeyloomRegistryValue v = KeyloomRegistryParseValue(stored);
        QVERIFY(v.exists);
        QCOMPARE(v.isDword, isDword);
        QCOMPARE(v.dword, dword);
        // The variant's type follows isDword, so dword:0000001f comes out as a UInt, while the
        // text 1 stays a String although it looks like a number.
        QCOMPARE(KeyloomRegistryValueAsVariant(v).type(), isDword ? QVariant::UInt : QVariant::String);
    }

    void registryReadsTheUserHiveFile()
    {
        QTemporaryDir tmp;
        qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
        QVERIFY(QDir().mkpath(tmp.path() + "/Keyloom"));
        QFile ini(tmp.path() + "/Keyloom/registry.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The doubled backslashes are C++ escapes: the file holds single ones, as does the key
        // asked for below. The comma in the name value is deliberate, as QSettings would split
        // such an unquoted value into a list, and here it must come back as one text.
        ini.write("[Software\\Keyloom\\Install]\ninstalled=dword:00000001\nname=some, text\n");
        ini.close();
        const QString key = QStringLiteral("Software\\Keyloom\\Install");
        const KeyloomRegistryValue installed =
            KeyloomRegistryRead(KeyloomRegistryHive::CurrentUser, key, QStringLiteral("installed"));
        QVERIFY(installed.exists && installed.isDword && installed.dword == 1);
        QCOMPARE(KeyloomRegistryRead(KeyloomRegistryHive::CurrentUser, key, QStringLiteral("name")).text,
                 QStringLiteral("some, text"));
        QVERIFY(
            !KeyloomRegistryRead(KeyloomRegistryHive::CurrentUser, key, QStringLiteral("missing")).exists);
        qunsetenv("XDG_CONFIG_HOME");
    }

    void registryFifoReadsAsNoValue()
    {
        QTemporaryDir tmp;
        qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
        QVERIFY(QDir().mkpath(tmp.path() + "/Keyloom"));
        // Reading a FIFO would wait for a writer for ever.
        QCOMPARE(::mkfifo(QFile::encodeName(tmp.path() + "/Keyloom/registry.ini").constData(), 0600), 0);
        const KeyloomRegistryValue value = KeyloomRegistryRead(
            KeyloomRegistryHive::CurrentUser, QStringLiteral("Software\\Keyloom\\Install"), "installed");
        // A FIFO in place of the hive file gives the same answer as a value that is not there, so
        // callers need no separate error path.
        QVERIFY(!value.exists);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // What may stand at a stored file's name: only a regular file within the
    // limit is read, anything special is moved aside without being opened.
    void storedFilesAreReadSafely_data()
    {
        // The expected KeyloomFileRead travels as an int, which QtTest can store in a column
        // without the enum being registered as a metatype. A folder and a FIFO both read as
        // NotRegular, but only the FIFO is special, so the folder stays where it is.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("special");
        QTest::newRow("small file") << "file" << int(KeyloomFileRead::Read) << false;
        QTest::newRow("file over the limit") << "large" << int(KeyloomFileRead::TooLarge) << false;
        QTest::newRow("nothing") << "none" << int(KeyloomFileRead::Missing) << false;
        QTest::newRow("folder") << "folder" << int(KeyloomFileRead::NotRegular) << false;
        QTest::newRow("FIFO") << "fifo" << int(KeyloomFileRead::NotRegular) << true;
        QTest::newRow("link to /dev/zero") << "zero" << int(KeyloomFileRead::NotRegular) << true;
    }

    void storedFilesAreReadSafely()
    {
        QFETCH(QString, kind);
        QFETCH(int, read);
        QFETCH(bool, special);
        QTemporaryDir tmp;
        // The limit passed below is 100 bytes, so the 101 bytes of the large kind are over it by
        // one, while the small file holds a single byte.
        const QString path = tmp.filePath("stored");
        if (kind == "file" || kind == "large")
            writeFile(path, kind == "large" ? QByteArray(101, 'x') : QByteArray("x"));
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", path));
        // Takes the first backup name for every kind, so that moving something aside has to find
        // the next one, .corrupt.1.bak, and not overwrite this file.
        writeFile(path + ".corrupt.bak", "an earlier backup");

        QByteArray bytes;
        QCOMPARE(int(KeyloomReadRegularFile(path, 100, &bytes)), read);
        // The buffer is filled only on Read; a file over the limit leaves it empty, not cut off at
        // 100 bytes.
        QCOMPARE(bytes.isEmpty(), read != int(KeyloomFileRead::Read));
        QCOMPARE(int(KeyloomProbeRegularFile(path, 100)), read);
        QCOMPARE(KeyloomPathIsSpecialFile(path), special);
        // Everything that needs the original entry comes before this call, which takes a FIFO or a
        // device link away from path and returns true only if it did so.
        QCOMPARE(KeyloomMoveSpecialFileAside(path), special);
        if (special) {
            // exists() follows links, so a link whose target is missing would pass for gone;
            // isSymLink() looks at the entry itself.
            QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
            // Moved as it was (the link is still a link) beside the earlier backup, which is kept.
            QCOMPARE(QFileInfo(path + ".corrupt.1.bak").isSymLink(), kind == "zero");
            QFile earlier(path + ".corrupt.bak");
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("an earlier backup"));
        }
        // Appending needs a regular file, and never waits on anything else.
        const int fd = KeyloomOpenRegularForAppend(QFile::encodeName(path).constData());
        // By now nothing is at path for the none, fifo and zero kinds, so their success means that
        // the open creates the file. Only the folder is refused.
        QCOMPARE(fd >= 0, kind != "folder");
        if (fd >= 0)
            ::close(fd);
    }

    void settingsFilesAreMadeSafeForQSettings()
    {
        QTemporaryDir tmp;
        qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
        const QString ini = KeyloomUserSettingsFilePath("Keyloom", "Dashboard");
        // The helper has to arrive at the very path QSettings would choose, or the preparation
        // would guard a different file from the one later opened.
        QCOMPARE(ini,
                 QSettings(QSettings::IniFormat, QSettings::UserScope, "Keyloom", "Dashboard").fileName());
        QVERIFY(QDir().mkpath(tmp.filePath("Keyloom")));

        // A FIFO at the INI and at its lock is moved aside; QSettings then
        // reads and writes a fresh file.
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(ini + ".lock").constData(), 0600), 0);
        QVERIFY(KeyloomPrepareSettingsFile(ini, 1024));
        QVERIFY(!QFileInfo::exists(ini) && !QFileInfo::exists(ini + ".lock"));
        QVERIFY(KeyloomSettingsLockCanBeTaken(ini, 100));
        {
            // The inner scope ends the QSettings object, whose destructor writes the value out, so
            // the next check finds a real file on disk.
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue("UserProfile/Name", "Asha");
        }
        // The result tells whether something was set aside: true for the FIFOs above, false for
        // this small INI.
        QVERIFY(!KeyloomPrepareSettingsFile(ini, 1024)); // a settings file of ours stays
        // One far too large is not read whole; it goes beside the FIFO set aside before.
        writeFile(ini, QByteArray(2048, 'x'));
        QVERIFY(KeyloomPrepareSettingsFile(ini, 1024));
        // The full 2048 bytes under the backup name show that the file was moved whole. It got the
        // numbered name because the FIFO already holds .corrupt.bak.
        QCOMPARE(QFileInfo(ini + ".corrupt.1.bak").size(), 2048);
        QVERIFY(QFileInfo(ini + ".corrupt.bak").exists());
        // A folder where the lock belongs is never let go: a write would wait for ever.
        QVERIFY(QDir().mkpath(ini + ".lock"));
        // With the INI already moved away and a folder at the lock, nothing is set aside, so the
        // result is false; the lock check below is what tells a caller not to write.
        QVERIFY(!KeyloomPrepareSettingsFile(ini, 1024));
        QVERIFY(!KeyloomSettingsLockCanBeTaken(ini, 100));
        qunsetenv("XDG_CONFIG_HOME");
    }

private:
    // A failed QVERIFY returns from this helper only: the test is marked as failed, but its
    // remaining lines still run. The bytes reach the disk when f closes at the end of the scope.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // For tests that care only whether the file survives; its one byte has no meaning.
    static void writeFile(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // A socket path past the 107 bytes of a socket address still names one
    // socket: bound under the name, it lies in the long folder, and another
    // socket that asks for the same path reaches it. A short path is its
    // own name.
    void longSocketPathsStillListenAndConnect()
    {
        QTemporaryDir tmp;
        QCOMPARE(KeyloomLocalSocketName(tmp.filePath("s")), tmp.filePath("s"));
        const QString folder = tmp.filePath(QString(120, QLatin1Char('f')));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/server.socket");
        const QString name = KeyloomLocalSocketName(path);
        QVERIFY(name != path);
        const auto address = [](const QString &socketName) {
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            const QByteArray bytes = QFile::encodeName(socketName);
            if (static_cast<std::size_t>(bytes.size()) < sizeof a.sun_path)
                std::memcpy(a.sun_path, bytes.constData(), bytes.size() + 1);
            return a;
        };
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto closeBoth = qScopeGuard([&] {
            ::close(server);
            ::close(client);
        });
        sockaddr_un at = address(name);
        QCOMPARE(::bind(server, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
        QCOMPARE(::listen(server, 1), 0);
        struct stat st
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        sockaddr_un to = address(KeyloomLocalSocketName(path));
        QCOMPARE(::connect(client, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The .moc include has to follow,
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlatformLayers)
#include "tst_platform_layers.moc"
