// The online live-test page of the exam details page: the student's profile
// and ranking on the left, the Top Rankers table in the middle, the language,
// exam and exercise cards with "Start Live Test" on the right.
#include "online/exam_details_cards.h"
#include "online/exam_details_widget.h"
#include "online/online_leaderboard.h"
#include "online/online_live_test_controls.h"
#include "online/online_profile_avatar.h"
#include "online/online_profile_store.h"
#include "online/online_student_profile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSelectorMinimumWidth = 120;
// The profile and ranking column's width, when it stands beside the table.
constexpr int kOnlineLeftColumnLeast = 160;
constexpr int kOnlineLeftColumnMost = 240;
// How far a card's step badge reaches into the card from its top-left corner.
constexpr int kBadgeReach = 27;

QString onlineSelectorComboStyleSheet(const QString &objectName)
{
    QString arrow =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("icons/down_arrow.png"));
    arrow.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral(
               "QComboBox#%2 { background-color: #ffffff; color: #0f172a; border: 1px solid #10B981; "
               "border-radius: 5px; padding: 4px 24px 4px 6px; font-size: 10pt; font-weight: 600; "
               "min-height: 26px; min-width: %3px; }"
               "QComboBox#%2:hover { border: 1px solid #059669; }"
               "QComboBox#%2:focus { border: 2px solid #10B981; }"
               "QComboBox#%2::drop-down { subcontrol-origin: padding; subcontrol-position: top right; "
               "width: 22px; border-left: 1px solid #10B981; background-color: #ECFDF5; "
               "border-top-right-radius: 5px; border-bottom-right-radius: 5px; }"
               "QComboBox#%2::down-arrow { image: url(\"%1\"); width: 12px; height: 12px; }"
               "QComboBox#%2 QAbstractItemView { background-color: #ffffff; border: 1px solid #10B981; "
               "border-radius: 6px; selection-background-color: #10B981; selection-color: #ffffff; "
               "padding: 4px; font-size: 10pt; outline: 0; }"
               "QComboBox#%2 QAbstractItemView::item { min-height: 28px; padding: 4px 8px; }"
               "QComboBox#%2 QAbstractItemView::item:hover { background-color: #ECFDF5; }")
        .arg(arrow, objectName, QString::number(kSelectorMinimumWidth));
}

// Every label here may show a text the service sent, typed by another student.
QLabel *makePlainLabel(QWidget *parent, const QString &name, const QString &text, const QString &style)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// The green card inside a wrapper, with its step badge.
QFrame *makeGreenCard(const CardOuterWrapper &outer, const QString &name, QSizePolicy::Policy vertical)
{
    auto *card = new QFrame(outer.wrapper);
    card->setObjectName(name);
    applyCardGreenStyle(card);
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setSizePolicy(QSizePolicy::Preferred, vertical);
    return card;
}

