/*
 * Checks the text helpers that typing evaluation rests on: canonical form and preparation of a
 * text, word splitting in UTF-16 and in UTF-8, whitespace classes, UTF-8 decoding, and comparison
 * of words one slip or one swap apart. Most checks come as two slots: the one ending in _data
 * fills a table, and Qt Test then runs the slot of the same name once for each row. The columns
 * are fetched by name, so their names and types must agree in both slots. Rows share no state, and
 * a new case usually needs just a new row.
 */
#include "engine/text/adjacent_transposition.h"
#include "engine/text/evaluation_text.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"
#include "engine/text/utf8_text.h"
#include "engine/text/whitespace.h"

#include <QtTest>

namespace {

// Builds a string from raw UTF-16 units, appended one by one with no conversion. This lets a row
// hold what a plain literal cannot show or carry: invisible characters, a NUL in the middle, or
// half of a surrogate pair. A character above U+FFFF must be given as its two units, as 0xD83D,
// 0xDE00.
QString u(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t c : units)
        s.append(QChar(c));
    return s;
}

} // namespace

class TestTypingText : public QObject
{
    Q_OBJECT

private slots:
    void canonicalize_data()
    {
        QTest::addColumn<QString>("text");
        // The policy travels as an int, so the enum needs no metatype of its own; canonicalize()
        // casts it back.
        QTest::addColumn<int>("policy");
        QTest::addColumn<QString>("expected");

        const int def = int(TypingTextPolicy::Default);
        const int deva = int(TypingTextPolicy::Devanagari);
        QTest::newRow("empty") << QString() << def << QString();
        // CR and LF are removed and not turned into a space, so the words on either side join. A
        // passage needs its line breaks made into spaces before this form is taken.
        QTest::newRow("line breaks vanish") << QString("a\r\nb") << def << QString("ab");
        QTest::newRow("tab becomes space") << QString("a\tb") << def << QString("a b");
        // Each wide space becomes one ASCII space, two in and two out, so the canonical form alone
        // does not tidy the blanks between words.
        QTest::newRow("runs not collapsed") << u({'a', 0xA0, 0xA0, 'b'}) << def << QString("a  b");
        QTest::newRow("ideographic and thin spaces")
            << u({'a', 0x3000, 0x2009, 'b'}) << def << QString("a  b");
        QTest::newRow("only invisibles") << u({0x200B, 0xFEFF, 0x00AD}) << def << QString();
        // The NUL must not end the text: the "y" after it has to survive.
        QTest::newRow("isolates, marks, NUL, C1")
            << u({'x', 0x2066, 0x2069, 0x200E, 0x0000, 0x0085, 0x007F, 0x180E, 0x2060, 'y'}) << def
            << QString("xy");
        // Unlike the tab, these two leave no space behind, although the word splitter counts a
        // form feed as a separator.
        QTest::newRow("vertical tab and form feed dropped")
            << u({'a', 0x0B, 0x0C, 'b'}) << def << QString("ab");
        QTest::newRow("ZWJ/ZWNJ dropped by default")
            << u({0x0915, 0x094D, 0x200D, 0x0937, 0x200C}) << def << u({0x0915, 0x094D, 0x0937});
        // After a virama a joiner chooses how the conjunct is drawn, so in Devanagari it is part
        // of what was written. The same five units shrink to three under the default policy.
        QTest::newRow("ZWJ/ZWNJ kept for Devanagari") << u({0x0915, 0x094D, 0x200D, 0x0937, 0x200C}) << deva
                                                      << u({0x0915, 0x094D, 0x200D, 0x0937, 0x200C});
        QTest::newRow("Devanagari still drops ZWSP") << u({'a', 0x200B, 'b'}) << deva << QString("ab");
        // Two units become one here, which is why a cursor position has to be mapped as well as
        // the text.
        QTest::newRow("composed to NFC") << u({'e', 0x0301}) << def << u({0x00E9});
        // These two code points have a composed form, U+095C, but Unicode excludes it from
        // composition, so NFC leaves them as they are.
        QTest::newRow("composition exclusion stays") << u({0x0921, 0x093C}) << def << u({0x0921, 0x093C});
        QTest::newRow("surrogate pair kept")
            << u({'a', 0xD83D, 0xDE00, 'b'}) << def << u({'a', 0xD83D, 0xDE00, 'b'});
        // Half a pair passes through as it is, neither dropped nor replaced by U+FFFD.
        QTest::newRow("lone surrogate kept") << u({'a', 0xD83D, 'b'}) << def << u({'a', 0xD83D, 'b'});
        // In Kruti Dev these Latin-1 characters are letter keys. A compatibility normalization
        // would break them: NFKC turns U+00B8 into a space and a combining cedilla, which would
        // split the word.
        QTest::newRow("Kruti Dev glyphs untouched")
            << u({0x00C9, 0x00B8, ' ', 0x00E2}) << def << u({0x00C9, 0x00B8, ' ', 0x00E2});
    }

