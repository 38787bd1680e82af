// An update installer killed at any step of its copy, followed by a start of
// the program on that installation: the start has the installer put the
// installation right (the old one back, or the finished copy kept; never a
// mix) before any window opens, starts anew when the program file it runs
// was put back, waits for a run that is still under way, and says that the
// installation is damaged when it cannot be put right.
#include "app/main_window.h"
#include "app/program_startup.h"
#include "home/interrupted_update_repair.h"
#include "home/updater_handoff.h"
#include "installer/copy_journal.h"
#include "installer/payload_copy.h"
#include "tests/installer/installer_test_support.h"
#include "tests/support/as_student.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace installer_test;

namespace {

const char kChildFlag[] = "--interrupted-update-child";
const char kReportVariable[] = "KEYLOOM_TEST_INTERRUPTED_UPDATE_REPORT";

// In a child started as the installation's program: reports its window and
// closes it, once the main loop runs (a quit asked for before it would be lost).
void installWindowReporter()
{
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QThread::currentThread()->loopLevel() == 0)
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<MainWindow *>(widget);
            if (!main || !main->isVisible() || !main->startupReady())
                continue;
            QFile report(qEnvironmentVariable(kReportVariable));
            if (report.open(QIODevice::Append))
                report.write("window pid=" + QByteArray::number(::getpid()) + '\n');
            main->close();
            return;
        }
    });
    timer->start(20);
}

// A file of the installation under a second name: the build's programs are
// never written through it, since the copy replaces files by renaming.
bool linkFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
};

FileIdentity identityOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_dev, st.st_ino};
}

// The program as it would start from the installation now.
RunningProgram startedFrom(const QString &program)
{
    const FileIdentity id = identityOf(program);
    return {program, id.device, id.inode};
}

// The start's repair of the student's own installation, as the student's
// program makes it: the installation handed to the student, the repair run
// (and so the installer it starts) with the student's identity.
InterruptedUpdateRepairResult studentsRepair(const QString &installation, const QString &program)
{
    const RunningProgram started = startedFrom(program);
    if (!handToStudent(installation))
        return {InterruptedUpdateRepair::Damaged, QStringLiteral("not handed to the student")};
    const AsStudent student;
    return repairInterruptedUpdate(installation, started);
}

} // namespace

