// Result methods 2 to 5 against worked examples, and the figures the online
// upload takes from them.
#include "app/result_method_views.h"
#include "app/test_finish.h"
#include "engine/typing_engine_ui.h"

#include <QtTest>

namespace {

// Builds the counters by hand, so a test fixes a method's input without an evaluation. The word
// counts and the stroke count are independent: methods 3 to 5 are fed strokes and mistakes, method
// 2 only words. Mind the argument order: differing pairs come last, after added and omitted.
HybridSsotMetrics counters(int typedCharacters, int full, int half, int equal = 0, int added = 0,
                           int omitted = 0, int differing = 0)
{
    HybridSsotMetrics m;
    m.typed_characters = typedCharacters;
    m.full = full;
    m.half = half;
    m.equal_pairs = equal;
    m.added = added;
    m.omitted = omitted;
    m.differing_pairs = differing;
    // An omitted word has no typed row, so it stays out of this total. With 30 equal, 6 differing,
    // 4 added and 2 omitted words, 40 rows are typed.
    m.typed_rows = equal + differing + added;
    return m;
}

} // namespace

// Lets a QVariant hold the counters, which addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(HybridSsotMetrics)

class TestResultMethodViews : public QObject
{
    Q_OBJECT
private slots:
    void method2_data();
    void method2();
    void method3_data();
    void method3();
    void method4_data();
    void method4();
    void method5_data();
    void method5();
    void method5BandEdges_data();
    void method5BandEdges();
    void method3QualifiesFrom35Wpm();
    void nothingTyped();
    void onlineUploadFiguresFollowTheTab_data();
    void onlineUploadFiguresFollowTheTab();
    void viewsCountAsTheEvaluation_data();
    void viewsCountAsTheEvaluation();
};

// The values in each expected list are matched by position in method2(), so the order given beside
// the column must stay in step with the comparisons there.
void TestResultMethodViews::method2_data()
{
    QTest::addColumn<HybridSsotMetrics>("metrics");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("hindi");
    QTest::addColumn<QList<double>>("expected"); // gross, net, accuracy, marks, error, wrong+extra

    // 40 typed words (30 right, 6 wrong, 4 extra) in two minutes.
    QTest::newRow("english") << counters(0, 0, 0, 30, 4, 2, 6) << 120.0 << false
                             << QList<double>{20, 15, 75, 1.5, 25, 10};
    // The same counters as the row above, so only the marks change: 30 right words at 25 / 400 =
    // 0.0625 each give 1.875, shown as 1.88, against 30 * 0.05 = 1.5 for English.
    QTest::newRow("hindi marks per word")
        << counters(0, 0, 0, 30, 4, 2, 6) << 120.0 << true << QList<double>{20, 15, 75, 1.88, 25, 10};
    // 501 right words at 0.05 would be 25.05, one word past the cap of 25. The speed is not
    // capped: 501 words in 10 minutes are 50.1.
    QTest::newRow("english marks saturate")
        << counters(0, 0, 0, 501) << 600.0 << false << QList<double>{50.1, 50.1, 100, 25, 0, 0};
    // The time has a floor of 0.01 minutes, which avoids a division by zero: one word / 0.01 gives
    // 100 words a minute.
    QTest::newRow("zero time divides by a hundredth")
        << counters(0, 0, 0, 1) << 0.0 << false << QList<double>{100, 100, 100, 0.05, 0, 0};
}

void TestResultMethodViews::method2()
{
    QFETCH(HybridSsotMetrics, metrics);
    QFETCH(double, seconds);
    QFETCH(bool, hindi);
    QFETCH(QList<double>, expected);
    const Method2ResultView v = build_method2_result_view(metrics, seconds, hindi);
    QCOMPARE(v.gross_wpm, expected[0]);
    QCOMPARE(v.net_wpm, expected[1]);
    QCOMPARE(v.accuracy_percent, expected[2]);
    QCOMPARE(v.marks, expected[3]);
    QCOMPARE(v.error_percent, expected[4]);
    QCOMPARE(v.wrong_plus_extra_words, expected[5]);
}

