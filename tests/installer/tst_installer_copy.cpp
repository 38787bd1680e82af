// The copy over the installation: replacing files in use, backups, retries,
// rollback of a failed copy, recovery of a killed run and the installation's lock.
#include "installer/backup_restore.h"
#include "installer/copy_journal.h"
#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/payload_copy.h"
#include "installer/process_stop.h"
#include "installer/update_pipeline.h"
#include "installer_test_support.h"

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

class TestInstallerCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copyNeverWaitsOnASpecialFile();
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

private:
    QString logText() const { return QString::fromUtf8(readFile(m_logPath)); }

    QTemporaryDir m_data;
    QString m_logPath;
};

void TestInstallerCopy::initTestCase()
{
    m_logPath = startInProcessRun(m_data.path());
    QVERIFY(!m_logPath.isEmpty());
}

void TestInstallerCopy::cleanupTestCase()
{
    setCopyFaultInjector({});
    closeInstallerLog();
}

// A FIFO put among the files after they were checked: the copy refuses it
// at once and the installation is put back.
void TestInstallerCopy::copyNeverWaitsOnASpecialFile()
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

void TestInstallerCopy::copyReplacesReadOnlyFilesAndCleansOldOnes()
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
void TestInstallerCopy::backupsNeverCollideWithPayloadNames()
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

void TestInstallerCopy::retryCoolDownsFollowTheError()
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

void TestInstallerCopy::failureOnLastFileRestoresEveryEarlierOne()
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
// through it. The folder is `lib` of the installation, the run's private
// folder of backups and journal, or the installation folder itself, which
// the run holds open (pinned) from its start as the pipeline does: the
// copy goes on in the folder the run began with.
void TestInstallerCopy::folderSwappedForLinkIsNeverFollowed_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("operation"); // the swap comes just before it
    QTest::addColumn<QString>("at");
    QTest::addColumn<bool>("copyFails"); // the last file fails, so the copy is rolled back
    QTest::newRow("lib, before it is entered")
        << "lib" << QStringLiteral("KeepBackup") << QStringLiteral("a.txt") << false;
    QTest::newRow("lib, while its files are copied")
        << "lib" << QStringLiteral("KeepBackup") << QStringLiteral("lib/x.so") << false;
    QTest::newRow("lib, before the rollback")
        << "lib" << QStringLiteral("RestoreBackup") << QStringLiteral("lib/y.so") << true;
    QTest::newRow("private folder, while the files are copied")
        << "private" << QStringLiteral("KeepBackup") << QStringLiteral("a.txt") << false;
    QTest::newRow("private folder, before the rollback")
        << "private" << QStringLiteral("RestoreBackup") << QStringLiteral("lib/y.so") << true;
    QTest::newRow("private folder, before the commit")
        << "private" << QStringLiteral("RemoveBackup") << QString() << false;
    QTest::newRow("installation, after it was pinned") << "installation" << QString() << QString() << false;
    QTest::newRow("installation, while its files are copied")
        << "installation" << QStringLiteral("KeepBackup") << QStringLiteral("a.txt") << false;
}

