/*
 * Builds the exam details page, a black header over a stack of two pages, and keeps it in step
 * with three flags: online or offline, English or Hindi, exam or custom settings. The constructor
 * builds both pages at once, and setExamMode then switches between them, filling the online one
 * from the cached ranking before asking for a fresh one. A click on a segment changes its flag,
 * redraws what depends on it and then emits a signal. The settings boxes come from outside through
 * embedSettingsPanels, and from then on the offline cards are rearranged by measured widths
 * whenever the page is resized.
 */
#include "online/exam_details_widget.h"

#include "online/exam_details_cards.h"
#include "online/offline_exam_rules.h"
#include "online/online_leaderboard.h"
#include "online/online_live_test_controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The offline heading while offlineExamTitle is empty.
const char kDefaultTitle[] = "RSSB LDC Typing Test 2026 Exam Details";

// Set once on the root widget, from where it reaches the children. The selectors go by object
// name, so a name changed in the building code loses its look here without an error.
const char kPageStyle[] =
    "QWidget#examDetailsRoot { background-color: #ffffff; }"
    "QWidget#examDetailsHeaderRow { background-color: #000000; }"
    "QPushButton#ribbonTab { font-family: 'Segoe UI', Tahoma, sans-serif; font-size: 11pt; font-weight: 600; "
    "border-radius: 4px; min-height: 36px; min-width: 110px; padding: 8px 18px; }"
    "QPushButton#ribbonTab[ribbonState=\"active\"] { background: transparent; color: #FFFFFF; font-weight: "
    "bold; "
    "font-size: 12pt; border: 2px solid #FFFFFF; border-radius: 4px; padding: 4px 8px; }"
    "QPushButton#ribbonTab[ribbonState=\"active\"]:hover { background: qlineargradient(x1:0, y1:0, x2:0, "
    "y2:1, "
    "stop:0 #555555, stop:1 #222222) !important; border: 2px solid #FFFFFF !important; }"
    "QPushButton#ribbonTab[ribbonState=\"active\"]:pressed { background: #111111 !important; border: 2px "
    "solid "
    "#AAAAAA !important; padding-top: 2px !important; }"
    "QLabel#examDetailsRulesHeading { color: #0f172a; font-weight: bold; font-size: 12pt; background: "
    "transparent; }"
    "QLabel#examDetailsRulesBullets { color: #334155; font-size: 10.5pt; background: transparent; }"
    "QWidget#examDetailsSettingsSection, QWidget#examDetailsSettingsRow { background: transparent; }"
    "QLabel#examDetailsCardHeader { color: #0f172a; font-weight: bold; font-size: 12pt; border: none; "
    "background: transparent; }"
    "QLabel#examDetailsCardHeaderIcon { border: none; background: transparent; font-size: 16pt; }"
    "QWidget#examDetailsSettingsRow QLabel { padding-top: 2px; padding-bottom: 2px; }"
    "QFrame#card_settings QRadioButton, QFrame#card_settings QCheckBox { padding-top: 0px; padding-bottom: "
    "0px; "
    "spacing: 0px; }";

// Kept apart from the page style because refreshEmbeddedCardsGeometry sets it on the offline
// button itself. Its least size, 140 by 48, matches the setMinimumSize call there.
const char kStartButtonStyle[] =
    "QPushButton#examDetailsStartButton { background-color: #3B82F6; color: white; border: none; "
    "border-radius: 6px; padding: 10px; font-weight: bold; font-size: 11pt; min-width: 140px; min-height: "
    "48px; }"
    "QPushButton#examDetailsStartButton:hover { background-color: #2563EB; }"
    "QPushButton#examDetailsStartButton:pressed { background-color: #1D4ED8; }";

// A style sheet rule that tests a property, such as ribbonState, is not evaluated again when the
// property changes. Taking the style off and putting it on again makes the rule match the new
// value. The widget must not be null.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

ExamDetailsWidget::ExamDetailsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("examDetailsRoot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A QWidget subclass does not paint the background of its style sheet without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kPageStyle));
    buildLayout();
}

