#include "online/exam_details_widget.h"

#include "online/online_leaderboard.h"
#include "online/online_live_test_controls.h"
#include "online/online_profile_store.h"
#include "online/online_student_profile.h"

#include "online/offline_exam_rules.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char kDefaultTitle[] = "RSSB LDC Typing Test 2026 Exam Details";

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

const char kStartButtonStyle[] =
    "QPushButton#examDetailsStartButton { background-color: #3B82F6; color: white; border: none; "
    "border-radius: 6px; padding: 10px; font-weight: bold; font-size: 11pt; min-width: 140px; min-height: "
    "48px; }"
    "QPushButton#examDetailsStartButton:hover { background-color: #2563EB; }"
    "QPushButton#examDetailsStartButton:pressed { background-color: #1D4ED8; }";

QString segmentStyle(bool active, bool left)
{
    const QString colours = active
                                ? QStringLiteral("background-color: #3B82F6; color: white; border: 1px solid "
                                                 "#3B82F6;")
                                : QStringLiteral("background-color: transparent; color: black; border: 1px "
                                                 "solid #000000;");
    const QString corners =
        left ? QStringLiteral(
                   "border-right: none; border-top-left-radius: 5px; border-bottom-left-radius: 5px; "
                   "border-top-right-radius: 0px; border-bottom-right-radius: 0px;")
             : QStringLiteral("border-top-left-radius: 0px; border-bottom-left-radius: 0px; "
                              "border-top-right-radius: 5px; border-bottom-right-radius: 5px;");
    return QStringLiteral("QPushButton { %1 %2 padding: 6px 14px; font-size: 10pt; font-weight: 600; "
                          "min-height: 28px; }")
        .arg(colours, corners);
}

void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

struct CardOuterWrapper
{
    QWidget *wrapper;
    QVBoxLayout *layout;
};

CardOuterWrapper makeCardOuterWrapper(QWidget *parent, const QString &name, QSizePolicy::Policy h,
                                      QSizePolicy::Policy v)
{
    auto *wrapper = new QWidget(parent);
    wrapper->setObjectName(name);
    wrapper->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    wrapper->setSizePolicy(h, v);
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(27, 27, 0, 0);
    layout->setSpacing(0);
    return {wrapper, layout};
}

QLabel *makeFloatingCardBadge(const QString &text, QWidget *parent)
{
    auto *badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("examDetailsCardBadge"));
    badge->setFixedSize(54, 54);
    badge->setStyleSheet(QStringLiteral("background-color: #3B82F6; color: white; border: 4px solid "
                                        "#FFFFFF;border-radius: 27px; font-weight: bold; font-size: "
                                        "14pt;qproperty-alignment: AlignCenter;"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setAutoFillBackground(true);
    badge->setAttribute(Qt::WA_StyledBackground, true);
    badge->move(0, 0);
    badge->raise();
    return badge;
}

void applyCardGreenStyle(QFrame *frame)
{
    if (!frame)
        return;
    frame->setFrameShape(QFrame::NoFrame);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: #ECFDF5; border: 1px solid #10B981; "
                                        "border-radius: 8px; }")
                             .arg(frame->objectName()));
}

