/*
 * Checks the tests on single words and rows from which the detection passes are built. Most of
 * them compare compact forms: a word without its edge punctuation, spaces and zero-width
 * characters, with English case folded. The language matters throughout, because a Kruti Dev word
 * uses ASCII marks and capitals as letters of its own. The word tables hold QByteArray values,
 * which keep broken UTF-8 as it is, and the test bodies turn them into std::string for the calls.
 */
#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/text/unit_edit_distance.h"

#include "interpreter_test_rows.h"

#include <QtTest>

using namespace interpreter_words;

namespace {

const char kKa[] = "\xE0\xA4\x95";        // U+0915
const char kMa[] = "\xE0\xA4\xAE";        // U+092E
const char kLa[] = "\xE0\xA4\xB2";        // U+0932
const char kIdeoSpace[] = "\xE3\x80\x80"; // U+3000
const char kNbsp[] = "\xC2\xA0";          // U+00A0
const char kSixPerEm[] = "\xE2\x80\x85";  // U+2005, not whitespace here
const char kZwj[] = "\xE2\x80\x8D";       // U+200D

// Turns a word into the type of the data columns, byte for byte, so cut-off sequences survive.
QByteArray b(const std::string &s)
{
    return QByteArray::fromStdString(s);
}

} // namespace

