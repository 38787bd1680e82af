// The hand-off of an unpacked update to the installer, up to a finished update
// of a temporary installation.
#include "home/updater_handoff.h"
#include "tests/home/zip_builder.h"
#include "tests/support/as_student.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool copyProgram(const QString &from, const QString &to, const QByteArray &marker = {})
{
    return writeFile(to, readFile(from) + marker) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadOther | QFile::ExeOther);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(25);
    }
    return true;
}

const QString kUpdaterBinary = QStringLiteral(MENTRA_UPDATER_BINARY);
const QString kStandin = QStringLiteral(INSTALLER_STANDIN_BINARY);

constexpr uid_t kNobody = 65534;

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveToNobody(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

} // namespace

class TestUpdaterHandoff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void payloadSearch();
    void layoutAndInstallerFailures();
    void launcherCancelledOrRefused_data();
    void launcherCancelledOrRefused();
    void launcherStartsTheInstalledInstaller();
    void installedInstallerMissingIsNotReplacedByACopy();
    void launcherIsAskedOnlyForTheAdministratorsInstallation_data();
    void launcherIsAskedOnlyForTheAdministratorsInstallation();
    void polkitActionNamesTheInstalledInstaller();
    void updateIsInstalledEndToEnd();

private:
    void forgetLog() const { QFile::remove(m_data.filePath(QStringLiteral("KeyloomOta/MentraUpdater.log"))); }
    QString log() const
    {
        return QString::fromUtf8(readFile(m_data.filePath(QStringLiteral("KeyloomOta/MentraUpdater.log"))));
    }
    // extract/"Release app"/ with the new program and the installer, unpacked
    // from staging/update.zip, signed beside it; returns the payload folder.
    QString makePayload(const QString &root);
    static QString archiveOf(const QString &root) { return root + QStringLiteral("/staging/update.zip"); }
    // A hand-off of the update in `root` to root/install whose start goes
    // through a stand-in launcher, a shell script that records what it is
    // asked to run in root/launcher-args and then runs `then`.
    static UpdaterHandoffRequest throughLauncher(const QString &root, const QString &then);
    // Where an installation the administrator owns is made: below the test's
    // own folder (root's, as the folders above it), never below the temporary
    // folder, which everyone may write.
    QString administratorsTemplate() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/handoff-XXXXXX");
    }

    QTemporaryDir m_data;
    QTemporaryDir m_runtime;
    QString m_notAdministrators; // why no installation here is the administrator's
};

void TestUpdaterHandoff::initTestCase()
{
    // The installer started from here inherits these: no windows, pauses a tenth as long.
    qputenv("MENTRA_UPDATER_LOG_ONLY", "1");
    qputenv("MENTRA_UPDATER_TIME_SCALE", "0.1");
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_UID");
    KeyloomElevatedStartRequest here;
    here.program = QCoreApplication::applicationFilePath();
    m_notAdministrators = ::geteuid() != 0 ? QStringLiteral("run as root to make the administrator's files")
                                           : KeyloomLauncherRefusal(here);
}

QString TestUpdaterHandoff::makePayload(const QString &root)
{
    const QString payload = root + QStringLiteral("/extract/Release app");
    copyProgram(kStandin, payload + QStringLiteral("/Keyloom"), "new build");
    copyProgram(kUpdaterBinary, payload + QStringLiteral("/MentraUpdater"));
    writeFile(payload + QStringLiteral("/data/lessons.txt"), "new lessons");
    writeFile(root + QStringLiteral("/extract/__MACOSX/Release app/Keyloom"), "resource fork");
    QDir().mkpath(root + QStringLiteral("/staging"));
    const QString archive = archiveOf(root);
    if (!update_test::makeZipOfFolder(archive, root + QStringLiteral("/extract")))
        qWarning("could not pack %s", qPrintable(archive));
    const QString error = update_test::signWithPublisherScript(
        QStringLiteral(KEYLOOM_SOURCE_DIR), QStringLiteral(UPDATE_TEST_SIGNING_KEY), archive);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return payload;
}

