/*
 * Drives the installer's steps against temporary folders, from log and error texts over path
 * checks, payload search and unpacking of signed archives to whole pipeline runs and the relaunch.
 * A case typically builds a small installation and payload, calls one installer function, then
 * compares its result, the log and the files on disk. The log is shared by the cases: it is opened
 * once before the first, and a case that moves it elsewhere has to open it in its old place again.
 * Environment variables are shared in the same way, so a change must be undone before the next
 * case. Where a run could block for good, it goes into a child process.
 */
#include "home/ota_update_limits.h"
#include "installer/copy_journal.h"
#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/payload_copy.h"
#include "installer/process_stop.h"
#include "installer/relaunch.h"
#include "installer/update_pipeline.h"
#include "installer/update_signing_key.h"
#include "installer/verified_update.h"
#include "installer_test_support.h"
#include "signed_update_support.h"
#include "tests/home/refused_update_archives.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer_test;

// Qt Test calls the private slots in the order declared here. A slot whose name ends in _data
// fills the table for the slot of the same name without that ending, which then runs once for each
// row. A failed QVERIFY or QCOMPARE returns from the slot at once, so anything that has to be
// undone belongs in a scope guard or a destructor, not at the end of the body.
class TestInstallerPipeline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logHeaderIsCutAt159Bytes();
    void winErrorTexts_data();
    void winErrorTexts();
    void pathIsUnderDirectory_data();
    void pathIsUnderDirectory();
    void unsafeTargetsAreRefused();
    void payloadSearch();
    void raisedRunNeverGoesOnWithoutTheLock_data();
    void raisedRunNeverGoesOnWithoutTheLock();
    void specialEntryInPayloadIsRefusedBeforeAnythingStops_data();
    void specialEntryInPayloadIsRefusedBeforeAnythingStops();
    void archiveCapsAreTheProgramsCaps();
    void verifiedUpdateIsUnpackedPrivately();
    void archiveEntriesAreRefused_data();
    void archiveEntriesAreRefused();
    void relaunch();
    void relaunchNeverAsAUserWithoutAnAccount();
    void logFallsBackToTheCacheFolder_data();
    void logFallsBackToTheCacheFolder();
    void raisedLogIsWrittenOnlyAfterTheLock_data();
    void raisedLogIsWrittenOnlyAfterTheLock();
    void logIsOnlyARegularFile_data();
    void logIsOnlyARegularFile();

private:
    // Reads the whole file anew on each call, so lines written by a child process show up too. The
    // result counts characters, not bytes: a position to be used with mid() must come from an
    // earlier logText().size(), not from the size of the file.
    QString logText() const { return QString::fromUtf8(readFile(m_logPath)); }

    // Lives as long as the test object, because the shared log lies in it. Cases that point
    // XDG_DATA_HOME elsewhere set it back to this path.
    QTemporaryDir m_data;
    QString m_logPath;
};

void TestInstallerPipeline::initTestCase()
{
    // Has to come before any case that calls logText(), which reads the path kept here.
    m_logPath = startInProcessRun(m_data.path());
    QCOMPARE(m_logPath, m_data.filePath(QStringLiteral("KeyloomOta/MentraUpdater.log")));
}

void TestInstallerPipeline::cleanupTestCase()
{
    // An empty function takes out a fault injector that a case may have left set. The log is
    // closed here, while its folder still exists: m_data removes that folder only when the test
    // object is destroyed.
    setCopyFaultInjector({});
    closeInstallerLog();
}

void TestInstallerPipeline::logHeaderIsCutAt159Bytes()
{
    // The part up to and including the tag's opening bracket takes 36 bytes, so 123 of the 300
    // letters fit into 159. The closing bracket and the space after it are lost with the rest of
    // the tag.
    const std::string longTag(300, 'T');
    const std::string header = formatLogHeader(2026, 1, 2, 3, 4, 5, 6, 77, longTag.c_str());
    QCOMPARE(header.size(), std::size_t(159));
    QVERIFY(header.rfind("[2026-01-02 03:04:05.006] [tid=77] [TTT", 0) == 0);
    QCOMPARE(formatLogHeader(2026, 1, 2, 3, 4, 5, 6, 77, "Tag"),
             std::string("[2026-01-02 03:04:05.006] [tid=77] [Tag] "));

    // Only the header has the limit; the message follows it whole. The two-byte letter shows that
    // bytes are counted: the line is turned back into UTF-8 before it is measured, as its length
    // in characters would be one less.
    const std::string message = "message after the cut header: caf\xc3\xa9 " + std::string(400, 'm');
    LogLine(longTag.c_str(), message);
    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QByteArray last = lines.last().toUtf8();
    QCOMPARE(last.size(), 159 + int(message.size()));
    QVERIFY(last.endsWith(QByteArray::fromStdString(message)));
}

