// The history shared by several processes of ours, and what a call costs:
// the lock every process takes, a read that moves nothing, and an append
// that writes the row and not the history.
#include "home/history_file_lock.h"
#include "home/pending_history_retry.h"
#include "home/typing_session_store.h"
#include "tests/home/history_folder_state.h"
#include "tests/home/history_sharing.h"
#include "tests/support/history_as_nobody.h"
#include "tests/support/history_rows.h"
#include "tests/support/test_files.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <QDeadlineTimer>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A history of our layout holding `rows` results: one append makes it, the
// rest go in one transaction.
bool fillHistory(const QString &history, int rows)
{
    if (!TypingSessionStore::appendSession(0, QDate(2026, 1, 1), 60, 30, 90, "English", "offline"))
        return false;
    return workOnHistory(history, [&](QSqlQuery &query) {
        if (!query.exec("BEGIN") ||
            !query.prepare(
                "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, language, "
                "mode, net_wpm, accuracy_pct) VALUES (?, ?, 60, 'English', 'offline', 30, 90)"))
            return false;
        for (int row = 1; row < rows; ++row) {
            query.addBindValue(row);
            query.addBindValue(QDate(2026, 1, 1).addDays(row % 60).toString(Qt::ISODate));
            if (!query.exec())
                return false;
        }
        return query.exec("COMMIT");
    });
}

// Bytes this process has handed to write() so far.
qint64 bytesWritten()
{
    for (const QByteArray &line : readFile("/proc/self/io").split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Workers started at once, one history_store_worker per work.
class Workers
{
public:
    explicit Workers(const QVector<QStringList> &work) : m_work(work)
    {
        for (const QStringList &args : work) {
            m_workers << new QProcess;
            m_workers.last()->setProcessChannelMode(QProcess::MergedChannels);
            m_workers.last()->start(HISTORY_STORE_WORKER, args);
        }
    }
    ~Workers() { qDeleteAll(m_workers); }
    Workers(const Workers &) = delete;
    Workers &operator=(const Workers &) = delete;

    // Empty when every one did what it should, else what the first that
    // did not said.
    QString finish()
    {
        QString failure;
        for (int i = 0; i < m_workers.size(); ++i) {
            const bool ended = m_workers[i]->waitForFinished(240000); // a hang guard
            const QByteArray said = m_workers[i]->readAll();
            if (failure.isEmpty() && (!ended || m_workers[i]->exitStatus() != QProcess::NormalExit ||
                                      m_workers[i]->exitCode() != 0))
                failure = m_work[i].join(' ') + ": " + QString::fromLocal8Bit(said.left(2000));
        }
        return failure;
    }

private:
    QVector<QStringList> m_work;
    QVector<QProcess *> m_workers;
};

// Runs one history_store_worker per work at once; empty when every one did
// what it should, else what the first that did not said.
QString runWorkers(const QVector<QStringList> &work)
{
    return Workers(work).finish();
}

} // namespace

class TestHistorySharing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void processesShareOneHistory();
    void lockGoesRoundUnderContention();
    void waitingProcessTakesTheLockFirst();
    void historyHeldByAnotherProcessIsBusy();
    void busyHistoryNamesWhatHoldsIt_data();
    void busyHistoryNamesWhatHoldsIt();
    void busyResultIsKeptAndAddedInTheBackground();
    void resultKeptByAnEndedRunIsAddedByTheNext();
    void keptResultsAreAddedOnce();
    void keptFileWithoutAResultIsSetAside();
    void lockInPlaceOfTheLockFileIsRefused_data();
    void lockInPlaceOfTheLockFileIsRefused();
    void noteIsNotLeftInALockGivenASecondName();
    void readMovesNothing();
    void appendToOurHistoryWritesOnlyTheRow();
    void historyLeftSoundByAnotherProcessIsNotCheckedAgain();

private:
    QString folder() const { return m_home.path() + "/Keyloom/progress"; }
    QString dbPath() const { return folder() + "/typing_sessions.sqlite"; }
    QTemporaryDir m_home;
};

void TestHistorySharing::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

void TestHistorySharing::init()
{
    QDir(folder()).removeRecursively();
}