// Cards 4 and 5: a compact title over one selector combo box.
QWidget *makeSelectorCard(QWidget *parent, const QString &wrapperName, const QString &cardName,
                          const QString &title, const QString &badgeText, QComboBox *combo)
{
    const CardOuterWrapper outer =
        makeCardOuterWrapper(parent, wrapperName, QSizePolicy::Preferred, QSizePolicy::Fixed);
    QFrame *card = makeGreenCard(outer, cardName, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(makeOnlineSelectorCardHeader(title, card));
    layout->addSpacing(2);
    combo->setParent(card);
    combo->setStyleSheet(onlineSelectorComboStyleSheet(combo->objectName()));
    combo->view()->setTextElideMode(Qt::ElideRight);
    layout->addWidget(combo);
    outer.layout->addWidget(card);
    makeFloatingCardBadge(badgeText, outer.wrapper)->setFixedSize(54, 54);
    return outer.wrapper;
}

QString loadedProfileRoll()
{
    OnlineStudentProfile profile;
    return onlineProfileLoad(&profile) ? profile.roll_number.trimmed() : QString();
}

} // namespace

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
    QWidget *left = buildOnlineLeftColumn(page, &w);
    QWidget *middle = buildOnlineMiddleColumn(page, &w);
    QWidget *right = buildOnlineRightColumn(page);
    w.examCombo = cmb_online_exam;

    onlineLeaderboard = new OnlineLeaderboard(this, w, [this] { return online_exam_mode; });
    updateLanguageSegmentVisuals();
    // Connects the exam change only now that the exams are in the selector.
    onlineControls = new OnlineLiveTestControls(
        this, cmb_online_exam, cmb_online_exercise, onlineStartButton, onlineLeaderboard,
        {[this] { return online_exam_mode; }, [this] { return englishSelected; }});
    connect(onlineControls, &OnlineLiveTestControls::startTypingTestRequested, this,
            &ExamDetailsWidget::startTypingTestRequested);
    onlineControls->refreshOnlineExerciseList();

    // The row takes the page's whole height and the left column all of the
    // row's: at 1366x768 a centred row with a top-aligned column left the
    // neighbour lines (the student's own among them) cut off under blank space.
    row->addWidget(left, 2);
    row->addWidget(middle, 7);
    row->addWidget(right, 2, Qt::AlignTop);
    pageLayout->addLayout(row, 1);
    onlineRow = row;
    onlineLeftColumn = left;
    onlineRightColumn = right;
    onlineMiddleLayout = qobject_cast<QVBoxLayout *>(middle->layout());
    onlineLeaderboardTable = w.table;
    left->installEventFilter(this);
    return page;
}

void ExamDetailsWidget::fitOnlinePageToWidth()
{
    if (!onlineRow || !onlineLeftColumn || !onlineMiddleLayout || !onlineLeaderboardTable || !layout())
        return;
    // The table's column keeps its headers whole, and the profile and
    // ranking cards their texts (the roll number among them). Beside the
    // table the selectors take a column of their own; where the page has no
    // room for three columns (a 1024 px screen), they stand two by two above
    // the table and the page's side margins narrow; narrower still (900 px),
    // the cards stand side by side beside them and the table takes the
    // whole width.
    const QMargins middle = onlineMiddleLayout->contentsMargins();
    const int tableColumn =
        middle.left() + middle.right() + onlineLeaderboardLeastWidth(onlineLeaderboardTable);
    onlineMiddleLayout->parentWidget()->setMinimumWidth(tableColumn);
    int cardsLeast = 0;
    QLayout *cards = onlineLeftColumn->layout();
    for (int i = 0; i < cards->count(); ++i)
        if (QWidget *card = cards->itemAt(i)->widget())
            cardsLeast = qMax(cardsLeast, card->minimumSizeHint().width());
    const int leftLeast = qBound(kOnlineLeftColumnLeast, cardsLeast, kOnlineLeftColumnMost);
    const QMargins row = onlineRow->contentsMargins();
    const int besideTable = row.left() + row.right() + leftLeast + onlineRow->spacing() + tableColumn;
    OnlinePageArrangement arrangement = OnlineCardsAbove;
    if (width() - 2 * kPageSideMargin >= besideTable + onlineRow->spacing() + onlineRightColumnWidth)
        arrangement = OnlineSelectorsBeside;
    else if (width() - 2 * kNarrowPageSideMargin >= besideTable)
        arrangement = OnlineSelectorsAbove;
    QMargins page = layout()->contentsMargins();
    page.setLeft(arrangement == OnlineSelectorsBeside ? kPageSideMargin : kNarrowPageSideMargin);
    page.setRight(page.left());
    layout()->setContentsMargins(page);
    // In a column of its own the row's stretch would squeeze it below its
    // cards; side by side above the table the profile card keeps to what it
    // needs and the ranking card's lines take the rest.
    if (arrangement != OnlineCardsAbove)
        onlineLeftColumn->setMinimumWidth(leftLeast);
    if (QWidget *profile = cards->itemAt(0)->widget())
        profile->setMaximumWidth(arrangement == OnlineCardsAbove ? profile->minimumSizeHint().width()
                                                                 : kOnlineLeftColumnMost);
    if (arrangement != onlineArrangement)
        arrangeOnlinePage(arrangement);
}

