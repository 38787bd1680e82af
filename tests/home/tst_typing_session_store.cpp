// The session history against a real SQLite file: the exact schema, daily
// aggregates, concurrent appends, files that are not ours to touch, and a
// history or SQLite's files beside it replaced by what cannot be used.
#include "home/typing_session_store.h"
#include "platform/regular_file.h"
#include "tests/home/history_folder_state.h"
#include "tests/support/history_as_nobody.h"
#include "tests/support/history_rows.h"
#include "tests/support/test_files.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <fcntl.h>
#include <limits>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TypingHistorySetAside)
Q_DECLARE_METATYPE(TypingHistoryNotStored)

namespace {

// A database at the path made by the statements given.
bool makeDatabase(const QString &path, const QStringList &statements)
{
    bool made = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "made");
        db.setDatabaseName(path);
        made = db.open();
        QSqlQuery query(db);
        for (const QString &statement : statements)
            made = made && query.exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase("made");
    return made;
}

// Our table's columns, for tables made to differ from it.
const QString kOurColumns = QStringLiteral(
    "id INTEGER PRIMARY KEY AUTOINCREMENT, taken_at_utc INTEGER NOT NULL, taken_date_utc TEXT NOT NULL, "
    "duration_sec REAL NOT NULL, language TEXT NOT NULL, mode TEXT NOT NULL, net_wpm REAL NOT NULL, "
    "accuracy_pct REAL NOT NULL");
const QString kOurRow = QStringLiteral(
    "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, language, mode, net_wpm, "
    "accuracy_pct) VALUES (1, '2026-03-01', 60, 'English', 'offline', 20, 40)");

// A history whose file runs on past its last page (sparse, so it takes no
// room): SQLite reads only the pages its header counts, and the file is
// larger than any private copy may be.
bool growPastCopyLimit(const QString &history)
{
    return QFile::resize(history, 257 * 1024 * 1024);
}

// The first and last bytes and the size of a file too large to read whole.
QByteArray fileSignature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray signature = file.read(1 << 20);
    file.seek(qMax<qint64>(0, file.size() - (1 << 20)));
    return signature + file.read(1 << 20) + QByteArray::number(file.size());
}

} // namespace

class TestTypingSessionStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void readBeforeAnyAppendCreatesNothing();
    void badRangesGiveNothing();
    void schemaIsExact();
    void oneDayAggregatesItsSessions();
    void onlyWholeDatesAndSaneValuesAreCounted_data();
    void onlyWholeDatesAndSaneValuesAreCounted();
    void twoThreadsAppendAtOnce();
    void foreignDatabaseIsSetAsideUntouched_data();
    void foreignDatabaseIsSetAsideUntouched();
    void killedWriteIsRecovered_data();
    void killedWriteIsRecovered();
    void unusableHistoryIsSetAside_data();
    void unusableHistoryIsSetAside();
    void unusableCompanionIsSetAside_data();
    void unusableCompanionIsSetAside();
    void earlierSetAsideHistoriesAreNeverDestroyed_data();
    void earlierSetAsideHistoriesAreNeverDestroyed();
    void historyThatCannotBeReachedIsNotEmpty();
    void lockedDatabaseIsLeftAsItWas();
    void tableNotOursIsSetAside_data();
    void tableNotOursIsSetAside();
    void resultOurHistoryRefusesKeepsTheHistory();
    void historyThatCannotBeWrittenIsReadAndKept_data();
    void historyThatCannotBeWrittenIsReadAndKept();
    void everyBackupNameTakenIsTold();
    void walHistoryIsReadWithoutWritingIt_data();
    void walHistoryIsReadWithoutWritingIt();
    void historyTooLargeToCopy_data();
    void historyTooLargeToCopy();
    void copiesLeftByKilledRunsAreRemoved_data();
    void copiesLeftByKilledRunsAreRemoved();
    void folderThatCannotBeWrittenWithoutHistory();

private:
    QString folder() const { return m_home.path() + "/Keyloom/progress"; }
    QString dbPath() const { return folder() + "/typing_sessions.sqlite"; }
    QTemporaryDir m_home;
};

void TestTypingSessionStore::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

void TestTypingSessionStore::init()
{
    QDir(folder()).removeRecursively();
}

void TestTypingSessionStore::readBeforeAnyAppendCreatesNothing()
{
    QVERIFY(TypingSessionStore::loadDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31)).isEmpty());
    QVERIFY(QDir(folder()).exists());
    QVERIFY(!QFile::exists(dbPath()));
}

void TestTypingSessionStore::badRangesGiveNothing()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QVERIFY(TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 10), QDate(2026, 3, 9)).isEmpty());
    QVERIFY(TypingSessionStore::loadDailyAggregates(QDate(), QDate(2026, 3, 9)).isEmpty());
    QCOMPARE(TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9)).size(), 1);
}

void TestTypingSessionStore::schemaIsExact()
{
    QVERIFY(TypingSessionStore::appendSession(1773000000, QDate(2026, 3, 8), 600, 41.5, 96.25, "Hindi",
                                              "online_live"));
    // Appending again re-runs the schema statements without losing rows.
    QVERIFY(
        TypingSessionStore::appendSession(1773000100, QDate(2026, 3, 8), 300, 20, 80, "English", "offline"));

    QStringList schema;
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "schema_check");
        db.setDatabaseName(dbPath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        while (query.next())
            schema << query.value(0).toString() + "|" + query.value(1).toString() + "|" +
                          query.value(2).toString();
        QVERIFY(query.exec("PRAGMA journal_mode"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(query.exec("SELECT id, taken_at_utc, taken_date_utc, duration_sec, language, mode, net_wpm, "
                           "accuracy_pct, typeof(taken_at_utc) FROM typing_session ORDER BY id"));
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < 9; ++i)
                row << query.value(i);
            rows << row;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("schema_check");

    QCOMPARE(schema,
             QStringList(
                 {"table|typing_session|CREATE TABLE typing_session ( id INTEGER PRIMARY KEY AUTOINCREMENT, "
                  "taken_at_utc INTEGER NOT NULL, taken_date_utc TEXT NOT NULL, duration_sec REAL NOT NULL, "
                  "language TEXT NOT NULL, mode TEXT NOT NULL, net_wpm REAL NOT NULL, accuracy_pct REAL NOT "
                  "NULL)",
                  "index|idx_typing_session_taken_date|CREATE INDEX idx_typing_session_taken_date ON "
                  "typing_session(taken_date_utc)",
                  "index|idx_typing_session_taken_at|CREATE INDEX idx_typing_session_taken_at ON "
                  "typing_session(taken_at_utc)"}));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], QVariantList({1, 1773000000LL, "2026-03-08", 600.0, "Hindi", "online_live", 41.5, 96.25,
                                    "integer"}));
}

