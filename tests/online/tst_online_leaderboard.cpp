/*
 * Checks the functions that turn ranking data into text, and the OnlineLeaderboard that writes
 * such texts into widgets lent to it. A Page builds those widgets and the board; a test then
 * passes it a ranking map by applyOnlineRankingData(), or lets fetchOnlineRanking() get one from a
 * local server, and reads the widgets back. The request is asynchronous, so the server test waits
 * until none is pending before it looks at the result.
 */
#include "online/online_leaderboard.h"
#include "online/online_ranking_display.h"
#include "tests/support/online_test_service.h"
#include "tests/support/private_home.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Gross speed is the net speed plus 2 and the roll number follows the rank, so a value shown in
// the wrong column stands out.
QVariantMap performer(int rank, const QString &name, double net, double accuracy)
{
    return {{QStringLiteral("rank"), rank},
            {QStringLiteral("name"), name},
            {QStringLiteral("net_speed"), net},
            {QStringLiteral("gross_speed"), net + 2},
            {QStringLiteral("accuracy"), accuracy},
            {QStringLiteral("roll_number"), QStringLiteral("R%1").arg(rank)}};
}

// The student is "Me" with 41 and 96.456, marked is_you. The map has no has_completed_test, so the
// attempt has to be inferred from the student's figures; a test that wants another outcome inserts
// the key itself.
QVariantMap attemptedRanking(int rank, const QVariantList &neighbours, const QVariantList &top)
{
    QVariantMap student = performer(rank, QStringLiteral("Me"), 41, 96.456);
    student.insert(QStringLiteral("is_you"), true);
    return {{QStringLiteral("exam_name"), QStringLiteral("SSC CGL")},
            {QStringLiteral("student"), student},
            {QStringLiteral("neighboring_ranks"), neighbours},
            {QStringLiteral("top_performers"), top}};
}

// A page with the leaderboard's widgets, as the live-test page lends them.
struct Page
{
    // Parent of all the widgets and of the board, so its destruction frees them; the pointers
    // below own nothing.
    QWidget root;
    OnlineLeaderboardWidgets w;
    QWidget *neighbourHost = nullptr;
    OnlineLeaderboard *board = nullptr;
    // The board asks for this through a lambda, so a test can change it at any time without
    // building a new page.
    bool online = true;

    Page()
    {
        auto *layout = new QVBoxLayout(&root);
        // Loops over the addresses of the label pointers, so each new label is stored straight
        // into w.
        for (QLabel **label :
             {&w.nameLabel, &w.rollLabel, &w.rankLabel, &w.goalLabel, &w.emptyStateLabel, &w.titleLabel}) {
            *label = new QLabel(&root);
            layout->addWidget(*label);
        }
        neighbourHost = new QWidget(&root);
        w.neighborRowsLayout = new QVBoxLayout(neighbourHost);
        layout->addWidget(neighbourHost);
        w.examCombo = new QComboBox(&root);
        // The first item becomes the current one, so SSC CGL is the selected exam until a test
        // changes the index.
        w.examCombo->addItems({QStringLiteral("SSC CGL"), QStringLiteral("SSC CHSL")});
        layout->addWidget(w.examCombo);
        w.table = buildOnlineLeaderboardTable(&root);
        layout->addWidget(w.table);
        w.pinnedFrame = buildOnlinePinnedRow(&root, &w.pinnedCells);
        layout->addWidget(w.pinnedFrame);
        // Comes last, because w has to hold all its widgets when it is handed over.
        board = new OnlineLeaderboard(&root, w, [this] { return online; });
        root.resize(1000, 700);
    }

    // Gives each line as object name, bar, text, so that a test sees both the wording and which
    // line is the student's own. Labels taken out of the layout are left out, since they may
    // remain children of the host until their deletion is carried out.
    QStringList neighbourLines() const
    {
        QStringList lines;
        for (QLabel *label : neighbourHost->findChildren<QLabel *>())
            if (!label->property("deleted").toBool() && w.neighborRowsLayout->indexOf(label) >= 0)
                lines << label->objectName() + QLatin1Char('|') + label->text();
        return lines;
    }
};

} // namespace

