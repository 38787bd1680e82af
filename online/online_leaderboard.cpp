/*
 * Builds and fills the leaderboard of the selected exam: a table of top performers, a pinned row
 * and labels for the student, and lines for the neighbouring ranks. fetchOnlineRanking starts a
 * request whose reply goes to applyOnlineRankingData, which caches the map and fills the widgets
 * from it; a failure only refreshes the pinned row from the local profile. The cache belongs to
 * one exam, and forgetRankingForExamChange drops it together with a running request. The pinned
 * cells copy the table's column widths in a layout pass queued on the event loop.
 */
#include "online/online_leaderboard.h"

#include "online/online_profile_store.h"
#include "online/online_ranking_display.h"
#include "online/online_student_profile.h"
#include "online/online_sync_client.h"

#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kDash = QStringLiteral("\u2014");
constexpr int kMaxTableRows = 100;
constexpr int kPlaceholderRows = 5;

// Shared by the table's header, its items and the pinned cells, so that text lines up in all
// three; only column 1, the name, is left-aligned.
Qt::Alignment columnAlignment(int column)
{
    return column == 1 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
}

// Labels fed from the service never interpret their text.
void setPlainText(QLabel *label, const QString &text)
{
    if (!label)
        return;
    // A label's default format guesses from the text, so a name such as <b>x</b> would otherwise
    // be drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

// Empty both when the profile cannot be loaded and when its roll number is blank, so callers need
// just one test before their fallback.
QString loadedProfileRoll()
{
    OnlineStudentProfile profile;
    if (!onlineProfileLoad(&profile))
        return QString();
    return profile.roll_number.trimmed();
}

QString entryRoll(const QVariantMap &entry)
{
    return rankingEntryString(entry, {QStringLiteral("roll_number"), QStringLiteral("roll_no")});
}

} // namespace

// Starts without rows; fillTable adds them. The column order is a contract with columnAlignment,
// fillTable and the text arrays of the pinned row, so a column can only be moved in all of them
// together.
QTableWidget *buildOnlineLeaderboardTable(QWidget *parent)
{
    auto *table = new QTableWidget(0, 6, parent);
    table->setObjectName(QStringLiteral("examDetailsOnlineLeaderboardTable"));
    const QStringList headers = {QStringLiteral("Rank"),        QStringLiteral("Student Name"),
                                 QStringLiteral("Roll Number"), QStringLiteral("Gross Speed"),
                                 QStringLiteral("Accuracy"),    QStringLiteral("Net Speed (WPM)")};
    for (int i = 0; i < headers.size(); ++i) {
        auto *item = new QTableWidgetItem(headers.at(i));
        item->setTextAlignment(columnAlignment(i));
        table->setHorizontalHeaderItem(i, item);
    }
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setAlternatingRowColors(true);
    table->setShowGrid(true);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    table->setStyleSheet(QStringLiteral(
        "QTableWidget { background: #ffffff; border: 1px solid #93C5FD; border-radius: 6px; gridline-color: "
        "#dbeafe; }QHeaderView::section { background-color: #CBE2FF; color: #1E3A8A; font-weight: bold; "
        "border: none; padding: 4px; }"));
    QHeaderView *header = table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(40);
    // The name column takes the width the others leave over. With horizontal scrolling off, long
    // names are cut with an ellipsis.
    for (int i = 0; i < 6; ++i)
        header->setSectionResizeMode(i, i == 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    return table;
}

// Width at which the headers still fit, with room kept for a vertical scroll bar even while none
// is shown. Each column counts with the larger of its header's hint and the minimum section size:
// hints of 30 and 90 with a minimum of 40 add 40 and 90. Cell texts are not counted.
int onlineLeaderboardLeastWidth(const QTableWidget *table)
{
    const QHeaderView *header = table->horizontalHeader();
    int width = 2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i = 0; i < header->count(); ++i)
        width += qMax(header->sectionSizeHint(i), header->minimumSectionSize());
    return width;
}

