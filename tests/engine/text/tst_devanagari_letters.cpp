// The Devanagari letter classes and the letters a text is cut into.
#include "engine/text/devanagari_classes.h"
#include "engine/text/devanagari_letters.h"

#include <QtTest>

// Qt Test runs each test once per row of its _data partner, so column names and types must match
// the QFETCH calls.
class TestDevanagariLetters : public QObject
{
    Q_OBJECT

private slots:
    void classes_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<bool>("consonant");
        QTest::addColumn<bool>("sign");
        QTest::newRow("ka") << 0x0915u << true << false;
        QTest::newRow("ha") << 0x0939u << true << false;
        // A single code point outside the run from ka to ha, so a check of that run alone would
        // miss it.
        QTest::newRow("za, a nukta letter") << 0x095Bu << true << false;
        QTest::newRow("aa sign") << 0x093Eu << false << true;
        QTest::newRow("au sign") << 0x094Cu << false << true;
        QTest::newRow("candrabindu") << 0x0901u << false << true;
        QTest::newRow("visarga") << 0x0903u << false << true;
        // The vocalic l signs lie apart from the run of vowel signs between aa and au.
        QTest::newRow("vocalic l sign") << 0x0962u << false << true;
        QTest::newRow("vocalic ll sign") << 0x0963u << false << true;
        // Belongs to neither class, though it joins consonants.
        QTest::newRow("virama") << 0x094Du << false << false;
        QTest::newRow("nukta") << 0x093Cu << false << false;
        QTest::newRow("vowel a") << 0x0905u << false << false;
        QTest::newRow("danda") << 0x0964u << false << false;
        QTest::newRow("dotted circle") << 0x25CCu << false << false;
    }

    void classes()
    {
        QFETCH(uint, code);
        QFETCH(bool, consonant);
        QFETCH(bool, sign);
        QCOMPARE(engine_text::is_devanagari_consonant(code), consonant);
        QCOMPARE(engine_text::is_devanagari_dependent_sign(code), sign);
        // The dotted circle is the one row outside the Devanagari block; the danda counts as
        // inside.
        QVERIFY(engine_text::is_devanagari(code) == (code != 0x25CC));
    }

    void letters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("letters");
        // The virama goes with the ra after it in the rakar, but with the ta before it in the half
        // letter.
        QTest::newRow("rakar and half letter")
            << QStringLiteral("प्रत्येक") << QStringList{"प", "्र", "त्", "य", "े", "क"};
        QTest::newRow("reph") << QStringLiteral("र्क") << QStringList{"र्", "क"};
        // Three code points, ka, virama and ssa, stay one letter.
        QTest::newRow("cluster letter") << QStringLiteral("क्षमा") << QStringList{"क्ष", "म", "ा"};
        // The dotted circle holds the place of the missing letter and stays with its sign.
        QTest::newRow("sign without its letter") << QStringLiteral("◌िक") << QStringList{"◌ि", "क"};
        QTest::newRow("vocalic l sign without its letter") << QStringLiteral("◌ॢक") << QStringList{"◌ॢ", "क"};
    }

    void letters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, letters);
        QStringList cut;
        for (const std::string &letter : engine_text::devanagari_letters(text.toStdString()))
            cut << QString::fromStdString(letter);
        // Compares order and number as well as the letters.
        QCOMPARE(cut, letters);
    }
};

QTEST_APPLESS_MAIN(TestDevanagariLetters)
#include "tst_devanagari_letters.moc"
