/*
 * Tests the word-level alignment of typed text against a reference text. The table-driven cases
 * build an engine from the two texts, let it fill its word cost table and compare the traced rows
 * with rows written out by hand, while other cases read single cells. The gate and baseline tests
 * ask about pairs by 1-based word positions, and they fill the table first because a baseline read
 * before that is just 0. The remaining tests pin how words are split, normalised and priced, how
 * long the cached table lives, and that engines running in parallel threads agree.
 */
#include "engine/alignment/typing_engine_core.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <thread>

namespace {

// Rows as "reference|typed|type" lines, so a table can state them compactly.
QStringList rowsText(const AlignmentRows &rows)
{
    QStringList out;
    // An absent side stays visible as an empty field: an omitted "we" gives "we||omission", an
    // added one "|we|addition".
    for (const auto &[reference, typed, etype] : rows)
        out << QString::fromStdString(reference + "|" + typed + "|" + etype);
    return out;
}

QStringList alignmentOf(const std::string &reference, const std::string &typed)
{
    // A fresh engine for each call, so no cached table of an earlier pair can leak into the
    // result.
    TypingEngineCore engine(reference, typed, 1.0, EvaluationLanguage::English);
    return rowsText(engine.get_alignment());
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data only fills the table
// for its namesake, which then runs once per row and reads the columns back by name.
class TestTypingEngineCore : public QObject
{
    Q_OBJECT

private slots:
    // The equal-cost row can be checked by hand. Leaving out "village" costs 7 + 2 and typing
    // "zebra" for "panchayats" costs a distance of 9 plus 1.5, in total 19.5. The other way round
    // it is 6 + 1.5 for "village" and 10 + 2 for "panchayats", again 19.5, so only the tie rule
    // decides which rows come out.
    void alignment_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("both empty") << QByteArray() << QByteArray() << QStringList();
        QTest::newRow("nothing typed")
            << QByteArray("we go") << QByteArray("") << QStringList{"we||omission", "go||omission"};
        QTest::newRow("no reference")
            << QByteArray("") << QByteArray("we go") << QStringList{"|we|addition", "|go|addition"};
        // The trailing space is what commits the last word. Without it "home" would be a pending
        // word and would be paired outside the committed part.
        QTest::newRow("all correct, committed")
            << QByteArray("we go home") << QByteArray("we go home ")
            << QStringList{"we|we|correct", "go|go|correct", "home|home|correct"};
        // The substitution costs 2 + 1.5 = 3.5, since a swap of two letters is two byte edits.
        // Omitting "go" and adding "og" would cost 4 + 4, so the pair stays on one row.
        QTest::newRow("substitution")
            << QByteArray("we go home") << QByteArray("we og home ")
            << QStringList{"we|we|correct", "go|og|substitution", "home|home|correct"};
        QTest::newRow("omitted word") << QByteArray("we will go home now") << QByteArray("we go home now ")
                                      << QStringList{"we|we|correct", "will||omission", "go|go|correct",
                                                     "home|home|correct", "now|now|correct"};
        QTest::newRow("added word") << QByteArray("we go home now") << QByteArray("we go back home now ")
                                    << QStringList{"we|we|correct", "go|go|correct", "|back|addition",
                                                   "home|home|correct", "now|now|correct"};
        // One wrong word typed for two: "village" typed "zebra" and
        // "panchayats" left out costs as much as the other way round. On
        // equal cost the diagonal wins, so the earlier word is the one left
        // out.
        QTest::newRow("equal cost, the diagonal wins")
            << QByteArray("to organise village panchayats and to give")
            << QByteArray("to organise zebra and to give ")
            << QStringList{"to|to|correct",     "organise|organise|correct",
                           "village||omission", "panchayats|zebra|substitution",
                           "and|and|correct",   "to|to|correct",
                           "give|give|correct"};
        // The last word is still being typed: it pairs with the word after the
        // furthest consumed one and every later word follows as an omission.
        QTest::newRow("pending word") << QByteArray("we go to the market") << QByteArray("we go to")
                                      << QStringList{"we|we|correct", "go|go|correct", "to|to|correct",
                                                     "the||omission", "market||omission"};
        QTest::newRow("pending misspelt")
            << QByteArray("we go to the market") << QByteArray("we go tp")
            << QStringList{"we|we|correct", "go|go|correct", "to|tp|substitution", "the||omission",
                           "market||omission"};
        // Both reference words are consumed by the time "now" is pending, so there is nothing left
        // to pair it with and it becomes an addition.
        QTest::newRow("pending beyond reference")
            << QByteArray("we go") << QByteArray("we go now")
            << QStringList{"we|we|correct", "go|go|correct", "|now|addition"};
        // With no committed word the furthest consumed position is 0, so the pending word takes
        // the first reference word even though the two share no letter.
        QTest::newRow("only a pending word")
            << QByteArray("we go home") << QByteArray("xyz")
            << QStringList{"we|xyz|substitution", "go||omission", "home||omission"};
        // A prefix of the expected word followed by a space is still being typed.
        QTest::newRow("typed prefix then space")
            << QByteArray("we go to get her") << QByteArray("we go to ge ")
            << QStringList{"we|we|correct", "go|go|correct", "to|to|correct", "get|ge|substitution",
                           "her||omission"};
        // The prefix test has to ignore case and edge punctuation: "Ge," counts as "ge", a prefix
        // of "get". The row still shows the word exactly as it was typed.
        QTest::newRow("punctuated prefix then space")
            << QByteArray("we go to get her") << QByteArray("we go to Ge, ")
            << QStringList{"we|we|correct", "go|go|correct", "to|to|correct", "get|Ge,|substitution",
                           "her||omission"};
        QTest::newRow("whole word then space is committed")
            << QByteArray("we go to get her") << QByteArray("we go to get ")
            << QStringList{"we|we|correct", "go|go|correct", "to|to|correct", "get|get|correct",
                           "her||omission"};
        QTest::newRow("prefix of last word is committed")
            << QByteArray("we go home") << QByteArray("we go ho ")
            << QStringList{"we|we|correct", "go|go|correct", "home|ho|substitution"};
        // The merge costs half of the 5 bytes of "today", 2.5. Omitting "to" and substituting
        // "day" would cost 4 + 3.5 = 7.5. The reference side of the row joins the merged words
        // with a space.
        QTest::newRow("merge: to day typed today")
            << QByteArray("see you to day then") << QByteArray("see you today then ")
            << QStringList{"see|see|correct", "you|you|correct", "to day|today|spacing", "then|then|correct"};
        QTest::newRow("merge of three")
            << QByteArray("jump in to the river now") << QByteArray("jump intothe river now ")
            << QStringList{"jump|jump|correct", "in to the|intothe|spacing", "river|river|correct",
                           "now|now|correct"};
        // A merge of k words moves the reference position on by k, so the
        // pending word's reference word is not left behind as an omission.
        QTest::newRow("merge then pending word")
            << QByteArray("we go to get her home") << QByteArray("we go to gether home")
            << QStringList{"we|we|correct", "go|go|correct", "to|to|correct", "get her|gether|spacing",
                           "home|home|correct"};
        QTest::newRow("merge of three then pending word")
            << QByteArray("jump in to the river and swim") << QByteArray("jump intothe river an")
            << QStringList{"jump|jump|correct", "in to the|intothe|spacing", "river|river|correct",
                           "and|an|substitution", "swim||omission"};
        QTest::newRow("line feed in typed text")
            << QByteArray("we go") << QByteArray("we\ngo\n") << QStringList{"we|we|correct", "go|go|correct"};
        // The second letters differ only in their last UTF-8 byte, so the pair costs 1 + 1.5
        // although a whole letter is wrong.
        QTest::newRow("Devanagari") << QByteArray("\xE0\xA4\x95\xE0\xA4\xAE \xE0\xA4\x95\xE0\xA4\xB2")
                                    << QByteArray("\xE0\xA4\x95\xE0\xA4\xAE \xE0\xA4\x95\xE0\xA4\xAE ")
                                    << QStringList{QString::fromUtf8("कम|कम|correct"),
                                                   QString::fromUtf8("कल|कम|substitution")};
    }

    void alignment()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(QStringList, rows);
        QCOMPARE(alignmentOf(reference.toStdString(), typed.toStdString()), rows);
    }

