/*
 * Checks how a typing session keeps its texts, backspace count and clock, and how an engine takes
 * them over. The tests run the session through start, update and finish, then overwrite its public
 * start or end time, so that minutes can be checked without waiting. A session must be started
 * before its start time is dereferenced, and finished before its end time is.
 */
#include "engine/alignment/live_session.h"
#include "engine/alignment/typing_engine_core.h"

#include <QtTest>

using namespace std::chrono_literals;

class TestLiveSession : public QObject
{
    Q_OBJECT

private slots:
    void freshSession()
    {
        const LiveSession session;
        QVERIFY(!session.start_time);
        QVERIFY(!session.end_time);
        QVERIFY(session.reference_text.empty());
        QVERIFY(session.typed_text.empty());
        QCOMPARE(session.backspace_count, 0);
        // With neither time set, the minutes are the floor of 0.01 rather than zero.
        QCOMPARE(session.get_time_minutes(), 0.01);
    }

    void finishedMinutes_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<double>("minutes");
        QTest::newRow("3 s") << qint64(3000) << 0.05;
        QTest::newRow("90 s") << qint64(90000) << 1.5;
        // 100 ms is about 0.0017 minutes, below the floor, so 0.01 comes back.
        QTest::newRow("0.1 s floors") << qint64(100) << 0.01;
        QTest::newRow("end before start floors") << qint64(-5000) << 0.01;
    }

    void finishedMinutes()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(double, minutes);
        LiveSession session;
        session.start("we go");
        session.finish();
        // Replaces the end that finish() set, so the span is exactly the row's: 90000 ms gives 1.5
        // minutes.
        session.end_time = *session.start_time + std::chrono::milliseconds(elapsedMs);
        QCOMPARE(session.get_time_minutes(), minutes);
    }

    void runningSessionMeasuresToNow()
    {
        LiveSession session;
        session.start("we go");
        session.start_time = *session.start_time - 6s;
        const double minutes = session.get_time_minutes();
        // Six seconds are 0.1 minutes; the upper bound leaves another six for a slow machine.
        QVERIFY(minutes >= 0.1);
        QVERIFY(minutes < 0.2);
    }

    void startBeginsANewRun()
    {
        LiveSession session;
        session.finish(); // finishing an idle session sets only the end
        QVERIFY(session.end_time);
        // An end without a start gives no span to measure, hence the floor.
        QCOMPARE(session.get_time_minutes(), 0.01);

        session.start("we go home");
        session.update("we go ");
        session.register_backspace();
        session.register_backspace();
        QCOMPARE(session.backspace_count, 2);
        QCOMPARE(session.typed_text, std::string("we go "));
        session.finish();
        session.start_time = *session.end_time - 60s;
        QCOMPARE(session.get_time_minutes(), 1.0);

        session.start("next passage");
        QVERIFY(!session.end_time);
        QVERIFY(session.typed_text.empty());
        QCOMPARE(session.backspace_count, 0);
        QCOMPARE(session.reference_text, std::string("next passage"));
        // Had the old start survived, this would read at least 1.0.
        QVERIFY(session.get_time_minutes() < 0.02); // runs again from the new start
    }

    void engineFromSession()
    {
        LiveSession session;
        session.start("we go home");
        session.update("we go ");
        session.finish();
        session.end_time = *session.start_time + 30s;
        TypingEngineCore engine = TypingEngineCore::from_live_session(session, EvaluationLanguage::English);
        QCOMPARE(engine.reference, std::string("we go home"));
        QCOMPARE(engine.typed, std::string("we go "));
        QCOMPARE(engine.minutes, 0.5);
        // Three passage words against two typed: the alignment also covers the untyped "home".
        QCOMPARE(engine.get_alignment().size(), std::size_t(3));
    }
};

QTEST_APPLESS_MAIN(TestLiveSession)
#include "tst_live_session.moc"
