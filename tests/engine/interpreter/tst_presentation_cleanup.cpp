#include "engine/interpreter/presentation_cleanup.h"
#include "engine/interpreter/tail_reconciliation.h"
#include "engine/scoring/scoring_policy.h"
#include "tests/engine/records/alignment_rows_text.h"

#include <QtTest>

Q_DECLARE_METATYPE(AlignmentRows)
Q_DECLARE_METATYPE(LogicalMistakeGroup)

namespace {

LogicalMistakeGroup makeGroup(MistakeGroupType type, std::vector<std::int32_t> rows, int anchor1 = -1,
                              int anchor2 = -1, int anchor3 = -1)
{
    LogicalMistakeGroup group;
    group.type = toInt(type);
    group.rows = std::move(rows);
    group.weight = 1.0;
    group.anchor1 = anchor1;
    group.anchor2 = anchor2;
    group.anchor3 = anchor3;
    return group;
}

} // namespace

class TestPresentationCleanup : public QObject
{
    Q_OBJECT

private slots:
    void retryCleanupChargesOneHalfError()
    {
        const AlignmentRows rows{{"the", "the", "correct"},
                                 {"quick", "", "omission_error"},
                                 {"", "quikc", "addition_error"},
                                 {"fox", "fox", "correct"}};
        const LogicalMistakeGroups groups{makeGroup(MistakeGroupType::Retry, {1, 2}, -1, 1, 2)};
        const AlignmentRows cleaned =
            presentation_cleanup_alignment(rows, groups, EvaluationLanguage::English);
        QCOMPARE(describeAlignment(cleaned), QString("the/the/correct | quick/quikc/spelling_error | /"
                                                     "/skipped_by_jump | fox/fox/correct"));
        const LogicalMistakeGroups remapped = remap_groups_to_alignment_rows(rows, cleaned, groups);
        QVERIFY(remapped.at(0).rows.empty()); // both rows changed and left the group
        QCOMPARE(remapped.at(0).anchor2, -1);
        const ErrorDict errors =
            ScoringPolicy::compute_errors(cleaned, remapped, EvaluationLanguage::English);
        QCOMPARE(errors.at("half_error_keystrokes"), 2.5);
        QCOMPARE(errors.at("full_error_keystrokes"), 0.0);
    }

    void cleanupByGroupType_data()
    {
        QTest::addColumn<LogicalMistakeGroup>("group");
        QTest::addColumn<QString>("expected");
        // Rows: 0 a/a correct | 1 /x addition | 2 b/ omission | 3 c/d substitution | 4 e/ omission | 5 f/g
        // substitution
        QTest::newRow("shift pairs addition with omission")
            << makeGroup(MistakeGroupType::AlignmentShift, {3, 2, 1})
            << "a/a/correct | //skipped_by_jump | b/x/spelling_error | c/d/spelling_error | "
               "e//omission_error | "
               "f/g/substitution_error";
        // Two omissions against one addition: no pairing, every listed row resolved alone.
        QTest::newRow("shift without pairing")
            << makeGroup(MistakeGroupType::EquivalentRetry, {3, 2, 1, 4, 0})
            << "a/a/correct | x/x/correct | b/b/correct | c/d/spelling_error | e/e/correct | "
               "f/g/substitution_error";
        QTest::newRow("structural leaves typed-only rows")
            << makeGroup(MistakeGroupType::SpacingEquivalence, {3, 2, 1, 4, 0})
            << "a/a/correct | /x/addition_error | b/b/correct | c/d/spelling_error | e/e/correct | "
               "f/g/substitution_error";
        // One mistake where it stands: the passage word takes the typed word.
        QTest::newRow("side-by-side pair")
            << makeGroup(MistakeGroupType::SideBySidePair, {1, 2})
            << "a/a/correct | //skipped_by_jump | b/x/spelling_error | c/d/substitution_error | "
               "e//omission_error | f/g/substitution_error";
        QTest::newRow("side-by-side pair without an addition")
            << makeGroup(MistakeGroupType::SideBySidePair, {3, 4})
            << "a/a/correct | /x/addition_error | b//omission_error | c/d/substitution_error | "
               "e//omission_error | f/g/substitution_error";
        QTest::newRow("dropped letter") << makeGroup(MistakeGroupType::DroppedFirstChar, {1, 2, 3}, -1, 2, 1)
                                        << "a/a/correct | //skipped_by_jump | b/x/spelling_error | "
                                           "c//skipped_by_jump | e//omission_error | f/g/substitution_error";
        QTest::newRow("jumped tail") << makeGroup(MistakeGroupType::RealignedTail, {0, 1, 2}, 0, 2, 1)
                                     << "a/a/correct | //skipped_by_jump | b/x/spelling_error | "
                                        "c//unreached | e//unreached | f//unreached";
        QTest::newRow("matched tail")
            << makeGroup(MistakeGroupType::TailMatch, {0, 1, 3}, 2, 2, 3)
            << "a/a/correct | //skipped_by_jump | b/b/correct | c//skipped_by_jump | "
               "e//unreached | f//unreached";
    }

