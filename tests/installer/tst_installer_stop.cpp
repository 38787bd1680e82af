#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/process_stop.h"
#include "installer_test_support.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer_test;

// Stopping the installation's running copies: only the installation's, all
// of them within one wait, and within one time limit however they come back.
class TestInstallerStop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stopsOnlyTheInstallationsProcesses();
    void stopWaitsOnceForEveryCopy_data();
    void stopWaitsOnceForEveryCopy();
    void sharedWaitLogsEachProcessesOwnResult();
    void stopKeepsItsOneTimeLimitAgainstASupervisor();
    void stoppedCopyOfTheInstallerIsNotCounted();

private:
    QString logText() const { return QString::fromUtf8(readFile(m_logPath)); }
    static void verifySharedWait(const QString &log, const QString &wait, const std::vector<qint64> &pids);

    QTemporaryDir m_data;
    QString m_logPath;
};

void TestInstallerStop::initTestCase()
{
    // A quarter of the real times: the stop's grace period lasts 2 s and its
    // limit 7.5 s, far longer than any step before them needs, however busy
    // the machine.
    m_logPath = startInProcessRun(m_data.path(), "0.25");
    QCOMPARE(m_logPath, m_data.filePath(QStringLiteral("KeyloomOta/MentraUpdater.log")));
}

void TestInstallerStop::cleanupTestCase()
{
    closeInstallerLog();
}

void TestInstallerStop::stopsOnlyTheInstallationsProcesses()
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

// Thirty copies of the installed program the student keeps running or stopped
// (SIGSTOP), none ending by itself within the grace period: the stop by name waits once with one deadline
// for the whole set and then terminates them all; the folder stop terminates
// them at once. Either way its cost does not grow with the copies, and no
// copy is asked to end by a signal of its own (each dies of SIGKILL).
void TestInstallerStop::stopWaitsOnceForEveryCopy_data()
{
    QTest::addColumn<bool>("byFolder");
    QTest::addColumn<QStringList>("waits");     // "<tag> <timeoutMs> <result>" of each wait the set shares
    QTest::addColumn<QString>("terminateLine"); // %1: the copy's PID
    QTest::newRow("by name") << false
                             << QStringList{QStringLiteral("WaitForSingleObject_GracefulExit 8000 258"),
                                            QStringLiteral("WaitForSingleObject_Terminate 15000 0")}
                             << "[KillProcessesByName] TerminateProcess PID=%1 return=TRUE\n";
    QTest::newRow("by folder") << true << QStringList{QStringLiteral("WaitForSingleObject_DirKill 15000 0")}
                               << "[KillProcessesRunningFromDirectory] TerminateProcess name=Keyloom PID=%1 ";
}

// One wait shared by the processes `pids` ("<tag> <timeoutMs> <result>...",
// one result per process or one for all), logged per process: every "begin"
// line comes before the first "end" line, and every "end" line carries the
// process's own result and the one elapsed time of the shared wait.
void TestInstallerStop::verifySharedWait(const QString &log, const QString &wait,
                                         const std::vector<qint64> &pids)
{
    const QStringList fields = wait.split(QLatin1Char(' '));
    const QString tag = QLatin1Char('[') + fields[0] + QStringLiteral("] ");
    const QString timeout = fields[1];
    const QStringList results = fields.mid(2);
    const QRegularExpression begin(
        QStringLiteral("^begin PID=(\\d+) timeoutMs=%1 handle=\\d+$").arg(timeout));
    const QRegularExpression end(
        QStringLiteral("^end PID=(\\d+) timeoutMs=%1 result=(\\d+) "
                       "\\(WAIT_OBJECT_0=0 WAIT_TIMEOUT=258 WAIT_FAILED=0xFFFFFFFF\\) "
                       "elapsedMs=(\\d+)$")
            .arg(timeout));
    QStringList begun, ended, elapsed;
    QMap<qint64, QString> resultOf;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(tag);
        if (at < 0)
            continue;
        const QString message = line.mid(at + tag.size());
        const QRegularExpressionMatch b = begin.match(message);
        const QRegularExpressionMatch e = end.match(message);
        QVERIFY2(b.hasMatch() || e.hasMatch(), qPrintable(line));
        if (b.hasMatch()) {
            QVERIFY2(ended.isEmpty(), "a begin line after an end line: more than one wait");
            begun << b.captured(1);
            continue;
        }
        ended << e.captured(1);
        resultOf[e.captured(1).toLongLong()] = e.captured(2);
        if (!elapsed.contains(e.captured(3)))
            elapsed << e.captured(3);
    }
    QStringList expected;
    for (const qint64 pid : pids)
        expected << QString::number(pid);
    begun.sort();
    ended.sort();
    expected.sort();
    QCOMPARE(begun, expected);
    QCOMPARE(ended, expected);
    QCOMPARE(elapsed.size(), 1);
    for (std::size_t i = 0; i < pids.size(); ++i)
        QCOMPARE(resultOf.value(pids[i]), results.value(int(i), results.last()));
}

