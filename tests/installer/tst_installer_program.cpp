// Runs of the built MentraUpdater in its log-only mode, with the pauses shortened.
#include "installer/copy_journal.h"
#include "installer/payload_copy.h"
#include "installer/update_pipeline.h"
#include "installer_program_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstddef>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer_test;

class TestInstallerProgram : public InstallerProgramFixture
{
    Q_OBJECT

private slots:
    void init();
    void missingArgumentsGiveUsage();
    void emptyArgumentEndsBeforeAnyWindow();
    void missingSourceGivesThree();
    void unsafeTargetsAreRefused();
    void updateIsInstalledAndProgramStarted();
    void payloadOnlyUnderMacosxGivesSix();
    void failedCopyLeavesInstallationByteForByte();
    void linkInsideInstallationIsRefused_data();
    void linkInsideInstallationIsRefused();
    void specialFileHandedOverIsRefusedBeforeAnythingStops_data();
    void specialFileHandedOverIsRefusedBeforeAnythingStops();
    void updateChangedAfterItsCheckIsRefused_data();
    void updateChangedAfterItsCheckIsRefused();
    void unpackedFolderChangedAfterTheCheckIsNeverInstalled();
    void runKilledMidCopyIsPutRightByTheNextRun();
    void repairRunOnlyPutsKilledRunsRight();
    void unstartableProgramGivesEight();
    void abandonedPrivateFoldersAreRemovedByTheNextRun();
    void mountInAbandonedPrivateFolderIsNeverCrossed_data();
    void mountInAbandonedPrivateFolderIsNeverCrossed();
    void installationHeldByAnotherRunIsRefusedBeforeAnythingStops();
    void fullDiskLeavesNoJournalFolder_data();
    void fullDiskLeavesNoJournalFolder();
    void fullPrivateFolderIsNoSpace_data();
    void fullPrivateFolderIsNoSpace();
    void windowedRunShowsSplashAndSucceeds();
    void unreachableDisplayRunsWithoutWindow_data();
    void unreachableDisplayRunsWithoutWindow();
};

void TestInstallerProgram::init()
{
    makeDataFolder();
}

void TestInstallerProgram::missingArgumentsGiveUsage()
{
    QCOMPARE(run({}), int(kExitMissingArguments));
    QVERIFY(
        log().contains(QStringLiteral("[EarlyReturn] line=101 reason=missing_command_line_arguments argc=1 "
                                      "returnCode=%1")
                           .arg(kExitMissingArguments)));
    QVERIFY(log().contains(QStringLiteral(
        "about_to_MessageBoxW text=[Usage: MentraUpdater <sourceDir> <targetDir> <mainExeName> "
        "<updateArchive>\n"
        "<sourceDir>: the folder the program unpacked the update into; it must exist, and is named in "
        "messages only.\n<updateArchive>: the signed update archive, its signature beside it as "
        "<updateArchive>.sig; the installer installs only what it unpacks from it itself.\n"
        "Error: missing command-line arguments.]")));
    QVERIFY(log().contains(QStringLiteral("[Exit] returnCode=%1").arg(kExitMissingArguments)));

    QCOMPARE(run({QStringLiteral("/a"), QStringLiteral("/b")}), int(kExitMissingArguments));
    QVERIFY(log().contains(QStringLiteral("argc=3 returnCode=%1").arg(kExitMissingArguments)));
    QVERIFY(log().startsWith(QLatin1Char('['))); // a new run starts a new log
    QCOMPARE(log().count(QStringLiteral("[WinMain] entered")), 1);
}

void TestInstallerProgram::emptyArgumentEndsBeforeAnyWindow()
{
    QCOMPARE(run({QString(), QStringLiteral("/b"), QStringLiteral("Keyloom"), QStringLiteral("extra")}),
             int(kExitEmptyArgument));
    QVERIFY(log().contains(QStringLiteral("[Argv4] argv[4]=[extra]")));
    QVERIFY(log().contains(
        QStringLiteral("reason=empty_source_target_or_exe_name returnCode=%1").arg(kExitEmptyArgument)));
    QVERIFY(log().contains(QStringLiteral("Error: empty source, target, or exe name argument.")));
    QVERIFY(!log().contains(QStringLiteral("[Splash]")));
}