void TestInstallerPipeline::winErrorTexts_data()
{
    // The rows hold the errno value and the full text it must end up as, so both the mapping of
    // the number and the wording are checked. EACCES and EPERM share error 5, and EOWNERDEAD,
    // which has no counterpart of its own, ends up as the general internal error 1359.
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing file") << ENOENT << "Win32 error 2: The system cannot find the file specified.";
    QTest::newRow("access") << EACCES << "Win32 error 5: Access is denied.";
    QTest::newRow("permission") << EPERM << "Win32 error 5: Access is denied.";
    QTest::newRow("busy binary")
        << ETXTBSY
        << "Win32 error 32: The process cannot access the file because it is being used by "
           "another process.";
    QTest::newRow("disk full") << ENOSPC << "Win32 error 112: There is not enough space on the disk.";
    QTest::newRow("read-only") << EROFS << "Win32 error 19: The media is write protected.";
    QTest::newRow("unknown") << EOWNERDEAD << "Win32 error 1359: An internal error occurred.";
}

void TestInstallerPipeline::winErrorTexts()
{
    QFETCH(int, errnoValue);
    QFETCH(QString, text);
    // Two steps are joined here: the errno value becomes a Win32 number, and that number becomes
    // the text. ENOENT, for example, gives 2 and then the sentence for 2.
    QCOMPARE(QString::fromStdString(FormatWinError(win32ErrorFromErrno(errnoValue))), text);
    // A number without a known text gives the number alone.
    QCOMPARE(FormatWinError(4242), std::string("Win32 error 4242"));
    // No row of the table leads to 1224, so its text is asked for by number.
    QCOMPARE(FormatWinError(1224),
             std::string("Win32 error 1224: The requested operation cannot be performed on a file with a "
                         "user-mapped section open."));
}

void TestInstallerPipeline::pathIsUnderDirectory_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("under");
    QTest::newRow("inside") << "/opt/App/tool"
                            << "/opt/App" << true;
    // A separator at the end of the folder makes no difference.
    QTest::newRow("sub-folder") << "/opt/App/bin/tool"
                                << "/opt/App/" << true;
    // A folder counts as being under itself, with any separators at the end of the path ignored.
    QTest::newRow("same") << "/opt/App//"
                          << "/opt/App" << true;
    // A plain comparison of the first characters would accept this one, since "/opt/App2/tool"
    // begins with "/opt/App". The match has to end at a separator.
    QTest::newRow("sibling with longer name") << "/opt/App2/tool"
                                              << "/opt/App" << false;
    QTest::newRow("case differs") << "/opt/APP/tool"
                                  << "/opt/App" << false;
    QTest::newRow("parent") << "/opt"
                            << "/opt/App" << false;
    // An empty folder holds nothing. Were it taken as a prefix, every path would lie under it.
    QTest::newRow("empty folder") << "/opt/App/tool"
                                  << "" << false;
    // Separators alone are treated like the empty folder, not as the root that holds everything.
    QTest::newRow("separators only") << "/opt/App/tool"
                                     << "///" << false;
}

void TestInstallerPipeline::pathIsUnderDirectory()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, under);
    QCOMPARE(PathIsUnderDirectory(path.toStdString(), folder.toStdString()), under);
}

void TestInstallerPipeline::unsafeTargetsAreRefused()
{
    QTemporaryDir install;
    QVERIFY(!unsafeTargetReason(install.path().toStdString(), "Keyloom").empty()); // no main program yet
    QVERIFY(writeFile(install.filePath(QStringLiteral("Keyloom")), "old"));
    // The returned text is the reason for a refusal, so an empty one means the folder is accepted.
    // The same folder was refused just before, which shows that the main program's presence
    // decides here.
    QCOMPARE(unsafeTargetReason(install.path().toStdString(), "Keyloom"), std::string());
    QVERIFY(!unsafeTargetReason(install.path().toStdString(), "../Keyloom").empty());

    // The program name is sh because /usr/bin normally holds one: there the refusal cannot be put
    // down to a missing main program. The last entry stands for paths that are not absolute.
    for (const char *folder : {"/", "/usr", "/usr/bin", "/etc", "/tmp", "/home", "relative/App"})
        QVERIFY2(!unsafeTargetReason(folder, "sh").empty(), folder);
    // The home folder itself is refused as a target, though folders below it may be fine. The name
    // given is a file that many home folders do hold.
    QVERIFY(!unsafeTargetReason(QDir::homePath().toStdString(), ".bashrc").empty());
    // A link to a system folder is judged by where it leads.
    QVERIFY(QFile::link(QStringLiteral("/usr/bin"), install.filePath(QStringLiteral("bin"))));
    QVERIFY(!unsafeTargetReason(install.filePath(QStringLiteral("bin")).toStdString(), "sh").empty());
}