    void cleanupByGroupType()
    {
        QFETCH(LogicalMistakeGroup, group);
        QFETCH(QString, expected);
        const AlignmentRows rows{{"a", "a", "correct"},       {"", "x", "addition_error"},
                                 {"b", "", "omission_error"}, {"c", "d", "substitution_error"},
                                 {"e", "", "omission_error"}, {"f", "g", "substitution_error"}};
        QCOMPARE(
            describeAlignment(presentation_cleanup_alignment(rows, {group}, EvaluationLanguage::English)),
            expected);
    }

    // A tail group moves typed words: none may be lost or shown twice.
    void cleanupMovesTailWordsOnce()
    {
        // The last word, split by a space, moves onto the matched row as typed.
        const AlignmentRows split{{"a", "a", "correct"},
                                  {"seen", "", "omission_error"},
                                  {"it", "", "omission_error"},
                                  {"seen", "see n", "spacing_error"}};
        QCOMPARE(
            describeAlignment(presentation_cleanup_alignment(
                split, {makeGroup(MistakeGroupType::TailMatch, {1, 2, 3}, 1, 1, 3)},
                EvaluationLanguage::English)),
            QString("a/a/correct | seen/see n/spacing_error | it//skipped_by_jump | seen//skipped_by_jump"));
        // The word before the last leaves its later, correct copy for the
        // jump's first anchor.
        const AlignmentRows jumped{{"a", "a", "correct"},
                                   {"not", "", "omission_error"},
                                   {"water", "", "omission_error"},
                                   {"not", "not", "correct"},
                                   {"typing", "wa", "substitution_error"}};
        QCOMPARE(describeAlignment(presentation_cleanup_alignment(
                     jumped, {makeGroup(MistakeGroupType::RealignedTail, {1, 2, 3, 4}, 1, 2, 4)},
                     EvaluationLanguage::English)),
                 QString("a/a/correct | not/not/correct | water/wa/substitution_error | not//unreached | "
                         "typing//unreached"));
    }

    void cleanupChecksIndexRanges()
    {
        const AlignmentRows rows{
            {"a", "a", "correct"}, {"b", "", "omission_error"}, {"", "c", "addition_error"}};
        // Listed rows and anchors beyond the list are ignored rather than written.
        const LogicalMistakeGroups groups{
            makeGroup(MistakeGroupType::DroppedFirstChar, {1, 2, 7, -4}, -1, 1, 2), makeGroup(MistakeGroupType::RealignedTail, {2, 9}, 12, 1, 2),
            makeGroup(MistakeGroupType::TailMatch, {-1, 40}, 30, 30, 40), makeGroup(MistakeGroupType::AlignmentShift, {-2, 50, 2}), makeGroup(MistakeGroupType::Retry, {1, 2}, -1, 1, 99)};
        const AlignmentRows cleaned =
            presentation_cleanup_alignment(rows, groups, EvaluationLanguage::English);
        QCOMPARE(cleaned.size(), rows.size());
        QCOMPARE(std::get<2>(cleaned[0]), std::string("correct"));

        AlignmentRows direct = rows;
        mark_row_skipped_by_jump(direct, -1);
        mark_row_skipped_by_jump(direct, 3);
        QCOMPARE(direct, rows);
        mark_row_skipped_by_jump(direct, 0); // a correct row is never skipped
        QCOMPARE(direct, rows);
        mark_row_skipped_by_jump(direct, 1);
        QCOMPARE(std::get<2>(direct[1]), std::string("skipped_by_jump"));
    }

