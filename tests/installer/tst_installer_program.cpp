// Runs of the built MentraUpdater in its log-only mode, with the pauses shortened.
#include "installer/payload_copy.h"
#include "installer_test_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer_test;

class TestInstallerProgram : public QObject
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
    void runKilledMidCopyIsPutRightByTheNextRun();
    void repairRunOnlyPutsKilledRunsRight();
    void unstartableProgramGivesEight();
    void relaunchDropsToTheInvokingUser();
    void windowedRunShowsSplashAndSucceeds();
    void unreachableDisplayRunsWithoutWindow();

private:
    int run(const QStringList &arguments, const QProcessEnvironment &extra = {});
    QString log() const
    {
        return QString::fromUtf8(readFile(m_data->filePath(QStringLiteral("KeyloomOta/MentraUpdater.log"))));
    }
    // A temporary installation with a stand-in program and data, and a payload for it.
    void makeInstallation(const QString &root);

    std::unique_ptr<QTemporaryDir> m_data;
};

void TestInstallerProgram::init()
{
    m_data = std::make_unique<QTemporaryDir>();
}

int TestInstallerProgram::run(const QStringList &arguments, const QProcessEnvironment &extra)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_data->path());
    env.insert(QStringLiteral("MENTRA_UPDATER_LOG_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("MENTRA_UPDATER_TIME_SCALE"), QStringLiteral("0.01"));
    env.remove(QStringLiteral("PKEXEC_UID"));
    env.remove(QStringLiteral("SUDO_UID"));
    for (const QString &key : extra.keys()) {
        if (extra.value(key).isEmpty())
            env.remove(key);
        else
            env.insert(key, extra.value(key));
    }
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MENTRA_UPDATER_BINARY), arguments);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void TestInstallerProgram::makeInstallation(const QString &root)
{
    QVERIFY(copyStandin(root + QStringLiteral("/install/Keyloom"), "old"));
    QVERIFY(writeFile(root + QStringLiteral("/install/data/lessons.txt"), "old lessons"));
    QVERIFY(writeFile(root + QStringLiteral("/install/settings.ini"), "student settings"));
    QVERIFY(copyStandin(root + QStringLiteral("/extract/Release/app/Keyloom"), "new"));
    QVERIFY(writeFile(root + QStringLiteral("/extract/Release/app/data/lessons.txt"), "new lessons"));
    QVERIFY(writeFile(root + QStringLiteral("/extract/Release/app/data/extra/new.txt"), "added"));
    QVERIFY(writeFile(root + QStringLiteral("/extract/__MACOSX/Release/app/Keyloom"), "resource fork"));
}

void TestInstallerProgram::missingArgumentsGiveUsage()
{
    QCOMPARE(run({}), 1);
    QVERIFY(
        log().contains(QStringLiteral("[EarlyReturn] line=101 reason=missing_command_line_arguments argc=1 "
                                      "returnCode=1")));
    QVERIFY(log().contains(
        QStringLiteral("about_to_MessageBoxW text=[Usage: MentraUpdater <sourceDir> <targetDir> "
                       "<mainExeName>\nError: missing command-line arguments.]")));
    QVERIFY(log().contains(QStringLiteral("[Exit] returnCode=1")));

    QCOMPARE(run({QStringLiteral("/a"), QStringLiteral("/b")}), 1);
    QVERIFY(log().contains(QStringLiteral("argc=3 returnCode=1")));
    QVERIFY(log().startsWith(QLatin1Char('['))); // a new run starts a new log
    QCOMPARE(log().count(QStringLiteral("[WinMain] entered")), 1);
}

void TestInstallerProgram::emptyArgumentEndsBeforeAnyWindow()
{
    QCOMPARE(run({QString(), QStringLiteral("/b"), QStringLiteral("Keyloom"), QStringLiteral("extra")}), 2);
    QVERIFY(log().contains(QStringLiteral("[Argv4] argv[4]=[extra]")));
    QVERIFY(log().contains(QStringLiteral("reason=empty_source_target_or_exe_name returnCode=2")));
    QVERIFY(log().contains(QStringLiteral("Error: empty source, target, or exe name argument.")));
    QVERIFY(!log().contains(QStringLiteral("[Splash]")));
}

void TestInstallerProgram::missingSourceGivesThree()
{
    QTemporaryDir root;
    QVERIFY(writeFile(root.filePath(QStringLiteral("file")), "not a folder"));
    QCOMPARE(run({root.filePath(QStringLiteral("file")), root.path(), QStringLiteral("Keyloom")}), 3);
    QVERIFY(
        log().contains(QStringLiteral("[VerifySourcePath] path=[%1/file] DirExists=false").arg(root.path())));
    QVERIFY(log().contains(QStringLiteral("Error: Source Path Not Found:\n%1/file").arg(root.path())));
    QCOMPARE(run({root.path(), root.filePath(QStringLiteral("missing")), QStringLiteral("Keyloom")}), 4);
}