// A gross word is five strokes, and each mistake costs two words. Accuracy and error come from the
// mistakes over the gross words, not from the penalty.
void TestResultMethodViews::method3_data()
{
    QTest::addColumn<HybridSsotMetrics>("metrics");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QList<double>>(
        "expected"); // gross words, net words, net wpm, accuracy, error, time, penalty

    QTest::newRow("clean 10 minutes")
        << counters(2000, 0, 0) << 600.0 << QList<double>{400, 400, 40, 100, 0, 10, 0};
    // A half mistake weighs as much as a full one here: 3 + 2 = 5 errors, a penalty of 10 words,
    // 400 - 10 = 390 net words and 5 / 400 = 1.25 percent error.
    QTest::newRow("half counts as one error")
        << counters(2000, 3, 2) << 600.0 << QList<double>{400, 390, 39, 98.75, 1.25, 10, 10};
    // More penalty than words: the net words go negative, the speed stops at 0.
    QTest::newRow("penalty beyond the words")
        << counters(100, 15, 0) << 60.0 << QList<double>{20, -10, 0, 25, 75, 1, 30};
    // 63 strokes are 12.6 words; over the floor of 0.01 minutes that is 1260 words a minute. The
    // time reported is the floor, not the 0 passed in.
    QTest::newRow("first second") << counters(63, 0, 0) << 0.0
                                  << QList<double>{12.6, 12.6, 1260, 100, 0, 0.01, 0};
    // Submitted after 8 s: the speeds and the time they were worked out with.
    QTest::newRow("8 seconds") << counters(89, 0, 0) << 8.0
                               << QList<double>{17.8, 17.8, 133.5, 100, 0, 8.0 / 60, 0};
}

void TestResultMethodViews::method3()
{
    QFETCH(HybridSsotMetrics, metrics);
    QFETCH(double, seconds);
    QFETCH(QList<double>, expected);
    const Method3ResultView v = build_method3_result_view(metrics, seconds);
    QCOMPARE(v.gross_words, expected[0]);
    QCOMPARE(v.net_words, expected[1]);
    QCOMPARE(v.net_wpm, expected[2]);
    QCOMPARE(v.accuracy_percent, expected[3]);
    QCOMPARE(v.error_percent, expected[4]);
    QCOMPARE(v.time_minutes, expected[5]);
    QCOMPARE(v.total_penalty, expected[6]);
}

// Here two half mistakes make one full, and each gross error costs five strokes. Net strokes an
// hour divided by 400 give the marks out of 50.
void TestResultMethodViews::method4_data()
{
    QTest::addColumn<HybridSsotMetrics>("metrics");
    QTest::addColumn<double>("seconds");
    // gross errors, error strokes, net strokes, gross wpm, net wpm, accuracy, net dph, marks 50, marks 25
    QTest::addColumn<QList<double>>("expected");

    // 4 + 2 / 2 = 5 errors cost 25 strokes, leaving 275. Over 5 minutes that is 55 strokes a
    // minute, so 11 words a minute and 3300 an hour; 3300 / 400 = 8.25 marks, and half of that,
    // 4.125, rounds to 4.13.
    QTest::newRow("300 strokes, 4 full, 2 half, 300 s")
        << counters(300, 4, 2) << 300.0 << QList<double>{5, 25, 275, 12, 11, 91.67, 3300, 8.25, 4.13};
    // Pins the order of rounding. 2850 / 400 = 7.125 becomes 7.13, and the marks out of 25 are
    // half of that rounded figure: 3.565 gives 3.57, where half of 7.125 would give 3.56.
    QTest::newRow("marks 7.125 round up")
        << counters(250, 2, 1) << 300.0 << QList<double>{2.5, 12.5, 237.5, 10, 9.5, 95, 2850, 7.13, 3.57};
    // 180000 strokes an hour would be 450 marks, so both caps apply.
    QTest::newRow("marks capped at 50 and 25")
        << counters(3000, 0, 0) << 60.0 << QList<double>{0, 0, 3000, 600, 600, 100, 180000, 50, 25};
    // Four errors cost 20 strokes against 10 typed. Unlike method 3's speed, the net speed,
    // accuracy and hourly figure go below 0; only the marks stop there.
    QTest::newRow("negative net strokes give no marks")
        << counters(10, 4, 0) << 60.0 << QList<double>{4, 20, -10, 2, -2, -100, -600, 0, 0};
}