void TestInstallerPipeline::payloadSearch()
{
    QTemporaryDir root;
    const auto payload = [&](const QString &relative) { return root.filePath(relative); };
    QString deep = QStringLiteral("deep");
    for (int i = 1; i <= 13; ++i)
        deep += QStringLiteral("/d%1").arg(i);

    // Depth 2 is found; breadth first, so a shallower copy wins over a deeper one.
    QVERIFY(writeFile(payload(QStringLiteral("a/x/y/Keyloom")), "deeper"));
    // The copy at depth 3 lies under "a", the first name in order, so a depth-first walk would
    // return a/x/y. Between the two at depth 2 the name decides, and b/Release comes before
    // c/Release.
    QVERIFY(writeFile(payload(QStringLiteral("b/Release/Keyloom")), "depth 2"));
    QVERIFY(writeFile(payload(QStringLiteral("c/Release/Keyloom")), "depth 2, later by name"));
    QCOMPARE(QString::fromStdString(DeterminePayloadRoot(root.path().toStdString(), "Keyloom")),
             payload(QStringLiteral("b/Release")));

    // Depth 12 is found, 13 is not; "__MACOSX" is never entered.
    QTemporaryDir limits;
    // The folder t is depth 1 and d2 to d12 add eleven more, so the program lies in a folder at
    // depth 12, the last one the limit passed below still allows.
    QString twelve = limits.filePath(QStringLiteral("t"));
    for (int i = 2; i <= 12; ++i)
        twelve += QStringLiteral("/d%1").arg(i);
    QVERIFY(writeFile(twelve + QStringLiteral("/Keyloom"), "12"));
    QCOMPARE(QString::fromStdString(FindPayloadRoot(limits.path().toStdString(), "Keyloom", 12)), twelve);
    QTemporaryDir tooDeep;
    QVERIFY(writeFile(tooDeep.filePath(deep + QStringLiteral("/Keyloom")), "13"));
    QCOMPARE(FindPayloadRoot(tooDeep.path().toStdString(), "Keyloom", 12), std::string());
    QTemporaryDir mac;
    QVERIFY(writeFile(mac.filePath(QStringLiteral("__MACOSX/app/Keyloom")), "resource fork"));
    // The second spelling shows that the name is skipped whatever its case. It also lies at depth
    // 1, where the search would find it at once if it went in.
    QVERIFY(writeFile(mac.filePath(QStringLiteral("__macosx/Keyloom")), "resource fork"));
    QCOMPARE(FindPayloadRoot(mac.path().toStdString(), "Keyloom", 12), std::string());
    QVERIFY(logText().contains(QStringLiteral("PAYLOAD_NOT_FOUND return=[]")));
    // A root that does not exist gives the same empty result as a search that finds nothing, so
    // callers have one case to handle.
    QCOMPARE(FindPayloadRoot(mac.filePath(QStringLiteral("missing")).toStdString(), "Keyloom", 12),
             std::string());
}

// A raised run that cannot take the installation's lock ends before
// anything is stopped or changed: root's rights never go on unguarded. A
// student raced the lock's name with a folder that holds something, which
// the run cannot replace; or the installation's path leads through a link,
// which a raised run never follows on any step; or the installation's disk
// has no inode left for the lock file. The message names the real cause.
void TestInstallerPipeline::raisedRunNeverGoesOnWithoutTheLock_data()
{
    // The texts are compared whole. Only the last one names the installation folder; the other two
    // name the lock file, so they hold %2 without a %1.
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("said"); // %1: the installation folder as named, %2: the lock file
    QTest::newRow("a folder at the lock's name")
        << "folder"
        << "Error: The installation's lock could not be taken:\n%2\n\nNothing was stopped or changed. Remove "
           "what stands at that name, then retry.";
    QTest::newRow("the installation reached through a link")
        << "link"
        << "Error: The installation's lock could not be taken:\n%2\n\nWin32 error 1921: The name of the file "
           "cannot be resolved by the system.\n\nNothing was stopped or changed.";
    QTest::newRow("no inode left for the lock")
        << "no inode"
        << "Error: There is not enough space on the disk that holds this folder:\n%1\n\nThe update was not "
           "installed. Nothing was stopped or changed. Free some space on that disk, then retry.";
}

