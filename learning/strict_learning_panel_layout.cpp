// The widget tree of the strict learning panel, its sizing helpers, the
// attempt history table and the Free Practice result dialog.
#include "learning/strict_learning_panel.h"

#include "foundation/ui/whole_word_text_layout.h"

#include "learning/typing_ticker_strip.h"
#include "learning/virtual_keyboard_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The indicator is a 20px box with a 10px radius, so it draws as a circle. When checked, the
// gradient stays dark out to 0.45 of its radius and is white from 0.55 on; the narrow band between
// softens the edge of the dot. The selectors go by object name, so they match only radios that
// carry the name makeModeRadio sets.
const char *kModeRadioQss =
    "QRadioButton#learningPracticeModeRadio { font-family: Tahoma; font-size: 11pt; font-weight: bold; "
    "spacing: 10px; padding: 4px 8px 4px 4px; min-height: 32px; }"
    "QRadioButton#learningPracticeModeRadio::indicator { width: 20px; height: 20px; margin-top: 1px; }"
    "QRadioButton#learningPracticeModeRadio::indicator:unchecked { border: 2px solid #666666; "
    "border-radius: 10px; background: #FFFFFF; }"
    "QRadioButton#learningPracticeModeRadio::indicator:checked { border: 2px solid #666666; "
    "border-radius: 10px; background: qradialgradient(cx:0.5, cy:0.5, radius:0.45, fx:0.5, fy:0.5, "
    "stop:0 #333333, stop:0.45 #333333, stop:0.55 #FFFFFF, stop:1 #FFFFFF); }";

// The checked state is a plain green fill, because the styled indicator supplies no image for a
// tick. The selectors depend on the object name given to the check box in buildUi.
const char *kShowKeyboardQss =
    "QCheckBox#learningShowKeyboardCheck { font-family: Tahoma, \"DejaVu Sans Condensed\"; font-size: 12px; "
    "font-weight: bold; "
    "color: #1F2937; spacing: 6px; }"
    "QCheckBox#learningShowKeyboardCheck::indicator { width: 18px; height: 18px; }"
    "QCheckBox#learningShowKeyboardCheck::indicator:unchecked { border: 2px solid #4B5563; "
    "border-radius: 4px; background: #FFFFFF; }"
    "QCheckBox#learningShowKeyboardCheck::indicator:checked { border: 2px solid #059669; "
    "border-radius: 4px; background: #059669; }";

// Header sections drop their left and top borders so that neighbours do not draw a doubled line;
// the first section gets its left border back. The alternate row colour takes effect only because
// buildUi turns on alternating rows for the table.
const char *kAttemptTableQss =
    "QTableWidget#learningAttemptHistoryTable { background-color: #FFFFFF; "
    "alternate-background-color: #F7F7F7; border: 1px solid #707070; gridline-color: #d0d0d0; "
    "color: #1F2937; font-size: 11pt; }"
    "QTableWidget#learningAttemptHistoryTable::item { padding: 6px 8px; }"
    "QHeaderView::section { background-color: #E0E0E0; color: #111111; font-weight: bold; "
    "font-size: 11pt; border: 1px solid #555555; border-left: none; border-top: none; padding: 8px; }"
    "QHeaderView::section:first { border-left: 1px solid #555555; }";

// The radio refuses keyboard focus, so clicking a mode does not take the focus away from the
// panel, which handles the typing keys itself. The object name must stay in step with the
// selectors in kModeRadioQss, or the style stops applying.
QRadioButton *makeModeRadio(const QString &text, QWidget *parent)
{
    auto *radio = new QRadioButton(text, parent);
    radio->setObjectName(QStringLiteral("learningPracticeModeRadio"));
    radio->setMinimumHeight(32);
    radio->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    radio->setFocusPolicy(Qt::NoFocus);
    radio->setStyleSheet(QString::fromLatin1(kModeRadioQss));
    return radio;
}

// The 82px limit is what the fixed 86px button column leaves after its layout margins of 2px on
// each side. Like the mode radios, these buttons refuse focus so that a click does not interrupt
// typing.
QPushButton *makeSideButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setMinimumWidth(0);
    button->setMaximumWidth(82);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// A page's size hint as the panel's: the page plus the panel's margins, or
// the page would be squeezed by them (the goal mode's table lost its bottom).
QSize panel_hint_for_page(const QWidget *panel, QSize page)
{
    // With the panel's 8px margins, a page hint of 600x400 becomes 616x416. Before the panel has a
    // layout there is nothing to add and the page's size is returned unchanged.
    if (const QLayout *layout = panel->layout()) {
        const QMargins margins = layout->contentsMargins();
        page += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    return page;
}

} // namespace