void TestTypingSessionStore::oneDayAggregatesItsSessions()
{
    QVERIFY(TypingSessionStore::appendSession(100, QDate(2026, 3, 9), 600, 30, 90, "English", "offline"));
    QVERIFY(TypingSessionStore::appendSession(200, QDate(2026, 3, 9), 300, 40, 95, "Hindi", "offline"));
    QVERIFY(TypingSessionStore::appendSession(300, QDate(2026, 3, 11), 300, 50, 99, "English", "offline"));
    QVERIFY(TypingSessionStore::appendSession(400, QDate(2026, 3, 12), 300, 60, 99, "English", "offline"));

    const QVector<TypingDailyAggregate> days =
        TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 11));
    QCOMPARE(days.size(), 2);
    QCOMPARE(days[0].date, QDate(2026, 3, 9));
    QCOMPARE(days[0].sessionCount, 2);
    QCOMPARE(days[0].avgNetWpm, 35.0);
    QCOMPARE(days[0].avgAccuracy, 92.5);
    QCOMPARE(days[1].date, QDate(2026, 3, 11));
    QCOMPARE(days[1].sessionCount, 1);
}

void TestTypingSessionStore::onlyWholeDatesAndSaneValuesAreCounted_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("date");
    QTest::addColumn<QVariant>("netWpm");
    QTest::addColumn<QVariant>("accuracy");
    QTest::addColumn<bool>("counted");
    QTest::newRow("a result") << "2026-03-09" << QVariant(50.0) << QVariant(100.0) << true;
    QTest::newRow("whole numbers") << "2026-03-09" << QVariant(50) << QVariant(100) << true;
    QTest::newRow("many mistakes, below zero") << "2026-03-09" << QVariant(-1e6) << QVariant(-1e6) << true;
    QTest::newRow("a held key, scored over 0.01 minutes")
        << "2026-03-09" << QVariant(1e6) << QVariant(100.0) << true;
    QTest::newRow("beyond any result") << "2026-03-09" << QVariant(1e6 + 0.5) << QVariant(100.0) << false;
    QTest::newRow("speed 1e308") << "2026-03-09" << QVariant(1e308) << QVariant(95.0) << false;
    QTest::newRow("speed +inf") << "2026-03-09" << QVariant(inf) << QVariant(95.0) << false;
    QTest::newRow("speed -inf") << "2026-03-09" << QVariant(-inf) << QVariant(95.0) << false;
    QTest::newRow("speed as words") << "2026-03-09" << QVariant("fast") << QVariant(95.0) << false;
    QTest::newRow("accuracy 1e308") << "2026-03-09" << QVariant(30.0) << QVariant(1e308) << false;
    QTest::newRow("accuracy +inf") << "2026-03-09" << QVariant(30.0) << QVariant(inf) << false;
    QTest::newRow("accuracy -1e308") << "2026-03-09" << QVariant(30.0) << QVariant(-1e308) << false;
    QTest::newRow("a date followed by junk")
        << "2026-03-09junk" << QVariant(50.0) << QVariant(100.0) << false;
    QTest::newRow("a date and a time") << "2026-03-09T10:00:00" << QVariant(50.0) << QVariant(100.0) << false;
    QTest::newRow("a day without its nought") << "2026-03-9" << QVariant(50.0) << QVariant(100.0) << false;
    QTest::newRow("no such day") << "2026-02-30" << QVariant(50.0) << QVariant(100.0) << false;
}

// A row the reader cannot read (a date that is not a whole day, a value that
// is no number, not finite, or beyond any result) is left out: no day of its
// own, and not in the count or the averages of its day.
void TestTypingSessionStore::onlyWholeDatesAndSaneValuesAreCounted()
{
    QFETCH(QString, date);
    QFETCH(QVariant, netWpm);
    QFETCH(QVariant, accuracy);
    QFETCH(bool, counted);
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QVERIFY(insertRawHistoryRow(dbPath(), date, netWpm, accuracy));

    const TypingHistoryRead read =
        TypingSessionStore::readDailyAggregates(QDate(2026, 2, 1), QDate(2026, 3, 31));
    QVERIFY(!read.unreadable);
    QCOMPARE(read.days.size(), 1);
    const TypingDailyAggregate &day = read.days.first();
    QCOMPARE(day.date, QDate(2026, 3, 9));
    QCOMPARE(day.sessionCount, counted ? 2 : 1);
    QCOMPARE(day.avgNetWpm, counted ? (30 + netWpm.toDouble()) / 2 : 30.0);
    QCOMPARE(day.avgAccuracy, counted ? (90 + accuracy.toDouble()) / 2 : 90.0);
}

void TestTypingSessionStore::twoThreadsAppendAtOnce()
{
    const auto appendMany = [](int base) {
        int stored = 0;
        for (int i = 0; i < 15; ++i)
            stored += TypingSessionStore::appendSession(base + i, QDate(2026, 4, 1), 60, 30, 90, "English",
                                                        "offline");
        return stored;
    };
    QFuture<int> a = QtConcurrent::run(appendMany, 0);
    QFuture<int> b = QtConcurrent::run(appendMany, 1000);
    QCOMPARE(a.result() + b.result(), 30);
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 4, 1), QDate(2026, 4, 1));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].sessionCount, 30);
}

void TestTypingSessionStore::foreignDatabaseIsSetAsideUntouched_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<bool>("copiedWhileOpen"); // with the files SQLite keeps beside it
    QTest::newRow("rollback journal") << "DELETE" << false;
    QTest::newRow("write-ahead log") << "WAL" << false;
    QTest::newRow("rollback journal, copied mid-write") << "DELETE" << true;
    QTest::newRow("write-ahead log, copied while open") << "WAL" << true;
}