void TestInstallerPipeline::raisedRunNeverGoesOnWithoutTheLock()
{
    QFETCH(QString, cause);
    QFETCH(QString, said);
    QTemporaryDir root;
    const QString install = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    // Declared after root and therefore destroyed before it, so the mount object is gone when the
    // temporary folder is removed.
    std::unique_ptr<TestMount> small;
    if (cause == QLatin1String("no inode")) {
        // The file system must be in place before the fixture is written, or the files would end
        // up beneath it. Its limit of 16 inodes leaves room for the fixture and lets the loop
        // further down use up the rest quickly.
        small = std::make_unique<TestMount>(install, "tmpfs", QStringLiteral("tmpfs"), 0,
                                            "nr_inodes=16,mode=0755");
        if (!small->mounted)
            QSKIP("this user may not mount a file system here");
    }
    QVERIFY(writeUpdateFixture(install, payload));
    // This is the path the run is given, while install stays the direct one. They differ only for
    // the link, and the messages must show the path as it was given.
    QString named = install;
    if (cause == QLatin1String("link")) {
        // The link points at root itself, so link/install is the same folder as install. The last
        // part of the path is a real folder; the link is one step earlier, where a check of the
        // last part alone would miss it.
        named = root.filePath(QStringLiteral("link/install"));
        QVERIFY(QFile::link(root.path(), root.filePath(QStringLiteral("link"))));
    } else if (cause == QLatin1String("folder")) {
        // The file inside matters: an empty folder could be removed to make room for the lock, one
        // that holds something cannot be removed that way.
        QVERIFY(writeFile(install + QLatin1Char('/') + QLatin1String(kInstallationLockName) +
                              QStringLiteral("/x"),
                          "the student's"));
    } else {
        // Each empty file uses one inode, and the loop ends when the next one cannot be created.
        // It relies on the small limit of the mount; on an ordinary disk it would go on for a very
        // long time.
        for (int i = 0; QFile(install + QStringLiteral("/filler%1").arg(i)).open(QIODevice::WriteOnly); ++i) {
        }
    }
    // Taken only now, so that the folder at the lock's name or the filler files are part of the
    // state that must not change.
    const auto before = snapshotTree(install);
    InvokingUser user = runningUser();
    // Only the description of the user says raised; the process keeps the rights it has.
    user.raised = true;
    const qsizetype logBefore = logText().size();

    const PipelineResult result =
        RunUpdatePipeline(payload.toStdString(), named.toStdString(), "Keyloom", user);

    QCOMPARE(result.code, int(kExitInstallationBusy));
    // The markers are replaced by name, not with arg(), which fills the lowest number present. In
    // a text that holds only %2, the first arg() would put the installation folder where the lock
    // file belongs.
    QCOMPARE(
        QString::fromStdString(result.message),
        said.replace(QLatin1String("%1"), named)
            .replace(QLatin1String("%2"), named + QLatin1Char('/') + QLatin1String(kInstallationLockName)));
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(!logText().mid(logBefore).contains(QStringLiteral("Sleep(500) begin"))); // nothing was stopped
}

// A FIFO, socket or device among the files to install: the run refuses it
// before anything is stopped or copied, and never waits on it (a FIFO opened
// for reading would block the run for good, with the program stopped and
// the installation half copied).
void TestInstallerPipeline::specialEntryInPayloadIsRefusedBeforeAnythingStops_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("socket") << "socket";
    QTest::newRow("device") << "device";
}

