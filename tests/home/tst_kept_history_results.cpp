// Results kept beside the history while it could not take them: which are
// kept (whatever blocked the history, where its folder can be written), how
// they go in (oldest first, once each, a bounded number a call through one
// look and one write), and which are set aside instead, byte for byte, and
// said: those holding values no result can have.
#include "home/history_file_lock.h"
#include "home/pending_history_retry.h"
#include "home/typing_session_store.h"
#include "platform/regular_file.h"
#include "tests/home/history_sharing.h"
#include "tests/support/test_files.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TypingHistoryNotStored)

namespace {

// A kept result as the program writes one, with `changes` over a usual row.
QByteArray keptResult(qint64 takenAt, const QJsonObject &changes = {})
{
    QJsonObject object{{"kind", "keyloom-pending-history-result"},
                       {"version", 1},
                       {"taken_at_utc", double(takenAt)},
                       {"taken_date_utc", dayOf(takenAt).toString(Qt::ISODate)},
                       {"duration_sec", 60},
                       {"net_wpm", 30},
                       {"accuracy_pct", 90},
                       {"language", "English"},
                       {"mode", "offline"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool append(qint64 takenAt)
{
    return TypingSessionStore::appendSession(takenAt, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
}

// A history that cannot be used, and every name it could be moved aside to
// taken: no row goes in until one is freed.
bool blockWithEveryBackupNameTaken(const QString &history)
{
    if (!writeFile(history, QByteArray(4096, 'x')))
        return false;
    for (int number = 0; number < kKeyloomBackupNames; ++number) {
        const QString name = history + (number == 0 ? QStringLiteral(".corrupt.bak")
                                                    : QStringLiteral(".corrupt.%1.bak").arg(number));
        if (!writeFile(name, "taken"))
            return false;
    }
    return true;
}

void freeEveryBackupName(const QString &history)
{
    for (int number = 0; number < kKeyloomBackupNames; ++number)
        QFile::remove(history + (number == 0 ? QStringLiteral(".corrupt.bak")
                                             : QStringLiteral(".corrupt.%1.bak").arg(number)));
}

} // namespace

class TestKeptHistoryResults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keptResultsGoInOldestFirst();
    void keptFileStaysUntilItsRowIsStored();
    void fileSetAsideIsNeverTakenUpAgain();
    void keptValuesNoResultHasAreSetAside_data();
    void keptValuesNoResultHasAreSetAside();
    void resultNoTestGivesIsNotKept_data();
    void resultNoTestGivesIsNotKept();
    void thousandKeptResultsGoInAFewAtATime();
    void callReadsOnlyTheKeptResultsItAdds();
    void resultIsKeptWhateverBlocksTheHistory_data();
    void resultIsKeptWhateverBlocksTheHistory();
    void triesGoOnWhateverKeptTheResult();
    void folderRenamedAwayDuringTheWaitIsSaidGone();
    void partLeftByAKilledKeepIsRemoved();

private:
    QString folder() const { return m_home.path() + "/Keyloom/progress"; }
    QString dbPath() const { return folder() + "/typing_sessions.sqlite"; }
    QString kept(const QString &name) const { return dbPath() + ".pending-" + name; }
    QTemporaryDir m_home;
};

void TestKeptHistoryResults::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

void TestKeptHistoryResults::init()
{
    QVERIFY(QDir(folder()).removeRecursively());
    QVERIFY(QDir().mkpath(folder()));
}

// Kept results go in oldest first, whatever their files' names, and before
// the row of the append that adds them.
void TestKeptHistoryResults::keptResultsGoInOldestFirst()
{
    QVERIFY(append(1));
    QVERIFY(writeFile(kept("a"), keptResult(30)));
    QVERIFY(writeFile(kept("b"), keptResult(10)));
    QVERIFY(writeFile(kept("c"), keptResult(20)));
    QVERIFY(append(40));
    QCOMPARE(takenAtInOrder(dbPath()), QVector<qint64>({1, 10, 20, 30, 40}));
    QCOMPARE(keptFiles(folder()), QStringList());
}

// A kept file stays, byte for byte, while the history cannot take its row,
// and goes once its row is in.
// More than one call takes up wait too, but no call says that the rest
// follow at once while the history takes none: they wait for the next try.
void TestKeptHistoryResults::keptFileStaysUntilItsRowIsStored()
{
    QVERIFY(writeFile(kept("a"), keptResult(10)));
    QVERIFY(writeFile(kept("b"), keptResult(20)));
    for (int i = 0; i < 99; ++i)
        QVERIFY(writeFile(kept(QStringLiteral("more%1").arg(i)), keptResult(100 + i)));
    QVERIFY(blockWithEveryBackupNameTaken(dbPath()));
    const TypingHistoryPending blocked = TypingSessionStore::addPendingResults();
    QCOMPARE(blocked.added, 0);
    QCOMPARE(blocked.left, 101);
    QVERIFY(!blocked.more);
    QVERIFY(!blocked.failure.isEmpty());
    QCOMPARE(readFile(kept("a")), keptResult(10));
    QCOMPARE(readFile(kept("b")), keptResult(20));

    freeEveryBackupName(dbPath());
    const TypingHistoryPending added = TypingSessionStore::addPendingResults();
    QCOMPARE(added.added, 100);
    QCOMPARE(added.left, 1);
    QVERIFY(added.more);
    QCOMPARE(TypingSessionStore::addPendingResults().added, 1);
    QCOMPARE(takenAtInOrder(dbPath()).mid(0, 3), QVector<qint64>({10, 20, 100}));
    QCOMPARE(keptFiles(folder()), QStringList());
}

// A file set aside is never read again: neither one this store set aside
// nor one under a set-aside name that would hold a result.
void TestKeptHistoryResults::fileSetAsideIsNeverTakenUpAgain()
{
    QVERIFY(append(1));
    const QByteArray impossible = keptResult(2, {{"accuracy_pct", 150}});
    QVERIFY(writeFile(kept("x"), impossible));
    QVERIFY(writeFile(kept("y.corrupt.bak"), keptResult(3)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pending-x holds no result Keyloom can add "
                                                          "\\(accuracy_pct 150 is above 100\\)"));
    QVERIFY(append(4));
    QVERIFY(!QFileInfo::exists(kept("x")));
    for (int call = 0; call < 2; ++call) {
        const TypingHistoryWrite write =
            TypingSessionStore::writeSession(5 + call, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
        QVERIFY(write.stored);
        QCOMPARE(write.pendingSetAside, QStringList());
    }
    QCOMPARE(takenAtInOrder(dbPath()), QVector<qint64>({1, 4, 5, 6}));
    QCOMPARE(readFile(kept("x.corrupt.bak")), impossible);
    QCOMPARE(readFile(kept("y.corrupt.bak")), keptResult(3));
    QCOMPARE(QDir(folder()).entryList({"*.bak.*", "*.bak.bak"}), QStringList());
}

void TestKeptHistoryResults::keptValuesNoResultHasAreSetAside_data()
{
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("said"); // empty: a result can have these, and it goes in
    const double huge = 1e308;
    QTest::newRow("a speed past what the history reads") << QJsonObject{{"net_wpm", huge}} << "net_wpm";
    QTest::newRow("an accuracy above 100") << QJsonObject{{"accuracy_pct", 100.5}} << "accuracy_pct";
    QTest::newRow("an accuracy below what the history reads")
        << QJsonObject{{"accuracy_pct", -1e7}, {"net_wpm", -5}} << "accuracy_pct";
    QTest::newRow("a negative speed with a positive accuracy")
        << QJsonObject{{"net_wpm", -5000}, {"accuracy_pct", 90}} << "net_wpm";
    QTest::newRow("a positive speed with a negative accuracy")
        << QJsonObject{{"net_wpm", 30}, {"accuracy_pct", -300}} << "net_wpm";
    QTest::newRow("a negative duration") << QJsonObject{{"duration_sec", -1}} << "duration_sec";
    QTest::newRow("a duration past the longest test")
        << QJsonObject{{"duration_sec", 99999.0 * 60 + 1}} << "duration_sec";
    QTest::newRow("a time past what the history stores")
        << QJsonObject{{"taken_at_utc", 1e19}} << "taken_at_utc";
    QTest::newRow("a time before the first year") << QJsonObject{{"taken_at_utc", -1e12}} << "taken_at_utc";
    QTest::newRow("a time that is not whole seconds")
        << QJsonObject{{"taken_at_utc", 1.5}} << "not a whole result";
    QTest::newRow("a day that is no day")
        << QJsonObject{{"taken_date_utc", "2026-02-30"}} << "not a whole result";
    QTest::newRow("a day other than the time's")
        << QJsonObject{{"taken_date_utc", "9999-12-31"}} << "taken_date_utc";
    QTest::newRow("a speed no test reaches") << QJsonObject{{"net_wpm", 999999}} << "net_wpm";
    QTest::newRow("a language of 60,000 characters")
        << QJsonObject{{"language", QString(60000, 'e')}} << "language";
    QTest::newRow("a mode of 60,000 characters") << QJsonObject{{"mode", QString(60000, 'o')}} << "mode";
    QTest::newRow("more mistakes than strokes: speed and accuracy below 0")
        << QJsonObject{{"net_wpm", -12.5}, {"accuracy_pct", -40}} << QString();
    QTest::newRow("submitted in its first second") << QJsonObject{{"duration_sec", 0}} << QString();
    QTest::newRow("every stroke right") << QJsonObject{{"accuracy_pct", 100}} << QString();
}

// A kept file goes in only when every value is one a finished test can
// give; any other is moved aside as it is, and said with the value at
// fault, while the kept results beside it go in.
void TestKeptHistoryResults::keptValuesNoResultHasAreSetAside()
{
    QFETCH(QJsonObject, changes);
    QFETCH(QString, said);
    QVERIFY(append(1));
    const QByteArray bytes = keptResult(2, changes);
    QVERIFY(writeFile(kept("odd"), bytes));
    QVERIFY(writeFile(kept("usual"), keptResult(3)));
    if (!said.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pending-odd holds no result Keyloom can add"));
    const TypingHistoryPending outcome = TypingSessionStore::addPendingResults();
    QCOMPARE(outcome.left, 0);
    QCOMPARE(keptFiles(folder()), QStringList());
    if (said.isEmpty()) {
        QCOMPARE(outcome.added, 2);
        QCOMPARE(takenAtInOrder(dbPath()), QVector<qint64>({1, 2, 3}));
        return;
    }
    QCOMPARE(outcome.added, 1);
    QCOMPARE(takenAtInOrder(dbPath()), QVector<qint64>({1, 3}));
    QCOMPARE(outcome.setAside, QStringList{kept("odd.corrupt.bak")});
    QCOMPARE(readFile(kept("odd.corrupt.bak")), bytes);
    QVERIFY2(outcome.failure.contains(said), qPrintable(outcome.failure));
}

void TestKeptHistoryResults::resultNoTestGivesIsNotKept_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<double>("netWpm");
    QTest::addColumn<double>("accuracy");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("mode");
    const QDate day(2026, 3, 9);
    QTest::newRow("a speed that is no number") << day << qQNaN() << 90.0 << "English"
                                               << "offline";
    QTest::newRow("a speed past what the history reads") << day << 5e7 << 90.0 << "English"
                                                         << "offline";
    QTest::newRow("an accuracy above 100") << day << 30.0 << 100.5 << "English"
                                           << "offline";
    QTest::newRow("a day that is no day") << QDate(2026, 2, 30) << 30.0 << 90.0 << "English"
                                          << "offline";
    QTest::newRow("a day other than the time's") << QDate(9999, 12, 31) << 30.0 << 90.0 << "English"
                                                 << "offline";
    QTest::newRow("a speed no test reaches") << day << 999999.0 << 90.0 << "English"
                                             << "offline";
    QTest::newRow("a language of 60,000 characters")
        << day << 30.0 << 90.0 << QString(60000, 'e') << "offline";
    QTest::newRow("a mode of 60,000 characters") << day << 30.0 << 90.0 << "English" << QString(60000, 'o');
}

// A result whose values no finished test gives is not kept beside a history
// that cannot take it (the next call would only set it aside): the append
// stores nothing and keeps nothing.
void TestKeptHistoryResults::resultNoTestGivesIsNotKept()
{
    QFETCH(QDate, day);
    QFETCH(double, netWpm);
    QFETCH(double, accuracy);
    QFETCH(QString, language);
    QFETCH(QString, mode);
    QVERIFY(append(1));
    HeldLock other(dbPath());
    QVERIFY(other.held);
    HistoryFileLock::setLongestWait(std::chrono::milliseconds(0));
    const TypingHistoryWrite write = TypingSessionStore::writeSession(
        QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC).toSecsSinceEpoch(), day, 60, netWpm, accuracy,
        language, mode);
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    QVERIFY(!write.stored);
    QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::Busy);
    QVERIFY(!write.pending);
    QCOMPARE(write.keptWaiting, 0);
    QCOMPARE(keptFiles(folder()), QStringList());
}

// A thousand kept results go in a bounded number a call, each call through
// one look at the history and one write, so that the lock is held briefly
// and the rest follow; in the end each is in once, oldest first. So do
// files that hold no result: set aside a bounded number a call, the rest
// following.
void TestKeptHistoryResults::thousandKeptResultsGoInAFewAtATime()
{
    QVERIFY(append(0));
    for (int i = 1; i <= 1000; ++i)
        QVERIFY(writeFile(kept(QString::number(i * 7919 % 1009)), keptResult(i)));
    const TypingHistoryWork before = TypingSessionStore::workDone();
    const TypingHistoryPending first = TypingSessionStore::addPendingResults();
    const TypingHistoryWork after = TypingSessionStore::workDone();
    QCOMPARE(first.added, 100); // the README's "at most 100 a call"
    QCOMPARE(first.left, 1000 - first.added);
    QVERIFY(first.more);
    QCOMPARE(after.looks - before.looks, 1);
    QCOMPARE(after.writes - before.writes, 1);
    int calls = 1;
    for (TypingHistoryPending next = first; next.more && calls < 1000; ++calls) {
        next = TypingSessionStore::addPendingResults();
        QVERIFY(next.added <= first.added);
    }
    QVector<qint64> expected;
    for (int i = 0; i <= 1000; ++i)
        expected << i;
    QCOMPARE(takenAtInOrder(dbPath()), expected);
    QCOMPARE(keptFiles(folder()), QStringList());

    for (int i = 0; i < 300; ++i)
        QVERIFY(writeFile(kept(QStringLiteral("empty%1").arg(i)), QByteArray()));
    for (int i = 0; i < 300; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("empty\\d+ holds no result Keyloom can add"));
    QStringList setAside;
    for (TypingHistoryPending next; setAside.size() < 300 && calls < 2000; ++calls) {
        next = TypingSessionStore::addPendingResults();
        QVERIFY(next.setAside.size() <= first.added);
        setAside += next.setAside;
        if (!next.more)
            break;
    }
    QCOMPARE(setAside.size(), 300);
    QCOMPARE(keptFiles(folder()), QStringList());
    QCOMPARE(takenAtInOrder(dbPath()), expected);
}

// Results kept by the store go in oldest first, and a call reads only the
// kept results it adds (their names carry the time), not every one that
// waits; a second connection to the history is never opened for them.
void TestKeptHistoryResults::callReadsOnlyTheKeptResultsItAdds()
{
    QVERIFY(append(1));
    {
        HeldLock other(dbPath());
        QVERIFY(other.held);
        HistoryFileLock::setLongestWait(std::chrono::milliseconds(0));
        for (int i = 250; i > 0; --i) {
            const qint64 at = on9March(i);
            QVERIFY(
                TypingSessionStore::writeSession(at, dayOf(at), 60, 30, 90, "English", "offline").pending);
        }
        HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    }
    const TypingHistoryWork before = TypingSessionStore::workDone();
    const TypingHistoryPending first = TypingSessionStore::addPendingResults();
    const TypingHistoryWork after = TypingSessionStore::workDone();
    QCOMPARE(first.added, 100);
    QCOMPARE(first.left, 150);
    QCOMPARE(after.keptFilesRead - before.keptFilesRead, 100);
    QCOMPARE(after.connections - before.connections, 1);
    while (TypingSessionStore::addPendingResults().more) {
    }
    QVector<qint64> expected{1};
    for (int i = 1; i <= 250; ++i)
        expected << on9March(i);
    QCOMPARE(takenAtInOrder(dbPath()), expected);
    QCOMPARE(keptFiles(folder()), QStringList());
}

void TestKeptHistoryResults::resultIsKeptWhateverBlocksTheHistory_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<TypingHistoryNotStored>("because");
    QTest::newRow("a folder at the lock's name")
        << "folder at the lock" << TypingHistoryNotStored::LockBlocked;
    QTest::newRow("a hard link at the lock's name")
        << "hard link at the lock" << TypingHistoryNotStored::LockBlocked;
    QTest::newRow("every backup name of a damaged history taken")
        << "backup names taken" << TypingHistoryNotStored::BackupNamesTaken;
}

// Wherever the history's folder can be written, a result the history cannot
// take now is kept beside it, whatever the cause, and the append says which;
// once the cause is gone, the next call adds it.
void TestKeptHistoryResults::resultIsKeptWhateverBlocksTheHistory()
{
    QFETCH(QString, blocker);
    QFETCH(TypingHistoryNotStored, because);
    const QString lock = HistoryFileLock::lockPathFor(dbPath());
    const QString elsewhere = m_home.path() + "/elsewhere";
    QVERIFY(writeFile(elsewhere, "kept"));
    if (blocker == "folder at the lock")
        QVERIFY(QDir().mkpath(lock));
    else if (blocker == "hard link at the lock")
        QCOMPARE(::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(lock).constData()), 0);
    else
        QVERIFY(blockWithEveryBackupNameTaken(dbPath()));

    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(7, dayOf(7), 60, 30, 90, "English", "offline");
    QVERIFY(!write.stored);
    QCOMPARE(write.notStoredBecause, because);
    QVERIFY(write.pending);
    QCOMPARE(write.keptWaiting, 1);
    QCOMPARE(keptFiles(folder()).size(), 1);

