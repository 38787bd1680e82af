/*
 * Holds the built-in English and Hindi lessons to figures written down here, so a change in a
 * lesson's length, word count or keys shows up as a failure. The English lessons are checked one
 * by one from a data table. The Hindi lessons are walked in order against kHindiPlan, because two
 * key sets grow from lesson to lesson and decide what the next one may use. Lessons are matched by
 * position, so adding or moving one shifts the figures of those after it.
 */
#include "learning/kruti_alt_code_helpers.h"
#include "learning/strict_learning_exercises.h"

#include <QSet>
#include <QtTest>

namespace {

// Capitals and small letters count as separate keys. The blank is left out, as it is part of every
// lesson and would otherwise have to stand in the plan.
QSet<QChar> keysOf(const QString &text)
{
    QSet<QChar> keys;
    for (const QChar ch : text) {
        if (ch != QLatin1Char(' '))
            keys.insert(ch);
    }
    return keys;
}

// A QSet has no fixed order, so the keys are sorted to make the failure messages readable and the
// same on each run.
QString sorted(const QSet<QChar> &keys)
{
    QString out;
    for (const QChar ch : keys)
        out += ch;
    std::sort(out.begin(), out.end());
    return out;
}

struct HindiPlan
{
    int chars;
    int words;
    int distinct;
    // UTF-16 text, read up to its closing zero, so each Alt-code character is one unit. An empty
    // string means that the lesson brings in no new key.
    const char16_t *newKeys;
};

// The make-up of the Hindi lessons: characters, words, distinct words and the
// keys each lesson brings in, counted on the text as it ships.
const HindiPlan kHindiPlan[19] = {
    {848, 200, 46, u"dgjkl;'"},
    {1005, 197, 62, u"afhsSDFHJKL:\""},
    {818, 199, 169, u"qwertyuiop[x"},
    {920, 200, 120, u"QERTYUIOP{Nm"},
    {915, 200, 121, u"zcvbn,./"},
    {873, 200, 100, u"ZXCVBM<>?"},
    {1025, 200, 100, u"=W"},
    {1083, 200, 85, u"`"},
    {1085, 189, 79, u""},
    {863, 200, 50, u""},
    {935, 200, 50, u""},
    {1087, 200, 50, u"#|}"},
    {6119, 1030, 102, u"+"},
    {3509, 690, 69, u"_\u00D8"},
    {589, 100, 20, u"!%@~"},
    {261, 43, 11, u"&)-"},
    {1080, 200, 28, u"\u00A1\u00E3\u00E7"},
    {1087, 200, 25, u"\u00C5"},
    {897, 170, 166, u"\u00AA\u00B6\u00CC\u00CD\u00CE\u00CF\u00D9\u00DD\u00E0\u00E1\u00E2\u00E4\u00E6"},
};

} // namespace