// Builds the header, then both pages, then connects the buttons. The call to setExamMode comes
// last because it writes to the title and the stack, which must exist by then.
void ExamDetailsWidget::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPageSideMargin, 12, kPageSideMargin, 24);
    layout->setSpacing(16);
    headerRow = new QWidget(this);
    headerRow->setObjectName(QStringLiteral("examDetailsHeaderRow"));
    headerRow->setAttribute(Qt::WA_StyledBackground, true);
    auto *headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(10, 8, 10, 8);
    headerLayout->setSpacing(0);
    backButton = new QPushButton(QStringLiteral("◀  DASHBOARD"), headerRow);
    backButton->setObjectName(QStringLiteral("ribbonTab"));
    backButton->setProperty("ribbonState", QStringLiteral("active"));
    backButton->setCursor(Qt::PointingHandCursor);
    repolish(backButton);
    headerLayout->addWidget(backButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel = new QLabel(QString::fromLatin1(kDefaultTitle), headerRow);
    titleLabel->setObjectName(QStringLiteral("examDetailsTitle"));
    titleLabel->setWordWrap(false);
    titleLabel->setAlignment(Qt::AlignCenter);
    headerLayout->addWidget(titleLabel, 1);
    // Has no width until updateHeaderForExamMode gives it that of the back button, which centres
    // the title in the whole header and not just in the space beside the button.
    headerBalanceSpacer = new QWidget(headerRow);
    headerBalanceSpacer->setFixedWidth(0);
    headerLayout->addWidget(headerBalanceSpacer, 0);
    layout->addWidget(headerRow, 0);

    middleStack = new QStackedWidget(this);
    middleStack->setObjectName(QStringLiteral("examDetailsMiddleStack"));
    offlinePage = buildOfflineMiddlePage();
    onlinePage = buildOnlineMiddlePage();
    // The order matters: setExamMode selects the pages by index, 0 for offline and 1 for online.
    middleStack->addWidget(offlinePage);
    middleStack->addWidget(onlinePage);
    layout->addWidget(middleStack, 1);

    connect(backButton, &QPushButton::clicked, this, &ExamDetailsWidget::backToDashboardRequested);
    // Both start buttons lead to one slot, which tells the modes apart by online_exam_mode and not
    // by the sender.
    connect(offlineStartButton, &QPushButton::clicked, this, &ExamDetailsWidget::onStartTypingTestClicked);
    if (onlineStartButton)
        connect(onlineStartButton, &QPushButton::clicked, this, &ExamDetailsWidget::onStartTypingTestClicked);
    setExamMode(false);
}

