#include "../stderr_capture.h"
#include "engine/interpreter/mistake_interpreter_l2b_shadow.h"

#include "interpreter_test_rows.h"
#include "tests/support/feature_flags.h"

#include <QtTest>

using namespace l2b_shadow;

namespace {

// anchor, omission of `reference`, addition of `typed`, anchor
AlignmentRows retryRows(const std::string &reference, const std::string &typed)
{
    return {ok("one"), omit(reference), add(typed), ok("three")};
}

} // namespace

class TestL2BIntentReconciliation : public QObject
{
    Q_OBJECT

private:
    static void setFlags(bool production, bool intent, bool log)
    {
        qputenv("KL_LEVEL2B_PRODUCTION", production ? "1" : "0");
        qputenv("KL_LEVEL2B_INTENT", intent ? "1" : "0");
        qputenv("KL_LEVEL2B_LOG", log ? "1" : "0");
    }

private slots:
    void init() { clear_feature_flag_variables(); }
    void cleanupTestCase() { clear_feature_flag_variables(); }

    void pairAcrossAnAnchorIsNotBound()
    {
        const AlignmentRows rows = {ok("one"), omit("two"), ok("three"), add("two"),
                                    ok("four")};
        const ProjectionSummary summary =
            build_projection_summary(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
        QVERIFY(summary.accepted.empty());
        QVERIFY(summary.preserved.empty());
    }

    void retryInsideOneZoneIsBound()
    {
        const ProjectionSummary summary = build_projection_summary(retryRows("two", "tow"), kNoOwned,
                                                                   kNoGroups, EvaluationLanguage::English);
        QCOMPARE(summary.accepted.size(), std::size_t(1));
        const AcceptedRetryMapping &m = summary.accepted.front();
        QCOMPARE(m.zone_id, 0);
        QCOMPARE(m.omit_row, 1);
        QCOMPARE(m.add_row, 2);
        QCOMPARE(m.reference_word, std::string("two"));
        QCOMPARE(m.typed_word, std::string("tow"));
        QCOMPARE(m.score, 1.0 / 3.0);
        QVERIFY(summary.preserved.empty());
    }

    // The score of a bound pair is the larger of the prefix and edit signals
    // of the compact forms; below 0.05 nothing is bound.
    void scoreOfPair_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<double>("score"); // -1: not bound

        QTest::newRow("teh") << QByteArray("the") << QByteArray("teh") << 1.0 / 3.0;
        QTest::newRow("helo") << QByteArray("hello") << QByteArray("helo") << 0.8;
        QTest::newRow("house tree") << QByteArray("house") << QByteArray("tree") << 0.2;
        QTest::newRow("edge punctuation and case") << QByteArray("Word,") << QByteArray("word") << 1.0;
        QTest::newRow("inner whitespace dropped") << QByteArray("a b") << QByteArray("ab") << 1.0;
        QTest::newRow("the a") << QByteArray("the") << QByteArray("a") << -1.0;
        QTest::newRow("only punctuation") << QByteArray("(),") << QByteArray("()") << -1.0;
        // lcp 1/20 = 0.05 exactly, edit 1 - 19/20: stays open.
        QTest::newRow("exactly 0.05")
            << QByteArray("abbbbbbbbbbbbbbbbbbb") << QByteArray("accccccccccccccccccc") << 1.0 - 19.0 / 20.0;
        QTest::newRow("just below 0.05")
            << QByteArray("abbbbbbbbbbbbbbbbbbbb") << QByteArray("accccccccccccccccccccc") << -1.0;
    }

