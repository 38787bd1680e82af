// The session history against a real SQLite file: the exact schema, daily
// aggregates, concurrent appends, and files that are not ours to touch.
#include "home/typing_session_store.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <QSqlDatabase>
#include <QSqlQuery>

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
    void twoThreadsAppendAtOnce();
    void foreignFileIsLeftAsItWas_data();
    void foreignFileIsLeftAsItWas();
    void historyThatCannotBeReachedIsNotEmpty();
    void lockedDatabaseIsLeftAsItWas();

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

void TestTypingSessionStore::foreignFileIsLeftAsItWas_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("not a database") << false;
    QTest::newRow("another program's database") << true;
}

// A file that is not our history is never written: not switched to WAL, not
// given our table. A read says it cannot be read, an append stores nothing.
void TestTypingSessionStore::foreignFileIsLeftAsItWas()
{
    QFETCH(bool, database);
    QDir().mkpath(folder());
    QByteArray foreign("These are my notes, not a database.\n");
    foreign += QByteArray(5000, 'x');
    if (database) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(dbPath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"));
            QVERIFY(query.exec("INSERT INTO notes (text) VALUES ('my own row')"));
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        foreign = file.readAll();
    } else {
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    QVERIFY(!TypingSessionStore::appendSession(1, QDate(2026, 3, 9), 60, 30, 90, "English", "offline"));
    const TypingHistoryRead read =
        TypingSessionStore::readDailyAggregates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    QVERIFY(read.days.isEmpty());
    QVERIFY(read.unreadable);
    QFile file(dbPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), foreign);
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList({"typing_sessions.sqlite"}));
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

QTEST_GUILESS_MAIN(TestTypingSessionStore)
#include "tst_typing_session_store.moc"