class TestOnlineLeaderboard : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;

private slots:
    void initTestCase()
    {
        m_certificates = prepareOnlineClient();
        QVERIFY2(m_certificates.isValid(), qPrintable(m_certificates.error));
    }

    void formats_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("accuracy");
        QTest::newRow("numbers") << QVariantMap{{"net_speed", 41}, {"accuracy", 96.456}} << "41.0 WPM"
                                 << "96.5%";
        // Numbers may also arrive as text and under other keys. 38.25 lies exactly between two
        // steps and is expected to round up to 38.3.
        QTest::newRow("texts and aliases")
            << QVariantMap{{"wpm", "38.25"}, {"student_accuracy", "96.456"}} << "38.3 WPM"
            << "96.5%";
        // Text that is no number gives a dash, not a speed of 0.0.
        QTest::newRow("no number") << QVariantMap{{"net_speed", "fast"}, {"accuracy", "n/a"}} << "\u2014"
                                   << "\u2014";
    }

    void formats()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, net);
        QFETCH(QString, accuracy);
        QCOMPARE(formatRankingNetSpeed(entry), net);
        QCOMPARE(formatRankingAccuracy(entry), accuracy);
    }

    void attemptRules_data()
    {
        QTest::addColumn<QVariantMap>("root");
        QTest::addColumn<bool>("attempted");
        // An explicit no wins over other signs: the rank of 3 does not make this an attempt. The
        // number 0 in the next row works the same way.
        QTest::newRow("false text") << QVariantMap{{"has_completed_test", "false"}, {"rank", 3}} << false;
        QTest::newRow("0") << QVariantMap{{"has_completed_test", 0}, {"rank", 3}} << false;
        QTest::newRow("  YES ") << QVariantMap{{"has_completed_test", "  YES "}} << true;
        // Text that is neither a clear yes nor a clear no counts as an attempt.
        QTest::newRow("maybe") << QVariantMap{{"has_completed_test", "maybe"}} << true;
        QTest::newRow("attempt_count 0") << QVariantMap{{"attempt_count", 0}, {"rank", 2}} << false;
        QTest::newRow("rank only") << QVariantMap{{"rank", 2}} << true;
        // The presence of a speed decides, not its size; a result of 0 is still a result.
        QTest::newRow("zero speed counts") << QVariantMap{{"student_wpm", 0}} << true;
        QTest::newRow("nothing") << QVariantMap{} << false;
    }

    void attemptRules()
    {
        QFETCH(QVariantMap, root);
        QFETCH(bool, attempted);
        // These maps have no student entry, so the rules must also work with fields that stand in
        // the root itself.
        QCOMPARE(studentHasRankingAttempt(rankingStudentMap(root), root), attempted);
    }

    void goalLine()
    {
        // Rank 5 has to pick rank 4, the place directly above, and neither 3 nor 6. For rank 8 the
        // place above would be 7, which is not in the list, so there is no goal line.
        const QVariantList neighbours = {performer(3, "C", 50, 97), performer(4, "Dee", 45, 96),
                                         performer(6, "F", 30, 90)};
        QCOMPARE(rankingGoalText(5, true, neighbours),
                 QStringLiteral("Today's Goal is to beat Rank #4 (Dee)."));
        QCOMPARE(rankingGoalText(5, false, neighbours), QString());
        QCOMPARE(rankingGoalText(8, true, neighbours), QString());
        QCOMPARE(rankingGoalText(1, true, {}), QStringLiteral("You are Rank #1. Defend your position."));
        QCOMPARE(rankingGoalText(1, false, {}), QString());
        QCOMPARE(formatNeighborLine(performer(4, "name", 41, 95.5), false),
                 QStringLiteral("\u2022 Rank #4 (name) \u2014 41.0 WPM \u2014 95.5%"));
        // A missing rank becomes a question mark. With both figures missing, the line ends in the
        // separator and a single dash. The flag true selects the filled circle used for the
        // student's own line.
        QCOMPARE(formatNeighborLine(QVariantMap{{"name", "x"}}, true),
                 QStringLiteral("\u25CF Rank #? (x) \u2014 \u2014"));
    }

    void datesInLocalTime()
    {
        const QByteArray oldTz = qgetenv("TZ");
        // The local zone is fixed so that the expected hour does not depend on the machine;
        // tzset() makes the C library read the variable again. At five and a half hours ahead of
        // UTC, 11:05 becomes 16:35.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        const QDateTime utc = parseApiDateTimeValue(QStringLiteral("2026-12-12T11:05:00Z"));
        QCOMPARE(utc.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2026-12-12 16:35"));
        // A date without a time stands for midnight.
        QCOMPARE(parseApiDateTimeValue(QStringLiteral("2026-12-12")).time(), QTime(0, 0));
        QVERIFY(!parseApiDateTimeValue(QStringLiteral("yesterday")).isValid());
        // An unparsable student date falls through to the root's.
        const QDateTime resolved =
            resolveStudentTestDateTime({{"attempted_at", "soon"}}, {{"test_date", "2026-12-11 10:00:00"}});
        QCOMPARE(resolved, QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
        // The variable belongs to the whole process, so it is put back for the tests that follow.
        qputenv("TZ", oldTz);
        tzset();
    }

    void noAttemptShowsPlaceholders()
    {
        Page page;
        // The map does carry a neighbour and a top performer. Only the "no" inserted below holds
        // them back, so the placeholders show that the flag is obeyed and not that data was
        // lacking.
        QVariantMap root = attemptedRanking(3, {performer(2, "B", 50, 97)}, {performer(1, "A", 60, 99)});
        root.insert(QStringLiteral("has_completed_test"), QStringLiteral("no"));
        page.board->applyOnlineRankingData(root);
        QVERIFY(!page.w.emptyStateLabel->isHidden());
        QCOMPARE(page.w.table->rowCount(), 5);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 6; ++column)
                QCOMPARE(page.w.table->item(row, column)->text(), QStringLiteral("---"));
        QVERIFY(page.neighbourLines().isEmpty());
        QCOMPARE(page.w.goalLabel->text(), QString());
        QCOMPARE(page.w.titleLabel->text(), QStringLiteral("Top Rankers  |  Last Attempted: ---  |  ---"));
    }

    void attemptedRankingFillsEverything()
    {
        Page page;
        QVariantList top;
        // 150 entries are more than the table takes; it must stop at 100 rows.
        for (int i = 1; i <= 150; ++i)
            top << performer(i, QStringLiteral("P%1").arg(i), 40, 90);
        // The neighbour of rank 5 has no is_you mark and another name, yet shares the student's
        // rank. The empty map at the end must add no line.
        QVariantMap root = attemptedRanking(
            5, {performer(4, "Dee", 45, 95.5), performer(5, "Other", 41, 96), QVariantMap{}}, top);
        // Without a zone the time is taken as local, so the title shows the same 16:35.
        root.insert(QStringLiteral("test_datetime"), QStringLiteral("2026-12-12T16:35:00"));
        page.board->applyOnlineRankingData(root);
        QVERIFY(page.w.emptyStateLabel->isHidden());
        QCOMPARE(page.w.table->rowCount(), 100);
        QCOMPARE(page.w.table->item(0, 0)->text(), QStringLiteral("#1"));
        QCOMPARE(page.w.table->item(0, 5)->text(), QStringLiteral("40.0 WPM"));
        QCOMPARE(page.w.rankLabel->text(), QStringLiteral("Current Rank: #5"));
        QCOMPARE(page.w.goalLabel->text(), QStringLiteral("Today's Goal is to beat Rank #4 (Dee)."));
        // The neighbour ranked like the student is his own line.
        QCOMPARE(
            page.neighbourLines(),
            QStringList({QStringLiteral("examDetailsOnlineNeighborRow|\u2022 Rank #4 (Dee) \u2014 45.0 WPM "
                                        "\u2014 95.5%"),
                         QStringLiteral("examDetailsOnlineNeighborYou|\u25CF Rank #5 (Other) \u2014 41.0 WPM "
                                        "\u2014 96.0%")}));
        // The pinned row uses the columns of the table: 0 is the rank, 1 the name, 4 the accuracy
        // and 5 the net speed. 96.456 shows as 96.5%.
        QCOMPARE(page.w.pinnedCells[0]->text(), QStringLiteral("#5"));
        QCOMPARE(page.w.pinnedCells[1]->text(), QStringLiteral("Me (You)"));
        QCOMPARE(page.w.pinnedCells[4]->text(), QStringLiteral("96.5%"));
        QCOMPARE(page.w.pinnedCells[5]->text(), QStringLiteral("41.0 WPM"));
        QCOMPARE(page.w.titleLabel->text(), QStringLiteral("Top Rankers  |  Last Attempted: SSC CGL  |  ") +
                                                QDateTime(QDate(2026, 12, 12), QTime(16, 35))
                                                    .toString(QStringLiteral("dd MMM yyyy, hh:mm AP")));
        // A second ranking replaces the neighbour lines.
        page.board->applyOnlineRankingData(attemptedRanking(1, {}, {}));
        // Lets waiting events run, deferred deletions among them, before the lines are counted.
        QTest::qWait(0);
        QVERIFY(page.neighbourLines().isEmpty());
        // An attempt with an empty top list leaves the table without rows; the five placeholder
        // rows belong to the case without an attempt.
        QCOMPARE(page.w.table->rowCount(), 0);
        QCOMPARE(page.w.goalLabel->text(), QStringLiteral("You are Rank #1. Defend your position."));
    }

    // Names are typed by other students: they are shown, never interpreted.
    void serviceTextsArePlainText()
    {
        Page page;
        const QString hostile = QStringLiteral("<b>x</b><a href=\"https://evil.invalid\">y</a>");
        // The student's own name is hostile too, because it also appears in the name label and the
        // pinned row.
        QVariantMap me = performer(2, hostile, 41, 96);
        me.insert(QStringLiteral("is_you"), true);
        QVariantMap root =
            attemptedRanking(2, {performer(1, hostile, 50, 99), me}, {performer(1, hostile, 50, 99)});
        root.insert(QStringLiteral("student"), me);
        page.board->applyOnlineRankingData(root);
        QCOMPARE(page.w.table->item(0, 1)->text(), hostile);
        QCOMPARE(page.w.nameLabel->text(), QStringLiteral("Name: ") + hostile);
        QCOMPARE(page.w.goalLabel->text(),
                 QStringLiteral("Today's Goal is to beat Rank #1 (%1).").arg(hostile));
        QList<QLabel *> labels = {page.w.nameLabel, page.w.goalLabel, page.w.pinnedCells[1]};
        labels += page.neighbourHost->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            // Without this a label that never received the name would pass on its format alone.
            QVERIFY(label->text().contains(hostile));
        }
    }

    void cacheFollowsTheExam()
    {
        Page page;
        QVariantMap root = attemptedRanking(2, {}, {});
        // Differs from the selector's entry only in case. The match must ignore that, while the
        // cache keeps the spelling it was given.
        root.insert(QStringLiteral("exam_name"), QStringLiteral("ssc cgl"));
        // A ranking applied while offline is not cached; the same map applied online is.
        page.online = false;
        page.board->applyOnlineRankingData(root);
        QVERIFY(!page.board->onlineRankingCacheValid());
        page.online = true;
        page.board->applyOnlineRankingData(root);
        QVERIFY(page.board->onlineRankingCacheValid());
        QCOMPARE(page.board->onlineRankingCacheExam(), QStringLiteral("ssc cgl"));
        QVERIFY(page.board->onlineRankingCacheMatchesSelectedExam());
        page.w.examCombo->setCurrentIndex(1);
        QVERIFY(!page.board->onlineRankingCacheMatchesSelectedExam());
        // After the exam has changed, the cache is dropped by this call, so a test or page that
        // switches exams has to make it.
        page.board->forgetRankingForExamChange();
        QVERIFY(!page.board->onlineRankingCacheValid());
    }

    void rankingRequestAgainstTheService()
    {
        QTemporaryDir unused;
        // Declared before the page and so destroyed after it, which keeps the server up for as
        // long as the board exists.
        const std::unique_ptr<TestHttpsServer> server = startOnlineTestService(m_certificates);
        QVERIFY(server);
        resetOnlineStudent();
        TestHttpReply token;
        token.body = R"({"token":"t1"})";
        TestHttpReply ranking;
        ranking.body = R"({"data":{"exam_name":"SSC CGL","student":{"rank":7,"name":"Asha","net_speed":33},)"
                       R"("top_performers":[{"rank":1,"name":"Top","net_speed":70}]}})";
        // Replies are queued by method and path. The sync hands out a token and the ranking
        // request follows it, so each fetch needs both.
        server->enqueueReply("POST", "/api/v1/students/sync", token);
        server->enqueueReply("GET", "/api/v1/rankings/daily", ranking);

        Page page;
        page.board->fetchOnlineRanking();
        QVERIFY(page.board->rankingRequestPending());
        page.board->fetchOnlineRanking(); // no second request while one is pending
        QTRY_VERIFY_WITH_TIMEOUT(!page.board->rankingRequestPending(), 15000);
        QCOMPARE(page.w.rankLabel->text(), QStringLiteral("Current Rank: #7"));
        QCOMPARE(page.w.table->item(0, 1)->text(), QStringLiteral("Top"));
        int rankingRequests = 0;
        for (const TestHttpRequest &request : server->requests())
            rankingRequests += request.path == "/api/v1/rankings/daily";
        // The second fetchOnlineRanking() above came while the first was open, so the server must
        // have seen one request in all.
        QCOMPARE(rankingRequests, 1);

        // A reply for an exam the student has left is ignored.
        server->enqueueReply("POST", "/api/v1/students/sync", token);
        server->enqueueReply("GET", "/api/v1/rankings/daily", ranking);
        // Puts rank 3 on the page. The queued reply says 7, so a late reply that was wrongly
        // accepted would show in the label.
        page.board->applyOnlineRankingData(attemptedRanking(3, {}, {}));
        page.board->fetchOnlineRanking();
        page.w.examCombo->setCurrentIndex(1);
        page.board->forgetRankingForExamChange();
        // A fixed wait that gives the dropped reply time to arrive; the label is expected not to
        // change, so there is nothing to poll for.
        QTest::qWait(1500);
        QCOMPARE(page.w.rankLabel->text(), QStringLiteral("Current Rank: #3"));

        // A failed request leaves the page and resets the pinned identity.
        TestHttpReply failure;
        failure.status = 500;
        failure.body = "oops";
        // Answers every path with 500, the sync included, so the fetch fails whichever request
        // comes first.
        server->setHandler([failure](const TestHttpRequest &) { return failure; });
        page.board->fetchOnlineRanking();
        QTRY_VERIFY_WITH_TIMEOUT(!page.board->rankingRequestPending(), 15000);
        QCOMPARE(page.w.rankLabel->text(), QStringLiteral("Current Rank: #3"));
        // Only the ending is checked, since the name before it depends on the stored identity.
        QVERIFY(page.w.pinnedCells[1]->text().endsWith(QStringLiteral(" (You)")));
    }
};

int main(int argc, char **argv)
{
    // The order matters: the private home is in place before the application object exists, and
    // the folder, declared first, is removed after the application and the test object are gone.
    QTemporaryDir home;
    if (!use_private_home(home.path()))
        return 1;
    QApplication app(argc, argv);
    TestOnlineLeaderboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online_leaderboard.moc"