void applyCardSettingsStyle(QFrame *frame)
{
    if (!frame)
        return;
    frame->setFrameShape(QFrame::NoFrame);
    QString tick =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("icons/checkbox_tick.png"));
    tick.replace(QLatin1Char('\\'), QLatin1Char('/'));
    frame->setStyleSheet(
        QStringLiteral(
            "QFrame#card_settings { background-color: #ECFDF5; border: 1px solid #10B981; border-radius: "
            "8px; }"
            "QGroupBox { background-color: #CBE2FF; border: 1px solid #93C5FD; border-radius: 6px; "
            "margin-top: 22px; padding-top: 8px; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px; top: "
            "-2px; "
            "color: #1E3A8A; font-weight: bold; }"
            "QRadioButton, QCheckBox { background: transparent; min-height: 25px; margin-left: 8px; "
            "padding-left: 4px; spacing: 8px; }"
            "QRadioButton::indicator { width: 14px; height: 14px; background: white; border: 1px solid "
            "#888888; "
            "border-radius: 7px; }"
            "QRadioButton::indicator:checked { border: 1px solid #888888; border-radius: 7px; "
            "background: qradialgradient(cx:0.5, cy:0.5, radius:0.4, fx:0.5, fy:0.5, stop:0 black, "
            "stop:0.5 black, stop:0.6 white, stop:1 white); image: none; }"
            "QCheckBox::indicator { width: 14px; height: 14px; background: white; border: 1px solid #888888; "
            "border-radius: 3px; }"
            "QCheckBox::indicator:checked { image: url(\"%1\"); }"
            "QSpinBox { background: white; color: black; border: 1px solid #A0A0A0; padding: 2px; "
            "min-width: 55px; }")
            .arg(tick));
}

QWidget *makeCardHeaderRow(const QString &title, const QString &icon, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("examDetailsCardHeaderRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("examDetailsCardHeader"));
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    label->setAlignment(Qt::AlignCenter);
    auto *iconLabel = new QLabel(icon, row);
    iconLabel->setObjectName(QStringLiteral("examDetailsCardHeaderIcon"));
    iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    layout->addWidget(iconLabel, 0);
    return row;
}

void refreshSettingsGroupBoxLayout(QGroupBox *box)
{
    if (!box)
        return;
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    box->setMaximumSize(16777215, 16777215);
    box->setMinimumSize(0, 0);
    if (QLayout *layout = box->layout()) {
        layout->setContentsMargins(12, 5, 5, 5);
        layout->setSpacing(6);
    }
}

QPushButton *makeSegment(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ExamDetailsWidget::ExamDetailsWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("examDetailsRoot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromLatin1(kPageStyle));
    buildLayout();
}

void ExamDetailsWidget::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 12, 32, 24);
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
    headerBalanceSpacer = new QWidget(headerRow);
    headerBalanceSpacer->setFixedWidth(0);
    headerLayout->addWidget(headerBalanceSpacer, 0);
    layout->addWidget(headerRow, 0);

    middleStack = new QStackedWidget(this);
    middleStack->setObjectName(QStringLiteral("examDetailsMiddleStack"));
    offlinePage = buildOfflineMiddlePage();
    onlinePage = buildOnlineMiddlePage();
    middleStack->addWidget(offlinePage);
    middleStack->addWidget(onlinePage);
    layout->addWidget(middleStack, 1);

    connect(backButton, &QPushButton::clicked, this, &ExamDetailsWidget::backToDashboardRequested);
    connect(offlineStartButton, &QPushButton::clicked, this, &ExamDetailsWidget::onStartTypingTestClicked);
    if (onlineStartButton)
        connect(onlineStartButton, &QPushButton::clicked, this, &ExamDetailsWidget::onStartTypingTestClicked);
    setExamMode(false);
}

