#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/interpreter/tail_realignment.h"
#include "engine/interpreter/tail_reconciliation.h"

#include "../stderr_capture.h"
#include "interpreter_test_rows.h"

#include <QtTest>

namespace {

// Four correct rows give the tail rules an anchor below their last tokens.
AlignmentRows lead()
{
    return {ok("zero"), ok("the"), ok("cat"), ok("sat")};
}

AlignmentRows operator+(AlignmentRows a, const AlignmentRows &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class TestTailPasses : public QObject
{
    Q_OBJECT

private slots:
    // The tail's grade of a pair is the scoring policy's tier, in the
    // passage's language; a word cut off by the stop stands on the word it
    // begins, a half.
    void pairPenalty_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("kruti");
        QTest::addColumn<double>("penalty");
        QTest::newRow("empty") << QByteArray("easy") << QByteArray() << false << 1.0;
        QTest::newRow("equal") << QByteArray("easy") << QByteArray("easy") << false << 0.0;
        QTest::newRow("same form") << QByteArray("Easy,") << QByteArray("easy") << false << 0.5;
        QTest::newRow("swap") << QByteArray("form") << QByteArray("from") << false << 0.5;
        QTest::newRow("dropped first") << QByteArray("easy") << QByteArray("asy") << false << 0.5;
        QTest::newRow("one byte") << QByteArray("easy") << QByteArray("easi") << false << 0.5;
        QTest::newRow("unfinished") << QByteArray("examination") << QByteArray("exam") << false << 0.5;
        QTest::newRow("different") << QByteArray("for") << QByteArray("easi") << false << 1.0;
        QTest::newRow("short different") << QByteArray("is") << QByteArray("easi") << false << 1.0;
        // Kruti Dev: the letters the keys show, as an examiner reads them.
        QTest::newRow("same letters in other keys")
            << QByteArray("çR;sd") << QByteArray("izR;sd") << true << 0.0;
        QTest::newRow("one letter, two keys") << QByteArray("f'k{kk") << QByteArray("fl{kk") << true << 0.5;
        QTest::newRow("two letters") << QByteArray("f'k{kk") << QByteArray("lh{kk") << true << 1.0;
        QTest::newRow("unfinished in keys") << QByteArray("ljdkj") << QByteArray("ljd") << true << 0.5;
    }

    void pairPenalty()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(bool, kruti);
        QFETCH(double, penalty);
        QCOMPARE(local_tail_pair_penalty(reference.toStdString(), typed.toStdString(),
                                         kruti ? EvaluationLanguage::Hindi : EvaluationLanguage::English),
                 penalty);
    }

    void weakHindiAnchors()
    {
        QVERIFY(is_weak_hindi_anchor("\xE0\xA4\xAE\xE0\xA5\x87\xE0\xA4\x82"));              // में
        QVERIFY(is_weak_hindi_anchor("\xE0\xA4\xB2\xE0\xA4\xBF\xE0\xA4\x8F"));              // लिए
        QVERIFY(!is_weak_hindi_anchor("\xE0\xA4\xAD\xE0\xA4\xBE\xE0\xA4\xB0\xE0\xA4\xA4")); // भारत
        QVERIFY(!is_weak_hindi_anchor("is"));
    }

