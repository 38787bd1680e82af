/*
 * Checks the detection passes that turn aligned rows into groups of mistakes. A case puts its rows
 * into an InterpreterWorkingState, runs passes over it and compares the groups, and where it
 * matters the rows, with their expected text. The passes share that state: a group claims its rows
 * in owned, the pair passes leave claimed rows alone, and after_run carries the marks that the
 * spacing equivalence pass depends on. The structural stage may rewrite rows, while the pair stage
 * must leave them as they are. The order of the passes is therefore part of what is tested.
 */
#include "engine/interpreter/interpreter_detection_passes.h"
#include "engine/interpreter/interpreter_working_state.h"

#include "interpreter_test_rows.h"

#include <QtTest>

using namespace interpreter_passes;

namespace {

// The structural stage as the interpreter runs it.
void runStructural(InterpreterWorkingState &state)
{
    // The marks must stand before the spacing equivalence pass, which forms a group only behind a
    // long omission run.
    mark_rows_after_long_omission_runs(state);
    // Re-pairing comes before the passes that form groups, since a group names its rows by index
    // and relies on the words found there.
    run_local_realignment_pass(state);
    run_word_transposition_pass(state);
    run_edge_punctuation_pass(state);
    run_semantic_ghost_pass(state);
    run_spacing_equivalence_pass(state);
    run_alignment_shift_pass(state);
}

// The pair stage and, when asked, the fallback.
void runPairs(InterpreterWorkingState &state, bool fallback)
{
    run_dropped_first_char_pass(state);
    run_adjacent_transposition_pass(state);
    // Runs for English as well: in the cases below it pairs "Word," with "word", which the
    // fallback would leave.
    detect_hindi_join_split(state.rows, state.groups, state.owned, state.language);
    // Last, because it takes unrelated words at weight 1; rows that a narrower pass has claimed at
    // 0.5 are no longer open to it.
    if (fallback)
        run_fallback_pair_pass(state);
}

// Copies the marks, one per row in row order, into a list type that a test data column can hold.
QList<bool> marks(const InterpreterWorkingState &state)
{
    QList<bool> out;
    for (const bool m : state.after_run)
        out << m;
    return out;
}

} // namespace

class TestInterpreterPasses : public QObject
{
    Q_OBJECT

private slots:
    // Follows one ownership set and one group list through a series of additions, so the later
    // checks depend on the earlier ones.
    void workingStateOperations()
    {
        OwnedRows owned;
        LogicalMistakeGroups groups;
        // With no rows there is nothing to collide with and nothing to claim.
        const LogicalMistakeGroup empty =
            make_interpreter_group(MistakeGroupType::TailMatch, {}, 0.0, true, 3, 3, 2);
        QVERIFY(!group_conflicts(owned, empty));
        stage_row_ownership(owned, empty);
        QVERIFY(owned.empty());

        // Claims rows 1 and 2, which the next checks rely on.
        QVERIFY(append_group_unless_conflict(
            groups, owned, make_interpreter_group(MistakeGroupType::SideBySidePair, {1, 2}, 0.5, false)));
        // QCOMPARE wants the same type on both sides, hence the cast of the size.
        QCOMPARE(int(owned.size()), 2);
        // Row 2 is already taken; one shared row is enough for a conflict, though row 3 is free.
        QVERIFY(group_conflicts(
            owned, make_interpreter_group(MistakeGroupType::SideBySidePair, {2, 3}, 0.5, false)));
        // The refusal is reported as false and the list keeps its single group.
        QVERIFY(!append_group_unless_conflict(
            groups, owned, make_interpreter_group(MistakeGroupType::SideBySidePair, {2, 3}, 0.5, false)));
        QCOMPARE(int(groups.size()), 1);
        // Level 0 and anchor -1 are what a group holds when none was given.
        QCOMPARE(groups[0].level, 0);
        QCOMPARE(groups[0].anchor1, -1);

        run_interpreter_level(MistakeInterpreterLevel::Tail, groups, [] {});
        QCOMPARE(groups[0].level, 0); // a body that appends nothing changes no level
        // The level is set on the group the body has appended: the first group keeps 0 while the
        // new one gets 4.
        run_interpreter_level(MistakeInterpreterLevel::Tail, groups, [&] {
            append_group(groups, owned,
                         make_interpreter_group(MistakeGroupType::UnfinishedWord, {5}, 0.5, true));
        });
        QCOMPARE(groups[0].level, 0);
        QCOMPARE(groups[1].level, 4);
        // append_group claims rows too, so row 5 now counts as taken.
        QVERIFY(owned.count(5));
    }