QFrame *buildOnlinePinnedRow(QWidget *parent, std::array<QLabel *, 6> *cells)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("pinnedUserRowFrame"));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    frame->setMinimumHeight(40);
    // The rule names the frame's object because QLabel derives from QFrame: a bare QFrame selector
    // would also put the border around each cell. Renaming the object means changing the selector.
    frame->setStyleSheet(QStringLiteral(
        "QFrame#pinnedUserRowFrame { background-color: #d4edda; color: #155724; border: 1px solid #c3e6cb; "
        "border-radius: 4px; font-weight: bold; }"));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(2, 6, 2, 6);
    // No gap between cells, since table columns have none either.
    layout->setSpacing(0);
    const QString roll = onlineResolveDashboardRollNumber();
    // Until a ranking arrives the row shows the local name and roll number, with dashes for what
    // only the service can supply.
    const QString texts[6] = {kDash,
                              QStringLiteral("%1 (You)").arg(onlineResolveDisplayProfileName()),
                              roll == QLatin1String("Unassigned") ? kDash : roll,
                              kDash,
                              kDash,
                              kDash};
    for (int column = 0; column < 6; ++column) {
        auto *cell = new QLabel(frame);
        cell->setObjectName(QStringLiteral("examDetailsPinnedLeaderboardCell"));
        cell->setTextFormat(Qt::PlainText);
        cell->setText(texts[column]);
        cell->setWordWrap(true);
        cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        cell->setMinimumHeight(28);
        cell->setStyleSheet(
            QStringLiteral("background: transparent; color: #155724; font-weight: bold; font-size: 10pt;"));
        cell->setAlignment(columnAlignment(column));
        // The frame owns the labels; the caller's array merely points at them, so it must not be
        // used once the frame is gone.
        layout->addWidget(cell, column == 1 ? 1 : 0);
        (*cells)[column] = cell;
    }
    return frame;
}

QLabel *makeOnlineNeighborRankLabel(const QString &text, bool isYou, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (isYou) {
        label->setObjectName(QStringLiteral("examDetailsOnlineNeighborYou"));
        label->setStyleSheet(QStringLiteral("background-color: #d4edda; color: #155724; border-radius: "
                                            "5px;padding: 5px; font-weight: bold; font-size: 10.5pt;"));
    } else {
        label->setObjectName(QStringLiteral("examDetailsOnlineNeighborRow"));
        label->setStyleSheet(QStringLiteral("color: #334155; font-size: 10.5pt; padding: 4px 2px;"));
    }
    return label;
}

// Being a child of page, this object is deleted with it. Widgets in w may be null, which is why
// the methods test them before use.
OnlineLeaderboard::OnlineLeaderboard(QWidget *page, const OnlineLeaderboardWidgets &widgets,
                                     std::function<bool()> onlineMode)
    : QObject(page), page(page), w(widgets), onlineMode(std::move(onlineMode))
{
    // Every label here may receive a text typed by another student.
    for (QLabel *label : {w.nameLabel, w.rollLabel, w.rankLabel, w.goalLabel, w.titleLabel})
        if (label)
            label->setTextFormat(Qt::PlainText);
    for (QLabel *cell : w.pinnedCells)
        if (cell)
            cell->setTextFormat(Qt::PlainText);
    // A column changes width when new content arrives or the table is resized and the name column
    // stretches; either way the pinned cells have to follow.
    if (w.table)
        connect(w.table->horizontalHeader(), &QHeaderView::sectionResized, this,
                &OnlineLeaderboard::schedulePinnedRowLayout);
}

QString OnlineLeaderboard::selectedExam() const
{
    return w.examCombo ? w.examCombo->currentText().trimmed() : QString();
}