// Stacks the two rules columns over the three numbered cards. The wrappers, not the cards
// themselves, go into the grid, so that a badge moves along with its card.
QWidget *ExamDetailsWidget::buildOfflineMiddlePage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("examDetailsOfflinePage"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(16);

    // Placeholder rules for the first layout; applyOfflineExamConfiguration later replaces the
    // content of both frames with that of the exam set by title.
    const OfflineExamConfig defaults = defaultOfflineExamConfig();
    auto *rulesRow = new QHBoxLayout();
    rulesRow->setSpacing(0);
    englishRulesFrame = makeRulesColumn(
        page, QStringLiteral("frame_english_details"), QStringLiteral("English Typing (Exam Details)"),
        rulesColumnOneText(defaults.english), rulesColumnTwoText(defaults.english));
    hindiRulesFrame = makeRulesColumn(page, QStringLiteral("frame_hindi_details"),
                                      QStringLiteral("Hindi Typing (Exam Details)"),
                                      rulesColumnOneText(defaults.hindi), rulesColumnTwoText(defaults.hindi));
    rulesRow->addStretch(0);
    rulesRow->addWidget(englishRulesFrame);
    rulesRow->addSpacing(20);
    rulesRow->addWidget(hindiRulesFrame);
    rulesRow->addStretch(0);
    pageLayout->addLayout(rulesRow, 0);
    pageLayout->addStretch(1);

    // 1: language.
    const LanguageSelectorCard language =
        makeLanguageSelectorCard(page, QStringLiteral("wrapper_language"), QStringLiteral("1"), false);
    languageCardWrapper = language.wrapper;
    languageCard = language.card;
    englishSegment = language.englishButton;
    hindiSegment = language.hindiButton;
    languageCardBadge = language.badge;

    // 2: settings.
    CardOuterWrapper settings = makeCardOuterWrapper(page, QStringLiteral("wrapper_settings"),
                                                     QSizePolicy::Preferred, QSizePolicy::Preferred);
    settingsCardWrapper = settings.wrapper;
    settingsCard = new QFrame(settings.wrapper);
    settingsCard->setObjectName(QStringLiteral("card_settings"));
    applyCardSettingsStyle(settingsCard);
    settingsCard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    settingsCard->setAttribute(Qt::WA_StyledBackground, true);
    auto *settingsLayout = new QVBoxLayout(settingsCard);
    settingsLayout->setContentsMargins(15, 15, 15, 15);
    settingsLayout->setSpacing(8);
    settingsLayout->addWidget(
        makeCardHeaderRow(QStringLiteral("Settings Panel"), QStringLiteral("⚙️"), settingsCard));
    settingsLayout->addSpacing(8);
    settingsSection = new QWidget(settingsCard);
    settingsSection->setObjectName(QStringLiteral("examDetailsSettingsSection"));
    settingsSection->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *sectionLayout = new QVBoxLayout(settingsSection);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(8);
    auto *segmentRow = new QHBoxLayout();
    segmentRow->setSpacing(0);
    segmentRow->addStretch(1);
    // The two segment buttons stand without a gap in a container of their own, so they read as one
    // control, and the stretches on both sides of it keep it centred.
    auto *segmentContainer = new QWidget(settingsSection);
    segmentContainer->setObjectName(QStringLiteral("examDetailsSegmentContainer"));
    auto *segmentLayout = new QHBoxLayout(segmentContainer);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    examSettingsSegment = makeExamDetailsSegment(QStringLiteral("Exam Settings"),
                                                 QStringLiteral("examDetailsSegmentExam"), segmentContainer);
    customSettingsSegment = makeExamDetailsSegment(
        QStringLiteral("Custom Settings"), QStringLiteral("examDetailsSegmentCustom"), segmentContainer);
    segmentLayout->addWidget(examSettingsSegment);
    segmentLayout->addWidget(customSettingsSegment);
    segmentRow->addWidget(segmentContainer, 0, Qt::AlignVCenter);
    segmentRow->addStretch(1);
    sectionLayout->addLayout(segmentRow);
    // Stays empty until embedSettingsPanels puts the four group boxes into it.
    settingsRow = new QWidget(settingsSection);
    settingsRow->setObjectName(QStringLiteral("examDetailsSettingsRow"));
    settingsRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    settingsRowLayout = new QHBoxLayout(settingsRow);
    settingsRowLayout->setContentsMargins(0, 0, 0, 0);
    settingsRowLayout->setSpacing(8);
    sectionLayout->addWidget(settingsRow);
    settingsLayout->addWidget(settingsSection);
    settings.layout->addWidget(settingsCard);
    settingsCardBadge = makeFloatingCardBadge(QStringLiteral("2"), settings.wrapper);

    // 3: start.
    CardOuterWrapper start = makeCardOuterWrapper(page, QStringLiteral("wrapper_start"),
                                                  QSizePolicy::Preferred, QSizePolicy::Preferred);
    startCardWrapper = start.wrapper;
    startCard = new QFrame(start.wrapper);
    startCard->setObjectName(QStringLiteral("card_start"));
    applyCardGreenStyle(startCard);
    startCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    startCard->setAttribute(Qt::WA_StyledBackground, true);
    auto *startLayout = new QVBoxLayout(startCard);
    startLayout->setContentsMargins(15, 15, 15, 15);
    startLayout->setSpacing(0);
    offlineStartButton = new QPushButton(QStringLiteral("Start Typing Test"), startCard);
    offlineStartButton->setObjectName(QStringLiteral("examDetailsStartButton"));
    offlineStartButton->setCursor(Qt::PointingHandCursor);
    offlineStartButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    startLayout->addWidget(offlineStartButton, 0, Qt::AlignHCenter);
    start.layout->addWidget(startCard);
    startCardBadge = makeFloatingCardBadge(QStringLiteral("3"), start.wrapper);
    offlineStartButton->raise();
    // Gives the start button its style sheet and least size for the first time. It cannot arrange
    // the cards yet, as the grid is created just below.
    refreshEmbeddedCardsGeometry();

    // The three cards side by side, or, where the page is too narrow for
    // that, the language card above the start card beside the settings card
    // (arrangeOfflineCards). The empty first and last columns take, with the
    // settings card, what room the cards leave, a third each.
    offlineCardsGrid = new QGridLayout();
    offlineCardsGrid->setContentsMargins(0, 0, 0, 0);
    offlineCardsGrid->setHorizontalSpacing(12);
    offlineCardsGrid->setVerticalSpacing(12);
    for (const int column : {0, 2, 4})
        offlineCardsGrid->setColumnStretch(column, 1);
    // Puts the cards into the grid for the first time and records the arrangement that
    // fitOfflineCardsToWidth later compares with.
    arrangeOfflineCards(OfflineCardsInARow);
    pageLayout->addLayout(offlineCardsGrid, 0);
    pageLayout->addStretch(1);

    connect(examSettingsSegment, &QPushButton::clicked, this, &ExamDetailsWidget::onExamSegmentClicked);
    connect(customSettingsSegment, &QPushButton::clicked, this, &ExamDetailsWidget::onCustomSegmentClicked);
    connect(englishSegment, &QPushButton::clicked, this, &ExamDetailsWidget::onEnglishSegmentClicked);
    connect(hindiSegment, &QPushButton::clicked, this, &ExamDetailsWidget::onHindiSegmentClicked);
    updateSettingsSegmentVisuals();
    updateLanguageSegmentVisuals();
    updateLanguageDetailHighlights();
    return page;
}

