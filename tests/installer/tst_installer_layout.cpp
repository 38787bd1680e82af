// The layout an administrator's run of the installer holds itself to,
// examined in process: the installation root's alone, and the folder the
// run checked the folder it works in. They need root and skip without it.
#include "installer/backup_restore.h"
#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/raised_layout.h"
#include "installer/relaunch.h"
#include "installer/update_pipeline.h"
#include "installer_test_support.h"

#include <QTemporaryDir>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installer_test;

namespace {

bool giveTo(const QString &path, const passwd *user)
{
    return ::lchown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

struct stat identityOf(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The student a raised run is made for, as pkexec names them.
InvokingUser raisedFor(const passwd *student)
{
    InvokingUser user;
    user.uid = student->pw_uid;
    user.gid = student->pw_gid;
    user.name = student->pw_name;
    user.home = student->pw_dir;
    user.raised = true;
    user.hasAccount = true;
    return user;
}

} // namespace

class TestInstallerLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void raisedLayoutIsCheckedAsOpened_data();
    void raisedLayoutIsCheckedAsOpened();
    void raisedRunWorksInTheFolderItChecked_data();
    void raisedRunWorksInTheFolderItChecked();
    void repairWorksInThePinnedFolder_data();
    void repairWorksInThePinnedFolder();

private:
    QTemporaryDir m_data;
};

void TestInstallerLayout::initTestCase()
{
    QVERIFY(!startInProcessRun(m_data.path()).isEmpty());
}

void TestInstallerLayout::cleanupTestCase()
{
    closeInstallerLog();
}

// The installation of a raised run, opened along the path it was started by
// and checked through what was opened: each way a student could have a hand
// in it is refused, naming the path at fault as that path names it and the
// owner by name; root's own layout is pinned, the installation folder itself.
void TestInstallerLayout::raisedLayoutIsCheckedAsOpened_data()
{
    QTest::addColumn<QString>("change");  // what is done to the root-only layout
    QTest::addColumn<QString>("started"); // the path the installer is started by, relative
    QTest::addColumn<QString>("refusal"); // relative paths in it are made absolute
    const QString installer = QStringLiteral("install/MentraUpdater");
    QTest::newRow("root's alone") << "" << installer << "";
    QTest::newRow("the installer the student's")
        << "installer owned" << installer << "install/MentraUpdater belongs to nobody, not to root";
    QTest::newRow("the installer writable by others")
        << "installer 0757" << installer << "install/MentraUpdater may be written by other users";
    QTest::newRow("the installer a link to root's own")
        << "installer link" << installer << "install/MentraUpdater is a link";
    QTest::newRow("the installer not the one that runs")
        << "installer other" << installer << "install/MentraUpdater is not the installer that runs";
    QTest::newRow("the installer missing")
        << ""
        << "install/Missing"
        << "install/Missing cannot be examined (No such file or directory)";
    QTest::newRow("the installation the student's")
        << "install owned" << installer << "install belongs to nobody, not to root";
    QTest::newRow("a folder above anyone may write")
        << "parent 0777" << installer << " may be written by other users";
    QTest::newRow("a link on the way") << "linked"
                                       << "linked/MentraUpdater"
                                       << "linked is a link";
    QTest::newRow("a file on the way") << ""
                                       << "install/Keyloom/MentraUpdater"
                                       << "install/Keyloom is not a folder";
}

void TestInstallerLayout::raisedLayoutIsCheckedAsOpened()
{
    QFETCH(QString, change);
    QFETCH(QString, started);
    QFETCH(QString, refusal);
    if (geteuid() != 0)
        QSKIP("needs root to make an installation root's alone");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    const QString install = root.filePath(QStringLiteral("install"));
    const QString installer = install + QStringLiteral("/MentraUpdater");
    QVERIFY(copyStandin(installer) && copyStandin(install + QStringLiteral("/Keyloom")));
    struct stat running = identityOf(installer);
    if (change == QLatin1String("installer owned") || change == QLatin1String("install owned"))
        QVERIFY(giveTo(change.startsWith(QLatin1String("installer")) ? installer : install, nobody));
    else if (change == QLatin1String("installer 0757"))
        QVERIFY(::chmod(QFile::encodeName(installer).constData(), 0757) == 0);
    else if (change == QLatin1String("parent 0777"))
        QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0777) == 0);
    else if (change == QLatin1String("installer link"))
        QVERIFY(QFile::rename(installer, root.filePath(QStringLiteral("MentraUpdater"))) &&
                QFile::link(root.filePath(QStringLiteral("MentraUpdater")), installer));
    else if (change == QLatin1String("installer other"))
        running = identityOf(install + QStringLiteral("/Keyloom"));
    else if (change == QLatin1String("linked"))
        QVERIFY(QFile::link(install, root.filePath(QStringLiteral("linked"))));

    RaisedInstallation raised = openRaisedInstallation(root.filePath(started).toStdString(), running);

    const QString expected = refusal.isEmpty()                      ? QString()
                             : refusal.startsWith(QLatin1Char(' ')) ? root.path() + refusal
                                                                    : root.filePath(refusal);
    QCOMPARE(QString::fromStdString(raised.refusal), expected);
    QCOMPARE(QString::fromStdString(raised.folder), QFileInfo(root.filePath(started)).path());
    QCOMPARE(raised.pinned.valid(), refusal.isEmpty());
    if (raised.pinned.valid()) {
        struct stat pinned
        {
        };
        QVERIFY(::fstat(raised.pinned.get(), &pinned) == 0);
        QCOMPARE(pinned.st_ino, identityOf(install).st_ino);
    }
}