void OnlineLeaderboard::applyOnlineRankingData(const QVariantMap &rankingData)
{
    // An unset function would throw if called, hence the first test. The mode is asked again here
    // because it may have changed while the request was running.
    if (!onlineMode || !onlineMode())
        return;
    cache = rankingData;
    cacheValid = true;
    // A reply that names no exam is taken to belong to the one selected now.
    cacheExam = rankingData.value(QStringLiteral("exam_name")).toString().trimmed();
    if (cacheExam.isEmpty())
        cacheExam = selectedExam();

    const QVariantMap student = rankingStudentMap(rankingData);
    const int rank = rankingEntryRank(student);
    const bool attempted = studentHasRankingAttempt(student, rankingData);

    if (w.emptyStateLabel)
        w.emptyStateLabel->setVisible(!attempted);
    setPlainText(w.nameLabel, QStringLiteral("Name: %1").arg(resolveOnlineDisplayName(student)));
    // The reply's roll number wins over the stored profile's, and "Unassigned" appears only when
    // both are empty.
    QString roll = entryRoll(student);
    if (roll.isEmpty())
        roll = loadedProfileRoll();
    setPlainText(w.rollLabel,
                 QStringLiteral("Roll No: %1").arg(roll.isEmpty() ? QStringLiteral("Unassigned") : roll));
    setPlainText(w.rankLabel, rank >= 1 ? QStringLiteral("Current Rank: #%1").arg(rank)
                                        : QStringLiteral("Current Rank: %1").arg(kDash));
    const QVariantList neighbours = rankingData.value(QStringLiteral("neighboring_ranks")).toList();
    setPlainText(w.goalLabel, rankingGoalText(rank, attempted, neighbours));
    fillNeighbourLines(student, rank, attempted, neighbours);
    fillTable(attempted, rankingData.value(QStringLiteral("top_performers")).toList());
    fillPinnedRow(student, rank);
    updateOnlineLeaderboardTitle(rankingData);
    // The new texts may wrap onto more lines or widen columns, so the pinned row's widths and
    // height are worked out again.
    schedulePinnedRowLayout();
}

void OnlineLeaderboard::fillNeighbourLines(const QVariantMap &, int rank, bool attempted,
                                           const QVariantList &neighbours)
{
    if (!w.neighborRowsLayout)
        return;
    // takeAt() hands over the layout item but does not delete its widget, so both are disposed of
    // here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = w.neighborRowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Comes after the clearing, so lines of an earlier ranking do not remain for a student without
    // an attempt.
    if (!attempted)
        return;
    QWidget *host = w.neighborRowsLayout->parentWidget();
    for (const QVariant &element : neighbours) {
        // An element that is not a map converts to an empty one and is skipped.
        const QVariantMap entry = element.toMap();
        if (entry.isEmpty())
            continue;
        const bool isYou = rankingEntryIsYou(entry, rank);
        w.neighborRowsLayout->addWidget(
            makeOnlineNeighborRankLabel(formatNeighborLine(entry, isYou), isYou, host));
    }
}

void OnlineLeaderboard::fillTable(bool attempted, const QVariantList &performers)
{
    if (!w.table)
        return;
    // Dropping the rows also deletes their items, which the table has owned since setItem().
    w.table->setRowCount(0);
    auto put = [this](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(columnAlignment(column));
        w.table->setItem(row, column, item);
    };
    // Without an attempt the performers are not shown, even if the reply lists some; five rows of
    // "---" take their place.
    if (!attempted) {
        w.table->setRowCount(kPlaceholderRows);
        for (int row = 0; row < kPlaceholderRows; ++row)
            for (int column = 0; column < 6; ++column)
                put(row, column, QStringLiteral("---"));
        return;
    }
    // 250 performers give 100 rows, the first 100 in the reply's order, as nothing is sorted here.
    // An empty list leaves the table without rows.
    const int rows = qMin(performers.size(), kMaxTableRows);
    w.table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const QVariantMap entry = performers.at(row).toMap();
        const int rank = rankingEntryRank(entry);
        put(row, 0, rank > 0 ? QStringLiteral("#%1").arg(rank) : kDash);
        put(row, 1, rankingEntryName(entry));
        put(row, 2, entryRoll(entry));
        put(row, 3, formatRankingGrossSpeed(entry));
        put(row, 4, formatRankingAccuracy(entry));
        put(row, 5, formatRankingNetSpeed(entry));
    }
}