// Looks up the rules by the exam title and writes them into both language frames, whichever
// language is selected, so a change of language needs no new lookup.
void ExamDetailsWidget::applyOfflineExamConfiguration()
{
    const OfflineExamConfig config = offlineExamConfigFor(offlineExamTitle.trimmed());
    applyRulesColumnContent(englishRulesFrame, QStringLiteral("English Typing (Exam Details)"),
                            config.english);
    applyRulesColumnContent(hindiRulesFrame, QStringLiteral("Hindi Typing (Exam Details)"), config.hindi);
}

// The title is stored and its rules applied in either mode, but the heading changes offline only.
// A title set while the online page shows appears when setExamMode(false) runs. A title of blanks
// trims to an empty one and gives the default heading.
void ExamDetailsWidget::setOfflineExamTitle(const QString &title)
{
    offlineExamTitle = title.trimmed();
    applyOfflineExamConfiguration();
    if (!online_exam_mode && titleLabel)
        titleLabel->setText(offlineExamTitle.isEmpty() ? QString::fromLatin1(kDefaultTitle)
                                                       : offlineExamTitle);
}

void ExamDetailsWidget::setExamMode(bool online)
{
    // Set before anything else, because refreshOnlineProfileDisplay returns at once unless this
    // flag is true, and the leaderboard and the online controls read it through their callbacks.
    online_exam_mode = online;
    if (!middleStack)
        return;
    if (titleLabel)
        titleLabel->setText(
            online ? QStringLiteral("Online Live Test")
                   : (offlineExamTitle.isEmpty() ? QString::fromLatin1(kDefaultTitle) : offlineExamTitle));
    // The offline branch ends here and asks for no ranking.
    if (!online) {
        applyOfflineExamConfiguration();
        updateHeaderForExamMode();
        middleStack->setCurrentIndex(0);
        return;
    }
    updateHeaderForExamMode();
    middleStack->setCurrentIndex(1);
    // The name and roll number known locally are shown first, so the page has an identity before
    // any ranking arrives. A cached ranking is drawn only if it belongs to the selected exam;
    // otherwise the rank is reset to a dash.
    refreshLocalOnlineIdentity();
    if (onlineLeaderboard && onlineLeaderboard->onlineRankingCacheValid() &&
        onlineLeaderboard->onlineRankingCacheMatchesSelectedExam())
        onlineLeaderboard->applyOnlineRankingData(onlineLeaderboard->onlineRankingCache());
    else
        refreshOnlineProfileDisplay();
    // While the page is offline, updateLanguageSegmentVisuals leaves the exercise list alone. A
    // language chosen there reaches the online list through this call.
    if (onlineControls)
        onlineControls->refreshOnlineExerciseList();
    if (onlineLeaderboard)
        onlineLeaderboard->fetchOnlineRanking();
}