void TestInstallerProgram::missingSourceGivesThree()
{
    const QTemporaryDir &root = studentFolder();
    QVERIFY(writeFile(root.filePath(QStringLiteral("file")), "not a folder"));
    QCOMPARE(run({root.filePath(QStringLiteral("file")), root.path(), QStringLiteral("Keyloom")}),
             int(kExitSourceNotFound));
    QVERIFY(
        log().contains(QStringLiteral("[VerifySourcePath] path=[%1/file] DirExists=false").arg(root.path())));
    QVERIFY(log().contains(QStringLiteral("Error: Source Path Not Found:\n%1/file").arg(root.path())));
    QCOMPARE(run({root.path(), root.filePath(QStringLiteral("missing")), QStringLiteral("Keyloom")}),
             int(kExitTargetNotFound));
}

void TestInstallerProgram::unsafeTargetsAreRefused()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString payload = root.filePath(QStringLiteral("extract"));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("empty"))));
    const QString home = QString::fromLocal8Bit(getpwuid(getuid())->pw_dir);
    for (const QString &target : {root.filePath(QStringLiteral("empty")), QStringLiteral("/"), home}) {
        QCOMPARE(run({payload, target, QStringLiteral("Keyloom")}), int(kExitUnsafeTarget));
        QVERIFY2(log().contains(QStringLiteral("reason=unsafe_target path=[%1] returnCode=%2")
                                    .arg(target)
                                    .arg(kExitUnsafeTarget)),
                 qPrintable(target));
        QVERIFY(
            log().contains(QStringLiteral("Error: Refusing to install into this folder:\n%1").arg(target)));
        QVERIFY(!log().contains(QStringLiteral("[KillProcessesByName]")));
    }
    QVERIFY(QDir(root.filePath(QStringLiteral("empty"))).isEmpty());

    // An update folder inside the installation would be copied into itself.
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(copyStandin(install + QStringLiteral("/update/Keyloom"), "new"));
    const auto before = snapshotTree(install);
    QCOMPARE(run({install + QStringLiteral("/update"), install, QStringLiteral("Keyloom")}),
             int(kExitUnsafeTarget));
    QVERIFY(log().contains(QStringLiteral("The update folder and the installation folder overlap.")));
    QCOMPARE(snapshotTree(install), before);
}

void TestInstallerProgram::updateIsInstalledAndProgramStarted()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QCOMPARE(run(handOff(root.path())), int(kExitSuccess));
    QCOMPARE(readFile(install + QStringLiteral("/Keyloom")),
             readFile(root.filePath(QStringLiteral("extract/Release/app/Keyloom"))));
    QVERIFY(QFileInfo(install + QStringLiteral("/Keyloom")).isExecutable());
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QCOMPARE(readFile(install + QStringLiteral("/data/extra/new.txt")), QByteArray("added"));
    QCOMPARE(readFile(install + QStringLiteral("/settings.ini")), QByteArray("student settings"));
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/Keyloom.old")));
    // Installed from the installer's own unpacking of the verified archive,
    // in a private folder of its own that is gone afterwards.
    const QRegularExpression found(
        QStringLiteral("PAYLOAD_FOUND return=\\[(%1/KeyloomUpdate-\\w{6})/payload/"
                       "Release/app\\]")
            .arg(QRegularExpression::escape(m_data->filePath(QStringLiteral("runtime")))));
    const QRegularExpressionMatch match = found.match(log());
    QVERIFY2(match.hasMatch(), qPrintable(log()));
    QVERIFY(log().contains(QStringLiteral("[VerifyUpdate] signature verified")));
    QVERIFY(log().contains(
        QStringLiteral("[VerifyUpdate] removed private folder=[%1] return=TRUE").arg(match.captured(1))));
    QVERIFY(privateFolders().isEmpty());
    QVERIFY(log().contains(QStringLiteral("[Exit] returnCode=0 success")));
    const QString record = install + QStringLiteral("/Keyloom.record");
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));
    QCOMPARE(QString::fromUtf8(readFile(record)).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(studentAccount().uid).arg(install));
    QVERIFY(readFile(record).endsWith(" sigpipe=default\n")); // the installer's own setting is not passed on
}

void TestInstallerProgram::payloadOnlyUnderMacosxGivesSix()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    QVERIFY(QDir(root.filePath(QStringLiteral("extract/Release"))).removeRecursively());
    repack(root.path());
    const auto before = snapshotTree(root.filePath(QStringLiteral("install")));
    QCOMPARE(run(handOff(root.path())), int(kExitPayloadNotFound));
    QVERIFY(log().contains(
        QStringLiteral("reason=payload_not_found_after_search returnCode=%1").arg(kExitPayloadNotFound)));
    QVERIFY(log().contains(QString::fromUtf8("Error: Source Path Not Found \u2014 could not locate payload.\n"
                                             "Searched recursively under:\n%1/extract")
                               .arg(root.path())));
    QCOMPARE(snapshotTree(root.filePath(QStringLiteral("install"))), before);
}