// Builds both pages, connects their controls, and only then runs the sync helpers, which read
// widgets from several parts of the tree. It must run once per panel: it installs the panel's
// layout and fills the member pointers. The widgets belong to their Qt parents, so the members are
// plain pointers that nothing here deletes.
void StrictLearningPanel::buildUi()
{
    auto *panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->setSpacing(8);
    pageStack = new QStackedWidget(this);
    panelLayout->addWidget(pageStack, 1);

    // Page 0: the lesson list with its live preview.
    auto *listPage = new QWidget(pageStack);
    // With a Maximum vertical policy the page does not grow past its size hint.
    // syncSelectionScreenLayoutSizing gives the panel and the stack the same policy while this
    // page shows.
    listPage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *listLayout = new QVBoxLayout(listPage);
    // Keeps the page's minimum size equal to what the layout needs, so the page cannot be squeezed
    // smaller than its contents.
    listLayout->setSizeConstraint(QLayout::SetMinimumSize);
    listTitleLabel = new QLabel(listPage);
    QFont titleFont = listTitleLabel->font();
    titleFont.setWeight(QFont::Bold);
    titleFont.setPointSize(12);
    listTitleLabel->setFont(titleFont);
    listLayout->addWidget(listTitleLabel);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // The list in column 0 has a fixed size, so extra width goes to the preview in column 1.
    grid->setColumnStretch(1, 1);
    auto *previewTitle = new QLabel(QStringLiteral("Live Preview"), listPage);
    QFont previewTitleFont = previewTitle->font();
    previewTitleFont.setWeight(QFont::Bold);
    previewTitle->setFont(previewTitleFont);
    grid->addWidget(previewTitle, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);

    exerciseList = new QListWidget(listPage);
    exerciseList->setSelectionMode(QAbstractItemView::SingleSelection);
    exerciseList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    exerciseList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The size does not follow the number of lessons; a longer list scrolls vertically inside it.
    exerciseList->setFixedSize(280, 220);
    exerciseList->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(exerciseList, 1, 0, Qt::AlignLeft | Qt::AlignTop);

    auto *previewColumn = new QWidget(listPage);
    previewColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(6);
    // A text view, not a label, so that a Hindi lesson's words stay whole on
    // their lines.
    previewText = new QTextEdit(previewColumn);
    previewText->setObjectName(QStringLiteral("learningExercisePreview"));
    keep_words_whole_on_lines(previewText->document());
    previewText->setReadOnly(true);
    previewText->setFocusPolicy(Qt::NoFocus);
    previewText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    previewText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed height keeps the Start button in place whatever the length of the selected lesson.
    // Longer text scrolls inside the view.
    previewText->setFixedHeight(130);
    previewText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont previewFont = previewText->font();
    previewFont.setPointSize(16);
    previewText->setFont(previewFont);
    previewText->setStyleSheet(
        QStringLiteral("QTextEdit { background-color: #FFFFFF; border: 1px solid #D1D5DB; "
                       "border-radius: 8px; padding: 10px; color: #374151;}"));
    previewLayout->addWidget(previewText);
    startButton = new QPushButton(QStringLiteral("Start Selected Exercise"), previewColumn);
    previewLayout->addWidget(startButton, 0, Qt::AlignRight);
    grid->addWidget(previewColumn, 1, 1, Qt::AlignTop);
    listLayout->addLayout(grid);
    listLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(startButton, &QPushButton::clicked, this, &StrictLearningPanel::openSelectedExercise);
    // The signal comes for mouse and keyboard selection alike, and also when the list is emptied,
    // so the preview update can run with no current item.
    connect(exerciseList, &QListWidget::currentItemChanged, this, [this] { updateExercisePreview(); });
    // The first page added gets index 0 and becomes the current page.
    // syncSelectionScreenLayoutSizing recognises the lesson list by that index, so the order of
    // the two addWidget calls matters.
    pageStack->addWidget(listPage);

    // Page 1: practice.
    auto *practicePage = new QWidget(pageStack);
    practicePage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *practiceLayout = new QVBoxLayout(practicePage);
    practiceLayout->setContentsMargins(4, 2, 4, 0);
    practiceLayout->setSpacing(6);

    auto *headerRow = new QHBoxLayout();
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    practiceHeaderLabel = new QLabel(practicePage);
    QFont headerFont = practiceHeaderLabel->font();
    headerFont.setPointSize(12);
    headerFont.setWeight(QFont::Bold);
    practiceHeaderLabel->setFont(headerFont);
    headerRow->addWidget(practiceHeaderLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    headerRow->addStretch(1);
    auto *modeRow = new QHBoxLayout();
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(8);
    freePracticeRadio = makeModeRadio(QStringLiteral("Free Practice"), practicePage);
    accuracyGoalRadio = makeModeRadio(QStringLiteral("Accuracy Goal"), practicePage);
    speedGoalRadio = makeModeRadio(QStringLiteral("Speed Goal"), practicePage);
    modeRow->addWidget(freePracticeRadio);
    modeRow->addWidget(accuracyGoalRadio);
    modeRow->addWidget(speedGoalRadio);
    // The group makes the three modes exclusive by itself, independent of which parent the radios
    // have. It does not own the buttons; they stay children of the practice page.
    auto *modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    modeGroup->addButton(freePracticeRadio);
    modeGroup->addButton(accuracyGoalRadio);
    modeGroup->addButton(speedGoalRadio);
    // Free Practice is checked before the toggled handlers are connected, so this triggers
    // nothing. The explicit applyPracticeModeUi call further down brings the controls in line with
    // it.
    freePracticeRadio->setChecked(true);
    headerRow->addLayout(modeRow);
    headerRow->setAlignment(modeRow, Qt::AlignVCenter);
    practiceLayout->addLayout(headerRow);

    settingsBar = new QWidget(practicePage);
    // The fixed height keeps the ticker below from moving when a mode swaps one group of settings
    // for another inside the bar.
    settingsBar->setFixedHeight(34);
    auto *settingsLayout = new QHBoxLayout(settingsBar);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->setSpacing(16);

    accuracySettings = new QWidget(settingsBar);
    auto *accuracyLayout = new QHBoxLayout(accuracySettings);
    accuracyLayout->setContentsMargins(0, 0, 0, 0);
    accuracyLayout->setSpacing(8);
    targetAccuracyLabel = new QLabel(QStringLiteral("Target Accuracy:"), accuracySettings);
    targetAccuracyCombo = new QComboBox(accuracySettings);
    // Each entry keeps its number as item data beside the caption, from 95 at index 0 to 100 at
    // index 5. The value can then be read without parsing the "%" text.
    for (int percent = 95; percent <= 100; ++percent)
        targetAccuracyCombo->addItem(QStringLiteral("%1%").arg(percent), percent);
    targetAccuracyCombo->setCurrentIndex(0);
    accuracyLayout->addWidget(targetAccuracyLabel);
    accuracyLayout->addWidget(targetAccuracyCombo);
    accuracyLayout->addStretch(1);
    settingsLayout->addWidget(accuracySettings);

    timeSettings = new QWidget(settingsBar);
    QSizePolicy timePolicy = timeSettings->sizePolicy();
    // The time group keeps its space in the row while hidden, so hiding it does not pull the
    // settings next to it sideways.
    timePolicy.setRetainSizeWhenHidden(true);
    timeSettings->setSizePolicy(timePolicy);
    auto *timeLayout = new QHBoxLayout(timeSettings);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(8);
    selectTimeLabel = new QLabel(QStringLiteral("Select Time:"), timeSettings);
    timeCombo = new QComboBox(timeSettings);
    // Added apart from the loop only for the singular caption. The item data is in minutes, as for
    // the entries from 2 to 10, and index n holds n + 1 minutes.
    timeCombo->addItem(QStringLiteral("1 Minute"), 1);
    for (int minutes = 2; minutes <= 10; ++minutes)
        timeCombo->addItem(QStringLiteral("%1 Minutes").arg(minutes), minutes);
    timeCombo->setCurrentIndex(0);
    timeLeftLabel = new QLabel(QStringLiteral("Time Left: --:--"), timeSettings);
    QFont timeFont = timeLeftLabel->font();
    timeFont.setPointSize(11);
    timeFont.setWeight(QFont::Bold);
    timeLeftLabel->setFont(timeFont);
    timeLeftLabel->setStyleSheet(
        QStringLiteral("QLabel { color: #1E3A8A; background-color: #EFF6FF; border: 1px "
                       "solid #BFDBFE; border-radius: 8px; padding: 4px 12px;}"));
    timeLeftLabel->setAlignment(Qt::AlignVCenter);
    timeLayout->addWidget(selectTimeLabel);
    timeLayout->addWidget(timeCombo);
    timeLayout->addSpacing(24);
    timeLayout->addWidget(timeLeftLabel);
    timeLayout->addStretch(1);
    settingsLayout->addWidget(timeSettings);

    speedSettings = new QWidget(settingsBar);
    auto *speedLayout = new QHBoxLayout(speedSettings);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    speedLayout->setSpacing(8);
    targetSpeedLabel = new QLabel(QStringLiteral("Target Speed:"), speedSettings);
    targetSpeedSpin = new QSpinBox(speedSettings);
    // The lower bound of 1 means a target speed of zero cannot be entered.
    targetSpeedSpin->setRange(1, 999);
    targetSpeedSpin->setSuffix(QStringLiteral(" WPM"));
    targetSpeedSpin->setValue(40);
    targetSpeedSpin->setMinimumWidth(110);
    speedLayout->addWidget(targetSpeedLabel);
    speedLayout->addWidget(targetSpeedSpin);
    speedLayout->addStretch(1);
    settingsLayout->addWidget(speedSettings);
    settingsLayout->addStretch(1);
    practiceLayout->addWidget(settingsBar);

    for (QRadioButton *radio : {freePracticeRadio, accuracyGoalRadio, speedGoalRadio}) {
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // A mode change sends toggled twice, once from the radio being switched off and once
            // from the one switched on. Only the second is handled, so the settings and the
            // restart run once per change.
            if (!checked)
                return;
            applyPracticeModeUi();
            // The typing restarts only when the practice page is showing and a lesson is open;
            // currentExerciseIndex is -1 until one is chosen. Otherwise the change affects just
            // the controls. applyPracticeModeUi runs first, so the restart already sees the new
            // mode's settings.
            if (practicePageShowing() && currentExerciseIndex >= 0)
                resetCurrentExercise();
        });
    }
    // At this point the ticker, the keyboard and both bottom areas are still null pointers.
    // Whatever this call reaches beyond the header and the settings bar has to check for null, as
    // syncGoalModeBottomVisibility and updateAttemptTableHeaders do.
    applyPracticeModeUi();

    auto *tickerWrap = new QWidget(practicePage);
    tickerWrap->setObjectName(QStringLiteral("learningPracticeTickerWrap"));
    tickerWrap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The selector names the wrapper, so the border is not inherited by the ticker strip inside
    // it.
    tickerWrap->setStyleSheet(
        QStringLiteral("QWidget#learningPracticeTickerWrap { border: 2px solid #222222; "
                       "border-radius: 6px; padding: 5px; background-color: transparent;}"));
    auto *tickerLayout = new QVBoxLayout(tickerWrap);
    tickerLayout->setContentsMargins(0, 2, 0, 2);
    tickerLayout->setSpacing(0);
    tickerStrip = new TypingTickerStrip(tickerWrap);
    // Matches the panel's own starting language, which is English.
    tickerStrip->hindiMode = false;
    tickerStrip->metricsDirty = true;
    tickerStrip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tickerStrip->setFixedHeight(104);
    // The wrapper's 108px is the strip's 104px plus the layout's 2px margins above and below.
    // Change these numbers together, or the strip is clipped or gains a gap.
    tickerWrap->setMinimumHeight(108);
    tickerWrap->setMaximumHeight(108);
    // Tells Qt not to clear the background before the strip paints. The strip's paint code must
    // therefore cover its whole rectangle on each paint, or old pixels remain visible.
    tickerStrip->setAttribute(Qt::WA_OpaquePaintEvent);
    auto *shadow = new QGraphicsDropShadowEffect(tickerStrip);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(17, 24, 39, 45));
    // The strip takes ownership of the effect. Setting another effect later would delete this one.
    tickerStrip->setGraphicsEffect(shadow);
    tickerLayout->addWidget(tickerStrip);
    practiceLayout->addWidget(tickerWrap);

    freePracticeBottomHost = new QWidget(practicePage);
    freePracticeBottomHost->setObjectName(QStringLiteral("learningFreePracticeBottomHost"));
    auto *freeLayout = new QHBoxLayout(freePracticeBottomHost);
    freeLayout->setContentsMargins(0, 8, 0, 0);
    freeLayout->setSpacing(8);

    auto *checkColumn = new QWidget(freePracticeBottomHost);
    checkColumn->setFixedWidth(86);
    checkColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *checkLayout = new QVBoxLayout(checkColumn);
    checkLayout->setContentsMargins(2, 28, 2, 0);
    checkLayout->setSpacing(6);
    checkLayout->addStretch(1);
    showKeyboardCheck = new QCheckBox(QStringLiteral("Show\nKeyboard"), checkColumn);
    showKeyboardCheck->setObjectName(QStringLiteral("learningShowKeyboardCheck"));
    // Set before the toggled signal is connected, so nothing reacts here; the
    // syncVirtualKeyboardVisibility call at the end of buildUi applies the initial state.
    showKeyboardCheck->setChecked(true);
    showKeyboardCheck->setFocusPolicy(Qt::NoFocus);
    showKeyboardCheck->setCursor(Qt::PointingHandCursor);
    showKeyboardCheck->setStyleSheet(QString::fromLatin1(kShowKeyboardQss));
    // Wide enough for the caption in whatever font stands in for Tahoma.
    showKeyboardCheck->ensurePolished();
    // Replaces the 86px set above when the caption needs more; the extra 4px are the column
    // layout's side margins. A hint of 70 keeps 86, while a hint of 100 gives 104. The check box
    // has to be polished first, because the hint would otherwise be measured without the style
    // sheet's font and indicator size.
    checkColumn->setFixedWidth(qMax(86, showKeyboardCheck->sizeHint().width() + 4));
    checkLayout->addWidget(showKeyboardCheck, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    checkLayout->addStretch(1);
    freeLayout->addWidget(checkColumn, 1, Qt::AlignTop);

    auto *keyboardColumn = new QWidget(freePracticeBottomHost);
    keyboardColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *keyboardLayout = new QVBoxLayout(keyboardColumn);
    keyboardLayout->setContentsMargins(0, 0, 0, 0);
    keyboardLayout->setSpacing(10);
    keyboardLayout->setAlignment(Qt::AlignTop);
    keyboard = new VirtualKeyboardWidget(keyboardColumn);
    keyboard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    keyboardLayout->addWidget(keyboard, 1);
    // The side columns have fixed widths, so the width gained when the window grows goes to the
    // keyboard column.
    freeLayout->addWidget(keyboardColumn, 10, Qt::AlignTop);

    auto *buttonColumn = new QWidget(freePracticeBottomHost);
    buttonColumn->setFixedWidth(86);
    buttonColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *buttonLayout = new QVBoxLayout(buttonColumn);
    buttonLayout->setContentsMargins(2, 28, 2, 0);
    buttonLayout->setSpacing(10);
    buttonLayout->addStretch(1);
    freeRestartButton = makeSideButton(QStringLiteral("Restart"), buttonColumn);
    freeSubmitButton = makeSideButton(QStringLiteral("Submit"), buttonColumn);
    buttonLayout->addWidget(freeRestartButton, 0, Qt::AlignHCenter);
    buttonLayout->addWidget(freeSubmitButton, 0, Qt::AlignHCenter);
    buttonLayout->addStretch(1);
    freeLayout->addWidget(buttonColumn, 1, Qt::AlignTop);
    practiceLayout->addWidget(freePracticeBottomHost);

    connect(showKeyboardCheck, &QCheckBox::toggled, this, [this] { syncVirtualKeyboardVisibility(); });
    // The keyboard listens to the same public signal that outside listeners use, so both receive
    // the same expected character.
    connect(this, &StrictLearningPanel::expectedCharacterChanged, keyboard,
            &VirtualKeyboardWidget::setExpectedCharacter);
    // The Restart button of the goal modes calls the same slot, and both Submit buttons call
    // submitPracticeSession. The difference between the modes is therefore made inside those
    // methods and not in the wiring.
    connect(freeRestartButton, &QPushButton::clicked, this, &StrictLearningPanel::resetCurrentExercise);
    connect(freeSubmitButton, &QPushButton::clicked, this, [this] { submitPracticeSession(); });

    goalModeBottomHost = new QWidget(practicePage);
    goalModeBottomHost->setObjectName(QStringLiteral("learningGoalModeBottomHost"));
    goalModeBottomHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Hidden from the start because Free Practice is the initial mode;
    // syncGoalModeBottomVisibility shows it for the two goal modes.
    goalModeBottomHost->hide();
    auto *goalLayout = new QHBoxLayout(goalModeBottomHost);
    goalLayout->setContentsMargins(0, 10, 0, 0);
    goalLayout->setSpacing(16);
    goalLayout->addStretch(1);
    // The three columns match the three cells that appendAttemptRow builds for each attempt.
    attemptHistoryTable = new QTableWidget(0, 3, goalModeBottomHost);
    attemptHistoryTable->setObjectName(QStringLiteral("learningAttemptHistoryTable"));
    attemptHistoryTable->setHorizontalHeaderLabels(
        {QStringLiteral("Attempt"), QStringLiteral("Achieved Speed"), QStringLiteral("Targeted Speed")});
    attemptHistoryTable->verticalHeader()->setVisible(false);
    attemptHistoryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    attemptHistoryTable->setSelectionMode(QAbstractItemView::NoSelection);
    attemptHistoryTable->setFocusPolicy(Qt::NoFocus);
    attemptHistoryTable->setShowGrid(true);
    attemptHistoryTable->setAlternatingRowColors(true);
    QHeaderView *hh = attemptHistoryTable->horizontalHeader();
    hh->setStretchLastSection(false);
    // The columns share the table's width equally and cannot be dragged. The 110px minimum below
    // limits how narrow each one can get.
    hh->setSectionResizeMode(QHeaderView::Stretch);
    hh->setMinimumSectionSize(110);
    hh->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    hh->setMinimumHeight(40);
    hh->setFixedHeight(44);
    // The vertical header is hidden but still sets the row height. fitAttemptHistoryTableHeight
    // reads this 38px value to work out the height of the table.
    attemptHistoryTable->verticalHeader()->setDefaultSectionSize(38);
    attemptHistoryTable->verticalHeader()->setMinimumSectionSize(38);
    attemptHistoryTable->setMaximumWidth(900);
    attemptHistoryTable->setMinimumWidth(620);
    // The table can do without scroll bars because its height is fixed for five rows and
    // appendAttemptRow starts again from an empty table after the fifth.
    attemptHistoryTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    attemptHistoryTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    attemptHistoryTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    attemptHistoryTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    attemptHistoryTable->setStyleSheet(QString::fromLatin1(kAttemptTableQss));
    goalLayout->addWidget(attemptHistoryTable, 0, Qt::AlignTop);

    auto *goalButtons = new QWidget(goalModeBottomHost);
    auto *goalButtonLayout = new QVBoxLayout(goalButtons);
    goalButtonLayout->setContentsMargins(0, 8, 0, 0);
    goalButtonLayout->setSpacing(10);
    goalButtonLayout->addStretch(1);
    goalRestartButton = new QPushButton(QStringLiteral("Restart"), goalButtons);
    goalSubmitButton = new QPushButton(QStringLiteral("Submit"), goalButtons);
    for (QPushButton *button : {goalRestartButton, goalSubmitButton}) {
        button->setMinimumWidth(80);
        button->setFocusPolicy(Qt::NoFocus);
        goalButtonLayout->addWidget(button, 0, Qt::AlignRight);
    }
    goalButtonLayout->addStretch(1);
    goalLayout->addWidget(goalButtons, 0, Qt::AlignVCenter);
    goalLayout->addStretch(1);
    practiceLayout->addWidget(goalModeBottomHost);
    // Has to follow the header and row settings above, since the height is calculated from them.
    fitAttemptHistoryTableHeight();
    connect(goalRestartButton, &QPushButton::clicked, this, &StrictLearningPanel::resetCurrentExercise);
    connect(goalSubmitButton, &QPushButton::clicked, this, [this] { submitPracticeSession(); });

    altKeyHelperLabel = new QLabel(practicePage);
    altKeyHelperLabel->setObjectName(QStringLiteral("learningAltKeyHelper"));
    altKeyHelperLabel->setWordWrap(true);
    altKeyHelperLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    altKeyHelperLabel->hide();
    altKeyHelperLabel->setStyleSheet(
        QStringLiteral("QLabel#learningAltKeyHelper { background-color: #FFFBEB; "
                       "border: 1px solid #FCD34D; border-radius: 8px; padding: 8px "
                       "12px; color: #92400E; font-size: 11pt;}"));
    practiceLayout->addWidget(altKeyHelperLabel);
    finalAccuracyLabel = new QLabel(practicePage);
    finalAccuracyLabel->hide();
    practiceLayout->addWidget(finalAccuracyLabel);
    // Takes up the spare height, so the rows above stay together at the top of the page.
    practiceLayout->addStretch(1);
    pageStack->addWidget(practicePage);

    // Connected after both pages are in the stack. Adding the first page already changed the
    // current index, and that change was not seen here, so the calls below do the first
    // synchronisation by hand.
    connect(pageStack, &QStackedWidget::currentChanged, this, [this] {
        syncSelectionScreenLayoutSizing();
        syncPracticeKeyCapture();
    });
    syncSelectionScreenLayoutSizing();
    syncVirtualKeyboardVisibility();
    syncGoalModeBottomVisibility();
    syncPracticeKeyCapture();
}