    void typedWordsIncludePendingWord()
    {
        // "ge" is a prefix of "get" and so still pending despite the space after it; the list must
        // hold it along with the committed words.
        const TypingEngineCore engine("we go to get her", "we go\nto ge ", 1.0, EvaluationLanguage::English);
        QCOMPARE(engine.alignment_typed_words(), (std::vector<std::string>{"we", "go", "to", "ge"}));
        // Whitespace alone must give no words at all, not one empty pending word.
        const TypingEngineCore blank("we go", " \t\r\n ", 1.0, EvaluationLanguage::English);
        QVERIFY(blank.alignment_typed_words().empty());
    }

    void costsCountUtf8Bytes()
    {
        // A Devanagari letter is 3 bytes, a Kruti Dev glyph above U+007F is 2.
        TypingEngineCore engine("\xE0\xA4\x95\xE0\xA4\xAE d\xC3\x89", "", 1.0, EvaluationLanguage::English);
        // Cells are addressed as (reference words consumed, typed words consumed). With nothing
        // typed, column 0 is a running sum of omissions, each costing the word's bytes plus 2.
        const TypingEngineCore::WordDpCache &dp = engine.word_dp();
        QCOMPARE(dp.cost_at(1, 0), 6.0 + 2.0);
        QCOMPARE(dp.cost_at(2, 0), 8.0 + 3.0 + 2.0);

        // Merge: half the typed word's bytes; substitution: capped distance + 1.5.
        TypingEngineCore merged("to day", "today ", 1.0, EvaluationLanguage::English);
        // Cell (2, 1) covers both reference words with the single typed one. The operation text
        // carries the number of merged words, here 2.
        QCOMPARE(merged.word_dp().cost_at(2, 1), 2.5);
        QCOMPARE(merged.word_dp().op_text(2, 1), std::string("merge_2"));
        TypingEngineCore substituted("home", "hone ", 1.0, EvaluationLanguage::English);
        QCOMPARE(substituted.word_dp().cost_at(1, 1), 1.0 + 1.5);
        QCOMPARE(substituted.word_dp().op_text(1, 1), std::string("substitution"));
        TypingEngineCore capped("ab", "xyzw ", 1.0, EvaluationLanguage::English);
        QCOMPARE(capped.word_dp().cost_at(1, 1), 4.0 + 1.5); // min(2 + 2, 4) + 1.5
    }