void TestInstallerProgram::failedCopyLeavesInstallationByteForByte()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    // The update puts a folder where the installation holds a file, which
    // cannot be entered; it is listed last, after every other file was replaced.
    QVERIFY(writeFile(root.filePath(QStringLiteral("extract/Release/app/zz_entry/inner.txt")), "inner"));
    repack(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(writeFile(install + QStringLiteral("/zz_entry"), "a file where the update puts a folder"));
    const auto before = snapshotTree(install);
    QCOMPARE(run(handOff(root.path())), int(kExitCopyFailed));
    QVERIFY(log().contains(QStringLiteral("[CopyTreeWithRetries] all_attempts_failed")));
    QVERIFY(log().contains(
        QRegularExpression(QStringLiteral("\\[Rollback\\] restore from=\\[%1/\\.mentra-backup-\\w{6}/\\d+\\] "
                                          "to=\\[%1/Keyloom\\] return=TRUE")
                               .arg(QRegularExpression::escape(install)))));
    QVERIFY(
        log().contains(QStringLiteral("Error: Access Denied / copy failed on file (after 5 retries + rename "
                                      "fallback):\n%1/zz_entry")
                           .arg(install)));
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/Keyloom.record"))); // nothing was started
}

// Someone who can write one folder of the installation puts a link where the
// update puts a folder or a file. The run refuses before it copies anything:
// what the link leads to is untouched, the installation is as it was, the link
// still a link, and the log names it.
void TestInstallerProgram::linkInsideInstallationIsRefused_data()
{
    QTest::addColumn<QString>("link");   // inside the installation
    QTest::addColumn<QString>("target"); // inside the outside folder
    QTest::newRow("folder link") << QStringLiteral("lib") << QString();
    QTest::newRow("file link") << QStringLiteral("lib/libkeyloom.so") << QStringLiteral("libkeyloom.so");
    QTest::newRow("dangling link") << QStringLiteral("lib/libkeyloom.so") << QStringLiteral("missing.so");
}