void TestResultMethodViews::method4()
{
    QFETCH(HybridSsotMetrics, metrics);
    QFETCH(double, seconds);
    QFETCH(QList<double>, expected);
    const Method4ResultView v = build_method4_result_view(metrics, seconds);
    QCOMPARE(v.gross_errors, expected[0]);
    QCOMPARE(v.error_strokes, expected[1]);
    QCOMPARE(v.net_strokes, expected[2]);
    QCOMPARE(v.gross_wpm, expected[3]);
    QCOMPARE(v.net_wpm, expected[4]);
    QCOMPARE(v.accuracy_percent, expected[5]);
    QCOMPARE(v.net_dph, expected[6]);
    QCOMPARE(v.marks_out_of_50, expected[7]);
    QCOMPARE(v.marks_out_of_25, expected[8]);
    // The error is what accuracy leaves of 100, never below 0, but it may pass 100: an accuracy of
    // -100 gives 200. The absolute tolerance absorbs the binary remainder of sums such as 100 -
    // 91.67.
    QVERIFY(qAbs(v.error_percent - (100 - expected[5] > 0 ? 100 - expected[5] : 0)) < 1e-9);
}

void TestResultMethodViews::method5_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("mistakes");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("hindi");
    QTest::addColumn<double>("netWpm");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("status");

    // 15495 strokes are 3099 words, over 100 minutes 30.99. The speed keeps its hundredths, while
    // the band is chosen by the whole number below it, 30, which gives 10 marks rather than 12.
    QTest::newRow("english 30.99 is band 30") << 15495 << 0 << 6000.0 << false << 30.99 << 10 << "Qualified";
    QTest::newRow("english 29 is out") << 145 << 0 << 60.0 << false << 29.0 << 0 << "Disqualified";
    QTest::newRow("english 31") << 155 << 0 << 60.0 << false << 31.0 << 12 << "Qualified";
    // 255 strokes are 51 words in the minute; one mistake takes off one word and drops the result
    // from the top band to the one below.
    QTest::newRow("english 50 and 51") << 255 << 1 << 60.0 << false << 50.0 << 21 << "Qualified";
    QTest::newRow("english 51") << 255 << 0 << 60.0 << false << 51.0 << 25 << "Qualified";
    QTest::newRow("hindi 24.99 is out") << 12495 << 0 << 6000.0 << true << 24.99 << 0 << "Disqualified";
    QTest::newRow("hindi 25") << 125 << 0 << 60.0 << true << 25.0 << 10 << "Qualified";
    QTest::newRow("hindi 46") << 250 << 4 << 60.0 << true << 46.0 << 25 << "Qualified";
    // 10 words less 20 mistakes would be -10; the net speed is held at 0.
    QTest::newRow("more mistakes than speed") << 50 << 20 << 60.0 << false << 0.0 << 0 << "Disqualified";
    // Without a time this method divides by a whole minute, not by the 0.01 of methods 2 and 3:
    // 200 strokes are 40 words, so 40 words a minute.
    QTest::newRow("zero time counts one minute") << 200 << 0 << 0.0 << false << 40.0 << 15 << "Qualified";
}

void TestResultMethodViews::method5()
{
    QFETCH(int, typed);
    QFETCH(int, mistakes);
    QFETCH(double, seconds);
    QFETCH(bool, hindi);
    QFETCH(double, netWpm);
    QFETCH(int, marks);
    QFETCH(QString, status);
    // All mistakes go in as full ones, so the total must come back unchanged.
    const Method5ResultView v = build_method5_result_view(counters(typed, mistakes, 0), seconds, hindi);
    QCOMPARE(v.net_wpm, netWpm);
    QCOMPARE(v.marks_out_of_25, marks);
    QCOMPARE(v.status, status);
    QCOMPARE(v.total_mistakes, mistakes);
}

// Both edges of every Delhi Police band, in both languages, as the exam
// states them: a speed typed in one minute without mistakes, and the same
// speed with 0.99 more, which the band rounds down.
void TestResultMethodViews::method5BandEdges_data()
{
    QTest::addColumn<bool>("hindi");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("marks");

    // Each row pairs an English and a Hindi speed that earn the same marks. Past the opening
    // zeros, the Hindi speed lies 5 below the English one.
    const struct
    {
        int english;
        int hindi;
        int marks;
    } edges[] = {
        {0, 0, 0},    {29, 24, 0},  {30, 25, 10}, {31, 26, 12}, {35, 30, 12}, {36, 31, 15},   {40, 35, 15},
        {41, 36, 18}, {45, 40, 18}, {46, 41, 21}, {50, 45, 21}, {51, 46, 25}, {120, 115, 25},
    };
    for (const auto &edge : edges) {
        QTest::addRow("english %d", edge.english) << false << edge.english << edge.marks;
        QTest::addRow("hindi %d", edge.hindi) << true << edge.hindi << edge.marks;
    }
}