UpdaterHandoffRequest TestUpdaterHandoff::throughLauncher(const QString &root, const QString &then)
{
    const QString launcher = root + QStringLiteral("/fake-pkexec");
    writeFile(launcher, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/launcher-args'\n%2\n")
                            .arg(root, then)
                            .toUtf8());
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    UpdaterHandoffRequest request;
    request.extractDir = root + QStringLiteral("/extract");
    request.stagingRoot = root + QStringLiteral("/staging");
    request.appDir = root + QStringLiteral("/install");
    request.archivePath = archiveOf(root);
    request.elevation = KeyloomElevation::Launcher;
    request.elevationLauncher = launcher;
    return request;
}

void TestUpdaterHandoff::payloadSearch()
{
    QTemporaryDir top;
    writeFile(top.filePath(QStringLiteral("Keyloom")), "x");
    QCOMPARE(resolvePayloadRoot(top.path()), top.path());

    QTemporaryDir wrapped;
    writeFile(wrapped.filePath(QStringLiteral("__MACOSX/Release/app/Keyloom")), "x");
    writeFile(wrapped.filePath(QStringLiteral("Release/app/Keyloom")), "x");
    QCOMPARE(resolvePayloadRoot(wrapped.path()), wrapped.filePath(QStringLiteral("Release/app")));

    QTemporaryDir shallow;
    writeFile(shallow.filePath(QStringLiteral("a/x/Keyloom")), "x");
    writeFile(shallow.filePath(QStringLiteral("b/Keyloom")), "x");
    QCOMPARE(resolvePayloadRoot(shallow.path()), shallow.filePath(QStringLiteral("b")));

    QTemporaryDir deep;
    QString twelve = deep.filePath(QStringLiteral("d1"));
    for (int i = 2; i <= 12; ++i)
        twelve += QStringLiteral("/d%1").arg(i);
    writeFile(twelve + QStringLiteral("/Keyloom"), "x");
    QCOMPARE(resolvePayloadRoot(deep.path()), twelve);
    QTemporaryDir tooDeep;
    QString thirteen = tooDeep.filePath(QStringLiteral("d1"));
    for (int i = 2; i <= 13; ++i)
        thirteen += QStringLiteral("/d%1").arg(i);
    writeFile(thirteen + QStringLiteral("/Keyloom"), "x");
    QCOMPARE(resolvePayloadRoot(tooDeep.path()), QString());
    QCOMPARE(resolvePayloadRoot(deep.filePath(QStringLiteral("missing"))), QString());
}

void TestUpdaterHandoff::layoutAndInstallerFailures()
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("extract")));
    UpdaterHandoffRequest request;
    request.extractDir = root.filePath(QStringLiteral("extract"));
    request.stagingRoot = root.filePath(QStringLiteral("staging"));
    request.appDir = root.filePath(QStringLiteral("install"));
    UpdaterHandoffResult result = handOffToUpdater(request);
    QVERIFY(!result.started);
    QCOMPARE(result.message,
             QStringLiteral("Update package layout is invalid (Keyloom not found inside ZIP).\n"
                            "Extracted to:\n%1\n\nTop-level entries:\n(empty)")
                 .arg(request.extractDir));
    writeFile(root.filePath(QStringLiteral("extract/readme.txt")), "x");
    QVERIFY(handOffToUpdater(request).message.endsWith(QStringLiteral("Top-level entries:\nreadme.txt")));

    // An update without its installer is refused, also where the
    // installation has one: an installer of another version never runs it.
    writeFile(root.filePath(QStringLiteral("extract/app/Keyloom")), "x");
    QVERIFY(copyProgram(kUpdaterBinary, installedUpdaterPath(request.appDir)));
    result = handOffToUpdater(request);
    QVERIFY(
        result.message.startsWith(QStringLiteral("MentraUpdater not found in the downloaded ZIP!\n\nExpected "
                                                 "beside Keyloom at:\n%1/extract/app/MentraUpdater\n\n")
                                      .arg(root.path())));

    // The staging folder cannot receive the copy (the installation is the
    // student's own, so the update's installer would run from there).
    QVERIFY(QDir().mkpath(request.appDir));
    writeFile(root.filePath(QStringLiteral("extract/app/MentraUpdater")), "installer");
    result = handOffToUpdater(request);
    QCOMPARE(result.message, QStringLiteral("Could not copy MentraUpdater to temp (Access Denied?).\nSource: "
                                            "%1/extract/app/MentraUpdater\nTemp: %1/staging/MentraUpdater")
                                 .arg(root.path()));
}