class TestInterpreterWordTests : public QObject
{
    Q_OBJECT

private slots:
    void compactForm_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("compact");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("edge punctuation and case") << QByteArray("Hello,") << QByteArray("hello");
        // The brackets go as edge punctuation and the space is dropped afterwards.
        QTest::newRow("brackets and inner space") << QByteArray("(a b)") << QByteArray("ab");
        // A word may be trimmed to nothing; the result is then empty, not the original marks.
        QTest::newRow("punctuation only") << QByteArray("...") << QByteArray();
        // Trimming looks at the edge as typed. The space there is no punctuation, so it stops at
        // once, and the comma is still there when the space is dropped.
        QTest::newRow("space stops trimming") << QByteArray(" ,x") << QByteArray(",x");
        QTest::newRow("inner punctuation kept") << QByteArray("don't-stop") << QByteArray("don't-stop");
        // U+3000, U+200D and U+00A0 all vanish, leaving the three letters.
        QTest::newRow("wide spaces and zero width dropped")
            << b(std::string("a") + kIdeoSpace + "b" + kZwj + "c" + kNbsp) << QByteArray("abc");
        QTest::newRow("U+2005 kept") << b(std::string("a") + kSixPerEm + "b")
                                     << b(std::string("a") + kSixPerEm + "b");
        QTest::newRow("devanagari kept") << b(std::string(kKa) + kMa + "!") << b(std::string(kKa) + kMa);
        // 0xC2 begins the two-byte no-break space, but the second byte is missing, so the byte
        // stays in the word.
        QTest::newRow("truncated nbsp is a byte") << QByteArray("a\xC2") << QByteArray("a\xC2");
    }

    void compactForm()
    {
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, compact);
        QCOMPARE(b(engine_text::interpreter_compact_form(word.toStdString(), EvaluationLanguage::English)),
                 compact);
    }

    // The edge punctuation of the passage's language: in a Kruti Dev word
    // , ; ' " ? . ) : are letters and A-Z are letters of their own; a word in
    // Devanagari code points (Unicode Hindi) has its punctuation as English.
    void compactFormOfLanguage_data()
    {
        QTest::addColumn<QByteArray>("word");
        // True stands for Hindi, which covers both Kruti Dev and Devanagari words; the bytes of
        // the word decide between them.
        QTest::addColumn<bool>("hindi");
        QTest::addColumn<QByteArray>("compact");
        QTest::newRow("english comma") << QByteArray("fy,") << false << QByteArray("fy");
        QTest::newRow("kruti comma letter") << QByteArray("fy,") << true << QByteArray("fy,");
        QTest::newRow("kruti leading letters") << QByteArray(",d") << true << QByteArray(",d");
        // All eight marks stand at both edges and all of them stay.
        QTest::newRow("kruti every letter key")
            << QByteArray(",;'\"?.):x,;'\"?.):") << true << QByteArray(",;'\"?.):x,;'\"?.):");
        // Trimming still works in Kruti Dev: the bracket and the exclamation mark go, and it stops
        // at the comma.
        QTest::newRow("kruti ! and ( stay punctuation") << QByteArray("(fy,!") << true << QByteArray("fy,");
        // Folding the case would turn S and A into other letters.
        QTest::newRow("kruti case kept") << QByteArray("gSA") << true << QByteArray("gSA");
        QTest::newRow("english case folded") << QByteArray("gSA") << false << QByteArray("gsa");
        // The language is Hindi as above, but the word is made of Devanagari letters, so the comma
        // is trimmed.
        QTest::newRow("unicode hindi comma")
            << b(std::string(kKa) + kMa + ",") << true << b(std::string(kKa) + kMa);
    }

    void compactFormOfLanguage()
    {
        QFETCH(QByteArray, word);
        QFETCH(bool, hindi);
        QFETCH(QByteArray, compact);
        const EvaluationLanguage language = hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English;
        QCOMPARE(b(engine_text::interpreter_compact_form(word.toStdString(), language)), compact);
    }

    // Shows how the choice of language carries over from the compact form to the tests built on
    // it: the same words give opposite answers.
    void krutiLettersAreLetters()
    {
        const EvaluationLanguage hindi = EvaluationLanguage::Hindi;
        // In English the comma is trimmed and both words become "d".
        QVERIFY(semantic_equivalent(",d", "d", EvaluationLanguage::English));
        QVERIFY(!semantic_equivalent(",d", "d", hindi));
        QVERIFY(semantic_equivalent(",d", ",d", hindi));
        // "d" typed for ",d" drops the word's first letter, "fy" for "fy,"
        // is an unfinished word: only in Kruti Dev.
        QVERIFY(!is_dropped_first_char_match(",d", "d", EvaluationLanguage::English));
        QVERIFY(is_dropped_first_char_match(",d", "d", hindi));
        // In English both forms are "fy", and equal words are not a prefix of one another.
        QVERIFY(!is_strict_incomplete_prefix("fy", "fy,", EvaluationLanguage::English));
        QVERIFY(is_strict_incomplete_prefix("fy", "fy,", hindi));
        // With the comma trimmed the words are equal, so the spelling label names no real
        // difference; in Kruti Dev a letter is missing and the error is real.
        QVERIFY(row_is_semantic_label_ghost("spelling_error", "fy,", "fy", EvaluationLanguage::English));
        QVERIFY(!row_is_semantic_label_ghost("spelling_error", "fy,", "fy", hindi));
        // The semicolon is a letter here, so the substitution is a real one and cannot be put down
        // to the alignment.
        QVERIFY(!row_is_alignment_shift_error("substitution_error", ";g", "g", hindi));
    }

    void pairTests_data()
    {
        // Names the function to call. The words are passed in the order of the columns, which for
        // "dropped" is passage word first and for "prefix" typed word first.
        QTest::addColumn<QString>("test");
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("expected");

        QTest::newRow("equivalent punctuation case")
            << "equivalent" << QByteArray("Hello,") << QByteArray("hello") << true;
        // An empty word matches nothing, so an omission is not taken for an equal pair.
        QTest::newRow("equivalent empty word") << "equivalent" << QByteArray() << QByteArray("x") << false;
        // Both words are trimmed to nothing, yet they are equivalent: the rule on emptiness is
        // about the words, not their forms.
        QTest::newRow("equivalent empty forms")
            << "equivalent" << QByteArray("...") << QByteArray("!!") << true;
        QTest::newRow("equivalent joined")
            << "equivalent" << QByteArray("to day") << QByteArray("today") << true;
        QTest::newRow("equivalent different")
            << "equivalent" << QByteArray("cat") << QByteArray("bat") << false;

        QTest::newRow("case only") << "case" << QByteArray("The") << QByteArray("the") << true;
        // Equal words have no difference, so they are not a difference of case either.
        QTest::newRow("case equal") << "case" << QByteArray("the") << QByteArray("the") << false;
        // The first letter differs by case alone, but the last one is another letter, which rules
        // the pair out.
        QTest::newRow("case other letter") << "case" << QByteArray("The") << QByteArray("tha") << false;
        QTest::newRow("case lengths") << "case" << QByteArray("The") << QByteArray("them") << false;
        // In Kruti Dev the case of a key picks another letter.
        QTest::newRow("case kruti letters") << "kruti case" << QByteArray("gS") << QByteArray("gs") << false;
        // The Devanagari letter shows that the word is not Kruti Dev, so A and a are the same
        // letter again.
        QTest::newRow("case unicode hindi")
            << "kruti case" << b(std::string(kKa) + "A") << b(std::string(kKa) + "a") << true;

        QTest::newRow("dropped school") << "dropped" << QByteArray("school") << QByteArray("chool") << true;
        // One remaining letter is enough.
        QTest::newRow("dropped ab") << "dropped" << QByteArray("ab") << QByteArray("b") << true;
        // Nothing is left of the word, which makes this an omission and not a dropped letter.
        QTest::newRow("dropped to empty") << "dropped" << QByteArray("a") << QByteArray() << false;
        QTest::newRow("dropped last letter")
            << "dropped" << QByteArray("school") << QByteArray("schoo") << false;
        // The missing letter takes three bytes in UTF-8, and the pair is not accepted as a dropped
        // first letter.
        QTest::newRow("dropped devanagari letter")
            << "dropped" << b(std::string(kKa) + kMa) << b(kMa) << false;

        QTest::newRow("prefix exam") << "prefix" << QByteArray("exam") << QByteArray("examination") << true;
        // The prefix must be shorter than the word; a finished word is not an unfinished one.
        QTest::newRow("prefix equal") << "prefix" << QByteArray("exam") << QByteArray("exam") << false;
        // An empty string begins every word, so it has to be ruled out.
        QTest::newRow("prefix empty") << "prefix" << QByteArray() << QByteArray("exam") << false;
        // The forms compared are "exa" and "exam", so case and the comma do not stand in the way.
        QTest::newRow("prefix case") << "prefix" << QByteArray("Exa") << QByteArray("exam,") << true;

        QTest::newRow("swap form") << "transposition" << QByteArray("form") << QByteArray("from") << true;
        // Equal words are no transposition when no two neighbouring letters are the same.
        QTest::newRow("swap identical") << "transposition" << QByteArray("abc") << QByteArray("abc") << false;
        // Swapping the two o's gives "book" again, so equal words pass here. A caller that must
        // tell equal words apart has to check that itself.
        QTest::newRow("swap doubled letter")
            << "transposition" << QByteArray("book") << QByteArray("book") << true;
        QTest::newRow("swap lengths") << "transposition" << QByteArray("ab") << QByteArray("abc") << false;
        // a and c have changed places around b; only direct neighbours count.
        QTest::newRow("swap two apart")
            << "transposition" << QByteArray("abcd") << QByteArray("cbad") << false;
        // The swap is made on whole letters of three bytes each, not on single bytes.
        QTest::newRow("swap devanagari")
            << "transposition" << b(std::string(kKa) + kMa + kLa) << b(std::string(kMa) + kKa + kLa) << true;
    }

    void pairTests()
    {
        QFETCH(QString, test);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, expected);
        const std::string x = a.toStdString();
        const std::string y = b.toStdString();
        // Half of the table expects false, so an unknown test name must fail in the last branch
        // instead of passing with this starting value.
        bool result = false;
        if (test == "equivalent")
            result = semantic_equivalent(x, y, EvaluationLanguage::English);
        else if (test == "case")
            result = is_ascii_case_only_difference(x, y, EvaluationLanguage::English);
        else if (test == "kruti case")
            result = is_ascii_case_only_difference(x, y, EvaluationLanguage::Hindi);
        else if (test == "dropped")
            result = is_dropped_first_char_match(x, y, EvaluationLanguage::English);
        else if (test == "prefix")
            result = is_strict_incomplete_prefix(x, y, EvaluationLanguage::English);
        else if (test == "transposition")
            result = is_adjacent_transposition(x, y, EvaluationLanguage::English);
        else
            QFAIL("unknown test");
        QCOMPARE(result, expected);
    }

    void whitespace_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << QByteArray("word") << false;
        QTest::newRow("space inside") << QByteArray("a b") << true;
        // Despite the function's name a space at the end counts too, as does the no-break space
        // further down.
        QTest::newRow("space at edge") << QByteArray("ab ") << true;
        QTest::newRow("tab") << QByteArray("a\tb") << true;
        QTest::newRow("vertical tab is not") << QByteArray("a\vb") << false;
        QTest::newRow("ideographic space") << b(std::string("a") + kIdeoSpace + "b") << true;
        QTest::newRow("no-break space") << b(std::string("a") + kNbsp) << true;
        // Agrees with the compact form, which keeps this character.
        QTest::newRow("six-per-em space is not") << b(std::string("a") + kSixPerEm + "b") << false;
        // The compact form drops the joiner, but it does not count as a space.
        QTest::newRow("zero-width joiner is not") << b(std::string("a") + kZwj + "b") << false;
    }

    void whitespace()
    {
        QFETCH(QByteArray, word);
        QFETCH(bool, expected);
        QCOMPARE(has_internal_whitespace(word.toStdString()), expected);
    }

    void codepointsAndDistance()
    {
        // One ASCII letter, one whole three-byte letter and the first two bytes of another, which
        // the end of the string cuts off.
        const std::vector<std::string> points = utf8_codepoints(std::string("a") + kKa + "\xE0\xA4");
        QCOMPARE(int(points.size()), 4);
        QCOMPARE(points[1], std::string(kKa));
        QCOMPARE(points[2], std::string("\xE0")); // cut off by the end: byte by byte
        QCOMPARE(points[3], std::string("\xA4"));
        // 0x80 cannot begin a character, so it becomes an entry of its own and reading goes on
        // with the x.
        QCOMPARE(int(utf8_codepoints("\x80x").size()), 2);

        const auto distance = [](const std::string &a, const std::string &b) {
            return engine_text::unit_edit_distance(a, b);
        };
        // k becomes s, e becomes i, and g is added.
        QCOMPARE(distance("kitten", "sitting"), 3);
        QCOMPARE(distance("", "abc"), 3);
        QCOMPARE(distance("easy", "easi"), 1);
        // The two letters share their first two bytes and differ in the third, 0x95 against 0xAE.
        QCOMPARE(distance(kKa, kMa), 1); // bytes, not letters
    }

    // Gives one row to two tests. A ghost has a label that its words do not bear out; a shift
    // error is a row that the alignment alone may have caused, and the ghosts here count as such
    // too.
    void labelGhost_data()
    {
        QTest::addColumn<QByteArray>("etype");
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("ghost");
        QTest::addColumn<bool>("shift");

        QTest::newRow("capitalization identical")
            << QByteArray("capitalization_error") << QByteArray("The") << QByteArray("The") << true << true;
        QTest::newRow("capitalization real")
            << QByteArray("capitalization_error") << QByteArray("The") << QByteArray("the") << false << false;
        // A capitalization label is held to a stricter rule than a spelling label: the comma alone
        // keeps this row from being a ghost, while "hello," below is one.
        QTest::newRow("capitalization lengths") << QByteArray("capitalization_error") << QByteArray("The,")
                                                << QByteArray("The") << false << false;
        QTest::newRow("spelling same form")
            << QByteArray("spelling_error") << QByteArray("hello,") << QByteArray("hello") << true << true;
        QTest::newRow("substitution same form")
            << QByteArray("substitution_error") << QByteArray("(word)") << QByteArray("word") << true << true;
        QTest::newRow("substitution real")
            << QByteArray("substitution_error") << QByteArray("cat") << QByteArray("dog") << false << false;
        // The compact forms are equal, but the difference of case is real, so the row is kept as
        // an error.
        QTest::newRow("substitution case only")
            << QByteArray("substitution_error") << QByteArray("Cat") << QByteArray("cat") << false << false;
        // The label is true, as the word is missing, but a shifted alignment can produce such a
        // row.
        QTest::newRow("omission") << QByteArray("omission_error") << QByteArray("cat") << QByteArray()
                                  << false << true;
        // The missing space is real, so this is no ghost, yet the row can belong to a shifted gap.
        QTest::newRow("spacing") << QByteArray("spacing_error") << QByteArray("to day") << QByteArray("today")
                                 << false << true;
        // A correct row is no error at all, so it is neither.
        QTest::newRow("correct") << QByteArray("correct") << QByteArray("cat") << QByteArray("cat") << false
                                 << false;
    }

    void labelGhost()
    {
        QFETCH(QByteArray, etype);
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(bool, ghost);
        QFETCH(bool, shift);
        QCOMPARE(row_is_semantic_label_ghost(etype.toStdString(), reference.toStdString(),
                                             typed.toStdString(), EvaluationLanguage::English),
                 ghost);
        QCOMPARE(row_is_alignment_shift_error(etype.toStdString(), reference.toStdString(),
                                              typed.toStdString(), EvaluationLanguage::English),
                 shift);
    }

    // Each row after the first breaks one condition, so one check fails for one reason.
    void correctAnchor()
    {
        const AlignmentRows rows = {ok("cat"), R("cat", "Cat", "correct"), R("", "", "correct"),
                                    R("dog", "dog", "spelling_error")};
        QVERIFY(row_is_correct_anchor(rows, 0));
        QVERIFY(!row_is_correct_anchor(rows, 1)); // words must be byte-equal
        QVERIFY(!row_is_correct_anchor(rows, 2)); // and non-empty
        QVERIFY(!row_is_correct_anchor(rows, 3)); // and labelled exactly "correct"
        // An index before the first or behind the last row gives false, so a scan may step past
        // either end.
        QVERIFY(!row_is_correct_anchor(rows, -1));
        QVERIFY(!row_is_correct_anchor(rows, 4));
    }
};

QTEST_APPLESS_MAIN(TestInterpreterWordTests)
#include "tst_interpreter_word_tests.moc"