    void remapSignatures()
    {
        const AlignmentRow same{"a", "b", "substitution_error"};
        const AlignmentRows oldRows{same, same, same, {"x", "", "omission_error"}};
        const AlignmentRows newRows{{"z", "z", "correct"}, same, same};
        LogicalMistakeGroup group = makeGroup(MistakeGroupType::SideBySidePair, {3, 2, 1, 0, 8}, 0, 2, 3);
        group.weight = 0.5;
        group.level = 2;
        group.tail = true;
        const LogicalMistakeGroups remapped = remap_groups_to_alignment_rows(oldRows, newRows, {group});
        // Rows 1 and 2 kept their place; row 0 was rewritten and leaves the
        // group, though rows of its old words remain.
        QCOMPARE(remapped.at(0).rows, (std::vector<std::int32_t>{1, 2}));
        QCOMPARE(remapped.at(0).anchor1, -1);
        QCOMPARE(remapped.at(0).anchor2, 2);
        QCOMPARE(remapped.at(0).anchor3, -1);
        QCOMPARE(remapped.at(0).weight, 0.5);
        QCOMPARE(remapped.at(0).level, 2);
        QVERIFY(remapped.at(0).tail);
        QCOMPARE(group_row_signature_key(same), std::string("a\nb\nsubstitution_error"));
    }

    // A row the clean-up rewrote leaves its group, even where another row
    // further on still holds its old words (the same passage word left out
    // again): that row is no row of the group, and its own mistake is
    // charged.
    // The tail reconciliation moved "their" typed late onto its passage word
    // and left the row it was typed on skipped: the word shows once, on the
    // passage word.
    void movedWordShowsOnce()
    {
        AlignmentRows rows{{"a", "a", "correct"},
                           {"their", "", "omission_error"},
                           {"b", "b", "correct"},
                           {"c", "c", "correct"},
                           {"", "their", "addition_error"}};
        OwnedRows owned;
        reconcile_local_tail_add_omit_pairs(rows, &owned, EvaluationLanguage::English);
        QCOMPARE(
            describeAlignment(presentation_cleanup_alignment(rows, {}, EvaluationLanguage::English)),
            QString("a/a/correct | their/their/correct | b/b/correct | c/c/correct | //skipped_by_jump"));
    }

    void remapLeavesOtherRowsOfTheSameWords()
    {
        const AlignmentRows rows{{"organise", "organise", "correct"},
                                 {"village", "", "omission_error"},
                                 {"panchayats", "zebra", "substitution_error"},
                                 {"and", "and", "correct"},
                                 {"village", "", "omission_error"},
                                 {"council", "council", "correct"}};
        const LogicalMistakeGroups groups{makeGroup(MistakeGroupType::Retry, {1, 2}, -1, 1, 2)};
        const AlignmentRows cleaned =
            presentation_cleanup_alignment(rows, groups, EvaluationLanguage::English);
        QCOMPARE(describeAlignment(cleaned),
                 QString("organise/organise/correct | village/zebra/substitution_error | "
                         "panchayats//skipped_by_jump | and/and/correct | village//omission_error | "
                         "council/council/correct"));
        const LogicalMistakeGroups remapped = remap_groups_to_alignment_rows(rows, cleaned, groups, &cleaned);
        QVERIFY(remapped.at(0).rows.empty());
        QCOMPARE(remapped.at(0).anchor2, -1);
        // village/zebra, panchayats skipped, the later village left out.
        QCOMPARE(ScoringPolicy::compute_errors(cleaned, remapped, EvaluationLanguage::English)
                     .at("full_error_keystrokes"),
                 15.0);
    }

