/*
 * Tests the step that puts interpreted alignment rows into the order in which their words were
 * typed, working from the bottom up: first the sort key of an omitted reference word, then the
 * sorting of hand-made zone entries, then the full reorder driven by source rows, typed words and
 * feature flags, and last the filter for earlier mistake groups. The full-reorder tests pass the
 * raw alignment as source next to the rows to permute, and the two lists correspond index by
 * index. Flags are read from environment variables, so they are cleared before each test.
 */
#include "engine/interpreter/l2b_chronological_reorder.h"

#include "interpreter_test_rows.h"
#include "tests/support/feature_flags.h"

#include <QtTest>

#include <algorithm>
#include <random>

using namespace l2b_shadow;

namespace {

// Stands in for an addition whose word was bound to an omission elsewhere. Both cells are empty,
// so it adds nothing to either column, but it keeps its slot so that later rows still have the
// same index as in the source.
AlignmentRow skipped()
{
    return R("", "", "skipped_by_jump");
}

// The cell texts equal those numberedRows() gives the same index, so an expected list can be
// written by row number alone. A typed position of -1 marks an entry without a typed word, which
// has to be placed through its reference position instead.
ZoneEvalRow entry(std::int32_t row, std::int32_t typed, std::int32_t reference)
{
    ZoneEvalRow e;
    e.row_index = row;
    e.reference_word = "r" + std::to_string(row);
    e.typed_word = "t" + std::to_string(row);
    e.etype = "e" + std::to_string(row);
    e.typed_position = typed;
    e.reference_position = reference;
    return e;
}

// Every cell carries the row's original index, so after a reorder the texts tell where each row
// came from.
AlignmentRows numberedRows(int count)
{
    AlignmentRows rows;
    for (int i = 0; i < count; ++i)
        rows.emplace_back("r" + std::to_string(i), "t" + std::to_string(i), "e" + std::to_string(i));
    return rows;
}

// Rebuilds the typist's word sequence from raw rows: additions count, omissions have an empty
// typed cell and drop out. The position of a word in this list is its typed position in the
// reorder tests.
std::vector<std::string> typedWordsOf(const AlignmentRows &rows)
{
    std::vector<std::string> words;
    for (const AlignmentRow &row : rows) {
        if (!std::get<1>(row).empty())
            words.push_back(std::get<1>(row));
    }
    return words;
}

// Column 0 is the reference, any other value the typed side. Empty cells are dropped, so two lists
// compare equal when their words come in the same order, even if the gaps lie in different rows.
std::vector<std::string> column(const AlignmentRows &rows, int which)
{
    std::vector<std::string> words;
    for (const AlignmentRow &row : rows) {
        const std::string &word = which == 0 ? std::get<0>(row) : std::get<1>(row);
        if (!word.empty())
            words.push_back(word);
    }
    return words;
}

} // namespace