void TestUpdaterHandoff::launcherCancelledOrRefused_data()
{
    QTest::addColumn<int>("launcherExit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dismissed")
        << 126
        << "ERROR_CANCELLED / 1223).\nEither the consent prompt was declined, or it was never "
           "shown.";
    QTest::newRow("not authorised") << 127 << "Win32: 5 \u2014 Access is denied.";
}

void TestUpdaterHandoff::launcherCancelledOrRefused()
{
    QFETCH(int, launcherExit);
    QFETCH(QString, expected);
    if (!m_notAdministrators.isEmpty())
        QSKIP(qPrintable(m_notAdministrators));
    QTemporaryDir root(administratorsTemplate());
    const QString payload = makePayload(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(copyProgram(kUpdaterBinary, install + QStringLiteral("/MentraUpdater"), "installed"));
    QStringList stages;
    UpdaterHandoffRequest request = throughLauncher(root.path(), QStringLiteral("exit %1").arg(launcherExit));
    request.onStage = [&](const QString &text) { stages << text; };
    const UpdaterHandoffResult result = handOffToUpdater(request);
    QVERIFY(!result.started);
    QVERIFY2(result.message.contains(expected), qPrintable(result.message));
    QVERIFY(result.message.contains(QStringLiteral("Updater: %1/MentraUpdater").arg(install)));
    QCOMPARE(stages, QStringList({QStringLiteral("Preparing to install…"),
                                  QStringLiteral("Requesting administrator permission…")}));
    // The launcher was asked for the installed installer, never a copy in the
    // staging folder, with its three arguments as they are and the signed archive.
    QCOMPARE(QString::fromUtf8(readFile(root.filePath(QStringLiteral("launcher-args")))),
             QStringList({installedUpdaterPath(install), payload, install, QStringLiteral("Keyloom"),
                          archiveOf(root.path())})
                     .join(QLatin1Char('\n')) +
                 QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("staging/MentraUpdater"))));
}