void TestInstallerProgram::unsafeTargetsAreRefused()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    const QString payload = root.filePath(QStringLiteral("extract"));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("empty"))));
    const QString home = QString::fromLocal8Bit(getpwuid(getuid())->pw_dir);
    for (const QString &target : {root.filePath(QStringLiteral("empty")), QStringLiteral("/"), home}) {
        QCOMPARE(run({payload, target, QStringLiteral("Keyloom")}), 9);
        QVERIFY2(log().contains(QStringLiteral("reason=unsafe_target path=[%1] returnCode=9").arg(target)),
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
    QCOMPARE(run({install + QStringLiteral("/update"), install, QStringLiteral("Keyloom")}), 9);
    QVERIFY(log().contains(QStringLiteral("The update folder and the installation folder overlap.")));
    QCOMPARE(snapshotTree(install), before);
}

void TestInstallerProgram::updateIsInstalledAndProgramStarted()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), install, QStringLiteral("Keyloom")}), 0);
    QCOMPARE(readFile(install + QStringLiteral("/Keyloom")),
             readFile(root.filePath(QStringLiteral("extract/Release/app/Keyloom"))));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QCOMPARE(readFile(install + QStringLiteral("/data/extra/new.txt")), QByteArray("added"));
    QCOMPARE(readFile(install + QStringLiteral("/settings.ini")), QByteArray("student settings"));
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/Keyloom.old")));
    QVERIFY(log().contains(QStringLiteral("PAYLOAD_FOUND return=[%1/extract/Release/app]").arg(root.path())));
    QVERIFY(log().contains(QStringLiteral("[Exit] returnCode=0 success")));
    const QString record = install + QStringLiteral("/Keyloom.record");
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));
    QCOMPARE(QString::fromUtf8(readFile(record)).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(getuid()).arg(install));
}

void TestInstallerProgram::payloadOnlyUnderMacosxGivesSix()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    QVERIFY(QDir(root.filePath(QStringLiteral("extract/Release"))).removeRecursively());
    const auto before = snapshotTree(root.filePath(QStringLiteral("install")));
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), root.filePath(QStringLiteral("install")),
                  QStringLiteral("Keyloom")}),
             6);
    QVERIFY(log().contains(QStringLiteral("reason=payload_not_found_after_search returnCode=6")));
    QVERIFY(
        log().contains(QString::fromUtf8("Error: Source Path Not Found \u2014 could not locate payload.")));
    QCOMPARE(snapshotTree(root.filePath(QStringLiteral("install"))), before);
}