void TestInstallerProgram::linkInsideInstallationIsRefused()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("extract/Release/app/lib/libkeyloom.so")), "new library"));
    repack(root.path());
    QVERIFY(writeFile(outside + QStringLiteral("/libkeyloom.so"), "a file the update must not reach"));
    QVERIFY(QDir().mkpath(QFileInfo(install + QLatin1Char('/') + link).path()));
    const QString linkTarget = target.isEmpty() ? outside : outside + QLatin1Char('/') + target;
    QVERIFY(QFile::link(linkTarget, install + QLatin1Char('/') + link));
    const auto installBefore = snapshotTree(install);
    const auto outsideBefore = snapshotTree(outside);

    QCOMPARE(run(handOff(root.path())), int(kExitUnsafeTarget));
    const QString linkPath = install + QLatin1Char('/') + link;
    QVERIFY2(log().contains(QStringLiteral("reason=link_in_installation path=[%1] returnCode=%2")
                                .arg(linkPath)
                                .arg(kExitUnsafeTarget)),
             qPrintable(log()));
    QVERIFY(
        log().contains(QStringLiteral("Error: Refusing to install into this folder:\n%1\n\n").arg(install)));
    QVERIFY(!log().contains(QStringLiteral("[CopyTreeOnce] begin")));
    QCOMPARE(snapshotTree(outside), outsideBefore);
    QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/missing.so")));
    QCOMPARE(snapshotTree(install), installBefore);
    QVERIFY(QFileInfo(linkPath).isSymLink());
    QCOMPARE(QFile::symLinkTarget(linkPath), linkTarget);
    QVERIFY(QDir(install)
                .entryList({QStringLiteral(".mentra-backup-*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty());
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/Keyloom.record"))); // nothing was started
}

// The archive or its signature handed over as a FIFO, a socket, a device or a
// link: refused at once, without waiting on it and before anything is
// stopped; the running program runs on and the installation is untouched.
void TestInstallerProgram::specialFileHandedOverIsRefusedBeforeAnythingStops_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("archive is a FIFO") << "update.zip"
                                       << "fifo"
                                       << "It is a FIFO, not a file.";
    QTest::newRow("signature is a FIFO") << "update.zip.sig"
                                         << "fifo"
                                         << "It is a FIFO, not a file.";
    QTest::newRow("archive is a socket") << "update.zip"
                                         << "socket"
                                         << "It is a socket, not a file.";
    QTest::newRow("signature is a socket") << "update.zip.sig"
                                           << "socket"
                                           << "It is a socket, not a file.";
    QTest::newRow("archive is a device") << "update.zip"
                                         << "device"
                                         << "It is a device, not a file.";
    QTest::newRow("archive is a link to the signed archive") << "update.zip"
                                                             << "link"
                                                             << "It is a link, not a file.";
}

void TestInstallerProgram::specialFileHandedOverIsRefusedBeforeAnythingStops()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString path = root.filePath(QStringLiteral("staging/") + file);
    if (kind == QLatin1String("link")) {
        QVERIFY(QFile::rename(path, path + QStringLiteral(".real")));
        QVERIFY(QFile::link(path + QStringLiteral(".real"), path));
    } else if (!makeSpecialFile(kind, path)) {
        QSKIP("this file system or user cannot make that kind of file");
    }
    RunningProgram running(install + QStringLiteral("/Keyloom"));
    const auto before = snapshotTree(install);

    QCOMPARE(run(handOff(root.path())), int(kExitUnsafePayload));
    QVERIFY2(log().contains(QStringLiteral("reason=unsafe_update path=[%1] %2 returnCode=%3")
                                .arg(path, reason)
                                .arg(kExitUnsafePayload)),
             qPrintable(log()));
    QVERIFY(log().contains(
        QStringLiteral("Error: The update was not installed: it holds something that is not a plain file or "
                       "folder.\n%1\n\n%2")
            .arg(path, reason)));
    QVERIFY(!log().contains(QStringLiteral("Sleep(500) begin"))); // nothing was stopped
    QCOMPARE(running.process.state(), QProcess::Running);
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(privateFolders().isEmpty());
}

// An update that is not the one the publisher signed, or no longer is, is
// refused before anything is stopped, as the student (unelevated) and with
// raised rights for another student: nothing changes and the program runs on.
void TestInstallerProgram::updateChangedAfterItsCheckIsRefused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("signature missing") << "no signature"
                                       << "The file is missing.";
    QTest::newRow("signature of another archive") << "other signature"
                                                  << "The update's signature does not match";
    QTest::newRow("archive replaced after the program's check") << "archive replaced"
                                                                << "The update's signature does not match";
    QTest::newRow("archive signed by another key") << "other key"
                                                   << "The update's signature does not match";
    QTest::newRow("no archive handed over") << "no archive"
                                            << "No signed update archive was handed over.";
}

void TestInstallerProgram::updateChangedAfterItsCheckIsRefused()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    RootOnlyTemporaryDir root; // readable by the other student
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString archive = root.filePath(QStringLiteral("staging/update.zip"));
    QStringList arguments = handOff(root.path());
    if (fault == QLatin1String("no signature")) {
        QVERIFY(QFile::remove(archive + QStringLiteral(".sig")));
    } else if (fault == QLatin1String("other signature")) {
        QVERIFY(writeFile(root.filePath(QStringLiteral("other/Keyloom")), "another program"));
        QCOMPARE(packSignedUpdate(root.filePath(QStringLiteral("other")),
                                  root.filePath(QStringLiteral("other.zip"))),
                 QString());
        QVERIFY(QFile::remove(archive + QStringLiteral(".sig")));
        QVERIFY(
            QFile::copy(root.filePath(QStringLiteral("other.zip.sig")), archive + QStringLiteral(".sig")));
    } else if (fault == QLatin1String("archive replaced")) {
        QVERIFY(copyStandin(root.filePath(QStringLiteral("planted/Release/app/Keyloom")), "planted"));
        QVERIFY(update_test::makeZipOfFolder(archive, root.filePath(QStringLiteral("planted"))));
    } else if (fault == QLatin1String("other key")) {
        const QString key = makeOtherKey(root.filePath(QStringLiteral("other.pem")));
        QVERIFY(!key.isEmpty());
        QCOMPARE(update_test::signWithPublisherScript(QStringLiteral(KEYLOOM_SOURCE_DIR), key, archive),
                 QString());
    } else {
        arguments.removeLast();
    }
    const QString installer = installInstaller(install); // started with raised rights below
    QVERIFY(!installer.isEmpty());
    RunningProgram running(install + QStringLiteral("/Keyloom"));
    const auto before = snapshotTree(install);

    QCOMPARE(run(arguments), int(kExitUpdateNotVerified));
    QVERIFY2(log().contains(QStringLiteral("reason=update_not_verified path=[%1] %2")
                                .arg(fault == QLatin1String("no signature") ? archive + QStringLiteral(".sig")
                                     : fault == QLatin1String("no archive") ? QString()
                                                                            : archive,
                                     reason)),
             qPrintable(log()));
    QVERIFY(log().contains(QStringLiteral(" returnCode=%1\n").arg(kExitUpdateNotVerified)));
    QVERIFY(log().contains(QStringLiteral("Error: The update was not installed: it could not be verified as "
                                          "the one Keyloom's publisher signed.")));
    QVERIFY(!log().contains(QStringLiteral("Sleep(500) begin"))); // nothing was stopped
    QCOMPARE(running.process.state(), QProcess::Running);
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(privateFolders().isEmpty());

    // The same with raised rights, started for another student.
    if (geteuid() != 0)
        return;
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(nobody->pw_uid));
    QCOMPARE(run(arguments, env, installer), int(kExitUpdateNotVerified));
    QCOMPARE(running.process.state(), QProcess::Running);
    QCOMPARE(snapshotTree(install), before);
}

