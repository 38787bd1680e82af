#include "../stderr_capture.h"
#include "engine/interpreter/l2b_semantic_scoring.h"
#include "engine/scoring/scoring_policy.h"

#include "interpreter_test_rows.h"
#include "tests/support/feature_flags.h"

#include <QtTest>

using namespace l2b_scoring;

namespace {

// "exam" skipped and typed later as "exm", with an extra "qqq" between.
AlignmentRows retryRows()
{
    return {ok("one"), omit("exam"), add("qqq"), add("exm"), ok("three")};
}

LogicalMistakeGroup retryGroup()
{
    LogicalMistakeGroup group;
    group.type = toInt(MistakeGroupType::Retry);
    group.rows = {1, 3};
    group.weight = 1.0;
    group.level = toInt(MistakeInterpreterLevel::Level2BRetry);
    group.anchor2 = 1;
    group.anchor3 = 3;
    return group;
}

} // namespace

class TestL2BSemanticScoring : public QObject
{
    Q_OBJECT

private:
    static void setFlags(bool semantic, bool log)
    {
        qputenv("KL_LEVEL2B_SEMANTIC_SCORING", semantic ? "on" : "off");
        qputenv("KL_LEVEL2B_LOG", log ? "on" : "off");
    }

private slots:
    void init() { clear_feature_flag_variables(); }
    void cleanupTestCase() { clear_feature_flag_variables(); }

    void retryProjectedAsOneSubstitution()
    {
        setFlags(true, false);
        const SemanticScoringComparison c = compute_comparison(retryRows(), {}, EvaluationLanguage::English);
        // Production: an omission and two additions, 5 keystrokes each.
        QCOMPARE(c.production_errors.at("full_error_keystrokes"), 15.0);
        QCOMPARE(c.production_errors.at("omission_errors"), 1.0);
        QCOMPARE(c.production_errors.at("addition_errors"), 2.0);
        // Older-scheme charges of the pair (exam 4+1, exm 3+1) come off, the
        // substitution (4+1 bytes) goes on.
        QCOMPARE(c.semantic_errors.at("full_error_keystrokes"), 11.0);
        QCOMPARE(c.semantic_errors.at("omission_errors"), 0.0);
        QCOMPARE(c.semantic_errors.at("addition_errors"), 1.0);
        QCOMPARE(c.semantic_errors.at("substitution_errors"), 1.0);
        QCOMPARE(c.semantic_errors.size(), std::size_t(8));
        QCOMPARE(c.substitutions_projected, 1);
        QCOMPARE(c.omissions_prevented, 1);
        QCOMPARE(c.preserved_additions, 1);
        QCOMPARE(c.best_retry_lines, std::vector<std::string>({"exm -> exam"}));
        QCOMPARE(c.preserved_addition_words, std::vector<std::string>({"qqq"}));
    }

    void logLinesAreExact()
    {
        setFlags(true, true);
        StderrCapture capture;
        emit_debug_if_enabled(retryRows(), {}, EvaluationLanguage::English);
        const QByteArray expected =
            "[L2B] scoring_comparison production_total=15.000000 semantic_total=11.000000 "
            "substitutions_projected=1 omissions_prevented=1 preserved_additions=1\n"
            "[L2B] scoring_production omissions=1.000000 additions=2.000000 "
            "substitutions=0.000000\n"
            "[L2B] scoring_semantic omissions=0.000000 additions=1.000000 "
            "substitutions=1.000000\n"
            "[L2B] BEST_RETRY: exm -> exam\n"
            "[L2B] PRESERVED_ADDITIONS: qqq\n"
            "[L2B] prevented_double_penalty_keystrokes=4.000000\n";
        QCOMPARE(capture.take(), expected);
    }

    void flagsGateComputationAndLines_data()
    {
        QTest::addColumn<bool>("semantic");
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("projects");
        QTest::addColumn<bool>("writes");

        QTest::newRow("both off") << false << false << false << false;
        QTest::newRow("log only") << false << true << false << false;
        QTest::newRow("semantic only") << true << false << true << false;
        QTest::newRow("both on") << true << true << true << true;
    }

    void flagsGateComputationAndLines()
    {
        QFETCH(bool, semantic);
        QFETCH(bool, log);
        QFETCH(bool, projects);
        QFETCH(bool, writes);
        setFlags(semantic, log);
        StderrCapture capture;
        emit_debug_if_enabled(retryRows(), {}, EvaluationLanguage::English);
        const SemanticScoringComparison c = compute_comparison(retryRows(), {}, EvaluationLanguage::English);
        log_comparison(c);
        const QByteArray written = capture.take();
        QCOMPARE(!written.isEmpty(), writes);
        QCOMPARE(c.substitutions_projected, projects ? 1 : 0);
        if (!projects) {
            QCOMPARE(c.semantic_errors, c.production_errors);
            QVERIFY(c.preserved_addition_words.empty());
        }
    }