// Another program's database at the history's path, whatever its journal
// mode and whatever lies beside it, is never written: not switched to WAL,
// not given our table, no file made beside it. A read says it cannot be
// read and leaves it; an append moves it aside byte for byte, with the files
// beside it, and a fresh history keeps the result.
void TestTypingSessionStore::foreignDatabaseIsSetAsideUntouched()
{
    QFETCH(QString, journalMode);
    QFETCH(bool, copiedWhileOpen);
    const QString other = m_home.path() + "/other/notes.sqlite";
    QDir(QFileInfo(other).path()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()) && QDir().mkpath(QFileInfo(other).path()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        db.setDatabaseName(other);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode=" + journalMode));
        QVERIFY(query.exec("PRAGMA cache_size=1")); // a long write reaches the file before its commit
        QVERIFY(query.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
        QVERIFY(query.exec("INSERT INTO notes (text) VALUES ('my own row')"));
        if (copiedWhileOpen) {
            QVERIFY(query.exec("BEGIN"));
            for (int i = 0; i < 300; ++i)
                QVERIFY(query.exec("INSERT INTO notes (text) VALUES ('" + QString(200, 'n') + "')"));
            for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
                if (QFileInfo::exists(other + suffix))
                    QVERIFY(writeFile(dbPath() + suffix, readFile(other + suffix)));
            }
            QVERIFY(query.exec("ROLLBACK"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    if (!copiedWhileOpen)
        QVERIFY(writeFile(dbPath(), readFile(other)));
    const QStringList before = folderState(folder());
    QCOMPARE(before.size(), copiedWhileOpen ? (journalMode == "WAL" ? 3 : 2) : 1);

    const TypingHistoryRead read =
        TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QVERIFY(read.days.isEmpty());
    QVERIFY(read.unreadable);
    QCOMPARE(folderState(folder()), before);

    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
    QVERIFY(write.stored);
    QCOMPARE(write.setAsideAs, dbPath() + ".corrupt.bak");
    QCOMPARE(write.setAsideBecause, TypingHistorySetAside::AnotherProgramsDatabase);
    QStringList setAside;
    for (QString entry : before)
        setAside << entry.replace(QRegularExpression("^typing_sessions.sqlite"),
                                  "typing_sessions.sqlite.corrupt.bak");
    QStringList after = folderState(folder()).filter(".corrupt.bak");
    after.sort();
    setAside.sort();
    QCOMPARE(after, setAside);
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].sessionCount, 1);
}

void TestTypingSessionStore::killedWriteIsRecovered_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<bool>("large"); // past the largest private copy
    QTest::newRow("committed, only in the write-ahead log") << "WAL" << false;
    QTest::newRow("not committed, the file half written") << "DELETE" << false;
    QTest::newRow("not committed, the file half written, past 256 MiB") << "DELETE" << true;
}

// A write killed half way leaves the history with the file SQLite recovers
// it from: the write-ahead log that holds a committed row, or the rollback
// journal that undoes a write not committed. That file is kept, so a read
// shows every committed row without changing a byte, and the next append
// finds them and adds its own; nothing is set aside, whatever the size.
void TestTypingSessionStore::killedWriteIsRecovered()
{
    QFETCH(QString, journalMode);
    QFETCH(bool, large);
    for (int i = 0; i < 3; ++i)
        QVERIFY(TypingSessionStore::appendSession(i, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    // The killed process: its files as they stood while it wrote.
    const QString killed = m_home.path() + "/killed/typing_sessions.sqlite";
    QDir(QFileInfo(killed).path()).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(killed).path()));
    QVERIFY(writeFile(killed, readFile(dbPath())));
    const bool wal = journalMode == "WAL";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "killed");
        db.setDatabaseName(killed);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA journal_mode=" + journalMode));
        QVERIFY(query.exec("PRAGMA cache_size=1"));
        QVERIFY(query.exec("PRAGMA wal_autocheckpoint=0"));
        if (wal) {
            QVERIFY(query.exec("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                               "language, mode, net_wpm, accuracy_pct) VALUES (9, '2026-03-09', 60, "
                               "'English', 'offline', 30, 90)"));
        } else {
            QVERIFY(query.exec("BEGIN"));
            for (int i = 0; i < 400; ++i)
                QVERIFY(query.exec("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                                   "language, mode, net_wpm, accuracy_pct) VALUES (9, '2026-03-09', 60, '" +
                                   QString(300, 'x') + "', 'offline', 30, 90)"));
        }
        const QString companion = killed + (wal ? "-wal" : "-journal");
        QVERIFY(QFileInfo(companion).size() > 0);
        for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
            QFile::remove(dbPath() + suffix);
            if (QFileInfo::exists(killed + suffix))
                QVERIFY(writeFile(dbPath() + suffix, readFile(killed + suffix)));
        }
        if (!wal)
            QVERIFY(query.exec("ROLLBACK"));
        db.close();
    }
    // Torn where the journal holds the page as it was (the table's first,
    // split by the write): as it stands, damaged.
    if (!wal) {
        QFile torn(dbPath());
        QVERIFY(torn.open(QIODevice::ReadWrite) && torn.seek(4096));
        QCOMPARE(torn.write(QByteArray(4096, '\x5a')), qint64(4096));
    }
    QSqlDatabase::removeDatabase("killed");
    // Sparse: a history that large costs no room. SQLite's rollback cuts it
    // back to the size the journal recorded.
    if (large)
        QVERIFY(growPastCopyLimit(dbPath()));

    const QByteArray before = fileSignature(dbPath()) + fileSignature(dbPath() + "-journal");
    const TypingHistoryRead read =
        TypingSessionStore::readDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
    QVERIFY(!read.unreadable);
    QCOMPARE(read.days.size(), 1);
    QCOMPARE(read.days[0].sessionCount, wal ? 4 : 3);
    QCOMPARE(fileSignature(dbPath()) + fileSignature(dbPath() + "-journal"), before);
    // Judged once while it stays so: a read again copies it once, to read
    // it, and checks no page.
    const TypingHistoryWork judged = TypingSessionStore::workDone();
    QCOMPARE(TypingSessionStore::readDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9)).days.size(), 1);
    QCOMPARE(TypingSessionStore::workDone().copiesMade, judged.copiesMade + 1);
    QCOMPARE(TypingSessionStore::workDone().pageChecks, judged.pageChecks);
    // An append in a folder this user may not write is refused before any copy.
    {
        const AsNobody as(m_home.path(), folder(), 0555);
        const TypingHistoryWork beforeAppend = TypingSessionStore::workDone();
        const TypingHistoryWrite refused =
            TypingSessionStore::writeSession(10, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
        QVERIFY(!refused.stored);
        QCOMPARE(refused.notStoredBecause, TypingHistoryNotStored::ReadOnlyFolder);
        QCOMPARE(TypingSessionStore::workDone().copiesMade, beforeAppend.copiesMade);
        QCOMPARE(TypingSessionStore::workDone().pageChecks, beforeAppend.pageChecks);
    }

    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(10, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
    QVERIFY(write.stored);
    QCOMPARE(write.setAsideAs, QString());
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].sessionCount, wal ? 5 : 4);
}

