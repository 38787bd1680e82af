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
#include <sys/wait.h>
#include <unistd.h>

using namespace installer_test;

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
    void stopsOnlyTheInstallationsProcesses();
    void payloadSearch();
    void specialEntryInPayloadIsRefusedBeforeAnythingStops_data();
    void specialEntryInPayloadIsRefusedBeforeAnythingStops();
    void copyNeverWaitsOnASpecialFile();
    void archiveCapsAreTheProgramsCaps();
    void verifiedUpdateIsUnpackedPrivately();
    void archiveEntriesAreRefused_data();
    void archiveEntriesAreRefused();
    void copyReplacesReadOnlyFilesAndCleansOldOnes();
    void backupsNeverCollideWithPayloadNames();
    void retryCoolDownsFollowTheError();
    void failureOnLastFileRestoresEveryEarlierOne();
    void folderSwappedForLinkIsNeverFollowed_data();
    void folderSwappedForLinkIsNeverFollowed();
    void killAtEveryFileOperationIsPutRightByTheNextRun();
    void journalCutShortAtEveryByteIsPutRight();
    void unusableBackupFoldersAreLeftAlone();
    void installationLockIsTheOwnersOwnFile_data();
    void installationLockIsTheOwnersOwnFile();
    void relaunch();
    void logFallsBackToTheCacheFolder_data();
    void logFallsBackToTheCacheFolder();

private:
    QString logText() const { return QString::fromUtf8(readFile(m_logPath)); }

    QTemporaryDir m_data;
    QString m_logPath;
};

void TestInstallerPipeline::initTestCase()
{
    // Before the first pause is measured: the fixed pauses shrink a hundredfold.
    qputenv("MENTRA_UPDATER_TIME_SCALE", "0.01");
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_UID");
    m_logPath = QString::fromStdString(openInstallerLog(currentInvokingUser()));
    QCOMPARE(m_logPath, m_data.filePath(QStringLiteral("KeyloomOta/MentraUpdater.log")));
}

void TestInstallerPipeline::cleanupTestCase()
{
    setCopyFaultInjector({});
    closeInstallerLog();
}

void TestInstallerPipeline::logHeaderIsCutAt159Bytes()
{
    const std::string longTag(300, 'T');
    const std::string header = formatLogHeader(2026, 1, 2, 3, 4, 5, 6, 77, longTag.c_str());
    QCOMPARE(header.size(), std::size_t(159));
    QVERIFY(header.rfind("[2026-01-02 03:04:05.006] [tid=77] [TTT", 0) == 0);
    QCOMPARE(formatLogHeader(2026, 1, 2, 3, 4, 5, 6, 77, "Tag"),
             std::string("[2026-01-02 03:04:05.006] [tid=77] [Tag] "));

    const std::string message = "message after the cut header: caf\xc3\xa9 " + std::string(400, 'm');
    LogLine(longTag.c_str(), message);
    const QStringList lines = logText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QByteArray last = lines.last().toUtf8();
    QCOMPARE(last.size(), 159 + int(message.size()));
    QVERIFY(last.endsWith(QByteArray::fromStdString(message)));
}

void TestInstallerPipeline::winErrorTexts_data()
{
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
    QCOMPARE(QString::fromStdString(FormatWinError(win32ErrorFromErrno(errnoValue))), text);
    // A number without a known text gives the number alone.
    QCOMPARE(FormatWinError(4242), std::string("Win32 error 4242"));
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
    QTest::newRow("sub-folder") << "/opt/App/bin/tool"
                                << "/opt/App/" << true;
    QTest::newRow("same") << "/opt/App//"
                          << "/opt/App" << true;
    QTest::newRow("sibling with longer name") << "/opt/App2/tool"
                                              << "/opt/App" << false;
    QTest::newRow("case differs") << "/opt/APP/tool"
                                  << "/opt/App" << false;
    QTest::newRow("parent") << "/opt"
                            << "/opt/App" << false;
    QTest::newRow("empty folder") << "/opt/App/tool"
                                  << "" << false;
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
    QCOMPARE(unsafeTargetReason(install.path().toStdString(), "Keyloom"), std::string());
    QVERIFY(!unsafeTargetReason(install.path().toStdString(), "../Keyloom").empty());

    for (const char *folder : {"/", "/usr", "/usr/bin", "/etc", "/tmp", "/home", "relative/App"})
        QVERIFY2(!unsafeTargetReason(folder, "sh").empty(), folder);
    QVERIFY(!unsafeTargetReason(QDir::homePath().toStdString(), ".bashrc").empty());
    // A link to a system folder is judged by where it leads.
    QVERIFY(QFile::link(QStringLiteral("/usr/bin"), install.filePath(QStringLiteral("bin"))));
    QVERIFY(!unsafeTargetReason(install.filePath(QStringLiteral("bin")).toStdString(), "sh").empty());
}