QWidget *ExamDetailsWidget::buildOfflineMiddlePage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("examDetailsOfflinePage"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(16);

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

    auto *cardsRow = new QHBoxLayout();
    cardsRow->setSpacing(0);

    // 1: language.
    CardOuterWrapper language = makeCardOuterWrapper(page, QStringLiteral("wrapper_language"),
                                                     QSizePolicy::Fixed, QSizePolicy::Fixed);
    languageCardWrapper = language.wrapper;
    languageCard = new QFrame(language.wrapper);
    languageCard->setObjectName(QStringLiteral("card_language"));
    applyCardGreenStyle(languageCard);
    languageCard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    languageCard->setAttribute(Qt::WA_StyledBackground, true);
    auto *languageLayout = new QVBoxLayout(languageCard);
    languageLayout->setContentsMargins(15, 15, 15, 15);
    languageLayout->setSpacing(8);
    languageLayout->addWidget(
        makeCardHeaderRow(QStringLiteral("SELECT LANGUAGE"), QStringLiteral("🌐"), languageCard));
    languageLayout->addSpacing(8);
    auto *languageSegments = new QWidget(languageCard);
    languageSegments->setObjectName(QStringLiteral("examDetailsLanguageSegmentContainer"));
    auto *languageSegmentsLayout = new QHBoxLayout(languageSegments);
    languageSegmentsLayout->setContentsMargins(0, 0, 0, 0);
    languageSegmentsLayout->setSpacing(0);
    englishSegment = makeSegment(QStringLiteral("English"), QStringLiteral("examDetailsLanguageEnglish"),
                                 languageSegments);
    hindiSegment =
        makeSegment(QStringLiteral("Hindi"), QStringLiteral("examDetailsLanguageHindi"), languageSegments);
    languageSegmentsLayout->addWidget(englishSegment);
    languageSegmentsLayout->addWidget(hindiSegment);
    languageLayout->addWidget(languageSegments, 0, Qt::AlignHCenter);
    language.layout->addWidget(languageCard);
    languageCardBadge = makeFloatingCardBadge(QStringLiteral("1"), language.wrapper);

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
    auto *segmentContainer = new QWidget(settingsSection);
    segmentContainer->setObjectName(QStringLiteral("examDetailsSegmentContainer"));
    auto *segmentLayout = new QHBoxLayout(segmentContainer);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    examSettingsSegment = makeSegment(QStringLiteral("Exam Settings"),
                                      QStringLiteral("examDetailsSegmentExam"), segmentContainer);
    customSettingsSegment = makeSegment(QStringLiteral("Custom Settings"),
                                        QStringLiteral("examDetailsSegmentCustom"), segmentContainer);
    segmentLayout->addWidget(examSettingsSegment);
    segmentLayout->addWidget(customSettingsSegment);
    segmentRow->addWidget(segmentContainer, 0, Qt::AlignVCenter);
    segmentRow->addStretch(1);
    sectionLayout->addLayout(segmentRow);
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
    refreshEmbeddedCardsGeometry();

    cardsRow->addStretch(1);
    cardsRow->addWidget(languageCardWrapper, 0, Qt::AlignTop);
    cardsRow->addSpacing(12);
    cardsRow->addWidget(settingsCardWrapper, 1, Qt::AlignTop);
    cardsRow->addSpacing(12);
    cardsRow->addWidget(startCardWrapper, 0, Qt::AlignBottom);
    cardsRow->addStretch(1);
    pageLayout->addLayout(cardsRow, 0);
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

QWidget *ExamDetailsWidget::buildOnlineMiddlePage()
{
    auto *page = new QWidget();
    page->setObjectName(QStringLiteral("examDetailsOnlinePage"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(16);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(4, 0, 4, 0);

    OnlineLeaderboardWidgets w;
    auto makeLabel = [](QWidget *parent, const QString &name, const QString &text, const QString &style) {
        auto *label = new QLabel(parent);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setWordWrap(true);
        label->setStyleSheet(style);
        return label;
    };

    // Left: the student's profile, rank, goal and neighbour lines.
    auto *left = new QWidget(page);
    left->setObjectName(QStringLiteral("examDetailsOnlineLeftColumn"));
    left->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    left->setMinimumWidth(160);
    left->setMaximumWidth(240);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 27, 0, 0);
    leftLayout->setSpacing(10);
    w.nameLabel = onlineProfileNameLabel = makeLabel(
        left, QStringLiteral("examDetailsOnlineProfileName"), QStringLiteral("Name: Student (Guest)"),
        QStringLiteral("color: #2D2D2D; font-size: 11pt; font-weight: bold;"));
    w.rollLabel = onlineProfileRollLabel =
        makeLabel(left, QStringLiteral("examDetailsOnlineProfileRoll"), QStringLiteral("Roll No: Unassigned"),
                  QStringLiteral("color: #64748b; font-size: 10pt; font-weight: normal;"));
    w.rankLabel = onlineProfileRankLabel = makeLabel(
        left, QStringLiteral("examDetailsOnlineProfileRank"), QStringLiteral("Current Rank: \u2014"),
        QStringLiteral("color: #2563EB; font-size: 10.5pt; font-weight: bold;"));
    w.goalLabel =
        makeLabel(left, QStringLiteral("examDetailsOnlineRankGoal"), QString(),
                  QStringLiteral("color: #1D4ED8; font-size: 10.5pt; font-weight: bold;padding-bottom: "
                                 "4px; margin-bottom: 0px;"));
    w.goalLabel->setMinimumHeight(36);
    w.emptyStateLabel = makeLabel(
        left, QStringLiteral("examDetailsOnlineEmptyState"),
        QStringLiteral("No ranking data available yet. Please complete your first live test to unlock the "
                       "leaderboard and see your rank."),
        QStringLiteral(
            "color: #1E3A8A; background-color: #EFF6FF; border: 1px solid #93C5FD;border-radius: 8px; "
            "padding: 18px; font-size: 11pt; font-weight: bold;"));
    w.emptyStateLabel->setAlignment(Qt::AlignCenter);
    w.emptyStateLabel->hide();
    auto *scroll = new QScrollArea(left);
    scroll->setObjectName(QStringLiteral("examDetailsOnlineNeighborScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column is top-aligned in its row: keep room for a few neighbour lines.
    scroll->setMinimumHeight(160);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("examDetailsOnlineNeighborRows"));
    w.neighborRowsLayout = new QVBoxLayout(rows);
    w.neighborRowsLayout->setContentsMargins(0, 0, 0, 0);
    w.neighborRowsLayout->setSpacing(2);
    scroll->setWidget(rows);
    for (QWidget *widget : {static_cast<QWidget *>(w.nameLabel), static_cast<QWidget *>(w.rollLabel),
                            static_cast<QWidget *>(w.rankLabel), static_cast<QWidget *>(w.goalLabel),
                            static_cast<QWidget *>(w.emptyStateLabel)})
        leftLayout->addWidget(widget);
    leftLayout->addWidget(scroll, 1);

    // Middle: the Top Rankers table with the student's pinned row.
    auto *middle = new QWidget(page);
    middle->setObjectName(QStringLiteral("examDetailsOnlineMiddleColumn"));
    middle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(4, 27, 4, 0);
    middleLayout->setSpacing(6);
    w.titleLabel =
        makeLabel(middle, QStringLiteral("examDetailsOnlineLeaderboardTitle"), QStringLiteral("Top Rankers"),
                  QStringLiteral("color: #0f172a; padding-bottom: 2px;"));
    QFont titleFont = w.titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
    w.titleLabel->setFont(titleFont);
    middleLayout->addWidget(w.titleLabel);
    w.table = buildOnlineLeaderboardTable(middle);
    middleLayout->addWidget(w.table, 1);
    w.pinnedFrame = buildOnlinePinnedRow(middle, &w.pinnedCells);
    middleLayout->addWidget(w.pinnedFrame);

    // Right: exam, exercise and "Start Live Test".
    auto *right = new QWidget(page);
    right->setObjectName(QStringLiteral("examDetailsOnlineRightColumn"));
    right->setMaximumWidth(210);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 27, 0, 0);
    rightLayout->setSpacing(6);
    cmb_online_exam = buildOnlineExamCombo(right);
    cmb_online_exercise = buildOnlineExerciseCombo(right);
    onlineStartButton = buildOnlineStartButton(right);
    rightLayout->addWidget(new QLabel(QStringLiteral("SELECT EXAM"), right));
    rightLayout->addWidget(cmb_online_exam);
    rightLayout->addWidget(new QLabel(QStringLiteral("SELECT EXERCISE"), right));
    rightLayout->addWidget(cmb_online_exercise);
    rightLayout->addWidget(onlineStartButton);
    rightLayout->addStretch(1);
    w.examCombo = cmb_online_exam;

    onlineLeaderboard = new OnlineLeaderboard(this, w, [this] { return online_exam_mode; });
    onlineControls = new OnlineLiveTestControls(
        this, cmb_online_exam, cmb_online_exercise, onlineStartButton, onlineLeaderboard,
        {[this] { return online_exam_mode; }, [this] { return englishSelected; }});
    connect(onlineControls, &OnlineLiveTestControls::startTypingTestRequested, this,
            &ExamDetailsWidget::startTypingTestRequested);
    onlineControls->refreshOnlineExerciseList();

    row->addWidget(left, 2, Qt::AlignTop);
    row->addWidget(middle, 7);
    row->addWidget(right, 2, Qt::AlignTop);
    pageLayout->addLayout(row, 1);
    return page;
}

void ExamDetailsWidget::applyOfflineExamConfiguration()
{
    const OfflineExamConfig config = offlineExamConfigFor(offlineExamTitle.trimmed());
    applyRulesColumnContent(englishRulesFrame, QStringLiteral("English Typing (Exam Details)"),
                            config.english);
    applyRulesColumnContent(hindiRulesFrame, QStringLiteral("Hindi Typing (Exam Details)"), config.hindi);
}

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
    online_exam_mode = online;
    if (!middleStack)
        return;
    if (titleLabel)
        titleLabel->setText(
            online ? QStringLiteral("Online Live Test")
                   : (offlineExamTitle.isEmpty() ? QString::fromLatin1(kDefaultTitle) : offlineExamTitle));
    if (!online) {
        applyOfflineExamConfiguration();
        updateHeaderForExamMode();
        middleStack->setCurrentIndex(0);
        return;
    }
    updateHeaderForExamMode();
    middleStack->setCurrentIndex(1);
    refreshLocalOnlineIdentity();
    if (onlineLeaderboard && onlineLeaderboard->onlineRankingCacheValid() &&
        onlineLeaderboard->onlineRankingCacheMatchesSelectedExam())
        onlineLeaderboard->applyOnlineRankingData(onlineLeaderboard->onlineRankingCache());
    if (onlineControls)
        onlineControls->refreshOnlineExerciseList();
    if (onlineLeaderboard)
        onlineLeaderboard->fetchOnlineRanking();
}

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
    if (headerBalanceSpacer)
        headerBalanceSpacer->setFixedWidth(backButton->sizeHint().width());
}

void ExamDetailsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshEmbeddedCardsGeometry();
}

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

void ExamDetailsWidget::setExamSettingsMode(bool examSettings)
{
    examSettingsModeEnabled = examSettings;
    updateSettingsSegmentVisuals();
}

void ExamDetailsWidget::updateSettingsSegmentVisuals()
{
    if (!examSettingsSegment || !customSettingsSegment)
        return;
    examSettingsSegment->setStyleSheet(segmentStyle(examSettingsModeEnabled, true));
    customSettingsSegment->setStyleSheet(segmentStyle(!examSettingsModeEnabled, false));
}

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

QString ExamDetailsWidget::selectedLanguage() const
{
    return englishSelected ? QStringLiteral("english") : QStringLiteral("hindi");
}

QString ExamDetailsWidget::selectedOnlineExam() const
{
    return cmb_online_exam ? cmb_online_exam->currentText().trimmed() : QString();
}

QVariantMap ExamDetailsWidget::selectedOnlineExerciseData() const
{
    if (!cmb_online_exercise || cmb_online_exercise->currentIndex() < 0)
        return {};
    return cmb_online_exercise->currentData().toMap();
}

void ExamDetailsWidget::onEnglishSegmentClicked()
{
    if (englishSelected)
        return;
    englishSelected = true;
    updateLanguageSegmentVisuals();
    if (onlineControls)
        onlineControls->refreshOnlineExerciseList();
    emit languageSelectionChanged(QStringLiteral("english"));
}