void TestTypingSessionStore::unusableHistoryIsSetAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "junk";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("no access") << "no access";
    QTest::newRow("a damaged page") << "damaged page";
    QTest::newRow("a link that leads nowhere") << "dead link";
    QTest::newRow("a link to itself") << "looping link";
}

// A history that cannot be used is moved aside, whole, as
// "typing_sessions.sqlite.corrupt.bak" with SQLite's files beside it (a link
// in its place as a link, never followed), and a fresh history takes the
// result and every later one. Reads leave it be.
void TestTypingSessionStore::unusableHistoryIsSetAside()
{
    QFETCH(QString, damage);
    QVERIFY(QDir().mkpath(folder()));
    QByteArray kept;
    const bool link = damage.endsWith("link");
    if (link) {
        kept = QFile::encodeName(damage == "dead link" ? folder() + "/gone/nothing.sqlite" : dbPath());
        QCOMPARE(::symlink(kept.constData(), QFile::encodeName(dbPath()).constData()), 0);
    } else if (damage == "damaged page") {
        // 3,000 results, then one page of random bytes in the middle of the file.
        QVERIFY(TypingSessionStore::appendSession(0, QDate(2026, 3, 1), 60, 30, 95, "English", "offline"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "filler");
            db.setDatabaseName(dbPath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("BEGIN"));
            for (int i = 1; i < 3000; ++i)
                QVERIFY(query.exec(QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, "
                                                  "duration_sec, language, mode, net_wpm, accuracy_pct) "
                                                  "VALUES (%1, '2026-03-%2', 60, 'English', 'offline', 30, "
                                                  "95)")
                                       .arg(i)
                                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))));
            QVERIFY(query.exec("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase("filler");
        kept = readFile(dbPath());
        QVERIFY(kept.size() > 12288);
        QRandomGenerator random(51);
        for (int i = 8192; i < 12288; ++i)
            kept[i] = char(random.bounded(256));
        QVERIFY(writeFile(dbPath(), kept));
    } else if (damage == "junk") {
        kept = "These are not the rows of a history.\n" + QByteArray(5000, 'x');
        QVERIFY(writeFile(dbPath(), kept));
    } else if (damage == "truncated") {
        for (int i = 0; i < 200; ++i)
            QVERIFY(TypingSessionStore::appendSession(i, QDate(2026, 3, 1).addDays(i % 20), 60, 30, 95,
                                                      "English", "offline"));
        QVERIFY(QFileInfo(dbPath()).size() > 8192);
        QVERIFY(QFile::resize(dbPath(), 8192));
        kept = readFile(dbPath());
        // A leftover of the damaged history goes aside with it.
        QVERIFY(writeFile(dbPath() + "-wal", "leftover"));
    } else if (damage == "folder") {
        QVERIFY(QDir().mkpath(dbPath() + "/inside"));
    } else {
        QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
        kept = readFile(dbPath());
    }
    const QStringList before = folderState(folder());
    QVERIFY(TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31)).unreadable ||
            damage == "no access");
    QCOMPARE(folderState(folder()), before);

    {
        std::unique_ptr<AsNobody> access;
        if (damage == "no access")
            access = std::make_unique<AsNobody>(m_home.path(), dbPath(), 0);
        const TypingHistoryWrite first =
            TypingSessionStore::writeSession(10, QDate(2026, 5, 1), 60, 30, 90, "English", "offline");
        QVERIFY(first.stored);
        QCOMPARE(first.setAsideAs, dbPath() + ".corrupt.bak");
        QCOMPARE(first.setAsideBecause,
                 link ? TypingHistorySetAside::BrokenLink : TypingHistorySetAside::Unreadable);
        // Said once: the next result goes to the fresh history.
        const TypingHistoryWrite second =
            TypingSessionStore::writeSession(11, QDate(2026, 5, 1), 60, 50, 100, "Hindi", "offline");
        QVERIFY(second.stored);
        QCOMPARE(second.setAsideAs, QString());
    }
    const QString backup = dbPath() + ".corrupt.bak";
    if (damage == "folder") {
        QVERIFY(QFileInfo::exists(backup + "/inside"));
    } else if (link) {
        char target[4096] = {};
        QVERIFY(::readlink(QFile::encodeName(backup).constData(), target, sizeof target - 1) > 0);
        QCOMPARE(QByteArray(target), kept);
        QVERIFY(!QFileInfo::exists(folder() + "/gone"));
    } else {
        QVERIFY(QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readFile(backup), kept);
    }
    if (damage == "truncated")
        QCOMPARE(readFile(dbPath() + ".corrupt.bak-wal"), QByteArray("leftover"));
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].date, QDate(2026, 5, 1));
    QCOMPARE(days[0].sessionCount, 2);
    QCOMPARE(days[0].avgNetWpm, 40.0);
}

void TestTypingSessionStore::earlierSetAsideHistoriesAreNeverDestroyed_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"files", "folders", "empty folders", "links"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// However many histories were set aside before, and whatever their names now
// hold, none is overwritten or removed: a damaged history goes to the next
// free number, and a fresh history takes the result.
void TestTypingSessionStore::earlierSetAsideHistoriesAreNeverDestroyed()
{
    QFETCH(QString, kind);
    const auto earlierName = [this](int number) {
        return dbPath() +
               (number == 0 ? QStringLiteral(".corrupt.bak") : QStringLiteral(".corrupt.%1.bak").arg(number));
    };
    QVERIFY(QDir().mkpath(folder()));
    for (int number = 0; number < 10; ++number) {
        const QString name = earlierName(number);
        if (kind == "files")
            QVERIFY(writeFile(name, "earlier history " + QByteArray::number(number)));
        else if (kind == "folders")
            QVERIFY(writeFile(name + "/kept", QByteArray::number(number)));
        else if (kind == "empty folders")
            QVERIFY(QDir().mkpath(name));
        else
            QVERIFY(QFile::link(folder() + "/elsewhere" + QString::number(number), name));
    }
    // Every earlier name with what it holds (a folder's contents too).
    const auto earlierState = [&] {
        QStringList state = folderState(folder()).filter(
            QRegularExpression("^typing_sessions\\.sqlite\\.corrupt(\\.\\d)?\\.bak "));
        for (int number = 0; number < 10; ++number)
            state << folderState(earlierName(number));
        return state;
    };
    const QStringList before = earlierState();
    QCOMPARE(before.size(), kind == "folders" ? 20 : 10);

    for (int round = 10; round < 12; ++round) {
        const QByteArray damaged =
            "not a history, round " + QByteArray::number(round) + QByteArray(5000, 'x');
        QVERIFY(writeFile(dbPath(), damaged));
        const TypingHistoryWrite write =
            TypingSessionStore::writeSession(round, QDate(2026, 5, 1), 60, 30, 90, "English", "offline");
        QVERIFY(write.stored);
        QCOMPARE(write.setAsideAs, dbPath() + QStringLiteral(".corrupt.%1.bak").arg(round));
        QCOMPARE(readFile(write.setAsideAs), damaged);
        const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 5, 1), QDate(2026, 5, 1));
        QCOMPARE(days.size(), 1);
        QCOMPARE(days[0].sessionCount, 1);
    }
    QCOMPARE(earlierState(), before);
}