void TestInstallerPipeline::specialEntryInPayloadIsRefusedBeforeAnythingStops()
{
    QFETCH(QString, kind);
    QTemporaryDir root;
    const QString installation = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(installation, payload));
    QVERIFY(copyStandin(installation + QStringLiteral("/Keyloom"), "old"));
    // The entry lies in a sub-folder under a name that sorts late, such as zz_fifo. A copy in name
    // order that met it only on the way would already have replaced other files, and the snapshot
    // would show that.
    const QString special = payload + QStringLiteral("/sub/zz_") + kind;
    if (!makeSpecialFile(kind, special))
        QSKIP("this file system or user cannot make that kind of file");
    QProcess running;
    const QProcessEnvironment env = runningStandinEnvironment();
    running.setProcessEnvironment(env);
    running.start(installation + QStringLiteral("/Keyloom"), QStringList());
    // Ends the program however the slot is left, also after a failed check.
    const auto stop = qScopeGuard([&] {
        running.kill();
        running.waitForFinished(5000);
    });
    QVERIFY(running.waitForStarted());
    // The program writes its record into the installation, so the snapshot has to wait for the
    // finished line. Taken earlier, it could differ from the later one through no doing of the
    // run.
    QVERIFY(
        waitFor([&] { return readFile(installation + QStringLiteral("/Keyloom.record")).endsWith('\n'); }));
    const auto before = snapshotTree(installation);

    // In a child, a run that blocks on the FIFO cannot block this process with it. Only the exit
    // code comes back, so the reason is looked up in the log.
    const int code = exitOfChild([&] {
        return RunUpdatePipeline(payload.toStdString(), installation.toStdString(), "Keyloom", runningUser())
            .code;
    });
    QCOMPARE(code, int(kExitUnsafePayload));
    QVERIFY(logText().contains(
        QStringLiteral("reason=special_file_in_payload path=[%1] returnCode=%2").arg(special).arg(code)));
    // The refusal has to leave both alone: the program still runs, and no file of the installation
    // differs.
    QCOMPARE(running.state(), QProcess::Running);
    QCOMPARE(snapshotTree(installation), before);
}

void TestInstallerPipeline::archiveCapsAreTheProgramsCaps()
{
    // The installer's limits are the defaults of its own struct, the program's come from a
    // function, and nothing but this comparison ties them together. With a lower limit here, an
    // archive the program accepts could be refused by the installer.
    const UpdateArchiveLimits installer;
    const OtaUpdateLimits program = otaUpdateLimits();
    QCOMPARE(installer.maxArchiveBytes, program.maxArchiveBytes);
    QCOMPARE(installer.maxEntries, program.maxEntries);
    QCOMPARE(installer.maxEntryBytes, program.maxEntryBytes);
    QCOMPARE(installer.maxTotalBytes, program.maxTotalBytes);
    QCOMPARE(installer.maxSignatureBytes, program.maxSignatureBytes);
}

// The archive is copied into a private folder (0700) of the installer's own
// and unpacked there from the very bytes verified; the folder goes after.
void TestInstallerPipeline::verifiedUpdateIsUnpackedPrivately()
{
    QTemporaryDir root;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("XDG_RUNTIME_DIR"); });
    QVERIFY(writeFile(root.filePath(QStringLiteral("build/app/Keyloom")), "program"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("build/app/data/lessons.txt")), "lessons"));
    const QString archive = root.filePath(QStringLiteral("staging/update.zip"));
    // Gives back an error text, so an empty one means that the archive was packed and signed.
    QCOMPARE(packSignedUpdate(root.filePath(QStringLiteral("build")), archive), QString());

    VerifiedUpdate update;
    const UpdateCheck check =
        prepareVerifiedUpdate(archive.toStdString(), runningUser(), kUpdateSigningPublicKey, update);
    QVERIFY2(check.refusal == UpdateRefusal::None, check.reason.c_str());
    const QString folder = QString::fromStdString(update.folder);
    QCOMPARE(QFileInfo(folder).path(), runtime.path());
    // Qt keeps the rights of each class in a hexadecimal digit of its own, so 0x0077 covers group
    // and others. A folder with mode 0700 has bits only in the digits above, and the result is
    // zero.
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(folder).ownerId(), ::geteuid());
    const QString payload = QString::fromStdString(update.payload);
    QCOMPARE(readFile(payload + QStringLiteral("/app/Keyloom")), QByteArray("program"));
    QCOMPARE(readFile(payload + QStringLiteral("/app/data/lessons.txt")), QByteArray("lessons"));
    // Changing the student's files now changes nothing of what is installed.
    QVERIFY(writeFile(archive, "replaced"));
    QCOMPARE(readFile(payload + QStringLiteral("/app/Keyloom")), QByteArray("program"));
    // The call also empties the folder's name in the struct, so no path to a removed folder stays
    // behind.
    removeVerifiedUpdate(update);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(update.folder.empty());
}

// Signed archives that may still not be unpacked, with the caps made small:
// the table the program's unpacking is held to as well.
void TestInstallerPipeline::archiveEntriesAreRefused_data()
{
    QTest::addColumn<int>("row");
    const QList<update_test::RefusedArchive> rows = update_test::refusedArchives();
    // The row holds only an index. The test builds the table again and picks the entry by that
    // index, so refusedArchives() must give the same order on each call.
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(qPrintable(rows[i].row)) << i;
}

