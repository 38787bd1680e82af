/*
 * Checks the byte-level measures of how alike two words are: edit distance, the test for exactly
 * one edit, and the fuzzy match. Hand-picked pairs fix the expected values, and a long run of
 * generated words compares the optimised routines with a plain table built straight from the
 * definition. That reference table is deliberately simple, as the other routines are judged by it.
 */
#include "engine/alignment/typing_engine_core.h"
#include "engine/text/unit_edit_distance.h"

#include <QtTest>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The edit distance by its definition: the full (L(a)+1) x (L(b)+1) table.
int fullTableDistance(const std::string &a, const std::string &b)
{
    // d[i][j] is the distance between the first i bytes of a and the first j bytes of b. The extra
    // row and column stand for the empty prefix, reached by i deletions or j insertions.
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // The three candidates are a deletion, an insertion, and a diagonal step that costs 1 only
        // if the bytes differ. All three cells are already filled because both loops run upwards.
        for (std::size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
    }
    return d[a.size()][b.size()];
}

} // namespace

class TestWordSimilarity : public QObject
{
    Q_OBJECT

private slots:
    void distance_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("equal") << QByteArray("home") << QByteArray("home") << 0;
        QTest::newRow("to empty") << QByteArray("home") << QByteArray() << 4;
        QTest::newRow("from empty") << QByteArray() << QByteArray("go") << 2;
        // Three edits: k becomes s, e becomes i, and a g is added at the end.
        QTest::newRow("kitten") << QByteArray("kitten") << QByteArray("sitting") << 3;
        // No normalising happens at this level, so a capital is an ordinary differing byte.
        QTest::newRow("case counts") << QByteArray("Home") << QByteArray("home") << 1;
        // Devanagari letters are 3 bytes; ma and la differ only in the last byte.
        QTest::newRow("Devanagari letter to empty") << QByteArray("\xE0\xA4\x95") << QByteArray() << 3;
        QTest::newRow("Devanagari last byte")
            << QByteArray("\xE0\xA4\x95\xE0\xA4\xAE") << QByteArray("\xE0\xA4\x95\xE0\xA4\xB2") << 1;
        // A legacy-font glyph above U+007F is 2 bytes.
        QTest::newRow("Kruti Dev glyph") << QByteArray("d\xC3\x89") << QByteArray("d") << 2;
    }

    void distance()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(int, distance);
        QCOMPARE(TypingEngineCore::_char_diff_impl_cached(a.toStdString(), b.toStdString()), distance);
        const TypingEngineCore engine("", "", 1.0, EvaluationLanguage::English);
        QCOMPARE(engine.char_diff(a.toStdString(), b.toStdString()), distance);
    }

    // Words of up to 64 bytes take a bit-vector path, longer ones a row DP;
    // both must give the definition's distance, also for bytes above 0x7F and
    // words that share a prefix or a suffix, as the alignment asks and as the
    // interpreter asks (one word against many).
    void distanceAgreesWithTheFullTable()
    {
        // A fixed seed, so a failing round comes back when the same build is run again.
        std::mt19937 random(2024);
        // Each byte comes from one of two short runs, starting at 'a' or at 0xA4, so half of them
        // on average lie above 0x7F. Few distinct values make chance matches frequent, which is
        // where a wrong distance would show.
        const auto randomWord = [&random](std::size_t length, int letters) {
            std::string word;
            for (std::size_t k = 0; k < length; ++k)
                word.push_back(
                    static_cast<char>((random() % 2 ? 0xA4 : 'a') + static_cast<int>(random() % letters)));
            return word;
        };
        // 63, 64 and 65 straddle the switch between the two paths. The draws below use a literal
        // 11, the number of entries here, so both must change together.
        const std::size_t lengths[] = {0, 1, 2, 7, 31, 63, 64, 65, 66, 100, 140};
        for (int round = 0; round < 3000; ++round) {
            const int letters = 1 + round % 5;
            const std::string stem = randomWord(lengths[random() % 11], letters);
            const std::string a =
                randomWord(random() % 3, letters) + stem + randomWord(random() % 4, letters);
            // Odd rounds pair unrelated words. Even rounds wrap the same stem in up to 3 bytes
            // before and 2 after, so the words share a long middle at shifted positions.
            const std::string b =
                round % 2 ? randomWord(lengths[random() % 11], letters)
                          : randomWord(random() % 4, letters) + stem + randomWord(random() % 3, letters);
            QCOMPARE(TypingEngineCore::_char_diff_impl_cached(a, b), fullTableDistance(a, b));
            // The arguments are swapped on purpose: the distance is symmetric, so the longer word
            // may come first or second.
            QCOMPARE(engine_text::unit_edit_distance(b, a), fullTableDistance(a, b));
            QCOMPARE(engine_text::ByteEditPattern(a).distance(b), fullTableDistance(a, b));
            // The one-pass test of distance one, also on a with one edit
            // (the edit may leave it as it was: "b" for a "b").
            std::string edited = a;
            // The check for an empty word avoids a modulo by zero. Such a word must also take the
            // insert branch below, since it has no byte to erase or overwrite.
            const std::size_t at = edited.empty() ? 0 : random() % edited.size();
            if (edited.empty() || random() % 3 == 0)
                edited.insert(at, 1, 'b');
            else if (random() % 2 == 0)
                edited.erase(at, 1);
            else
                edited[at] = 'b';
            QVERIFY(!engine_text::one_edit_apart(a, a));
            QCOMPARE(engine_text::one_edit_apart(a, b), fullTableDistance(a, b) == 1);
            // Independent words are seldom exactly one edit apart, so this line supplies the true
            // cases. If 'b' overwrote a 'b', both sides are false.
            QCOMPARE(engine_text::one_edit_apart(edited, a), fullTableDistance(a, edited) == 1);
        }
    }

    // The rows mark the edges of the rule: equal words match at any length, otherwise the shorter
    // needs more than 2 bytes and the shared part must reach 0.7.
    void fuzzy_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal short") << QByteArray("a") << QByteArray("a") << true;
        QTest::newRow("shorter has 2 bytes") << QByteArray("ab") << QByteArray("abc") << false;
        QTest::newRow("6 and 5 bytes, 5 matched") << QByteArray("abcdef") << QByteArray("abcde") << true;
        // Seven of ten bytes are shared, and the bound itself still counts as a match; the next
        // row, with six, fails.
        QTest::newRow("exactly 0.7") << QByteArray("abcdefghij") << QByteArray("abcdefgxyz") << true;
        QTest::newRow("0.6") << QByteArray("abcdefghij") << QByteArray("abcdefwxyz") << false;
        // Every letter occurs in both words, but only one half can be matched in order, 3 of 6
        // bytes.
        QTest::newRow("rotated halves") << QByteArray("abcxyz") << QByteArray("xyzabc") << false;
        // "bcd" is shared one place further on, 3 of 4 bytes, so equal positions are not required.
        QTest::newRow("shifted") << QByteArray("abcd") << QByteArray("bcde") << true;
        QTest::newRow("nothing shared") << QByteArray("abcd") << QByteArray("wxyz") << false;
        QTest::newRow("Devanagari bytes")
            << QByteArray("\xE0\xA4\x95\xE0\xA4\xAE") << QByteArray("\xE0\xA4\x95\xE0\xA4\xB2")
            << true; // 5 of 6 bytes shared
    }

    void fuzzy()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, match);
        QCOMPARE(TypingEngineCore::_is_fuzzy_match_cached(a.toStdString(), b.toStdString()), match);
    }
};

QTEST_APPLESS_MAIN(TestWordSimilarity)
#include "tst_word_similarity.moc"