void TestTypingSessionStore::unusableCompanionIsSetAside_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("kind");
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        for (const char *kind : {"fifo", "link", "folder", "no access", "junk"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(suffix, kind))) << suffix << kind;
    }
    QTest::newRow("-journal link to /dev/zero") << "-journal"
                                                << "zero";
}

// SQLite keeps a journal, a write-ahead log and its index beside the history.
// One that SQLite cannot use (a FIFO, a link, a folder, a file without
// access) is read past by a read, which moves nothing, and moved aside by an
// append before the history is opened: nothing waits on a FIFO, the earlier
// results stay, and the next result is kept. Junk in a regular file SQLite throws away itself.
void TestTypingSessionStore::unusableCompanionIsSetAside()
{
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const QString companion = dbPath() + suffix;
    const QByteArray path = QFile::encodeName(companion);
    const auto damage = [&] {
        QFile::remove(companion + ".corrupt.bak");
        QDir(companion + ".corrupt.bak").removeRecursively();
        if (kind == "fifo")
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else if (kind == "link")
            QVERIFY(writeFile(folder() + "/elsewhere", QByteArray(100, 'e')) &&
                    QFile::link(folder() + "/elsewhere", companion));
        else if (kind == "zero")
            QVERIFY(QFile::link("/dev/zero", companion));
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(companion + "/inside"));
        else
            QVERIFY(writeFile(companion, QByteArray(40000, 'Z')));
    };
    // Runs one store call, and never waits for ever: after a minute (far
    // beyond any call's work) a writer opens the FIFO, which lets a reader
    // that waits on it go.
    const auto finishes = [&](auto call) {
        QFuture<void> future = QtConcurrent::run(call);
        QDeadlineTimer deadline(60000);
        while (!future.isFinished() && !deadline.hasExpired())
            QThread::msleep(10);
        const bool finished = future.isFinished();
        if (!finished) {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            future.waitForFinished();
            if (fd >= 0)
                ::close(fd);
        }
        return finished;
    };

    damage();
    QVector<TypingDailyAggregate> days;
    {
        std::unique_ptr<AsNobody> access;
        if (kind == "no access")
            access = std::make_unique<AsNobody>(m_home.path(), companion, 0);
        QVERIFY2(finishes([&] {
                     days = TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
                 }),
                 "a read waited on a file beside the history");
    }
    QCOMPARE(days.size(), 1);
    // A read moves nothing: the file stays beside the history for the append.
    QVERIFY(!QFileInfo::exists(companion + ".corrupt.bak") &&
            !QFileInfo(companion + ".corrupt.bak").isSymLink());
    struct stat st
    {
    };
    QCOMPARE(::lstat(path.constData(), &st), 0);
    TypingHistoryWrite write;
    {
        std::unique_ptr<AsNobody> access;
        if (kind == "no access")
            access = std::make_unique<AsNobody>(m_home.path(), companion, 0);
        QVERIFY2(finishes([&] {
                     write = TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 50, 100, "English",
                                                              "offline");
                 }),
                 "an append waited on a file beside the history");
    }
    QVERIFY(write.stored);
    QCOMPARE(write.setAsideAs, QString()); // the history itself stayed
    days = TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].sessionCount, 2);
    QVERIFY2(::lstat(path.constData(), &st) != 0 || (S_ISREG(st.st_mode) && (st.st_mode & 0600) == 0600),
             "an unusable file is still beside the history");
}

// A history that is there but out of reach is not an empty one: reads say it
// cannot be read, appends fail (and the caller says so).
void TestTypingSessionStore::historyThatCannotBeReachedIsNotEmpty()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const QString moved = m_home.path() + "/progress-moved";
    QVERIFY(QDir().rename(folder(), moved));
    // A file where the history's folder belongs (a folder without access
    // does the same for anyone but root).
    {
        QFile blocker(folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const TypingHistoryRead read =
        TypingSessionStore::readDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
    QVERIFY(read.unreadable);
    QVERIFY(!TypingSessionStore::appendSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QVERIFY(QFile::remove(folder()));
    QVERIFY(QDir().rename(moved, folder()));
    QCOMPARE(
        TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9)).first().sessionCount,
        1);
}

void TestTypingSessionStore::lockedDatabaseIsLeftAsItWas()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
        db.setDatabaseName(dbPath());
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(db.open());
        QSqlQuery lock(db);
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        // Another writer holds the database: the append gives up after the
        // driver's busy wait and changes nothing.
        QVERIFY(!TypingSessionStore::appendSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
        QVERIFY(lock.exec("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase("locker");
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].sessionCount, 1);
}