void TestInstallerPipeline::archiveEntriesAreRefused()
{
    QFETCH(int, row);
    const update_test::RefusedArchive refused = update_test::refusedArchives().at(row);
    QTemporaryDir root;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("XDG_RUNTIME_DIR"); });
    const QString archive = root.filePath(QStringLiteral("update.zip"));
    QVERIFY(update_test::makeRefusedArchive(archive, refused));
    // The archive gets a real signature, so that the refusal comes from its entries or the caps
    // and not from a missing signature.
    QCOMPARE(update_test::signWithPublisherScript(QStringLiteral(KEYLOOM_SOURCE_DIR),
                                                  QStringLiteral(UPDATE_TEST_SIGNING_KEY), archive),
             QString());
    VerifiedUpdate update;
    const UpdateCheck check =
        prepareVerifiedUpdate(archive.toStdString(), runningUser(), kUpdateSigningPublicKey, update,
                              update_test::refusedArchiveLimits<UpdateArchiveLimits>());
    QVERIFY2(check.refusal != UpdateRefusal::None, qPrintable(refused.row));
    // Some rows name the entry at fault, and then both the kind of refusal and the path must
    // match. For the rows without a name, any refusal will do.
    if (!refused.entry.isEmpty()) {
        QCOMPARE(int(check.refusal), int(UpdateRefusal::UnsafeEntry));
        QCOMPARE(QString::fromStdString(check.path), refused.entry);
    }
    QVERIFY(logText().contains(QStringLiteral("[VerifyUpdate] refused path=[%1]").arg(check.path.c_str())));
    // Nothing was written outside the private folder, which goes whole.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("update.zip"), QStringLiteral("update.zip.sig")}));
    // This path lies outside the test's folders, so the listing above could not show a file
    // written there.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/x")));
    // Called after a refusal as well; whatever was created in the runtime folder must be gone
    // afterwards. Only names with the installer's prefix count, so other entries there do not
    // matter.
    removeVerifiedUpdate(update);
    QVERIFY(QDir(runtime.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .filter(QStringLiteral("KeyloomUpdate-"))
                .isEmpty());
}

void TestInstallerPipeline::relaunch()
{
    // The folder is empty at first, so the first start has to fail. Its error number then goes
    // into the message the user would see.
    QTemporaryDir install;
    const InvokingUser user = runningUser();
    unsigned error = 0;
    QVERIFY(!LaunchMainApp(install.path().toStdString(), "Keyloom", user, error));
    QCOMPARE(error, kWin32FileNotFound);
    QVERIFY(logText().contains(
        QStringLiteral("FAILED exe not found path=[%1/Keyloom] Win32 error 2").arg(install.path())));
    QCOMPARE(QString::fromStdString(
                 relaunchFailedMessage(install.filePath(QStringLiteral("Keyloom")).toStdString(), error)),
             QStringLiteral("Error: Update files were copied, but relaunch failed.\nTarget exe:\n%1\n\n"
                            "Win32 error 2: The system cannot find the file specified.")
                 .arg(install.filePath(QStringLiteral("Keyloom"))));

    const QString program = install.filePath(QStringLiteral("Keyloom"));
    QVERIFY(copyStandin(program));
    // The same call as before now succeeds, as the program is in place.
    QVERIFY(LaunchMainApp(install.path().toStdString(), "Keyloom", user, error));
    const QString record = program + QStringLiteral(".record");
    // A successful start says nothing about how far the program has got, so the record is read
    // only once its line is complete.
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));
    // Takes the first two fields of the line, the user and the working folder: the program must
    // run as the current user and in its own folder. Later fields are left out.
    QCOMPARE(QString::fromUtf8(readFile(record)).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(::getuid()).arg(install.path()));
}