// Through the launcher the installed installer runs and installs the update.
// The launcher names the student in PKEXEC_UID, as pkexec does, and waits
// for the installer, whose exit code it keeps: a raised run hands its log
// to the student's home folder, not to the test's.
void TestUpdaterHandoff::launcherStartsTheInstalledInstaller()
{
    if (!m_notAdministrators.isEmpty())
        QSKIP(qPrintable(m_notAdministrators));
    QTemporaryDir root(administratorsTemplate());
    QVERIFY(setMode(root.path(), 0755)); // the student's archive is read with the student's rights
    makePayload(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(copyProgram(kStandin, install + QStringLiteral("/Keyloom"), "old build"));
    QVERIFY(copyProgram(kUpdaterBinary, install + QStringLiteral("/MentraUpdater")));
    const QString exitFile = root.filePath(QStringLiteral("installer-exit"));
    const UpdaterHandoffRequest request = throughLauncher(
        root.path(), QStringLiteral("PKEXEC_UID=%1 \"$@\"; echo $? > '%2'").arg(kNobody).arg(exitFile));
    const UpdaterHandoffResult result = handOffToUpdater(request);
    QVERIFY2(result.started, qPrintable(result.message));
    QCOMPARE(result.updaterPath, install + QStringLiteral("/MentraUpdater"));
    QCOMPARE(QString::fromUtf8(readFile(root.filePath(QStringLiteral("launcher-args")))).section('\n', 0, 0),
             install + QStringLiteral("/MentraUpdater"));
    QCOMPARE(readFile(exitFile), QByteArray("0\n")); // the launcher ended with the installer
    QCOMPARE(readFile(install + QStringLiteral("/Keyloom")),
             readFile(root.filePath(QStringLiteral("extract/Release app/Keyloom"))));
}

// An installation without its installer is not updated with administrator
// rights: the update's installer is never started in its place.
void TestUpdaterHandoff::installedInstallerMissingIsNotReplacedByACopy()
{
    QTemporaryDir root;
    makePayload(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(copyProgram(kStandin, install + QStringLiteral("/Keyloom"), "old build"));
    const UpdaterHandoffRequest request = throughLauncher(root.path(), QStringLiteral("exit 0"));
    const UpdaterHandoffResult result = handOffToUpdater(request);
    QVERIFY(!result.started);
    QCOMPARE(result.message,
             QStringLiteral("MentraUpdater is missing beside the installed Keyloom:\n%1/MentraUpdater\n\nThe "
                            "update needs administrator rights, and only the installed MentraUpdater is "
                            "started with them. Please reinstall Keyloom so that MentraUpdater exists in the "
                            "installation folder.")
                 .arg(install));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("launcher-args")))); // never asked
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("staging/MentraUpdater"))));
}

// The launcher is asked only for an installation the administrator owns: its
// installer and every folder up to "/" root's and written by no one else.
// Any other installation the student may not write is refused with the
// first path at fault, and the launcher is never asked.
void TestUpdaterHandoff::launcherIsAskedOnlyForTheAdministratorsInstallation_data()
{
    QTest::addColumn<QString>("installation");   // below the test's folder
    QTest::addColumn<bool>("studentsFolder");    // the installation folder the student's, read-only
    QTest::addColumn<bool>("studentsInstaller"); // the installed installer the student's
    QTest::addColumn<int>("installerMode");
    QTest::addColumn<bool>("installerLinked"); // a link to an installer of root's
    QTest::addColumn<QString>("fault");        // relative to the test's folder; empty: the launcher is asked
    QTest::newRow("the administrator's") << "install" << false << false << 0755 << false << QString();
    QTest::newRow("the student's read-only copy")
        << "install" << true << true << 0755 << false
        << "install/MentraUpdater belongs to user 65534, not to root";
    QTest::newRow("the student's folder")
        << "install" << true << false << 0755 << false << "install belongs to user 65534, not to root";
    QTest::newRow("a folder above writable by others")
        << "shared/install" << false << false << 0755 << false << "shared may be written by other users";
    QTest::newRow("an installer writable by its group")
        << "install" << false << false << 0775 << false
        << "install/MentraUpdater may be written by other users";
    QTest::newRow("an installer behind a link")
        << "install" << false << false << 0755 << true << "install/MentraUpdater is a link";
}