void TestTypingSessionStore::tableNotOursIsSetAside_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<TypingHistorySetAside>("because"); // None: the table is ours to write
    const QString ours = "CREATE TABLE typing_session (" + kOurColumns;
    QTest::newRow("other columns") << QStringList{"CREATE TABLE typing_session (id INTEGER PRIMARY KEY, "
                                                  "taken_date_utc TEXT, speed REAL)",
                                                  "INSERT INTO typing_session (taken_date_utc, speed) VALUES "
                                                  "('2026-03-01', 20)"}
                                   << TypingHistorySetAside::OtherTable;
    QString missing = ours;
    missing.remove(", accuracy_pct REAL NOT NULL");
    QTest::newRow("a column missing") << QStringList{missing + ")"} << TypingHistorySetAside::OtherTable;
    QTest::newRow("another column a row must fill")
        << QStringList{ours + ", student TEXT NOT NULL)"} << TypingHistorySetAside::OtherTable;
    QString speedAsText = ours;
    speedAsText.replace("net_wpm REAL", "net_wpm TEXT");
    QTest::newRow("speeds kept as text")
        << QStringList{speedAsText + ")"} << TypingHistorySetAside::OtherTable;
    QTest::newRow("a check that refuses results")
        << QStringList{ours + ", CHECK (accuracy_pct <= 50))", kOurRow}
        << TypingHistorySetAside::RefusesResults;
    QTest::newRow("a trigger that refuses results")
        << QStringList{ours + ")", kOurRow,
                       "CREATE TRIGGER keep_out BEFORE INSERT ON typing_session BEGIN SELECT RAISE(ABORT, "
                       "'closed'); END"}
        << TypingHistorySetAside::RefusesResults;
    QString sameDay = kOurRow;
    sameDay.replace("2026-03-01", "2026-03-09");
    QTest::newRow("one result a day")
        << QStringList{ours + ", UNIQUE (taken_date_utc))", sameDay} << TypingHistorySetAside::RefusesResults;
    // A key that does not fill itself: every row of ours would have to name it.
    QString keyedRow = kOurRow;
    keyedRow.replace("(taken_at_utc,", "(id, taken_at_utc,").replace("(1,", "('a', 1,");
    const auto textKey = [&](const char *key) {
        return QString(ours).replace("id INTEGER PRIMARY KEY AUTOINCREMENT", QLatin1String(key));
    };
    QTest::newRow("a text key a row must fill")
        << QStringList{textKey("id TEXT PRIMARY KEY NOT NULL") + ")", keyedRow}
        << TypingHistorySetAside::OtherTable;
    QTest::newRow("a text key, without row numbers")
        << QStringList{textKey("id TEXT PRIMARY KEY") + ") WITHOUT ROWID", keyedRow}
        << TypingHistorySetAside::OtherTable;
    // SQLite lets a text key of a table with row numbers stay empty.
    QTest::newRow("a text key left empty")
        << QStringList{textKey("id TEXT PRIMARY KEY") + ")", keyedRow} << TypingHistorySetAside::None;
    QTest::newRow("another column with a default")
        << QStringList{ours + ", note TEXT NOT NULL DEFAULT '')", kOurRow} << TypingHistorySetAside::None;
    QTest::newRow("another column left empty")
        << QStringList{ours + ", note TEXT)", kOurRow} << TypingHistorySetAside::None;
}

// A typing_session table of another layout (other columns, one of ours
// missing or kept as text, another that every row must fill, a key that
// does not fill itself) is never written, and moved aside untouched by an
// append, so that a fresh history keeps the result and every later one. A
// table that refuses the result a history of ours takes goes the same way,
// found out on a private copy. Other columns our rows may leave empty do no
// harm: such a table is ours. A read writes into none of them.
void TestTypingSessionStore::tableNotOursIsSetAside()
{
    QFETCH(QStringList, statements);
    QFETCH(TypingHistorySetAside, because);
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(makeDatabase(dbPath(), statements));
    const QByteArray before = readFile(dbPath());
    const bool unreadable = because == TypingHistorySetAside::OtherTable;
    const bool seeded = !unreadable && !statements.filter(QRegularExpression("^INSERT")).isEmpty();

    const TypingHistoryRead read =
        TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(read.unreadable, unreadable);
    QCOMPARE(read.days.size(), seeded ? 1 : 0);
    // A read writes nothing: no log mode, no index, no table.
    QCOMPARE(readFile(dbPath()), before);

    for (int round = 0; round < 2; ++round) {
        const TypingHistoryWrite write =
            TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
        QVERIFY(write.stored);
        const bool setAside = round == 0 && because != TypingHistorySetAside::None;
        QCOMPARE(write.setAsideAs, setAside ? dbPath() + ".corrupt.bak" : QString());
        QCOMPARE(write.setAsideBecause, setAside ? because : TypingHistorySetAside::None);
    }
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    if (because == TypingHistorySetAside::None) {
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[1].sessionCount, 2);
        return;
    }
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].date, QDate(2026, 3, 9));
    QCOMPARE(days[0].sessionCount, 2);
    // Set aside byte for byte as it was, refused result or not.
    QCOMPARE(readFile(dbPath() + ".corrupt.bak"), before);
}

// A result that a history of ours refuses as well (a text left null) is not
// blamed on the history: nothing is stored and the history stays.
void TestTypingSessionStore::resultOurHistoryRefusesKeepsTheHistory()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 30, 90, QString(), "offline");
    QVERIFY(!write.stored);
    QCOMPARE(write.setAsideAs, QString());
    QVERIFY(!QFileInfo::exists(dbPath() + ".corrupt.bak"));
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 3, 9), QDate(2026, 3, 9));
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].sessionCount, 1);
}

void TestTypingSessionStore::historyThatCannotBeWrittenIsReadAndKept_data()
{
    QTest::addColumn<bool>("folderReadOnly"); // else the file
    QTest::addColumn<bool>("anotherUsers");
    QTest::addColumn<QString>("journalMode");
    QTest::addColumn<bool>("rowInLog"); // a row a killed write left in the write-ahead log
    QTest::addColumn<TypingHistoryNotStored>("because");
    QTest::newRow("read-only") << false << false << "WAL" << false << TypingHistoryNotStored::ReadOnlyFile;
    QTest::newRow("another user's") << false << true << "WAL" << false
                                    << TypingHistoryNotStored::AnotherUsersFile;
    QTest::newRow("in a folder it may not write, write-ahead log")
        << true << false << "WAL" << false << TypingHistoryNotStored::ReadOnlyFolder;
    QTest::newRow("in a folder it may not write, a row only in the log")
        << true << false << "WAL" << true << TypingHistoryNotStored::ReadOnlyFolder;
    QTest::newRow("in a folder it may not write, rollback journal")
        << true << false << "DELETE" << false << TypingHistoryNotStored::ReadOnlyFolder;
}