class TestL2BChronologicalReorder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function and again before each data row, so variables
    // set by one flag combination cannot leak into the next.
    void init() { clear_feature_flag_variables(); }
    void cleanupTestCase() { clear_feature_flag_variables(); }

    // Between two typed neighbours the key lies 0.1 to 0.9 above the earlier typed position,
    // according to reference distance: 6 is halfway from 4 to 8, so 10 + 0.1 + 0.5 * 0.8 = 10.5.
    // The later word being typed at 12 does not stretch that range.
    void chronologyKey_data()
    {
        QTest::addColumn<int>("reference");
        QTest::addColumn<double>("key");

        // mapped entries: reference 4 typed 10, reference 8 typed 12
        QTest::newRow("between") << 6 << 10.0 + 0.1 + (2.0 / 4.0) * 0.8;
        // With no mapped entry behind it, the key sits half a position past the last one plus
        // 0.001 per reference step: 11 - 8 = 3 steps give 12.503. The small step keeps several
        // such omissions in reference order.
        QTest::newRow("after the last") << 11 << 12.0 + 0.5 + 3 * 0.001;
        // Mirror image of the previous case: 4 - 1 = 3 steps before the first mapped entry give
        // 9.497.
        QTest::newRow("before the first") << 1 << 10.0 - 0.5 - 3 * 0.001;
        // Neighbours must lie strictly before or after. The entry at reference 4 itself is passed
        // over, which leaves 8 as the only neighbour, four steps ahead: 12 - 0.5 - 0.004 = 11.496.
        QTest::newRow("at a mapped position") << 4 << 12.0 - 0.5 - 4 * 0.001;
    }

    void chronologyKey()
    {
        QFETCH(int, reference);
        QFETCH(double, key);
        // The middle entry has no typed position, so it must not serve as a neighbour, although it
        // sits exactly at the reference position 6 asked for by the first data row.
        const std::vector<ZoneEvalRow> mapped = {entry(1, 10, 4), entry(2, -1, 6), entry(3, 12, 8)};
        QCOMPARE(pure_omission_chronology_key(reference, mapped), key);
    }

    void chronologyKeyWithoutTypedMappedEntries()
    {
        // With nothing to anchor to, the key is 1000000 plus the reference position, which sorts
        // such rows behind typed positions below that and keeps them in reference order among
        // themselves.
        QCOMPARE(pure_omission_chronology_key(6, {}), 1000006.0);
        QCOMPARE(pure_omission_chronology_key(6, {entry(1, -1, 2)}), 1000006.0);
        // Equal reference positions: the first mapped entry met wins.
        QCOMPARE(pure_omission_chronology_key(6, {entry(1, 3, 2), entry(2, 9, 2)}), 3.0 + 0.5 + 4 * 0.001);
    }

    void zoneSortsByTypingOrder()
    {
        // Bound omission row 3 (its word typed at 7), preserved addition row 4
        // (typed at 5), unbound omission row 6 (reference 9): keys 7, 5, 7.503.
        AlignmentRows rows = numberedRows(8);
        const ZoneEvalRow bound = entry(3, 7, 6);
        // The bound row is passed twice: in the second argument as a row to sort, in the third as
        // the anchor for omissions. Row 6 gets its key from it, 7 + 0.5 + (9 - 6) * 0.001. The
        // sorted rows refill the listed slots 3, 4 and 6, so unlisted row 5 is not touched.
        reorder_zone_eval_rows_chronologically(&rows, {bound, entry(4, 5, 4), entry(6, -1, 9)}, {bound});
        AlignmentRows expected = numberedRows(8);
        expected[3] = R("r4", "t4", "e4");
        expected[4] = R("r3", "t3", "e3");
        QCOMPARE(rows, expected);
    }

    // No anchors are given, so the keys are 1000009 for row 1, 3 for row 2 and 1000007 for row 4.
    // Slots 1, 2 and 4 therefore receive rows 2, 4 and 1, while row 3, which is not listed, stays
    // between them.
    void unplacedRowsFollowInReferenceOrder()
    {
        AlignmentRows rows = numberedRows(5);
        reorder_zone_eval_rows_chronologically(&rows, {entry(1, -1, 9), entry(2, 3, 0), entry(4, -1, 7)}, {});
        AlignmentRows expected = numberedRows(5);
        expected[1] = R("r2", "t2", "e2");
        expected[2] = R("r4", "t4", "e4");
        expected[4] = R("r1", "t1", "e1");
        QCOMPARE(rows, expected);
    }

    void equalKeysKeepRowOrder()
    {
        AlignmentRows rows = numberedRows(4);
        // The entries are listed as 3, then 1, on purpose: a sort that broke ties by list order
        // would swap the two rows, so the tie has to be settled by row index.
        reorder_zone_eval_rows_chronologically(&rows, {entry(3, 2, 0), entry(1, 2, 0)}, {});
        QCOMPARE(rows, numberedRows(4));
    }

    void rowListedTwiceIsWrittenOnce()
    {
        AlignmentRows rows = numberedRows(5);
        // The first entry for row 1 counts, with key 9, and sends it behind row 3 with key 5. Had
        // the second entry's key 0 been used, row 1 would have stayed in front; had both been
        // used, two entries would have competed for one slot.
        reorder_zone_eval_rows_chronologically(&rows, {entry(1, 9, 0), entry(1, 0, 0), entry(3, 5, 0)}, {});
        AlignmentRows expected = numberedRows(5);
        expected[1] = R("r3", "t3", "e3");
        expected[3] = R("r1", "t1", "e1");
        QCOMPARE(rows, expected);
    }

    // A preserved addition typed before the retyped word of a bound omission
    // moves in front of it; the skipped addition row stays where it is.
    void boundOmissionFollowsItsRetypedWord()
    {
        const AlignmentRows source = {ok("one"), omit("two"), add("xyz"), add("twoo"),
                                      ok("three")};
        const AlignmentRows cleaned = {ok("one"), R("two", "twoo", "spelling_error"),
                                       add("xyz"), skipped(), ok("three")};
        AlignmentRows rows = cleaned;
        // The typed words are one, xyz, twoo, three, so "xyz" has position 1 and the bound "twoo"
        // position 2. Rows 1 and 2 trade places.
        reorder_l2b_zone_rows_chronologically(&rows, source, typedWordsOf(source), kNoOwned, kNoGroups,
                                              EvaluationLanguage::English);
        const AlignmentRows expected = {ok("one"), add("xyz"),
                                        R("two", "twoo", "spelling_error"), skipped(),
                                        ok("three")};
        QCOMPARE(rows, expected);
        // The reason for the move: read top to bottom, the typed column again matches what was
        // typed.
        QCOMPARE(column(rows, 1), typedWordsOf(source));
    }

    // "qqq" was never typed, so it is anchored to the bound "two" just before it in the reference.
    // "two" has key 2 and "qqq" a key slightly above that, so both end up behind "xyz" at 1, in
    // their reference order.
    void unboundOmissionFollowsItsReferencePredecessor()
    {
        const AlignmentRows source = {ok("one"),  omit("two"),  omit("qqq"),
                                      add("xyz"), add("twoo"), ok("three")};
        const AlignmentRows cleaned = {ok("one"),  R("two", "twoo", "spelling_error"),
                                       omit("qqq"), add("xyz"),
                                       skipped(),       ok("three")};
        AlignmentRows rows = cleaned;
        reorder_l2b_zone_rows_chronologically(&rows, source, typedWordsOf(source), kNoOwned, kNoGroups,
                                              EvaluationLanguage::English);
        const AlignmentRows expected = {
            ok("one"),  add("xyz"), R("two", "twoo", "spelling_error"),
            omit("qqq"), skipped(),       ok("three")};
        QCOMPARE(rows, expected);
    }

    void repeatedTypedWordTakesTheNextUnmatchedRow()
    {
        // "the" is typed twice: the first goes to the correct row 0, the
        // second to the extra row 2, which is therefore typed before "twoo".
        const AlignmentRows source = {ok("the"), omit("two"), add("the"), add("twoo"),
                                      ok("end")};
        AlignmentRows rows = {ok("the"), R("two", "twoo", "spelling_error"), add("the"),
                              skipped(), ok("end")};
        reorder_l2b_zone_rows_chronologically(&rows, source, {"the", "the", "twoo", "end"}, kNoOwned,
                                              kNoGroups, EvaluationLanguage::English);
        QCOMPARE(rows[1], add("the"));
        QCOMPARE(rows[2], R("two", "twoo", "spelling_error"));
    }

    // The bound omission is the only row that can be sorted here, as the skipped addition takes no
    // part. One entry has nothing to be ordered against, so the rows must come back unchanged.
    void singleEntryZoneIsLeftAlone()
    {
        const AlignmentRows source = {ok("one"), omit("two"), add("tow"), ok("three")};
        const AlignmentRows cleaned = {ok("one"), R("two", "tow", "spelling_error"),
                                       skipped(), ok("three")};
        AlignmentRows rows = cleaned;
        reorder_l2b_zone_rows_chronologically(&rows, source, typedWordsOf(source), kNoOwned, kNoGroups,
                                              EvaluationLanguage::English);
        QCOMPARE(rows, cleaned);
    }

    // A null QByteArray means the variable stays unset, which differs from setting it to "off".
    // The rows show that either flag alone is enough to enable the reorder, that unset flags
    // enable it too, and that an empty typed word list disables it whatever the flags.
    void flagsAndEmptyInputs_data()
    {
        QTest::addColumn<QByteArray>("production");
        QTest::addColumn<QByteArray>("intent");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("moves");

        QTest::newRow("defaults") << QByteArray() << QByteArray() << true << true;
        QTest::newRow("intent only") << QByteArray("off") << QByteArray("on") << true << true;
        QTest::newRow("both off") << QByteArray("off") << QByteArray("off") << true << false;
        QTest::newRow("no typed words") << QByteArray() << QByteArray() << false << false;
    }

    void flagsAndEmptyInputs()
    {
        QFETCH(QByteArray, production);
        QFETCH(QByteArray, intent);
        QFETCH(bool, typed);
        QFETCH(bool, moves);
        if (!production.isNull())
            qputenv("KL_LEVEL2B_PRODUCTION", production);
        if (!intent.isNull())
            qputenv("KL_LEVEL2B_INTENT", intent);
        const AlignmentRows source = {ok("one"), omit("two"), add("xyz"), add("twoo"),
                                      ok("three")};
        // The rows start as the raw source, without the binding written into them, since the
        // reorder works the bindings out from the source. Just whether something moved is checked;
        // the exact order is covered by the tests above.
        AlignmentRows rows = source;
        reorder_l2b_zone_rows_chronologically(&rows, source,
                                              typed ? typedWordsOf(source) : std::vector<std::string>(),
                                              kNoOwned, kNoGroups, EvaluationLanguage::English);
        QCOMPARE(rows != source, moves);
        // A null row list has to be tolerated; the call merely needs to return. It runs under
        // every flag combination, including those where the reorder is enabled.
        reorder_l2b_zone_rows_chronologically(nullptr, source, typedWordsOf(source), kNoOwned, kNoGroups,
                                              EvaluationLanguage::English);
    }

    // Reference "alpha bravo charlie delta echo foxtrot", typed "alpha charlee
    // bravo delta echo foxtrot": both middle rows are weak substitutions, each
    // exploded; moving a row whole by its reference half's key would swap them
    // and put both columns out of order.
    void explodedRowsStayInPlace()
    {
        const AlignmentRows source = {ok("alpha"),
                                      R("bravo", "charlee", "substitution_error"),
                                      R("charlie", "bravo", "substitution_error"),
                                      ok("delta"),
                                      ok("echo"),
                                      ok("foxtrot")};
        // Guards the test against passing for the wrong reason: two accepted bindings exist, so
        // unchanged rows below mean that exploded rows were held in place, not that there was
        // nothing to reorder.
        QCOMPARE(build_projection_summary(source, kNoOwned, kNoGroups, EvaluationLanguage::English)
                     .accepted.size(),
                 std::size_t(2));
        AlignmentRows rows = source;
        // By their reference halves row 1 would get key 2, where "bravo" was typed, and row 2 key
        // 1, where "charlee" was typed, which is the swap that must not happen.
        reorder_l2b_zone_rows_chronologically(&rows, source,
                                              {"alpha", "charlee", "bravo", "delta", "echo", "foxtrot"},
                                              kNoOwned, kNoGroups, EvaluationLanguage::English);
        QCOMPARE(rows, source);
    }

    void rowsDoNotCrossAnExplodedRow()
    {
        // Before the weak substitution qqq/zzz the bound omission and the
        // preserved addition are reordered; nothing moves across it.
        const AlignmentRows source = {ok("one"),
                                      omit("two"),
                                      add("xyz"),
                                      add("twoo"),
                                      R("qqq", "zzz", "substitution_error"),
                                      ok("three")};
        AlignmentRows rows = {ok("one"),  R("two", "twoo", "spelling_error"),
                              add("xyz"), skipped(),
                              source[4],       ok("three")};
        // "xyz" has typed position 1 and "twoo" 2, so rows 1 and 2 swap inside the stretch before
        // row 4, the exploded row that acts as a fence.
        reorder_l2b_zone_rows_chronologically(&rows, source, typedWordsOf(source), kNoOwned, kNoGroups,
                                              EvaluationLanguage::English);
        const AlignmentRows expected = {
            ok("one"), add("xyz"), R("two", "twoo", "spelling_error"),
            skipped(),      source[4],       ok("three")};
        QCOMPARE(rows, expected);
        QCOMPARE(column(rows, 0), column(source, 0));
        QCOMPARE(column(rows, 1), typedWordsOf(source));

        // The bound omission before qqq/zzz was retyped after it: it stays
        // on its side rather than carry "two" past "qqq".
        const AlignmentRows crossing = {
            ok("one"),  omit("two"),  R("qqq", "zzz", "substitution_error"),
            add("xyz"), add("twoo"), ok("three")};
        const AlignmentRows cleaned = {ok("one"), R("two", "twoo", "spelling_error"),
                                       crossing[2],    add("xyz"),
                                       skipped(),      ok("three")};
        rows = cleaned;
        // "twoo" is typed at 3 and "xyz" at 2, so one sort over the whole zone would exchange rows
        // 1 and 3 and put "two" behind "qqq". Split at the fence, each side has a single entry and
        // nothing moves.
        reorder_l2b_zone_rows_chronologically(&rows, crossing, typedWordsOf(crossing), kNoOwned, kNoGroups,
                                              EvaluationLanguage::English);
        // Typing order is given up here in favour of reference order, so there is no check of the
        // typed column as in the first half.
        QCOMPARE(rows, cleaned);
    }

    // Whatever the rows, the reorder only permutes them: no row is lost or
    // doubled, the exploded weak substitutions do not move and no row moves
    // across one of them.
    void alwaysAPermutation()
    {
        // Any two different words of this list score below 0.3, so every
        // substitution between two of them is exploded.
        const std::vector<std::string> words = {"house", "tree", "kite", "mn", "pqrs", "ab"};
        const std::vector<std::string> etypes = {"correct", "omission_error", "addition_error",
                                                 "substitution_error", "spelling_error"};
        // The fixed seed makes a failure repeatable. The standard defines the output of mt19937
        // exactly, and plain modulo is used because the results of the standard distributions may
        // differ between libraries.
        std::mt19937 random(20240611u);
        for (int round = 0; round < 2000; ++round) {
            AlignmentRows source;
            // Gives 3 to 14 rows. With six words and five types, identical rows within one list
            // are common, which also exercises repeated typed words.
            const int count = 3 + static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i) {
                const std::string &etype = etypes[random() % etypes.size()];
                const std::string &a = words[random() % words.size()];
                const std::string &b = words[random() % words.size()];
                if (etype == "correct")
                    source.emplace_back(a, a, etype);
                else if (etype == "omission_error")
                    source.emplace_back(a, "", etype);
                else if (etype == "addition_error")
                    source.emplace_back("", b, etype);
                else
                    source.emplace_back(a, b, etype);
            }
            AlignmentRows rows = source;
            reorder_l2b_zone_rows_chronologically(&rows, source, typedWordsOf(source), kNoOwned, kNoGroups,
                                                  EvaluationLanguage::English);
            QCOMPARE(rows.size(), source.size());
            // Sorted copies are compared as multisets, so a lost row and a doubled one are both
            // caught even when the total count still matches.
            AlignmentRows sortedBefore = source;
            AlignmentRows sortedAfter = rows;
            std::sort(sortedBefore.begin(), sortedBefore.end());
            std::sort(sortedAfter.begin(), sortedAfter.end());
            QCOMPARE(sortedAfter, sortedBefore);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string &etype = std::get<2>(source[i]);
                // A substitution or spelling row may draw the same word for both cells. Such a
                // pair is not weak, so nothing is claimed about its place.
                const bool weak = (etype == "substitution_error" || etype == "spelling_error") &&
                                  std::get<0>(source[i]) != std::get<1>(source[i]);
                if (!weak)
                    continue;
                QCOMPARE(rows[i], source[i]);
                // Comparing row i alone would not show that nothing crossed it. The rows before it
                // must be the same multiset as in the source, so for a weak row at index 3 the
                // first three rows may change order among themselves but not be exchanged with
                // later ones.
                AlignmentRows before(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(i));
                AlignmentRows after(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(i));
                std::sort(before.begin(), before.end());
                std::sort(after.begin(), after.end());
                QCOMPARE(after, before);
            }
        }
    }

    // Groups at the Structural level survive in their original order with their fields intact,
    // while those from the Level2BRetry and Tail levels are dropped.
    void filterKeepsLevelOneGroups()
    {
        QVERIFY(filter_prior_l2_groups({}).empty());
        LogicalMistakeGroup structural;
        structural.type = toInt(MistakeGroupType::Ghost);
        structural.rows = {3};
        structural.level = toInt(MistakeInterpreterLevel::Structural);
        structural.anchor1 = 7;
        LogicalMistakeGroup retry;
        retry.type = toInt(MistakeGroupType::Retry);
        retry.rows = {1, 2};
        retry.weight = 1.0;
        retry.level = toInt(MistakeInterpreterLevel::Level2BRetry);
        // Copied from the first group, so it shares the Structural level. Its tail field is set to
        // show that this flag does not get a group dropped; that is separate from the Tail level
        // used below.
        LogicalMistakeGroup shift = structural;
        shift.type = toInt(MistakeGroupType::AlignmentShift);
        shift.rows = {5, 6};
        shift.tail = true;
        LogicalMistakeGroup tail;
        tail.type = toInt(MistakeGroupType::RealignedTail);
        tail.level = toInt(MistakeInterpreterLevel::Tail);
        // When no group qualifies, the result is an empty list.
        QVERIFY(filter_prior_l2_groups({retry, tail}).empty());
        const LogicalMistakeGroups kept = filter_prior_l2_groups({structural, retry, tail, shift});
        QCOMPARE(kept.size(), std::size_t(2));
        QCOMPARE(kept[0].type, toInt(MistakeGroupType::Ghost));
        QCOMPARE(kept[0].rows, std::vector<std::int32_t>({3}));
        QCOMPARE(kept[0].anchor1, 7);
        QCOMPARE(kept[1].type, toInt(MistakeGroupType::AlignmentShift));
        QCOMPARE(kept[1].rows, std::vector<std::int32_t>({5, 6}));
        QCOMPARE(kept[1].tail, true);
    }
};

QTEST_GUILESS_MAIN(TestL2BChronologicalReorder)
#include "tst_l2b_chronological_reorder.moc"