    // The clean-up hands a jumped tail's pair to its anchor2 row; the anchor
    // follows that row so the tail starts after it and the row is charged
    // once, by its own words.
    void remapFollowsTheRewrittenTailAnchor()
    {
        const AlignmentRows rows{
            {"the", "the", "correct"}, {"exam", "exam", "correct"}, {"is", "easi", "substitution_error"},
            {"very", "", "unreached"}, {"easy", "", "unreached"},   {"for", "", "unreached"}};
        LogicalMistakeGroup group = makeGroup(MistakeGroupType::RealignedTail, {1, 2}, 1, 4, 2);
        group.tail = true;
        const LogicalMistakeGroups groups{group};
        const AlignmentRows cleaned =
            presentation_cleanup_alignment(rows, groups, EvaluationLanguage::English);
        QCOMPARE(describeAlignment(cleaned),
                 QString("the/the/correct | exam/exam/correct | is//skipped_by_jump | "
                         "very//unreached | easy/easi/spelling_error | for//unreached"));

        // Without the cleaned rows the anchors are lost and the tail mark
        // swallows the rewritten row.
        const LogicalMistakeGroups lost = remap_groups_to_alignment_rows(rows, cleaned, groups);
        QCOMPARE(lost.at(0).anchor2, -1);
        QCOMPARE(ScoringPolicy::compute_errors(cleaned, lost, EvaluationLanguage::English)
                     .at("half_error_keystrokes"),
                 0.0);

        const LogicalMistakeGroups remapped = remap_groups_to_alignment_rows(rows, cleaned, groups, &cleaned);
        QCOMPARE(remapped.at(0).rows, (std::vector<std::int32_t>{1}));
        QCOMPARE(remapped.at(0).anchor1, 1);
        QCOMPARE(remapped.at(0).anchor2, 4);
        QCOMPARE(remapped.at(0).anchor3, -1);
        const ErrorDict errors =
            ScoringPolicy::compute_errors(cleaned, remapped, EvaluationLanguage::English);
        QCOMPARE(errors.at("half_error_keystrokes"), 2.5);
        QCOMPARE(errors.at("spelling_errors"), 1.0);
        // "is" and "very", skipped before the last typed word, are omissions.
        QCOMPARE(errors.at("full_error_keystrokes"), 10.0);
        QCOMPARE(errors.at("omission_errors"), 2.0);

        // Other group types keep the signature-only mapping.
        LogicalMistakeGroup retry = makeGroup(MistakeGroupType::Retry, {2, 4}, -1, 4, 2);
        const LogicalMistakeGroups retryRemapped =
            remap_groups_to_alignment_rows(rows, cleaned, {retry}, &cleaned);
        QCOMPARE(retryRemapped.at(0).anchor2, -1);
        QCOMPARE(retryRemapped.at(0).anchor3, -1);
    }

    // A retry of two swapped words lists only its omission row; the clean-up
    // leaves both rows as typed and the group charges its pair.
    void crosswiseRetryKeepsTheTypedWords()
    {
        const AlignmentRows rows{{"alpha", "alpha", "correct"},
                                 {"bravo", "charlee", "substitution_error"},
                                 {"charlie", "bravo", "substitution_error"},
                                 {"delta", "delta", "correct"}};
        LogicalMistakeGroup free = makeGroup(MistakeGroupType::EquivalentRetry, {1});
        free.weight = 0.0;
        const LogicalMistakeGroups groups{free, makeGroup(MistakeGroupType::Retry, {2}, -1, 2, 1)};
        const AlignmentRows cleaned =
            presentation_cleanup_alignment(rows, groups, EvaluationLanguage::English);
        QCOMPARE(cleaned, rows);
        const ErrorDict errors = ScoringPolicy::compute_errors(
            cleaned, remap_groups_to_alignment_rows(rows, cleaned, groups, &cleaned),
            EvaluationLanguage::English);
        QCOMPARE(errors.at("half_error_keystrokes"), 2.5);
        QCOMPARE(errors.at("spelling_errors"), 1.0);
        QCOMPARE(errors.at("full_error_keystrokes"), 0.0);
    }