// Two processes of ours append while a third reads, on one history of our
// layout with 5,000 results: every row is stored, every read is whole, and
// nothing is set aside. (The look at the history before it is written, and
// any copy of it, are made while no other process writes or checkpoints it.)
void TestHistorySharing::processesShareOneHistory()
{
    QVERIFY(fillHistory(dbPath(), 5000));
    QCOMPARE(sessionsStored(), 5000);
    const QString failure = runWorkers({{"append", "80", QString::number(on9March(100000))},
                                        {"append", "80", QString::number(on9March(200000))},
                                        {"read", "80", "5000"}});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(sessionsStored(), 5160);
    QCOMPARE(QDir(folder()).entryList({"*corrupt*"}, QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList());
}

// Three processes of ours append back to back while two read, all waiting
// for the lock as the program does: every row is stored once (none lost,
// none kept beside the history, none doubled), every read is whole, and the
// lock goes round: with all five waiting when it is let go, each process has
// it once before any has it again, so the first three rows come from the
// three appenders.
void TestHistorySharing::lockGoesRoundUnderContention()
{
    QVERIFY(fillHistory(dbPath(), 500));
    const QString wait = "120000";
    QString failure;
    {
        auto other = std::make_unique<HeldLock>(dbPath());
        QVERIFY(other->held);
        Workers workers({{"append", "60", QString::number(on9March(100000)), wait, wait},
                         {"append", "60", QString::number(on9March(200000)), wait, wait},
                         {"append", "60", QString::number(on9March(300000)), wait, wait},
                         {"read", "60", "500", wait, wait},
                         {"read", "60", "500", wait, wait}});
        QTRY_COMPARE_WITH_TIMEOUT(waitersForLock(dbPath()), 5, 60000);
        other.reset();
        failure = workers.finish();
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(sessionsStored(), 680);
    QCOMPARE(keptFiles(folder()), QStringList());
    const QVector<qint64> taken = takenAtInOrder(dbPath());
    QCOMPARE(taken.size(), 680);
    QCOMPARE(QSet<qint64>(taken.cbegin(), taken.cend()).size(), 680);
    const auto appender = [](qint64 takenAt) { return (takenAt - on9March(0)) / 100000; };
    QCOMPARE(QSet<qint64>({appender(taken[500]), appender(taken[501]), appender(taken[502])}),
             QSet<qint64>({1, 2, 3}));
}

// A process that lets the lock go while another waits for it, and asks for
// it again at once, gets it only after the one that waited: waiting is fair,
// round after round.
void TestHistorySharing::waitingProcessTakesTheLockFirst()
{
    QVERIFY(QDir().mkpath(folder()));
    HistoryFileLock::setLongestHandOver(std::chrono::minutes(2));
    for (int round = 0; round < 3; ++round) {
        QString failure;
        {
            auto held = std::make_unique<HistoryFileLock>(dbPath());
            QCOMPARE(held->state(), HistoryFileLock::State::Held);
            Workers worker({{"append", "1", QString::number(on9March(2 * round)), "120000"}});
            QTRY_COMPARE_WITH_TIMEOUT(waitersForLock(dbPath()), 1, 60000);
            held.reset();
            QVERIFY(TypingSessionStore::appendSession(on9March(2 * round + 1), QDate(2026, 3, 9), 60, 30, 90,
                                                      "English", "offline"));
            failure = worker.finish();
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    HistoryFileLock::setLongestHandOver(std::chrono::seconds(1));
    QCOMPARE(takenAtInOrder(dbPath()),
             QVector<qint64>({on9March(0), on9March(1), on9March(2), on9March(3), on9March(4), on9March(5)}));
}

// While another process holds the history past the longest wait, an append
// stores nothing and a read shows nothing, both saying that the history is
// busy and why; the history stays as it was, and the next call once it is
// let go works.
void TestHistorySharing::historyHeldByAnotherProcessIsBusy()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    struct stat st
    {
    };
    QCOMPARE(::lstat(QFile::encodeName(HistoryFileLock::lockPathFor(dbPath())).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    const QByteArray history = readFile(dbPath());
    HistoryFileLock::setLongestWait(std::chrono::milliseconds(200));
    {
        HeldLock other(dbPath());
        QVERIFY(other.held);
        const TypingHistoryWrite write = TypingSessionStore::writeSession(on9March(2), QDate(2026, 3, 9), 60,
                                                                          30, 90, "English", "offline");
        QVERIFY(!write.stored);
        QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::Busy);
        QVERIFY2(write.failure.contains("Resource temporarily unavailable"), qPrintable(write.failure));
        const TypingHistoryRead read =
            TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
        QVERIFY(read.busy);
        QVERIFY(read.days.isEmpty());
        // The wait and its unit on one line.
        QVERIFY2(read.failure.contains("0.2\u00a0s"), qPrintable(read.failure));
        QCOMPARE(readFile(dbPath()), history);
    }
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    // The row kept meanwhile goes in with the next.
    QVERIFY(TypingSessionStore::appendSession(3, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QCOMPARE(sessionsStored(), 3);
}

void TestHistorySharing::busyHistoryNamesWhatHoldsIt_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("kind"); // HistoryFileLock::Holder::Kind
    QTest::newRow("a copy of this program") << "this program" << int(HistoryFileLock::Holder::Kind::Keyloom);
    QTest::newRow("another program") << "flock" << int(HistoryFileLock::Holder::Kind::OtherProgram);
    QTest::newRow("a process that ended, its lock left to another")
        << "ended" << int(HistoryFileLock::Holder::Kind::Unknown);
}

// A history held past the wait names what holds it where that can be told
// (the process that took the lock, and its program): a copy of this
// program, or another program by its path; where the process that took it
// has ended (its lock held on by another), no one is named.
void TestHistorySharing::busyHistoryNamesWhatHoldsIt()
{
    QFETCH(QString, holder);
    QFETCH(int, kind);
    const QString flock = QStandardPaths::findExecutable("flock");
    if (holder != "this program" && flock.isEmpty())
        QSKIP("no flock program to hold the lock");
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const QString lock = HistoryFileLock::lockPathFor(dbPath());
    std::unique_ptr<HeldLock> here;
    QProcess elsewhere;
    if (holder == "this program") {
        here = std::make_unique<HeldLock>(dbPath());
        QVERIFY(here->held);
    } else if (holder == "flock") {
        elsewhere.start(flock, {lock, "sleep", "120"});
    } else {
        // flock takes the lock on the shell's descriptor and ends; the
        // shell, which never took it, holds it on.
        elsewhere.start("sh", {"-c", "exec 9>>\"$1\"; \"$0\" 9 && exec sleep 120", flock, lock});
    }
    QTRY_VERIFY_WITH_TIMEOUT(!HeldLock(dbPath()).held, 30000);
    HistoryFileLock::setLongestWait(std::chrono::milliseconds(100));
    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(on9March(2), QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
    const TypingHistoryRead read =
        TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    here.reset();
    elsewhere.kill();
    elsewhere.waitForFinished();
    QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::Busy);
    QVERIFY(read.busy);
    for (const HistoryFileLock::Holder &found : {write.busyHolder, read.busyHolder}) {
        QCOMPARE(int(found.kind), kind);
        if (holder == "flock")
            QCOMPARE(found.program, QFileInfo(flock).canonicalFilePath());
    }
    const QString named =
        holder == "this program" ? QStringLiteral("another copy of Keyloom, process %1, held ")
                                       .arg(QCoreApplication::applicationPid())
        : holder == "flock"
            ? QStringLiteral("another program (%1), process ").arg(QFileInfo(flock).canonicalFilePath())
            : QStringLiteral("another program or another copy of Keyloom held ");
    QVERIFY2(write.failure.startsWith(named), qPrintable(write.failure));
    QVERIFY2(read.failure.startsWith(named), qPrintable(read.failure));
}

// A result finished while another process holds the history past the wait
// is kept at once beside it, in a file of ours, and added by the program in
// the background as soon as the history is let go.
void TestHistorySharing::busyResultIsKeptAndAddedInTheBackground()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    HistoryFileLock::setLongestWait(std::chrono::milliseconds(200));
    PendingHistoryRetry::setInterval(std::chrono::milliseconds(50));
    PendingHistoryRetry retry;
    QSignalSpy tried(&retry, &PendingHistoryRetry::tried);
    {
        HeldLock other(dbPath());
        QVERIFY(other.held);
        const TypingHistoryWrite write = TypingSessionStore::writeSession(on9March(2), QDate(2026, 3, 9), 60,
                                                                          31.5, 92.5, "Hindi", "offline");
        QVERIFY(!write.stored);
        QVERIFY(write.pending);
        QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::Busy);
        const QStringList kept = keptFiles(folder());
        QCOMPARE(kept.size(), 1);
        struct stat st
        {
        };
        QCOMPARE(::lstat(QFile::encodeName(folder() + "/" + kept.first()).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        retry.start();
        QVERIFY(tried.wait(60000));
        QCOMPARE(tried.first().first().value<TypingHistoryPending>().left, 1);
        QVERIFY(tried.first().first().value<TypingHistoryPending>().busy);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tried.last().first().value<TypingHistoryPending>().added, 1, 60000);
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    QVERIFY(!retry.isActive());
    QCOMPARE(keptFiles(folder()), QStringList());
    const QVector<TypingDailyAggregate> days =
        TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days.first().sessionCount, 2);
    QCOMPARE(days.first().avgNetWpm, 30.75);
    QCOMPARE(days.first().avgAccuracy, 91.25);
}

// A run that kept a result while the history was busy, and then ended, loses
// nothing: the next append of any run adds it before its own.
void TestHistorySharing::resultKeptByAnEndedRunIsAddedByTheNext()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    {
        HeldLock other(dbPath());
        QVERIFY(other.held);
        QProcess worker;
        worker.setProcessChannelMode(QProcess::MergedChannels);
        worker.start(HISTORY_STORE_WORKER, {"append", "1", QString::number(on9March(500)), "200"});
        QVERIFY(worker.waitForFinished(120000));
        QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 3,
                 worker.readAll().constData());
    }
    QVERIFY(TypingSessionStore::appendSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QCOMPARE(sessionsStored(), 3);
    QCOMPARE(keptFiles(folder()), QStringList());
}

// Two processes adding the kept results at once add each exactly once, and
// a kept file that outlived its row (a run killed between the two) adds
// nothing more: it is only removed.
void TestHistorySharing::keptResultsAreAddedOnce()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    HistoryFileLock::setLongestWait(std::chrono::milliseconds(20));
    {
        HeldLock other(dbPath());
        QVERIFY(other.held);
        for (int i = 0; i < 10; ++i)
            QVERIFY(TypingSessionStore::writeSession(on9March(100 + i), QDate(2026, 3, 9), 60, 30, 90,
                                                     "English", "offline")
                        .pending);
    }
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    const QString oneKept = folder() + "/" + keptFiles(folder()).first();
    const QByteArray oneKeptBytes = readFile(oneKept);
    const QString failure = runWorkers({{"add", "1", "0"}, {"add", "1", "0"}});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(sessionsStored(), 11);
    QCOMPARE(keptFiles(folder()), QStringList());

    QVERIFY(writeFile(oneKept, oneKeptBytes));
    const TypingHistoryPending again = TypingSessionStore::addPendingResults();
    QCOMPARE(again.left, 0);
    QCOMPARE(sessionsStored(), 11);
    QCOMPARE(keptFiles(folder()), QStringList());
}

// A kept file that holds no result is never dropped: it is moved aside, the
// append says where, and the append's own row is stored.
void TestHistorySharing::keptFileWithoutAResultIsSetAside()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const QString damaged = folder() + "/typing_sessions.sqlite.pending-damaged";
    QVERIFY(writeFile(damaged, "{\"kind\": \"keyloom-pending-history-result\", \"version\": 1, \"taken"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pending-damaged holds no result Keyloom can add "
                                                          "\\(not a whole result\\); it was kept aside as "));
    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
    QVERIFY(write.stored);
    QCOMPARE(write.pendingSetAside, QStringList{damaged + ".corrupt.bak"});
    QVERIFY(readFile(damaged + ".corrupt.bak").endsWith("\"taken"));
    QCOMPARE(keptFiles(folder()), QStringList());
    QCOMPARE(sessionsStored(), 2);
}

void TestHistorySharing::lockInPlaceOfTheLockFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("a link") << "link"
                            << "typing_sessions.sqlite.lock is not a regular file: ";
    QTest::newRow("a FIFO") << "fifo"
                            << "typing_sessions.sqlite.lock is not a regular file: ";
    QTest::newRow("a folder") << "folder"
                              << "typing_sessions.sqlite.lock is not a regular file: ";
    QTest::newRow("another user's lock file")
        << "another user's"
        << "typing_sessions.sqlite.lock could not be opened: Permission denied";
    QTest::newRow("another user's lock file open to all")
        << "another user's, open to all"
        << "typing_sessions.sqlite.lock belongs to another user of this computer";
    QTest::newRow("a hard link of the history") << "hard link of the history"
                                                << "typing_sessions.sqlite.lock has other names (hard links)";
    QTest::newRow("a hard link of another file")
        << "hard link of another file"
        << "typing_sessions.sqlite.lock has other names (hard links)";
}

