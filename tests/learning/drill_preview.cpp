// Shows a practice drill part-way through, for looking at it on a real display:
//   drill_preview line|word english|hindi [start] [WORD...]
//   drill_preview choice [length]   (the style and length choice, on its second page)
// English words are typed a little way in, unless "start" keeps the drill as
// it opens; Hindi words are Kruti Dev text or Unicode Devanagari, typed in the
// keys the drill takes. Words given replace the sample.
#include "learning/kruti_keyings.h"
#include "learning/practice_drill_dialog.h"
#include "learning/practice_mistakes_dialog.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("choice")) {
        PracticeMistakesDialog choice;
        if (args.value(2) == QLatin1String("length"))
            choice.goDuration(WordByWord);
        choice.show();
        return app.exec();
    }
    const bool wheel = args.value(1) == QLatin1String("word");
    const bool hindi = args.value(2) == QLatin1String("hindi");
    MistakeWords words;
    if (hindi) {
        // कार्य परिवार भारत सरकार विकास in Kruti Dev
        words.words = QStringList{"dk;Z", "ifjokj", "Hkkjr", "ljdkj", "fodkl"};
        words.language = QStringLiteral("hindi");
    } else {
        words.words = QStringList{"government", "examination", "typing_test", "accuracy", "Keyboard"};
        words.language = QStringLiteral("english");
    }
    const bool atStart = args.value(3) == QLatin1String("start");
    if (args.size() > 4)
        words.words = args.mid(4);
    PracticeDrillDialog dialog(words, wheel ? WordByWord : LineByLine, 2, nullptr);
    dialog.show();
    if (atStart)
        return app.exec();
    const QStringList keys = hindi ? kruti_drill_words(words.words) : words.words;
    QTimer::singleShot(500, &dialog, [&dialog, wheel, keys] {
        QWidget *drill = dialog.drill();
        const QString first = keys.first();
        if (wheel) {
            QTest::keyClicks(drill, first);
            QTest::keyClick(drill, Qt::Key_Space);
            QTimer::singleShot(600, drill, [drill, keys] { QTest::keyClicks(drill, keys.at(1).left(3)); });
        } else {
            QTest::keyClicks(drill, first + QLatin1Char(' ') + keys.at(1).left(4));
        }
    });
    return app.exec();
}