void TestInstallerPipeline::stopsOnlyTheInstallationsProcesses()
{
    QTemporaryDir root;
    const QString name = QStringLiteral("kl_stop_%1").arg(::getpid());
    const QStringList folders = {QStringLiteral("App"), QStringLiteral("App/sub"), QStringLiteral("App2"),
                                 QStringLiteral("other")};
    std::vector<std::unique_ptr<QProcess>> processes;
    const auto stopAll = qScopeGuard([&] {
        for (auto &process : processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    });
    // The sub-folder's program has a name of its own: only the folder stop reaches it.
    const QString subName = QStringLiteral("kl_sub_%1").arg(::getpid());
    for (const QString &folder : folders) {
        const QString program =
            root.filePath(folder + QLatin1Char('/') + (folder == QStringLiteral("App/sub") ? subName : name));
        QDir().mkpath(QFileInfo(program).absolutePath());
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(program, {QStringLiteral("60")});
        QVERIFY(processes.back()->waitForStarted());
    }
    const StopScope scope = makeStopScope(root.filePath(QStringLiteral("App")).toStdString(), ::getuid());
    QVERIFY(AnyTargetProcessAlive("Keyloom", scope));
    QVERIFY(ProcessRunning(name.toStdString(), scope));

    AggressiveTerminateTargets("Keyloom", scope);

    QVERIFY(processes[0]->waitForFinished(5000));
    QVERIFY(processes[1]->waitForFinished(5000));
    QCOMPARE(processes[2]->state(), QProcess::Running); // App2 beside App
    QCOMPARE(processes[3]->state(), QProcess::Running); // same name elsewhere
    QVERIFY(!AnyTargetProcessAlive("Keyloom", scope));
    QVERIFY(logText().contains(QStringLiteral("TerminateProcess name=%1 PID=").arg(subName)));

    // The same processes are not the installation's when another user is invoking.
    const StopScope otherUser =
        makeStopScope(root.filePath(QStringLiteral("App2")).toStdString(), ::getuid() + 1);
    AggressiveTerminateTargets("Keyloom", otherUser);
    QVERIFY(!processes[2]->waitForFinished(300));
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
    QVERIFY(writeFile(payload(QStringLiteral("b/Release/Keyloom")), "depth 2"));
    QVERIFY(writeFile(payload(QStringLiteral("c/Release/Keyloom")), "depth 2, later by name"));
    QCOMPARE(QString::fromStdString(DeterminePayloadRoot(root.path().toStdString(), "Keyloom")),
             payload(QStringLiteral("b/Release")));

    // Depth 12 is found, 13 is not; "__MACOSX" is never entered.
    QTemporaryDir limits;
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
    QVERIFY(writeFile(mac.filePath(QStringLiteral("__macosx/Keyloom")), "resource fork"));
    QCOMPARE(FindPayloadRoot(mac.path().toStdString(), "Keyloom", 12), std::string());
    QVERIFY(logText().contains(QStringLiteral("PAYLOAD_NOT_FOUND return=[]")));
    QCOMPARE(FindPayloadRoot(mac.filePath(QStringLiteral("missing")).toStdString(), "Keyloom", 12),
             std::string());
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
    const QString special = payload + QStringLiteral("/sub/zz_") + kind;
    if (!makeSpecialFile(kind, special))
        QSKIP("this file system or user cannot make that kind of file");
    QProcess running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STANDIN_SLEEP_MS"), QStringLiteral("600000"));
    running.setProcessEnvironment(env);
    running.start(installation + QStringLiteral("/Keyloom"), QStringList());
    const auto stop = qScopeGuard([&] {
        running.kill();
        running.waitForFinished(5000);
    });
    QVERIFY(running.waitForStarted());
    QVERIFY(
        waitFor([&] { return readFile(installation + QStringLiteral("/Keyloom.record")).endsWith('\n'); }));
    const auto before = snapshotTree(installation);

    const int code = exitOfChild([&] {
        return RunUpdatePipeline(payload.toStdString(), installation.toStdString(), "Keyloom",
                                 currentInvokingUser())
            .code;
    });
    QCOMPARE(code, int(kExitUnsafePayload));
    QVERIFY(logText().contains(
        QStringLiteral("reason=special_file_in_payload path=[%1] returnCode=%2").arg(special).arg(code)));
    QCOMPARE(running.state(), QProcess::Running);
    QCOMPARE(snapshotTree(installation), before);
}

// A FIFO put among the files after they were checked: the copy refuses it
// at once and the installation is put back.
void TestInstallerPipeline::copyNeverWaitsOnASpecialFile()
{
    QTemporaryDir root;
    const QString installation = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(installation, payload));
    QVERIFY(makeSpecialFile(QStringLiteral("fifo"), payload + QStringLiteral("/zz_fifo")));
    const auto before = snapshotTree(installation);
    QCOMPARE(exitOfChild([&] { return copyPhase(payload, installation) ? 0 : 1; }), 1);
    QCOMPARE(snapshotTree(installation), before);
}

