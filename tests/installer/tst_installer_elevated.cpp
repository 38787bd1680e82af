// Runs of the built MentraUpdater with raised rights (pkexec names the
// student in PKEXEC_UID): nothing the student names, holds or owns steers
// the run or holds it up. Most need root and skip without it.
#include "installer/copy_journal.h"
#include "installer/update_pipeline.h"
#include "installer_program_fixture.h"
#include "raised_run_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer_test;

namespace {

// The program `program` run by `account`, another user than the student,
// as that user would have it: until it is killed.
class ProgramOf
{
public:
    ProgramOf(const QString &program, const passwd *account)
    {
        const QByteArray path = QFile::encodeName(program);
        std::string sleep = "STANDIN_SLEEP_MS=600000";
        char *envp[] = {sleep.data(), nullptr};
        char *argv[] = {const_cast<char *>(path.constData()), nullptr};
        const uid_t uid = account->pw_uid;
        const gid_t gid = account->pw_gid;
        m_pid = ::fork();
        if (m_pid == 0) {
            if (::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                ::setresuid(uid, uid, uid) == 0)
                ::execve(argv[0], argv, envp);
            ::_exit(127);
        }
    }
    ~ProgramOf()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ProgramOf(const ProgramOf &) = delete;
    ProgramOf &operator=(const ProgramOf &) = delete;
    bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

} // namespace

class TestInstallerElevated : public InstallerProgramFixture
{
    Q_OBJECT

private slots:
    void init();
    void relaunchDropsToTheInvokingUser();
    void setuidRunAnswersOnlyToTheRealUser_data();
    void setuidRunAnswersOnlyToTheRealUser();
    void administratorsOwnRunIsRaised_data();
    void administratorsOwnRunIsRaised();
    void elevatedRunChangesOnlyItsOwnInstallation_data();
    void elevatedRunChangesOnlyItsOwnInstallation();
    void raisedRunRefusesALayoutOthersMayChange_data();
    void raisedRunRefusesALayoutOthersMayChange();
    void foreignLockHolderHoldsUpNoElevatedRun_data();
    void foreignLockHolderHoldsUpNoElevatedRun();
    void handedPathThatNeverAnswersHoldsOnlyItsOwnRun();
    void logThatIsNoFileHoldsUpNoRun_data();
    void logThatIsNoFileHoldsUpNoRun();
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
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString installer = installInstaller(install);
    QVERIFY(!installer.isEmpty());
    const QString record = install + QStringLiteral("/Keyloom.record");
    QVERIFY(writeFile(record, "")); // written as that user
    QVERIFY(::chown(QFile::encodeName(record).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    const QProcessEnvironment env = raisedFor(nobody);
    QCOMPARE(run(handOff(root.path()), env, installer), int(kExitSuccess));
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));
    QCOMPARE(QString::fromUtf8(readFile(record)).section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(nobody->pw_uid).arg(install));
    QVERIFY(readFile(record).endsWith(" sigpipe=default\n")); // the installer's own setting is not passed on
}

// An administrator may make the installed installer setuid root (chmod
// 4755): a student then starts it with root's rights and writes its
// environment. Only a start by root (pkexec, sudo) names the asking user;
// here PKEXEC_UID or SUDO_UID naming another user steers nothing: the
// update is installed, that user's program runs on, and the program is
// started again as the student who started the run.
void TestInstallerElevated::setuidRunAnswersOnlyToTheRealUser_data()
{
    QTest::addColumn<QString>("variable");
    QTest::newRow("PKEXEC_UID names another user") << "PKEXEC_UID";
    QTest::newRow("SUDO_UID names another user") << "SUDO_UID";
}

void TestInstallerElevated::setuidRunAnswersOnlyToTheRealUser()
{
    QFETCH(QString, variable);
    if (geteuid() != 0)
        QSKIP("needs root to make the installer setuid root");
    const passwd *nobody = getpwnam("nobody");
    const passwd *other = getpwnam("daemon");
    QVERIFY(nobody && other);
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString installer = installInstaller(install);
    QVERIFY(!installer.isEmpty());
    QVERIFY(::chmod(QFile::encodeName(installer).constData(), 04755) == 0);
    const QString record = install + QStringLiteral("/Keyloom.record"); // both users write it
    QVERIFY(writeFile(record, "") && ::chmod(QFile::encodeName(record).constData(), 0666) == 0);
    const ProgramOf othersProgram(install + QStringLiteral("/Keyloom"), other);
    QVERIFY(waitFor([&] { return readFile(record).endsWith('\n'); }));

    QProcessEnvironment env;
    env.insert(variable, QString::number(other->pw_uid));
    QProcess process;
    startWith(process, handOff(root.path()), env, installer, false); // the student starts it
    QCOMPARE(finish(process), int(kExitSuccess));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QVERIFY(othersProgram.running());
    QVERIFY(waitFor([&] { return readFile(record).count('\n') == 2; }));
    QCOMPARE(
        QString::fromUtf8(readFile(record)).section(QLatin1Char('\n'), 1, 1).section(QLatin1Char(' '), 0, 1),
        QStringLiteral("uid=%1 cwd=%2").arg(nobody->pw_uid).arg(install));
}

// Root starts the installed installer itself (a root shell, su, a
// management tool): neither PKEXEC_UID nor SUDO_UID names a student. The
// run is raised all the same: in a layout the student can change it refuses
// with 14 before anything is stopped or changed; in root's own installation
// it installs, starts nothing (no one asked for the program, and it never
// runs as root) and says so in its log, which goes to root's home folder.
void TestInstallerElevated::administratorsOwnRunIsRaised_data()
{
    QTest::addColumn<bool>("studentsParent");
    QTest::newRow("the installation's parent is the student's") << true;
    QTest::newRow("root's own installation") << false;
}

void TestInstallerElevated::administratorsOwnRunIsRaised()
{
    QFETCH(bool, studentsParent);
    if (geteuid() != 0)
        QSKIP("needs root to run the installer with root's rights");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString installer = installInstaller(install);
    QVERIFY(!installer.isEmpty());
    const QString home = homeInAccounts(root.path(), 0, 0); // also holds root's cache
    QVERIFY(!home.isEmpty());
    if (studentsParent)
        QVERIFY(::chown(QFile::encodeName(root.path()).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    RunningProgram main(install + QStringLiteral("/Keyloom"));
    const auto before = snapshotTree(install);

    QProcess process;
    startWith(process, withAccounts(root.path(), installer, handOff(root.path())), {},
              QStringLiteral("unshare"), true);
    const int code = finish(process);

    const QString log =
        QString::fromUtf8(readFile(home + QStringLiteral("/.local/share/KeyloomOta/MentraUpdater.log")));
    if (studentsParent) {
        QCOMPARE(code, int(kExitUnsafeLayout));
        QCOMPARE(main.process.state(), QProcess::Running);
        QCOMPARE(snapshotTree(install), before);
        return;
    }
    QCOMPARE(code, int(kExitSuccess));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QVERIFY2(log.contains(QStringLiteral("[Restart] not started: no user asked for this update")),
             qPrintable(log));
    QVERIFY(!log.contains(QStringLiteral("[Restart] CreateProcessW")));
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
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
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
    const QProcessEnvironment env = raisedFor(nobody);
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

// An administrator may start the installed installer with raised rights in
// a layout a student can change (pkexec on a student's request, or sudo):
// a folder above the installation the student owns, an installation anyone
// may write, an installer file its group may write or the student owns, the
// installer a link to root's own elsewhere, or started by a path through a
// link. The run refuses with 14 before anything is stopped or changed,
// naming the file or folder at fault as the path it was started by names
// it, and the student by name; so does the repair run.
void TestInstallerElevated::raisedRunRefusesALayoutOthersMayChange_data()
{
    QTest::addColumn<QString>("changeable"); // relative to the test folder: "" is the folder itself
    QTest::addColumn<QString>("how");        // "owned", "link" or a mode
    QTest::addColumn<QString>("started");    // the path the installer is started by, relative
    QTest::addColumn<bool>("repair");
    QTest::addColumn<QString>("refusal"); // %1: the changed path
    const QString installer = QStringLiteral("install/MentraUpdater");
    const QString notRoots = QStringLiteral("%1 belongs to nobody, not to root");
    const QString othersMayWrite = QStringLiteral("%1 may be written by other users");
    const QString link = QStringLiteral("%1 is a link");
    QTest::newRow("the installation's parent is the student's") << ""
                                                                << "owned" << installer << false << notRoots;
    QTest::newRow("an installation anyone may write (1777)")
        << "install"
        << "1777" << installer << false << othersMayWrite;
    QTest::newRow("the installer writable by its group")
        << installer << "0775" << installer << false << othersMayWrite;
    QTest::newRow("the installer the student's") << installer << "owned" << installer << false << notRoots;
    QTest::newRow("the installer a link to root's own elsewhere")
        << installer << "link" << installer << false << link;
    QTest::newRow("started through a link to the installation") << "linked"
                                                                << "link"
                                                                << "linked/MentraUpdater" << false << link;
    QTest::newRow("repair, the installation's parent is the student's")
        << ""
        << "owned" << installer << true << notRoots;
    QTest::newRow("repair, an installation anyone may write")
        << "install"
        << "1777" << installer << true << othersMayWrite;
}

void TestInstallerElevated::raisedRunRefusesALayoutOthersMayChange()
{
    QFETCH(QString, changeable);
    QFETCH(QString, how);
    QFETCH(QString, started);
    QFETCH(bool, repair);
    QFETCH(QString, refusal);
    if (geteuid() != 0)
        QSKIP("needs root to run the installer with raised rights");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(!installInstaller(install).isEmpty());
    if (repair)
        QVERIFY(killedCopyPhase(root.filePath(QStringLiteral("extract/Release/app")), install, 12));
    const QString home =
        homeInAccounts(root.path(), nobody->pw_uid, nobody->pw_gid); // gets the raised run's log
    QVERIFY(!home.isEmpty());
    const QString path = changeable.isEmpty() ? root.path() : root.filePath(changeable);
    const QByteArray name = QFile::encodeName(path);
    if (how == QLatin1String("owned")) {
        QVERIFY(::chown(name.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    } else if (how == QLatin1String("link")) {
        // To the installation itself, or to root's own installer moved beside it.
        QString to = install;
        if (path != root.filePath(QStringLiteral("linked"))) {
            to = root.filePath(QStringLiteral("MentraUpdater"));
            QVERIFY(QFile::rename(path, to));
        }
        QVERIFY(QFile::link(to, path));
    } else {
        QVERIFY(::chmod(name.constData(), how.toUInt(nullptr, 8)) == 0);
    }
    RunningProgram main(install + QStringLiteral("/Keyloom"));
    const auto before = snapshotTree(install);

    const QStringList arguments =
        repair ? QStringList{QStringLiteral("--recover"), install, QStringLiteral("Keyloom")}
               : handOff(root.path());
    QProcess process;
    startWith(process, withAccounts(root.path(), root.filePath(started), arguments), raisedFor(nobody),
              QStringLiteral("unshare"), true);
    QCOMPARE(finish(process), int(kExitUnsafeLayout));
    QCOMPARE(main.process.state(), QProcess::Running);
    QCOMPARE(snapshotTree(install), before);
    const QString log =
        QString::fromUtf8(readFile(home + QStringLiteral("/.local/share/KeyloomOta/MentraUpdater.log")));
    const QString said =
        repair ? QStringLiteral("[Recovery] refused: %1\n").arg(refusal.arg(path))
               : QStringLiteral("reason=unsafe_layout %1 returnCode=14\n").arg(refusal.arg(path));
    QVERIFY2(log.contains(said), qPrintable(said + QStringLiteral("\n\n") + log));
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
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    const QString installer = installInstaller(install);
    QVERIFY(!installer.isEmpty());
    const auto before = snapshotTree(install);
    if (repair)
        QVERIFY(killedCopyPhase(root.filePath(QStringLiteral("extract/Release/app")), install, 12));
    const ForeignFlock holder(install, nobody->pw_uid, nobody->pw_gid);
    QVERIFY(holder.held());

    const QProcessEnvironment env = raisedFor(nobody);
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
    RootOnlyTemporaryDir first;
    RootOnlyTemporaryDir second;
    QVERIFY(first.isValid() && second.isValid());
    for (const QTemporaryDir *root : {&first, &second}) {
        makeInstallation(root->path());
        QVERIFY(!installInstaller(root->filePath(QStringLiteral("install"))).isEmpty());
    }
    const auto firstBefore = snapshotTree(first.filePath(QStringLiteral("install")));
    StalledMount stalled(first.filePath(QStringLiteral("stalled")));
    if (!stalled.mounted)
        QSKIP("no user-space file system can be mounted here");

    const QProcessEnvironment env = raisedFor(nobody);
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

// The installer's log lies in the student's folder, so the student decides
// what stands at its name. A FIFO there with no reader, with a reader that
// never reads, or with one that goes away, or (raised) the log's folder on a
// file system that stops answering: the run neither waits on it nor dies of
// it; the update is installed whole, in bounded time, and the
// installation's lock is let go. Raised, the student's home folder is a test
// folder: the run sees an account database of its own in a mount namespace.
void TestInstallerElevated::logThatIsNoFileHoldsUpNoRun_data()
{
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QString>("reader");
    for (const bool raised : {false, true}) {
        const char *who = raised ? "raised" : "as the student";
        QTest::addRow("%s, no reader", who) << raised << "none";
        QTest::addRow("%s, a reader that never reads", who) << raised << "stalled";
        QTest::addRow("%s, a reader that goes away", who) << raised << "closing";
    }
    // The log's folder on a file system that stops answering (a stalled user mount).
    QTest::addRow("raised, a log folder that never answers") << true << "stalled mount";
}

void TestInstallerElevated::logThatIsNoFileHoldsUpNoRun()
{
    QFETCH(bool, raised);
    QFETCH(QString, reader);
    if (raised && geteuid() != 0)
        QSKIP("needs root to run the installer with raised rights");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    makeInstallation(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QString program = QStringLiteral(MENTRA_UPDATER_BINARY);
    QStringList arguments = handOff(root.path());
    QProcessEnvironment env;
    QString logFolder = m_data->filePath(QStringLiteral("KeyloomOta"));
    if (raised) {
        const QString home = homeInAccounts(root.path(), nobody->pw_uid, nobody->pw_gid);
        QVERIFY(!home.isEmpty());
        logFolder = home + QStringLiteral("/.local/share/KeyloomOta");
        QVERIFY(QDir().mkpath(logFolder));
        for (const QString &folder :
             {home + QStringLiteral("/.local"), home + QStringLiteral("/.local/share"), logFolder})
            QVERIFY(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        const QString installer = installInstaller(install);
        QVERIFY(!installer.isEmpty());
        arguments = withAccounts(root.path(), installer, arguments);
        program = QStringLiteral("unshare");
        env = raisedFor(nobody);
    }
    QVERIFY(QDir().mkpath(logFolder));
    if (!raised)
        QVERIFY(handToStudent(root.path())); // the student's own installation
    const QString logPath = logFolder + QStringLiteral("/MentraUpdater.log");
    std::unique_ptr<StalledMount> stalled;
    if (reader == QLatin1String("stalled mount")) {
        stalled = std::make_unique<StalledMount>(logFolder);
        if (!stalled->mounted)
            QSKIP("no user-space file system can be mounted here");
    } else {
        QVERIFY(makeSpecialFile(QStringLiteral("fifo"), logPath));
        if (raised)
            QVERIFY(::chown(QFile::encodeName(logPath).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }

    UniqueFd readEnd;
    if (reader == QLatin1String("stalled") || reader == QLatin1String("closing")) {
        readEnd = UniqueFd(::open(QFile::encodeName(logPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        QVERIFY(readEnd.valid());
        ::fcntl(readEnd.get(), F_SETPIPE_SZ, 4096); // full after a few lines
    }
    QProcess process;
    start(process, arguments, env, program);
    QVERIFY(process.waitForStarted());
    if (reader == QLatin1String("closing")) {
        // Gone once the run has written something, or has let go of the log unwritten.
        pollfd fd{readEnd.get(), POLLIN, 0};
        ::poll(&fd, 1, 10000);
        readEnd = UniqueFd();
    }
    const bool ended = process.waitForFinished(30000);
    if (!ended)
        process.kill();
    QVERIFY2(ended, "the run waits on its log");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), int(kExitSuccess));
    QCOMPARE(readFile(install + QStringLiteral("/Keyloom")),
             readFile(root.filePath(QStringLiteral("extract/Release/app/Keyloom"))));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QVERIFY(runTraces(install).isEmpty());
    QVERIFY(InstallationLock(install.toStdString(), 0).held());
}

QTEST_GUILESS_MAIN(TestInstallerElevated)
#include "tst_installer_elevated.moc"