// Anything but a lock file of ours alone where the lock belongs (in a
// folder we may write, where any process of ours could write the history)
// is never followed, written or moved, and keeps the history from being
// used unlocked: an append stores nothing and a read shows nothing, both
// saying that the lock is blocked and why; what a link leads to, and a
// file the lock's name is a second name of (the history itself, or any
// other), stay byte for byte as they were.
void TestHistorySharing::lockInPlaceOfTheLockFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    if (kind.startsWith("another user's") && ::geteuid() != 0)
        QSKIP("only root can leave a file of another user in a folder of this one");
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const QString lock = HistoryFileLock::lockPathFor(dbPath());
    const QString elsewhere = m_home.path() + "/elsewhere-lock";
    QVERIFY(writeFile(elsewhere, "kept"));
    QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0644) == 0);
    const QByteArray history = readFile(dbPath());
    if (kind != "another user's")
        QVERIFY(QFile::remove(lock));
    if (kind == "link")
        QVERIFY(QFile::link(elsewhere, lock));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(lock));
    else if (kind == "hard link of the history")
        QCOMPARE(::link(QFile::encodeName(dbPath()).constData(), QFile::encodeName(lock).constData()), 0);
    else if (kind == "hard link of another file")
        QCOMPARE(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(lock).constData()), 0);
    else if (kind == "another user's, open to all")
        QVERIFY(writeFile(lock, "") && ::chmod(QFile::encodeName(lock).constData(), 0666) == 0 &&
                ::chown(QFile::encodeName(lock).constData(), 65534, 65534) == 0);
    {
        // The lock file stays root's, everything else is handed to nobody.
        std::unique_ptr<AsNobody> as;
        if (kind == "another user's")
            as = std::make_unique<AsNobody>(m_home.path(), lock, 0600, true);
        const TypingHistoryWrite write =
            TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
        QVERIFY(!write.stored);
        QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::LockBlocked);
        QVERIFY2(write.failure.contains(said), qPrintable(write.failure));
        const TypingHistoryRead read =
            TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
        QVERIFY(read.lockBlocked);
        QVERIFY(!read.unreadable);
        QVERIFY(read.days.isEmpty());
        QVERIFY2(read.failure.contains(said), qPrintable(read.failure));
    }
    QCOMPARE(readFile(elsewhere), QByteArray("kept"));
    QCOMPARE(readFile(dbPath()), history);
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(elsewhere).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0644));
    QCOMPARE(QDir(folder()).entryList({"*corrupt*"}, QDir::AllEntries | QDir::System | QDir::Hidden),
             QStringList());
    if (kind == "folder")
        QDir(lock).removeRecursively();
    else
        QVERIFY(QFile::remove(lock));
}