void TestResultMethodViews::method5BandEdges()
{
    QFETCH(bool, hindi);
    QFETCH(int, speed);
    QFETCH(int, marks);
    // The status follows from the marks: a band without marks is a disqualification.
    const QString status = marks > 0 ? QStringLiteral("Qualified") : QStringLiteral("Disqualified");
    // Five strokes make a word, so a speed of 30 takes 150 strokes in the 60 seconds.
    const Method5ResultView whole = build_method5_result_view(counters(5 * speed, 0, 0), 60, hindi);
    QCOMPARE(whole.net_wpm, double(speed));
    QCOMPARE(whole.marks_out_of_25, marks);
    QCOMPARE(whole.status, status);
    // speed + 0.99 words a minute: 100 minutes of (speed + 0.99) * 500 strokes.
    const Method5ResultView below = build_method5_result_view(counters(500 * speed + 495, 0, 0), 6000, hindi);
    QCOMPARE(below.net_wpm, speed + 0.99);
    QCOMPARE(below.marks_out_of_25, marks);
    QCOMPARE(below.status, status);
}

void TestResultMethodViews::method3QualifiesFrom35Wpm()
{
    // The limit itself qualifies and a hundredth below it does not. Only the net speed is set on
    // the view, as the verdict is tested on that figure alone.
    const struct
    {
        double netWpm;
        bool qualified;
    } cases[] = {{35.0, true}, {34.99, false}, {120.0, true}, {0.0, false}};
    for (const auto &c : cases) {
        Method3ResultView v;
        v.net_wpm = c.netWpm;
        QCOMPARE(method3_is_qualified(v), c.qualified);
    }
}

// With no strokes or words there is nothing to divide by, and the methods settle that differently:
// accuracy is 0 in all four, but the error is 0 in methods 2 and 3 and 100 in methods 4 and 5.
void TestResultMethodViews::nothingTyped()
{
    const HybridSsotMetrics none;
    const Method2ResultView m2 = build_method2_result_view(none, 300, false);
    QCOMPARE(m2.gross_wpm + m2.net_wpm + m2.accuracy_percent + m2.marks + m2.error_percent, 0.0);
    const Method3ResultView m3 = build_method3_result_view(none, 300);
    QCOMPARE(m3.net_wpm, 0.0);
    QCOMPARE(m3.accuracy_percent, 0.0);
    QCOMPARE(m3.error_percent, 0.0);
    const Method4ResultView m4 = build_method4_result_view(none, 300);
    QCOMPARE(m4.accuracy_percent, 0.0);
    QCOMPARE(m4.error_percent, 100.0);
    const Method5ResultView m5 = build_method5_result_view(none, 300, false);
    QCOMPARE(m5.net_wpm, 0.0);
    QCOMPARE(m5.accuracy_percent, 0.0);
    QCOMPARE(m5.error_percent, 100.0);
    QCOMPARE(m5.status, QStringLiteral("Disqualified"));
    QCOMPARE(m5.marks_out_of_25, 0);
}

void TestResultMethodViews::onlineUploadFiguresFollowTheTab_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("marks");

    // 300 strokes, 4 full and 2 half mistakes, 60 words (56 right) in 300 s.
    QTest::newRow("SSC") << "SSC"
                         << "method1" << 11.0 << 0.0;
    // 56 right words over 5 minutes are 11.2, and 56 * 0.05 = 2.8 marks.
    QTest::newRow("RSSB LDC") << "RSSB LDC"
                              << "method2" << 11.2 << 2.8;
    // 60 words less 2 for each of the 6 mistakes leave 48, over 5 minutes 9.6.
    QTest::newRow("DSSSB has no marks") << "DSSSB"
                                        << "method3" << 9.6 << 0.0;
    QTest::newRow("RAJ HC marks out of 50") << "RAJ HC STENO/LDC/SA"
                                            << "method4" << 11.0 << 8.25;
    // The 6 mistakes come off the speed whole, not per minute: 12 - 6 = 6, which is below the
    // first band and earns nothing.
    QTest::newRow("DP HCM marks out of 25") << "DP HCM"
                                            << "method5" << 6.0 << 0.0;
    // The method falls back to the first, yet the tab name is stored as it was passed.
    QTest::newRow("unknown tab is method 1") << "Other"
                                             << "method1" << 11.0 << 0.0;
}

