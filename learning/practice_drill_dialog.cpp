/*
 * Hosts one drill, wheel or single line, under a clock that counts down once a second. The
 * constructor sets the remaining time, builds the chosen drill as a child of the dialog and starts
 * the timer. Each tick lowers the count that the drill reads through the timeRemaining property,
 * and at zero the dialog shows a closing message and accepts itself.
 */
#include "learning/practice_drill_dialog.h"

#include "engine/text/evaluation_language.h"
#include "learning/kruti_keyings.h"
#include "learning/line_by_line_drill_widget.h"
#include "learning/word_by_word_drill_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

PracticeDrillDialog::PracticeDrillDialog(const MistakeWords &words, DrillMode mode, int minutes,
                                         QWidget *parent)
    : QDialog(parent)
{
    // A length of 0 or less still gives 60 seconds, and 5 gives 300, so the property is above 0
    // before the drill is built.
    timeRemaining = 60 * std::max(1, minutes);
    const bool wheel = mode == WordByWord;
    setObjectName(QStringLiteral("PracticeDrillDialog"));
    setWindowTitle(wheel ? QStringLiteral("Word-by-Word Wheel Drill")
                         : QStringLiteral("Line-by-Line Accuracy Drill"));
    setFixedSize(900, wheel ? 540 : 300);
    applyTheme();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(30, 30, 30, 30);
    auto *top = new QHBoxLayout;
    // The first label shows the session the clock really runs: a length
    // below one minute runs one minute.
    timerLabel = new QLabel(QStringLiteral("\u23F1 Time Left: %1:00").arg(std::max(1, minutes)), this);
    timerLabel->setObjectName(QStringLiteral("DrillTimerLabel"));
    timerLabel->setStyleSheet(QStringLiteral("color: #FAB387; font-size: 16pt; font-weight: bold;"));
    top->addWidget(timerLabel);
    top->addStretch();
    root->addLayout(top);

    const bool hindi = language_is_hindi(words.language);
    const QStringList drillWords = hindi ? kruti_drill_words(words.words) : words.words;
    if (wheel) {
        auto *drill = new WordByWordDrillWidget(drillWords, this);
        drill->setHindiText(hindi);
        root->addWidget(drill, 1);
        auto *hint = new QLabel(
            QStringLiteral(
                "Type each word \u2022 Press Space to submit and scroll (Space is never part of the word)"),
            this);
        hint->setObjectName(QStringLiteral("DrillHint"));
        hint->setStyleSheet(QStringLiteral("color: #6C7086; font-size: 11pt;"));
        hint->setAlignment(Qt::AlignCenter);
        root->addWidget(hint, 0);
        drillWidget = drill;
    } else {
        auto *drill = new LineByLineDrillWidget(drillWords, this);
        drill->setHindiText(hindi);
        root->addWidget(drill, 0);
        drillWidget = drill;
    }

    clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, &PracticeDrillDialog::updateClock);
    clockTimer->start(1000);

    setFocusProxy(drillWidget);
    QWidget *drill = drillWidget;
    // Focus is asked for once the event loop runs, after the caller has had the chance to show the
    // dialog. With the drill as context object, the call is dropped if the drill is destroyed
    // first.
    QTimer::singleShot(0, drill, [drill] { drill->setFocus(Qt::OtherFocusReason); });
}

void PracticeDrillDialog::applyTheme()
{
    setStyleSheet(
        QStringLiteral("QDialog#PracticeDrillDialog { background-color: #1E1E2E; border-radius: 15px;}"));
}

void PracticeDrillDialog::updateClock()
{
    --timeRemaining;
    // Both parts are padded to two digits: 65 seconds reads 01:05.
    timerLabel->setText(QStringLiteral("\u23F1 Time Left: %1:%2")
                            .arg(timeRemaining / 60, 2, 10, QLatin1Char('0'))
                            .arg(timeRemaining % 60, 2, 10, QLatin1Char('0')));
    if (timeRemaining > 0)
        return;
    // The timer stops before the message box opens, because the box runs its own event loop:
    // further ticks would take the count below zero and open more boxes.
    clockTimer->stop();
    QMessageBox::information(this, QStringLiteral("Time's Up!"),
                             QStringLiteral("Great practice session! Your accuracy is improving."),
                             QMessageBox::Ok);
    accept();
}