    void realignment_data()
    {
        QTest::addColumn<AlignmentRows>("rows");
        QTest::addColumn<QList<int>>("owned");
        QTest::addColumn<QStringList>("groups");

        const AlignmentRows skipped = {ok("the"),    ok("exam"),   omit("is"),
                                       omit("very"), omit("easy"), R("for", "easi", "substitution_error")};
        QTest::newRow("realigned to the meant word")
            << skipped << QList<int>() << QStringList{"10 w=1 rows=[1,2,3,4,5] anchors=(1,4,5) tail L0"};
        QTest::newRow("last word already right")
            << AlignmentRows{ok("the"), ok("exam"), omit("is"), omit("very"), omit("easy"), ok("for")}
            << QList<int>() << QStringList();
        QTest::newRow("short words are no strong anchor")
            << AlignmentRows{ok("the"),    ok("exam"),   ok("is"),
                             omit("very"), omit("easy"), R("for", "easi", "substitution_error")}
            << QList<int>() << QStringList{"10 w=1 rows=[1,2,3,4,5] anchors=(1,4,5) tail L0"};
        QTest::newRow("weak Hindi word is no strong anchor")
            << AlignmentRows{ok("the"), ok("exam"), ok("\xE0\xA4\xB2\xE0\xA4\xBF\xE0\xA4\x8F"), omit("easy"),
                             R("for", "easi", "substitution_error")}
            << QList<int>() << QStringList{"10 w=1 rows=[1,2,3,4] anchors=(1,3,4) tail L0"};
        QTest::newRow("no strong anchor") << AlignmentRows{ok("a"), ok("is"), omit("very"), omit("easy"),
                                                           R("for", "easi", "substitution_error")}
                                          << QList<int>() << QStringList();
        QTest::newRow("last typed row owned") << skipped << QList<int>{5} << QStringList();
        QTest::newRow("stretch row owned") << skipped << QList<int>{3} << QStringList();
        QTest::newRow("first of equally good words")
            << AlignmentRows{ok("exam"), omit("easy"), omit("easy"), R("for", "easi", "substitution_error")}
            << QList<int>() << QStringList{"10 w=1 rows=[0,1,2,3] anchors=(0,1,3) tail L0"};
        // A move forward lands only on the word itself: "easi" typed for
        // "is" (a word typed wrong) is not read as "easy" past "is very".
        QTest::newRow("meant word beyond the last typed row")
            << AlignmentRows{ok("exam"), R("is", "easi", "substitution_error"), unreached("very"),
                             unreached("easy")}
            << QList<int>() << QStringList();
        QTest::newRow("the word itself beyond the last typed row")
            << AlignmentRows{ok("exam"), R("is", "easy", "substitution_error"), unreached("very"),
                             unreached("easy")}
            << QList<int>() << QStringList{"10 w=1 rows=[0,1] anchors=(0,3,1) tail L0"};
        // A word cut off in the word of its own row was being typed there:
        // "a" for "and" is not laid over the "a" after "and at".
        QTest::newRow("word cut off, the word it spells further on")
            << AlignmentRows{ok("attempt"), R("and", "a", "substitution_error"), unreached("at"),
                             unreached("a"), unreached("cost")}
            << QList<int>() << QStringList();
        // A last word typed twice is one word added: it moves onto a later
        // copy only when the passage words it passes cost no more.
        QTest::newRow("word typed twice, its copy two words on")
            << AlignmentRows{ok("report"), ok("the"), R("progress", "the", "substitution_error"),
                             unreached("of"), unreached("the")}
            << QList<int>() << QStringList();
        QTest::newRow("word typed twice, its copy next")
            << AlignmentRows{ok("report"), ok("the"), R("progress", "the", "substitution_error"),
                             unreached("the")}
            << QList<int>() << QStringList{"10 w=1 rows=[1,2] anchors=(1,3,2) tail L0"};
        // Moving the last word would erase another typed word: "quick" typed
        // on the meant row, or "and" typed after it.
        QTest::newRow("meant row typed with another word")
            << AlignmentRows{ok("the"), omit("quick"), R("brown", "brwon", "substitution_error"),
                             R("fox", "quick", "substitution_error"), add("fox")}
            << QList<int>() << QStringList();
        QTest::newRow("a word typed after the meant row")
            << AlignmentRows{ok("light"), omit("for"), omit("river"), R("today", "and", "substitution_error"),
                             R("the", "for", "substitution_error")}
            << QList<int>() << QStringList();
    }

    void realignment()
    {
        QFETCH(AlignmentRows, rows);
        QFETCH(QList<int>, owned);
        QFETCH(QStringList, groups);
        LogicalMistakeGroups out;
        OwnedRows ownedRows(owned.begin(), owned.end());
        detect_multi_omission_tail_realign(rows, out, ownedRows, EvaluationLanguage::English);
        QCOMPARE(describeGroups(out), groups);
        if (!out.empty())
            QVERIFY(ownedRows.count(out[0].rows.back()));
    }

    void fuzzyScore()
    {
        QCOMPARE(tail_bind_fuzzy_score("their", "thier", EvaluationLanguage::English),
                 0.6); // 1 - 2/5 beats the prefix 2/5
        QCOMPARE(tail_bind_fuzzy_score("examination", "exam", EvaluationLanguage::English), 4.0 / 11.0);
        QCOMPARE(tail_bind_fuzzy_score("house", "", EvaluationLanguage::English), 0.0);
        QCOMPARE(tail_bind_fuzzy_score("Word,", "word", EvaluationLanguage::English), 1.0);
    }

    void typedTailTokens()
    {
        const AlignmentRows rows = {ok("a"), ok("b"), omit("c"), ok("d"), add("e"), ok("f"), unreached("g")};
        const std::vector<TailTypedToken> tokens = collect_typed_tail_tokens(rows, 5);
        QCOMPARE(int(tokens.size()), 4);
        QCOMPARE(tokens.front().row, 1);
        QCOMPARE(tokens.back().row, 5);
        QCOMPARE(tokens.back().word, std::string("f"));
        QCOMPARE(int(collect_typed_tail_tokens(rows, 1).size()), 2);
    }