void TestInstallerPipeline::archiveCapsAreTheProgramsCaps()
{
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
    QCOMPARE(packSignedUpdate(root.filePath(QStringLiteral("build")), archive), QString());

    VerifiedUpdate update;
    const UpdateCheck check =
        prepareVerifiedUpdate(archive.toStdString(), currentInvokingUser(), kUpdateSigningPublicKey, update);
    QVERIFY2(check.refusal == UpdateRefusal::None, check.reason.c_str());
    const QString folder = QString::fromStdString(update.folder);
    QCOMPARE(QFileInfo(folder).path(), runtime.path());
    QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(folder).ownerId(), ::geteuid());
    const QString payload = QString::fromStdString(update.payload);
    QCOMPARE(readFile(payload + QStringLiteral("/app/Keyloom")), QByteArray("program"));
    QCOMPARE(readFile(payload + QStringLiteral("/app/data/lessons.txt")), QByteArray("lessons"));
    // Changing the student's files now changes nothing of what is installed.
    QVERIFY(writeFile(archive, "replaced"));
    QCOMPARE(readFile(payload + QStringLiteral("/app/Keyloom")), QByteArray("program"));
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
    QCOMPARE(update_test::signWithPublisherScript(QStringLiteral(KEYLOOM_SOURCE_DIR),
                                                  QStringLiteral(UPDATE_TEST_SIGNING_KEY), archive),
             QString());
    VerifiedUpdate update;
    const UpdateCheck check =
        prepareVerifiedUpdate(archive.toStdString(), currentInvokingUser(), kUpdateSigningPublicKey, update,
                              update_test::refusedArchiveLimits<UpdateArchiveLimits>());
    QVERIFY2(check.refusal != UpdateRefusal::None, qPrintable(refused.row));
    if (!refused.entry.isEmpty()) {
        QCOMPARE(int(check.refusal), int(UpdateRefusal::UnsafeEntry));
        QCOMPARE(QString::fromStdString(check.path), refused.entry);
    }
    QVERIFY(logText().contains(QStringLiteral("[VerifyUpdate] refused path=[%1]").arg(check.path.c_str())));
    // Nothing was written outside the private folder, which goes whole.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("update.zip"), QStringLiteral("update.zip.sig")}));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/etc/x")));
    removeVerifiedUpdate(update);
    QVERIFY(QDir(runtime.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .filter(QStringLiteral("KeyloomUpdate-"))
                .isEmpty());
}

void TestInstallerPipeline::copyReplacesReadOnlyFilesAndCleansOldOnes()
{
    QTemporaryDir source;
    QTemporaryDir target;
    QVERIFY(writeFile(source.filePath(QStringLiteral("a.txt")), "new a"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("sub/b.txt")), "new b"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("a.txt")), "old a"));
    QVERIFY(
        QFile::setPermissions(target.filePath(QStringLiteral("a.txt")), QFile::ReadOwner | QFile::ReadOther));
    QVERIFY(writeFile(target.filePath(QStringLiteral("a.txt.old")), "not in the payload"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("keep.txt")), "not in the payload"));

    CopyJournal journal;
    const CopyTreeResult result =
        CopyTreeOnce(source.path().toStdString(), target.path().toStdString(), journal);
    QVERIFY(result.ok);
    // The old file is kept until the end, in the run's private folder.
    QCOMPARE(journal.replaced.size(), std::size_t(1));
    const QString backup = QString::fromStdString(journal.replaced[0].backupPath);
    QVERIFY2(backup.startsWith(target.filePath(QStringLiteral(".mentra-backup-"))), qPrintable(backup));
    QCOMPARE(readFile(backup), QByteArray("old a"));
    commitCopy(journal);
    QCOMPARE(readFile(target.filePath(QStringLiteral("a.txt"))), QByteArray("new a"));
    QCOMPARE(readFile(target.filePath(QStringLiteral("sub/b.txt"))), QByteArray("new b"));
    QCOMPARE(readFile(target.filePath(QStringLiteral("keep.txt"))), QByteArray("not in the payload"));
    QCOMPARE(readFile(target.filePath(QStringLiteral("a.txt.old"))), QByteArray("not in the payload"));
    QCOMPARE(
        QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({"a.txt", "a.txt.old", "keep.txt", "sub"}));

    // An empty payload only makes sure the installation folder exists.
    QTemporaryDir empty;
    const QString fresh = target.filePath(QStringLiteral("fresh/install"));
    QVERIFY(CopyTreeOnce(empty.path().toStdString(), fresh.toStdString(), journal).ok);
    QVERIFY(QFileInfo(fresh).isDir());
}