void TestInstallerStop::stopWaitsOnceForEveryCopy()
{
    QFETCH(bool, byFolder);
    QFETCH(QStringList, waits);
    QFETCH(QString, terminateLine);
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("App/Keyloom"));
    QVERIFY(copyStandin(program));
    const QProcessEnvironment env = runningStandinEnvironment();
    std::vector<std::unique_ptr<QProcess>> copies;
    std::vector<qint64> pids;
    const auto stopAll = qScopeGuard([&] {
        for (auto &copy : copies) {
            copy->kill();
            copy->waitForFinished(5000);
        }
    });
    for (int i = 0; i < 30; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->setProcessEnvironment(env);
        copies.back()->start(program, QStringList());
        QVERIFY(copies.back()->waitForStarted());
        pids.push_back(copies.back()->processId());
        if (i % 2 == 0)
            QVERIFY(::kill(pid_t(pids.back()), SIGSTOP) == 0);
    }
    const StopScope scope = makeStopScope(root.filePath(QStringLiteral("App")).toStdString(), ::getuid());
    const qsizetype logBefore = logText().size();
    QElapsedTimer timer;
    timer.start();

    if (byFolder)
        KillProcessesRunningFromDirectory(scope);
    else
        KillProcessesByName("Keyloom", scope);

    QVERIFY2(timer.elapsed() < 30000, "the stop hangs"); // a guard, not a measure
    const QString log = logText().mid(logBefore);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        QVERIFY(copies[i]->waitForFinished(5000));
        QCOMPARE(copies[i]->exitStatus(), QProcess::CrashExit);
        QCOMPARE(copies[i]->exitCode(), int(SIGKILL));
        QVERIFY2(log.contains(terminateLine.arg(pids[i])), qPrintable(terminateLine.arg(pids[i])));
    }
    QVERIFY(!AnyTargetProcessAlive("Keyloom", scope));
    for (const QString &wait : waits) {
        verifySharedWait(log, wait, pids);
        if (QTest::currentTestFailed())
            return;
    }
}

// The shared wait gives each process its own result: one that has ended
// (WAIT_OBJECT_0) beside one stopped that runs out the time (WAIT_TIMEOUT).
void TestInstallerStop::sharedWaitLogsEachProcessesOwnResult()
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    const pid_t stopped = ::fork();
    if (stopped == 0) {
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    const auto reap = qScopeGuard([&] {
        ::kill(stopped, SIGKILL);
        ::waitpid(stopped, nullptr, 0);
        ::waitpid(ended, nullptr, 0);
    });
    QVERIFY(ended > 0 && stopped > 0);
    siginfo_t info{};
    QCOMPARE(::waitid(P_PID, id_t(ended), &info, WEXITED | WNOWAIT), 0); // ended, not yet reaped
    const UniqueFd endedFd(int(::syscall(SYS_pidfd_open, ended, 0)));
    const UniqueFd stoppedFd(int(::syscall(SYS_pidfd_open, stopped, 0)));
    QVERIFY(endedFd.valid() && stoppedFd.valid());
    std::vector<StoppingProcess> set{{ended, endedFd.get(), false}, {stopped, stoppedFd.get(), false}};
    const qsizetype logBefore = logText().size();

    QCOMPARE(WaitForProcessesLogged(set, 8000, "WaitForSingleObject_GracefulExit"), kWaitTimeout);

    QVERIFY(set[0].ended);
    QVERIFY(!set[1].ended);
    verifySharedWait(logText().mid(logBefore), QStringLiteral("WaitForSingleObject_GracefulExit 8000 0 258"),
                     {ended, stopped});
}