    void noMappingLeavesProductionErrors()
    {
        setFlags(true, true);
        const AlignmentRows rows = {ok("one"), R("exam", "", "omission_error"),
                                    R("", "qqq", "addition_error"), ok("three")};
        StderrCapture capture;
        emit_debug_if_enabled(rows, {}, EvaluationLanguage::English);
        const QByteArray written = capture.take();
        const SemanticScoringComparison c = compute_comparison(rows, {}, EvaluationLanguage::English);
        QCOMPARE(c.semantic_errors, c.production_errors);
        QVERIFY(c.best_retry_lines.empty());
        QCOMPARE(c.preserved_additions, 1);
        QVERIFY(!written.contains("BEST_RETRY"));
        QVERIFY(written.contains("[L2B] PRESERVED_ADDITIONS: qqq\n"));
        QVERIFY(written.endsWith("[L2B] prevented_double_penalty_keystrokes=0.000000\n"));
    }

    // Rows a group owns, or rows after a tail group, carry no older-scheme
    // charge; the replacement is still added, so the semantic total can
    // exceed the production total.
    void coveredRowsKeepTheirCharge_data()
    {
        QTest::addColumn<bool>("tailGroup");
        QTest::addColumn<double>("production");

        QTest::newRow("owned by a retry group") << false << 7.5; // one spelling pair and the extra qqq
        QTest::newRow("after a tail group") << true << 0.0;
    }

    void coveredRowsKeepTheirCharge()
    {
        QFETCH(bool, tailGroup);
        QFETCH(double, production);
        setFlags(true, false);
        LogicalMistakeGroup group = retryGroup();
        if (tailGroup) {
            group = LogicalMistakeGroup();
            group.type = toInt(MistakeGroupType::UnfinishedWord);
            group.rows = {0};
            group.weight = 0.0;
            group.tail = true;
            group.level = toInt(MistakeInterpreterLevel::Tail);
        }
        const SemanticScoringComparison c =
            compute_comparison(retryRows(), {group}, EvaluationLanguage::English);
        QCOMPARE(c.production_errors.at("full_error_keystrokes") +
                     c.production_errors.at("half_error_keystrokes"),
                 production);
        QCOMPARE(c.substitutions_projected, 1);
        QCOMPARE(c.omissions_prevented, 0);
        QCOMPARE(c.semantic_errors.at("full_error_keystrokes"),
                 c.production_errors.at("full_error_keystrokes") + 5.0);
        QCOMPARE(c.semantic_errors.at("substitution_errors"),
                 c.production_errors.at("substitution_errors") + 1.0);
    }

    void levelOneGroupsKeepTheirRowsOutOfTheProjection()
    {
        setFlags(true, false);
        LogicalMistakeGroup structural;
        structural.type = toInt(MistakeGroupType::Ghost);
        structural.rows = {3};
        structural.level = toInt(MistakeInterpreterLevel::Structural);
        const SemanticScoringComparison c =
            compute_comparison(retryRows(), {structural}, EvaluationLanguage::English);
        QCOMPARE(c.substitutions_projected, 0);
        QCOMPARE(c.semantic_errors, c.production_errors);
    }

    void reportHasEveryPart()
    {
        setFlags(true, false);
        const std::string report =
            format_scoring_report(compute_comparison(retryRows(), {}, EvaluationLanguage::English));
        QVERIFY(report.rfind("[L2B] semantic_scoring_report\n"
                             "substitutions_projected=1\n"
                             "omissions_prevented=1\n"
                             "preserved_addition_count=1\n"
                             "scoring_production_fair:\n",
                             0) == 0);
        QVERIFY(report.find("  full_error_keystrokes=15\n") != std::string::npos);
        QVERIFY(report.find("scoring_semantic_projection:\n") != std::string::npos);
        QVERIFY(report.find("  full_error_keystrokes=11\n") != std::string::npos);
        QVERIFY(report.find("best_retry_substitutions:\n  exm -> exam\n"
                            "preserved_retry_additions:\n  qqq\n"
                            "retry_fairness_improvement_keystrokes=4\n") != std::string::npos);
    }

    void productionErrorsAreThePolicyErrors()
    {
        const AlignmentRows rows = retryRows();
        const LogicalMistakeGroups groups = {retryGroup()};
        for (const bool semantic : {false, true}) {
            setFlags(semantic, false);
            QCOMPARE(compute_comparison(rows, groups, EvaluationLanguage::English).production_errors,
                     ScoringPolicy::compute_errors(rows, groups, EvaluationLanguage::English));
        }
    }
};

QTEST_GUILESS_MAIN(TestL2BSemanticScoring)
#include "tst_l2b_semantic_scoring.moc"