void TestInstallerCopy::folderSwappedForLinkIsNeverFollowed()
{
    QFETCH(QString, folder);
    QFETCH(QString, operation);
    QFETCH(QString, at);
    QFETCH(bool, copyFails);
    QTemporaryDir source;
    QTemporaryDir root;
    QTemporaryDir outside;
    const QString target = root.filePath(QStringLiteral("install"));
    for (const char *name : {"a.txt", "lib/x.so", "lib/y.so", "zz_last.txt"})
        QVERIFY(writeFile(source.filePath(QString::fromLatin1(name)), "new"));
    for (const char *name : {"a.txt", "lib/x.so", "lib/y.so"})
        QVERIFY(writeFile(target + QLatin1Char('/') + QLatin1String(name), "old"));
    // Names the copy uses in both folders, and the private folder's own.
    for (const char *name : {"a.txt", "x.so", "y.so", "0", "1", "2", "journal", "new"})
        QVERIFY(writeFile(outside.filePath(QString::fromLatin1(name)), "outside"));
    const auto outsideBefore = snapshotTree(outside.path());
    const std::string swapAt = at.isEmpty() ? std::string() : (target + QLatin1Char('/') + at).toStdString();
    QString swapped;
    const auto swap = [&] {
        const QStringList privateFolders = QDir(target).entryList(
            {QStringLiteral(".mentra-backup-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
        swapped = folder == QLatin1String("installation") ? target
                  : folder == QLatin1String("private") ? target + QLatin1Char('/') + privateFolders.value(0)
                                                       : target + QStringLiteral("/lib");
        QDir().rename(swapped, swapped + QStringLiteral(".moved"));
        QFile::link(outside.path(), swapped);
    };
    setFileOperationHook([&](const std::string &op, const std::string &path) {
        if (swapped.isEmpty() && op == operation.toStdString() && (swapAt.empty() || path == swapAt))
            swap();
    });
    if (copyFails)
        setCopyFaultInjector([](const std::string &destination) -> unsigned {
            return QString::fromStdString(destination).endsWith(QLatin1String("zz_last.txt"))
                       ? kWin32AccessDenied
                       : 0;
        });
    const auto reset = qScopeGuard([&] {
        setFileOperationHook({});
        setCopyFaultInjector({});
        if (folder == QLatin1String("installation") && QFileInfo(target).isSymLink()) {
            QFile::remove(target);
            QDir().rename(target + QStringLiteral(".moved"), target);
        }
    });
    {
        const InstallationPin pin(target.toStdString(), false);
        if (operation.isEmpty())
            swap(); // between the run's start and its copy, while the programs are stopped
        copyPhase(source.path(), target);
    }
    QVERIFY(!swapped.isEmpty());
    QVERIFY(QFileInfo(swapped).isSymLink());
    QCOMPARE(snapshotTree(outside.path()), outsideBefore);
    if (folder == QLatin1String("installation"))
        QCOMPARE(readFile(target + QStringLiteral(".moved/a.txt")), QByteArray("new"));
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
void TestInstallerCopy::killAtEveryFileOperationIsPutRightByTheNextRun()
{
    QTemporaryDir root;
    const QString old = root.filePath(QStringLiteral("old"));
    const QString payload = root.filePath(QStringLiteral("payload"));
    QVERIFY(writeUpdateFixture(old, payload));
    const QMap<QString, QByteArray> oldTree = snapshotTree(old);
    const InvokingUser user = runningUser();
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
void TestInstallerCopy::journalCutShortAtEveryByteIsPutRight()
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
// installation's, naming a path outside) is never acted on, and the log
// says what the administrator does about it.
void TestInstallerCopy::unusableBackupFoldersAreLeftAlone()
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
    const qsizetype logBefore = logText().size();

    QCOMPARE(RecoverInterruptedRuns(install.path().toStdString()), 0);
    QMap<QString, QByteArray> expected = before;
    expected.remove(QStringLiteral(".mentra-backup-dddddd"));
    QCOMPARE(snapshotTree(install.path()), expected);
    QCOMPARE(readFile(elsewhere.filePath(QStringLiteral("victim.txt"))), QByteArray("not the installer's"));
    const QString log = logText().mid(logBefore);
    const QString step = QStringLiteral("; no run of this installer acts on it: an administrator removes it, "
                                        "and installs Keyloom again if the installation is not whole\n");
    QVERIFY2(log.contains(QStringLiteral("[Recovery] left the backup folder as it is path=[%1]: its journal "
                                         "names a step outside the installation%2")
                              .arg(outside, step)),
             qPrintable(log));
    QCOMPARE(log.count(step), 4); // each folder left
}

// The installation's lock is a plain file of the owner's that nobody else
// may open, never opened through a link nor as a special file: whatever
// stands at its name otherwise is replaced. The file goes with its holder.
void TestInstallerCopy::installationLockIsTheOwnersOwnFile_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("nothing") << "";
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("a file anyone may open") << "open file";
    QTest::newRow("a FIFO") << "fifo";
}

void TestInstallerCopy::installationLockIsTheOwnersOwnFile()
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

QTEST_GUILESS_MAIN(TestInstallerCopy)
#include "tst_installer_copy.moc"
