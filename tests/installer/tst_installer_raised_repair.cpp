// Repairs of killed runs by the built MentraUpdater with raised rights:
// only what root's run kept is put back, and what is left the log says
// truly, with the step that ends it. They need root and skip without it.
#include "installer/updater_exit_codes.h"
#include "installer_program_fixture.h"
#include "raised_run_support.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installer_test;

class TestInstallerRaisedRepair : public InstallerProgramFixture
{
    Q_OBJECT

private slots:
    void init() { makeDataFolder(); }
    void raisedRepairTrustsOnlyRootsBackups_data();
    void raisedRepairTrustsOnlyRootsBackups();
    void raisedRepairSaysWhatIsTrueAndTheStep_data();
    void raisedRepairSaysWhatIsTrueAndTheStep();
};

// A backup folder of the installer (.mentra-backup-*) that root did not
// make, whose journal root did not make, or whose entry to restore is not
// what root's run kept (the student's file, one others may write, a link,
// a second name of a root-only file, a folder where the journal records a
// file), or a kept folder (a folder the update replaced by a file) with
// such an entry anywhere in it, or a FIFO: a raised repair leaves it as it
// is, never puts the entry into the installation, and ends with 11. Root's
// own backup is put back, a kept folder whole.
void TestInstallerRaisedRepair::raisedRepairTrustsOnlyRootsBackups_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("a folder of the student's") << "folder owned";
    QTest::newRow("root's folder anyone may write") << "folder 0777";
    QTest::newRow("root's folder, the student's journal") << "journal owned";
    QTest::newRow("the entry the student's file") << "entry owned";
    QTest::newRow("the entry anyone may write") << "entry 0666";
    QTest::newRow("the entry a link") << "entry link";
    QTest::newRow("the entry a folder, the journal a file") << "entry folder";
    QTest::newRow("the entry a second name of a root-only file") << "entry hard link";
    QTest::newRow("root's own backup") << "";
    QTest::newRow("in a kept folder, the student's file") << "kept owned";
    QTest::newRow("deep in a kept folder, a link") << "kept link";
    QTest::newRow("deep in a kept folder, the student's folder") << "kept owned folder";
    QTest::newRow("deep in a kept folder, a file anyone may write") << "kept 0666";
    QTest::newRow("deep in a kept folder, a FIFO") << "kept fifo";
    QTest::newRow("deep in a kept folder, a second name of a root-only file") << "kept hard link";
    QTest::newRow("root's own kept folder") << "kept";
}