// Asks the current page alone, because the stack's own hint covers its largest page and would make
// the lesson list reserve the height of the practice page. A page without a usable hint reports
// negative sizes, and then the default hint of QWidget is used.
QSize StrictLearningPanel::sizeHint() const
{
    if (pageStack && pageStack->currentWidget()) {
        const QSize hint = pageStack->currentWidget()->sizeHint();
        if (hint.width() >= 0 && hint.height() >= 0)
            return panel_hint_for_page(this, hint);
    }
    return QWidget::sizeHint();
}

// Follows the same path as sizeHint, so the smallest allowed size also changes with the page that
// is showing.
QSize StrictLearningPanel::minimumSizeHint() const
{
    if (pageStack && pageStack->currentWidget()) {
        const QSize hint = pageStack->currentWidget()->minimumSizeHint();
        if (hint.width() >= 0 && hint.height() >= 0)
            return panel_hint_for_page(this, hint);
    }
    return QWidget::minimumSizeHint();
}

// On the lesson list the panel is kept to the height of its content; on the practice page it takes
// the height it is offered. The panel, the stack and the stretch factor must change together,
// since the tighter of them would limit the result. It runs on each page change and once at the
// end of buildUi.
void StrictLearningPanel::syncSelectionScreenLayoutSizing()
{
    const bool listPage = pageStack && pageStack->currentIndex() == 0;
    const QSizePolicy::Policy vertical = listPage ? QSizePolicy::Maximum : QSizePolicy::Expanding;
    setSizePolicy(QSizePolicy::Expanding, vertical);
    if (pageStack) {
        pageStack->setSizePolicy(QSizePolicy::Expanding, vertical);
        // The stack was added with stretch 1. On the lesson list the factor becomes 0, so the
        // layout does not push it to fill spare height.
        if (auto *box = qobject_cast<QBoxLayout *>(layout()))
            box->setStretchFactor(pageStack, listPage ? 0 : 1);
    }
    // The hints depend on the current page, so the parent layout has to be told to ask for them
    // again.
    updateGeometry();
}