void TestResultMethodViews::onlineUploadFiguresFollowTheTab()
{
    QFETCH(QString, tab);
    QFETCH(QString, method);
    QFETCH(double, net);
    QFETCH(double, marks);
    QVariantHash meta;
    // The 56 equal and 4 differing pairs make the 60 words, the same count as 300 strokes / 5, so
    // word-based and stroke-based methods describe one typing.
    populateOnlineUploadMetrics(meta, tab, counters(300, 4, 2, 56, 0, 0, 4), 300, false);
    QCOMPARE(meta.value("online_scoring_method").toString(), method);
    QCOMPARE(meta.value("online_result_method_tab").toString(), tab);
    QCOMPARE(meta.value("upload_net_speed").toDouble(), net);
    QCOMPARE(meta.value("upload_marks").toDouble(), marks);
}

void TestResultMethodViews::viewsCountAsTheEvaluation_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("hindi");
    const QByteArray rules = "The new rules give far more power to the states.";
    const QByteArray kruti = "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls ,d gSA";
    // Each case changes one thing in the passage that breaks the word by word pairing: order, a
    // missing word, a repeated word or a word in two parts. In the second swap the full stop stays
    // at the end, so it hangs on a different word than in the reference.
    const struct
    {
        const char *name;
        QByteArray reference;
        QByteArray typed;
        bool hindi;
    } cases[] = {
        {"swapped pair", rules, "The new rules give more far power to the states.", false},
        {"swap with the closing mark", "The committee will meet again next week.",
         "The committee will meet again week next.", false},
        {"skipped word", "The vehicle moved at a steady pace.", "The vehicle moved at a pace.", false},
        {"doubled word", "The report was described as complete by the officer.",
         "The report was described described as complete by the officer.", false},
        {"split word", rules, "The new rules give far more po wer to the states.", false},
        {"kruti swapped pair", kruti,
         "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ,d ls gSA", true},
        {"kruti skipped word", kruti, "Hkkjr dk lafo/kku fo'o ds lcls foLr`r fyf[kr lafo/kkuksa esa ls gSA",
         true},
    };
    for (const auto &c : cases)
        QTest::newRow(c.name) << c.reference << c.typed << c.hindi;
}

// The sheets read their counters from the result rows, the evaluation its
// methods from the rows as the mistake groups charged them: both must count
// the same words and mistakes.
void TestResultMethodViews::viewsCountAsTheEvaluation()
{
    QFETCH(QByteArray, reference);
    QFETCH(QByteArray, typed);
    QFETCH(bool, hindi);
    // Set only around the evaluation and removed straight after it, so that the setting does not
    // reach other tests in this process.
    qputenv("KL_FAIR_SCORING", "on");
    const TypingEvaluationResult result =
        TypingEngineUI::evaluate(reference.toStdString(), typed.toStdString(), 1.0,
                                 hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English);
    qunsetenv("KL_FAIR_SCORING");
    const auto key = [&](const char *name) { return result.metrics.value(QLatin1String(name)).toDouble(); };
    // From here the two paths part: these counters are taken from the rows, while key() reads the
    // figures the evaluation worked out itself.
    const HybridSsotMetrics metrics = extract_hybrid_ssot(result.rows, QString::fromUtf8(typed));

    // The 60 seconds must match the 1.0 passed to evaluate(), or the net speeds compared below
    // would differ although the counts agree.
    const Method2ResultView m2 = build_method2_result_view(metrics, 60, hindi);
    const QList<double> sheet2{m2.right_words, m2.wrong_words, m2.extra_words, m2.missed_words,
                               m2.total_typed_words};
    // Same order as the list above: right, wrong, extra, missed, total. The lists are compared by
    // position.
    const QList<double> engine2{key("method2_right_words"), key("method2_wrong_words"),
                                key("method2_extra_typed_words"), key("method2_missed_words"),
                                key("method2_total_typed_words")};
    QCOMPARE(sheet2, engine2);
    QCOMPARE(m2.net_wpm, key("method2_net_wpm"));
    QCOMPARE(build_method3_result_view(metrics, 60).total_errors, key("method3_total_mistakes"));
}

// Runs without an application object, which these purely numeric tests don't need; a test using
// widgets or fonts would need QTEST_MAIN.
QTEST_APPLESS_MAIN(TestResultMethodViews)
#include "tst_result_method_views.moc"
