// Shows the strict learning panel part-way through a lesson, for looking at
// it on a real display:
//   learning_panel_preview english|hindi LESSON [--until shift|alt|N] [--wrong C]
//                          [--keyboard] [--mode speed|accuracy] [--list] [--grab FILE.png]
// The lesson is typed right up to the first character that needs Shift (or
// an Alt code, or N characters); --wrong then presses one wrong key, and
// --grab saves the window at once, while the red flash still shows. --list
// stays on the lesson list with the lesson selected.
#include "learning/strict_learning_panel.h"
#include "tests/learning/learning_panel_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

namespace {

// With --log-keys, every key event the application sees is written to
// standard error, with the caret after it (to check real keyboard input).
class KeyLogger : public QObject
{
public:
    StrictLearningPanel *panel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            QTimer::singleShot(
                0, panel,
                [panel = panel, type = event->type(), k = key->key(), mods = int(key->modifiers()),
                 text = key->text(), target = QString::fromLatin1(watched->metaObject()->className())] {
                    fprintf(stderr, "%s key=%x mods=%x text=%s to=%s caret=%d\n",
                            type == QEvent::KeyPress ? "press" : "release", k, mods,
                            qPrintable(QString::number(text.isEmpty() ? 0 : text.at(0).unicode(), 16)),
                            qPrintable(target), panel->currentCursorIndex());
                });
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const bool hindi = args.at(1) == QLatin1String("hindi");
    const int lesson = args.at(2).toInt() - 1;
    const auto option = [&](const char *name) {
        const int at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };

    StrictLearningPanel panel(nullptr);
    panel.resize(1366, 740);
    panel.showForLanguage(hindi ? StrictLearningPanel::Hindi : StrictLearningPanel::English);
    LearningPanelDriver d{&panel};
    const QString mode = option("--mode");
    if (mode == QLatin1String("speed"))
        d.mode(QStringLiteral("Speed Goal"))->setChecked(true);
    else if (mode == QLatin1String("accuracy"))
        d.mode(QStringLiteral("Accuracy Goal"))->setChecked(true);
    if (args.contains(QLatin1String("--list"))) {
        d.list()->setCurrentRow(lesson);
        return app.exec();
    }
    d.start(lesson);
    if (args.contains(QLatin1String("--keyboard")))
        panel.findChild<QCheckBox *>(QStringLiteral("learningShowKeyboardCheck"))->setChecked(true);

    KeyLogger logger;
    logger.panel = &panel;
    if (args.contains(QLatin1String("--log-keys")))
        app.installEventFilter(&logger);

    const QString until = option("--until");
    const QString text = panel.currentReferenceText();
    int stop = until.toInt();
    if (until == QLatin1String("shift") || until == QLatin1String("alt")) {
        stop = 0;
        while (stop < text.size()) {
            const QChar ch = text.at(stop);
            const bool alt = ch.unicode() > 0x7F;
            const bool shift =
                !alt && QStringLiteral("~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?").contains(ch);
            if ((until == QLatin1String("alt") && alt) ||
                (until == QLatin1String("shift") && shift && stop > 0))
                break;
            ++stop;
        }
    }
    QTimer::singleShot(300, &panel, [&] {
        while (panel.currentCursorIndex() < stop)
            d.typeChar(text.at(panel.currentCursorIndex()));
        const QString wrong = option("--wrong");
        if (!wrong.isEmpty())
            QTest::keyClick(&panel, wrong.at(0).toLatin1());
        const QString grab = option("--grab");
        if (!grab.isEmpty())
            panel.window()->grab().save(grab);
    });
    return app.exec();
}