// Fixes the height at the header plus five rows, however many are filled, so the page does not
// jump as attempts are added.
void StrictLearningPanel::fitAttemptHistoryTableHeight()
{
    if (!attemptHistoryTable)
        return;
    const int header = std::max(40, attemptHistoryTable->horizontalHeader()->sizeHint().height());
    const int row = std::max(38, attemptHistoryTable->verticalHeader()->defaultSectionSize());
    // With a header of 44, rows of 38 and a frame of 1, this gives 44 + 190 + 2 + 6 = 242 pixels.
    // The 5 must agree with the limit in appendAttemptRow: more rows than that would be cut off,
    // as the table has no scroll bars.
    attemptHistoryTable->setFixedHeight(header + 5 * row + 2 * attemptHistoryTable->frameWidth() + 6);
}

void StrictLearningPanel::syncGoalModeBottomVisibility()
{
    const bool goal = isAccuracyGoalMode() || isSpeedGoalMode();
    if (goalModeBottomHost)
        goalModeBottomHost->setVisible(goal);
    // Leaving the goal modes hides the table itself as well as its host. Returning shows only the
    // host here; the table becomes visible again through clearAttemptHistory or appendAttemptRow.
    if (!goal) {
        if (attemptHistoryTable)
            attemptHistoryTable->hide();
    } else {
        fitAttemptHistoryTableHeight();
    }
}