    // A retry moves the retyped word onto the skipped word's row and empties
    // the row it was typed on; no other typed word may vanish on the way.
    void retryCleanupKeepsEveryTypedWord_data()
    {
        QTest::addColumn<AlignmentRows>("rows");
        QTest::addColumn<int>("omissionRow");
        QTest::addColumn<int>("additionRow");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<double>("full");
        QTest::addColumn<double>("half");

        // "fro over over" for "for over": the split weak substitution for/over
        // binds for to fro; its own over is extra typing and takes fro's row.
        QTest::newRow("split row keeps its typed word")
            << AlignmentRows{{"brown", "brown", "correct"},
                             {"", "fro", "addition_error"},
                             {"for", "over", "substitution_error"},
                             {"over", "over", "correct"}}
            << 2 << 1
            << "brown/brown/correct | /over/addition_error | for/fro/spelling_error | over/over/correct"
            << 5.0 << 2.5;
        // "f eel" for "feel build": feel binds eel, the f stays with build.
        QTest::newRow("both rows split")
            << AlignmentRows{{"or", "or", "correct"},
                             {"feel", "f", "substitution_error"},
                             {"build", "eel", "substitution_error"},
                             {"just", "just", "correct"}}
            << 1 << 2
            << "or/or/correct | feel/eel/spelling_error | build/f/substitution_error | just/just/correct"
            << 5.0 << 2.5;
        // The skipped word's row was completed by a later pass: nothing moves.
        QTest::newRow("target already correct")
            << AlignmentRows{{"brown", "brown", "correct"},
                             {"", "fro", "addition_error"},
                             {"for", "for", "correct"},
                             {"over", "over", "correct"}}
            << 2 << 1 << "brown/brown/correct | /fro/addition_error | for/for/correct | over/over/correct"
            << 0.0 << 2.5;
        // The tail reconciliation already put fro on another row.
        QTest::newRow("word moved elsewhere")
            << AlignmentRows{{"brown", "brown", "correct"},
                             {"", "fro", "skipped_by_jump"},
                             {"for", "over", "substitution_error"},
                             {"over", "over", "correct"}}
            << 2 << 1
            << "brown/brown/correct | /fro/skipped_by_jump | for/over/substitution_error | over/over/correct"
            << 0.0 << 2.5;
        QTest::newRow("word moved onto the skipped word's row")
            << AlignmentRows{{"brown", "brown", "correct"},
                             {"", "fro", "skipped_by_jump"},
                             {"for", "fro", "substitution_error"},
                             {"over", "over", "correct"}}
            << 2 << 1
            << "brown/brown/correct | //skipped_by_jump | for/fro/spelling_error | over/over/correct" << 0.0
            << 2.5;
    }

    void retryCleanupKeepsEveryTypedWord()
    {
        QFETCH(AlignmentRows, rows);
        QFETCH(int, omissionRow);
        QFETCH(int, additionRow);
        QFETCH(QString, expected);
        QFETCH(double, full);
        QFETCH(double, half);
        const LogicalMistakeGroups groups{
            makeGroup(MistakeGroupType::Retry, {omissionRow, additionRow}, -1, omissionRow, additionRow)};
        const AlignmentRows cleaned =
            presentation_cleanup_alignment(rows, groups, EvaluationLanguage::English);
        QCOMPARE(describeAlignment(cleaned), expected);
        const ErrorDict errors = ScoringPolicy::compute_errors(
            cleaned, remap_groups_to_alignment_rows(rows, cleaned, groups, &cleaned),
            EvaluationLanguage::English);
        QCOMPARE(errors.at("full_error_keystrokes"), full);
        QCOMPARE(errors.at("half_error_keystrokes"), half);
    }
};

QTEST_APPLESS_MAIN(TestPresentationCleanup)
#include "tst_presentation_cleanup.moc"