void ExamDetailsWidget::arrangeOnlinePage(OnlinePageArrangement arrangement)
{
    onlineArrangement = arrangement;
    for (QWidget *column : {onlineLeftColumn, onlineRightColumn}) {
        onlineRow->removeWidget(column);
        onlineTopBand->removeWidget(column);
    }
    const bool selectorsAbove = arrangement != OnlineSelectorsBeside;
    for (QBoxLayout *pair : onlineSelectorPairs)
        pair->setDirection(selectorsAbove ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (selectorsAbove) {
        onlineRightColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        // Beside the cards the selectors keep their titles on one line.
        onlineRightColumn->layout()->invalidate();
        onlineRightColumn->setMinimumWidth(
            arrangement == OnlineCardsAbove ? onlineRightColumn->sizeHint().width() : 0);
    } else {
        onlineRightColumn->setFixedWidth(onlineRightColumnWidth);
    }
    auto *cards = static_cast<QBoxLayout *>(onlineLeftColumn->layout());
    if (arrangement == OnlineCardsAbove) {
        cards->setDirection(QBoxLayout::LeftToRight);
        onlineLeftColumn->setMinimumWidth(0);
        onlineLeftColumn->setMaximumWidth(QWIDGETSIZE_MAX);
        onlineTopBand->insertWidget(0, onlineLeftColumn, 0, Qt::AlignTop);
    } else {
        cards->setDirection(QBoxLayout::TopToBottom);
        onlineLeftColumn->setMaximumWidth(kOnlineLeftColumnMost);
        onlineRow->insertWidget(0, onlineLeftColumn, 2);
    }
    if (selectorsAbove)
        onlineTopBand->insertWidget(onlineTopBand->count() - 1, onlineRightColumn, 0, Qt::AlignTop);
    else
        onlineRow->addWidget(onlineRightColumn, 2, Qt::AlignTop);
}

bool ExamDetailsWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A new roll number or name may ask the cards for more room.
    if (watched == onlineLeftColumn && event->type() == QEvent::LayoutRequest)
        fitOnlinePageToWidth();
    return QWidget::eventFilter(watched, event);
}