void StrictLearningPanel::updateAttemptTableHeaders()
{
    if (!attemptHistoryTable)
        return;
    if (isAccuracyGoalMode()) {
        attemptHistoryTable->setHorizontalHeaderLabels({QStringLiteral("Attempt"),
                                                        QStringLiteral("Achieved Accuracy"),
                                                        QStringLiteral("Targeted Accuracy")});
    } else {
        // Free Practice also lands here, but the table is hidden in that mode, so the speed
        // captions simply serve as the default.
        attemptHistoryTable->setHorizontalHeaderLabels(
            {QStringLiteral("Attempt"), QStringLiteral("Achieved Speed"), QStringLiteral("Targeted Speed")});
    }
    attemptHistoryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Adds one finished attempt to the table. The caller decides whether it passed; the mode decides
// only the unit. Free Practice keeps no history, so the call does nothing there.
void StrictLearningPanel::appendAttemptRow(double achieved, double target, bool passed)
{
    if (!attemptHistoryTable || isFreePracticeMode())
        return;
    // The table holds five attempts. When a sixth arrives, attemptCount is 5, the history is
    // cleared and the new row becomes "Attempt 1" in row 0. The check must come before the counter
    // is raised and the row count is read, or the number and the row would no longer match.
    if (attemptCount > 4)
        clearAttemptHistory();
    ++attemptCount;
    const int row = attemptHistoryTable->rowCount();
    attemptHistoryTable->insertRow(row);
    QStringList cells{QStringLiteral("Attempt %1").arg(attemptCount)};
    // The achieved value shows two decimals and the target none: 38.456 against 40 reads "38.46
    // WPM" and "40 WPM". The rounding affects only the text, as the colour below follows the
    // passed flag.
    if (isAccuracyGoalMode()) {
        cells << QStringLiteral("%1%").arg(achieved, 0, 'f', 2)
              << QStringLiteral("%1%").arg(target, 0, 'f', 0);
    } else {
        cells << QStringLiteral("%1 WPM").arg(achieved, 0, 'f', 2)
              << QStringLiteral("%1 WPM").arg(target, 0, 'f', 0);
    }
    for (int column = 0; column < cells.size(); ++column) {
        auto *item = new QTableWidgetItem(cells.at(column));
        item->setTextAlignment(Qt::AlignCenter);
        // A passed attempt gets a green background with black text. A failed one keeps the table's
        // normal alternating colours.
        if (passed) {
            item->setBackground(QColor(QStringLiteral("#D4EDDA")));
            item->setForeground(QColor(Qt::black));
        }
        // The table takes ownership of the item and deletes it when its row is removed.
        attemptHistoryTable->setItem(row, column, item);
    }
    attemptHistoryTable->show();
    fitAttemptHistoryTableHeight();
}

void StrictLearningPanel::clearAttemptHistory()
{
    // The counter is reset before the null check, so it is right even if the table does not exist
    // yet.
    attemptCount = 0;
    if (!attemptHistoryTable)
        return;
    // Removes the rows and their items but keeps the column captions, which a full clear of the
    // table would delete.
    attemptHistoryTable->setRowCount(0);
    // In a goal mode the empty table stays in view with its header. This also brings back a table
    // that syncGoalModeBottomVisibility had hidden.
    attemptHistoryTable->setVisible(!isFreePracticeMode());
    fitAttemptHistoryTableHeight();
}

// Shows the summary in a modal dialog and returns only after it is closed. The dialog lives on the
// stack, so it and its child widgets are destroyed when the method ends.
void StrictLearningPanel::showFreePracticeResultDialog(const QString &summary)
{
    QWidget *parentWindow = window();
    QDialog dialog(parentWindow);
    dialog.setObjectName(QStringLiteral("learningFreePracticeResultDialog"));
    dialog.setWindowTitle(QStringLiteral("Practice Results"));
    dialog.setModal(true);
    // The flags are set before the dialog is shown, because changing them on a visible window
    // hides it. Masking out the hint removes the "?" button from the title bar on platforms that
    // add one.
    dialog.setWindowFlags((dialog.windowFlags() | Qt::Dialog) & ~Qt::WindowContextHelpButtonHint);
    dialog.setMinimumWidth(520);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(14);

    auto *topRow = new QHBoxLayout();
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(8);
    topRow->addStretch(1);
    auto *closeX = new QPushButton(QStringLiteral("\u2715"), &dialog);
    closeX->setObjectName(QStringLiteral("learningFreePracticeResultCloseX"));
    closeX->setFixedSize(34, 34);
    closeX->setCursor(Qt::PointingHandCursor);
    // Without focus, a Space typed just as the dialog opens does not press the button. The same
    // holds for the Close button below.
    closeX->setFocusPolicy(Qt::NoFocus);
    closeX->setStyleSheet(QStringLiteral(
        "QPushButton#learningFreePracticeResultCloseX { background: #FEF2F2; border: 1px solid #FECACA; "
        "border-radius: 8px; color: #991B1B; font-size: 16px; font-weight: bold; }"
        "QPushButton#learningFreePracticeResultCloseX:hover { background: #FEE2E2; }"));
    topRow->addWidget(closeX, 0, Qt::AlignRight);
    layout->addLayout(topRow);

    auto *summaryLabel = new QLabel(summary, &dialog);
    summaryLabel->setObjectName(QStringLiteral("learningFreePracticeSummaryLabel"));
    summaryLabel->setWordWrap(true);
    summaryLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    summaryLabel->setStyleSheet(QStringLiteral(
        "QLabel#learningFreePracticeSummaryLabel { background: #ECFDF5; border: 2px solid #10B981; "
        "border-radius: 10px; padding: 14px 18px; color: #065F46; font-size: 18px; font-weight: bold; }"));
    layout->addWidget(summaryLabel);

    auto *closeButton = new QPushButton(QStringLiteral("Close"), &dialog);
    closeButton->setMinimumWidth(120);
    closeButton->setMinimumHeight(36);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #059669; color: #FFFFFF; border: none; border-radius: 8px; "
                       "padding: 8px 18px; font-size: 13px; font-weight: bold; }"
                       "QPushButton:hover { background: #047857; }"));
    layout->addWidget(closeButton, 0, Qt::AlignHCenter);

    // Both buttons end the dialog in the same way, and the result of exec is not used, so closing
    // it with Escape has the same effect.
    connect(closeX, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::accept);

    // The dialog must have its final size before it is centred, or the position would be worked
    // out from a stale one.
    dialog.adjustSize();
    if (parentWindow) {
        // Maps the window's corner to screen coordinates, since a top-level dialog is moved on the
        // screen. For a 1000x700 window at (100, 50) the centre is (599, 399), and a 520x200
        // dialog goes to (340, 300).
        const QRect parentRect(parentWindow->mapToGlobal(QPoint(0, 0)), parentWindow->size());
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(parentRect.center());
        dialog.move(frame.topLeft());
    }
    // Runs a nested event loop, so timers and other events of the program are still handled while
    // the dialog is open.
    dialog.exec();
    // Gives the keyboard focus back to the panel, so that typing reaches it again without a click.
    setFocus(Qt::OtherFocusReason);
}