// A sound history this user may read but not write is read as it stands, or
// on a private copy where SQLite could make no file beside it (a history in
// write-ahead-log mode needs two, in a folder this user may not write): My
// Progress shows every earlier day, with a row a killed write left in the
// log. An append stores nothing, says why, and leaves the history exactly as
// it was; in a folder it may write, it keeps its result beside the history
// to be added later, and changes nothing else there; in one it may not, it
// changes nothing at all.
void TestTypingSessionStore::historyThatCannotBeWrittenIsReadAndKept()
{
    QFETCH(bool, folderReadOnly);
    QFETCH(bool, anotherUsers);
    QFETCH(QString, journalMode);
    QFETCH(bool, rowInLog);
    QFETCH(TypingHistoryNotStored, because);
    if (anotherUsers && ::geteuid() != 0)
        QSKIP("a file of another user needs root to be made");
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 8), 60, 30, 90, "English", "offline"));
    QVERIFY(TypingSessionStore::appendSession(2, QDate(2026, 3, 9), 60, 50, 100, "Hindi", "offline"));
    QVERIFY(TypingSessionStore::appendSession(3, QDate(2026, 3, 9), 60, 40, 90, "Hindi", "offline"));
    QVERIFY(setHistoryJournalMode(dbPath(), journalMode));
    if (rowInLog)
        QVERIFY(leaveRowOnlyInLog(dbPath(), m_home.path() + "/killed",
                                  "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                                  "language, mode, net_wpm, accuracy_pct) VALUES (4, '2026-03-10', 60, "
                                  "'English', 'offline', 20, 80)"));
    const int dayCount = rowInLog ? 3 : 2;
    {
        const AsNobody as = folderReadOnly
                                ? AsNobody(m_home.path(), folder(), 0555)
                                : AsNobody(m_home.path(), dbPath(), anotherUsers ? 0644 : 0444, anotherUsers);
        const QStringList before = folderState(folder());
        for (int round = 0; round < 2; ++round) {
            const TypingHistoryRead read =
                TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
            QVERIFY(!read.unreadable);
            QCOMPARE(read.days.size(), dayCount);
            QCOMPARE(read.days[0].date, QDate(2026, 3, 8));
            QCOMPARE(read.days[1].sessionCount, 2);
            QCOMPARE(read.days[1].avgNetWpm, 45.0);
            const TypingHistoryWrite write = TypingSessionStore::writeSession(
                QDateTime(QDate(2026, 3, 11), QTime(0, 0, 5), Qt::UTC).toSecsSinceEpoch(), QDate(2026, 3, 11),
                60, 30, 90, "English", "offline");
            QVERIFY(!write.stored);
            QCOMPARE(write.setAsideAs, QString());
            QCOMPARE(write.notStoredBecause, because);
            // The notice ends with the system's words, naming the owner by name.
            QVERIFY2(write.failure.endsWith("Permission denied"), qPrintable(write.failure));
            QVERIFY2(!anotherUsers || write.failure.contains(" belongs to root: "),
                     qPrintable(write.failure));
            QVERIFY(write.historyFound);
            QCOMPARE(write.pending, !folderReadOnly);
            // The folder as it was, but for the results kept, one a round.
            QStringList after = folderState(folder());
            const QStringList kept = after.filter(QRegularExpression("^typing_sessions\\.sqlite\\.pending-"));
            QCOMPARE(kept.size(), folderReadOnly ? 0 : round + 1);
            for (const QString &entry : kept)
                after.removeOne(entry);
            QCOMPARE(after, before);
        }
    }
    QCOMPARE(TypingSessionStore::loadDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31)).size(),
             dayCount);
}

// A history that has to be moved aside while every backup name beside it is
// taken stays as it is, and the append says that the names are taken.
void TestTypingSessionStore::everyBackupNameTakenIsTold()
{
    QVERIFY(QDir().mkpath(folder()));
    const QByteArray junk = "not a history" + QByteArray(5000, 'x');
    QVERIFY(writeFile(dbPath(), junk));
    for (int number = 0; number < kKeyloomBackupNames; ++number)
        QVERIFY(writeFile(dbPath() + (number == 0 ? QStringLiteral(".corrupt.bak")
                                                  : QStringLiteral(".corrupt.%1.bak").arg(number)),
                          "earlier"));
    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
    QVERIFY(!write.stored);
    QCOMPARE(write.setAsideAs, QString());
    QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::BackupNamesTaken);
    QCOMPARE(readFile(dbPath()), junk);

    // Once a name is free, the next result moves the history there and starts afresh.
    QVERIFY(QFile::remove(dbPath() + ".corrupt.bak"));
    QVERIFY(TypingSessionStore::writeSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline").stored);
}

void TestTypingSessionStore::walHistoryIsReadWithoutWritingIt_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("refuses");
    const QString ours = "CREATE TABLE typing_session (" + kOurColumns;
    QTest::newRow("ours") << QStringList{ours + ")", kOurRow} << false;
    QTest::newRow("a check that refuses results")
        << QStringList{ours + ", CHECK (accuracy_pct <= 50))", kOurRow} << true;
    QTest::newRow("a trigger that refuses results")
        << QStringList{ours + ")", kOurRow,
                       "CREATE TRIGGER keep_out BEFORE INSERT ON typing_session WHEN NEW.net_wpm > 25 BEGIN "
                       "SELECT RAISE(ABORT, 'closed'); END"}
        << true;
}

// A history in WAL mode whose last row a killed write left only in the log
// is read on a private copy: the read shows that row, and the history, its
// log and the log's index stay byte for byte as they were (SQLite would fold
// the log into the file and delete both when its last connection closed).
// One whose table refuses our result is set aside as it was, the log and
// its index beside it under the same name, so that they open together.
void TestTypingSessionStore::walHistoryIsReadWithoutWritingIt()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, refuses);
    QVERIFY(QDir().mkpath(folder()));
    QVERIFY(makeDatabase(dbPath(), statements));
    QVERIFY(setHistoryJournalMode(dbPath(), "WAL"));
    QVERIFY(
        leaveRowOnlyInLog(dbPath(), m_home.path() + "/killed",
                          "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, language, "
                          "mode, net_wpm, accuracy_pct) VALUES (2, '2026-03-02', 60, 'English', 'offline', "
                          "20, 40)"));
    const QStringList before = folderState(folder());
    const QStringList suffixes{"", "-wal", "-shm"};
    QStringList files;
    for (const QString &suffix : suffixes)
        files << QString::fromLatin1(readFile(dbPath() + suffix).toHex());

    for (int round = 0; round < 2; ++round) {
        const TypingHistoryRead read =
            TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
        QVERIFY(!read.unreadable);
        QCOMPARE(read.days.size(), 2);
        QCOMPARE(read.days[1].date, QDate(2026, 3, 2));
        QCOMPARE(folderState(folder()), before);
    }

    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(3, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
    QVERIFY(write.stored);
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    if (!refuses) {
        QCOMPARE(write.setAsideAs, QString());
        QCOMPARE(days.size(), 3);
        return;
    }
    QCOMPARE(write.setAsideAs, dbPath() + ".corrupt.bak");
    QCOMPARE(write.setAsideBecause, TypingHistorySetAside::RefusesResults);
    for (int i = 0; i < suffixes.size(); ++i)
        QCOMPARE(QString::fromLatin1(readFile(write.setAsideAs + suffixes[i]).toHex()), files[i]);
    QCOMPARE(days.size(), 1);
    QCOMPARE(days[0].date, QDate(2026, 3, 9));
}