// pkexec names a uid the account database does not know (an account
// removed meanwhile, a directory service that does not answer): no group of
// theirs is known, so the program is started for no one, never with the
// installer's own group, and the log says why.
void TestInstallerPipeline::relaunchNeverAsAUserWithoutAnAccount()
{
    if (geteuid() != 0)
        QSKIP("needs root: only a start by root names the asking user");
    // Counts up from 4242 until the account database has no entry. With 4242 and 4243 taken, for
    // example, 4244 is used.
    uid_t unknown = 4242;
    while (getpwuid(unknown))
        ++unknown;
    // The variable is needed only while the user is worked out, and is unset before any check can
    // leave the slot.
    qputenv("PKEXEC_UID", QByteArray::number(unknown));
    const InvokingUser user = currentInvokingUser();
    qunsetenv("PKEXEC_UID");
    QCOMPARE(user.uid, unknown);
    QVERIFY(user.raised);
    RootOnlyTemporaryDir install; // that uid could start the program in it
    QVERIFY(copyStandin(install.filePath(QStringLiteral("Keyloom"))));
    const qsizetype before = logText().size();
    unsigned error = 0;
    // The call reports success although no program was started, so the result alone cannot tell
    // the two apart. The checks below therefore read the lines this call added to the log.
    QVERIFY(LaunchMainApp(install.path().toStdString(), "Keyloom", user, error));
    const QString log = logText().mid(before);
    QVERIFY2(log.contains(QStringLiteral("[Restart] not started: user %1 has no account here").arg(unknown)),
             qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("CreateProcessW")), qPrintable(log));
}

void TestInstallerPipeline::logFallsBackToTheCacheFolder_data()
{
    QTest::addColumn<bool>("raised");
    QTest::newRow("started by the user") << false;
    QTest::newRow("started with raised rights") << true;
}

// When the data folder cannot take the log and no runtime folder is named, the
// log goes to the user's cache folder; no system folder is ever created for it.
void TestInstallerPipeline::logFallsBackToTheCacheFolder()
{
    QFETCH(bool, raised);
    QTemporaryDir root;
    // A file where a folder belongs stops the data folder, even for root.
    QVERIFY(writeFile(root.filePath(QStringLiteral("blocked")), "a file"));
    InvokingUser user = runningUser();
    user.raised = raised;
    user.home = root.filePath(QStringLiteral("home")).toStdString();
    QVERIFY(writeFile(root.filePath(QStringLiteral("home/.local")), "a file")); // raised: data is home's
    // A variable that is not set gives a null array, one set to an empty text does not. The guard
    // uses the difference to unset the one and put back the other.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    // The log is opened last because its folder is chosen from these variables. Without a second
    // argument the opening counts as a new run, so the shared log starts empty for the cases that
    // follow.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
        savedCache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", savedCache);
        openInstallerLog(runningUser());
    });
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("blocked/data")).toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8());
    const QString runUser = QStringLiteral("/run/user/%1").arg(user.uid);
    // The folder may well exist on a machine where the user is logged in, so what counts is that
    // this has not changed.
    const bool runUserExisted = QFileInfo::exists(runUser);

    // Raised, the environment is the caller's and not trusted: the home folder's cache.
    const QString cache = raised ? root.filePath(QStringLiteral("home/.cache")) : root.filePath("cache");
    // A raised run gets no path back, because its file is not opened yet; its lines are held until
    // the log is closed. Even so, the log counts as open and takes lines.
    const QString opened = QString::fromStdString(openInstallerLog(user));
    QCOMPARE(opened, raised ? QString()
                            : cache + QStringLiteral("/KeyloomOta/MentraUpdater.log")); // raised: at its end
    QVERIFY(installerLogIsOpen());
    LogLine("Test", "a line of the run");
    // Closing comes before the reading, since this is when the lines of a raised run reach the
    // file.
    closeInstallerLog();
    QVERIFY(readFile(cache + QStringLiteral("/KeyloomOta/MentraUpdater.log"))
                .endsWith("[Test] a line of the run\n"));
    QCOMPARE(QFileInfo::exists(runUser), runUserExisted);
}

// The raised run's log lies in the student's folder, which may stop
// answering (a stalled user mount; here a write seam that never returns):
// the run writes nothing there while it holds the installation's lock and
// hands its lines over after, in a step with a time limit. A log that never
// answers holds up nothing; one that answers gets every line.
void TestInstallerPipeline::raisedLogIsWrittenOnlyAfterTheLock_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("a log that answers") << true;
    QTest::newRow("a log that never answers") << false;
}