// A supervisor of the student's starts the program again each time it
// dies, and another copy of it cannot be ended at all (it waits in a file
// system that never answers, where not even SIGKILL ends it). The whole
// stop keeps its one time limit: the grace period to end by itself is given
// once, to the first stop by name, and every later one, finding the copies
// started meanwhile, kills at once; a pass after the limit waits for
// nothing. The stop fails, naming the program that still runs.
void TestInstallerStop::stopKeepsItsOneTimeLimitAgainstASupervisor()
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("App"));
    const QString program = folder + QStringLiteral("/Keyloom");
    QVERIFY(copyStandin(program));
    StalledMount stalled(root.filePath(QStringLiteral("stalled")));
    if (!stalled.mounted)
        QSKIP("no user-space file system can be mounted here");
    const QString stuckProgram = folder + QStringLiteral("/bin/Keyloom");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/bin")));
    QVERIFY(QFile::copy(QStringLiteral("/bin/cat"), stuckProgram));
    QProcess stuck;
    stuck.start(stuckProgram, {stalled.path() + QStringLiteral("/lessons.txt")});
    QVERIFY(stuck.waitForStarted());
    QVERIFY(stalled.holdRequest(30000));
    QProcess supervisor;
    const QProcessEnvironment env = runningStandinEnvironment();
    supervisor.setProcessEnvironment(env);
    supervisor.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("while :; do \"$0\"; done"), program});
    QVERIFY(supervisor.waitForStarted());
    const auto stopAll = qScopeGuard([&] {
        supervisor.kill();
        supervisor.waitForFinished(5000);
        stalled.abort();
        stuck.waitForFinished(5000);
        KillProcessesRunningFromDirectory(makeStopScope(folder.toStdString(), ::getuid()));
    });
    QVERIFY(waitFor([&] { return readFile(program + QStringLiteral(".record")).endsWith('\n'); }));
    StopScope scope = makeStopScope(folder.toStdString(), ::getuid());
    const qsizetype logBefore = logText().size();

    beginStop(scope);
    ForceKillMainApp(scope);
    AggressiveTerminateTargets("Keyloom", scope);
    std::vector<std::string> running;
    QVERIFY(!WaitAndKillLoop("Keyloom", scope, &running));

    QCOMPARE(running, std::vector<std::string>{"Keyloom"});
    QCOMPARE(stuck.state(), QProcess::Running);
    const QString stop = logText().mid(logBefore);
    const QString graceWait = QStringLiteral("[WaitForSingleObject_GracefulExit] begin ");
    const QString noGrace = QStringLiteral("the stop's grace period has passed: no wait to exit by itself");
    // One grace wait, in the first stop by name, for both copies at once.
    QCOMPARE(stop.count(graceWait), 2);
    QVERIFY(stop.indexOf(QStringLiteral("[KillProcessesByName] begin ")) < stop.indexOf(graceWait));
    QVERIFY(stop.lastIndexOf(graceWait) <
            stop.indexOf(QStringLiteral("[WaitForSingleObject_GracefulExit] end ")));
    QVERIFY(stop.lastIndexOf(graceWait) < stop.indexOf(QStringLiteral("[KillProcessesByName] end ")));
    QVERIFY(stop.count(noGrace) > 1);
    QVERIFY(stop.count(QStringLiteral("SIGKILL PID=")) + stop.count(QStringLiteral("TerminateProcess")) > 2);
    // Past the limit, as a copy attempt's stop runs: copies are killed, nothing is waited for.
    const qsizetype passBefore = logText().size();
    AggressiveTerminateTargets("Keyloom", scope);
    const QString pass = logText().mid(passBefore);
    QVERIFY(pass.contains(QStringLiteral("SIGKILL PID=%1 return=TRUE").arg(stuck.processId())));
    QVERIFY2(!pass.contains(QStringLiteral("] begin PID=")), qPrintable(pass));
}

// The student's own stopped copy of the installed MentraUpdater runs the
// installer's own image: the stop leaves it alone and does not count it as
// the program still running.
void TestInstallerStop::stoppedCopyOfTheInstallerIsNotCounted()
{
    QTemporaryDir root;
    const QString installer = root.filePath(QStringLiteral("App/MentraUpdater"));
    QVERIFY(copyStandin(installer));
    QProcess copy;
    const QProcessEnvironment env = runningStandinEnvironment();
    copy.setProcessEnvironment(env);
    copy.start(installer, QStringList());
    QVERIFY(copy.waitForStarted());
    const auto stopCopy = qScopeGuard([&] {
        copy.kill();
        copy.waitForFinished(5000);
    });
    QVERIFY(::kill(pid_t(copy.processId()), SIGSTOP) == 0);
    StopScope scope = makeStopScope(root.filePath(QStringLiteral("App")).toStdString(), ::getuid());
    scope.selfImage = installer.toStdString(); // as when the installed installer runs

    beginStop(scope);
    std::vector<std::string> running;
    QVERIFY(WaitAndKillLoop("Keyloom", scope, &running));

    QVERIFY(running.empty());
    QCOMPARE(copy.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestInstallerStop)
#include "tst_installer_stop.moc"