    void afterRunMarks_data()
    {
        QTest::addColumn<QList<QByteArray>>("etypes");
        // One mark for each label, in row order.
        QTest::addColumn<QList<bool>>("expected");
        using L = QList<QByteArray>;
        using M = QList<bool>;
        // A run needs three omissions in a row.
        QTest::newRow("two omissions mark nothing")
            << L{"omission_error", "omission_error", "correct", "correct"} << M{false, false, false, false};
        // Rows 0 to 2 are the run and stay unmarked; the marks begin at row 3 and take in rows
        // with and without an error.
        QTest::newRow("three omissions mark what follows")
            << L{"omission_error", "omission_error", "omission_error", "spacing_error", "correct"}
            << M{false, false, false, true, true};
        // The unreached row 4 ends the marks for good, so the correct row 5 behind it gets none.
        QTest::newRow("stop at unreached")
            << L{"omission_error", "omission_error", "omission_error", "correct", "unreached", "correct"}
            << M{false, false, false, true, false, false};
        // Of the five correct rows after the run just the first, row 3, is marked; the other four
        // are the clean stretch that ends the marks.
        QTest::newRow("four clean rows end the marks")
            << L{"omission_error", "omission_error", "omission_error", "correct",
                 "correct",        "correct",        "correct",        "correct"}
            << M{false, false, false, true, false, false, false, false};
        // The typed sides are as empty as in an omission, but a run is counted by label.
        QTest::newRow("unreached omissions are no run")
            << L{"unreached", "unreached", "unreached", "correct"} << M{false, false, false, false};
    }

    void afterRunMarks()
    {
        QFETCH(QList<QByteArray>, etypes);
        QFETCH(QList<bool>, expected);
        AlignmentRows rows;
        for (const QByteArray &etype : etypes) {
            // Omitted and unreached rows get no typed word; a row with another label gets "w" on
            // both sides, whatever error the label names.
            const bool omitted = etype.contains("omission") || etype == "unreached";
            rows.push_back(R("w", omitted ? "" : "w", etype.toStdString()));
        }
        InterpreterWorkingState state(rows, EvaluationLanguage::English);
        mark_rows_after_long_omission_runs(state);
        QCOMPARE(marks(state), expected);
    }