// A lock file given a second name while a call holds it (a hard link made
// meanwhile) is no longer ours alone: the call leaves no note in it, so the
// file that name stands for keeps its bytes.
void TestHistorySharing::noteIsNotLeftInALockGivenASecondName()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const QString lock = HistoryFileLock::lockPathFor(dbPath());
    const QByteArray note = readFile(lock);
    QVERIFY(!note.isEmpty());
    const QString second = m_home.path() + "/second-name";
    {
        HistoryFileLock held(dbPath());
        QCOMPARE(held.state(), HistoryFileLock::State::Held);
        QCOMPARE(::link(QFile::encodeName(lock).constData(), QFile::encodeName(second).constData()), 0);
        held.leaveNote("another note");
    }
    QCOMPARE(readFile(second), note);
    QVERIFY(QFile::remove(second));
}

// A read moves nothing and never waits: a FIFO in the history's place stays
// where it is (the read says the history cannot be read); so does an
// unusable file beside a sound history, which the read reads past.
void TestHistorySharing::readMovesNothing()
{
    QVERIFY(QDir().mkpath(folder()));
    QCOMPARE(::mkfifo(QFile::encodeName(dbPath()).constData(), 0600), 0);
    const QStringList before = folderState(folder());
    QFuture<TypingHistoryRead> read = QtConcurrent::run(
        [] { return TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31)); });
    QDeadlineTimer deadline(60000);
    while (!read.isFinished() && !deadline.hasExpired())
        QThread::msleep(10);
    if (!read.isFinished()) {
        const int fd = ::open(QFile::encodeName(dbPath()).constData(), O_WRONLY | O_NONBLOCK);
        read.waitForFinished();
        if (fd >= 0)
            ::close(fd);
        QFAIL("a read waited on a FIFO in the history's place");
    }
    QVERIFY(read.result().unreadable);
    QCOMPARE(folderState(folder()), before);
    QVERIFY(QFile::remove(dbPath()));

    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QCOMPARE(::mkfifo(QFile::encodeName(dbPath() + "-journal").constData(), 0600), 0);
    const QStringList withFifo = folderState(folder());
    QCOMPARE(TypingSessionStore::readDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9)).days.size(), 1);
    QCOMPARE(folderState(folder()), withFifo);
}

