#include "engine/alignment/pre_dp_window_manager.h"
#include "engine/alignment/run_place.h"

#include <QtTest>

namespace {

const std::string kReference = "the cat sat on the mat and the dog ran to the park with a ball";

// " x1 x2 ... x40": more passage words than the window reads as a skipped line or two.
std::string far_filler()
{
    std::string filler;
    for (int i = 1; i <= 40; ++i)
        filler += " x" + std::to_string(i);
    return filler;
}

// The plain path's window and the fair path's, of an English passage.
PreDpReferenceWindow plain_window(const std::string &reference, const std::string &typed)
{
    return build_pre_dp_reference_window(reference, typed, WindowReach::Tracker, EvaluationLanguage::English);
}

PreDpReferenceWindow fair_window(const std::string &reference, const std::string &typed)
{
    return build_pre_dp_reference_window(reference, typed, WindowReach::KeepReached,
                                         EvaluationLanguage::English);
}

} // namespace

class TestPreDpWindow : public QObject
{
    Q_OBJECT

private slots:
    void windows_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("tracker");
        QTest::addColumn<int>("windowWords");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QByteArray>("text");

        const QByteArray ref = QByteArray::fromStdString(kReference);
        QTest::newRow("empty typed") << ref << QByteArray() << 0 << 4 << false
                                     << QByteArray("the cat sat on");
        QTest::newRow("short reference covered")
            << QByteArray("a b c") << QByteArray() << 0 << 3 << true << QByteArray("a b c");
        QTest::newRow("follows word for word")
            << ref << QByteArray("the cat sat on the mat ") << 6 << 10 << false
            << QByteArray("the cat sat on the mat and the dog ran");
        QTest::newRow("trailing partial word ignored")
            << ref << QByteArray("the cat sat on the ma") << 5 << 9 << false
            << QByteArray("the cat sat on the mat and the dog");
        QTest::newRow("garbage advances one each")
            << ref << QByteArray("xx yy zz ") << 3 << 7 << false << QByteArray("the cat sat on the mat and");
        QTest::newRow("punctuation and case") << ref << QByteArray("The, Cat sat. ") << 3 << 7 << false
                                              << QByteArray("the cat sat on the mat and");
        QTest::newRow("near the end covered") << ref << QByteArray("park with a ") << 15 << 16 << true << ref;
        QTest::newRow("empty reference")
            << QByteArray() << QByteArray("a b ") << -1 << 0 << true << QByteArray();
        QTest::newRow("blank reference")
            << QByteArray("   ") << QByteArray("a ") << -1 << 0 << true << QByteArray("   ");
    }

    void windows()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(int, tracker);
        QFETCH(int, windowWords);
        QFETCH(bool, whole);
        QFETCH(QByteArray, text);
        const PreDpReferenceWindow w = plain_window(reference.toStdString(), typed.toStdString());
        QCOMPARE(w.tracker_index, tracker);
        QCOMPARE(w.window_word_count, windowWords);
        QCOMPARE(w.covers_whole_reference, whole);
        QCOMPARE(QByteArray::fromStdString(w.text), text);
    }

    void repeatedTrigramJumpsPastLaterOccurrence()
    {
        // "a b c" occurs at 2 and at 7; both lie after the tracker (0).
        const std::string reference = "x y a b c p q a b c r s t u v w";
        const PreDpReferenceWindow w = plain_window(reference, "a b c ");
        QCOMPARE(w.tracker_index, 10);
        QCOMPARE(w.window_word_count, 14);
    }

    // Two words swapped make three typed words read as the passage's
    // opening: followed back there, the window ends before the typist.
    void fairWindowKeepsTheWordsReached()
    {
        const std::string reference =
            "the rules of the game changed and after years the rules spoke of fair play "
            "for all players";
        const std::string typed = "the rules of the game changed and after years the rules of spoke ";
        const PreDpReferenceWindow specified = plain_window(reference, typed);
        QCOMPARE(specified.tracker_index, 4); // back after the opening "the rules of", then "spoke"
        const PreDpReferenceWindow fair = fair_window(reference, typed);
        QCOMPARE(fair.tracker_index, 13);
        QCOMPARE(fair.window_word_count, 17);
    }

    // Three typed words that stand as far behind the tracker as ahead of
    // it place the typist ahead: the typist goes on rather than back.
    void fairWindowTakesTheRunAheadOnATie()
    {
        const std::string reference =
            "x0 x1 x2 a b c x6 x7 x8 z9 z10 z11 z12 z13 z14 a b c y1 y2 y3 y4 y5 y6 y7 y8";
        const PreDpReferenceWindow w = fair_window(reference, "x0 x1 x2 x6 x7 x8 a b c ");
        QCOMPARE(w.tracker_index, 18);
        QCOMPARE(w.window_word_count, 22);
    }

    // The last three words typed again right after themselves stand six
    // words behind where the typing reached, as far back as a run typed
    // twice places the typist: the window ends there, not where two of the
    // three words stand again further on.
    void fairWindowKeepsARunTypedTwiceAtTheStop()
    {
        const std::string reference =
            "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 in the old b1 b2 c1 c2 c3 in the new d1 d2 d3 d4 d5 d6 d7";
        const PreDpReferenceWindow w =
            fair_window(reference, "a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 in the old in the old ");
        QCOMPARE(w.tracker_index, 16);
        QCOMPARE(w.window_word_count, 20);
    }

    // Three typed words around a compound typed as two words stand nowhere
    // near the typist but, by chance, far ahead: the walk comes back, and the
    // window ends where the typist is, not there. Words skipped as far are
    // still reached where the walk goes on from them.
    void fairWindowLeavesAChanceCopyFarAhead()
    {
        const std::string reference = "one two three four-five six seven eight nine ten" + far_filler() +
                                      " five six seven y1 y2 y3 y4 y5 y6 y7 y8 y9";
        const PreDpReferenceWindow chance =
            fair_window(reference, "one two three four five six seven eight nine ten ");
        QCOMPARE(chance.tracker_index, 10);
        QCOMPARE(chance.window_word_count, 14);
        const PreDpReferenceWindow skipped = fair_window(reference, "one two three x35 x36 x37 x38 x39 x40 ");
        QCOMPARE(skipped.tracker_index, 49);
    }

    // After a stretch left out, three typed words place the typist only where
    // each stands on its passage word: the same word, or the start of it for
    // the word the typist stopped in (in its index form, "Progr" of
    // "progress", or in the keys typed where the index form drops them: ";"
    // of the Kruti Dev ";g"). A word typed short and then a space is no word
    // stopped in.
    void fairWindowReadsTheWordStoppedIn_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("tracker");
        const QString english = "one two three four five six";
        const QString kruti = "lc yksx vyx /khjs vkxs og";
        QTest::newRow("cut off in the index form")
            << english << "seven eight progress" << english + " seven eight Progr" << 49;
        QTest::newRow("cut off in the keys typed") << kruti << "ge vkSj ;g" << kruti + " ge vkSj ;" << 49;
        QTest::newRow("typed short, then a space")
            << english << "seven eight progress" << english + " seven eight progr " << 9;
    }

    void fairWindowReadsTheWordStoppedIn()
    {
        QFETCH(QString, opening);
        QFETCH(QString, run);
        QFETCH(QString, typed);
        QFETCH(int, tracker);
        const std::string reference =
            opening.toStdString() + far_filler() + " " + run.toStdString() + " y1 y2 y3 y4 y5 y6 y7 y8 y9";
        const PreDpReferenceWindow w = fair_window(reference, typed.toStdString());
        QCOMPARE(w.tracker_index, tracker);
    }

    // The one test of a jump, on words read as the same, the last typed
    // word cut off (the start of the passage word), as a half slip (a
    // passage word "~w": typed "w" slipped a half on it) or not: typed
    // word j read on passage word q, the typed words from `from` on in place
    // from passage word `inPlace`. A word right weighs two halves, a half
    // slip one. A jump needs its typed words to stand there a word more than
    // typed on in place and a word and a half more than after a word typed
    // early, each a word more past 30 words left out; the first 12 words
    // around typed word j weigh; the split may fall after the run's first
    // word.
    void jumpStandsClearly_data()
    {
        QTest::addColumn<QStringList>("passage");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("q");
        QTest::addColumn<bool>("jump");
        const auto passage = [](const QStringList &inPlace, const QStringList &there, int leftOut) {
            QStringList words = inPlace;
            while (words.size() < leftOut)
                words << QStringLiteral("w%1").arg(words.size());
            return words + there + QStringList{"end"};
        };
        QTest::newRow("as many there as typed on in place")
            << passage({"a", "b", "y"}, {"a", "b", "x"}, 10) << QStringList{"a", "b", "c"} << 10 << false;
        QTest::newRow("one more there than typed on in place")
            << passage({"z", "b", "c"}, {"a", "b", "c"}, 10) << QStringList{"a", "b", "c"} << 10 << true;
        QTest::newRow("one more there than after a word typed early")
            << passage({"b", "c", "y"}, {"e", "b", "c"}, 10) << QStringList{"e", "b", "c"} << 10 << false;
        QTest::newRow("two more there than after a word typed early")
            << passage({"b", "c", "y", "z"}, {"e", "b", "c", "d"}, 10) << QStringList{"e", "b", "c", "d"} << 10
            << true;
        QTest::newRow("one more than typed on, 30 words left out")
            << passage({"z", "b", "c"}, {"a", "b", "c"}, 30) << QStringList{"a", "b", "c"} << 30 << true;
        QTest::newRow("one more than typed on, 31 words left out")
            << passage({"z", "b", "c"}, {"a", "b", "c"}, 31) << QStringList{"a", "b", "c"} << 31 << false;
        QTest::newRow("the words standing there past the first two")
            << passage({"p", "q", "r", "s", "t", "u"}, {"x", "y", "c", "d", "e", "f"}, 10)
            << QStringList{"a", "b", "c", "d", "e", "f"} << 10 << true;
        QTest::newRow("the run's first word typed in place, the words after it there")
            << passage({"z", "y", "c"}, {"x", "b", "c"}, 10) << QStringList{"z", "b", "c"} << 10 << true;
        QTest::newRow("after a word typed early, a word right there, its half slip in place")
            << passage({"~c", "y", "z"}, {"e", "c", "w"}, 10) << QStringList{"e", "c", "d"} << 10 << true;
        QTest::newRow("after a word typed early, a half slip there, nothing in place")
            << passage({"x", "y", "z"}, {"e", "~c", "w"}, 10) << QStringList{"e", "c", "d"} << 10 << true;
        QTest::newRow("after a word typed early, a half slip there and in place")
            << passage({"~c", "y", "z"}, {"e", "~c", "w"}, 10) << QStringList{"e", "c", "d"} << 10 << false;
        QTest::newRow("a half slip more there than typed on in place")
            << passage({"z", "b", "c"}, {"~a", "b", "c"}, 10) << QStringList{"a", "b", "c"} << 10 << false;
        QTest::newRow("a word and a half more than typed on, 31 words left out")
            << passage({"z", "~b", "c"}, {"a", "b", "c"}, 31) << QStringList{"a", "b", "c"} << 31 << false;
        QTest::newRow("two half slips there weigh a word more than typed on in place")
            << passage({"a", "y", "z"}, {"a", "~b", "~c"}, 10) << QStringList{"a", "b", "c", "x"} << 10
            << true;
        QTest::newRow("a word added inside a run that stands there, the last word slipped in place")
            << passage({"a", "b", "c", "t", "~e"}, {"a", "b", "c", "x", "t", "w"}, 10)
            << QStringList{"a", "b", "c", "x", "t", "e"} << 10 << false;
        QTest::newRow("a word added inside a run that stands there, a wrong last word")
            << passage({"a", "b", "c", "t", "~e"}, {"a", "b", "c", "x", "t", "w"}, 10)
            << QStringList{"a", "b", "c", "x", "t", "z"} << 10 << false;
        QTest::newRow("a word inside the run standing there, nothing after it a word back")
            << passage({"the", "y", "z"}, {"the", "d", "~p"}, 10) << QStringList{"the", "d", "p"} << 10
            << true;
        QTest::newRow("the last word slipped weighs in place")
            << passage({"z", "b", "~c"}, {"a", "b", "y"}, 10) << QStringList{"a", "b", "c"} << 10 << false;
        QTest::newRow("the last word slipped weighs nothing there")
            << passage({"a", "~b", "x"}, {"a", "b", "~c"}, 10) << QStringList{"a", "b", "c"} << 10 << false;
        QTest::newRow("after a word typed early, the last word cut off there, a half slip in place")
            << passage({"~b", "y", "z"}, {"e", "x", "cat"}, 10) << QStringList{"e", "b", "ca"} << 10 << true;
    }

    void jumpStandsClearly()
    {
        QFETCH(QStringList, passage);
        QFETCH(QStringList, typed);
        QFETCH(int, q);
        QFETCH(bool, jump);
        const auto stands = [&](std::int64_t p, std::size_t k, word_standing::Standings kinds) {
            if (p < 0 || p >= passage.size() || k >= static_cast<std::size_t>(typed.size()))
                return word_standing::kNotStanding;
            const QString &word = passage.at(static_cast<int>(p));
            const QString &as = typed.at(static_cast<int>(k));
            const bool last = k + 1 == static_cast<std::size_t>(typed.size());
            return word_standing::standing(
                kinds, last, [&] { return word == as; }, [&] { return word.startsWith(as); },
                [&] { return word == QLatin1Char('~') + as; });
        };
        QCOMPARE(run_place::jump_stands_clearly(0, 0, q, static_cast<std::size_t>(typed.size()), stands,
                                                [](std::size_t t) { return static_cast<std::int64_t>(t); }),
                 jump);
    }

    // The window reaches a place far ahead only where the typing clearly
    // stands there: not for a word typed early whose run stands whole far
    // on, nor for a word added before a word that stands again a few words
    // on, a wrong last word after them.
    void fairWindowReachesOnlyAClearJump_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("tracker");
        QTest::newRow("word typed early, its run whole far on")
            << QString::fromStdString("The new law gave village councils legal powers" + far_filler() +
                                      " these village councils y1 y2 y3 y4 y5 y6")
            << "The new law gave these village councils lgeal" << 7;
        QTest::newRow("word added, two of three a few words on")
            << "Members pay fee in cash at the office and the fee is then sent to the bank."
            << "Members pay the fee qzxj" << 4;
    }

    void fairWindowReachesOnlyAClearJump()
    {
        QFETCH(QString, reference);
        QFETCH(QString, typed);
        QFETCH(int, tracker);
        const PreDpReferenceWindow w = fair_window(reference.toStdString(), typed.toStdString());
        QCOMPARE(w.tracker_index, tracker);
    }

    // The walk takes the place nearest where the typing stands, and only
    // where the jump test lets it: a run a word ahead (after a join),
    // refused, never sends it to a copy of the run far behind, from where
    // no jump would bring it back. (Every tenth word left out before it,
    // the typist is 40 words past as many passage words as were typed.)
    void fairWindowNeverFallsBackForARefusedJump()
    {
        std::string passage = "and supporting staff ensuring a sovereign";
        std::string typed = passage;
        for (int i = 1; i <= 400; ++i) {
            passage += " x" + std::to_string(i);
            if (i % 10 != 5)
                typed += " x" + std::to_string(i);
        }
        const PreDpReferenceWindow w = fair_window(
            passage + " When the Union and supporting staff ensuring a small fishing zones y1 y2 y3 y4 "
                      "y5 y6 y7 y8 y9",
            typed + " When theUnion and supporting staff ensuring a mpafav small fishing zones y1 y2 "
                    "y3 ");
        QCOMPARE(w.tracker_index, 420);
    }

    void indexBuiltOncePerReference()
    {
        const std::string reference = "one reference used only by this test case";
        const std::size_t before = pre_dp_reference_index_count();
        plain_window(reference, "one ");
        plain_window(reference, "one reference ");
        resolve_typing_ref_progress(reference, "one ");
        QCOMPARE(pre_dp_reference_index_count(), before + 1);
    }

    // The process-wide index cache is bounded: many distinct passages (a
    // long-running program, a fuzzer) never grow it past its bounds, and a
    // passage too large to keep is still indexed and answered.
    void indexCacheIsBounded()
    {
        for (std::size_t n = 0; n < 3 * kReferenceIndexCacheMaxEntries; ++n) {
            const std::string reference = "passage number " + std::to_string(n) + " of the bound test";
            const PreDpReferenceWindow window = plain_window(reference, "passage number ");
            QCOMPARE(window.tracker_index, 2);
            QVERIFY(pre_dp_reference_index_count() <= kReferenceIndexCacheMaxEntries);
            QVERIFY(pre_dp_reference_index_bytes() <= kReferenceIndexCacheMaxBytes);
        }
        std::string huge;
        while (huge.size() <= kReferenceIndexCacheMaxBytes)
            huge += "word ";
        const std::size_t before = pre_dp_reference_index_count();
        QCOMPARE(resolve_typing_ref_progress(huge, "word word ").reached_count, 2);
        QCOMPARE(pre_dp_reference_index_count(), before);
        QVERIFY(pre_dp_reference_index_bytes() <= kReferenceIndexCacheMaxBytes);
    }

    void progress()
    {
        TypingRefProgress p = resolve_typing_ref_progress("", "a ");
        QVERIFY(!p.valid);
        p = resolve_typing_ref_progress(kReference, "");
        QVERIFY(p.valid);
        QCOMPARE(p.reached_count, 0);
        QCOMPARE(p.last_reached_index, -1);
        // "dog" moves the pointer to 9, "zzz" nothing, "park" to 13; "wi" is still being typed.
        p = resolve_typing_ref_progress(kReference, "the dog zzz park wi");
        QCOMPARE(p.reached_count, 13);
        QCOMPARE(p.last_reached_index, 12);
    }
};

QTEST_APPLESS_MAIN(TestPreDpWindow)
#include "tst_pre_dp_window.moc"