// The files a copy replaces are kept until it has succeeded, under names no
// payload entry can have, and every one of them is gone afterwards.
void TestInstallerPipeline::backupsNeverCollideWithPayloadNames()
{
    QTemporaryDir source;
    QTemporaryDir target;
    const QMap<QString, QByteArray> payload = {
        {"Keyloom", "new program"},
        {"Keyloom.old", "a payload file whose name ends in .old"},
        {"plugins", "a file where the installation has a folder"},
        {"z.txt", "new z"},
    };
    for (auto it = payload.cbegin(); it != payload.cend(); ++it)
        QVERIFY(writeFile(source.filePath(it.key()), it.value()));
    QVERIFY(writeFile(target.filePath(QStringLiteral("Keyloom")), "old program"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("Keyloom.old")), "old file of that name"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("plugins/a.so")), "old plugin"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("z.txt.old")), "not in the payload"));

    // What the installation must hold afterwards: the payload, and what it does not name.
    QMap<QString, QByteArray> expected = snapshotTree(source.path());
    expected.insert("z.txt.old", snapshotTree(target.path()).value("z.txt.old"));

    CopyJournal journal;
    QVERIFY(CopyTreeOnce(source.path().toStdString(), target.path().toStdString(), journal).ok);
    commitCopy(journal);
    const QMap<QString, QByteArray> after = snapshotTree(target.path());
    QCOMPARE(after.keys(), expected.keys());
    QCOMPARE(after, expected);
}

void TestInstallerPipeline::retryCoolDownsFollowTheError()
{
    QTemporaryDir source;
    QTemporaryDir target;
    QVERIFY(writeFile(source.filePath(QStringLiteral("x.txt")), "new"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("x.txt")), "old"));
    int calls = 0;
    setCopyFaultInjector([&](const std::string &) -> unsigned {
        ++calls;
        return calls == 1 ? kWin32SharingViolation : calls == 2 ? kWin32AccessDenied : 0;
    });
    const StopScope scope = makeStopScope(target.path().toStdString(), ::getuid());
    CopyJournal journal;
    const qsizetype before = logText().size();
    const CopyTreeResult result = CopyTreeWithRetries(source.path().toStdString(),
                                                      target.path().toStdString(), "Keyloom", scope, journal);
    setCopyFaultInjector({});
    QVERIFY(result.ok);
    const QString log = logText().mid(before);
    const int first = log.indexOf(QStringLiteral("coolDownMs=2500"));
    const int second = log.indexOf(QStringLiteral("coolDownMs=1000"));
    QVERIFY(first > 0 && second > first);
    QVERIFY(log.contains(QStringLiteral("attempt_failed attempt=1 path=[%1] Win32 error 32")
                             .arg(target.filePath(QStringLiteral("x.txt")))));
    QVERIFY(log.contains(QStringLiteral("success on attempt=3")));
    commitCopy(journal);
    QCOMPARE(readFile(target.filePath(QStringLiteral("x.txt"))), QByteArray("new"));
}