    void reconciliation_data()
    {
        QTest::addColumn<AlignmentRows>("rows");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QList<int>>("owned");

        // The row the word moves onto takes the kind the scoring policy
        // charges its pair (two letters swapped: a spelling slip).
        QTest::newRow("retyped word three rows later")
            << AlignmentRows{ok("a"), omit("their"), ok("b"), ok("c"), add("thier")}
            << QStringList{"a|a|correct", "their|thier|spelling_error", "b|b|correct", "c|c|correct",
                           "|thier|skipped_by_jump"}
            << QList<int>{1, 4};
        QTest::newRow("unfinished word")
            << AlignmentRows{ok("a"), omit("examination"), ok("b"), ok("c"), add("exam")}
            << QStringList{"a|a|correct", "examination|exam|substitution_error", "b|b|correct", "c|c|correct",
                           "|exam|skipped_by_jump"}
            << QList<int>{1, 4};
        QTest::newRow("same word") << AlignmentRows{omit("Word"), ok("b"), add("Word"), ok("c")}
                                   << QStringList{"Word|Word|correct", "b|b|correct", "|Word|skipped_by_jump",
                                                  "c|c|correct"}
                                   << QList<int>{0, 2, 3};
        QTest::newRow("capitalisation")
            << AlignmentRows{omit("Word"), add("word")}
            << QStringList{"Word|word|capitalization_error", "|word|skipped_by_jump"} << QList<int>{0, 1};
        QTest::newRow("punctuation") << AlignmentRows{omit("word,"), add("word")}
                                     << QStringList{"word,|word|spelling_error", "|word|skipped_by_jump"}
                                     << QList<int>{0, 1};
        QTest::newRow("six rows apart")
            << AlignmentRows{omit("their"), ok("b"), ok("c"), ok("d"), ok("e"), ok("f"), add("thier")}
            << QStringList() << QList<int>();
        QTest::newRow("pairs never cross")
            << AlignmentRows{omit("alpha"), omit("bravo"), add("bravo"), add("alpha")}
            << QStringList{"alpha|alpha|correct", "bravo||omission_error", "|bravo|addition_error",
                           "|alpha|skipped_by_jump"}
            << QList<int>{0, 3};
        QTest::newRow("no resemblance")
            << AlignmentRows{omit("abc"), add("xyz")} << QStringList() << QList<int>();
    }