// Both modes get the same header look. The unnamed style sheet on the row also applies to its
// children, which is why the title sets its own transparent background.
void ExamDetailsWidget::updateHeaderForExamMode()
{
    if (!headerRow || !titleLabel || !backButton)
        return;
    headerRow->setStyleSheet(QStringLiteral("background-color: #000000;"));
    titleLabel->setWordWrap(false);
    titleLabel->setStyleSheet(QStringLiteral("background: transparent; color: #FFFFFF; font-weight: bold; "
                                             "font-size: 14pt;padding: 0; border-radius: 0;"));
    backButton->setProperty("ribbonState", QStringLiteral("active"));
    repolish(backButton);
    backButton->setVisible(true);
    // Measured after the repolish, since the ribbonState rules change the button's font and
    // padding. With a 1000 pixel header and a 180 pixel button, the margins of 10 leave the title
    // 980 - 360 = 620 pixels, from 190 to 810, so its middle is at 500, the middle of the header.
    if (headerBalanceSpacer)
        headerBalanceSpacer->setFixedWidth(backButton->sizeHint().width());
}

// Offline, a show refreshes the cards' geometry and nothing more.
void ExamDetailsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshEmbeddedCardsGeometry();
    if (!online_exam_mode || !onlineLeaderboard)
        return;
    // Coming back to the page draws the last ranking at once and asks for a
    // fresh one, unless one is already on its way.
    if (onlineLeaderboard->onlineRankingCacheValid() &&
        onlineLeaderboard->onlineRankingCacheMatchesSelectedExam())
        onlineLeaderboard->applyOnlineRankingData(onlineLeaderboard->onlineRankingCache());
    // setExamMode(true) may have asked for a ranking just before the page was shown; this check
    // avoids a second request on top of it.
    if (!onlineLeaderboard->rankingRequestPending())
        onlineLeaderboard->fetchOnlineRanking();
}

// Listeners get the same startTypingTestRequested signal in both modes: offline it is emitted
// here, online it is passed on from the controls' signal of that name, connected in
// buildOnlineMiddlePage.
void ExamDetailsWidget::onStartTypingTestClicked()
{
    // Online, the live-start verification runs first; offline the test
    // starts at once.
    if (online_exam_mode && onlineControls) {
        onlineControls->onStartTypingTestClicked();
        return;
    }
    emit startTypingTestRequested();
}

// Sets the mode from outside without emitting examSettingsModeChanged, so a caller that also
// listens to that signal does not get its own change back.
void ExamDetailsWidget::setExamSettingsMode(bool examSettings)
{
    examSettingsModeEnabled = examSettings;
    updateSettingsSegmentVisuals();
}

// The second button is drawn from the negated flag, so exactly one of the two looks active. The
// last argument tells the style which end of the control the button is on.
void ExamDetailsWidget::updateSettingsSegmentVisuals()
{
    if (!examSettingsSegment || !customSettingsSegment)
        return;
    examSettingsSegment->setStyleSheet(examDetailsSegmentStyle(examSettingsModeEnabled, true));
    customSettingsSegment->setStyleSheet(examDetailsSegmentStyle(!examSettingsModeEnabled, false));
}

// A click on the segment that is already active changes nothing and emits nothing. Otherwise the
// flag and the look are updated before the signal, so a slot that reads them sees the new state.
void ExamDetailsWidget::onExamSegmentClicked()
{
    if (examSettingsModeEnabled)
        return;
    examSettingsModeEnabled = true;
    updateSettingsSegmentVisuals();
    emit examSettingsModeChanged(true);
}