void TestInstallerPipeline::failureOnLastFileRestoresEveryEarlierOne()
{
    QTemporaryDir source;
    QTemporaryDir target;
    QVERIFY(writeFile(target.filePath(QStringLiteral("Keyloom")), "old program"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("a.txt")), "old a"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("sub/b.txt")), "old b"));
    QVERIFY(writeFile(target.filePath(QStringLiteral("plugins/a.so")), "old plugin"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("Keyloom")), "new program"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("plugins")), "a file in the folder's place"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("a.txt")), "new a"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("newdir/c.txt")), "new c"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("sub/b.txt")), "new b"));
    QVERIFY(writeFile(source.filePath(QStringLiteral("zz_last.txt")), "last"));
    const auto before = snapshotTree(target.path());

    setCopyFaultInjector([](const std::string &destination) -> unsigned {
        return destination.size() >= 11 &&
                       destination.compare(destination.size() - 11, 11, "zz_last.txt") == 0
                   ? kWin32AccessDenied
                   : 0;
    });
    const StopScope scope = makeStopScope(target.path().toStdString(), ::getuid());
    CopyJournal journal;
    const CopyTreeResult result = CopyTreeWithRetries(source.path().toStdString(),
                                                      target.path().toStdString(), "Keyloom", scope, journal);
    setCopyFaultInjector({});
    QVERIFY(!result.ok);
    QCOMPARE(QString::fromStdString(result.failedPath), target.filePath(QStringLiteral("zz_last.txt")));
    QCOMPARE(result.error, kWin32AccessDenied);
    QVERIFY(logText().contains(QStringLiteral("all_attempts_failed")));
    QCOMPARE(readFile(target.filePath(QStringLiteral("a.txt"))),
             QByteArray("new a")); // replaced before rollback

    rollbackCopy(journal);
    QCOMPARE(snapshotTree(target.path()), before);
}

// A folder of the installation swapped for a link to a folder elsewhere
// while the copy runs, or before its rollback or commit: nothing is written
// through it. The folder is `lib` of the installation, or the run's private
// folder of backups and journal.
void TestInstallerPipeline::folderSwappedForLinkIsNeverFollowed_data()
{
    QTest::addColumn<bool>("privateFolder");
    QTest::addColumn<QString>("operation"); // the swap comes just before it
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("copyFails"); // the last file fails, so the copy is rolled back
    QTest::newRow("lib, before it is entered")
        << false << QStringLiteral("KeepBackup") << QStringLiteral("a.txt") << false;
    QTest::newRow("lib, while its files are copied")
        << false << QStringLiteral("KeepBackup") << QStringLiteral("lib/x.so") << false;
    QTest::newRow("lib, before the rollback")
        << false << QStringLiteral("RestoreBackup") << QStringLiteral("lib/y.so") << true;
    QTest::newRow("private folder, while the files are copied")
        << true << QStringLiteral("KeepBackup") << QStringLiteral("a.txt") << false;
    QTest::newRow("private folder, before the rollback")
        << true << QStringLiteral("RestoreBackup") << QStringLiteral("lib/y.so") << true;
    QTest::newRow("private folder, before the commit")
        << true << QStringLiteral("RemoveBackup") << QString() << false;
}

void TestInstallerPipeline::folderSwappedForLinkIsNeverFollowed()
{
    QFETCH(bool, privateFolder);
    QFETCH(QString, operation);
    QFETCH(QString, at);
    QFETCH(bool, copyFails);
    QTemporaryDir source;
    QTemporaryDir target;
    QTemporaryDir outside;
    for (const char *name : {"a.txt", "lib/x.so", "lib/y.so", "zz_last.txt"})
        QVERIFY(writeFile(source.filePath(QString::fromLatin1(name)), "new"));
    for (const char *name : {"a.txt", "lib/x.so", "lib/y.so"})
        QVERIFY(writeFile(target.filePath(QString::fromLatin1(name)), "old"));
    // Names the copy uses in both folders, and the private folder's own.
    for (const char *name : {"x.so", "y.so", "0", "1", "2", "journal", "new"})
        QVERIFY(writeFile(outside.filePath(QString::fromLatin1(name)), "outside"));
    const auto outsideBefore = snapshotTree(outside.path());
    const std::string swapAt = at.isEmpty() ? std::string() : target.filePath(at).toStdString();
    QString swapped;
    setFileOperationHook([&](const std::string &op, const std::string &path) {
        if (!swapped.isEmpty() || op != operation.toStdString() || (!swapAt.empty() && path != swapAt))
            return;
        const QStringList privateFolders = QDir(target.path())
                                               .entryList({QStringLiteral(".mentra-backup-*")},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
        swapped = privateFolder ? privateFolders.value(0) : QStringLiteral("lib");
        QDir(target.path()).rename(swapped, swapped + QStringLiteral(".moved"));
        QFile::link(outside.path(), target.filePath(swapped));
    });
    if (copyFails)
        setCopyFaultInjector([](const std::string &destination) -> unsigned {
            return QString::fromStdString(destination).endsWith(QLatin1String("zz_last.txt"))
                       ? kWin32AccessDenied
                       : 0;
        });
    const auto reset = qScopeGuard([] {
        setFileOperationHook({});
        setCopyFaultInjector({});
    });
    copyPhase(source.path(), target.path());
    QVERIFY(!swapped.isEmpty());
    QVERIFY(QFileInfo(target.filePath(swapped)).isSymLink());
    QCOMPARE(snapshotTree(outside.path()), outsideBefore);
}

namespace {

// Copies a folder tree (files with their permissions), for fresh installations.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            if (!QDir().mkpath(copy))
                return false;
        } else if (!writeFile(copy, readFile(path)) ||
                   !QFile::setPermissions(copy, QFile::permissions(path))) {
            return false;
        }
    }
    return true;
}