QWidget *ExamDetailsWidget::buildOnlineLeftColumn(QWidget *page, OnlineLeaderboardWidgets *w)
{
    auto *left = new QWidget(page);
    left->setObjectName(QStringLiteral("examDetailsOnlineLeftColumn"));
    left->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    left->setMinimumWidth(kOnlineLeftColumnLeast);
    left->setMaximumWidth(kOnlineLeftColumnMost);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 27, 0, 0);
    leftLayout->setSpacing(10);
    leftLayout->setAlignment(Qt::AlignLeft);

    // Card 1: the student's picture, name, roll number and rank.
    const CardOuterWrapper profile = makeCardOuterWrapper(left, QStringLiteral("wrapper_online_profile"),
                                                          QSizePolicy::Preferred, QSizePolicy::Minimum);
    QFrame *profileCard = makeGreenCard(profile, QStringLiteral("card_online_profile"), QSizePolicy::Minimum);
    profileCard->setMaximumWidth(213);
    auto *profileLayout = new QVBoxLayout(profileCard);
    profileLayout->setContentsMargins(10, 10, 10, 10);
    profileLayout->setSpacing(8);
    QWidget *header = makeCardHeaderRow(QStringLiteral("YOUR PROFILE"), QStringLiteral("👤"), profileCard);
    header->findChild<QLabel *>(QStringLiteral("examDetailsCardHeaderIcon"))->hide();
    // The title stands in the badge's row: centred, it keeps clear of it
    // however narrow the card.
    header->layout()->setContentsMargins(kBadgeReach - 10, 0, kBadgeReach - 10, 0);
    profileLayout->addWidget(header);
    auto *body = new QWidget(profileCard);
    body->setObjectName(QStringLiteral("examDetailsOnlineProfileBody"));
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(8);
    onlineAvatarLabel = makeOnlineProfileAvatar(
        findOnlineProfileAvatarPicture(
            QStringLiteral("profile"),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("icons/profile.png"))),
        body);
    bodyLayout->addWidget(onlineAvatarLabel, 0, Qt::AlignTop);
    auto *textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, 2, 0, 2);
    textColumn->setSpacing(4);
    w->nameLabel = onlineProfileNameLabel = makePlainLabel(
        body, QStringLiteral("examDetailsOnlineProfileName"), QStringLiteral("Name: Student (Guest)"),
        QStringLiteral("color: #2D2D2D; font-size: 11pt; font-weight: bold;"));
    w->rollLabel = onlineProfileRollLabel = makePlainLabel(
        body, QStringLiteral("examDetailsOnlineProfileRoll"), QStringLiteral("Roll No: Unassigned"),
        QStringLiteral("color: #64748b; font-size: 10pt; font-weight: normal;"));
    w->rankLabel = onlineProfileRankLabel = makePlainLabel(
        body, QStringLiteral("examDetailsOnlineProfileRank"), QStringLiteral("Current Rank: \u2014"),
        QStringLiteral("color: #2563EB; font-size: 10.5pt; font-weight: bold;"));
    textColumn->addWidget(onlineProfileNameLabel);
    textColumn->addWidget(onlineProfileRollLabel);
    textColumn->addWidget(onlineProfileRankLabel);
    textColumn->addStretch(1);
    bodyLayout->addLayout(textColumn, 1);
    profileLayout->addWidget(body);
    profile.layout->addWidget(profileCard);
    makeFloatingCardBadge(QStringLiteral("1"), profile.wrapper);
    profile.wrapper->setMaximumWidth(kOnlineLeftColumnMost);

    // Card 2: the goal, the notice before a first attempt and the neighbour lines.
    const CardOuterWrapper ranking = makeCardOuterWrapper(left, QStringLiteral("wrapper_online_ranking"),
                                                          QSizePolicy::Preferred, QSizePolicy::Expanding);
    QFrame *rankingCard =
        makeGreenCard(ranking, QStringLiteral("rankContainerFrame"), QSizePolicy::Expanding);
    rankingCard->setMaximumWidth(213);
    auto *rankingLayout = new QVBoxLayout(rankingCard);
    // The goal line starts below the badge on the card's corner.
    rankingLayout->setContentsMargins(10, kBadgeReach, 10, 10);
    rankingLayout->setSpacing(4);
    w->goalLabel = makePlainLabel(rankingCard, QStringLiteral("examDetailsOnlineRankGoal"), QString(),
                                  QStringLiteral("color: #1D4ED8; font-size: 10.5pt; font-weight: "
                                                 "bold;padding-bottom: 4px; margin-bottom: 0px;"));
    w->goalLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    w->goalLabel->setMinimumHeight(36);
    w->goalLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    rankingLayout->addWidget(w->goalLabel);
    w->emptyStateLabel = makePlainLabel(
        rankingCard, QStringLiteral("examDetailsOnlineEmptyState"),
        QStringLiteral("No ranking data available yet. Please complete your first live test to unlock the "
                       "leaderboard and see your rank."),
        QStringLiteral("color: #1E3A8A; background-color: #EFF6FF; border: 1px solid #93C5FD;border-radius: "
                       "8px; padding: 18px; font-size: 11pt; font-weight: bold;"));
    w->emptyStateLabel->setAlignment(Qt::AlignCenter);
    w->emptyStateLabel->hide();
    rankingLayout->addWidget(w->emptyStateLabel, 0, Qt::AlignVCenter);
    auto *scroll = new QScrollArea(rankingCard);
    scroll->setObjectName(QStringLiteral("examDetailsOnlineNeighborScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; border: none; }QScrollArea > "
                       "QWidget > QWidget { background: transparent; }"));
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("examDetailsOnlineNeighborRows"));
    rows->setStyleSheet(QStringLiteral("background: transparent;"));
    w->neighborRowsLayout = new QVBoxLayout(rows);
    w->neighborRowsLayout->setContentsMargins(0, 0, 0, 0);
    w->neighborRowsLayout->setSpacing(2);
    scroll->setWidget(rows);
    rankingLayout->addWidget(scroll, 1);
    ranking.layout->setSizeConstraint(QLayout::SetNoConstraint);
    ranking.layout->addWidget(rankingCard, 1);
    makeFloatingCardBadge(QStringLiteral("2"), ranking.wrapper);
    ranking.wrapper->setMaximumWidth(kOnlineLeftColumnMost);

    leftLayout->addWidget(profile.wrapper, 0, Qt::AlignLeft | Qt::AlignTop);
    leftLayout->addWidget(ranking.wrapper, 1);
    return left;
}