// Anything running as the student may change the folder the program
// unpacked after the program checked the archive: the installer never
// installs from it, only from its own unpacking of the verified archive.
void TestInstallerProgram::unpackedFolderChangedAfterTheCheckIsNeverInstalled()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString unpacked = root.filePath(QStringLiteral("extract/Release/app"));
    const QByteArray signedProgram = readFile(unpacked + QStringLiteral("/Keyloom"));
    QVERIFY(copyStandin(unpacked + QStringLiteral("/Keyloom"), "planted"));
    QVERIFY(writeFile(unpacked + QStringLiteral("/data/lessons.txt"), "planted lessons"));
    QVERIFY(writeFile(unpacked + QStringLiteral("/planted.txt"), "planted"));

    QCOMPARE(run(handOff(root.path())), int(kExitSuccess));
    QCOMPARE(readFile(install + QStringLiteral("/Keyloom")), signedProgram);
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/planted.txt")));
}

// A run killed with SIGKILL in the middle of its copy leaves new files beside
// old ones and its backups; the next run of the program puts the old
// installation back from them, then installs the update, and says so in its log.
void TestInstallerProgram::runKilledMidCopyIsPutRightByTheNextRun()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("extract/Release/app"));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        int moved = 0;
        setFileOperationHook([&](const std::string &operation, const std::string &) {
            if (operation == "MoveReplacement" && ++moved == 2) // the first file is in, the second not
                ::raise(SIGKILL);
        });
        CopyJournal journal;
        CopyTreeOnce(payload.toStdString(), install.toStdString(), journal);
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Mixed: the new program beside the old lessons, and the run's backups.
    QCOMPARE(readFile(install + QStringLiteral("/Keyloom")), readFile(payload + QStringLiteral("/Keyloom")));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("old lessons"));
    QCOMPARE(QDir(install).entryList({QStringLiteral(".mentra-backup-*")}, QDir::Dirs | QDir::Hidden).size(),
             1);

    QCOMPARE(run(handOff(root.path())), int(kExitSuccess));
    QVERIFY(
        log().contains(QStringLiteral("[Recovery] restored the previous installation from the backups of an "
                                      "interrupted run path=[%1/.mentra-backup-")
                           .arg(install)));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QCOMPARE(readFile(install + QStringLiteral("/data/extra/new.txt")), QByteArray("added"));
    QCOMPARE(readFile(install + QStringLiteral("/settings.ini")), QByteArray("student settings"));
    QVERIFY(QDir(install)
                .entryList({QStringLiteral(".mentra-backup-*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty());
}

// The repair run the program starts: it takes a folder that holds the
// program, puts a killed run's leftovers right without starting or stopping
// anything, and keeps the log the killed run wrote. Without the
// installation's lock it changes nothing and ends with 11, saying why.
void TestInstallerProgram::repairRunOnlyPutsKilledRunsRight()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("extract/Release/app"));
    const auto before = snapshotTree(install);
    QCOMPARE(run({QStringLiteral("--recover")}), int(kExitMissingArguments));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("empty"))));
    QCOMPARE(
        run({QStringLiteral("--recover"), root.filePath(QStringLiteral("empty")), QStringLiteral("Keyloom")}),
        int(kExitUnsafeTarget));
    QVERIFY(
        log().contains(QStringLiteral("[Recovery] refused: The installation folder does not hold Keyloom.")));
    const QString earlier = log();

    QVERIFY(killedCopyPhase(payload, install, 12));
    const auto killed = snapshotTree(install);
    QVERIFY(killed != before);
    // Without the installation's lock (something else stands at its name) nothing is put right.
    const QString lock = install + QLatin1Char('/') + QLatin1String(kInstallationLockName);
    QVERIFY(writeFile(lock + QStringLiteral("/x"), "not the lock"));
    QCOMPARE(run({QStringLiteral("--recover"), install, QStringLiteral("Keyloom")}),
             int(kExitRepairIncomplete));
    QVERIFY(
        log().contains(QStringLiteral("[Recovery] the installation's lock cannot be taken (something that is "
                                      "not the lock stands at its name); nothing was changed")));
    QVERIFY(QDir(lock).removeRecursively());
    QCOMPARE(snapshotTree(install), killed);
    QCOMPARE(run({QStringLiteral("--recover"), install, QStringLiteral("Keyloom")}), int(kExitSuccess));
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(log().startsWith(earlier));
    QVERIFY(log().contains(QStringLiteral("[Recovery] end backup_folders_left=0")));
    QVERIFY(!log().contains(QStringLiteral("[KillProcessesByName]")));
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/Keyloom.record"))); // never started
}