    // The structural stage on its own: rows, expected groups, expected rows after.
    void structuralStage_data()
    {
        QTest::addColumn<AlignmentRows>("rows");
        // Written as describeGroup prints them: "7 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0" is a
        // group of type 7 and weight 0.5 over rows 1 and 2, with no anchors, not at the tail, at
        // level 0.
        QTest::addColumn<QStringList>("groups");
        // An empty list means that the rows must come back as they went in; otherwise the whole
        // list is given. The row numbers in the groups refer to this later list.
        QTest::addColumn<QStringList>("after");

        // The label claims an error of case, but both words are "The"; the group of weight 0 makes
        // the row free of charge.
        const AlignmentRows capitalGhost = {ok("a"), R("The", "The", "capitalization_error"), ok("b")};
        QTest::newRow("capitalization ghost")
            << capitalGhost << QStringList{"13 w=0 rows=[1] anchors=(-1,-1,-1) L0"} << QStringList();
        // Here the T really was typed small, so the row stays ungrouped and keeps its label.
        QTest::newRow("real capitalization")
            << AlignmentRows{ok("a"), R("The", "the", "capitalization_error"), ok("b")} << QStringList()
            << QStringList();
        // One extra or missing word that the alignment paid for with a second
        // mistake beside it is re-paired: only the extra or missing word stays.
        QTest::newRow("doubled word")
            << AlignmentRows{ok("is"), add("the"), R("the", "foundation", "substitution_error"),
                             ok("foundation")}
            << QStringList()
            << QStringList{"is|is|correct", "the|the|correct", "|foundation|addition_error",
                           "foundation|foundation|correct"};
        // The passage reads "a fox b" and the typing "a new fox b": pairing fox with fox leaves
        // "new" as the one extra word, where the alignment had a substitution and an addition.
        QTest::newRow("extra word before a typed word")
            << AlignmentRows{ok("a"), R("fox", "new", "substitution_error"), add("fox"), ok("b")}
            << QStringList()
            << QStringList{"a|a|correct", "|new|addition_error", "fox|fox|correct", "b|b|correct"};
        // The passage ends "steady pace." and the typing ends at "steady". Once that word is
        // paired with itself, just "pace." is missing.
        QTest::newRow("missing word after a typed word")
            << AlignmentRows{ok("a"), omit("steady"), R("pace.", "steady", "substitution_error")}
            << QStringList() << QStringList{"a|a|correct", "steady|steady|correct", "pace.||omission_error"};
        // The mirror of the case above: "pace." was typed, so "steady" is the word left out.
        QTest::newRow("missing word before a typed word")
            << AlignmentRows{ok("a"), R("steady", "pace.", "substitution_error"), omit("pace."), ok("b")}
            << QStringList()
            << QStringList{"a|a|correct", "steady||omission_error", "pace.|pace.|correct", "b|b|correct"};
        // Two words typed in swapped order, in each form the alignment gives
        // them, are one transposition; a swap with a misspelling is not.
        QTest::newRow("crossed words")
            << AlignmentRows{ok("a"), R("far", "more", "substitution_error"),
                             R("more", "far", "substitution_error"), ok("b")}
            << QStringList{"7 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0"} << QStringList();
        // The passage has "two decades," and the typing "decades, two". The word between was typed
        // correctly, so row 2 is not part of the group.
        QTest::newRow("word typed after its neighbour")
            << AlignmentRows{ok("a"), omit("two"), ok("decades,"), add("two"), ok("b")}
            << QStringList{"7 w=0.5 rows=[1,3] anchors=(-1,-1,-1) L0"} << QStringList();
        // The same swap the other way round: the addition now stands above the omission, and the
        // group still lists its rows in ascending order.
        QTest::newRow("word typed before its neighbour")
            << AlignmentRows{ok("a"), add("two"), ok("decades,"), omit("two"), ok("b")}
            << QStringList{"7 w=0.5 rows=[1,3] anchors=(-1,-1,-1) L0"} << QStringList();
        // Beside a twin of the moved word, the typed twin that completes the
        // swap is taken for the extra one ("ds ds chp" for "ds chp ds").
        QTest::newRow("swap beside a twin, twin typed first")
            << AlignmentRows{ok("a"), add("ds"), ok("ds"), ok("chp"), omit("ds"), ok("b")}
            << QStringList{"7 w=0.5 rows=[2,4] anchors=(-1,-1,-1) L0"}
            << QStringList{"a|a|correct",     "ds|ds|correct",      "|ds|addition_error",
                           "chp|chp|correct", "ds||omission_error", "b|b|correct"};
        // The passage reads "a dh fLFkfr dh" and the typing "a fLFkfr dh dh". The addition moves
        // up from row 4 to row 3, next to the word it was swapped with, and the last dh becomes
        // the correct one.
        QTest::newRow("swap beside a twin, twin typed last")
            << AlignmentRows{ok("a"), omit("dh"), ok("fLFkfr"), ok("dh"), add("dh")}
            << QStringList{"7 w=0.5 rows=[1,3] anchors=(-1,-1,-1) L0"}
            << QStringList{"a|a|correct", "dh||omission_error", "fLFkfr|fLFkfr|correct", "|dh|addition_error",
                           "dh|dh|correct"};
        // With the twin left out on both sides the rows stay as aligned.
        QTest::newRow("twin left out on both sides")
            << AlignmentRows{omit("x"), ok("z"), ok("x"), add("x"), ok("y"), omit("x")}
            << QStringList{"7 w=0.5 rows=[3,5] anchors=(-1,-1,-1) L0"} << QStringList();
        // The last typed word belongs to the unreached row after it.
        QTest::newRow("swap before the last typed word")
            << AlignmentRows{ok("bl"), add("ds"), ok("O;oLFkk"), R("ds", "varxZr", "substitution_error"),
                             unreached("varxZr")}
            << QStringList{"7 w=0.5 rows=[1,3] anchors=(-1,-1,-1) L0"}
            << QStringList{"bl|bl|correct", "|ds|addition_error", "O;oLFkk|O;oLFkk|correct",
                           "ds||omission_error", "varxZr|varxZr|correct"};
        // "next week." was typed as "week next.", so the full stop changed words. Row 2 differs by
        // that mark alone and joins the group; otherwise the one swap would leave a spelling error
        // behind.
        QTest::newRow("swap that kept the closing mark at the end")
            << AlignmentRows{ok("again"), omit("next"), R("week.", "week", "spelling_error"), add("next.")}
            << QStringList{"7 w=0.5 rows=[1,2,3] anchors=(-1,-1,-1) L0"} << QStringList();
        // Row 1 is a plain cross, but in row 2 the full stop sits on both words, as it stayed at
        // the end while the words changed places. The words are matched without it.
        QTest::newRow("crossed words, closing mark kept at the end")
            << AlignmentRows{ok("a"), R("next", "week", "substitution_error"),
                             R("week.", "next.", "substitution_error"), ok("b")}
            << QStringList{"7 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0"} << QStringList();
        // Identical but for a comma in place of the full stop: the comma is not set aside, so
        // "week" and "week," do not match and both substitutions stand.
        QTest::newRow("crossed words, a mark that is no closing mark")
            << AlignmentRows{ok("a"), R("next", "week", "substitution_error"),
                             R("week,", "next,", "substitution_error"), ok("b")}
            << QStringList() << QStringList();
        // A moved word typed with a half slip is still a transposition; the
        // anchors name its passage word's row and its typed row.
        QTest::newRow("crossed words, one misspelt")
            << AlignmentRows{ok("a"), R("far", "mroe", "substitution_error"),
                             R("more", "far", "substitution_error"), ok("b")}
            << QStringList{"7 w=0.5 rows=[1,2] anchors=(-1,2,1) L0"} << QStringList();
        // Anchor 1 names the row of "far" and anchor 3 the row of "fr". Unlike an exact swap
        // around a correct word, the group also takes row 2 between them.
        QTest::newRow("omitted word typed later, misspelt")
            << AlignmentRows{ok("a"), omit("far"), ok("more"), add("fr"), ok("b")}
            << QStringList{"7 w=0.5 rows=[1,2,3] anchors=(-1,1,3) L0"} << QStringList();
        // One of the two words has to be typed exactly; with "mroe" and "fr" neither is.
        QTest::newRow("crossed words, both misspelt")
            << AlignmentRows{ok("a"), R("far", "mroe", "substitution_error"),
                             R("more", "fr", "substitution_error"), ok("b")}
            << QStringList() << QStringList();
        // "far" did move, but "zebra" is no half slip of "more", so the rows stay two
        // substitutions.
        QTest::newRow("crossed words, one replaced")
            << AlignmentRows{ok("a"), R("far", "zebra", "substitution_error"),
                             R("more", "far", "substitution_error"), ok("b")}
            << QStringList() << QStringList();
        // A missing full stop is visible: the row stays for the policy to charge.
        QTest::newRow("punctuation is no ghost")
            << AlignmentRows{ok("a"), R("end.", "end", "spelling_error"), ok("b")} << QStringList()
            << QStringList();
        // The danda, a letter to the pair classifier, is punctuation: left
        // out or changed at a word's edge it is one half, as a comma is.
        QTest::newRow("danda missing")
            << AlignmentRows{ok("a"), R("\u0939\u0948\u0964", "\u0939\u0948", "substitution_error"), ok("b")}
            << QStringList{"14 w=0.5 rows=[1] anchors=(-1,-1,-1) L0"} << QStringList();
        // The mark was replaced instead of dropped, and the letters before it are equal; both
        // cases give the same group.
        QTest::newRow("double danda typed as a full stop")
            << AlignmentRows{ok("a"), R("\u0939\u0948\u0965", "\u0939\u0948.", "substitution_error"), ok("b")}
            << QStringList{"14 w=0.5 rows=[1] anchors=(-1,-1,-1) L0"} << QStringList();
        // The vowel sign differs too, so the edge mark is not the whole difference and the row
        // stays a substitution.
        QTest::newRow("danda missing from a misspelt word")
            << AlignmentRows{ok("a"), R("\u0939\u0948\u0964", "\u0939\u0947", "substitution_error"), ok("b")}
            << QStringList() << QStringList();
        // In Kruti Dev the ASCII marks are letters: only a danda opens the pass.
        QTest::newRow("kruti letters at the edge are no punctuation")
            << AlignmentRows{ok("a"), R(",d", "d;", "substitution_error"), ok("b")} << QStringList()
            << QStringList();
        // A zero-width space sits inside the passage word, so both words look like "end". The
        // literal is split because a "d" directly after the escape would be read as another hex
        // digit.
        QTest::newRow("spelling ghost")
            << AlignmentRows{ok("a"),
                             R("en\xE2\x80\x8B"
                               "d",
                               "end", "spelling_error"),
                             ok("b")}
            << QStringList{"13 w=0 rows=[1] anchors=(-1,-1,-1) L0"} << QStringList();
        // The ghost pass runs first and claims the equal spacing row inside the gap.
        QTest::newRow("equal spacing row beside a gap")
            << AlignmentRows{ok("a"), R("x", "x", "spacing_error"), omit("in"), add("in"), ok("b")}
            << QStringList{"13 w=0 rows=[1] anchors=(-1,-1,-1) L0", "1 w=0 rows=[2,3] anchors=(-1,-1,-1) L0"}
            << QStringList();
        // Between the two correct rows both sides read "in", so the omission and the addition
        // cancel out at weight 0.
        QTest::newRow("same word placed twice")
            << AlignmentRows{ok("a"), omit("in"), add("in"), ok("b")}
            << QStringList{"1 w=0 rows=[1,2] anchors=(-1,-1,-1) L0"} << QStringList();
        // The gap reads "inx" in the passage and "onx" in the typing, so nothing in it is
        // forgiven, not even the spacing row.
        QTest::newRow("gap that reads differently")
            << AlignmentRows{ok("a"), omit("in"), add("on"), R(" x", "x", "spacing_error"), ok("b")}
            << QStringList()
            << QStringList{"a|a|correct", "in||omission_error", "|on|addition_error", " x|x|correct",
                           "b|b|correct"};
        // Both sides of the gap read "inx", yet the group takes rows 1 and 2 alone; the spacing
        // row, which differs by a leading space, stays outside it.
        QTest::newRow("spacing ghost in a shifted gap")
            << AlignmentRows{ok("a"), omit("in"), add("in"), R(" x", "x", "spacing_error"), ok("b")}
            << QStringList{"1 w=0 rows=[1,2] anchors=(-1,-1,-1) L0"}
            << QStringList{"a|a|correct", "in||omission_error", "|in|addition_error", " x|x|correct",
                           "b|b|correct"};
        // Compact forms drop spaces: a missing space alone is no alignment slip.
        QTest::newRow("missing space between equal rows")
            << AlignmentRows{ok("I"), R("to day", "today", "spacing_error"), ok("with")} << QStringList()
            << QStringList();
        // The same rule holds when the space is extra on the typed side.
        QTest::newRow("extra space between equal rows")
            << AlignmentRows{ok("I"), R("today", "to day", "spacing_error"), ok("with")} << QStringList()
            << QStringList();
        // Now the spacing row stands beside a real shift. Both sides read "intoday" once spaces
        // are dropped, and the group takes the spacing row along with the omission and the
        // addition.
        QTest::newRow("missing space beside a shifted word")
            << AlignmentRows{ok("I"), omit("in"), add("in"), R("to day", "today", "spacing_error"),
                             ok("with")}
            << QStringList{"1 w=0 rows=[1,2,3] anchors=(-1,-1,-1) L0"} << QStringList();
        // The omission and the addition would cancel out, but the unreached row between them keeps
        // them from being seen as one gap.
        QTest::newRow("gap scan stops at unreached")
            << AlignmentRows{ok("a"), omit("in"), unreached("x"), add("in"), ok("b")} << QStringList()
            << QStringList();
        // The three omissions mark the rows after them, so the missing space in row 4, charged in
        // the cases above, is forgiven here at weight 0.
        QTest::newRow("spacing equivalence after a long omission run")
            << AlignmentRows{omit("p"),
                             omit("q"),
                             omit("r"),
                             ok("one"),
                             R("to day", "today", "spacing_error"),
                             ok("two")}
            << QStringList{"3 w=0 rows=[4] anchors=(-1,-1,-1) L0"} << QStringList();
    }