// An administrator's run checks its installation and then works in the
// folder it checked, whatever changes meanwhile: root gives the
// installation's parent to a student, who puts a folder of their own at the
// installation's name; or root moves the installation away. The update goes
// into the checked folder and the program is started from it; the
// student's folder stays as it was, and nothing is made at the old name.
void TestInstallerLayout::raisedRunWorksInTheFolderItChecked_data()
{
    QTest::addColumn<bool>("studentsFolder");
    QTest::newRow("a student's folder put at its name") << true;
    QTest::newRow("moved away, nothing at its name") << false;
}

void TestInstallerLayout::raisedRunWorksInTheFolderItChecked()
{
    QFETCH(bool, studentsFolder);
    if (geteuid() != 0)
        QSKIP("needs root to make an installation root's alone");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    const QString install = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(install, payload));
    QVERIFY(copyStandin(payload + QStringLiteral("/Keyloom"), "new"));
    const QString installer = install + QStringLiteral("/MentraUpdater");
    QVERIFY(copyStandin(installer));
    const QString record = install + QStringLiteral("/Keyloom.record"); // the started program writes it
    QVERIFY(writeFile(record, QByteArray()) && giveTo(record, nobody));
    const QString students = root.filePath(QStringLiteral("students"));
    QVERIFY(writeFile(students + QStringLiteral("/Keyloom"), "the student's program"));
    QVERIFY(giveTo(students, nobody) && giveTo(students + QStringLiteral("/Keyloom"), nobody));
    const auto studentsBefore = snapshotTree(students);

    RaisedInstallation raised = openRaisedInstallation(installer.toStdString(), identityOf(installer));
    QCOMPARE(raised.refusal, std::string());
    const InstallationPin pin(raised.folder, std::move(raised.pinned));
    QVERIFY(giveTo(root.path(), nobody));
    const QString checked = root.filePath(QStringLiteral("install.checked"));
    QVERIFY(QDir().rename(install, checked));
    if (studentsFolder)
        QVERIFY(QDir().rename(students, install));
    const InvokingUser student = raisedFor(nobody);
    const PipelineResult result =
        RunUpdatePipeline(payload.toStdString(), install.toStdString(), "Keyloom", student);
    unsigned error = 0;
    const bool started = result.ok && LaunchMainApp(install.toStdString(), "Keyloom", student, error);

    if (studentsFolder)
        QCOMPARE(snapshotTree(install), studentsBefore);
    else
        QVERIFY(!QFileInfo::exists(install));
    QVERIFY(result.ok);
    QCOMPARE(readFile(checked + QStringLiteral("/a.txt")), QByteArray("new a"));
    QVERIFY(started);
    QVERIFY(waitFor([&] { return readFile(checked + QStringLiteral("/Keyloom.record")).endsWith('\n'); }));
    QCOMPARE(QString::fromUtf8(readFile(checked + QStringLiteral("/Keyloom.record")))
                 .section(QLatin1Char(' '), 0, 1),
             QStringLiteral("uid=%1 cwd=%2").arg(nobody->pw_uid).arg(checked));
}

// The repair of a killed run works in the installation it pinned, as an
// update does: root moves the installation away meanwhile (a student's
// folder may stand at its name then). The killed run's journal names the
// path the installation was pinned at, so it is this installation's: the
// old installation is put back where it now lies, and nothing is done at
// the old name. A journal naming another folder stays another's.
void TestInstallerLayout::repairWorksInThePinnedFolder_data()
{
    QTest::addColumn<bool>("studentsFolder");
    QTest::newRow("moved away, nothing at its name") << false;
    QTest::newRow("moved away, a student's folder put at its name") << true;
}

void TestInstallerLayout::repairWorksInThePinnedFolder()
{
    QFETCH(bool, studentsFolder);
    if (geteuid() != 0)
        QSKIP("needs root to make an installation root's alone");
    const passwd *nobody = getpwnam("nobody");
    QVERIFY(nobody);
    RootOnlyTemporaryDir root;
    QVERIFY2(root.isValid(), qPrintable(root.errorString()));
    const QString install = root.filePath(QStringLiteral("install"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(install, payload));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(elsewhere + QStringLiteral("/victim.txt"), "another folder's"));
    QVERIFY(writeJournal(install + QStringLiteral("/.mentra-backup-foreign"),
                         {QStringLiteral("root"), elsewhere, QStringLiteral("create"),
                          elsewhere + QStringLiteral("/victim.txt")}));
    const auto oldTree = snapshotTree(install);
    QVERIFY(killedCopyPhase(payload, install, 12));
    QVERIFY(snapshotTree(install) != oldTree);
    const QString students = root.filePath(QStringLiteral("students"));
    QVERIFY(writeFile(students + QStringLiteral("/Keyloom"), "the student's program"));
    QVERIFY(giveTo(students, nobody) && giveTo(students + QStringLiteral("/Keyloom"), nobody));
    const auto studentsBefore = snapshotTree(students);

    const InstallationPin pin(install.toStdString(), true);
    const QString moved = root.filePath(QStringLiteral("install.moved"));
    QVERIFY(QDir().rename(install, moved));
    if (studentsFolder)
        QVERIFY(QDir().rename(students, install));
    int left = -1;
    QCOMPARE(RecoverInterruptedRuns(install.toStdString(), &left), 1);

    QCOMPARE(left, 1);
    QCOMPARE(snapshotTree(moved), oldTree);
    QCOMPARE(readFile(elsewhere + QStringLiteral("/victim.txt")), QByteArray("another folder's"));
    if (studentsFolder)
        QCOMPARE(snapshotTree(install), studentsBefore);
    else
        QVERIFY(!QFileInfo::exists(install));
}

QTEST_GUILESS_MAIN(TestInstallerLayout)
#include "tst_installer_layout.moc"
