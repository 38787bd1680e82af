/*
 * Builds the lesson lists of both languages and hands them out by value. Each list is a
 * function-local static, so it is built on the first request for its language and reused
 * afterwards. The first three English lessons are word lists kept in their own functions, because
 * two later lessons recase those same words. The Hindi list takes its texts from generated
 * functions, one call for each lesson.
 */
#include "learning/strict_learning_exercises.h"

#include "learning/strict_learning_hindi_data.h"

#include <QDebug>
#include <QStringList>

namespace {

// Returned by reference to a static, so lesson 1 and the recased lessons read one string that
// lives until the program ends.
const QString &lessonWords1()
{
    static const QString text =
        QStringLiteral("add as ha gas hag ask ass fall fad flag all lad lag dash dada gash jag gag gala gall "
                       "flash glass sad "
                       "hall hash half flask agg kala lash shall shah kaka shad dalal");
    return text;
}

const QString &lessonWords2()
{
    static const QString text = QStringLiteral(
        "to tie too tope tot toy tri true tour rope rope row rat out pity porter poor pope poppet port upper "
        "trip towel worry roop rooty root repute power peep yellow quee quiet quite quiet");
    return text;
}

const QString &lessonWords3()
{
    static const QString text = QStringLiteral(
        "fox wax zoo ooz zip zax size lozy cozy razer zeal mazw zulum zinky zone zebra van xmas sun vain "
        "elbow "
        "come aunt zero modal visit zigzag volume moon bombay zoology xerasia vulture victoria zamindar");
    return text;
}

// The spaces put between the lists keep their edges apart: without the first one, "dalal" and "to"
// would become one word. Repeated words stay, so "rope rope" appears twice in the recased lessons
// too.
QStringList firstThreeLessonsWords()
{
    return (lessonWords1() + QLatin1Char(' ') + lessonWords2() + QLatin1Char(' ') + lessonWords3())
        .split(QLatin1Char(' '));
}

// Lesson 8: each word with a capital first letter; lesson 9: the other way round.
QString recased(bool capitalFirst)
{
    QStringList words = firstThreeLessonsWords();
    for (QString &word : words) {
        // "flash" becomes "Flash" with capitalFirst and "fLASH" without. left(1) and mid(1) also
        // cope with a single letter, where the rest is empty.
        word = capitalFirst ? word.left(1).toUpper() + word.mid(1).toLower()
                            : word.left(1).toLower() + word.mid(1).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

// The place in the vector is what counts: the panel opens a lesson by its index and numbers the
// list from it, so a lesson added in the middle shifts the ones after it.
const QVector<StrictLearningExercise> &englishLessons()
{
    static const QVector<StrictLearningExercise> lessons = {
        {QStringLiteral("Exercise 1"), lessonWords1()},
        {QStringLiteral("Exercise 2"), lessonWords2()},
        {QStringLiteral("Exercise 3"), lessonWords3()},
        {QStringLiteral("Exercise 4"), QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z")},
        {QStringLiteral("Exercise 5"), QStringLiteral("z y x w v u t s r q p o n m l k j i h g f e d c b a")},
        {QStringLiteral("Exercise 6"),
         QStringLiteral("a, b. c, d. e, f. g, h. i, j. k, l. m, n. o, p. q, r. s, t. u, v. w, x. y, z.")},
        {QStringLiteral("Exercise 7"),
         QStringLiteral("aA bB cC dD eE fF gG hH iI jJ kK lL mM nN oO pP qQ rR sS tT uU vV wW xX yY zZ")},
        {QStringLiteral("Exercise 8"), recased(true)},
        {QStringLiteral("Exercise 9"), recased(false)},
        {QStringLiteral("Exercise 10"),
         QStringLiteral("The quick brown fox jumps upon right over a lazy dog.")},
        {QStringLiteral("Exercise 11"),
         QStringLiteral(
             "th the them then there wh who what when where ch chin chat much such sh she ship cash "
             "dash ph phone photo graph ea each east team real ed bed red tired liked en pen ten "
             "open given er her ever over under")},
        {QStringLiteral("Exercise 12"),
         QStringLiteral(
             "pre prepare prefix pro program protect ing typing running ght right flight tion action "
             "option ment moment payment ness fitness sadness less unless useless")},
        {QStringLiteral("Exercise 13"),
         QStringLiteral(
             "it it it is is is in in in on on on to to to do do do and and and but but but for for "
             "for not not not you you you all all all are are are was was was out out out with with "
             "with have have have they they they this this this")},
        {QStringLiteral("Exercise 14"),
         QStringLiteral("I'm I'm I'll I'll I've I've it's it's don't don't didn't didn't can't can't won't "
                        "won't isn't isn't aren't aren't hasn't hasn't haven't haven't wasn't wasn't weren't "
                        "weren't let's let's that's that's who's who's")},
    };
    return lessons;
}

const QVector<StrictLearningExercise> &hindiLessons()
{
    // The lambda runs once, when the static is first reached, so the texts are fetched and the two
    // log lines written a single time.
    static const QVector<StrictLearningExercise> lessons = [] {
        using namespace strict_learning_hindi_data;
        // Position decides the lesson number: texts[0] is exercise1Text and becomes "Exercise 1",
        // texts[18] becomes "Exercise 19". The 19 in the reserve call and in the loop must follow
        // the length of this array, since a larger loop bound would read past its end.
        QString (*const texts[])() = {exercise1Text,  exercise2Text,  exercise3Text,  exercise4Text,
                                      exercise5Text,  exercise6Text,  exercise7Text,  exercise8Text,
                                      exercise9Text,  exercise10Text, exercise11Text, exercise12Text,
                                      exercise13Text, exercise14Text, exercise15Text, exercise16Text,
                                      exercise17Text, exercise18Text, exercise19Text};
        QVector<StrictLearningExercise> built;
        built.reserve(19);
        qDebug() << "[StrictLearningPanel] strictLearningExercises: loading Hindi exercise texts";
        for (int i = 0; i < 19; ++i)
            built.append({QStringLiteral("Exercise %1").arg(i + 1), texts[i]()});
        qDebug() << "[StrictLearningPanel] strictLearningExercises: Hindi texts ready, count" << built.size();
        return built;
    }();
    return lessons;
}

} // namespace

QVector<StrictLearningExercise> strictLearningExercises(StrictLearningPanel::Language language)
{
    // Copies of the vector share the lesson strings; nothing is converted twice.
    return language == StrictLearningPanel::English ? englishLessons() : hindiLessons();
}