void TestInstallerProgram::failedCopyLeavesInstallationByteForByte()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    // A link in the payload is refused; it is listed last, after every other file was replaced.
    QVERIFY(QFile::link(QStringLiteral("/etc/hostname"),
                        root.filePath(QStringLiteral("extract/Release/app/zz_link"))));
    const QString install = root.filePath(QStringLiteral("install"));
    const auto before = snapshotTree(install);
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), install, QStringLiteral("Keyloom")}), 7);
    QVERIFY(log().contains(QStringLiteral("[CopyTreeWithRetries] all_attempts_failed")));
    QVERIFY(log().contains(
        QRegularExpression(QStringLiteral("\\[Rollback\\] restore from=\\[%1/\\.mentra-backup-\\w{6}/\\d+\\] "
                                          "to=\\[%1/Keyloom\\] return=TRUE")
                               .arg(QRegularExpression::escape(install)))));
    QVERIFY(
        log().contains(QStringLiteral("Error: Access Denied / copy failed on file (after 5 retries + rename "
                                      "fallback):\n%1/extract/Release/app/zz_link")
                           .arg(root.path())));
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
    QTemporaryDir root;
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("extract/Release/app/lib/libkeyloom.so")), "new library"));
    QVERIFY(writeFile(outside + QStringLiteral("/libkeyloom.so"), "a file the update must not reach"));
    QVERIFY(QDir().mkpath(QFileInfo(install + QLatin1Char('/') + link).path()));
    const QString linkTarget = target.isEmpty() ? outside : outside + QLatin1Char('/') + target;
    QVERIFY(QFile::link(linkTarget, install + QLatin1Char('/') + link));
    const auto installBefore = snapshotTree(install);
    const auto outsideBefore = snapshotTree(outside);

    QCOMPARE(run({root.filePath(QStringLiteral("extract")), install, QStringLiteral("Keyloom")}), 9);
    const QString linkPath = install + QLatin1Char('/') + link;
    QVERIFY2(
        log().contains(QStringLiteral("reason=link_in_installation path=[%1] returnCode=9").arg(linkPath)),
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

// A run killed with SIGKILL in the middle of its copy leaves new files beside
// old ones and its backups; the next run of the program puts the old
// installation back from them, then installs the update, and says so in its log.
void TestInstallerProgram::runKilledMidCopyIsPutRightByTheNextRun()
{
    QTemporaryDir root;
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

    QCOMPARE(run({root.filePath(QStringLiteral("extract")), install, QStringLiteral("Keyloom")}), 0);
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
// anything, and keeps the log the killed run wrote.
void TestInstallerProgram::repairRunOnlyPutsKilledRunsRight()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("extract/Release/app"));
    const auto before = snapshotTree(install);
    QCOMPARE(run({QStringLiteral("--recover")}), 1);
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("empty"))));
    QCOMPARE(
        run({QStringLiteral("--recover"), root.filePath(QStringLiteral("empty")), QStringLiteral("Keyloom")}),
        9);
    QVERIFY(
        log().contains(QStringLiteral("[Recovery] refused: The installation folder does not hold Keyloom.")));
    const QString earlier = log();

    QVERIFY(killedCopyPhase(payload, install, 12));
    QVERIFY(snapshotTree(install) != before);
    QCOMPARE(run({QStringLiteral("--recover"), install, QStringLiteral("Keyloom")}), 0);
    QCOMPARE(snapshotTree(install), before);
    QVERIFY(log().startsWith(earlier));
    QVERIFY(log().contains(QStringLiteral("[Recovery] end backup_folders_left=0")));
    QVERIFY(!log().contains(QStringLiteral("[KillProcessesByName]")));
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/Keyloom.record"))); // never started
}

void TestInstallerProgram::unstartableProgramGivesEight()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    const QString payloadProgram = root.filePath(QStringLiteral("extract/Release/app/Keyloom"));
    QVERIFY(QFile::setPermissions(payloadProgram, QFile::ReadOwner | QFile::WriteOwner));
    const QString install = root.filePath(QStringLiteral("install"));
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), install, QStringLiteral("Keyloom")}), 8);
    QVERIFY(log().contains(
        QStringLiteral("[Restart] CreateProcessW return=FALSE Win32 error 5: Access is denied.")));
    QVERIFY(log().contains(
        QStringLiteral("Error: Update files were copied, but relaunch failed.\nTarget exe:\n%1/"
                       "Keyloom\n\nWin32 error 5")
            .arg(install)));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")),
             QByteArray("new lessons")); // copy stays
}

void TestInstallerProgram::relaunchDropsToTheInvokingUser()
{
    if (geteuid() != 0)
        QSKIP("needs root to start the program as another user");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    QTemporaryDir root;
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(::chmod(QFile::encodeName(install).constData(), 0777) == 0); // the record is written as that user
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(nobody->pw_uid));
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), install, QStringLiteral("Keyloom")}, env), 0);
    const QString record = install + QStringLiteral("/Keyloom.record");
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));
    QCOMPARE(QString::fromUtf8(readFile(record)).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(nobody->pw_uid).arg(install));
}

void TestInstallerProgram::windowedRunShowsSplashAndSucceeds()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    QProcessEnvironment env;
    env.insert(QStringLiteral("MENTRA_UPDATER_LOG_ONLY"), QStringLiteral("0"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), root.filePath(QStringLiteral("install")),
                  QStringLiteral("Keyloom")},
                 env),
             0);
    QVERIFY(log().contains(QStringLiteral("[Splash] shown")));
    QVERIFY(log().contains(QStringLiteral("[Restart] success via CreateProcessW")));
    QVERIFY(log().contains(QStringLiteral("[Exit] returnCode=0 success")));
}

void TestInstallerProgram::unreachableDisplayRunsWithoutWindow()
{
    QTemporaryDir root;
    makeInstallation(root.path());
    QProcessEnvironment env;
    env.insert(QStringLiteral("MENTRA_UPDATER_LOG_ONLY"), QString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    QCOMPARE(run({root.filePath(QStringLiteral("extract")), root.filePath(QStringLiteral("install")),
                  QStringLiteral("Keyloom")},
                 env),
             0);
    QVERIFY(log().contains(QStringLiteral("[Splash] create_failed_continuing_headless")));
}

QTEST_GUILESS_MAIN(TestInstallerProgram)
#include "tst_installer_program.moc"