class TestInterruptedUpdateStart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_old;     // the installation before the update
    QString m_payload; // the update
    int m_copies = 0;

    QString path(const QString &name) const { return m_root.filePath(name); }

    // A copy of the old installation; its installer is the built one.
    bool freshInstallation(const QString &folder, const QString &program = QString())
    {
        QDirIterator it(m_old, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = QDir(m_old).relativeFilePath(file);
            const QString copy = QDir(folder).filePath(relative);
            if (relative == QLatin1String("Keyloom") && !program.isEmpty()) {
                if (!linkFile(program, copy))
                    return false;
            } else if (relative == QLatin1String("MentraUpdater")) {
                if (!linkFile(QStringLiteral(MENTRA_UPDATER_BINARY), copy))
                    return false;
            } else if (!writeFile(copy, readFile(file)) ||
                       !QFile::setPermissions(copy, QFile::permissions(file))) {
                return false;
            }
        }
        return true;
    }

    // The file operations of an undisturbed copy phase, in order; the
    // installation it made in *clean.
    QStringList operationsOfACopy(const QString &payload, QString *clean = nullptr)
    {
        const QString folder = path(QStringLiteral("clean%1").arg(++m_copies));
        if (clean)
            *clean = folder;
        if (!freshInstallation(folder))
            return {};
        QStringList operations;
        setFileOperationHook([&](const std::string &operation, const std::string &file) {
            operations << QString::fromStdString(operation + " " + file);
        });
        const bool ok = copyPhase(payload, folder);
        setFileOperationHook({});
        return ok ? operations : QStringList();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(use_private_home(m_root.filePath(QStringLiteral("home"))));
        // The student's runs write their log, and the started program its report, here.
        QVERIFY(handToStudent(m_root.path()));
        // The update check meets a closed port at once.
        qputenv("KL_API_BASE_URL", "https://127.0.0.1:1/api/v1");
        m_old = path(QStringLiteral("old"));
        m_payload = path(QStringLiteral("payload"));
        QVERIFY(writeUpdateFixture(m_old, m_payload));
        // Each installation gets the built installer, which the start runs.
        QVERIFY(writeFile(m_old + QStringLiteral("/MentraUpdater"), "the built installer"));
        QVERIFY(
            linkFile(QStringLiteral(MENTRA_UPDATER_BINARY), m_payload + QStringLiteral("/MentraUpdater")));
    }

    // A kill before each file operation in turn, then the program's start:
    // the installation is old or new whole, nothing of the killed run is
    // left, and the program starts anew exactly when the file it was started
    // from is no longer the installation's program.
    void killAtEveryStepIsPutRightByTheStart()
    {
        QString newInstallation;
        const QStringList operations = operationsOfACopy(m_payload, &newInstallation);
        QVERIFY(operations.size() > 20);
        const QMap<QString, QByteArray> newTree = snapshotTree(newInstallation);
        QVERIFY(freshInstallation(path(QStringLiteral("reference-old"))));
        const QMap<QString, QByteArray> oldTree = snapshotTree(path(QStringLiteral("reference-old")));
        QVERIFY(newTree != oldTree);

        QMap<InterruptedUpdateRepair, int> seen;
        for (int kill = 1; kill <= operations.size(); ++kill) {
            const QByteArray where =
                QStringLiteral("killed before %1: %2").arg(kill).arg(operations.at(kill - 1)).toUtf8();
            const QString installation = path(QStringLiteral("run%1").arg(kill));
            QVERIFY2(freshInstallation(installation), where.constData());
            QVERIFY2(killedCopyPhase(m_payload, installation, kill), where.constData());

            const QString program = installation + QStringLiteral("/Keyloom");
            const QByteArray startedProgram = readFile(program);
            const bool leftovers = !interruptedUpdateLeftovers(installation).isEmpty();
            const InterruptedUpdateRepairResult repair = studentsRepair(installation, program);
            ++seen[repair.outcome];

            const QMap<QString, QByteArray> after = snapshotTree(installation);
            QVERIFY2(after == oldTree || after == newTree, where.constData());
            QVERIFY2(interruptedUpdateLeftovers(installation).isEmpty(), where.constData());
            QVERIFY2(interruptedUpdateMessage(repair).isEmpty(), where.constData());
            if (!leftovers) {
                QVERIFY2(repair.outcome == InterruptedUpdateRepair::NotNeeded, where.constData());
                continue;
            }
            const bool programReplaced = readFile(program) != startedProgram;
            QCOMPARE(repair.outcome, programReplaced ? InterruptedUpdateRepair::RepairedAnew
                                                     : InterruptedUpdateRepair::Repaired);
        }
        // Both kinds of repair were met, and a program file put back under a run.
        QVERIFY(seen.value(InterruptedUpdateRepair::Repaired) > 0);
        QVERIFY(seen.value(InterruptedUpdateRepair::RepairedAnew) > 0);
        QString log = QString::fromUtf8(readFile(qEnvironmentVariable("XDG_DATA_HOME") +
                                                 QStringLiteral("/KeyloomOta/MentraUpdater.log")));
        QVERIFY(log.contains(QStringLiteral("[Recovery] restored the previous installation")));
        QVERIFY(log.contains(QStringLiteral("[Recovery] completed an interrupted run")));
    }

    // A run still copying holds the installation: the start leaves it alone
    // and asks the student to wait.
    void runUnderWayIsLeftAlone()
    {
        const QString installation = path(QStringLiteral("busy"));
        QVERIFY(freshInstallation(installation));
        const QStringList operations = operationsOfACopy(m_payload);
        QVERIFY(killedCopyPhase(m_payload, installation, operations.size() / 2));
        const InstallationLock lock(installation.toStdString(), 0);
        QVERIFY(lock.held());
        // Taken with the lock held: the run's lock file is part of what it holds.
        QVERIFY(handToStudent(installation)); // the run under way is the student's
        const QMap<QString, QByteArray> before = snapshotTree(installation);
        const InterruptedUpdateRepairResult repair =
            studentsRepair(installation, installation + QStringLiteral("/Keyloom"));
        QCOMPARE(repair.outcome, InterruptedUpdateRepair::Busy);
        QCOMPARE(snapshotTree(installation), before);
        QCOMPARE(interruptedUpdateMessage(repair),
                 QStringLiteral("An update of Keyloom is being installed right now.\n\n"
                                "Start Keyloom again when it has finished."));
    }

    // Leftovers that cannot be put right: the student is told the
    // installation is damaged, and why.
    void damagedInstallationIsSaid_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no installer beside the program")
            << "installer"
            << "the update installer MentraUpdater is missing beside the program";
        QTest::newRow("a backup folder without its journal")
            << "journal"
            << "the update installer could not put everything back (it ended with code 11)";
    }

    void damagedInstallationIsSaid()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString installation = path(QStringLiteral("damaged-") + damage);
        QVERIFY(freshInstallation(installation));
        QVERIFY(writeFile(installation + QStringLiteral("/.mentra-backup-abcdef/0"), "a backup"));
        if (damage == QLatin1String("installer"))
            QVERIFY(QFile::remove(installation + QStringLiteral("/MentraUpdater")));
        const InterruptedUpdateRepairResult repair =
            studentsRepair(installation, installation + QStringLiteral("/Keyloom"));
        QCOMPARE(repair.outcome, InterruptedUpdateRepair::Damaged);
        QCOMPARE(repair.detail, reason);
        QCOMPARE(interruptedUpdateMessage(repair),
                 QStringLiteral("The installation of Keyloom is damaged: an update was interrupted and could "
                                "not be put right, because %1.\n\nPlease install Keyloom again.")
                     .arg(reason));
        QCOMPARE(interruptedUpdateLeftovers(installation), QStringList({".mentra-backup-abcdef"}));
    }

    // Where the student may not write the installation, the repair asks for
    // administrator rights only when the administrator owns it; the
    // student's own read-only copy is said to be damaged, and why.
    void repairIsElevatedOnlyForTheAdministratorsInstallation_data()
    {
        QTest::addColumn<bool>("students");
        QTest::newRow("the administrator's") << false;
        QTest::newRow("the student's read-only copy") << true;
    }

    void repairIsElevatedOnlyForTheAdministratorsInstallation()
    {
        QFETCH(bool, students);
        if (::geteuid() != 0)
            QSKIP("run as root to make the administrator's files");
        // Below the test's own folder, root's as the folders above it; the
        // temporary folder is everyone's. A build below a folder others may
        // write holds no installation of the administrator's.
        KeyloomElevatedStartRequest here;
        here.program = QCoreApplication::applicationFilePath();
        const QString notAdministrators = KeyloomLauncherRefusal(here);
        if (!students && !notAdministrators.isEmpty())
            QSKIP(qPrintable(notAdministrators));
        QTemporaryDir base(QCoreApplication::applicationDirPath() + QStringLiteral("/repair-XXXXXX"));
        QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        const QString installation = base.filePath(QStringLiteral("install"));
        QVERIFY(freshInstallation(installation));
        QVERIFY(writeFile(installation + QStringLiteral("/.mentra-backup-abcdef/0"), "a backup"));
        QVERIFY(::chmod(QFile::encodeName(installation).constData(), 0555) == 0);
        if (students)
            QVERIFY(::chown(QFile::encodeName(installation).constData(), 65534, 65534) == 0);

        QStringList programs;
        const InstallerRun run = [&](const KeyloomElevatedStartRequest &request) {
            if (KeyloomStartUsesLauncher(request))
                programs << request.program;
            return 11;
        };
        // The student's view: the installation folder cannot be written.
        QVERIFY(::setegid(65534) == 0 && ::seteuid(65534) == 0);
        auto asRoot = qScopeGuard([] {
            (void)::seteuid(0);
            (void)::setegid(0);
        });
        const InterruptedUpdateRepairResult repair = repairInterruptedUpdate(
            installation, startedFrom(installation + QStringLiteral("/Keyloom")), run);
        asRoot.dismiss();
        QVERIFY(::seteuid(0) == 0 && ::setegid(0) == 0);

        QCOMPARE(repair.outcome, InterruptedUpdateRepair::Damaged);
        if (!students) {
            QCOMPARE(programs, QStringList{installedUpdaterPath(installation)});
            return;
        }
        QCOMPARE(programs, QStringList());
        QCOMPARE(
            repair.detail,
            QStringLiteral("you may not write the installation folder, and administrator rights are asked "
                           "only for an installation that belongs to the administrator (%1 belongs to "
                           "user 65534, not to root)")
                .arg(installation));
    }

    // The whole start: the program file is this test, linked into an
    // installation whose update was killed after the program was replaced.
    // The start puts the old installation back before any window, then
    // starts the program put back, whose window opens.
    void startPutsTheInstallationRightBeforeItsWindow()
    {
        const QString payload = path(QStringLiteral("payload-program"));
        QVERIFY(QDir().mkpath(payload));
        for (const QString &name : QDir(m_payload).entryList(QDir::Files))
            QVERIFY(linkFile(m_payload + '/' + name, payload + '/' + name));
        // The new program: this test under a new file (the copy writes its bytes anew anyway).
        QVERIFY(QFile::remove(payload + QStringLiteral("/Keyloom")));
        QVERIFY(linkFile(QCoreApplication::applicationFilePath(), payload + QStringLiteral("/Keyloom")));
        const QStringList operations = operationsOfACopy(payload);
        const int afterProgram =
            operations.indexOf(QRegularExpression(QStringLiteral("^KeepBackup .*/MentraUpdater$"))) + 1;
        QVERIFY(afterProgram > 1);

        const QString installation = path(QStringLiteral("started"));
        QVERIFY(freshInstallation(installation, QCoreApplication::applicationFilePath()));
        const FileIdentity oldProgram = identityOf(installation + QStringLiteral("/Keyloom"));
        QVERIFY(killedCopyPhase(payload, installation, afterProgram));
        QVERIFY(identityOf(installation + QStringLiteral("/Keyloom")).inode != oldProgram.inode);

        const QString reportPath = path(QStringLiteral("report.txt"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kReportVariable), reportPath);
        child.setProcessEnvironment(environment);
        QVERIFY(handToStudent(installation)); // the student's own installation and program
        {
            const AsStudent student;
            child.start(installation + QStringLiteral("/Keyloom"), {QString::fromLatin1(kChildFlag)});
        }
        QVERIFY(child.waitForStarted());
        const qint64 firstStart = child.processId();
        QVERIFY(child.waitForFinished(40000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        // The old installation is back, and the program started anew from it opened the window.
        QVERIFY(interruptedUpdateLeftovers(installation).isEmpty());
        QCOMPARE(readFile(installation + QStringLiteral("/a.txt")), QByteArray("old a"));
        QCOMPARE(identityOf(installation + QStringLiteral("/Keyloom")).inode, oldProgram.inode);
        QVERIFY(waitFor([&] { return readFile(reportPath).contains("window"); }, 40000));
        const QStringList report = QString::fromUtf8(readFile(reportPath)).trimmed().split('\n');
        QCOMPARE(report.size(), 1);
        const qint64 anew = report.first().section(QStringLiteral("pid="), 1).toLongLong();
        QVERIFY(anew > 0 && anew != firstStart);
        // The program started anew ends when its window is closed.
        const QString alive = QStringLiteral("/proc/%1").arg(anew);
        const bool ended = waitFor([&] { return !QFileInfo::exists(alive); }, 20000);
        if (!ended)
            ::kill(pid_t(anew), SIGKILL);
        QVERIFY(ended);
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        qAddPreRoutine(installWindowReporter);
        return keyloom_run_program(argc, argv);
    }
    QApplication app(argc, argv);
    TestInterruptedUpdateStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interrupted_update_start.moc"
