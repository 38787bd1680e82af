// The word forms side by side: each drops what its rule names, and only that.
#include "engine/text/word_forms.h"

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

    // Whatever writes the passage's hyphen: "-" and the Unicode hyphens, in
    // Hindi what reads as one (Kruti Dev's "&"; its "-" is a full stop).
    void hyphenForSpace_data()
    {
        QTest::addColumn<QByteArray>("spaced");
        QTest::addColumn<QByteArray>("joined");
        QTest::addColumn<bool>("hindi");
        QTest::addColumn<bool>("hyphen");
        QTest::newRow("ASCII hyphen")
            << QByteArray("well known") << QByteArray("well-known") << false << true;
        QTest::newRow("Unicode hyphen")
            << QByteArray("well known") << QByteArray("well\u2010known") << false << true;
        QTest::newRow("non-breaking hyphen")
            << QByteArray("well known") << QByteArray("well\u2011known") << false << true;
        QTest::newRow("another mark")
            << QByteArray("well known") << QByteArray("well&known") << false << false;
        QTest::newRow("a letter changed too")
            << QByteArray("well known") << QByteArray("well-knowm") << false << false;
        QTest::newRow("three words") << QByteArray("well known to") << QByteArray("well-known-to") << false
                                     << false;
        QTest::newRow("kruti hyphen") << QByteArray("vyx vyx") << QByteArray("vyx&vyx") << true << true;
        QTest::newRow("kruti full stop") << QByteArray("vyx vyx") << QByteArray("vyx-vyx") << true << false;
        QTest::newRow("devanagari hyphen") << QByteArray("अलग अलग") << QByteArray("अलग-अलग") << true << true;
    }

    void hyphenForSpace()
    {
        QFETCH(QByteArray, spaced);
        QFETCH(QByteArray, joined);
        QFETCH(bool, hindi);
        QFETCH(bool, hyphen);
        QCOMPARE(hyphen_for_space(spaced.toStdString(), joined.toStdString(),
                                  hindi ? EvaluationLanguage::Hindi : EvaluationLanguage::English),
                 hyphen);
    }
};

QTEST_APPLESS_MAIN(TestWordForms)
#include "tst_word_forms.moc"