    void scoreOfPair()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(double, score);
        const ProjectionSummary summary =
            build_projection_summary(retryRows(reference.toStdString(), typed.toStdString()), kNoOwned,
                                     kNoGroups, EvaluationLanguage::English);
        if (score < 0) {
            QVERIFY(summary.accepted.empty());
            QCOMPARE(summary.preserved.size(), std::size_t(1));
            QCOMPARE(summary.preserved.front().row, 2);
            QCOMPARE(summary.preserved.front().typed_word, typed.toStdString());
        } else {
            QCOMPARE(summary.accepted.size(), std::size_t(1));
            QCOMPARE(summary.accepted.front().score, score);
        }
    }

    void weakSubstitutionIsExplodedBelowThreshold_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("exploded");

        QTest::newRow("house tree 0.2") << QByteArray("house") << QByteArray("tree") << true;
        // 1 - 7/10 is the closest a computed signal comes to 0.3: not below it.
        QTest::newRow("at 0.3") << QByteArray("abcdefghij") << QByteArray("abcqrstuvw") << false;
        QTest::newRow("edit 0.2") << QByteArray("abcdefghij") << QByteArray("abqrstuvwx") << true;
        QTest::newRow("strong spelling") << QByteArray("hello") << QByteArray("helo") << false;
    }

    void weakSubstitutionIsExplodedBelowThreshold()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(bool, exploded);
        const AlignmentRows rows = {
            ok("one"), R(reference.toStdString(), typed.toStdString(), "substitution_error"), ok("three")};
        const std::string report = build_report(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
        // The two halves of one row never pair: the zone is retained without a
        // candidate and the row stays extra typing.
        const std::string expected =
            exploded ? "[L2B] fuzzy_reconcile_report\n"
                       "binding_rule=explode_weak_sub_lt30_then_per_omit_highest_gt_zero_multi_substitution\n"
                       "zones=1 exploded_weak_subs=1 accepted=0\n"
                       "  preserved_addition row=1\n"
                     : "[L2B] fuzzy_reconcile_report\n"
                       "binding_rule=explode_weak_sub_lt30_then_per_omit_highest_gt_zero_multi_substitution\n"
                       "zones=0 exploded_weak_subs=0 accepted=0\n";
        QCOMPARE(report, expected);
    }

    void explodedHalvesPairWithOtherRows()
    {
        // bravo/charlee and charlie/bravo are both weak: each reference half
        // finds its word in the other row's typed half.
        const AlignmentRows rows = {ok("alpha"), R("bravo", "charlee", "substitution_error"),
                                    R("charlie", "bravo", "substitution_error"), ok("delta")};
        const ProjectionSummary summary =
            build_projection_summary(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
        QCOMPARE(summary.accepted.size(), std::size_t(2));
        QCOMPARE(summary.accepted[0].omit_row, 1);
        QCOMPARE(summary.accepted[0].add_row, 2);
        QCOMPARE(summary.accepted[0].score, 1.0);
        QCOMPARE(summary.accepted[1].omit_row, 2);
        QCOMPARE(summary.accepted[1].add_row, 1);
        QCOMPARE(summary.accepted[1].typed_word, std::string("charlee"));
        QVERIFY(summary.preserved.empty());
    }

    void bindingTieBreaks()
    {
        // Equal scores: the addition first in zone order wins.
        {
            const AlignmentRows rows = {ok("one"), omit("abcd"), add("abxy"), add("abzz"),
                                        ok("two")};
            const ProjectionSummary summary =
                build_projection_summary(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
            QCOMPARE(summary.accepted.size(), std::size_t(1));
            QCOMPARE(summary.accepted[0].add_row, 2);
            QCOMPARE(summary.preserved.size(), std::size_t(1));
            QCOMPARE(summary.preserved[0].row, 3);
            QCOMPARE(summary.preserved[0].typed_word, std::string("abzz"));
        }
        // Two omissions want the same addition: the lower row gets it, the
        // other takes its best remaining addition.
        {
            const AlignmentRows rows = {ok("one"),    omit("house"), omit("horse"),
                                        add("house"), add("hoxxx"), ok("two")};
            const ProjectionSummary summary =
                build_projection_summary(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
            QCOMPARE(summary.accepted.size(), std::size_t(2));
            QCOMPARE(summary.accepted[0].omit_row, 1);
            QCOMPARE(summary.accepted[0].add_row, 3);
            QCOMPARE(summary.accepted[1].omit_row, 2);
            QCOMPARE(summary.accepted[1].add_row, 4);
        }
        // ... or stays unbound when nothing is left.
        {
            const AlignmentRows rows = {ok("one"), omit("house"), omit("horse"),
                                        add("house"), ok("two")};
            const ProjectionSummary summary =
                build_projection_summary(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
            QCOMPARE(summary.accepted.size(), std::size_t(1));
            QCOMPARE(summary.accepted[0].omit_row, 1);
        }
    }

    void anchors_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("isAnchor");

        QTest::newRow("equal") << QByteArray("word") << QByteArray("word") << true;
        QTest::newRow("edge punctuation and case") << QByteArray("Word") << QByteArray("word,") << true;
        QTest::newRow("empty typed") << QByteArray("word") << QByteArray("") << false;
        QTest::newRow("empty reference") << QByteArray("") << QByteArray("word") << false;
        QTest::newRow("different words") << QByteArray("word") << QByteArray("ward") << false;
    }

    void anchors()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(bool, isAnchor);
        // The middle row decides whether the retry pair gets its right anchor.
        const AlignmentRows rows = {ok("one"), omit("two"), add("tow"),
                                    AlignmentRow(reference.toStdString(), typed.toStdString(), "correct")};
        const ProjectionSummary summary =
            build_projection_summary(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
        QCOMPARE(summary.accepted.size(), std::size_t(isAnchor ? 1 : 0));
    }

    void ownedRowsStayOutOfZones()
    {
        const AlignmentRows rows = retryRows("two", "tow");
        const ProjectionSummary summary =
            build_projection_summary(rows, {2}, kNoGroups, EvaluationLanguage::English);
        QVERIFY(summary.accepted.empty());
        QVERIFY(summary.preserved.empty()); // the zone holds no addition and is not retained
    }

    void collisionTexts()
    {
        LogicalMistakeGroup transposition;
        transposition.type = toInt(MistakeGroupType::LoggedTransposition);
        transposition.rows = {4, 5};
        LogicalMistakeGroup spacing;
        spacing.type = toInt(MistakeGroupType::Ghost);
        spacing.rows = {7};
        LogicalMistakeGroup other;
        other.type = toInt(MistakeGroupType::SideBySidePair);
        other.rows = {9};
        const LogicalMistakeGroups groups = {transposition, spacing, other};
        const std::unordered_set<std::int32_t> owned = {4, 7, 9, 11};

        QCOMPARE(check_collision(4, 1, owned, groups), std::string("structural_owns_omit:transposition"));
        QCOMPARE(check_collision(1, 11, owned, groups), std::string("add_row_claimed"));
        QCOMPARE(check_collision(11, 4, owned, groups), std::string("omit_row_claimed"));
        QCOMPARE(check_collision(1, 7, owned, groups), std::string("structural_owns_add:spacing_cleanup"));
        QCOMPARE(check_collision(9, 7, owned, groups), std::string("structural_owns_omit:structural"));
        QCOMPARE(check_collision(1, 2, owned, groups), std::string());

        LogicalMistakeGroup mirror;
        mirror.type = toInt(MistakeGroupType::EquivalentRetry);
        mirror.rows = {1};
        LogicalMistakeGroup dropped;
        dropped.type = toInt(MistakeGroupType::DroppedFirstChar);
        dropped.rows = {2};
        LogicalMistakeGroup hindi;
        hindi.type = toInt(MistakeGroupType::LoggedHindiJoinSplit);
        hindi.rows = {3};
        const LogicalMistakeGroups named = {mirror, dropped, hindi};
        QCOMPARE(check_collision(1, 0, {1, 2, 3}, named), std::string("structural_owns_omit:mirror_cleanup"));
        QCOMPARE(check_collision(0, 2, {1, 2, 3}, named), std::string("structural_owns_add:dropped_prefix"));
        QCOMPARE(check_collision(3, 0, {1, 2, 3}, named),
                 std::string("structural_owns_omit:hindi_join_split"));
    }

    void analyzeWritesExactLines()
    {
        setFlags(true, false, true);
        // Zone (0..2) holds only an omission and is not retained but still
        // takes id 0; zone 1 binds "two" to "tow" and keeps "xyz" as extra typing.
        const AlignmentRows rows = {ok("zero"),  omit("lost"),  ok("one"),
                                    omit("two"),  add("xyz"),   add("tow"),
                                    add("helo"), omit("hello"), ok("three")};
        StderrCapture capture;
        analyze(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
        const QByteArray written = capture.take();
        const QByteArray expected =
            "[L2B] fuzzy_reconcile zones=1 candidates=6 accepted=2\n"
            "[L2B] zone id=1 [3..7]\n"
            "[L2B] rejected omit=3 add=4 score=0.000000 reason=zero_fuzzy_match\n"
            "[L2B] rejected omit=7 add=4 score=0.000000 reason=zero_fuzzy_match\n"
            "[L2B] rejected omit=7 add=5 score=0.000000 reason=zero_fuzzy_match\n"
            "[L2B] substitution omit=3 add=5 score=0.333333 signals={lcp=0.333333 "
            "edit=0.333333}\n"
            "[L2B] substitution omit=7 add=6 score=0.800000 signals={lcp=0.6 edit=0.8}\n"
            "[L2B] projection accepted=2 rejected=0\n"
            "[L2B] production_map \"tow -> two\" score=0.333333\n"
            "[L2B] production_map \"helo -> hello\" score=0.800000\n"
            "[L2B] preserved_addition row=4\n";
        QCOMPARE(written, expected);
    }

    void flagsGateTheDiagnostics_data()
    {
        QTest::addColumn<bool>("production");
        QTest::addColumn<bool>("intent");
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("reports");

        QTest::newRow("all off") << false << false << false << false << false;
        QTest::newRow("log only") << false << false << true << false << false;
        QTest::newRow("intent, log off") << false << true << false << false << true;
        QTest::newRow("intent and log") << false << true << true << true << true;
        QTest::newRow("production, log off") << true << false << false << false << true;
        QTest::newRow("production and log") << true << false << true << true << true;
    }

    void flagsGateTheDiagnostics()
    {
        QFETCH(bool, production);
        QFETCH(bool, intent);
        QFETCH(bool, log);
        QFETCH(bool, writes);
        QFETCH(bool, reports);
        setFlags(production, intent, log);
        const AlignmentRows rows = retryRows("two", "tow");
        StderrCapture capture;
        analyze(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
        const std::string report = build_report(rows, kNoOwned, kNoGroups, EvaluationLanguage::English);
        const QByteArray written = capture.take();
        QCOMPARE(!written.isEmpty(), writes);
        if (writes)
            QVERIFY(written.startsWith("[L2B] fuzzy_reconcile zones=1 candidates=1 accepted=1\n"));
        QCOMPARE(!report.empty(), reports);
        // The summary itself is never gated and never writes.
        StderrCapture quiet;
        QCOMPARE(
            build_projection_summary(rows, kNoOwned, kNoGroups, EvaluationLanguage::English).accepted.size(),
            std::size_t(1));
        QVERIFY(quiet.take().isEmpty());
    }

    void reportListsBindingsAndPreservedRows()
    {
        const AlignmentRows rows = {ok("one"), omit("two"), add("xyz"), add("tow"),
                                    ok("three")};
        const std::string expected =
            "[L2B] fuzzy_reconcile_report\n"
            "binding_rule=explode_weak_sub_lt30_then_per_omit_highest_gt_zero_multi_substitution\n"
            "zones=1 exploded_weak_subs=0 accepted=1\n"
            "  substitution omit=1 add=3 score=0.333333\n"
            "  preserved_addition row=2\n";
        QCOMPARE(build_report(rows, kNoOwned, kNoGroups, EvaluationLanguage::English), expected);
    }

    void emptyAndDegenerateInputs()
    {
        QVERIFY(
            build_projection_summary({}, kNoOwned, kNoGroups, EvaluationLanguage::English).accepted.empty());
        const AlignmentRows noAnchors = {omit("two"), add("tow")};
        QVERIFY(build_projection_summary(noAnchors, kNoOwned, kNoGroups, EvaluationLanguage::English)
                    .accepted.empty());
        const AlignmentRows oneAnchor = {ok("one"), omit("two"), add("tow")};
        QVERIFY(build_projection_summary(oneAnchor, kNoOwned, kNoGroups, EvaluationLanguage::English)
                    .accepted.empty());
    }
};

QTEST_GUILESS_MAIN(TestL2BIntentReconciliation)
#include "tst_l2b_intent_reconciliation.moc"