void ExamDetailsWidget::onHindiSegmentClicked()
{
    if (!englishSelected)
        return;
    englishSelected = false;
    updateLanguageSegmentVisuals();
    if (onlineControls)
        onlineControls->refreshOnlineExerciseList();
    emit languageSelectionChanged(QStringLiteral("hindi"));
}

void ExamDetailsWidget::updateLanguageSegmentVisuals()
{
    if (englishSegment && hindiSegment) {
        englishSegment->setStyleSheet(segmentStyle(englishSelected, true));
        hindiSegment->setStyleSheet(segmentStyle(!englishSelected, false));
    }
    updateLanguageDetailHighlights();
}

void ExamDetailsWidget::updateLanguageDetailHighlights()
{
    if (!englishRulesFrame || !hindiRulesFrame)
        return;
    const QString framed = QStringLiteral("QFrame#%1 { background-color: #F3F4F6; border: 3px solid #10B981; "
                                          "border-radius: 6px; }");
    const QString plain =
        QStringLiteral("QFrame#%1 { background-color: #F3F4F6; border: 1px solid transparent; "
                       "border-radius: 6px; }");
    englishRulesFrame->setStyleSheet((englishSelected ? framed : plain).arg(englishRulesFrame->objectName()));
    hindiRulesFrame->setStyleSheet((englishSelected ? plain : framed).arg(hindiRulesFrame->objectName()));
}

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
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(8);
    backspace->setParent(settingsRow);
    highlight->setParent(settingsRow);
    scrollbar->setParent(column);
    wordLimit->setParent(column);
    for (QGroupBox *box : {backspace, highlight, scrollbar, wordLimit})
        refreshSettingsGroupBoxLayout(box);
    settingsRowLayout->addWidget(backspace, 1);
    settingsRowLayout->addWidget(highlight, 1);
    columnLayout->addWidget(scrollbar, 1);
    columnLayout->addWidget(wordLimit, 1);
    settingsRowLayout->addWidget(column, 1);
    for (QGroupBox *box : {backspace, highlight, scrollbar, wordLimit})
        box->show();
    settingsRow->show();
    refreshEmbeddedCardsGeometry();
}