void TestInstallerProgram::unstartableProgramGivesEight()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString payloadProgram = root.filePath(QStringLiteral("extract/Release/app/Keyloom"));
    QVERIFY(QFile::setPermissions(payloadProgram, QFile::ReadOwner | QFile::WriteOwner));
    repack(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QCOMPARE(run(handOff(root.path())), int(kExitRelaunchFailed));
    QVERIFY(log().contains(
        QStringLiteral("[Restart] CreateProcessW return=FALSE Win32 error 5: Access is denied.")));
    QVERIFY(log().contains(
        QStringLiteral("Error: Update files were copied, but relaunch failed.\nTarget exe:\n%1/"
                       "Keyloom\n\nWin32 error 5")
            .arg(install)));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")),
             QByteArray("new lessons")); // copy stays
}

// A run killed before it ended leaves its private folder (a copy of the
// archive and its unpacked payload). The next run removes every such folder
// no running installer holds, never through a link, and leaves a held one.
void TestInstallerProgram::abandonedPrivateFoldersAreRemovedByTheNextRun()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString runtime = m_data->filePath(QStringLiteral("runtime"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/precious.txt"), "not the installer's"));
    const auto outsideBefore = snapshotTree(outside);
    // Left by killed runs: one with its copies and a link to the outside folder.
    const QString killed = runtime + QStringLiteral("/KeyloomUpdate-Ab12Cd");
    QVERIFY(writeFile(killed + QStringLiteral("/update.zip"), "archive copy"));
    QVERIFY(writeFile(killed + QStringLiteral("/payload/Release/app/Keyloom"), "unpacked"));
    QVERIFY(QFile::link(outside, killed + QStringLiteral("/payload/link")));
    QVERIFY(QDir().mkpath(runtime + QStringLiteral("/KeyloomUpdate-emptyA")));
    // A link named like a private folder is not one.
    QVERIFY(QFile::link(outside, runtime + QStringLiteral("/KeyloomUpdate-linked")));
    // Held by a run still under way.
    const QString held = runtime + QStringLiteral("/KeyloomUpdate-Held99");
    QVERIFY(writeFile(held + QStringLiteral("/update.zip"), "a live run's copy"));
    const UniqueFd hold(::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QVERIFY(hold.valid() && ::flock(hold.get(), LOCK_EX | LOCK_NB) == 0);

    QCOMPARE(run(handOff(root.path())), int(kExitSuccess));
    QCOMPARE(privateFolders(),
             QStringList({QStringLiteral("KeyloomUpdate-Held99"), QStringLiteral("KeyloomUpdate-linked")}));
    QCOMPARE(readFile(held + QStringLiteral("/update.zip")), QByteArray("a live run's copy"));
    QCOMPARE(snapshotTree(outside), outsideBefore);
    QVERIFY(log().contains(
        QStringLiteral("[VerifyUpdate] removed abandoned private folder=[%1] return=TRUE").arg(killed)));
    QVERIFY(log().contains(QStringLiteral("[VerifyUpdate] private folder in use path=[%1]").arg(held)));

    // Once its run has ended, the next run removes that one too, also a run
    // that is refused.
    ::flock(hold.get(), LOCK_UN);
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), root.filePath(QStringLiteral("install")),
                  QStringLiteral("Keyloom")}),
             int(kExitUpdateNotVerified));
    QCOMPARE(privateFolders(), QStringList({QStringLiteral("KeyloomUpdate-linked")}));
}