QWidget *ExamDetailsWidget::buildOnlineMiddleColumn(QWidget *page, OnlineLeaderboardWidgets *w)
{
    auto *middle = new QWidget(page);
    middle->setObjectName(QStringLiteral("examDetailsOnlineMiddleColumn"));
    middle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    middle->setMinimumWidth(0);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(4, 27, 4, 0);
    middleLayout->setSpacing(6);
    // Empty, and so taking no room, while the selectors stand beside the table.
    onlineTopBand = new QHBoxLayout;
    onlineTopBand->setContentsMargins(0, 0, 0, 0);
    onlineTopBand->setSpacing(8);
    onlineTopBand->addStretch(1);
    middleLayout->addLayout(onlineTopBand);
    w->titleLabel =
        makePlainLabel(middle, QStringLiteral("examDetailsOnlineLeaderboardTitle"),
                       QStringLiteral("Top Rankers"), QStringLiteral("color: #0f172a; padding-bottom: 2px;"));
    QFont titleFont = w->titleLabel->font();
    titleFont.setWeight(QFont::Bold);
    titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
    w->titleLabel->setFont(titleFont);
    w->titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    w->titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    middleLayout->addWidget(w->titleLabel);
    w->table = buildOnlineLeaderboardTable(middle);
    middleLayout->addWidget(w->table, 1);
    w->pinnedFrame = buildOnlinePinnedRow(middle, &w->pinnedCells);
    middleLayout->addWidget(w->pinnedFrame);
    return middle;
}