// An append to a sound history of our own layout writes the row, not the
// history: no copy is made of it, and its pages are checked once while it
// stays as this process left it, not before every append. A later append
// opens one connection (to the history, for the row) and lists the
// history's folder and the temporary folder once each.
void TestHistorySharing::appendToOurHistoryWritesOnlyTheRow()
{
    QVERIFY(fillHistory(dbPath(), 20000));
    const qint64 size = QFileInfo(dbPath()).size();
    QVERIFY(size > 500 * 1000);
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const TypingHistoryWork before = TypingSessionStore::workDone();
    const qint64 writtenBefore = bytesWritten();
    for (int i = 0; i < 5; ++i)
        QVERIFY(
            TypingSessionStore::appendSession(2 + i, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const qint64 written = bytesWritten() - writtenBefore;
    const TypingHistoryWork after = TypingSessionStore::workDone();
    QCOMPARE(after.copiesMade, before.copiesMade);
    QCOMPARE(after.pageChecks, before.pageChecks);
    QCOMPARE(after.connections - before.connections, 5);
    QCOMPARE(after.folderListings - before.folderListings, 10);
    // A row, its two index entries and the table's row number, through the
    // write-ahead log and back: a few pages each, far below the history.
    QVERIFY2(written < size / 4, qPrintable(QString::number(written)));
    QCOMPARE(sessionsStored(), 20006);
}

// Every page of the history is checked once for a history that changed
// underneath, not each time another process of ours has written it: one
// that holds the lock says how it left the history, sound.
void TestHistorySharing::historyLeftSoundByAnotherProcessIsNotCheckedAgain()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const TypingHistoryWork before = TypingSessionStore::workDone();
    for (int round = 0; round < 2; ++round) {
        const QString failure = runWorkers({{"append", "2", QString::number(on9March(100 + 10 * round))}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(TypingSessionStore::appendSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    }
    QCOMPARE(TypingSessionStore::workDone().pageChecks, before.pageChecks);
    QCOMPARE(sessionsStored(), 7);
    // Written by something else: checked again, once.
    QVERIFY(insertRawHistoryRow(dbPath(), "2026-03-09", 30, 90));
    QVERIFY(TypingSessionStore::appendSession(3, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QVERIFY(TypingSessionStore::appendSession(4, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QCOMPARE(TypingSessionStore::workDone().pageChecks, before.pageChecks + 1);
}

QTEST_GUILESS_MAIN(TestHistorySharing)
#include "tst_history_sharing.moc"