// A folder mounted inside a killed run's private folder (a bind mount shares
// the device number of the folder it is mounted in): the sweep never steps
// into it, so the files behind it stay; the folder is left and logged.
void TestInstallerProgram::mountInAbandonedPrivateFolderIsNeverCrossed_data()
{
    QTest::addColumn<QString>("mountPoint"); // in the runtime folder
    QTest::newRow("a folder inside the private folder") << "KeyloomUpdate-Bind01/payload/mounted";
    QTest::newRow("the private folder itself") << "KeyloomUpdate-Bind02";
}

void TestInstallerProgram::mountInAbandonedPrivateFolderIsNeverCrossed()
{
    QFETCH(QString, mountPoint);
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/precious.txt"), "not the installer's"));
    QVERIFY(writeFile(outside + QStringLiteral("/deeper/more.txt"), "nor this"));
    const auto outsideBefore = snapshotTree(outside);
    const QString runtime = m_data->filePath(QStringLiteral("runtime"));
    const QString mounted = runtime + QLatin1Char('/') + mountPoint;
    QVERIFY(writeFile(runtime + QStringLiteral("/KeyloomUpdate-Bind01/update.zip"), "archive copy"));
    const TestMount bind(mounted, nullptr, outside, MS_BIND);
    if (!bind.mounted)
        QSKIP("this user may not mount here");

    QCOMPARE(run(handOff(root.path())), int(kExitSuccess));
    QCOMPARE(snapshotTree(outside), outsideBefore);
    QVERIFY2(log().contains(QStringLiteral("left a mount point in place path=[%1]").arg(mounted)),
             qPrintable(log()));
    QVERIFY(privateFolders().contains(mountPoint.section(QLatin1Char('/'), 0, 0)));
}

// Another run holds the installation: this run waits a bounded time, then
// refuses before anything is stopped; the program runs on and the
// installation stays as it was.
void TestInstallerProgram::installationHeldByAnotherRunIsRefusedBeforeAnythingStops()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    RunningProgram running(install + QStringLiteral("/Keyloom"));
    const InstallationLock held(install.toStdString(), 0);
    QVERIFY(held.held());
    const auto before = snapshotTree(install);

    QCOMPARE(run(handOff(root.path())), int(kExitInstallationBusy));
    QVERIFY2(log().contains(QStringLiteral("reason=installation_busy path=[%1] returnCode=%2")
                                .arg(install)
                                .arg(kExitInstallationBusy)),
             qPrintable(log()));
    QVERIFY(log().contains(
        QStringLiteral("Error: Another update is being installed into this folder:\n%1").arg(install)));
    QVERIFY(!log().contains(QStringLiteral("Sleep(500) begin"))); // nothing was stopped
    QCOMPARE(running.process.state(), QProcess::Running);
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(privateFolders().isEmpty());
}

// A disk that fills up during the update: the run fails, the installation
// stays whole, and no journal folder is left that would send it to repair.
// The message says the disk is full and names the installation folder,
// which is still there, not the installer's own folder, which is gone.
void TestInstallerProgram::fullDiskLeavesNoJournalFolder_data()
{
    QTest::addColumn<int>("room"); // bytes left free before the run
    QTest::newRow("no room for the journal") << 0;
    QTest::newRow("room for the journal, not for a file") << 16384;
}