void TestInstallerPipeline::raisedLogIsWrittenOnlyAfterTheLock()
{
    QFETCH(bool, answers);
    QTemporaryDir root;
    const QString install = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(install, payload));
    // The hook runs in a child, whose variables this process cannot see, so it leaves its finding
    // as a file. The name is encoded here, once, for the plain open() call.
    const QByteArray underLock = QFile::encodeName(root.filePath(QStringLiteral("written under the lock")));
    InvokingUser user = runningUser();
    user.raised = true;
    user.home = root.filePath(QStringLiteral("home")).toStdString();
    // The second argument keeps the lines already in the shared log.
    const auto restore = qScopeGuard([&] { openInstallerLog(runningUser(), true); });

    const int code = exitOfChild(
        [&] {
            // The hook, the raised log and the lock exist only in the child and end with it, even
            // if the hook never returns.
            setLogWriteHook([&] {
                if (!answers)
                    for (;;)
                        ::pause();
                // A second attempt on the lock shows whether the run still holds it: Busy means
                // that a line was written too early, and the marker file is created. If the
                // attempt succeeds, the temporary object lets go of the lock again at the end of
                // the condition.
                if (InstallationLock(install.toStdString(), 0).state() == InstallationLock::State::Busy)
                    ::close(::open(underLock.constData(), O_WRONLY | O_CREAT, 0600));
            });
            openInstallerLog(user);
            const PipelineResult result =
                RunUpdatePipeline(payload.toStdString(), install.toStdString(), "Keyloom", user);
            closeInstallerLog();
            return result.code;
        },
        20000);

    // The run must succeed in both rows: the log that never answers costs its own lines, not the
    // update.
    QCOMPARE(code, int(kExitSuccess));
    QCOMPARE(readFile(install + QStringLiteral("/a.txt")), QByteArray("new a"));
    // The lock can be taken from this process again, so the finished run has left none behind.
    QVERIFY(InstallationLock(install.toStdString(), 0).held());
    QVERIFY(!QFileInfo::exists(QFile::decodeName(underLock)));
    const QByteArray log =
        readFile(root.filePath(QStringLiteral("home/.local/share/KeyloomOta/MentraUpdater.log")));
    // Works in both directions: the line about the finished copy must be there if the log answers,
    // and must be missing if it does not.
    QCOMPARE(log.contains("[CopyTreeWithRetries] completed ok=true"), answers);
}

void TestInstallerPipeline::logIsOnlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("socket") << "socket";
    QTest::newRow("device") << "device";
    QTest::newRow("regular file") << "file";
}

// Whatever the student puts at the log's name: a FIFO, socket or device is
// never written to and stays as it is (the log goes to the fallback folder);
// a regular file is emptied by a new run and kept by a repair run.
void TestInstallerPipeline::logIsOnlyARegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir root;
    const QString logPath = root.filePath(QStringLiteral("data/KeyloomOta/MentraUpdater.log"));
    // The log's folder is made beforehand, so that the special file can stand at the log's name
    // before the installer gets there.
    QVERIFY(QDir().mkpath(QFileInfo(logPath).absolutePath()));
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(logPath, "an earlier run's lines\n"));
    else if (!makeSpecialFile(kind, logPath))
        QSKIP("this file system or user cannot make that kind of file");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
        openInstallerLog(runningUser(), true);
    });
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    // The fallback the special kinds have to end up in; the regular file never needs it.
    qputenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("runtime")).toUtf8());

    if (kind != QLatin1String("file")) {
        QCOMPARE(QString::fromStdString(openInstallerLog(runningUser())),
                 root.filePath(QStringLiteral("runtime/KeyloomOta/MentraUpdater.log")));
        const QFileInfo special(logPath);
        // The entry must not have been removed or replaced by a regular file to make room for a
        // log.
        QVERIFY(special.exists() && !special.isFile());
        return;
    }
    // With true the opening counts as a repair run, which adds to the file. This has to come
    // before the new run below, which would empty it.
    QCOMPARE(QString::fromStdString(openInstallerLog(runningUser(), true)), logPath);
    LogLine("Test", "repair");
    QVERIFY(readFile(logPath).startsWith("an earlier run's lines\n"));
    QVERIFY(readFile(logPath).endsWith("[Test] repair\n"));
    QCOMPARE(QString::fromStdString(openInstallerLog(runningUser())), logPath);
    LogLine("Test", "new run");
    QVERIFY(readFile(logPath).startsWith("["));
    QVERIFY(readFile(logPath).endsWith("[Test] new run\n"));
    // The repair line begins with a bracket too, so the first character alone would not prove that
    // it is gone. The file held two lines before; exactly one line end means that both were
    // dropped and that opening the log adds no line of its own.
    QCOMPARE(readFile(logPath).count('\n'), 1);
}

// Provides a main() with a core application only, so the tests need no display. The class with
// Q_OBJECT is defined in this source file, which is why the generated moc code is included after
// it.
QTEST_GUILESS_MAIN(TestInstallerPipeline)
#include "tst_installer_pipeline.moc"