    void normalisedWord_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("normalised");
        // Punctuation is stripped from both ends, however many marks stand there, and ASCII
        // letters are lowered.
        QTest::newRow("edge punctuation") << QByteArray("(\"Home!\")") << QByteArray("home");
        QTest::newRow("inner punctuation stays") << QByteArray("don't,") << QByteArray("don't");
        // A word can normalise to nothing, so callers must cope with an empty result.
        QTest::newRow("only punctuation") << QByteArray("?!.") << QByteArray();
        QTest::newRow("hyphen is not punctuation here") << QByteArray("-Go-") << QByteArray("-go-");
        // The bytes are an accented capital E. Only the full stop goes; the letter keeps its case
        // because lowering is limited to ASCII.
        QTest::newRow("non-ASCII untouched") << QByteArray("\xC3\x89.") << QByteArray("\xC3\x89");
    }

    void normalisedWord()
    {
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, normalised);
        QCOMPARE(QByteArray::fromStdString(TypingEngineCore::_norm_word(word.toStdString())), normalised);
    }

    void splitWordsOnAsciiWhitespaceOnly()
    {
        const TypingEngineCore engine("", "", 1.0, EvaluationLanguage::English);
        // The literals are broken up because a hex escape swallows every hex digit after it:
        // "\x0B" directly followed by "c" would be read as one longer escape. The bytes C2 A0 are
        // a no-break space, which must stay inside the word, while the vertical tab splits.
        QCOMPARE(engine.split_words(" a\tb\x0B"
                                    "c\xC2\xA0"
                                    "d  "),
                 (std::vector<std::string>{"a", "b",
                                           "c\xC2\xA0"
                                           "d"}));
    }

    void diagonalGate()
    {
        // "ome" is "home" without its first byte, 4 places off the diagonal;
        // "three four five" is typed 4 places late as an exact triple.
        TypingEngineCore engine("home one two three four five six", "x1 x2 x3 x4 ome x5 x6 three four five ",
                                1.0, EvaluationLanguage::English);
        // Called only to fill the table; the returned reference is not needed here.
        engine.word_dp();
        // The offset is the typed position minus the reference position, 5 - 1 = 4 for "home"
        // against "ome". What the gate judges is the offset less the baseline: up to 3 passes
        // freely, more needs a reason such as a dropped first byte or an exact triple.
        QVERIFY(engine._is_dropped_prefix_skew_match(1, 5));
        QVERIFY(engine._diagonal_allowed(1, 5, 0)); // offset 4, rescued
        QVERIFY(!engine._is_dropped_prefix_skew_match(1, 4));
        QVERIFY(engine._is_part_of_triple_match(4, 8));
        QVERIFY(engine._diagonal_allowed(4, 8, 0));  // offset 4 inside the triple
        QVERIFY(engine._diagonal_allowed(6, 10, 0)); // last pair of the triple
        QVERIFY(!engine._diagonal_allowed(2, 9, 0)); // one/four, offset 7
        QVERIFY(engine._diagonal_allowed(2, 5, 0));  // offset 3 is free
        // The same pair was refused at baseline 0. Here 7 - 4 = 3 falls back within the free
        // range, so the words themselves no longer matter.
        QVERIFY(engine._diagonal_allowed(2, 9, 4));  // offset 7 at baseline 4
        QVERIFY(engine._diagonal_allowed(7, 1, 9));  // below the baseline

        // Short words form no triple: no reference word has 4 bytes.
        TypingEngineCore shortWords("a b c d e f", "x y z w a b c ", 1.0, EvaluationLanguage::English);
        shortWords.word_dp();
        // "a b c" does match exactly at offset 4, but the length rule keeps such tiny words from
        // counting as evidence of a real skip.
        QVERIFY(!shortWords._is_part_of_triple_match(1, 5));
        QVERIFY(!shortWords._diagonal_allowed(1, 5, 0));
        QVERIFY(shortWords._diagonal_allowed(1, 5, 1));
    }

    void gateRefusesFarJumps()
    {
        // An exact triple 51 words off the diagonal is never allowed; 50 is.
        std::string typed;
        // The 51 fillers x0 to x50 put "alpha" at typed position 52, an offset of 51 from
        // reference position 1.
        for (int k = 0; k < 51; ++k)
            typed += "x" + std::to_string(k) + " ";
        TypingEngineCore engine("alpha beta gamma", typed + "alpha beta gamma ", 1.0,
                                EvaluationLanguage::English);
        engine.word_dp();
        // The triple is recognised all the same, so the refusal at baseline 0 comes from the
        // distance limit alone. Baseline 1 brings the excess down to 50, which is still allowed.
        QVERIFY(engine._is_part_of_triple_match(1, 52));
        QVERIFY(!engine._diagonal_allowed(1, 52, 0));
        QVERIFY(engine._diagonal_allowed(1, 52, 1));
    }

    void threeExactPairsResetTheBaseline()
    {
        // The four extra words shift everything by 4, one more than the free range, so "one" can
        // only be paired at first because it starts an exact triple.
        TypingEngineCore engine("one two three four five six", "x1 x2 x3 x4 one two three four five ", 1.0,
                                EvaluationLanguage::English);
        QCOMPARE(rowsText(engine.get_alignment()),
                 (QStringList{"|x1|addition", "|x2|addition", "|x3|addition", "|x4|addition",
                              "one|one|correct", "two|two|correct", "three|three|correct",
                              "four|four|correct", "five|five|correct", "six||omission"}));
        QVERIFY(engine._skew_baseline_resync_trigger(3, 7));
        // Two exact pairs in a row are not yet enough. The third, at (3, 7), sets the baseline to
        // 7 - 3 = 4, and later cells on the path inherit it.
        QCOMPARE(engine.skew_baseline_at(2, 6), 0);
        QCOMPARE(engine.skew_baseline_at(3, 7), 4);
        QCOMPARE(engine.skew_baseline_at(5, 9), 4);
        QCOMPARE(engine.skew_baseline_at(6, 9), 4);                          // the omission carries it on
        QCOMPARE(engine.skew_baseline_at(7, 0), 0);                          // out of range
        QCOMPARE(TypingEngineCore("a", "a", 1.0, EvaluationLanguage::English).skew_baseline_at(0, 0),
                 0); // no DP yet
    }

    void minutesAreClamped_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<double>("stored");
        QTest::newRow("zero") << 0.0 << 0.0001;
        QTest::newRow("negative") << -3.0 << 0.0001;
        // Infinity goes to the lower bound as well, not to some upper one: a value that is not
        // finite is treated like a missing duration.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0001;
        // Every ordered comparison with NaN is false, so a plain "less than the minimum" test
        // would let it through.
        QTest::newRow("nan") << std::nan("") << 0.0001;
        QTest::newRow("tiny") << 0.00001 << 0.0001;
        QTest::newRow("normal") << 2.5 << 2.5;
    }

    void minutesAreClamped()
    {
        QFETCH(double, minutes);
        QFETCH(double, stored);
        QCOMPARE(TypingEngineCore("a", "a", minutes, EvaluationLanguage::English).minutes, stored);
    }

    void dpIsComputedOnce()
    {
        TypingEngineCore engine("we go home", "we go hom", 1.0, EvaluationLanguage::English);
        const TypingEngineCore::WordDpCache *first = &engine.word_dp();
        // The buffer address is kept too: an unchanged cache object could still have had its cells
        // rebuilt in place.
        const double *cells = first->cost.data();
        const QStringList rows = rowsText(engine.get_alignment());
        QCOMPARE(rowsText(engine.get_alignment()), rows);
        QCOMPARE(&engine.word_dp(), first);
        QCOMPARE(engine.word_dp().cost.data(), cells);

        // Clearing drops the DP but keeps the key; the next call recomputes.
        engine._clear_eval_caches();
        // Only the table goes. The key staying behind must not be taken as proof that a table
        // exists, so the following call has to build it anew.
        QVERIFY(!engine.dp_cache);
        QVERIFY(engine.dp_key);
        QCOMPARE(rowsText(engine.get_alignment()), rows);
    }

    // Two engines in one process share the frontier map; running them at
    // once must give the results of running them alone.
    void concurrentEnginesAgree()
    {
        const std::string reference = "we go to get her home and then we see the market today";
        const std::string typed = "we go to gether hme and than we se the markte to";
        // Computed alone, before any thread starts, so that it can serve as the yardstick.
        const QStringList expected = alignmentOf(reference, typed);
        QStringList results[4];
        std::vector<std::thread> threads;
        // The loop variable is a reference, so each lambda holds on to its own array element. No
        // two threads write the same list and no lock is needed for the results.
        for (QStringList &result : results)
            threads.emplace_back([&] {
                for (int k = 0; k < 50; ++k)
                    result = alignmentOf(reference, typed);
            });
        // Join before comparing. A failing QCOMPARE returns from the test at once, and destroying
        // a thread that is still joinable would terminate the process.
        for (std::thread &t : threads)
            t.join();
        for (const QStringList &result : results)
            QCOMPARE(result, expected);
    }

    void stepCosts()
    {
        const TypingEngineCore engine("", "", 1.0, EvaluationLanguage::English);
        // Both steps cost the word's bytes plus 2: 4 + 2 here, 3 + 2 for the single Devanagari
        // letter below.
        QCOMPARE(engine._omission_step_cost("home"), 6.0);
        QCOMPARE(engine._addition_step_cost("\xE0\xA4\x95"), 5.0);
    }
};

// Supplies a main() without an application object. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestTypingEngineCore)
#include "tst_typing_engine_core.moc"