void TestInstallerRaisedRepair::raisedRepairTrustsOnlyRootsBackups()
{
    QFETCH(QString, planted);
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
    // As a killed run leaves it, but with the student's script as the backup
    // of the program; or, with the data folder replaced by a file, with the
    // folder kept.
    const bool keptFolder = planted.startsWith(QLatin1String("kept"));
    const QString folder = install + QStringLiteral("/.mentra-backup-planted");
    const QString journal = folder + QStringLiteral("/journal");
    const QString entry = folder + QStringLiteral("/0");
    const QString replaced = install + (keptFolder ? QStringLiteral("/data") : QStringLiteral("/Keyloom"));
    QVERIFY(writeJournal(folder, {QStringLiteral("root"), install,
                                  keptFolder ? QStringLiteral("replace-folder") : QStringLiteral("replace"),
                                  replaced, entry}));
    if (keptFolder) {
        QVERIFY(QFile::rename(replaced, entry) && writeFile(replaced, "the update's file"));
        QVERIFY(QDir().mkpath(entry + QStringLiteral("/extra")));
    } else {
        QVERIFY(writeFile(entry, "#!/bin/sh\necho the student's script\n"));
    }
    const auto own = [&](const QString &path) {
        return ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
    };
    const QString script = root.filePath(QStringLiteral("script"));
    const QString secret = root.filePath(QStringLiteral("secret"));
    QVERIFY(writeFile(secret, "root's alone") && ::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
    const auto secondName = [&](const QString &path) {
        return ::link(QFile::encodeName(secret).constData(), QFile::encodeName(path).constData()) == 0;
    };
    const QString deep = entry + QStringLiteral("/extra/planted");
    if (planted == QLatin1String("folder owned")) {
        QVERIFY(own(folder) && own(journal) && own(entry));
    } else if (planted == QLatin1String("folder 0777")) {
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    } else if (planted == QLatin1String("journal owned")) {
        QVERIFY(own(journal));
    } else if (planted == QLatin1String("entry owned")) {
        QVERIFY(own(entry));
    } else if (planted == QLatin1String("entry 0666")) {
        QVERIFY(::chmod(QFile::encodeName(entry).constData(), 0666) == 0);
    } else if (planted == QLatin1String("entry link")) {
        QVERIFY(QFile::rename(entry, script) && QFile::link(script, entry));
    } else if (planted == QLatin1String("entry folder")) {
        QVERIFY(QFile::rename(entry, script) && QDir().mkdir(entry) &&
                QFile::rename(script, entry + QStringLiteral("/script")));
        QVERIFY(::chmod(QFile::encodeName(entry).constData(), 0700) == 0);
    } else if (planted == QLatin1String("entry hard link")) {
        QVERIFY(QFile::remove(entry) && secondName(entry));
    } else if (planted == QLatin1String("kept owned")) {
        QVERIFY(own(entry + QStringLiteral("/lessons.txt")));
    } else if (planted == QLatin1String("kept link")) {
        QVERIFY(QFile::link(secret, deep));
    } else if (planted == QLatin1String("kept owned folder")) {
        QVERIFY(QDir().mkdir(deep) && own(deep));
    } else if (planted == QLatin1String("kept 0666")) {
        QVERIFY(writeFile(deep, "anyone's") && ::chmod(QFile::encodeName(deep).constData(), 0666) == 0);
    } else if (planted == QLatin1String("kept fifo")) {
        QVERIFY(makeSpecialFile(QStringLiteral("fifo"), deep));
    } else if (planted == QLatin1String("kept hard link")) {
        QVERIFY(secondName(deep));
    }
    const auto before = snapshotTree(install);
    const QByteArray kept = readFile(entry);

    const QProcessEnvironment env = raisedFor(nobody);
    const int code = run({QStringLiteral("--recover"), install, QStringLiteral("Keyloom")}, env, installer);
    if (planted.isEmpty() || planted == QLatin1String("kept")) {
        QCOMPARE(code, int(kExitSuccess));
        if (keptFolder)
            QCOMPARE(readFile(install + QStringLiteral("/data/lessons.txt")), QByteArray("old lessons"));
        else
            QCOMPARE(readFile(install + QStringLiteral("/Keyloom")), kept);
        QVERIFY(runTraces(install).isEmpty());
        return;
    }
    QCOMPARE(code, int(kExitRepairIncomplete));
    QCOMPARE(snapshotTree(install), before);
}

// What a raised repair leaves, it says truly in its log, with the step
// that ends it: a kept folder (a folder the update replaced by a file) with
// a mount point in it is neither crossed nor put back, nor removed once
// the copy was complete; a journal of an older installer, which recorded
// such a folder as a file, is not trusted with it. Each ends with 11 and
// the installation as it stands; after the step the log names, the next
// repair ends the interrupted run.
void TestInstallerRaisedRepair::raisedRepairSaysWhatIsTrueAndTheStep_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("said"); // %1 the private folder, %2 the kept folder, %3 the data folder
    QTest::newRow("a mount point in a kept folder, the copy complete")
        << "mount, complete"
        << "[FileOp] kept the backups that could not be removed, with the journal, path=[%1]: the lines "
           "above name what keeps them (a mount point in them is never crossed: unmount it); the next run "
           "then removes them\n";
    QTest::newRow("a mount point in a kept folder, the copy not complete")
        << "mount"
        << "[Rollback] left the backup as it is from=[%2] to=[%3]: a mount point lies in it at [%2/mounted], "
           "and none is ever crossed; unmount it, and the next repair puts the backup back\n";
    QTest::newRow("an older installer's journal, a kept folder recorded as a file")
        << "older"
        << "[Rollback] left the backup as it is from=[%2] to=[%3]: the journal records a file, and it is a "
           "folder (as an older installer's journal records a folder the update replaced by a file); if it "
           "is what stood there, an administrator moves it to [%3] by hand, in place of what stands there "
           "now, and the next repair ends the interrupted run; if not, they remove [%1] and install Keyloom "
           "again\n";
}