QWidget *ExamDetailsWidget::buildOnlineRightColumn(QWidget *page)
{
    auto *right = new QWidget(page);
    right->setObjectName(QStringLiteral("examDetailsOnlineRightColumn"));
    right->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    right->setMinimumWidth(0);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 27, 0, 0);
    rightLayout->setSpacing(6);

    // Card 3: the language, one choice with the offline page's card.
    const LanguageSelectorCard language =
        makeLanguageSelectorCard(right, QStringLiteral("wrapper_online_language"), QStringLiteral("3"), true);
    onlineLanguageWrapper = language.wrapper;
    onlineEnglishSegment = language.englishButton;
    onlineHindiSegment = language.hindiButton;
    onlineLanguageBadge = language.badge;
    onlineLanguageWrapper->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(onlineEnglishSegment, &QPushButton::clicked, this, &ExamDetailsWidget::onEnglishSegmentClicked);
    connect(onlineHindiSegment, &QPushButton::clicked, this, &ExamDetailsWidget::onHindiSegmentClicked);

    // Cards 4 and 5: the exam and the exercise.
    cmb_online_exam = buildOnlineExamCombo(right);
    QWidget *examWrapper =
        makeSelectorCard(right, QStringLiteral("wrapper_online_exam"), QStringLiteral("card_online_exam"),
                         QStringLiteral("SELECT EXAM"), QStringLiteral("4"), cmb_online_exam);
    cmb_online_exercise = buildOnlineExerciseCombo(right);
    onlineExerciseWrapper = makeSelectorCard(
        right, QStringLiteral("wrapper_online_exercise"), QStringLiteral("card_online_exercise"),
        QStringLiteral("SELECT EXERCISE"), QStringLiteral("5"), cmb_online_exercise);

    auto *startHost = new QWidget(right);
    startHost->setObjectName(QStringLiteral("examDetailsOnlineStartButtonHost"));
    startHost->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *startLayout = new QVBoxLayout(startHost);
    startLayout->setContentsMargins(27, 0, 0, 0);
    startLayout->setSpacing(0);
    onlineStartButton = buildOnlineStartButton(startHost);
    startLayout->addWidget(onlineStartButton);

    // The selectors as wide as their own texts need (at least 171 pixels),
    // the cards no wider than they then are, the column as wide as a card
    // and its step badge.
    const int selector =
        qMax(171, qMax(onlineSelectorWidth(cmb_online_exam), onlineSelectorWidth(cmb_online_exercise)));
    for (QComboBox *combo : {cmb_online_exam, cmb_online_exercise})
        combo->setFixedWidth(selector);
    const int card = cmb_online_exam->parentWidget()->minimumSizeHint().width();
    for (QWidget *selectorCard : {static_cast<QWidget *>(language.card), cmb_online_exam->parentWidget(),
                                  cmb_online_exercise->parentWidget()})
        selectorCard->setMaximumWidth(card);
    for (QWidget *wrapper : {onlineLanguageWrapper, examWrapper, onlineExerciseWrapper})
        wrapper->setMaximumWidth(card + 27);
    // Fixed: the row's stretch would squeeze it below what the selectors need
    // (their style sheet's own minimum width is smaller).
    onlineRightColumnWidth = card + 27;
    right->setFixedWidth(onlineRightColumnWidth);

    // One above the other; two by two when they stand above the table
    // (fitOnlinePageToWidth).
    QWidget *const pairs[2][2] = {{onlineLanguageWrapper, examWrapper}, {onlineExerciseWrapper, startHost}};
    for (int i = 0; i < 2; ++i) {
        onlineSelectorPairs[i] = new QVBoxLayout;
        onlineSelectorPairs[i]->setContentsMargins(0, 0, 0, 0);
        onlineSelectorPairs[i]->setSpacing(rightLayout->spacing());
        for (QWidget *card : pairs[i])
            onlineSelectorPairs[i]->addWidget(card, 0, Qt::AlignBottom);
        rightLayout->addLayout(onlineSelectorPairs[i]);
    }
    rightLayout->addStretch(1);
    return right;
}

void ExamDetailsWidget::refreshLocalOnlineIdentity()
{
    if (!onlineProfileNameLabel || !onlineProfileRollLabel)
        return;
    onlineProfileNameLabel->setText(QStringLiteral("Name: %1").arg(onlineResolveDisplayProfileName()));
    QString roll = loadedProfileRoll();
    if (roll.isEmpty()) {
        roll = onlineResolveDashboardRollNumber();
        if (roll.isEmpty())
            roll = QStringLiteral("Unassigned");
    }
    onlineProfileRollLabel->setText(QStringLiteral("Roll No: %1").arg(roll));
    if (onlineLeaderboard)
        onlineLeaderboard->applyLocalProfileToPinnedRow();
}

void ExamDetailsWidget::refreshOnlineProfileDisplay()
{
    if (!online_exam_mode)
        return;
    if (onlineLeaderboard && onlineLeaderboard->onlineRankingCacheValid() &&
        onlineLeaderboard->onlineRankingCacheMatchesSelectedExam()) {
        onlineLeaderboard->applyOnlineRankingData(onlineLeaderboard->onlineRankingCache());
        return;
    }
    if (!onlineProfileNameLabel || !onlineProfileRollLabel || !onlineProfileRankLabel)
        return;
    // No ranking of the selected exam is at hand: the identity without a
    // rank, never the rank of the exam shown before.
    onlineProfileNameLabel->setText(QStringLiteral("Name: %1").arg(onlineResolveDisplayProfileName()));
    const QString roll = loadedProfileRoll();
    onlineProfileRollLabel->setText(
        QStringLiteral("Roll No: %1").arg(roll.isEmpty() ? QStringLiteral("Unassigned") : roll));
    onlineProfileRankLabel->setText(QStringLiteral("Current Rank: \u2014"));
    if (onlineLeaderboard)
        onlineLeaderboard->applyLocalProfileToPinnedRow();
}
