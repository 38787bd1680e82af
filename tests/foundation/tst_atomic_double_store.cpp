/*
 * Runs the paired file write against real folders and checks what is left on disk: the contents of
 * primary and backup, the last error and any stray ".tmp" files. A case prepares its own folder,
 * calls the write through a small Qt wrapper and then reads the results back. The expected results
 * fix an order of work: arguments and folder trust are checked before anything is written, both
 * folders must be available before either file is replaced, and the primary is moved into place
 * before the backup. The last test follows the same steps through the trace log.
 */
#include "foundation/keyloom_atomic_double_store_win32.h"
#include "platform/last_error.h"
#include "tests/support/private_home.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lengths are passed explicitly, so zero bytes inside the data are written like any others.
bool write_pair(const QString &primary, const QByteArray &primaryBytes, const QString &backup,
                const QByteArray &backupBytes)
{
    return KeyloomAtomicWritePairWin32DoubleStore(
        primary.toStdWString(), primaryBytes.constData(), static_cast<std::uint64_t>(primaryBytes.size()),
        backup.toStdWString(), backupBytes.constData(), static_cast<std::uint64_t>(backupBytes.size()));
}

// Every ".tmp" file below root.
QStringList leftover_tmp_files(const QString &root)
{
    QStringList found;
    // Hidden entries are included, since a temporary file whose name starts with a dot would
    // otherwise go unnoticed. Links to existing files are listed too, which matters for the
    // planted link test.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(".tmp"))
            found << path;
    }
    return found;
}

} // namespace

class TestAtomicDoubleStore : public QObject
{
    Q_OBJECT

private:
    // Holds the folders of the whole run and the private home, and deletes them when the test
    // object is destroyed.
    QTemporaryDir m_home;
    QString m_root; // this test's own folder

    QString path(const QString &relative) const { return m_root + '/' + relative; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(use_private_home(m_home.path()));
        // A value inherited from the shell would switch tracing on for tests that do not expect
        // it. Only tracesEveryStep() sets it.
        qunsetenv("KL_SECURITY_FILE_DIAG");
    }

    // Qt calls this before each test function and each data row, so the counter gives every row an
    // empty folder of its own: case1, case2 and so on. Files left by one row cannot affect the
    // next.
    void init()
    {
        static int counter = 0;
        m_root = m_home.filePath(QStringLiteral("case%1").arg(++counter));
        QVERIFY(QDir().mkpath(m_root));
    }

    void writesBoth_data()
    {
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("oldFiles");

        // The explicit length keeps the zero byte in the middle from cutting the data short.
        const QByteArray envelope("KLDP\x01\x9c\x00\xff payload", 17);
        QTest::newRow("new files") << "local/ota_state.bin"
                                   << "public/ota_state_backup.bin" << envelope << false;
        QTest::newRow("replaces old files") << "local/ota_state.bin"
                                            << "public/ota_state_backup.bin" << envelope << true;
        // Old files of 300 bytes must end up with size 0, so an empty write still replaces what
        // was there.
        QTest::newRow("empty data") << "local/ota_state.bin"
                                    << "public/ota_state_backup.bin" << QByteArray("") << true;
        QTest::newRow("missing nested folders") << "a/b/c/ota_state.bin"
                                                << "d/e/ota_state_backup.bin" << envelope << false;
        QTest::newRow("larger than a page") << "p.bin"
                                            << "b.bin" << QByteArray(100000, 'z') << true;
    }