void TestInstallerProgram::fullDiskLeavesNoJournalFolder()
{
    QFETCH(int, room);
    const QTemporaryDir &root = studentFolder();
    const QString install = root.filePath(QStringLiteral("install"));
    const TestMount small(install, "tmpfs", QStringLiteral("tmpfs"), 0, "size=1m,mode=0755");
    if (!small.mounted)
        QSKIP("this user may not mount a file system here");
    makeInstallation(root.path());
    {
        QFile filler(install + QStringLiteral("/filler.bin"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
        filler.close();
        QVERIFY(filler.resize(std::max<qint64>(0, filler.size() - room)));
    }
    const auto before = snapshotTree(install);

    QCOMPARE(run(handOff(root.path())), int(kExitCopyFailed));
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(runTraces(install).isEmpty());
    const QString alert = log().section(QStringLiteral("about_to_MessageBoxW text=["), 1);
    QVERIFY2(alert.startsWith(
                 QStringLiteral("Error: There is not enough space on the disk that holds this "
                                "folder:\n%1\n\nThe update was not installed, and the "
                                "installation is as it was. Free some space on that disk, then retry.]")
                     .arg(install)),
             qPrintable(alert));
}

// The installer's own folder for the update (in the runtime folder) on a
// disk too full for the archive, or for what the archive holds: the run
// ends before anything is stopped or changed, saying the disk is full and
// naming the folder that is, which is still there. A write that fails is
// no fault of the update's.
void TestInstallerProgram::fullPrivateFolderIsNoSpace_data()
{
    QTest::addColumn<QString>("size"); // of the runtime folder's file system
    QTest::newRow("no room for the archive") << "16k";
    QTest::newRow("room for the archive, not for what it holds") << "112k";
}

void TestInstallerProgram::fullPrivateFolderIsNoSpace()
{
    QFETCH(QString, size);
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    const QString runtime = m_data->filePath(QStringLiteral("runtime"));
    const TestMount small(runtime, "tmpfs", QStringLiteral("tmpfs"), 0, "mode=0700,size=" + size.toUtf8());
    if (!small.mounted)
        QSKIP("this user may not mount a file system here");
    const QString install = root.filePath(QStringLiteral("install"));
    RunningProgram running(install + QStringLiteral("/Keyloom"));
    const auto before = snapshotTree(install);

    QCOMPARE(run(handOff(root.path())), int(kExitCopyFailed));
    QCOMPARE(running.process.state(), QProcess::Running);
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(privateFolders().isEmpty());
    QVERIFY2(
        log().contains(QStringLiteral("Error: There is not enough space on the disk that holds this "
                                      "folder:\n%1\n\nThe update was not installed. Nothing was stopped or "
                                      "changed. Free some space on that disk, then retry.]")
                           .arg(runtime)),
        qPrintable(log()));
    QVERIFY(!log().contains(QStringLiteral("Sleep(500) begin"))); // nothing was stopped
}

void TestInstallerProgram::windowedRunShowsSplashAndSucceeds()
{
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    QProcessEnvironment env;
    env.insert(QStringLiteral("MENTRA_UPDATER_LOG_ONLY"), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QCOMPARE(run(handOff(root.path()), env), int(kExitSuccess));
    QVERIFY(log().contains(QStringLiteral("[Splash] shown")));
    QVERIFY(log().contains(QStringLiteral("[Restart] success via CreateProcessW")));
    QVERIFY(log().contains(QStringLiteral("[Exit] returnCode=0 success")));
}

// A display that cannot be reached, or one that takes the connection and
// never answers: the update runs without a window.
void TestInstallerProgram::unreachableDisplayRunsWithoutWindow_data()
{
    QTest::addColumn<bool>("answerless"); // a server that listens and never answers
    QTest::newRow("no server") << false;
    QTest::newRow("a server that never answers") << true;
}

void TestInstallerProgram::unreachableDisplayRunsWithoutWindow()
{
    QFETCH(bool, answerless);
    const QTemporaryDir &root = studentFolder();
    makeInstallation(root.path());
    // The X11 socket in the abstract namespace, which clients try first.
    const UniqueFd server(answerless ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1);
    if (answerless) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const char name[] = "/tmp/.X11-unix/X96";
        std::memcpy(address.sun_path + 1, name, sizeof(name) - 1);
        QVERIFY(server.valid());
        QVERIFY(::bind(server.get(), reinterpret_cast<sockaddr *>(&address),
                       socklen_t(offsetof(sockaddr_un, sun_path) + sizeof(name))) == 0);
        QVERIFY(::listen(server.get(), 4) == 0);
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("MENTRA_UPDATER_LOG_ONLY"), QString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    env.insert(QStringLiteral("DISPLAY"), answerless ? QStringLiteral(":96") : QStringLiteral(":97"));
    QCOMPARE(run(handOff(root.path()), env), int(kExitSuccess));
    QVERIFY(log().contains(QStringLiteral("[Splash] create_failed_continuing_headless")));
}

QTEST_GUILESS_MAIN(TestInstallerProgram)
#include "tst_installer_program.moc"
