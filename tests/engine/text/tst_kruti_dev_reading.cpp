// The Kruti Dev reader: every row of the encoding table, the visual order
// undone, other keyings of the same letters, the shipped Hindi passages read
// back to their Unicode sources, and the converter's reverse reading alike;
// and the texts rewritten in the keys of the passage.
#include "engine/text/kruti_dev_reading.h"
#include "engine/text/passage_keys.h"

#include "tests/engine/text/exercise_body.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

#include <random>

using engine_text::read_kruti_dev;

namespace {

QString text_of(std::u32string_view codes)
{
    return QString::fromUcs4(codes.data(), int(codes.size()));
}

QString read(const QString &kruti)
{
    return QString::fromStdString(read_kruti_dev(kruti.toStdString()));
}

} // namespace

class TestKrutiDevReading : public QObject
{
    Q_OBJECT

private slots:
    // Each Kruti Dev text of the table reads as the Unicode it lists; the
    // short i matra is read on the consonant after it and the reph on the
    // consonant before it, where they stand in a word.
    void everyTableRow()
    {
        int rows = 0;
        const QString ka = QString(QChar(0x0915));
        const QString reph = QString(QChar(0x0930)) + QChar(0x094D);
        for (const engine_text::KrutiDevGlyph &glyph : engine_text::kruti_dev_glyphs()) {
            const QString kruti = text_of(glyph.kruti);
            const QString unicode = text_of(glyph.unicode);
            QVERIFY(!kruti.isEmpty() && !unicode.isEmpty());
            ++rows;
            if (unicode == QString(QChar(0x093F)))
                QCOMPARE(read(kruti + QLatin1Char('d')), ka + unicode);
            else if (unicode.startsWith(reph) && (unicode.size() == 2 || unicode.at(2) == QChar(0x0902)))
                QCOMPARE(read(QLatin1Char('d') + kruti), reph + ka + unicode.mid(2));
            else
                QCOMPARE(read(kruti), unicode);
        }
        QVERIFY(rows > 200);
    }