void ExamDetailsWidget::onCustomSegmentClicked()
{
    if (!examSettingsModeEnabled)
        return;
    examSettingsModeEnabled = false;
    updateSettingsSegmentVisuals();
    emit examSettingsModeChanged(false);
}

// Returns the same two words that languageSelectionChanged carries, so both can be compared with
// the same strings.
QString ExamDetailsWidget::selectedLanguage() const
{
    return englishSelected ? QStringLiteral("english") : QStringLiteral("hindi");
}

// Empty while there is no exam selector or nothing is selected in it.
QString ExamDetailsWidget::selectedOnlineExam() const
{
    return cmb_online_exam ? cmb_online_exam->currentText().trimmed() : QString();
}

// An empty exercise list has the current index -1 and gives an empty map, as does an entry whose
// data is not a map. Callers need to check for that before reading keys.
QVariantMap ExamDetailsWidget::selectedOnlineExerciseData() const
{
    if (!cmb_online_exercise || cmb_online_exercise->currentIndex() < 0)
        return {};
    return cmb_online_exercise->currentData().toMap();
}

// Serves the English buttons of both pages. By the time the signal goes out, both language cards
// and the rules frames are redrawn and, online, the refresh of the exercise list has been called.
void ExamDetailsWidget::onEnglishSegmentClicked()
{
    if (englishSelected)
        return;
    englishSelected = true;
    updateLanguageSegmentVisuals();
    emit languageSelectionChanged(QStringLiteral("english"));
}

void ExamDetailsWidget::onHindiSegmentClicked()
{
    if (!englishSelected)
        return;
    englishSelected = false;
    updateLanguageSegmentVisuals();
    emit languageSelectionChanged(QStringLiteral("hindi"));
}

void ExamDetailsWidget::updateLanguageSegmentVisuals()
{
    // One choice drives both language cards.
    const std::pair<QPushButton *, QPushButton *> cards[] = {{englishSegment, hindiSegment},
                                                             {onlineEnglishSegment, onlineHindiSegment}};
    // The offline page calls this while it is being built, before the online buttons are made, so
    // a pair with a missing button is skipped instead of ending the loop.
    for (const auto &[english, hindi] : cards) {
        if (!english || !hindi)
            continue;
        english->setStyleSheet(examDetailsSegmentStyle(englishSelected, true));
        hindi->setStyleSheet(examDetailsSegmentStyle(!englishSelected, false));
    }
    updateLanguageDetailHighlights();
    // The online exercise list belongs to one language.
    if (online_exam_mode && onlineControls)
        onlineControls->refreshOnlineExerciseList();
}

void ExamDetailsWidget::updateLanguageDetailHighlights()
{
    if (!englishRulesFrame || !hindiRulesFrame)
        return;
    // The selector names the frame because QLabel derives from QFrame: without the name the labels
    // inside would get the border too.
    const QString framed = QStringLiteral("QFrame#%1 { background-color: #F3F4F6; border: 3px solid #10B981; "
                                          "border-radius: 6px; }");
    const QString plain =
        QStringLiteral("QFrame#%1 { background-color: #F3F4F6; border: 1px solid transparent; "
                       "border-radius: 6px; }");
    // Exactly one frame is marked. With Hindi selected, englishSelected is false, so the English
    // frame gets the plain style and the Hindi frame the green border.
    englishRulesFrame->setStyleSheet((englishSelected ? framed : plain).arg(englishRulesFrame->objectName()));
    hindiRulesFrame->setStyleSheet((englishSelected ? plain : framed).arg(hindiRulesFrame->objectName()));
}