void ExamDetailsWidget::refreshEmbeddedCardsGeometry()
{
    for (QGroupBox *box :
         {backspaceOptionsGroup, highlightOptionsGroup, scrollbarOptionsGroup, wordLimitGroup})
        refreshSettingsGroupBoxLayout(box);
    if (settingsRowLayout) {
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
    if (startCardBadge)
        startCardBadge->raise();
    updateGeometry();
}

void ExamDetailsWidget::applyOnlineRankingData(const QVariantMap &rankingData)
{
    if (onlineLeaderboard)
        onlineLeaderboard->applyOnlineRankingData(rankingData);
}

void ExamDetailsWidget::refreshLocalOnlineIdentity()
{
    if (!onlineProfileNameLabel || !onlineProfileRollLabel)
        return;
    onlineProfileNameLabel->setText(QStringLiteral("Name: %1").arg(onlineResolveDisplayProfileName()));
    OnlineStudentProfile profile;
    QString roll;
    if (onlineProfileLoad(&profile))
        roll = profile.roll_number.trimmed();
    if (roll.isEmpty()) {
        roll = onlineResolveDashboardRollNumber();
        if (roll.isEmpty())
            roll = QStringLiteral("Unassigned");
    }
    onlineProfileRollLabel->setText(QStringLiteral("Roll No: %1").arg(roll));
    if (onlineLeaderboard)
        onlineLeaderboard->applyLocalProfileToPinnedRow();
}