void TestUpdaterHandoff::launcherIsAskedOnlyForTheAdministratorsInstallation()
{
    QFETCH(QString, installation);
    QFETCH(bool, studentsFolder);
    QFETCH(bool, studentsInstaller);
    QFETCH(int, installerMode);
    QFETCH(bool, installerLinked);
    QFETCH(QString, fault);
    if (!m_notAdministrators.isEmpty())
        QSKIP(qPrintable(m_notAdministrators));
    QTemporaryDir root(administratorsTemplate());
    QVERIFY(setMode(root.path(), 0755));
    QVERIFY(writeFile(root.filePath(QStringLiteral("extract/app/Keyloom")), "new build"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("extract/app/MentraUpdater")), "#!/bin/sh\n"));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("staging"))));
    const QString install = root.filePath(installation);
    const QString installer = installedUpdaterPath(install);
    const QString installed = installerLinked ? root.filePath(QStringLiteral("MentraUpdater")) : installer;
    QVERIFY(writeFile(installed, "installed"));
    QVERIFY(setMode(installed, mode_t(installerMode)));
    if (installerLinked)
        QVERIFY(QDir().mkpath(install) && QFile::link(installed, installer));
    if (studentsInstaller)
        QVERIFY(giveToNobody(installer));
    if (studentsFolder) {
        QVERIFY(giveToNobody(install));
        QVERIFY(setMode(install, 0555)); // made read-only by the student
    }
    if (installation.startsWith(QLatin1String("shared")))
        QVERIFY(setMode(root.filePath(QStringLiteral("shared")), 0777));

    UpdaterHandoffRequest request = throughLauncher(root.path(), QStringLiteral("exit 126"));
    request.appDir = install;
    request.elevation = KeyloomElevation::Automatic;
    const QString asked = root.filePath(QStringLiteral("launcher-args"));
    QVERIFY(writeFile(asked, QByteArray()) && giveToNobody(asked));

    // The student's view: the installation folder cannot be written.
    QVERIFY(::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0);
    auto asRoot = qScopeGuard([] {
        (void)::seteuid(0);
        (void)::setegid(0);
    });
    const UpdaterHandoffResult result = handOffToUpdater(request);
    asRoot.dismiss();
    QVERIFY(::seteuid(0) == 0 && ::setegid(0) == 0);

    QVERIFY(!result.started);
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("staging/MentraUpdater"))));
    if (fault.isEmpty()) {
        QVERIFY2(result.message.contains(QStringLiteral("ERROR_CANCELLED / 1223")),
                 qPrintable(result.message));
        QCOMPARE(QString::fromUtf8(readFile(asked)).section(QLatin1Char('\n'), 0, 0), installer);
        return;
    }
    QCOMPARE(
        result.message,
        QStringLiteral("The update cannot be installed: you may not write the installation folder, and it "
                       "does not belong to the administrator:\n%1\n\nAdministrator rights are asked only "
                       "for an installation whose folders and MentraUpdater are owned by root and "
                       "writable by no one else. Please make the installation folder writable for you, "
                       "or ask the administrator to install Keyloom there.\n\nTarget: %2")
            .arg(root.filePath(fault), install));
    QCOMPARE(readFile(asked), QByteArray()); // never asked
}

// The polkit action the build makes names the installer the program asks
// pkexec for when it is installed where the build says.
void TestUpdaterHandoff::polkitActionNamesTheInstalledInstaller()
{
    const QString policy = QString::fromUtf8(readFile(QStringLiteral(KEYLOOM_POLKIT_POLICY)));
    const QRegularExpression execPath(
        QStringLiteral("<annotate key=\"org\\.freedesktop\\.policykit\\.exec\\.path\">([^<]*)</annotate>"));
    const QRegularExpressionMatch match = execPath.match(policy);
    QVERIFY2(match.hasMatch(), qPrintable(policy));
    QCOMPARE(match.captured(1), installedUpdaterPath(QStringLiteral(KEYLOOM_INSTALL_DIR)));
}