// Takes over four existing group boxes: they become children of the settings row or its column and
// are deleted with them. If one of the four is null, none is taken. Call it once, as each call
// adds another column and pair layout to the row.
void ExamDetailsWidget::embedSettingsPanels(QGroupBox *backspace, QGroupBox *highlight, QGroupBox *scrollbar,
                                            QGroupBox *wordLimit)
{
    if (!settingsRow || !settingsRowLayout || !backspace || !highlight || !scrollbar || !wordLimit)
        return;
    backspaceOptionsGroup = backspace;
    highlightOptionsGroup = highlight;
    scrollbarOptionsGroup = scrollbar;
    wordLimitGroup = wordLimit;
    auto *column = new QWidget(settingsRow);
    column->setObjectName(QStringLiteral("examDetailsScrollWordColumn"));
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    settingsColumnLayout = new QVBoxLayout(column);
    settingsColumnLayout->setContentsMargins(0, 0, 0, 0);
    settingsColumnLayout->setSpacing(8);
    backspace->setParent(settingsRow);
    highlight->setParent(settingsRow);
    scrollbar->setParent(column);
    wordLimit->setParent(column);
    for (QGroupBox *box : {backspace, highlight, scrollbar, wordLimit})
        refreshSettingsGroupBoxLayout(box);
    // Backspace and Highlight side by side, beside the Scrollbar and Word
    // Limit column; on a narrow page Scrollbar and Word Limit side by side
    // below them (arrangeOfflineCards).
    settingsPairLayout = new QHBoxLayout();
    settingsPairLayout->setContentsMargins(0, 0, 0, 0);
    // The gap between Backspace and Highlight equals the one before the third column, so the three
    // boxes look evenly spaced.
    settingsPairLayout->setSpacing(settingsRowLayout->spacing());
    settingsPairLayout->addWidget(backspace, 1);
    settingsPairLayout->addWidget(highlight, 1);
    settingsRowLayout->addLayout(settingsPairLayout, 2);
    settingsColumnLayout->addWidget(scrollbar, 1);
    settingsColumnLayout->addWidget(wordLimit, 1);
    settingsRowLayout->addWidget(column, 1);
    // setParent hides a widget, so the boxes must be shown again after the move.
    for (QGroupBox *box : {backspace, highlight, scrollbar, wordLimit})
        box->show();
    settingsRow->show();
    // Must follow the building of both inner layouts: with the boxes in place this call measures
    // the card arrangements for the first time, and measuring turns those layouts.
    refreshEmbeddedCardsGeometry();
}

