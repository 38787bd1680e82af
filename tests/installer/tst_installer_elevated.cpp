// Runs of the built MentraUpdater with raised rights (pkexec names the
// student in PKEXEC_UID): nothing the student names, holds or owns steers
// the run or holds it up. Most need root and skip without it.
#include "installer/copy_journal.h"
#include "installer/update_pipeline.h"
#include "installer_program_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installer_test;

class TestInstallerElevated : public InstallerProgramFixture
{
    Q_OBJECT

private slots:
    void init();
    void relaunchDropsToTheInvokingUser();
    void elevatedRunChangesOnlyItsOwnInstallation_data();
    void elevatedRunChangesOnlyItsOwnInstallation();
    void foreignLockHolderHoldsUpNoElevatedRun_data();
    void foreignLockHolderHoldsUpNoElevatedRun();
    void handedPathThatNeverAnswersHoldsOnlyItsOwnRun();
};

void TestInstallerElevated::init()
{
    makeDataFolder();
}

void TestInstallerElevated::relaunchDropsToTheInvokingUser()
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
    const QString installer = installInstaller(install);
    QVERIFY(!installer.isEmpty());
    QProcessEnvironment env;
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(nobody->pw_uid));
    QCOMPARE(run(handOff(root.path()), env, installer), int(kExitSuccess));
    const QString record = install + QStringLiteral("/Keyloom.record");
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));
    QCOMPARE(QString::fromUtf8(readFile(record)).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(nobody->pw_uid).arg(install));
}

// Started with raised rights (pkexec names the student in PKEXEC_UID), the
// installer takes neither the folder nor the program's name from the command
// line the student wrote: another folder, another program's name, or a copy
// of the installer standing outside the installation are refused before
// anything is stopped or changed. Every folder stays byte for byte as it was
// and every program runs on.
void TestInstallerElevated::elevatedRunChangesOnlyItsOwnInstallation_data()
{
    QTest::addColumn<QString>("installerFolder"); // where the started installer lies
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("repair");
    QTest::newRow("another folder holding a file of the program's name") << "install"
                                                                         << "other"
                                                                         << "Keyloom" << false;
    QTest::newRow("another program of the installation") << "install"
                                                         << "install"
                                                         << "helper" << false;
    QTest::newRow("a copy outside the installation naming it") << "staging"
                                                               << "install"
                                                               << "Keyloom" << false;
    QTest::newRow("repair of another folder") << "install"
                                              << "other"
                                              << "Keyloom" << true;
    QTest::newRow("repair for another program") << "install"
                                                << "install"
                                                << "helper" << true;
}

void TestInstallerElevated::elevatedRunChangesOnlyItsOwnInstallation()
{
    QFETCH(QString, installerFolder);
    QFETCH(QString, target);
    QFETCH(QString, program);
    QFETCH(bool, repair);
    if (geteuid() != 0)
        QSKIP("needs root to run the installer with raised rights");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    QTemporaryDir root;
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString other = root.filePath(QStringLiteral("other"));
    QVERIFY(copyStandin(other + QStringLiteral("/Keyloom"), "not the installation"));
    QVERIFY(writeFile(other + QStringLiteral("/data/lessons.txt"), "another folder's file"));
    QVERIFY(copyStandin(install + QStringLiteral("/helper"), "helper"));
    const QString installer = installInstaller(root.filePath(installerFolder));
    QVERIFY(!installer.isEmpty());
    // A killed run's leftovers, which a repair would otherwise put right.
    QVERIFY(writeFile(root.filePath(target + QStringLiteral("/.mentra-backup-abcdef/journal")), "begin\n"));
    RunningProgram inOther(other + QStringLiteral("/Keyloom"));
    RunningProgram main(install + QStringLiteral("/Keyloom"));
    RunningProgram helper(install + QStringLiteral("/helper"));
    const auto installBefore = snapshotTree(install);
    const auto otherBefore = snapshotTree(other);

    const QString targetDir = root.filePath(target);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(nobody->pw_uid));
    const QStringList arguments =
        repair ? QStringList{QStringLiteral("--recover"), targetDir, program}
               : QStringList{root.filePath(QStringLiteral("extract")), targetDir, program,
                             root.filePath(QStringLiteral("staging/update.zip"))};
    QCOMPARE(run(arguments, env, installer), int(kExitUnsafeTarget));
    for (RunningProgram *running : {&inOther, &main, &helper})
        QCOMPARE(running->process.state(), QProcess::Running);
    QCOMPARE(snapshotTree(install), installBefore);
    QCOMPARE(snapshotTree(other), otherBefore);

    // The reasons, as the log and the alert give them.
    const std::string own = root.filePath(installerFolder).toStdString();
    const std::string reason = foreignInstallationReason(targetDir.toStdString(), program.toStdString(), own);
    QCOMPARE(
        QString::fromStdString(reason),
        program != QLatin1String("Keyloom")
            ? QStringLiteral("Run with administrator rights, the installer stops and starts only Keyloom, "
                             "not %1.")
                  .arg(program)
            : QStringLiteral("Run with administrator rights, the installer installs only into the folder "
                             "it stands in:\n%1")
                  .arg(QString::fromStdString(own)));
}

