/*
 * Loads the exercise catalogue that lies beside the test binary once, then decrypts each passage
 * of both languages and checks its name, length and script.
 */
#include "foundation/exercise_catalog.h"
#include "foundation/exercise_id_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

// The exercises the build packs beside the program, read with the program's
// own key exactly as the program reads them.
class TestShippedExercises : public QObject
{
    Q_OBJECT

private:
    // Loaded once by initTestCase and shared by both language rows.
    ExerciseCatalog m_catalog;

private slots:
    void initTestCase()
    {
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("exercises");
        QVERIFY2(m_catalog.load(folder, QString()), qPrintable(m_catalog.lastError));
    }

    void everyPassageDecrypts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "english";
        QTest::newRow("hindi") << "hindi";
    }

    void everyPassageDecrypts()
    {
        QFETCH(QString, language);
        const QList<ExerciseMeta> entries = m_catalog.entriesForLanguage(language);
        // Also keeps the loop below from passing on an empty list.
        QVERIFY2(entries.size() >= 12, qPrintable(QString::number(entries.size())));

        for (int i = 0; i < entries.size(); ++i) {
            const ExerciseMeta &meta = entries.at(i);
            // Ids follow the order in the catalogue and count from 1, so moving an entry or
            // leaving a gap fails here.
            QCOMPARE(meta.id, exerciseMakeStableId(language, i + 1));
            QCOMPARE(meta.filename, QString("%1/%2.dat").arg(exerciseLanguageFolderName(language), meta.id));
            QVERIFY(!meta.title.trimmed().isEmpty());

            const std::optional<QString> body = m_catalog.loadContent(meta.id);
            QVERIFY2(body, qPrintable(m_catalog.lastError));
            // Only spaces separate words, and runs of them count once; two words parted by just a
            // line break count as one.
            const int words = body->split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
            QVERIFY2(words >= 250 && words <= 500,
                     qPrintable(QString("%1: %2 words").arg(meta.id).arg(words)));

            // Hindi passages are stored in Kruti Dev, never in Unicode Devanagari.
            for (const QChar c : *body)
                QVERIFY2(c.unicode() < 0x0900 || c.unicode() > 0x097F, qPrintable(meta.id));
            // The font encoding writes the danda as a Latin letter, so a passage without it was
            // probably not stored that way.
            if (language == QLatin1String("hindi"))
                QVERIFY2(body->contains(QLatin1Char('A')),
                         qPrintable(meta.id + ": no danda")); // "A" is the danda
        }
    }
};

QTEST_GUILESS_MAIN(TestShippedExercises)
#include "tst_shipped_exercises.moc"