    if (blocker == "backup names taken")
        freeEveryBackupName(dbPath());
    else
        QVERIFY(QFileInfo(lock).isDir() ? QDir(lock).removeRecursively() : QFile::remove(lock));
    const TypingHistoryPending added = TypingSessionStore::addPendingResults();
    QCOMPARE(added.added, 1);
    QCOMPARE(takenAtInOrder(dbPath()), QVector<qint64>({7}));
    QCOMPARE(keptFiles(folder()), QStringList());
    QCOMPARE(readFile(elsewhere), QByteArray("kept"));
}

// The background tries go on after their interval while a result stays
// kept, whatever kept it (here every backup name of a damaged history
// taken; before, only a busy history or a blocked lock kept them going),
// and add it once the history can take it, with no call of the program's
// meanwhile. A kept file that held no result, set aside by the first try,
// is said at once, not only once the tries stop.
void TestKeptHistoryResults::triesGoOnWhateverKeptTheResult()
{
    QVERIFY(blockWithEveryBackupNameTaken(dbPath()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pending-junk holds no result Keyloom can add"));
    PendingHistoryRetry::setInterval(std::chrono::milliseconds(50));
    const auto intervalBack = qScopeGuard([] { PendingHistoryRetry::setInterval(std::chrono::seconds(10)); });
    PendingHistoryRetry retry;
    QSignalSpy tried(&retry, &PendingHistoryRetry::tried);
    QSignalSpy said(&retry, &PendingHistoryRetry::filesSetAside);
    const qint64 at = on9March(5);
    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(at, dayOf(at), 60, 30, 90, "English", "offline");
    QVERIFY(write.pending);
    QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::BackupNamesTaken);
    QVERIFY(writeFile(kept("junk"), "junk"));
    retry.tryNow();
    QVERIFY(tried.wait(30000));
    QCOMPARE(tried.first().first().value<TypingHistoryPending>().left, 1);
    QVERIFY(retry.isActive());
    QCOMPARE(said.count(), 1);
    QCOMPARE(said.first().first().toStringList(), QStringList{kept("junk.corrupt.bak")});
    freeEveryBackupName(dbPath());
    QTRY_COMPARE_WITH_TIMEOUT(keptFiles(folder()), QStringList(), 30000);
    QCOMPARE(takenAtInOrder(dbPath()), QVector<qint64>({at}));
}

// The history's folder renamed away while an append waits for the lock: the
// append says that the folder is gone (not that it is read-only), keeps
// nothing in a folder that is not there, and leaves the moved history as it
// was.
void TestKeptHistoryResults::folderRenamedAwayDuringTheWaitIsSaidGone()
{
    QVERIFY(append(1));
    const QByteArray history = readFile(dbPath());
    const QString moved = folder() + "-moved";
    QFuture<TypingHistoryWrite> write;
    {
        HeldLock other(dbPath());
        QVERIFY(other.held);
        write = QtConcurrent::run([] {
            return TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
        });
        QTRY_COMPARE_WITH_TIMEOUT(waitersForLock(dbPath()), 1, 60000);
        QVERIFY(QDir().rename(folder(), moved));
    }
    const TypingHistoryWrite result = write.result();
    QVERIFY(!result.stored);
    QVERIFY(!result.pending);
    QCOMPARE(result.notStoredBecause, TypingHistoryNotStored::FolderMissing);
    QVERIFY2(result.failure.contains("No such file or directory"), qPrintable(result.failure));
    QVERIFY(!QFileInfo::exists(folder()));
    QCOMPARE(readFile(moved + "/typing_sessions.sqlite"), history);
    QVERIFY(QDir(moved).removeRecursively());
}

// What a run killed while it kept a result left (the part written before
// it is renamed into place) is removed by the next start's call; a part
// another copy still writes (it holds it locked) stays.
void TestKeptHistoryResults::partLeftByAKilledKeepIsRemoved()
{
    const QString left = folder() + "/.typing_sessions.sqlite.pending-left.part";
    const QString written = folder() + "/.typing_sessions.sqlite.pending-written.part";
    QVERIFY(writeFile(left, keptResult(1).left(20)));
    QVERIFY(writeFile(written, keptResult(2).left(20)));
    const int writer = ::open(QFile::encodeName(written).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(writer >= 0);
    QCOMPARE(::flock(writer, LOCK_EX), 0);
    const TypingHistoryPending outcome = TypingSessionStore::addPendingResults();
    QCOMPARE(outcome.added + outcome.left, 0);
    QVERIFY(!QFileInfo::exists(left));
    QCOMPARE(readFile(written), keptResult(2).left(20));
    ::close(writer);
    QVERIFY(append(3));
    QVERIFY(!QFileInfo::exists(written));
    QCOMPARE(takenAtInOrder(dbPath()), QVector<qint64>({3}));
}

QTEST_GUILESS_MAIN(TestKeptHistoryResults)
#include "tst_kept_history_results.moc"