void TestUpdaterHandoff::updateIsInstalledEndToEnd()
{
    QTemporaryDir root;
    const QString payload = makePayload(root.path());
    const QString install = root.filePath(QStringLiteral("install"));
    QVERIFY(copyProgram(kStandin, install + QStringLiteral("/Keyloom"), "old build"));
    QVERIFY(writeFile(install + QStringLiteral("/data/lessons.txt"), "old lessons"));
    // Changed by something running as the student after the program checked
    // the archive: never installed, the installer unpacks the archive itself.
    QVERIFY(writeFile(payload + QStringLiteral("/data/lessons.txt"), "planted lessons"));
    QVERIFY(writeFile(payload + QStringLiteral("/planted.txt"), "planted"));
    const QString tool = QStringLiteral("kl_tool_%1").arg(QCoreApplication::applicationPid());
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), install + QLatin1Char('/') + tool));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("elsewhere"))));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), root.filePath(QStringLiteral("elsewhere/")) + tool));
    QVERIFY(writeFile(root.filePath(QStringLiteral("staging/MentraUpdater")), "left by an earlier attempt"));

    // The student's own installation: the program, and so the installer it
    // starts, run as the student (where the test runs as root, as the user
    // nobody on the folders handed over).
    QVERIFY(handToStudent(root.path()) && handToStudent(m_data.path()) && handToStudent(m_runtime.path()));
    forgetLog();
    QProcess running;
    QProcess helper;
    QProcess stranger;
    const auto stop = qScopeGuard([&] {
        for (QProcess *process : {&running, &helper, &stranger}) {
            process->kill();
            process->waitForFinished(5000);
        }
    });
    UpdaterHandoffResult result;
    {
        const AsStudent student;
        QVERIFY(student.ok());
        // The running program (which quits shortly after the hand-off), a helper from the
        // installation and a program of the same name from another folder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STANDIN_SLEEP_MS"), QStringLiteral("500"));
        running.setProcessEnvironment(env);
        running.start(install + QStringLiteral("/Keyloom"), QStringList());
        helper.start(install + QLatin1Char('/') + tool, {QStringLiteral("60")});
        stranger.start(root.filePath(QStringLiteral("elsewhere/")) + tool, {QStringLiteral("60")});
        QVERIFY(running.waitForStarted() && helper.waitForStarted() && stranger.waitForStarted());

        UpdaterHandoffRequest request;
        request.extractDir = root.filePath(QStringLiteral("extract"));
        request.stagingRoot = root.filePath(QStringLiteral("staging"));
        request.appDir = install;
        request.archivePath = archiveOf(root.path());
        request.elevation = KeyloomElevation::Automatic; // the folder is writable: started directly
        result = handOffToUpdater(request);
    }
    QVERIFY2(result.started, qPrintable(result.message));
    QCOMPARE(result.payloadRoot, payload);
    // Started with the student's rights: the update's installer, copied over
    // the one an earlier attempt left in the staging folder.
    QCOMPARE(result.updaterPath, root.filePath(QStringLiteral("staging/MentraUpdater")));
    QCOMPARE(readFile(result.updaterPath), readFile(payload + QStringLiteral("/MentraUpdater")));

    QVERIFY(waitFor([&] { return log().contains(QStringLiteral("[Exit] returnCode=")); }));
    QVERIFY2(log().contains(QStringLiteral("[Exit] returnCode=0 success")), qPrintable(log().right(2000)));
    // The program quit by itself; the helper was stopped; the stranger runs on.
    QTRY_COMPARE(running.state(), QProcess::NotRunning);
    QCOMPARE(running.exitStatus(), QProcess::NormalExit);
    QVERIFY(log().contains(QStringLiteral("graceful_exit_wait: Keyloom already exited")));
    QTRY_COMPARE(helper.state(), QProcess::NotRunning);
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QCOMPARE(stranger.state(), QProcess::Running);

    QCOMPARE(readFile(install + QStringLiteral("/Keyloom")), readFile(payload + QStringLiteral("/Keyloom")));
    QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("new lessons"));
    QVERIFY(!QFileInfo::exists(install + QStringLiteral("/planted.txt")));
    QVERIFY(log().contains(QStringLiteral("[VerifyUpdate] signature verified")));
    // The new program was started from the installation: its record names the new file's size.
    const QString record = install + QStringLiteral("/Keyloom.record");
    const QString newSize =
        QStringLiteral("size=%1").arg(QFileInfo(payload + QStringLiteral("/Keyloom")).size());
    QVERIFY(waitFor([&] { return QString::fromUtf8(readFile(record)).contains(newSize); }, 5000));
    const QStringList lines =
        QString::fromUtf8(readFile(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().startsWith(
        QStringLiteral("uid=%1 cwd=%2 %3").arg(studentAccount().uid).arg(install, newSize)));
}

QTEST_GUILESS_MAIN(TestUpdaterHandoff)
#include "tst_updater_handoff.moc"