class TestStrictLearningLessons : public QObject
{
    Q_OBJECT

private slots:
    void englishLessons_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("words");
        // Row i belongs to exercise i + 1, and each pair holds the characters and the words.
        const int table[14][2] = {{162, 35}, {180, 35}, {196, 35},  {51, 26},   {51, 26},
                                  {77, 26},  {77, 26},  {540, 105}, {540, 105}, {53, 11},
                                  {202, 44}, {154, 24}, {221, 57},  {211, 34}};
        for (int i = 0; i < 14; ++i)
            QTest::addRow("%d", i + 1) << i + 1 << table[i][0] << table[i][1];
    }
    void englishLessons()
    {
        QFETCH(int, number);
        const QVector<StrictLearningExercise> lessons = strictLearningExercises(StrictLearningPanel::English);
        QCOMPARE(lessons.size(), 14);
        const StrictLearningExercise &lesson = lessons.at(number - 1);
        QCOMPARE(lesson.name, QStringLiteral("Exercise %1").arg(number));
        // QTEST fetches the expected column by its name, which is why only the number is fetched
        // above.
        QTEST(int(lesson.text.size()), "length");
        // Empty parts are kept here, so a doubled or trailing blank would raise the count.
        QTEST(int(lesson.text.split(QLatin1Char(' ')).size()), "words");
        QVERIFY(!lesson.text.contains(QLatin1String("  ")));
    }

    void recasedEnglishLessons()
    {
        const QVector<StrictLearningExercise> lessons = strictLearningExercises(StrictLearningPanel::English);
        // Index 7 is exercise 8. Exercise 9 holds the same words with the case of each letter
        // swapped, as its start and end show.
        QVERIFY(lessons.at(7).text.startsWith(QStringLiteral("Add As Ha ")));
        QVERIFY(lessons.at(7).text.endsWith(QStringLiteral(" Victoria Zamindar")));
        QVERIFY(lessons.at(8).text.startsWith(QStringLiteral("aDD aS hA ")));
        QVERIFY(lessons.at(8).text.endsWith(QStringLiteral(" vICTORIA zAMINDAR")));
        QCOMPARE(lessons.at(9).text, QStringLiteral("The quick brown fox jumps upon right over a lazy dog."));
    }

    // Every Hindi lesson against its plan: counts, distinct words, only keys
    // taught so far, and exactly the lesson's new keys.
    void hindiLessonsFollowTheirPlan()
    {
        const QVector<StrictLearningExercise> lessons = strictLearningExercises(StrictLearningPanel::Hindi);
        QCOMPARE(lessons.size(), 19);
        // The set taught grows from the plan and used from the lesson texts. Keeping them apart
        // tells a key that comes too early from a planned key that never appears.
        QSet<QChar> taught;
        QSet<QChar> used;
        for (int i = 0; i < 19; ++i) {
            const HindiPlan &plan = kHindiPlan[i];
            const StrictLearningExercise &lesson = lessons.at(i);
            const QString where = QStringLiteral("lesson %1").arg(i + 1);
            QCOMPARE(lesson.name, QStringLiteral("Exercise %1").arg(i + 1));
            const QString &text = lesson.text;
            QVERIFY2(!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\t')),
                     qPrintable(where));
            // Empty parts are skipped because lesson 16 has a double blank and ends in one, and
            // neither is a word.
            const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QVERIFY2(text.size() == plan.chars,
                     qPrintable(where + QStringLiteral(": %1 characters").arg(text.size())));
            QVERIFY2(words.size() == plan.words,
                     qPrintable(where + QStringLiteral(": %1 words").arg(words.size())));
            const int distinct = QSet<QString>(words.begin(), words.end()).size();
            QVERIFY2(distinct == plan.distinct,
                     qPrintable(where + QStringLiteral(": %1 distinct").arg(distinct)));

            const QSet<QChar> newKeys = keysOf(QString::fromUtf16(plan.newKeys));
            // The lesson's own new keys are added before the check, since it may use them itself.
            taught |= newKeys;
            const QSet<QChar> lessonKeys = keysOf(text);
            QVERIFY2(
                (lessonKeys - taught).isEmpty(),
                qPrintable(where + QStringLiteral(" uses untaught keys ") + sorted(lessonKeys - taught)));
            // Must be worked out before used takes in this lesson, or it would be empty each time.
            // For lesson 7 it has to be exactly = and W.
            const QSet<QChar> introduced = lessonKeys - used;
            QVERIFY2(introduced == newKeys,
                     qPrintable(where + QStringLiteral(" brings in ") + sorted(introduced) +
                                QStringLiteral(", planned ") + sorted(newKeys)));
            used |= lessonKeys;
        }
    }

    void hindiLessonShapes()
    {
        const QVector<StrictLearningExercise> lessons = strictLearningExercises(StrictLearningPanel::Hindi);
        QCOMPARE(keysOf(lessons.at(0).text).size(), 7);
        const QString sixteen = lessons.at(15).text;
        QCOMPARE(sixteen.count(QLatin1String("  ")), 1);
        QVERIFY(sixteen.endsWith(QLatin1Char(' ')));
        QVERIFY(!sixteen.endsWith(QLatin1String("  ")));
        // Indexes from 0, so these are lessons 14, 17, 18 and 19, whose plans bring in the
        // Alt-code characters.
        for (int i : {13, 16, 17, 18})
            QVERIFY2(hindi_word_contains_alt_code(lessons.at(i).text), qPrintable(QString::number(i + 1)));
        for (int i = 0; i < 13; ++i)
            QVERIFY2(!hindi_word_contains_alt_code(lessons.at(i).text), qPrintable(QString::number(i + 1)));
        // Lessons 10 to 12 are one block of 50 words typed four times.
        for (int i : {9, 10, 11}) {
            const QStringList words = lessons.at(i).text.split(QLatin1Char(' '));
            // Each has 200 words, so the first and the last block of 50 are compared.
            QCOMPARE(words.mid(0, 50), words.mid(150, 50));
        }
    }

    void lessonsShareTheirTexts()
    {
        const QVector<StrictLearningExercise> a = strictLearningExercises(StrictLearningPanel::Hindi);
        const QVector<StrictLearningExercise> b = strictLearningExercises(StrictLearningPanel::Hindi);
        // Two calls must hand out the same string data and not a fresh copy. Lesson 13 is the
        // longest, at 6119 characters, and reading through at() on const lists does not detach it.
        QVERIFY(a.at(12).text.isSharedWith(b.at(12).text));
    }
};

QTEST_MAIN(TestStrictLearningLessons)
#include "tst_strict_learning_lessons.moc"