// The file operations of an undisturbed copy of the payload over a copy of
// `old` made at `clean`, each as "<operation> <path>"; none when it failed.
QStringList undisturbedOperations(const QString &old, const QString &payload, const QString &clean)
{
    if (!copyFolder(old, clean))
        return {};
    QStringList operations;
    setFileOperationHook([&](const std::string &operation, const std::string &path) {
        operations << QString::fromStdString(operation + " " + path);
    });
    const bool copied = copyPhase(payload, clean);
    setFileOperationHook({});
    return copied ? operations : QStringList();
}

QStringList backupFolders(const QString &installation)
{
    return QDir(installation)
        .entryList({QStringLiteral(".mentra-backup-*")}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

// A run killed (SIGKILL) before each file operation of a small payload in
// turn, and then a second run: the killed run's leftovers are put right first
// (the old installation back, or the finished copy kept, never a mix of
// both), and the second run installs the update; no private folder is left.
void TestInstallerPipeline::killAtEveryFileOperationIsPutRightByTheNextRun()
{
    QTemporaryDir root;
    const QString old = root.filePath(QStringLiteral("old"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(old, payload));
    const QMap<QString, QByteArray> oldTree = snapshotTree(old);
    const InvokingUser user = currentInvokingUser();
    const auto run = [&](const QString &installation) {
        return RunUpdatePipeline(payload.toStdString(), installation.toStdString(), "Keyloom", user);
    };
    // An undisturbed run gives the new installation, and counts the operations.
    const QString clean = root.filePath(QStringLiteral("clean"));
    const QStringList operations = undisturbedOperations(old, payload, clean);
    QVERIFY(!operations.isEmpty());
    QVERIFY(backupFolders(clean).isEmpty());
    const QMap<QString, QByteArray> newTree = snapshotTree(clean);
    QVERIFY(newTree != oldTree);
    QVERIFY(operations.size() > 20);

    const qsizetype logBefore = logText().size();
    int restored = 0;
    int completed = 0;
    for (int kill = 1; kill <= operations.size(); ++kill) {
        const QString installation = root.filePath(QStringLiteral("run%1").arg(kill));
        QVERIFY(copyFolder(old, installation));
        const QByteArray where =
            QStringLiteral("killed before operation %1: %2").arg(kill).arg(operations.at(kill - 1)).toUtf8();
        QVERIFY2(killedCopyPhase(payload, installation, kill), where.constData());

        // What the next run does first: the old installation back, or the new one kept whole.
        RecoverInterruptedRuns(installation.toStdString());
        const QMap<QString, QByteArray> recovered = snapshotTree(installation);
        QVERIFY2(recovered == oldTree || recovered == newTree, where.constData());
        restored += recovered == oldTree;
        completed += recovered == newTree;
        QVERIFY2(backupFolders(installation).isEmpty(), where.constData());

        // The second run installs the update.
        QVERIFY2(run(installation).ok, where.constData());
        QVERIFY2(snapshotTree(installation) == newTree, where.constData());
    }
    // Both kinds of recovery were met, and the log says which was made.
    QVERIFY(restored > 0 && completed > 0);
    const QString log = logText().mid(logBefore);
    QVERIFY(
        log.contains(QStringLiteral("[Recovery] restored the previous installation from the backups of an "
                                    "interrupted run")));
    QVERIFY(log.contains(QStringLiteral("[Recovery] completed an interrupted run")));
}

// A run killed while it wrote a journal record leaves that record cut short
// at any byte; its step never began. For every record of a small update's
// journal, cut at every byte: the next run reads the records before it,
// puts the old installation back and leaves no private folder.
void TestInstallerPipeline::journalCutShortAtEveryByteIsPutRight()
{
    QTemporaryDir root;
    const QString old = root.filePath(QStringLiteral("old"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(old, payload));
    const QMap<QString, QByteArray> oldTree = snapshotTree(old);
    // The operations of an undisturbed run, to find each journal write.
    const QStringList operations =
        undisturbedOperations(old, payload, root.filePath(QStringLiteral("clean")));
    QVERIFY(!operations.isEmpty());

    const auto journalOf = [](const QString &installation) {
        const QStringList folders = backupFolders(installation);
        return folders.size() == 1
                   ? installation + QLatin1Char('/') + folders.first() + QStringLiteral("/journal")
                   : QString();
    };
    int cuts = 0;
    for (int kill = 2; kill <= operations.size(); ++kill) {
        // Killed just after a record was written whole, before its step.
        if (!operations.at(kill - 2).startsWith(QLatin1String("JournalWrite ")))
            continue;
        // Two runs at paths of one length: their journals differ only in
        // the private folder's random name, so the record is where the
        // shorter journal ends.
        const QString before = root.filePath(QStringLiteral("b%1").arg(kill));
        const QString after = root.filePath(QStringLiteral("a%1").arg(kill));
        QVERIFY(copyFolder(old, before) && copyFolder(old, after));
        QVERIFY(killedCopyPhase(payload, before, kill - 1));
        QVERIFY(killedCopyPhase(payload, after, kill));
        const int shorter = readFile(journalOf(before)).size(); // 0 before the first record
        const QByteArray whole = readFile(journalOf(after));
        QVERIFY(whole.size() > shorter);
        // Each cut is tried on a copy of the killed run at a path of the same
        // length, its journal naming that path.
        const QString installation = root.filePath(QStringLiteral("c%1").arg(kill));
        const QByteArray moved =
            QByteArray(whole).replace(QFile::encodeName(after), QFile::encodeName(installation));
        for (int length = shorter + 1; length < whole.size(); ++length) {
            QVERIFY(QDir(installation).removeRecursively() && copyFolder(after, installation));
            QVERIFY(writeFile(journalOf(installation), moved.left(length)));
            const QByteArray where =
                QStringLiteral("record before operation %1 (%2) cut to %3 of its %4 bytes")
                    .arg(kill)
                    .arg(operations.at(kill - 1).section(QLatin1Char(' '), 0, 0))
                    .arg(length - shorter)
                    .arg(whole.size() - shorter)
                    .toUtf8();
            RecoverInterruptedRuns(installation.toStdString());
            QVERIFY2(snapshotTree(installation) == oldTree, where.constData());
            QVERIFY2(backupFolders(installation).isEmpty(), where.constData());
            ++cuts;
        }
    }
    QVERIFY(cuts > 100);
}

// A private folder whose journal cannot be used (none, another
// installation's, naming a path outside) is never acted on.
void TestInstallerPipeline::unusableBackupFoldersAreLeftAlone()
{
    QTemporaryDir install;
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(install.filePath(QStringLiteral("Keyloom")), "program"));
    QVERIFY(writeFile(elsewhere.filePath(QStringLiteral("victim.txt")), "not the installer's"));
    const auto journalOf = [](const QStringList &fields) {
        QByteArray bytes;
        for (const QString &field : fields)
            bytes += QFile::encodeName(field) + '\0';
        return bytes;
    };
    const QString noJournal = install.filePath(QStringLiteral(".mentra-backup-aaaaaa"));
    QVERIFY(writeFile(noJournal + QStringLiteral("/0"), "a backup without its journal"));
    const QString outside = install.filePath(QStringLiteral(".mentra-backup-bbbbbb"));
    QVERIFY(writeFile(outside + QStringLiteral("/journal"),
                      journalOf({"root", install.path(), "create", elsewhere.filePath("victim.txt")})));
    const QString climbing = install.filePath(QStringLiteral(".mentra-backup-cccccc"));
    QVERIFY(writeFile(climbing + QStringLiteral("/journal"),
                      journalOf({"root", install.path(), "create", install.path() + "/../victim.txt"})));
    const QString another = install.filePath(QStringLiteral(".mentra-backup-eeeeee"));
    QVERIFY(writeFile(another + QStringLiteral("/journal"),
                      journalOf({"root", elsewhere.path(), "create", elsewhere.filePath("victim.txt")})));
    const QString empty = install.filePath(QStringLiteral(".mentra-backup-dddddd"));
    QVERIFY(QDir().mkpath(empty)); // killed before its journal was begun
    const QMap<QString, QByteArray> before = snapshotTree(install.path());

    QCOMPARE(RecoverInterruptedRuns(install.path().toStdString()), 0);
    QMap<QString, QByteArray> expected = before;
    expected.remove(QStringLiteral(".mentra-backup-dddddd"));
    QCOMPARE(snapshotTree(install.path()), expected);
    QCOMPARE(readFile(elsewhere.filePath(QStringLiteral("victim.txt"))), QByteArray("not the installer's"));
    QVERIFY(
        logText().contains(QStringLiteral("[Recovery] left the backup folder as it is path=[%1]: its journal "
                                          "names a step outside the installation")
                               .arg(outside)));
}

// The installation's lock is a plain file of the owner's that nobody else
// may open, never opened through a link nor as a special file: whatever
// stands at its name otherwise is replaced. The file goes with its holder.
void TestInstallerPipeline::installationLockIsTheOwnersOwnFile_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("nothing") << "";
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("a file anyone may open") << "open file";
    QTest::newRow("a FIFO") << "fifo";
}

void TestInstallerPipeline::installationLockIsTheOwnersOwnFile()
{
    QFETCH(QString, planted);
    QTemporaryDir root;
    const QString install = root.filePath(QStringLiteral("install"));
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    QVERIFY(writeFile(install + QStringLiteral("/Keyloom"), "program"));
    QVERIFY(writeFile(outside, "elsewhere"));
    const QString lockPath = install + QLatin1Char('/') + QLatin1String(kInstallationLockName);
    const QByteArray lockName = QFile::encodeName(lockPath);
    if (planted == QLatin1String("link")) {
        QVERIFY(QFile::link(outside, lockPath));
    } else if (planted == QLatin1String("open file")) {
        QVERIFY(writeFile(lockPath, ""));
        QVERIFY(::chmod(lockName.constData(), 0666) == 0);
        if (const passwd *nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr)
            QVERIFY(::chown(lockName.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    } else if (planted == QLatin1String("fifo")) {
        QVERIFY(makeSpecialFile(planted, lockPath));
    }
    {
        const InstallationLock lock(install.toStdString(), 0);
        QVERIFY(lock.held());
        struct stat st
        {
        };
        QVERIFY(::lstat(lockName.constData(), &st) == 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        QCOMPARE(st.st_uid, ::geteuid());
        // Another run is refused after its (bounded) wait.
        const InstallationLock other(install.toStdString(), kInstallationLockWaitMs);
        QCOMPARE(other.state(), InstallationLock::State::Busy);
    }
    QVERIFY(!QFileInfo::exists(lockPath) && !QFileInfo(lockPath).isSymLink());
    QCOMPARE(readFile(outside), QByteArray("elsewhere"));
    const InstallationLock again(install.toStdString(), 0);
    QVERIFY(again.held());
}

void TestInstallerPipeline::relaunch()
{
    QTemporaryDir install;
    const InvokingUser user = currentInvokingUser();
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
    QVERIFY(LaunchMainApp(install.path().toStdString(), "Keyloom", user, error));
    const QString record = program + QStringLiteral(".record");
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));
    QCOMPARE(QString::fromUtf8(readFile(record)).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(::getuid()).arg(install.path()));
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
    InvokingUser user = currentInvokingUser();
    user.raised = raised;
    user.home = root.filePath(QStringLiteral("home")).toStdString();
    QVERIFY(writeFile(root.filePath(QStringLiteral("home/.local")), "a file")); // raised: data is home's
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        savedRuntime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedRuntime);
        savedCache.isNull() ? qunsetenv("XDG_CACHE_HOME") : qputenv("XDG_CACHE_HOME", savedCache);
        openInstallerLog(currentInvokingUser());
    });
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("blocked/data")).toUtf8());
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", root.filePath(QStringLiteral("cache")).toUtf8());
    const QString runUser = QStringLiteral("/run/user/%1").arg(user.uid);
    const bool runUserExisted = QFileInfo::exists(runUser);

    // Raised, the environment is the caller's and not trusted: the home folder's cache.
    const QString cache = raised ? root.filePath(QStringLiteral("home/.cache")) : root.filePath("cache");
    QCOMPARE(QString::fromStdString(openInstallerLog(user)),
             cache + QStringLiteral("/KeyloomOta/MentraUpdater.log"));
    QVERIFY(installerLogIsOpen());
    QCOMPARE(QFileInfo::exists(runUser), runUserExisted);
}

QTEST_GUILESS_MAIN(TestInstallerPipeline)
#include "tst_installer_pipeline.moc"