    // Runs the whole stage, so a case also shows which pass gets to a row first.
    void structuralStage()
    {
        QFETCH(AlignmentRows, rows);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, after);
        InterpreterWorkingState state(rows, EvaluationLanguage::English);
        runStructural(state);
        QCOMPARE(describeGroups(state.groups), groups);
        QCOMPARE(describeRows(state.rows), after.isEmpty() ? describeRows(rows) : after);
        // A group whose rows were not claimed could be charged a second time by a later pass, so
        // ownership is checked for each row of each group.
        for (const auto &g : state.groups)
            for (const auto r : g.rows)
                QVERIFY(state.owned.count(r));
    }

    // Calls the passes one by one and leaves out the shift pass, so that an empty result speaks
    // for the spacing equivalence pass.
    void spacingEquivalenceNeedsTheRun()
    {
        // Without the omission run the spacing row is left to the alignment
        // shift pass, which sees a gap between two equal rows.
        InterpreterWorkingState state(
            AlignmentRows{ok("one"), R("to day", "today", "spacing_error"), ok("two")},
            EvaluationLanguage::English);
        // There is no omission here, so this leaves the rows unmarked.
        mark_rows_after_long_omission_runs(state);
        run_semantic_ghost_pass(state);
        run_spacing_equivalence_pass(state);
        QVERIFY(state.groups.empty());
    }

    void spacingEquivalenceWindow()
    {
        // The window runs from after the nearest correct anchor below to
        // before the nearest one above; here it holds the spacing row and an
        // addition that makes the two sides read differently.
        InterpreterWorkingState state(AlignmentRows{omit("p"), omit("q"), omit("r"), ok("one"),
                                                    R("to day", "today", "spacing_error"), add("extra"),
                                                    ok("two")},
                                      EvaluationLanguage::English);
        // Rows 4 and 5 are the window between the correct rows 3 and 6. The passage side reads
        // "today" and the typed side "todayextra", so the marks alone are not enough for a group.
        mark_rows_after_long_omission_runs(state);
        run_spacing_equivalence_pass(state);
        QVERIFY(state.groups.empty());
    }

    void pairStage_data()
    {
        QTest::addColumn<AlignmentRows>("rows");
        QTest::addColumn<int>("stages"); // 0 pair passes, 1 pair passes and fallback, 2 fallback alone
        QTest::addColumn<QStringList>("groups");

        // Swapping the last two letters of "quikc" gives "quick". An omission and an addition side
        // by side thus become one half mistake.
        QTest::newRow("transposition") << AlignmentRows{ok("the"), omit("quick"), add("quikc"), ok("fox")}
                                       << 0 << QStringList{"4 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0"};
        // This type also sets anchors: 1 is the row of the passage word, 2 the row of the typed
        // word.
        QTest::newRow("dropped first letter")
            << AlignmentRows{ok("the"), omit("quick"), add("uick"), ok("fox")} << 0
            << QStringList{"5 w=0.5 rows=[1,2] anchors=(-1,1,2) L0"};
        // No narrow test fits these words, so without the fallback both rows stay ungrouped.
        QTest::newRow("unrelated words")
            << AlignmentRows{ok("the"), omit("quick"), add("brown"), ok("fox")} << 0 << QStringList();
        // The fallback takes the same two rows as one replaced word, at weight 1 instead of 0.5.
        QTest::newRow("unrelated words, fallback")
            << AlignmentRows{ok("the"), omit("quick"), add("brown"), ok("fox")} << 1
            << QStringList{"4 w=1 rows=[1,2] anchors=(-1,-1,-1) L0"};
        // The pair is found in either order, and the rows are listed in ascending order.
        QTest::newRow("addition first") << AlignmentRows{ok("the"), add("thier"), omit("their"), ok("fox")}
                                        << 0 << QStringList{"4 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0"};
        // Here the order follows the words, not the index: the omission in row 1 comes before the
        // addition in row 0, in the rows as in the anchors.
        QTest::newRow("dropped letter, addition first")
            << AlignmentRows{add("chool"), omit("school")} << 0
            << QStringList{"5 w=0.5 rows=[1,0] anchors=(-1,1,0) L0"};
        QTest::newRow("merged reference typed joined")
            << AlignmentRows{ok("a"), omit("to day"), add("today"), ok("b")} << 0
            << QStringList{"4 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0"};
        // Without the space the two words are equal, and swapping the two o's of "good" changes
        // nothing, so the transposition test already accepts them.
        QTest::newRow("doubled letter counts as a transposition")
            << AlignmentRows{ok("a"), omit("good day"), add("goodday"), ok("b")} << 0
            << QStringList{"4 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0"};
        QTest::newRow("split typed word") << AlignmentRows{ok("a"), add("to day"), omit("today"), ok("b")}
                                          << 0 << QStringList{"4 w=0.5 rows=[1,2] anchors=(-1,-1,-1) L0"};
        // The typed word has a zero-width joiner before its last letter and is otherwise equal; it
        // still counts as half a mistake.
        QTest::newRow("zero-width joiner typed")
            << AlignmentRows{omit("\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"),
                             add("\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE0\xA4\xB7")}
            << 0 << QStringList{"4 w=0.5 rows=[0,1] anchors=(-1,-1,-1) L0"};
        // A pair is one omission and one addition. "to" and "day" together would make "today", but
        // neither does so alone.
        QTest::newRow("two omissions and an addition")
            << AlignmentRows{omit("to"), omit("day"), add("today")} << 0 << QStringList();
        // Row 2 would fit "from" just as well, but row 1 already belongs to the first pair, so it
        // stays alone even with the fallback on.
        QTest::newRow("each row joins one pair")
            << AlignmentRows{omit("form"), add("from"), omit("form")} << 1
            << QStringList{"4 w=0.5 rows=[0,1] anchors=(-1,-1,-1) L0"};
        QTest::newRow("join pass takes equivalent words")
            << AlignmentRows{omit("Word,"), add("word")} << 1
            << QStringList{"4 w=0.5 rows=[0,1] anchors=(-1,-1,-1) L0"};
        // Run alone, without the join pass before it, the fallback leaves words that differ by
        // case and edge punctuation.
        QTest::newRow("fallback spares equivalent words")
            << AlignmentRows{omit("Word,"), add("word")} << 2 << QStringList();
        QTest::newRow("fallback spares a dropped first letter")
            << AlignmentRows{omit("quick"), add("uick")} << 2 << QStringList();
        // The letters are the same, but the space is enough for the fallback to treat the words as
        // different.
        QTest::newRow("fallback takes different spacing")
            << AlignmentRows{omit("ab"), add("a b")} << 2
            << QStringList{"4 w=1 rows=[0,1] anchors=(-1,-1,-1) L0"};
    }

    void pairStage()
    {
        QFETCH(AlignmentRows, rows);
        QFETCH(int, stages);
        QFETCH(QStringList, groups);
        InterpreterWorkingState state(rows, EvaluationLanguage::English);
        // Alone, the fallback shows which pairs it refuses by itself, not just those already
        // claimed by the passes before it.
        if (stages == 2)
            run_fallback_pair_pass(state);
        else
            runPairs(state, stages == 1);
        QCOMPARE(describeGroups(state.groups), groups);
        QCOMPARE(describeRows(state.rows), describeRows(rows)); // pair passes never rewrite rows
    }

    void pairPassesSkipOwnedRows()
    {
        InterpreterWorkingState state(AlignmentRows{omit("quick"), add("quikc")},
                                      EvaluationLanguage::English);
        // Claims the addition before any pass has run. The words would otherwise pair as a
        // transposition, so an empty result means that the fallback respects the claim too.
        state.owned.insert(1);
        runPairs(state, true);
        QVERIFY(state.groups.empty());
    }
};

QTEST_APPLESS_MAIN(TestInterpreterPasses)
#include "tst_interpreter_passes.moc"