void TestInstallerRaisedRepair::raisedRepairSaysWhatIsTrueAndTheStep()
{
    QFETCH(QString, left);
    QFETCH(QString, said);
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
    const QString home = homeInAccounts(root.path(), nobody->pw_uid, nobody->pw_gid); // gets the log
    QVERIFY(!home.isEmpty());
    // A killed run that replaced the data folder by a file, the folder kept.
    const bool complete = left.endsWith(QLatin1String("complete"));
    const QString folder = install + QStringLiteral("/.mentra-backup-planted");
    const QString entry = folder + QStringLiteral("/0");
    const QString data = install + QStringLiteral("/data");
    QStringList fields = {QStringLiteral("root"), install,
                          left == QLatin1String("older") ? QStringLiteral("replace")
                                                         : QStringLiteral("replace-folder"),
                          data, entry};
    if (complete)
        fields << QStringLiteral("commit");
    QVERIFY(writeJournal(folder, fields));
    QVERIFY(QFile::rename(data, entry) && writeFile(data, "the update's file"));
    const QString outside = root.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/precious.txt"), "not the installer's"));
    std::unique_ptr<TestMount> mount;
    if (left.startsWith(QLatin1String("mount"))) {
        mount = std::make_unique<TestMount>(entry + QStringLiteral("/mounted"), nullptr, outside, MS_BIND);
        if (!mount->mounted)
            QSKIP("no folder can be mounted here");
    }
    const auto outsideOf = [&](QMap<QString, QByteArray> tree) {
        for (const QString &key : tree.keys())
            if (key.startsWith(QLatin1String(".mentra-backup-planted")))
                tree.remove(key);
        return tree;
    };
    const auto before = snapshotTree(install);
    const auto repair = [&] {
        QProcess process;
        startWith(process,
                  withAccounts(root.path(), installer,
                               {QStringLiteral("--recover"), install, QStringLiteral("Keyloom")}),
                  raisedFor(nobody), QStringLiteral("unshare"), true);
        return finish(process);
    };

    QCOMPARE(repair(), int(kExitRepairIncomplete));
    if (complete)
        QCOMPARE(outsideOf(snapshotTree(install)), outsideOf(before)); // the new installation stays
    else
        QCOMPARE(snapshotTree(install), before);
    QCOMPARE(readFile(outside + QStringLiteral("/precious.txt")), QByteArray("not the installer's"));
    const QString log =
        QString::fromUtf8(readFile(home + QStringLiteral("/.local/share/KeyloomOta/MentraUpdater.log")));
    const QString expected = QString(said)
                                 .replace(QLatin1String("%1"), folder)
                                 .replace(QLatin1String("%2"), entry)
                                 .replace(QLatin1String("%3"), data);
    QVERIFY2(log.contains(expected), qPrintable(expected + QStringLiteral("\n\n") + log));
    QVERIFY(!log.contains(QStringLiteral("were removed")));

    // The step the log gives, then the next repair.
    if (mount)
        mount.reset();
    else
        QVERIFY(QFile::remove(data) && QFile::rename(entry, data));
    QCOMPARE(repair(), int(kExitSuccess));
    QVERIFY(runTraces(install).isEmpty());
    if (complete)
        QCOMPARE(readFile(data), QByteArray("the update's file"));
    else
        QCOMPARE(readFile(data + QStringLiteral("/lessons.txt")), QByteArray("old lessons"));
}

QTEST_GUILESS_MAIN(TestInstallerRaisedRepair)
#include "tst_installer_raised_repair.moc"