    void writesBoth()
    {
        QFETCH(QString, primary);
        QFETCH(QString, backup);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, oldFiles);
        // Parent folders are made here only when old files have to exist. In the other rows the
        // write itself has to create them, however deep.
        if (oldFiles) {
            QVERIFY(QDir().mkpath(QFileInfo(path(primary)).path()));
            QVERIFY(QDir().mkpath(QFileInfo(path(backup)).path()));
            // 300 bytes is longer than the 17-byte envelope, so a file overwritten in place
            // without truncation would show a tail of 'o'.
            QVERIFY(writeFile(path(primary), QByteArray(300, 'o')));
            QVERIFY(writeFile(path(backup), QByteArray(300, 'o')));
        }
        // An error left over from earlier work must not make a successful write report failure.
        KeyloomSetLastError(1234);
        QVERIFY(write_pair(path(primary), bytes, path(backup), bytes));
        QVERIFY(QFileInfo(path(primary)).isFile());
        QCOMPARE(readFile(path(primary)), bytes);
        QCOMPARE(readFile(path(backup)), bytes);
        QCOMPARE(leftover_tmp_files(m_root), QStringList());
    }

    // The temporary name is the target's name plus ".tmp". A file left there by an interrupted run
    // must neither block the write nor leak its longer contents: 500 old bytes against 3 new ones.
    void staleTmpIsOverwritten()
    {
        QVERIFY(writeFile(path("p.bin.tmp"), QByteArray(500, 's')));
        QVERIFY(writeFile(path("b.bin.tmp"), QByteArray(500, 's')));
        QVERIFY(write_pair(path("p.bin"), "new", path("b.bin"), "new backup"));
        QCOMPARE(readFile(path("p.bin")), QByteArray("new"));
        QCOMPARE(readFile(path("b.bin")), QByteArray("new backup"));
        QCOMPARE(leftover_tmp_files(m_root), QStringList());
    }

    // Opening the temporary name through the link would overwrite the victim, and moving the link
    // into place would make the target a link to it. The test rules out both.
    void plantedLinkAtTheTmpNameIsNeverFollowed()
    {
        const QString victim = path("victim.txt");
        QVERIFY(writeFile(victim, "another file's bytes"));
        QVERIFY(QFile::link(victim, path("p.bin.tmp")));
        QVERIFY(QFile::link(victim, path("b.bin.tmp")));

        QVERIFY(write_pair(path("p.bin"), "new", path("b.bin"), "new backup"));
        QCOMPARE(readFile(victim), QByteArray("another file's bytes"));
        for (const char *name : {"p.bin", "b.bin"}) {
            const QFileInfo info(path(name));
            // isFile() follows links, so it would be true for a link to the victim as well.
            // isSymLink() tells the two apart.
            QVERIFY2(!info.isSymLink() && info.isFile(), name);
        }
        QCOMPARE(readFile(path("p.bin")), QByteArray("new"));
        QCOMPARE(readFile(path("b.bin")), QByteArray("new backup"));
        QCOMPARE(leftover_tmp_files(m_root), QStringList());
    }

    void untrustedFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folder"); // holds the primary
        QTest::addColumn<QString>("owned");  // folder given to another user (nobody), or none
        QTest::addColumn<int>("mode");       // of the primary's folder
        QTest::newRow("owned by another user") << "shared"
                                               << "shared" << 0700;
        // The primary's own folder is fine in this row, but whoever owns the folder above can
        // rename or replace it, so the check has to climb the path.
        QTest::newRow("a folder above owned by another user") << "shared/mine"
                                                              << "shared" << 0700;
        QTest::newRow("writable by everyone") << "shared" << QString() << 0777;
        QTest::newRow("writable by the group") << "shared" << QString() << 0770;
        // The sticky bit limits who may delete or rename entries, yet others can still create
        // files there, so the folder is refused like the plain 0777 one.
        QTest::newRow("sticky and writable by everyone") << "shared" << QString() << 01777;
    }

    void untrustedFolderIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, owned);
        QFETCH(int, mode);
        // Skips only the rows that change ownership. The mode rows run for an ordinary user too.
        if (!owned.isEmpty() && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(QDir().mkpath(path(folder)));
        const QString primary = path(folder + "/ota_state.bin");
        QVERIFY(writeFile(primary, "old"));
        // The mode is set explicitly because the umask usually strips group and world write bits
        // from a new folder.
        QCOMPARE(::chmod(QFile::encodeName(path(folder)).constData(), static_cast<mode_t>(mode)), 0);
        if (!owned.isEmpty())
            QCOMPARE(::chown(QFile::encodeName(path(owned)).constData(), 65534, 65534), 0);

        QVERIFY(!write_pair(primary, "new", path("b.bin"), "new"));
        QCOMPARE(KeyloomGetLastError(), kKeyloomErrorAccessDenied);
        QCOMPARE(readFile(primary), QByteArray("old"));
        // The backup's folder is acceptable, so its absence shows that the pair is refused as a
        // whole before either half is written.
        QVERIFY(!QFileInfo::exists(path("b.bin")));
        QCOMPARE(leftover_tmp_files(m_root), QStringList());
    }

    void nullDataTouchesNothing_data()
    {
        QTest::addColumn<bool>("nullPrimary");
        QTest::newRow("primary") << true;
        QTest::newRow("backup") << false;
    }

    void nullDataTouchesNothing()
    {
        QFETCH(bool, nullPrimary);
        const QByteArray bytes("data");
        // Neither folder exists yet. Finding the root empty afterwards proves that the null check
        // comes before folder creation, even when only the backup's data is null.
        const std::wstring primary = path("new/p.bin").toStdWString();
        const std::wstring backup = path("new2/b.bin").toStdWString();
        QVERIFY(!KeyloomAtomicWritePairWin32DoubleStore(primary, nullPrimary ? nullptr : bytes.constData(), 4,
                                                        backup, nullPrimary ? bytes.constData() : nullptr,
                                                        4));
        QCOMPARE(KeyloomGetLastError(), kKeyloomErrorInvalidParameter);
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void failuresLeaveNoTmp_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<quint32>("lastError");
        QTest::addColumn<QByteArray>("primaryAfter"); // "<folder>" when a folder stands there
        QTest::addColumn<QByteArray>("backupAfter");

        QTest::newRow("folder in place of the primary")
            << "primary-folder" << kKeyloomErrorAccessDenied << QByteArray("<folder>") << QByteArray("old");
        // The primary has already been moved when the backup's move fails, so it holds "new". In
        // the row above the first move fails and the backup keeps "old".
        QTest::newRow("folder in place of the backup")
            << "backup-folder" << kKeyloomErrorAccessDenied << QByteArray("new") << QByteArray("<folder>");
        QTest::newRow("primary folder cannot be made")
            << "primary-parent-file" << kKeyloomErrorDirectory << QByteArray("<none>") << QByteArray("old");
        // A folder that cannot be made stops the pair before any move, so the primary stays "old"
        // even though the fault is on the backup's side.
        QTest::newRow("backup folder cannot be made")
            << "backup-parent-file" << kKeyloomErrorDirectory << QByteArray("old") << QByteArray("<none>");
    }

    void failuresLeaveNoTmp()
    {
        QFETCH(QString, fault);
        QFETCH(quint32, lastError);
        QFETCH(QByteArray, primaryAfter);
        QFETCH(QByteArray, backupAfter);

        QString primary = path("local/ota_state.bin");
        QString backup = path("public/ota_state_backup.bin");
        QVERIFY(QDir().mkpath(path("local")));
        QVERIFY(QDir().mkpath(path("public")));
        QVERIFY(writeFile(primary, "old"));
        QVERIFY(writeFile(backup, "old"));
        if (fault == "primary-folder") {
            QVERIFY(QFile::remove(primary));
            // The subfolder keeps this folder from being empty, so a plain rmdir could not clear
            // it out of the way.
            QVERIFY(QDir().mkpath(primary + "/inside"));
        } else if (fault == "backup-folder") {
            QVERIFY(QFile::remove(backup));
            QVERIFY(QDir().mkpath(backup + "/inside"));
        } else if (fault == "primary-parent-file") {
            QVERIFY(writeFile(path("blocker"), "a file where a folder should be"));
            // A path cannot continue through a regular file, so "blocker/sub" can never be
            // created. The check at the end then looks at this new path and finds nothing there.
            primary = path("blocker/sub/ota_state.bin");
        } else if (fault == "backup-parent-file") {
            QVERIFY(writeFile(path("blocker"), "a file where a folder should be"));
            backup = path("blocker/sub/ota_state_backup.bin");
        }

        QVERIFY(!write_pair(primary, "new", backup, "new"));
        QCOMPARE(KeyloomGetLastError(), lastError);
        QCOMPARE(leftover_tmp_files(m_root), QStringList());
        const auto state = [](const QString &p) {
            const QFileInfo info(p);
            // The folder test comes first because exists() is true for folders as well.
            return info.isDir() ? QByteArray("<folder>") : info.exists() ? readFile(p) : QByteArray("<none>");
        };
        QCOMPARE(state(primary), primaryAfter);
        QCOMPARE(state(backup), backupAfter);
    }

    void tracesEveryStep()
    {
        qputenv("KL_SECURITY_FILE_DIAG", "1");
        const QString trace = m_home.filePath("XDG_DATA_HOME/Keyloom/forensic_ota_trace.log");
        // The log is appended to, so the present size marks where this test's own entries begin.
        const int before = readFile(trace).size();

        QVERIFY(write_pair(path("p.bin"), "x", path("b.bin"), "y"));
        QVERIFY(QDir().mkpath(path("p.bin.dir")));
        const QString blocked = path("p.bin.dir");
        // Has to be registered before the call that logs it, and must match the whole text. Qt
        // also fails the test if the message never arrives. The 5 is the access denied code, seen
        // again as gle=5 in the log.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("[ATOMIC_WRITE_PROBE] stage=primary_move_failed path=" +
                                                      blocked + " ok=0 last_error=5"));
        QVERIFY(!write_pair(blocked, "x", path("b.bin"), "z"));
        // Unset before the log checks, because a failed check returns at once and would leave
        // tracing on.
        qunsetenv("KL_SECURITY_FILE_DIAG");

        const QByteArray log = readFile(trace).mid(before);
        // Fragments are searched for one by one, so their order in the log is not tested. A
        // trailing space pins the end of a value: "gle=0 " does not match a longer number.
        const char *const expected[] = {
            "fn=KeyloomAtomicWritePairWin32DoubleStore event=enter detail=pair_atomic_commit ",
            "event=attempt_begin detail=attempt=",
            "fn=CreateFileW event=io detail=api=CreateFileW path_a=",
            "fn=WriteFile event=io ",
            "fn=FlushFileBuffers event=io ",
            "event=probe_ok detail=stage=primary_tmp_create_ok ",
            "event=probe_ok detail=stage=backup_tmp_create_ok ",
            "fn=MoveFileExW event=io ",
            "extra=primary_tmp_to_primary ",
            "extra=backup_tmp_to_backup ",
            "event=probe_ok detail=stage=primary_move_ok ",
            "event=probe_ok detail=stage=backup_move_ok ",
            "event=exit detail=pair_atomic_commit ",
            "rv=1 gle=0 ",
            "event=probe_fail detail=stage=primary_move_failed ",
            "fn=DeleteFileW event=io ",
            "extra=cleanup_after_primary_move_fail ",
            "rv=0 gle=5 prev=- curr=-\r\n",
        };
        for (const char *fragment : expected)
            QVERIFY2(log.contains(fragment), fragment);
        // One attempt for the write that succeeds and one for the write that fails, so a failed
        // move is not retried.
        QCOMPARE(log.count("event=attempt_begin"), 2);
        QCOMPARE(readFile(path("b.bin")), QByteArray("y")); // the failed pair changed nothing
        QCOMPARE(leftover_tmp_files(m_root), QStringList());
    }
};

// Provides a QCoreApplication without any GUI, so the test runs with no display.
QTEST_GUILESS_MAIN(TestAtomicDoubleStore)
#include "tst_atomic_double_store.moc"
