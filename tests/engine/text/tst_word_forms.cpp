// The word forms side by side: each drops what its rule names, and only that.
#include "engine/text/word_forms.h"

#include "engine/text/evaluation_memo.h"

#include <QtTest>

using namespace engine_text;

class TestWordForms : public QObject
{
    Q_OBJECT

private slots:
    void forms_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("normalized");
        QTest::addColumn<QByteArray>("compact");
        QTest::addColumn<QByteArray>("level2b");
        QTest::addColumn<QByteArray>("interpreter");
        const int english = int(EvaluationLanguage::English);
        const int hindi = int(EvaluationLanguage::Hindi);
        // Inner marks: only the compact form drops them.
        QTest::newRow("marks") << QByteArray("\"Don't,\"") << english << QByteArray("don't")
                               << QByteArray("dont") << QByteArray("don't") << QByteArray("don't");
        // A vertical tab is kept by every form; a tab and a space are dropped
        // by all but the normalised word.
        QTest::newRow("ASCII spaces")
            << QByteArray("a b\tC\x0B") << english << QByteArray("a b\tc\x0B") << QByteArray("abc\x0B")
            << QByteArray("abc\x0B") << QByteArray("abc\x0B");
        // The no-break space and the zero-width joiner: only the interpreter drops them.
        QTest::newRow("wide and zero-width") << QByteArray("a\xC2\xA0"
                                                           "b\xE2\x80\x8D"
                                                           "c")
                                             << english
                                             << QByteArray("a\xC2\xA0"
                                                           "b\xE2\x80\x8D"
                                                           "c")
                                             << QByteArray("a\xC2\xA0"
                                                           "b\xE2\x80\x8D"
                                                           "c")
                                             << QByteArray("a\xC2\xA0"
                                                           "b\xE2\x80\x8D"
                                                           "c")
                                             << QByteArray("abc");
        // In a Kruti Dev word , and ; are letters and the case is a letter:
        // only the forms that know the language keep them.
        QTest::newRow("Kruti Dev") << QByteArray("(gS;]") << hindi << QByteArray("gs;]") << QByteArray("gs]")
                                   << QByteArray("gS;]") << QByteArray("gS;]");
    }

    void forms()
    {
        QFETCH(QByteArray, word);
        QFETCH(int, language);
        QFETCH(QByteArray, normalized);
        QFETCH(QByteArray, compact);
        QFETCH(QByteArray, level2b);
        QFETCH(QByteArray, interpreter);
        const std::string w = word.toStdString();
        const auto lang = EvaluationLanguage(language);
        QCOMPARE(QByteArray::fromStdString(normalized_word(w)), normalized);
        QCOMPARE(QByteArray::fromStdString(compact_form(w)), compact);
        QCOMPARE(compact_form_size(w), compact_form(w).size());
        QCOMPARE(QByteArray::fromStdString(level2b_compact_form(w, lang)), level2b);
        QCOMPARE(QByteArray::fromStdString(interpreter_compact_form(w, lang)), interpreter);
    }

    // A Hindi reading without its spaces, ASCII marks and dandas.
    void readingCompactForm()
    {
        QCOMPARE(QString::fromStdString(reading_compact_form(QStringLiteral("है। \"यह,\" ॥").toStdString())),
                 QStringLiteral("हैयह"));
    }

    // The joins of a word's parts slipped, as many as it has, either way:
    // whatever writes the passage's hyphen, "-" and the Unicode hyphens, in
    // Hindi what reads as one (Kruti Dev's "&"; its "-" is a full stop).
    void hyphenSlip_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("hindi");
        QTest::addColumn<bool>("slip");
        QTest::newRow("ASCII hyphen")
            << QByteArray("well-known") << QByteArray("well known") << false << true;
        QTest::newRow("Unicode hyphen")
            << QByteArray("well\u2010known") << QByteArray("well known") << false << true;
        QTest::newRow("non-breaking hyphen")
            << QByteArray("well\u2011known") << QByteArray("well known") << false << true;
        QTest::newRow("space typed as hyphen")
            << QByteArray("well known") << QByteArray("well-known") << false << true;
        QTest::newRow("hyphen left out")
            << QByteArray("well-known") << QByteArray("wellknown") << false << true;
        QTest::newRow("three parts, spaces")
            << QByteArray("day-to-day") << QByteArray("day to day") << false << true;
        QTest::newRow("three parts, one space")
            << QByteArray("day-to-day") << QByteArray("day to-day") << false << true;
        QTest::newRow("three parts, no mark")
            << QByteArray("day-to-day") << QByteArray("daytoday") << false << true;
        QTest::newRow("four words typed joined")
            << QByteArray("state of the art") << QByteArray("state-of-the-art") << false << true;
        QTest::newRow("only spaces differ")
            << QByteArray("day to day") << QByteArray("daytoday") << false << false;
        QTest::newRow("same text") << QByteArray("day-to-day") << QByteArray("day-to-day") << false << false;
        QTest::newRow("another mark")
            << QByteArray("well known") << QByteArray("well&known") << false << false;
        QTest::newRow("a letter changed too")
            << QByteArray("well known") << QByteArray("well-knowm") << false << false;
        QTest::newRow("case changed too")
            << QByteArray("day-to-day") << QByteArray("Day to day") << false << false;
        // A hyphen that joins no two parts is a mark of its own.
        QTest::newRow("dash standing alone")
            << QByteArray("rise - fall") << QByteArray("rise fall") << false << false;
        QTest::newRow("hyphen at a word's edge")
            << QByteArray("well- known") << QByteArray("well known") << false << false;
        QTest::newRow("kruti hyphen") << QByteArray("vyx vyx") << QByteArray("vyx&vyx") << true << true;
        QTest::newRow("kruti three parts")
            << QByteArray("de&ls&de") << QByteArray("de ls de") << true << true;
        QTest::newRow("kruti full stop") << QByteArray("vyx vyx") << QByteArray("vyx-vyx") << true << false;
        QTest::newRow("devanagari hyphen") << QByteArray("अलग अलग") << QByteArray("अलग-अलग") << true << true;
        QTest::newRow("devanagari, no mark") << QByteArray("कम-से-कम") << QByteArray("कमसेकम") << true << true;
    }

    void hyphenSlip()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(bool, hindi);
        QFETCH(bool, slip);
        const EvaluationLanguage language = hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English;
        QCOMPARE(hyphen_slip(reference.toStdString(), typed.toStdString(), language), slip);
        QCOMPARE(hyphen_slip(typed.toStdString(), reference.toStdString(), language), slip);
    }

    // An evaluation reads each text without its joins once: texts a byte
    // apart keep their own readings.
    void hyphenSlipsReadOncePerEvaluation()
    {
        const EvaluationMemoScope evaluation;
        const EvaluationLanguage english = EvaluationLanguage::English;
        QVERIFY(hyphen_slip("well-known", "well known", english));
        QVERIFY(!hyphen_slip("well-known", "bell known", english));
        QVERIFY(!hyphen_slip("bell-known", "well known", english));
        QVERIFY(hyphen_slip("bell-known", "bell known", english));
    }

    // A passage word typed as its parts, not all as it has them: the typed
    // parts are cut at the passage word's own hyphen (Kruti Dev's "&", a
    // Unicode hyphen), whatever joins were typed, and joined by it they are
    // the word typed whole; the word with its first differing part typed so
    // is that part's slip in the word typed whole. Not where every part is
    // right, the passage has no hyphen or the words are typed joined.
    void hyphenPartsTyped_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<bool>("hindi");
        QTest::addColumn<QByteArray>("whole");    // empty: not such typing
        QTest::addColumn<QByteArray>("withPart"); // the first differing part typed into the passage word
        QTest::newRow("last part slipped")
            << QByteArray("state-of-the-art") << QByteArray("state of the atr") << false
            << QByteArray("state-of-the-atr") << QByteArray("state-of-the-atr");
        QTest::newRow("first part slipped, one hyphen typed")
            << QByteArray("state-of-the-art") << QByteArray("sate-of the art") << false
            << QByteArray("sate-of-the-art") << QByteArray("sate-of-the-art");
        QTest::newRow("middle part slipped, Unicode hyphen")
            << QByteArray("up‐to‐date") << QByteArray("up ot date") << false << QByteArray("up‐ot‐date")
            << QByteArray("up‐ot‐date");
        QTest::newRow("last part cut off") << QByteArray("all-weather") << QByteArray("all weath") << false
                                           << QByteArray("all-weath") << QByteArray("all-weath");
        QTest::newRow("kruti") << QByteArray("de&ls&de") << QByteArray("de ls ed") << true
                               << QByteArray("de&ls&ed") << QByteArray("de&ls&ed");
        QTest::newRow("two parts slipped")
            << QByteArray("state-of-the-art") << QByteArray("sate of teh art") << false
            << QByteArray("sate-of-teh-art") << QByteArray("sate-of-the-art");
        QTest::newRow("a part left out") << QByteArray("up-to-date") << QByteArray("up date") << false
                                         << QByteArray("up-date") << QByteArray("up-date-date");
        QTest::newRow("a part typed twice, kruti")
            << QByteArray("de&ls&de") << QByteArray("de ls ls de") << true << QByteArray("de&ls&ls&de")
            << QByteArray("de&ls&ls");
        QTest::newRow("every part right")
            << QByteArray("day-to-day") << QByteArray("day to day") << false << QByteArray() << QByteArray();
        QTest::newRow("typed with its hyphens")
            << QByteArray("state-of-the-art") << QByteArray("state-of-the-atr") << false << QByteArray()
            << QByteArray();
        QTest::newRow("no hyphen in the passage")
            << QByteArray("day to day") << QByteArray("day to dya") << false << QByteArray() << QByteArray();
    }

    void hyphenPartsTyped()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, typed);
        QFETCH(bool, hindi);
        QFETCH(QByteArray, whole);
        QFETCH(QByteArray, withPart);
        const EvaluationLanguage language = hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English;
        HyphenParts parts;
        QCOMPARE(hyphen_parts_typed(reference.toStdString(), typed.toStdString(), language, &parts),
                 !whole.isEmpty());
        if (whole.isEmpty())
            return;
        QCOMPARE(QByteArray::fromStdString(parts.typed_whole()), whole);
        std::size_t k = 0;
        while (k < parts.passageRead.size() && k < parts.typedRead.size() &&
               parts.passageRead[k] == parts.typedRead[k])
            ++k;
        QCOMPARE(QByteArray::fromStdString(k < parts.passage.size() && k < parts.typed.size()
                                               ? parts.with_part(k, k)
                                               : std::string()),
                 withPart);
    }

    // A typed word is a part of a passage word joined by the same hyphens
    // the hyphen slip accepts, whatever writes them.
    void hyphenJoinedPart_data()
    {
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<bool>("hindi");
        QTest::addColumn<bool>("joined");
        QTest::newRow("ASCII hyphen") << QByteArray("of") << QByteArray("state-of-the-art") << false << true;
        QTest::newRow("Unicode hyphen")
            << QByteArray("of") << QByteArray("state\u2010of\u2010the\u2010art") << false << true;
        QTest::newRow("non-breaking hyphen, last part")
            << QByteArray("art.") << QByteArray("state\u2011of\u2011the\u2011art.") << false << true;
        QTest::newRow("first part") << QByteArray("day") << QByteArray("day-to-day") << false << true;
        QTest::newRow("no such part") << QByteArray("to") << QByteArray("up-till-date") << false << false;
        QTest::newRow("the whole word") << QByteArray("well") << QByteArray("well") << false << false;
        QTest::newRow("ampersand is no hyphen in English")
            << QByteArray("R") << QByteArray("R&D") << false << false;
        QTest::newRow("another dash") << QByteArray("rise") << QByteArray("rise\u2013fall") << false << false;
        QTest::newRow("kruti hyphen") << QByteArray("ls") << QByteArray("de&ls&de") << true << true;
        QTest::newRow("kruti full stop") << QByteArray("vyx") << QByteArray("vyx-") << true << false;
        QTest::newRow("devanagari hyphen") << QByteArray("से") << QByteArray("कम-से-कम") << true << true;
        QTest::newRow("kruti part of a devanagari word")
            << QByteArray("ls") << QByteArray("कम-से-कम") << true << true;
    }

    void hyphenJoinedPart()
    {
        QFETCH(QByteArray, part);
        QFETCH(QByteArray, word);
        QFETCH(bool, hindi);
        const EvaluationLanguage language = hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English;
        QTEST(is_hyphen_joined_part(part.toStdString(), word.toStdString(), language), "joined");
    }
};

QTEST_APPLESS_MAIN(TestWordForms)
#include "tst_word_forms.moc"