void OnlineLeaderboard::fillPinnedRow(const QVariantMap &student, int rank)
{
    QString roll = entryRoll(student);
    if (roll.isEmpty())
        roll = loadedProfileRoll();
    // Same order as the table's columns. A rank of 0 or less means there is none and shows as a
    // dash.
    const QString texts[6] = {rank > 0 ? QStringLiteral("#%1").arg(rank) : kDash,
                              QStringLiteral("%1 (You)").arg(resolveOnlineDisplayName(student)),
                              roll.isEmpty() ? QStringLiteral("Unassigned") : roll,
                              formatRankingGrossSpeed(student),
                              formatRankingAccuracy(student),
                              formatRankingNetSpeed(student)};
    for (int i = 0; i < 6; ++i)
        setPlainText(w.pinnedCells[i], texts[i]);
}

// Changes only the name and roll number, so the rank and speeds of an earlier ranking stay in view
// after a failed request.
void OnlineLeaderboard::applyLocalProfileToPinnedRow()
{
    if (!w.pinnedCells[1] || !w.pinnedCells[2])
        return;
    setPlainText(w.pinnedCells[1], QStringLiteral("%1 (You)").arg(onlineResolveDisplayProfileName()));
    // The stored profile comes first, then the dashboard's number. Unlike fillPinnedRow, this
    // shows a missing number as a dash instead of "Unassigned".
    QString roll = loadedProfileRoll();
    if (roll.isEmpty())
        roll = onlineResolveDashboardRollNumber();
    setPlainText(w.pinnedCells[2], roll.isEmpty() || roll == QLatin1String("Unassigned") ? kDash : roll);
    schedulePinnedRowLayout();
}

void OnlineLeaderboard::schedulePinnedRowLayout()
{
    // The zero timer runs after the current event has been handled, so widths changed by it can be
    // read. With page as the context, the call is dropped if the page is destroyed first. Several
    // queued passes do no more than repeat the same calculation from the current widths.
    QTimer::singleShot(0, page, [this] { sync_online_leaderboard_pinned_row_layout(); });
}

// Gives each pinned cell the width of its table column and all of them the height of the tallest.
// Call it through schedulePinnedRowLayout, because it reads widths that may not be final while the
// table is being filled.
void OnlineLeaderboard::sync_online_leaderboard_pinned_row_layout()
{
    if (!w.table || !w.pinnedFrame)
        return;
    const int n = qMin(w.table->columnCount(), 6);
    const int frameWidth = w.table->viewport()->width() + 2;
    if (n < 1) {
        w.pinnedFrame->setMinimumHeight(40);
    } else {
        std::array<int, 6> widths{};
        int total = 0;
        for (int i = 0; i < n; ++i)
            total += widths[i] = w.table->columnWidth(i);
        // The frame's border and its layout's margins take room the table's
        // columns do not have: the name column, which stretches, gives it up,
        // or the cells would overlap.
        const QMargins margins = w.pinnedFrame->layout()->contentsMargins();
        // With a viewport of 598 the frame gets 600; a border taking 2 and side margins of 2 each
        // leave 594. Columns adding up to 598 are then 4 too wide, and the name column shrinks by
        // 4.
        const int room = frameWidth - (w.pinnedFrame->width() - w.pinnedFrame->contentsRect().width()) -
                         margins.left() - margins.right();
        // Needs a second column to shrink, and stops at 0 because a width cannot be negative.
        if (n > 1 && total > room)
            widths[1] = qMax(0, widths[1] - (total - room));
        int height = 28;
        for (int i = 0; i < n; ++i) {
            QLabel *cell = w.pinnedCells[i];
            if (!cell)
                continue;
            const int width = widths[i];
            cell->setFixedWidth(width);
            cell->setAlignment(columnAlignment(i));
            cell->setWordWrap(true);
            // The cells wrap, so the height depends on the width just set; qMax keeps the width
            // asked about at 1 or more for a very narrow column.
            height = qMax(height, cell->heightForWidth(qMax(1, width - 4)));
        }
        // A second loop, since the greatest height is known only after each cell has been
        // measured.
        for (QLabel *cell : w.pinnedCells)
            if (cell)
                cell->setMinimumHeight(height);
        // The 12 matches the top and bottom margins of 6 set in buildOnlinePinnedRow: a single
        // line of 28 gives 40, the frame's initial minimum.
        w.pinnedFrame->setMinimumHeight(height + 12);
    }
    w.pinnedFrame->setFixedWidth(frameWidth);
}