    void reading_data()
    {
        QTest::addColumn<QString>("kruti");
        QTest::addColumn<QString>("unicode");
        const struct
        {
            const char *name;
            const char *kruti;
            const char *unicode;
        } cases[] = {
            // The short i matra moves behind its whole cluster.
            {"i matra", "fd", "कि"},
            {"i matra on a cluster", "fLFkfr", "स्थिति"},
            {"i matra on a conjunct", "f{k", "क्षि"},
            {"i matra on a rakar", "fØ;k", "क्रिया"},
            // The reph moves before its cluster, past the vowel signs.
            {"reph", "dk;Z", "कार्य"},
            {"reph on a split letter", "/keZ", "धर्म"},
            {"reph past the o sign and anusvara", "o\"kksZa", "वर्षों"},
            {"reph and i matra", "dhfrZ", "कीर्ति"},
            {"reph with anusvara in one glyph", "dk;ks±", "कार्यों"},
            {"reph typed after the anusvara", "dk;ksaZ", "कार्यों"},
            {"ii with anusvara", "bZaV", "ईंट"},
            // Other keyings of the same letters.
            {"pra as one glyph", "çR;sd", "प्रत्येक"},
            {"pra as two keys", "izR;sd", "प्रत्येक"},
            {"kra as one glyph", "Øe", "क्रम"},
            {"kra as two keys", "dze", "क्रम"},
            {"roo as one key", ":i", "रूप"},
            {"roo as ra and matra", "jwi", "रूप"},
            {"ru as one key", "iq#\"k", "पुरुष"},
            {"ru as ra and matra", "iqjq\"k", "पुरुष"},
            {"hri as one glyph", "ân;", "हृदय"},
            {"hri as two keys", "g`n;", "हृदय"},
            {"sha", "'k", "श"},
            {"sha from a curly quote", "”k", "श"},
            {"half letter", "eq¶r", "मुफ्त"},
            {"candrabindu", "igq¡p", "पहुँच"},
            {"danda and comma", "gSA ;g]", "है। यह,"},
            // Signs without their letter, and text that is not Kruti Dev.
            {"i matra with nothing after it", "df", "क◌ि"},
            {"reph with nothing before it", "Zd", "◌र्क"},
            {"devanagari stands", "भारत", "भारत"},
            {"empty", "", ""},
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << QString::fromUtf8(c.kruti) << QString::fromUtf8(c.unicode);
    }

    void reading()
    {
        QFETCH(QString, kruti);
        QFETCH(QString, unicode);
        QCOMPARE(read(kruti), unicode);
    }

    // A byte that is not UTF-8 reads as the character of its value: two
    // such bytes never read alike, as they would as U+FFFD.
    void damagedBytes()
    {
        QCOMPARE(read_kruti_dev("d\xFE"), std::string("\xE0\xA4\x95\xC3\xBE"));
        QCOMPARE(read_kruti_dev("d\xFF"), std::string("\xE0\xA4\x95\xC3\xBF"));
    }

    // Every shipped Hindi passage, converted to Kruti Dev for the program,
    // reads back as its Unicode source.
    void shippedPassages()
    {
        const QDir sources(QStringLiteral(KEYLOOM_HINDI_SOURCES));
        const QDir converted(QStringLiteral(KEYLOOM_HINDI_KRUTI));
        const QStringList names = sources.entryList({QStringLiteral("*.txt")}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            const QString unicode =
                exercise_body(sources.filePath(name)).normalized(QString::NormalizationForm_C);
            const QString kruti = exercise_body(converted.filePath(name));
            QVERIFY2(!kruti.isEmpty(), qPrintable(name));
            QCOMPARE(read(kruti), unicode);
        }
    }

    // The converter's reverse reads every text as the engine does: every
    // table row alone and between letters, every shipped passage, and words
    // of keys drawn at random (a fixed seed) from the table's Kruti Dev texts.
    void readsAsTheConverter()
    {
        const std::vector<engine_text::KrutiDevGlyph> glyphs = engine_text::kruti_dev_glyphs();
        QStringList corpus;
        for (const engine_text::KrutiDevGlyph &glyph : glyphs) {
            const QString kruti = text_of(glyph.kruti);
            corpus << kruti << QLatin1Char('d') + kruti << kruti + QLatin1Char('d');
        }
        const QDir converted(QStringLiteral(KEYLOOM_HINDI_KRUTI));
        for (const QString &name : converted.entryList({QStringLiteral("*.txt")}, QDir::Files))
            corpus << exercise_body(converted.filePath(name)).split(QLatin1Char('\n'));
        std::mt19937 keys(40);
        for (int line = 0; line < 400; ++line) {
            QString text;
            for (int word = 0; word < 8; ++word) {
                for (int key = int(keys() % 6); key >= 0; --key)
                    text += text_of(glyphs[keys() % glyphs.size()].kruti);
                text += QLatin1Char(' ');
            }
            corpus << text;
        }

        QTemporaryFile input;
        QVERIFY(input.open());
        input.write(corpus.join(QLatin1Char('\n')).toUtf8());
        input.close();
        QProcess converter;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
        environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
        converter.setProcessEnvironment(environment);
        converter.start(QStringLiteral(KEYLOOM_PYTHON),
                        {QStringLiteral(KEYLOOM_CONVERTER), QStringLiteral("--reverse"), input.fileName()});
        QVERIFY(converter.waitForFinished(60000));
        QVERIFY2(converter.exitCode() == 0, converter.readAllStandardError().constData());
        const QStringList readings =
            QString::fromUtf8(converter.readAllStandardOutput()).split(QLatin1Char('\n'));
        QCOMPARE(readings.size(), corpus.size());
        for (int i = 0; i < corpus.size(); ++i)
            QVERIFY2(
                read(corpus[i]) == readings[i],
                qPrintable(
                    QStringLiteral("%1: %2, the converter %3").arg(corpus[i], read(corpus[i]), readings[i])));
    }

    // A word that reads as a passage word takes the keys the passage first
    // writes it in, its edge punctuation kept; other words stay as typed.
    void passageKeys()
    {
        const PassageKeyedTexts hindi = with_passage_keys(
            "lHkk us çR;sd :i jwi ns[kkA", "lHkk izR;sd! jwi  :i dze ", EvaluationLanguage::Hindi);
        QCOMPARE(hindi.reference, std::string("lHkk us çR;sd :i :i ns[kkA"));
        QCOMPARE(hindi.typed, std::string("lHkk çR;sd! :i  :i dze "));
        const PassageKeyedTexts english =
            with_passage_keys("The rules", "the Rules ", EvaluationLanguage::English);
        QCOMPARE(english.reference, std::string("The rules"));
        QCOMPARE(english.typed, std::string("the Rules "));
    }
};

QTEST_GUILESS_MAIN(TestKrutiDevReading)
#include "tst_kruti_dev_reading.moc"