    void reconciliation()
    {
        QFETCH(AlignmentRows, rows);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, owned);
        AlignmentRows changed = rows;
        OwnedRows ownedRows;
        reconcile_local_tail_add_omit_pairs(changed, &ownedRows, EvaluationLanguage::English);
        QCOMPARE(describeRows(changed), after.isEmpty() ? describeRows(rows) : after);
        QList<int> got(ownedRows.begin(), ownedRows.end());
        std::sort(got.begin(), got.end());
        QCOMPARE(got, owned);
    }

    void reconciliationLeavesGroupedRows()
    {
        // Rows that an earlier group reads keep their words: moving one would
        // change what the group charges.
        AlignmentRows rows = {ok("a"), omit("their"), ok("b"), add("thier")};
        OwnedRows owned = {1, 3};
        reconcile_local_tail_add_omit_pairs(rows, &owned, EvaluationLanguage::English);
        QCOMPARE(std::get<2>(rows[1]), std::string("omission_error"));
        QCOMPARE(std::get<2>(rows[3]), std::string("addition_error"));
        QCOMPARE(int(owned.size()), 2);

        AlignmentRows untouched = {omit("their"), add("thier")};
        reconcile_local_tail_add_omit_pairs(untouched, nullptr, EvaluationLanguage::English);
        QCOMPARE(std::get<2>(untouched[0]), std::string("omission_error"));
    }

    // Once it has paired rows, the reconciliation reports rows of its window
    // that hold no word at all.
    void ghostRowDiagnostic()
    {
        AlignmentRows rows = {ok("a"), omit("their"), R("", "", "substitution_error"), add("thier"),
                              unreached("c")};
        OwnedRows owned;
        StderrCapture capture;
        reconcile_local_tail_add_omit_pairs(rows, &owned, EvaluationLanguage::English);
        QCOMPARE(capture.take(), QByteArray("[TailReconcileGuard] ghost row detected at row=2\n"));
        QCOMPARE(std::get<2>(rows[1]), std::string("spelling_error"));

        AlignmentRows unpaired = {ok("a"), omit("their"), R("", "", "substitution_error"), ok("b")};
        StderrCapture quiet;
        reconcile_local_tail_add_omit_pairs(unpaired, &owned, EvaluationLanguage::English);
        QCOMPARE(quiet.take(), QByteArray());
    }

    void tailRules_data()
    {
        QTest::addColumn<AlignmentRows>("rows");
        QTest::addColumn<QStringList>("groups");

        // "zero one two three si": "three" laid on "four", then a jump to an
        // unfinished "six".
        QTest::newRow("jump ahead") << AlignmentRows{ok("zero"),
                                                     ok("one"),
                                                     ok("two"),
                                                     omit("three"),
                                                     R("four", "three", "substitution_error"),
                                                     R("five", "si", "substitution_error"),
                                                     unreached("six")}
                                    << QStringList{"10 w=1 rows=[3,4,5] anchors=(3,6,5) tail L0"};
        // A jump from "two" ahead to an unfinished "six", the word before the
        // last on a row the jump does not list ("five" typed on "three"):
        // completing "five" would show it twice. The words stay where they
        // were typed.
        QTest::newRow("jump ahead past the word before the last")
            << AlignmentRows{ok("zero"),
                             ok("one"),
                             ok("two"),
                             R("three", "five", "substitution_error"),
                             R("four", "si", "substitution_error"),
                             unreached("five"),
                             unreached("six")}
            << QStringList();
        QTest::newRow("typing the word of the last row is no jump")
            << AlignmentRows{ok("zero"),
                             ok("one"),
                             ok("two"),
                             R("three", "five", "substitution_error"),
                             R("sixty", "si", "substitution_error"),
                             unreached("five"),
                             unreached("six")}
            << QStringList{"9 w=0.5 rows=[4] anchors=(-1,-1,-1) tail L0"};
        QTest::newRow("match three rows back")
            << lead() +
                   AlignmentRows{omit("bravo"), omit("charlie"), R("delta", "bravo", "substitution_error")}
            << QStringList{"11 w=0 rows=[4,5,6] anchors=(4,4,6) tail L0"};
        // Matched beyond the last typed row, the word would show twice (typed
        // on its row, completed on the match): no group.
        QTest::newRow("match after the last typed row")
            << lead() +
                   AlignmentRows{R("on", "mat", "substitution_error"), unreached("the"), unreached("mat")}
            << QStringList();
        QTest::newRow("unfinished last word")
            << lead() + AlignmentRows{R("examination", "exa", "substitution_error"), unreached("hall")}
            << QStringList{"9 w=0.5 rows=[4] anchors=(-1,-1,-1) tail L0"};
        QTest::newRow("unfinished last word takes later omissions")
            << lead() + AlignmentRows{R("examination", "exa", "substitution_error"), omit("hall"),
                                      R("x", "", "spelling_error"), omit("room"), unreached("end")}
            << QStringList{"9 w=0.5 rows=[4,5,7] anchors=(-1,-1,-1) tail L0"};
        QTest::newRow("no anchor below the last tokens")
            << AlignmentRows{ok("one"), omit("bravo"), R("delta", "bravo", "substitution_error")}
            << QStringList();
        QTest::newRow("finished last word") << lead() + AlignmentRows{ok("hall")} << QStringList();
        // A jump or a match clears the stretch behind the last word: only when
        // it holds no other typed word ("yy" added, "and" typed on the matched row).
        QTest::newRow("jump over an added word") << AlignmentRows{ok("zero"),
                                                                  ok("one"),
                                                                  omit("two"),
                                                                  add("yy"),
                                                                  R("three", "two", "substitution_error"),
                                                                  R("four", "fi", "substitution_error"),
                                                                  unreached("five")}
                                                 << QStringList();
        QTest::newRow("match onto a row typed with another word")
            << lead() +
                   AlignmentRows{omit("and"), ok("then"), R("dog", "and", "substitution_error"), add("dog")}
            << QStringList();
        // The last word lies on its own row, typed right: the skipped "on"
        // before it is an omission, not a smear behind a stop.
        QTest::newRow("match onto a correct row")
            << lead() + AlignmentRows{ok("mat"), omit("on"), ok("mat")} << QStringList();
    }

    void tailRules()
    {
        QFETCH(AlignmentRows, rows);
        QFETCH(QStringList, groups);
        LogicalMistakeGroups out;
        OwnedRows owned;
        apply_tail_jump_rule(rows, out, owned, EvaluationLanguage::English);
        apply_tail_match_rule(rows, out, owned, EvaluationLanguage::English);
        apply_unfinished_last_word_rule(rows, out, owned, EvaluationLanguage::English);
        QCOMPARE(describeGroups(out), groups);
    }
};

QTEST_APPLESS_MAIN(TestTailPasses)
#include "tst_tail_passes.moc"