void OnlineLeaderboard::updateOnlineLeaderboardTitle(const QVariantMap &rankingData)
{
    if (!w.titleLabel || !w.examCombo)
        return;
    // An empty map asks for the cached ranking, which is used only if it belongs to the selected
    // exam; otherwise both parts of the title stay "---".
    QVariantMap data = rankingData;
    if (data.isEmpty() && cacheValid && onlineRankingCacheMatchesSelectedExam())
        data = cache;
    QString examText = QStringLiteral("---");
    QString dateText = QStringLiteral("---");
    if (!data.isEmpty()) {
        const QVariantMap student = rankingStudentMap(data);
        if (studentHasRankingAttempt(student, data)) {
            const QString exam = selectedExam();
            if (!exam.isEmpty())
                examText = exam;
            // An unknown date leaves just the date part at "---"; the exam is still named.
            const QDateTime when = resolveStudentTestDateTime(student, data);
            if (when.isValid())
                dateText = when.toString(QStringLiteral("dd MMM yyyy, hh:mm AP"));
        }
    }
    setPlainText(w.titleLabel, onlineLeaderboardTitleText(examText, dateText));
}

// Ignores case, so "Typing Test" matches "typing test". If either name is empty there is nothing
// to compare, and a valid cache counts as a match.
bool OnlineLeaderboard::onlineRankingCacheMatchesSelectedExam() const
{
    if (!cacheValid)
        return false;
    const QString exam = selectedExam();
    const QString cached = cacheExam.trimmed();
    if (exam.isEmpty() || cached.isEmpty())
        return true;
    return exam.compare(cached, Qt::CaseInsensitive) == 0;
}

void OnlineLeaderboard::fetchOnlineRanking()
{
    if (!onlineMode || !onlineMode())
        return;
    const QString exam = selectedExam();
    // One request at a time: a call made while another is running is ignored. After a change of
    // exam, forgetRankingForExamChange must therefore run first, or the new exam is not fetched.
    if (exam.isEmpty() || onlineRankingClient)
        return;
    auto *client = new OnlineSyncClient(page);
    onlineRankingClient = client;
    connect(client, &OnlineSyncClient::rankingDataReceived, this, [this, client](const QVariantMap &map) {
        // Ignores a client that has been dropped or replaced. One given to deleteLater() lives
        // until the event loop deletes it and may still emit, and its ranking could belong to the
        // previous exam.
        if (onlineRankingClient != client)
            return;
        // Cleared before the data is applied, so that a new fetch is possible from then on.
        onlineRankingClient.clear();
        applyOnlineRankingData(map);
    });
    connect(client, &OnlineSyncClient::rankingSyncFailed, this, [this, client](const QString &error) {
        if (onlineRankingClient != client)
            return;
        // Allows another attempt; the cache is left as it was.
        onlineRankingClient.clear();
        qWarning() << "[ExamDetailsWidget] ranking fetch failed:" << error;
        applyLocalProfileToPinnedRow();
    });
    // Comes last, so that both handlers are connected before the client can emit anything.
    client->fetchDailyRanking(exam);
}

// Call this when the selected exam changes and before fetching again. It resets only the request
// and the cache; the widgets keep their contents until they are next filled.
void OnlineLeaderboard::forgetRankingForExamChange()
{
    if (onlineRankingClient) {
        // Deferred deletion lets a signal handler of the client that may be running finish first.
        // Clearing the pointer then makes the handlers in fetchOnlineRanking disregard this
        // client.
        onlineRankingClient->deleteLater();
        onlineRankingClient.clear();
    }
    cacheValid = false;
    cache.clear();
    cacheExam.clear();
}