    void canonicalize()
    {
        QFETCH(QString, text);
        QFETCH(int, policy);
        QFETCH(QString, expected);
        QCOMPARE(typing_text_canonicalize(text, TypingTextPolicy(policy)), expected);
    }

    void prepareForEvaluation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passage");
        QTest::addColumn<QString>("expected");
        // Every kind of line break separates the words of a passage.
        QTest::newRow("passage LF") << "quick\nbrown" << true << "quick brown";
        QTest::newRow("passage CR LF") << "quick\r\nbrown" << true << "quick brown";
        QTest::newRow("passage CR, LS, PS") << QString::fromUtf8("a\rb\u2028c\u2029d") << true << "a b c d";
        // A passage also loses its outer blanks, and inner runs shrink to one space, which the
        // canonical form alone does not do.
        QTest::newRow("passage blanks") << "  the   cat  " << true << "the cat";
        QTest::newRow("typed LF dropped") << "quick\nbrown" << false << "quickbrown";
        // A word past the cap keeps its first kept units: units the canonical
        // form drops neither count nor split a word, a line break splits one
        // only in a passage, and a surrogate pair is never split.
        const int cap = kMaxPreparedWordUnits;
        // A word exactly as long as the cap allows; the rows below add to it or take one unit
        // away, so they follow the constant if it changes.
        const QString k(cap, QLatin1Char('k'));
        QTest::newRow("at the cap") << k + " b" << false << k + " b";
        // Just the three extra units go; the text after the long word is still read.
        QTest::newRow("past the cap") << "a " + k + "kkk b" << false << "a " + k + " b";
        // cap - 1 letters, 50 dropped units and one more letter make exactly cap kept units. If
        // the invisible ones counted, the last "k" would be lost.
        QTest::newRow("dropped units do not count")
            << QString(cap - 1, QLatin1Char('k')) + QString(50, QChar(0x200B)) + "k b" << false << k + " b";
        // The dropped line break joins the parts into cap + 1 letters, and one is cut.
        QTest::newRow("typed line break joins")
            << QString(cap - 1, QLatin1Char('k')) + "\nkk b" << false << k + " b";
        // The same text as a passage gives words of cap - 1 and 2 letters, so neither reaches the
        // cap.
        QTest::newRow("passage line break splits") << QString(cap - 1, QLatin1Char('k')) + "\nkk b" << true
                                                   << QString(cap - 1, QLatin1Char('k')) + " kk b";
        // One unit of room is left and the pair needs two, so the whole pair goes and the word
        // ends at cap - 1.
        QTest::newRow("a pair is not split")
            << QString(cap - 1, QLatin1Char('k')) + QStringLiteral("\U0001F600") + " b" << false
            << QString(cap - 1, QLatin1Char('k')) + " b";
        // The count starts again at each word: "x" and "y" are both cut, and the short "z" stays.
        QTest::newRow("two long words") << k + "x " + k + "y z" << false << k + " " + k + " z";
    }

    void prepareForEvaluation()
    {
        QFETCH(QString, text);
        QFETCH(bool, passage);
        QFETCH(QString, expected);
        const auto role = passage ? EvaluationTextRole::Passage : EvaluationTextRole::Typed;
        QCOMPARE(prepare_text_for_evaluation(text, TypingTextPolicy::Default, role), expected);
    }

    void policyForLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("policy");
        QTest::newRow("hindi") << "hindi" << int(TypingTextPolicy::Devanagari);
        // Case and surrounding blanks do not matter in the language's name; a name that is empty
        // falls to the default policy.
        QTest::newRow("HINDI with blanks") << "  HINDI \t" << int(TypingTextPolicy::Devanagari);
        QTest::newRow("Marathi") << "Marathi" << int(TypingTextPolicy::Devanagari);
        QTest::newRow("english") << "english" << int(TypingTextPolicy::Default);
        QTest::newRow("empty") << "" << int(TypingTextPolicy::Default);
    }

    void policyForLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, policy);
        QCOMPARE(int(typing_text_policy_for_language(language)), policy);
    }

    void canonicalizeCursor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("expected");
        // The cursor is a position in the raw text, and the result is the matching one in the
        // canonical text. Here "a\r\n" stands before the cursor and just "a" is left of it, so 3
        // becomes 1.
        QTest::newRow("after CRLF") << QString("a\r\nb") << 3 << 1;
        QTest::newRow("zero") << QString("a\r\nb") << 0 << 0;
        QTest::newRow("negative") << QString("abc") << -4 << 0;
        // A position past the end lands at the end of the canonical text "ab", which is 2, not the
        // raw length 4.
        QTest::newRow("beyond end") << QString("a\r\nb") << 99 << 2;
        QTest::newRow("after dropped ZWSP") << u({'a', 0x200B, 'b'}) << 2 << 1;
        // The cursor stands after both units of the decomposed letter and ends up after the single
        // composed one.
        QTest::newRow("decomposed composes") << u({'e', 0x0301, 'x'}) << 2 << 1;
    }

    void canonicalizeCursor()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, expected);
        QCOMPARE(typing_text_canonicalize_cursor(text, cursor, TypingTextPolicy::Default), expected);
    }

    void splitQt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // Blanks alone give no words at all, not one empty word.
        QTest::newRow("blank") << QString(" \t\n ") << QStringList();
        QTest::newRow("line breaks") << QString("a\r\nb  c") << QStringList{"a", "b", "c"};
        QTest::newRow("ideographic space splits") << u({'a', 0x3000, 'b'}) << QStringList{"a", "b"};
        // The set of the UTF-8 split and the canonical form: a byte-order mark
        // and a form feed split too (the canonical form drops both before).
        QTest::newRow("BOM splits") << u({'a', 0xFEFF, 'b'}) << QStringList{"a", "b"};
        QTest::newRow("form feed splits") << u({'a', 0x0C, 'b'}) << QStringList{"a", "b"};
        // Splitting does not clean: the zero width space stays inside the word unless the text was
        // made canonical first.
        QTest::newRow("zero width space does not split")
            << u({'a', 0x200B, 'b'}) << QStringList{u({'a', 0x200B, 'b'})};
    }

    void splitQt()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(typing_words_split(text), words);
    }

    void joinWords()
    {
        QCOMPARE(typing_join_words({"we", "go", "home"}), QString("we go home"));
        QCOMPARE(typing_join_words({}), QString());
    }

    void splitUtf8_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("words");
        QTest::newRow("empty") << QByteArray() << QList<QByteArray>();
        QTest::newRow("ascii") << QByteArray("  a\tbb\n") << QList<QByteArray>{"a", "bb"};
        // The literal is cut in two because a \x escape takes every hex digit that follows, and
        // "b" is one. Written together, "\x80b" would be a single escape too large for a byte.
        QTest::newRow("ideographic space") << QByteArray("a\xE3\x80\x80"
                                                         "b")
                                           << QList<QByteArray>{"a", "b"};
        QTest::newRow("BOM splits") << QByteArray("a\xEF\xBB\xBF"
                                                  "b")
                                    << QList<QByteArray>{"a", "b"};
        QTest::newRow("no-break space") << QByteArray("a\xC2\xA0"
                                                      "b")
                                        << QList<QByteArray>{"a", "b"};
        // U+0085 stays inside the word here, although is_typing_whitespace counts it as a space.
        QTest::newRow("NEL does not split") << QByteArray("a\xC2\x85"
                                                          "b")
                                            << QList<QByteArray>{"a\xC2\x85"
                                                                 "b"};
        QTest::newRow("Devanagari") << QByteArray("\xE0\xA4\x95\xE0\xA4\xBE \xE0\xA4\x95")
                                    << QList<QByteArray>{"\xE0\xA4\x95\xE0\xA4\xBE", "\xE0\xA4\x95"};
        // A truncated sequence is taken byte by byte, and its bytes stay in the word.
        QTest::newRow("truncated before space")
            << QByteArray("a\xE3\x80 b") << QList<QByteArray>{"a\xE3\x80", "b"};
        // Bytes that form no valid sequence still make a word, and they come out unchanged.
        QTest::newRow("stray bytes") << QByteArray("\x80\xFF x") << QList<QByteArray>{"\x80\xFF", "x"};
    }

    void splitUtf8()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, words);
        const std::vector<std::string> got = typing_words_split_utf8(text.toStdString());
        QList<QByteArray> actual;
        // Going back to QByteArray keeps the comparison byte for byte, so a damaged sequence is
        // not altered by decoding it.
        for (const std::string &w : got)
            actual.append(QByteArray::fromStdString(w));
        QCOMPARE(actual, words);
    }

    void endsWithWhitespace()
    {
        QVERIFY(!typing_text_ends_with_whitespace(QString()));
        QVERIFY(typing_text_ends_with_whitespace("ab "));
        QVERIFY(typing_text_ends_with_whitespace(u({'a', 0x0B})));
        QVERIFY(typing_text_ends_with_whitespace(u({'a', 0x3000})));
        QVERIFY(typing_text_ends_with_whitespace(u({'a', 0xFEFF})));
        QVERIFY(!typing_text_ends_with_whitespace(u({'a', 0x0085})));
        // A low surrogate with no high one before it is not a space.
        QVERIFY(!typing_text_ends_with_whitespace(u({'a', 0xDC00})));

        QVERIFY(!typing_utf8_ends_with_whitespace(""));
        // The last byte, 0x80, is no space by itself; the answer needs the whole three-byte
        // sequence, U+3000.
        QVERIFY(typing_utf8_ends_with_whitespace("a\xE3\x80\x80"));
        QVERIFY(typing_utf8_ends_with_whitespace("a\n"));
        QVERIFY(!typing_utf8_ends_with_whitespace("\x80"));
        QVERIFY(!typing_utf8_ends_with_whitespace("\xE0\xA4\x95"));
        // A truncated lead before the final byte: decoded as its own byte value.
        QVERIFY(!typing_utf8_ends_with_whitespace("a\xE3\x80"));
    }

    void hasNonWhitespace()
    {
        QVERIFY(!typing_utf8_has_non_whitespace(""));
        QVERIFY(!typing_utf8_has_non_whitespace(" \t\xE3\x80\x80\xEF\xBB\xBF"));
        QVERIFY(typing_utf8_has_non_whitespace(" \xE3\x80\x80x"));
        // A damaged byte counts as content, just as the UTF-8 splitter keeps it in a word.
        QVERIFY(typing_utf8_has_non_whitespace("\x80"));
    }

    // The index is that of the word being typed, counted from 0. A blank after a word moves it on
    // to the next one, so "we" gives 0 and "we " gives 1. Blanks with no word before them finish
    // nothing and leave it at 0.
    void liveHighlightWordIndex_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one word") << "we" << 0;
        QTest::newRow("one word and space") << "we " << 1;
        QTest::newRow("two words") << "we go" << 1;
        QTest::newRow("only spaces") << "   " << 0;
    }

    void liveHighlightWordIndex()
    {
        QFETCH(QString, typed);
        QFETCH(int, index);
        QCOMPARE(typing_live_highlight_word_index(typed), index);
    }

    void wordSpans()
    {
        // A span holds the start of a word and the position just past its end. In " ab  c" the
        // letters of "ab" stand at 1 and 2, so the span is 1 to 3, and "c" at 5 gives 5 to 6.
        QCOMPARE(typing_word_spans(" ab  c"), (QVector<TypingWordSpan>{{1, 3}, {5, 6}}));
        QCOMPARE(typing_word_spans(QString()), QVector<TypingWordSpan>());
        // Positions count UTF-16 units: the pair takes two, so the first word ends at 3, the wide
        // space is unit 3, and "b" starts at 4.
        QCOMPARE(typing_word_spans(u({'a', 0xD83D, 0xDE00, 0x3000, 'b', '\n'})),
                 (QVector<TypingWordSpan>{{0, 3}, {4, 5}}));
    }

    // The whitespace classes differ where their rules do, and only there.
    void whitespaceClasses_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("asciiByte");
        QTest::addColumn<bool>("tabNewlineSpace");
        QTest::addColumn<bool>("interpreter");
        QTest::newRow("tab") << 0x09u << true << true << true << true << true;
        QTest::newRow("vertical tab") << 0x0Bu << true << true << true << false << false;
        // This character and the BOM below are where the two wide classes part: each belongs to
        // one of them and not to the other.
        QTest::newRow("next line") << 0x85u << false << true << false << false << false;
        QTest::newRow("no-break space") << 0xA0u << true << true << false << false << true;
        // The interpreter's set has gaps among the wide spaces: it leaves out U+2005 but takes
        // U+200A.
        QTest::newRow("four-per-em space") << 0x2005u << true << true << false << false << false;
        QTest::newRow("hair space") << 0x200Au << true << true << false << false << true;
        QTest::newRow("ideographic space") << 0x3000u << true << true << false << false << true;
        QTest::newRow("BOM") << 0xFEFFu << true << false << false << false << false;
        QTest::newRow("zero width space") << 0x200Bu << false << false << false << false << false;
        QTest::newRow("letter") << uint('a') << false << false << false << false << false;
    }

    void whitespaceClasses()
    {
        QFETCH(uint, code);
        QFETCH(bool, unicode);
        QFETCH(bool, typing);
        QFETCH(bool, asciiByte);
        QFETCH(bool, tabNewlineSpace);
        QFETCH(bool, interpreter);
        QCOMPARE(engine_text::is_unicode_whitespace(code), unicode);
        QCOMPARE(engine_text::is_typing_whitespace(QChar(code)), typing);
        // The two ASCII classes are asked just about codes below 0x80. Cut to one byte, the hair
        // space 0x200A would be 0x0A, a line feed, and would wrongly count as a space.
        QCOMPARE(code < 0x80 && engine_text::is_ascii_whitespace_byte(code), asciiByte);
        QCOMPARE(code < 0x80 && engine_text::is_tab_newline_or_space(code), tabNewlineSpace);
        std::string bytes;
        engine_text::encode_utf8(std::u32string(1, char32_t(code)), &bytes);
        // The function answers with the length in bytes of the space found at the position, or 0.
        // A match must therefore cover the whole encoded character: 2 bytes for U+00A0, 3 for
        // U+3000.
        QCOMPARE(engine_text::interpreter_space_length_at(bytes, 0, bytes.size()),
                 interpreter ? bytes.size() : 0);
    }

    // The engine's one UTF-8 decoder: a whole sequence is its code point; a
    // damaged byte is one code point of its own value, so no byte is lost
    // and two damaged bytes never read alike.
    void decodeUtf8_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("length");
        // Each row decodes at position 0 only. E0 A4 95 gives 0x0000 + 0x0900 + 0x0015 = 0x0915,
        // while E0 A4 alone gives the value 0xE0 and length 1. The decoder checks the shape of a
        // sequence and not its value, so C0 80 yields 0 and ED A0 80 yields 0xD800. Length 0 marks
        // the end of the text.
        const struct
        {
            const char *name;
            const char *text;
            uint value;
            int length;
        } cases[] = {
            {"ascii", "a\xC2", 'a', 1},
            {"two bytes", "\xC2\xA0", 0xA0, 2},
            {"Devanagari", "\xE0\xA4\x95", 0x0915, 3},
            {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
            {"overlong let through", "\xC0\x80", 0, 2},
            {"encoded surrogate let through", "\xED\xA0\x80", 0xD800, 3},
            {"stray continuation byte", "\xA0x", 0xA0, 1},
            {"cut short by the end", "\xE0\xA4", 0xE0, 1},
            {"broken by an ASCII byte", "\xE0\xA4x", 0xE0, 1},
            {"F8 to FF", "\xFF\x80", 0xFF, 1},
            {"at the end", "", 0, 0},
        };
        // QByteArray built from a plain pointer stops at the first NUL, so a row of this table
        // cannot hold a zero byte.
        for (const auto &c : cases)
            QTest::newRow(c.name) << QByteArray(c.text) << c.value << c.length;
    }

    void decodeUtf8()
    {
        QFETCH(QByteArray, text);
        QFETCH(uint, value);
        QFETCH(int, length);
        const engine_text::Utf8CodePoint point = engine_text::decode_utf8_at(text.toStdString(), 0);
        QCOMPARE(uint(point.value), value);
        QCOMPARE(int(point.length), length);
        // The code point cutter walks by the same decoder.
        const std::vector<std::string> pieces = engine_text::utf8_codepoints(text.toStdString());
        // An empty text gives no pieces, so front() must not be called; the 0 then matches the
        // length decoded at the end.
        QCOMPARE(int(pieces.empty() ? 0 : pieces.front().size()), length);
    }

    // One slip of a code point: whole code points are added, dropped,
    // changed or swapped, however many bytes each takes.
    void oneCodePointSlip_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("slip");
        // Equal words are no slip, and two changes are too many: "ij" to "fj" changes one letter,
        // "ij" to "fy" two. A swap counts for neighbours alone, so "abc" and "cba" fail, as does
        // कमल to मलक, where one letter moves past two others.
        const struct
        {
            const char *a;
            const char *b;
            bool slip;
        } cases[] = {
            {"vkSj", "vkSj", false}, {"vkSj", "skSj", true}, {"ij", "fj", true},    {"ij", "fy", false},
            {"vkSj", "kvSj", true},  {"vkSj", "vSkj", true}, {"vkSj", "vkj", true}, {"vkSj", "vkSjA", true},
            {"", "a", true},         {"", "", false},        {"ab", "ba", true},    {"abc", "cba", false},
            {"पर", "पार", true},     {"कमल", "मकल", true},   {"कमल", "मलक", false}, {"é", "e", true},
            {"मुफ्त", "मुफत", true},    {"और", "ओर", true},
        };
        // The row is named after its two words, so a failure shows which pair it was.
        for (const auto &c : cases)
            QTest::newRow((QByteArray(c.a) + " / " + c.b).constData())
                << QString::fromUtf8(c.a) << QString::fromUtf8(c.b) << c.slip;
    }

    void oneCodePointSlip()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, slip);
        QCOMPARE(engine_text::one_code_point_slip_apart(a.toStdString(), b.toStdString()), slip);
        // Asked the other way round, an added code point becomes a dropped one, so both orders
        // must agree.
        QCOMPARE(engine_text::one_code_point_slip_apart(b.toStdString(), a.toStdString()), slip);
    }

    // One swap of neighbouring code points, of one byte or several; a doubled
    // one swaps into itself.
    void adjacentTransposition_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("swapped");
        // Exactly one swap is wanted: "abcd" to "badc" takes two and fails. "book" equals itself
        // and still passes, as its two o's can change places, while "abc" has no doubled letter
        // and fails. In "éa" to "aé" a two-byte letter passes a one-byte one, which a swap of
        // single bytes would not find.
        const struct
        {
            const char *a;
            const char *b;
            bool swapped;
        } cases[] = {
            {"form", "from", true}, {"ab", "ba", true},     {"abc", "acb", true},  {"abcd", "badc", false},
            {"abc", "abc", false},  {"book", "book", true}, {"a", "a", false},     {"ab", "abc", false},
            {"कमल", "मकल", true},   {"कमल", "कलम", true},   {"कमल", "मलक", false}, {"éa", "aé", true},
            {"éa", "ae", false},
        };
        for (const auto &c : cases)
            QTest::newRow((QByteArray(c.a) + " / " + c.b).constData())
                << QString::fromUtf8(c.a) << QString::fromUtf8(c.b) << c.swapped;
    }

    void adjacentTransposition()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, swapped);
        QCOMPARE(engine_text::is_code_point_transposition(a.toStdString(), b.toStdString()), swapped);
        QCOMPARE(engine_text::is_code_point_transposition(b.toStdString(), a.toStdString()), swapped);
    }
};

// No application object is created, so the functions tested here have to work without one. The moc
// include comes after the class because the class is declared in this source file and the
// generated code needs its full definition.
QTEST_APPLESS_MAIN(TestTypingText)
#include "tst_typing_text.moc"