void TestTypingSessionStore::historyTooLargeToCopy_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("ours");
    const QString table = "CREATE TABLE typing_session (" + kOurColumns;
    QTest::newRow("ours") << QStringList() << true;
    QTest::newRow("a check that might refuse results")
        << QStringList{table + ", CHECK (accuracy_pct <= 95))", kOurRow} << false;
}

// A history larger than any private copy may be: one of the program's own
// layout takes the row directly, as every history of that layout does, for
// it cannot refuse it. One whose table might (a rule of its own) cannot be
// tried on a copy, so it is left as it was, and the append says why.
void TestTypingSessionStore::historyTooLargeToCopy()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, ours);
    if (ours)
        QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 1), 60, 20, 40, "English", "offline"));
    else
        QVERIFY(QDir().mkpath(folder()) && makeDatabase(dbPath(), statements));
    QVERIFY(growPastCopyLimit(dbPath()));
    const QByteArray before = fileSignature(dbPath());

    const TypingHistoryWrite write =
        TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
    QCOMPARE(write.stored, ours);
    QCOMPARE(write.setAsideAs, QString());
    const auto days = TypingSessionStore::loadDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(days.size(), ours ? 2 : 1);
    QCOMPARE(days[0].date, QDate(2026, 3, 1));
    if (ours)
        return;
    QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::TooLargeToTry);
    QVERIFY(write.failure.contains(QStringLiteral("257\u00a0MiB")));
    QCOMPARE(fileSignature(dbPath()), before);
    QVERIFY(!QFileInfo::exists(dbPath() + ".corrupt.bak"));
}

void TestTypingSessionStore::copiesLeftByKilledRunsAreRemoved_data()
{
    QTest::addColumn<bool>("byRead"); // else by a save
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("by a read") << true << false;
    QTest::newRow("by a save") << false << false;
    QTest::newRow("by a read, history in a folder it may not write") << true << true;
}

// A run killed while it looked at the history, or tried a row, on a private
// copy leaves the copy's folder (".typing_sessions-look-*") beside the
// history or in the temporary folder. The next read or save removes each
// one no running copy holds (a lock on the folder), and nothing a link in
// such a name leads to.
void TestTypingSessionStore::copiesLeftByKilledRunsAreRemoved()
{
    QFETCH(bool, byRead);
    QFETCH(bool, readOnlyFolder);
    const QString temp = m_home.path() + "/tmp";
    QVERIFY(QDir(temp).removeRecursively() && QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    QVERIFY(TypingSessionStore::appendSession(1, QDate(2026, 3, 1), 60, 20, 40, "English", "offline"));
    const QByteArray copy = readFile(dbPath());
    const QStringList left{folder() + "/.typing_sessions-look-k1ll3d", temp + "/.typing_sessions-look-k1ll3d",
                           temp + "/.typing_sessions-look-Xy9abc"};
    for (const QString &path : left) {
        QVERIFY(writeFile(path + "/typing_sessions.sqlite", copy));
        QVERIFY(writeFile(path + "/typing_sessions.sqlite-journal", "half"));
    }
    const QString held = temp + "/.typing_sessions-look-h3ld00";
    QVERIFY(writeFile(held + "/typing_sessions.sqlite", copy));
    const int heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(heldFd >= 0);
    QCOMPARE(::flock(heldFd, LOCK_EX), 0);
    const QString elsewhere = m_home.path() + "/elsewhere";
    QVERIFY(writeFile(elsewhere + "/keep", "kept"));
    QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(),
                       QFile::encodeName(temp + "/.typing_sessions-look-l1nk00").constData()),
             0);

    {
        std::unique_ptr<AsNobody> as;
        if (readOnlyFolder) {
            if (::geteuid() == 0) {
                // The left copies in the temporary folder are nobody's too; the
                // held one stays root's (another user's, so kept either way).
                QVERIFY(::chmod(QFile::encodeName(temp).constData(), 01777) == 0);
                const passwd *nobody = ::getpwnam("nobody");
                QVERIFY(nobody);
                for (const QString &path : QStringList{left[1], left[2]}) {
                    QStringList entries{path};
                    for (QDirIterator it(path, QDir::Files | QDir::Hidden); it.hasNext();)
                        entries << it.next();
                    for (const QString &entry : entries)
                        QVERIFY(::lchown(QFile::encodeName(entry).constData(), nobody->pw_uid,
                                         nobody->pw_gid) == 0);
                }
            }
            as = std::make_unique<AsNobody>(m_home.path(), folder(), 0555);
        }
        if (byRead)
            QCOMPARE(
                TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31)).days.size(),
                1);
        else
            QVERIFY(TypingSessionStore::writeSession(2, QDate(2026, 3, 9), 60, 30, 90, "English", "offline")
                        .stored);
    }
    // Beside a history in a folder this user may not write, nothing can go.
    QCOMPARE(QFileInfo::exists(left[0]), readOnlyFolder);
    for (const QString &path : left.mid(1))
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QVERIFY(QFileInfo::exists(held + "/typing_sessions.sqlite"));
    QCOMPARE(readFile(elsewhere + "/keep"), QByteArray("kept"));
    QVERIFY(QFileInfo(temp + "/.typing_sessions-look-l1nk00").isSymLink());

    // Once its run lets it go, the next save removes it.
    ::close(heldFd);
    QVERIFY(TypingSessionStore::appendSession(3, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    QVERIFY(!QFileInfo::exists(held));
    QVERIFY(!QFileInfo::exists(left[0]));
    qunsetenv("TMPDIR");
}

// With no history yet, an append in a folder this user may not write says
// so (not as a history that could not be written), makes nothing, and
// tells that there was no history to keep.
void TestTypingSessionStore::folderThatCannotBeWrittenWithoutHistory()
{
    QVERIFY(QDir().mkpath(folder()));
    {
        const AsNobody as(m_home.path(), folder(), 0555);
        const TypingHistoryWrite write =
            TypingSessionStore::writeSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline");
        QVERIFY(!write.stored);
        QCOMPARE(write.notStoredBecause, TypingHistoryNotStored::ReadOnlyFolder);
        QVERIFY2(write.failure.endsWith("cannot be written: Permission denied"), qPrintable(write.failure));
        QVERIFY(!write.historyFound);
        const TypingHistoryRead read =
            TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
        QVERIFY(!read.unreadable);
        QVERIFY(read.days.isEmpty());
    }
    QCOMPARE(folderState(folder()), QStringList());
}

QTEST_GUILESS_MAIN(TestTypingSessionStore)
#include "tst_typing_session_store.moc"