// Any user may open the installation folder and flock it. The installation's
// lock is a file only its owner can open, so such a holder neither holds up
// an elevated update nor makes the elevated repair of a killed run refuse.
void TestInstallerElevated::foreignLockHolderHoldsUpNoElevatedRun_data()
{
    QTest::addColumn<bool>("repair");
    QTest::newRow("install") << false;
    QTest::newRow("repair of a killed run") << true;
}

void TestInstallerElevated::foreignLockHolderHoldsUpNoElevatedRun()
{
    QFETCH(bool, repair);
    if (geteuid() != 0)
        QSKIP("needs root to run the installer with raised rights");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    QTemporaryDir root;
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString installer = installInstaller(install);
    QVERIFY(!installer.isEmpty());
    const auto before = snapshotTree(install);
    if (repair)
        QVERIFY(killedCopyPhase(root.filePath(QStringLiteral("extract/Release/app")), install, 12));
    const ForeignFlock holder(install, nobody->pw_uid, nobody->pw_gid);
    QVERIFY(holder.held());

    QProcessEnvironment env;
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(nobody->pw_uid));
    if (repair) {
        QCOMPARE(run({QStringLiteral("--recover"), install, QStringLiteral("Keyloom")}, env, installer),
                 int(kExitSuccess));
        QCOMPARE(snapshotTree(install), before);
    } else {
        QCOMPARE(run(handOff(root.path()), env, installer), int(kExitSuccess));
        QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    }
    QVERIFY(runTraces(install).isEmpty());
}

// An archive path the student handed over whose lookup never answers (a
// stalled user mount) holds up its own elevated run only: a second elevated
// run on the machine installs its update meanwhile.
void TestInstallerElevated::handedPathThatNeverAnswersHoldsOnlyItsOwnRun()
{
    if (geteuid() != 0)
        QSKIP("needs root to run the installer with raised rights");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    QTemporaryDir first;
    QTemporaryDir second;
    for (const QTemporaryDir *root : {&first, &second}) {
        QVERIFY(::chmod(QFile::encodeName(root->path()).constData(), 0755) == 0);
        makeInstallation(root->path());
        QVERIFY(!installInstaller(root->filePath(QStringLiteral("install"))).isEmpty());
    }
    const auto firstBefore = snapshotTree(first.filePath(QStringLiteral("install")));
    StalledMount stalled(first.filePath(QStringLiteral("stalled")));
    if (!stalled.mounted)
        QSKIP("no user-space file system can be mounted here");

    QProcessEnvironment env;
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(nobody->pw_uid));
    QStringList held = handOff(first.path());
    held[3] = stalled.path() + QStringLiteral("/update.zip");
    QProcess firstRun;
    start(firstRun, held, env, first.filePath(QStringLiteral("install/MentraUpdater")));
    QVERIFY(firstRun.waitForStarted());
    QVERIFY(stalled.waitForRequest(30000)); // the first run waits in its lookup

    QCOMPARE(run(handOff(second.path()), env, second.filePath(QStringLiteral("install/MentraUpdater"))),
             int(kExitSuccess));
    QCOMPARE(readFile(second.filePath(QStringLiteral("install/data/lessons.txt"))),
             QByteArray("new lessons"));
    QCOMPARE(firstRun.state(), QProcess::Running);

    stalled.abort(); // the lookup fails at last
    QVERIFY(firstRun.waitForFinished(30000));
    QCOMPARE(firstRun.exitCode(), int(kExitUpdateNotVerified));
    QCOMPARE(snapshotTree(first.filePath(QStringLiteral("install"))), firstBefore);
}

QTEST_GUILESS_MAIN(TestInstallerElevated)
#include "tst_installer_elevated.moc"
