// The Kruti Dev writer: the keys a typist presses for Unicode Devanagari, as
// the exercise converter writes them, read back by the engine's reader.
#include "engine/text/kruti_dev_reading.h"
#include "engine/text/kruti_dev_writing.h"

#include "tests/engine/text/exercise_body.h"

#include <QDir>
#include <QtTest>

namespace {

QString written(const QString &unicode)
{
    const std::optional<std::string> kruti = engine_text::write_kruti_dev(unicode.toStdString());
    return kruti ? QString::fromStdString(*kruti) : QStringLiteral("<none>");
}

} // namespace

class TestKrutiDevWriting : public QObject
{
    Q_OBJECT

private slots:
    void writing_data()
    {
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<QString>("kruti");
        // The short i sign follows its consonant in Unicode but its key comes first: वि is "f"
        // then "o". The rest keeps its order: "'k" for श, "k" for the aa sign, "y" for ल.
        QTest::newRow("short i before its letter") << QStringLiteral("विशाल") << QStringLiteral("fo'kky");
        // The reader takes both "ç" and "iz" for प्र; the writer must settle on one, and it is the
        // two keys.
        QTest::newRow("rakar in keys, not the glyph") << QStringLiteral("प्रति") << QStringLiteral("izfr");
        QTest::newRow("reph after the syllable") << QStringLiteral("कार्य") << QStringLiteral("dk;Z");
        QTest::newRow("reph after i and ii") << QStringLiteral("कीर्ति") << QStringLiteral("dhfrZ");
        // The reph leads its cluster in Unicode but is keyed after the vowel sign and before the
        // anusvara: o, "k, ks, Z, a.
        QTest::newRow("reph with anusvara") << QStringLiteral("वर्षों") << QStringLiteral("o\"kksZa");
        QTest::newRow("final halant") << QStringLiteral("विद्वान्") << QStringLiteral("fo}ku~");
        QTest::newRow("ra with uu") << QStringLiteral("रूप") << QStringLiteral(":i");
        // Unicode excludes this letter with its nukta from composition, so NFC leaves the two code
        // points apart; "+" is the nukta's own key after "d".
        QTest::newRow("nukta, decomposed")
            << QStringLiteral("\u0915\u093C\u0932\u092E") << QStringLiteral("d+ye");
        QTest::newRow("words and marks") << QStringLiteral("नमस्ते, भारत।") << QStringLiteral("ueLrs] HkkjrA");
        // One letter that has no key refuses the whole text; the part before it is not returned.
        QTest::newRow("a Latin letter") << QStringLiteral("विशालx") << QStringLiteral("<none>");
    }

    // Each text is written in the keys, and those keys read back as it.
    void writing()
    {
        QFETCH(QString, unicode);
        QFETCH(QString, kruti);
        QCOMPARE(written(unicode), kruti);
        if (kruti != QStringLiteral("<none>"))
            QCOMPARE(QString::fromStdString(engine_text::read_kruti_dev(kruti.toStdString())),
                     unicode.normalized(QString::NormalizationForm_C));
    }

    // Every shipped Hindi passage is written as the build's converter wrote it.
    void shippedPassages()
    {
        const QDir sources(QStringLiteral(KEYLOOM_HINDI_SOURCES));
        const QDir converted(QStringLiteral(KEYLOOM_HINDI_KRUTI));
        const QStringList names = sources.entryList({QStringLiteral("*.txt")}, QDir::Files);
        // Without this check a wrong or empty folder would pass, since the loop would compare
        // nothing.
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            const QString kruti = exercise_body(converted.filePath(name));
            QVERIFY2(!kruti.isEmpty(), qPrintable(name));
            // The converted file is found by the source's own name, so both folders must name a
            // passage alike.
            QCOMPARE(written(exercise_body(sources.filePath(name))), kruti);
        }
    }
};

QTEST_MAIN(TestKrutiDevWriting)
#include "tst_kruti_dev_writing.moc"
