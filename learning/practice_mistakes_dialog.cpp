/*
 * Lets the user pick a drill style and a length, then runs the timed drill with them. The dialog
 * holds two stacked pages: a style card stores the mode and turns to the second page, where the
 * length chips keep one choice and the start button accepts. Back returns to the first page
 * without losing either choice. The entry function at the end runs this dialog first and reads the
 * mode and minutes from it only after it was accepted.
 */
#include "learning/practice_mistakes_dialog.h"

#include "learning/practice_drill_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The rules find their widgets by object name, so the names passed to the helpers below must match
// these selectors. Only the green accent has a hover rule of its own; a card with the blue accent
// takes the general hover border.
const char kDialogStyle[] = R"(QDialog#PracticeMistakesDialog { background-color: #1E1E2E; }
QLabel#HeaderTitle { color: #CDD6F4; font-size: 18pt; font-weight: bold; }
QLabel#SubTitle { color: #6C7086; font-size: 11pt; }
QPushButton#DrillStyleCard { background-color: #313244; color: #CDD6F4; border: 2px solid #45475a; border-radius: 16px; font-size: 14pt; font-weight: bold; padding: 16px; text-align: center; }
QPushButton#DrillStyleCard:hover { background-color: #45475a; border-color: #89b4fa; }
QPushButton#DrillStyleCard[accent="green"]:hover { border-color: #a6e3a1; }
QPushButton#DurationChip { background-color: #313244; color: #CDD6F4; border: 2px solid #45475a; border-radius: 10px; font-size: 12pt; font-weight: bold; }
QPushButton#DurationChip:checked { background-color: #45475a; border-color: #89b4fa; color: #89dceb; }
QPushButton#DurationChip:hover { border-color: #89b4fa; }
QPushButton#SecondaryAction { background-color: #45475a; color: #CDD6F4; border-radius: 8px; font-weight: bold; border: none; padding: 0 16px; }
QPushButton#SecondaryAction:hover { background-color: #585b70; }
QPushButton#PrimaryAction { background-color: #89b4fa; color: #1e1e2e; border-radius: 8px; font-weight: bold; font-size: 12pt; border: none; padding: 0 20px; }
QPushButton#PrimaryAction:hover { background-color: #b4befe; }
)";

// The label is made without a parent; it gets one when the layout it is added to belongs to a
// widget.
QLabel *centredLabel(const QString &text, const char *objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(objectName));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *button(const QString &text, const char *objectName, int minimumHeight)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(objectName));
    b->setMinimumHeight(minimumHeight);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

PracticeMistakesDialog::PracticeMistakesDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Practice Mistakes"));
    setFixedSize(520, 460);
    setObjectName(QStringLiteral("PracticeMistakesDialog"));
    applyTheme();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 24);
    root->setSpacing(16);
    pages = new QStackedWidget(this);
    root->addWidget(pages);

    auto *stylePage = new QWidget;
    auto *styleLayout = new QVBoxLayout(stylePage);
    styleLayout->setSpacing(12);
    styleLayout->addWidget(centredLabel(QStringLiteral("Choose drill style"), "HeaderTitle"));
    QLabel *subtitle =
        centredLabel(QStringLiteral("Pick how you want to review your mistake words"), "SubTitle");
    subtitle->setWordWrap(true);
    styleLayout->addWidget(subtitle);
    QPushButton *lineCard =
        button(QStringLiteral("Line-by-Line Exercise\nStandard linear typing"), "DrillStyleCard", 112);
    lineCard->setProperty("accent", QStringLiteral("blue"));
    QPushButton *wordCard =
        button(QStringLiteral("Word-by-Word Exercise\niOS wheel-style focus"), "DrillStyleCard", 112);
    wordCard->setProperty("accent", QStringLiteral("green"));
    styleLayout->addWidget(lineCard);
    styleLayout->addWidget(wordCard);
    pages->addWidget(stylePage);

    auto *lengthPage = new QWidget;
    auto *lengthLayout = new QVBoxLayout(lengthPage);
    lengthLayout->setSpacing(14);
    lengthLayout->addWidget(centredLabel(QStringLiteral("Session length"), "HeaderTitle"));
    lengthLayout->addWidget(centredLabel(QStringLiteral("How long should this drill run?"), "SubTitle"));
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(10);
    // selectDuration finds a chip by its place in this list, so the lengths and their order must
    // agree with the index it works out.
    for (const int length : {1, 2, 5}) {
        QPushButton *chip = button(QStringLiteral("%1 min").arg(length), "DurationChip", 48);
        chip->setCheckable(true);
        // The checked chip matches the starting value of selectedMinutes, so the drill can be
        // started without a click on a chip.
        chip->setChecked(length == 1);
        durationChips.append(chip);
        chipRow->addWidget(chip);
        // length is captured by value, as the loop variable is gone when the click comes.
        connect(chip, &QPushButton::clicked, this, [this, length] { selectDuration(length); });
    }
    lengthLayout->addLayout(chipRow);
    auto *actionRow = new QHBoxLayout;
    QPushButton *back = button(QStringLiteral("\u2190 Back"), "SecondaryAction", 44);
    QPushButton *start = button(QStringLiteral("Start drill"), "PrimaryAction", 44);
    actionRow->addWidget(back);
    actionRow->addStretch();
    actionRow->addWidget(start);
    lengthLayout->addLayout(actionRow);
    pages->addWidget(lengthPage);

    connect(lineCard, &QPushButton::clicked, this, [this] { goDuration(LineByLine); });
    connect(wordCard, &QPushButton::clicked, this, [this] { goDuration(WordByWord); });
    connect(back, &QPushButton::clicked, this, [this] { pages->setCurrentIndex(0); });
    connect(start, &QPushButton::clicked, this, &PracticeMistakesDialog::acceptStart);
    pages->setCurrentIndex(0);
}

void PracticeMistakesDialog::goDuration(DrillMode mode)
{
    selectedMode = mode;
    pages->setCurrentIndex(1);
}

// Makes the chips act as one choice: all are cleared, then the one for the length is checked. The
// check is set again even on the current chip, because a click on a checked button has just
// switched it off.
void PracticeMistakesDialog::selectDuration(int minutes)
{
    selectedMinutes = minutes;
    for (QPushButton *chip : durationChips)
        chip->setChecked(false);
    // 2 gives index 1, 5 gives index 2, and the rest fall to index 0, the 1 min chip.
    const int index = minutes == 2 ? 1 : minutes == 5 ? 2 : 0;
    durationChips.at(index)->setChecked(true);
}

void PracticeMistakesDialog::acceptStart()
{
    accept();
}

void PracticeMistakesDialog::applyTheme()
{
    setStyleSheet(QLatin1String(kDialogStyle));
}

// Both dialogs live on the stack and run modally, one after the other, so the call returns only
// when the flow is over. Closing the choice dialog without starting ends it with no drill.
void openPracticeMistakesFlow(QWidget *parent, const MistakeWords &words)
{
    if (words.words.isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("Perfect!"),
                                 QStringLiteral("No specific mistakes to practice. Great job!"),
                                 QMessageBox::Ok);
        return;
    }
    PracticeMistakesDialog choice(parent);
    if (choice.exec() != QDialog::Accepted)
        return;
    PracticeDrillDialog drill(words, choice.mode(), choice.minutes(), parent);
    drill.exec();
}