// Moves the three wrappers to the cells of the given arrangement and turns the layouts inside the
// settings card to match. It makes no check of the width, so fitOfflineCardsToWidth can also use
// it to try out an arrangement.
void ExamDetailsWidget::arrangeOfflineCards(OfflineCardsArrangement arrangement)
{
    if (!offlineCardsGrid || !languageCardWrapper || !settingsCardWrapper || !startCardWrapper)
        return;
    // The cells differ between arrangements, so the old places are given up first. On the first
    // call the grid is empty and this does nothing.
    for (QWidget *card : {languageCardWrapper, settingsCardWrapper, startCardWrapper})
        offlineCardsGrid->removeWidget(card);
    offlineCardsGrid->addWidget(languageCardWrapper, 0, 1, Qt::AlignTop);
    if (arrangement == OfflineCardsInARow) {
        offlineCardsGrid->addWidget(settingsCardWrapper, 0, 2, Qt::AlignTop);
        // The row is as high as its tallest card, and the start card sits at its bottom edge.
        offlineCardsGrid->addWidget(startCardWrapper, 0, 3, Qt::AlignBottom);
    } else {
        offlineCardsGrid->addWidget(startCardWrapper, 1, 1, Qt::AlignTop | Qt::AlignLeft);
        // Spans both rows, so its height is shared by the language card and the start card and
        // does not push them apart as a single tall row would.
        offlineCardsGrid->addWidget(settingsCardWrapper, 0, 2, 2, 1, Qt::AlignTop);
    }
    // The pair and column layouts come with embedSettingsPanels; before that, just the outer cards
    // are moved. In the square form the outer layout runs downwards and the column sideways, which
    // gives two boxes over two.
    if (settingsRowLayout && settingsPairLayout && settingsColumnLayout) {
        const bool square = arrangement == OfflineCardsStackedSettingsSquare;
        settingsRowLayout->setDirection(square ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        settingsColumnLayout->setDirection(square ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Three equal columns side by side; two equal rows one above the other.
        settingsRowLayout->setStretchFactor(settingsPairLayout, square ? 1 : 2);
    }
    offlineCardsArrangement = arrangement;
}

// Chooses the roomiest arrangement whose least width fits between the page's side margins. It does
// nothing until the offline page and its grid are in place.
void ExamDetailsWidget::fitOfflineCardsToWidth()
{
    if (!offlinePage || !offlineCardsGrid || !layout())
        return;
    // The cards' least width in each arrangement, roomiest first, measured
    // once the settings are embedded (their boxes decide the card's width).
    if (offlineCardsLeastWidths.isEmpty() && backspaceOptionsGroup) {
        for (const OfflineCardsArrangement arrangement :
             {OfflineCardsInARow, OfflineCardsStacked, OfflineCardsStackedSettingsSquare}) {
            arrangeOfflineCards(arrangement);
            // The result is kept and not measured again. The loop leaves the cards in the last
            // arrangement tried, which arrangeOfflineCards has recorded, so the comparison at the
            // end still holds.
            offlineCardsLeastWidths.append(offlineCardsGrid->totalMinimumSize().width());
        }
    }
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // The fallback when nothing fits, and also while the list is still empty. With least widths of
    // 1100, 900 and 700 and a room of 992, the first is too wide and the second is chosen; with a
    // room of 650 the square form stays, although it is too wide as well.
    OfflineCardsArrangement chosen = OfflineCardsStackedSettingsSquare;
    for (int i = 0; i < offlineCardsLeastWidths.size(); ++i) {
        if (offlineCardsLeastWidths.at(i) <= room) {
            // The index is cast straight to the enum, so the order of the measuring loop has to
            // follow the enum's values.
            chosen = OfflineCardsArrangement(i);
            break;
        }
    }
    if (chosen != offlineCardsArrangement)
        arrangeOfflineCards(chosen);
}

// Both pages are fitted in either mode, so the hidden one is already arranged when setExamMode
// switches to it.
void ExamDetailsWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The online page's fit sets the page's margins, which the offline
    // cards' fit reads.
    fitOnlinePageToWidth();
    // At a width of 1024, side margins of 16 leave the cards 1024 - 32 = 992 pixels, but margins
    // of 32 just 960. Run before the online fit, this could choose by margins about to change.
    fitOfflineCardsToWidth();
}

// Runs while the offline page is built, after the settings are embedded and on each show, so it
// has to cope with parts that do not exist yet. It works from the inside outwards: the boxes,
// their row, the cards, the wrappers, and the page last.
void ExamDetailsWidget::refreshEmbeddedCardsGeometry()
{
    for (QGroupBox *box :
         {backspaceOptionsGroup, highlightOptionsGroup, scrollbarOptionsGroup, wordLimitGroup})
        refreshSettingsGroupBoxLayout(box);
    if (settingsRowLayout) {
        // Drops the cached size hints and lays the row out at once, so the widths read further
        // down are up to date.
        settingsRowLayout->invalidate();
        settingsRowLayout->activate();
    }
    if (settingsCard) {
        applyCardSettingsStyle(settingsCard);
        settingsCard->updateGeometry();
    }
    if (settingsCardWrapper)
        settingsCardWrapper->updateGeometry();
    if (offlineStartButton) {
        offlineStartButton->setFlat(false);
        offlineStartButton->setAttribute(Qt::WA_StyledBackground, true);
        offlineStartButton->setAutoFillBackground(false);
        offlineStartButton->setMinimumSize(140, 48);
        offlineStartButton->setStyleSheet(QString::fromLatin1(kStartButtonStyle));
        offlineStartButton->show();
        offlineStartButton->raise();
    }
    if (startCard)
        startCard->updateGeometry();
    if (startCardWrapper)
        startCardWrapper->updateGeometry();
    // The badge overlaps the corner of the card and has to stay above it in the stacking order.
    if (startCardBadge)
        startCardBadge->raise();
    // Comes after the updates above because it may measure the cards' least widths here.
    fitOfflineCardsToWidth();
    updateGeometry();
}

// Hands a ranking received elsewhere to the leaderboard; without a leaderboard it is dropped.
void ExamDetailsWidget::applyOnlineRankingData(const QVariantMap &rankingData)
{
    if (onlineLeaderboard)
        onlineLeaderboard->applyOnlineRankingData(rankingData);
}
