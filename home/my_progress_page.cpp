/*
 * Shows the daily typing history for a chosen number of days and decides whether the student's
 * profile still has to be asked for. Choosing a range or opening the tab leads to applyFilter,
 * which numbers a load and starts it on the thread pool; its finished handler, back on the page's
 * thread, hands the result to the chart unless a newer load has begun. Whether the history refused
 * the read is kept in readRefused and passed to the retry object, whose tried signal can start the
 * next load. The profile check is a free function that takes its sources as callbacks.
 */
#include "home/my_progress_page.h"

#include "home/pending_history_retry.h"
#include "home/progress_chart_widget.h"
#include "online/online_profile_entry.h"
#include "online/online_profile_store.h"
#include "online/online_student_profile.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

struct DayFilter
{
    int days;
    const char *label;
};

const DayFilter kDayFilters[] = {{7, "7 Days"},   {30, "30 Days"},   {60, "60 Days"},
                                 {90, "90 Days"}, {180, "180 Days"}, {365, "365 Days"}};

QString filterButtonStyle(bool active)
{
    return active
               ? QStringLiteral("QPushButton { background-color: #33383D; color: #FFFFFF; font-weight: bold; "
                                "border: none; border-radius: 6px; padding: 5px 10px; font-size: 9pt;}"
                                "QPushButton:hover { background-color: #43484D; }")
               : QStringLiteral(
                     "QPushButton { background-color: #E5E7EB; color: #1F2937; font-weight: bold; "
                     "border: 1px solid #D1D5DB; border-radius: 6px; padding: 5px 10px; font-size: "
                     "9pt;}QPushButton:hover { background-color: #D1D5DB; }");
}

MyProgressPage::HistoryLoader &historyLoader()
{
    static MyProgressPage::HistoryLoader loader = &TypingSessionStore::readDailyAggregates;
    return loader;
}

bool isGuestDisplayName(const QString &name)
{
    return name.compare(QLatin1String(kDefaultDisplayProfileName), Qt::CaseInsensitive) == 0;
}

} // namespace

// Both ends count, hence the minus one: 7 days ending on 10 March start on 4 March.
QPair<QDate, QDate> progressRangeEndingOn(const QDate &today, int days)
{
    return {today.addDays(-(days - 1)), today};
}

bool progressProfilePromptNeeded(const std::function<QString()> &dashboardName,
                                 const std::function<QString()> &dashboardMobile,
                                 const std::function<bool(OnlineStudentProfile *)> &loadProfileFile)
{
    // The name and the mobile share one read of the profile file. A failed read is remembered too,
    // so it is not tried a second time for the mobile.
    bool fileTried = false;
    bool fileLoaded = false;
    OnlineStudentProfile file;
    auto fromFile = [&]() -> const OnlineStudentProfile * {
        if (!fileTried) {
            fileTried = true;
            fileLoaded = loadProfileFile(&file);
        }
        return fileLoaded ? &file : nullptr;
    };

    QString name = dashboardName().trimmed();
    if (name.isEmpty()) {
        if (const OnlineStudentProfile *profile = fromFile())
            name = profile->name.trimmed();
    }
    // The file is asked only for an empty dashboard name, so a guest name there prompts at once
    // even if the file holds a real one.
    if (name.isEmpty() || isGuestDisplayName(name))
        return true;
    QString mobile = dashboardMobile().trimmed();
    if (mobile.isEmpty()) {
        if (const OnlineStudentProfile *profile = fromFile())
            mobile = profile->mobile.trimmed();
    }
    // A stored number that breaks the rule is asked for again, to be corrected.
    return mobile.isEmpty() || !onlineMobileNumberAccepted(mobile);
}

// An empty loader puts the history store back. A load already started keeps the copy it was given.
void MyProgressPage::setHistoryLoader(HistoryLoader loader)
{
    historyLoader() = loader ? std::move(loader) : HistoryLoader(&TypingSessionStore::readDailyAggregates);
}

MyProgressPage::MyProgressPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashContentLeft"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);

    auto *title = new QLabel(QStringLiteral("My Progress"), this);
    title->setObjectName(QStringLiteral("myProgressTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *rangeLabel = new QLabel(QStringLiteral("Time Range:"), this);
    rangeLabel->setStyleSheet(QStringLiteral("color: #374151; font-weight: bold; font-size: 9pt;"));
    row->addWidget(rangeLabel);
    for (const DayFilter &filter : kDayFilters) {
        auto *button = new QPushButton(QLatin1String(filter.label), this);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(28);
        filterButtons.push_back(button);
        filterDays.push_back(filter.days);
        const int days = filter.days;
        connect(button, &QPushButton::clicked, this, [this, days] {
            setFilterButtonActive(days);
            applyFilter(days);
        });
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);

    chart = new ProgressChartWidget(this);
    layout->addWidget(chart, 1);

    // This first load starts before there is a retry object. Its finished handler runs from the
    // event loop, after the constructor, and by then pendingRetry is set.
    setFilterButtonActive(30);
    applyFilter(30);
    auto *retry = new PendingHistoryRetry(this);
    setPendingHistoryRetry(retry);
    // Set only after the call above, which deletes whatever ownRetry points to; set earlier, the
    // new object would be deleted as soon as it was handed over.
    ownRetry = retry;
}

// Null leaves the page without retries. An object given from outside must stay alive until it is
// replaced here, as the page keeps a plain pointer to it.
void MyProgressPage::setPendingHistoryRetry(PendingHistoryRetry *retry)
{
    // An object the page does not own lives on after the swap; without this its tries would still
    // reload the page.
    if (pendingRetry)
        disconnect(pendingRetry, nullptr, this, nullptr);
    delete ownRetry;
    ownRetry = nullptr;
    pendingRetry = retry;
    if (!pendingRetry)
        return;
    pendingRetry->setReadRefused(readRefused);
    // Results added meanwhile, and the history free again, are shown
    // without the tab being opened again.
    connect(pendingRetry, &PendingHistoryRetry::tried, this, [this](const TypingHistoryPending &outcome) {
        // keptSeen is -1 until the first try, so that one has nothing to compare with. Later, 5
        // seen before and 3 left now with none added here means that two were added elsewhere, and
        // the range is read again.
        const bool addedElsewhere = keptSeen >= 0 && outcome.left < keptSeen;
        keptSeen = outcome.left;
        if (outcome.added > 0 || addedElsewhere || readRefused)
            applyFilter(currentDays);
    });
}

void MyProgressPage::onPageActivated()
{
    if (pendingRetry)
        pendingRetry->tryNow();
    applyFilter(currentDays);
}

void MyProgressPage::onFilterClicked(int days)
{
    setFilterButtonActive(days);
    applyFilter(days);
}

// Relies on filterButtons and filterDays being filled in step, one entry each per filter. It
// starts no load; callers follow it with applyFilter.
void MyProgressPage::setFilterButtonActive(int days)
{
    currentDays = days;
    for (size_t i = 0; i < filterButtons.size(); ++i)
        filterButtons[i]->setStyleSheet(filterButtonStyle(filterDays[i] == days));
}

void MyProgressPage::applyFilter(int days)
{
    currentDays = days;
    // Clicking 30 and then 90 days may start loads 4 and 5; if 4 finishes last, its number no
    // longer matches and its days are dropped.
    const int generation = ++loadGeneration;
    // The range ends on today's date in UTC, which near midnight can differ from the local one.
    const QPair<QDate, QDate> range = progressRangeEndingOn(QDateTime::currentDateTimeUtc().date(), days);

    chart->setWaiting(true);
    auto *watcher = new QFutureWatcher<TypingHistoryRead>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        const TypingHistoryRead result = watcher->result();
        // Comes before the check for an outrun load, so that dropped loads free their watcher too.
        // It is deferred because the watcher is still sending its signal.
        watcher->deleteLater();
        if (generation != loadGeneration || !chart)
            return;
        // Days an earlier load found stay while the history refuses the
        // read: what stopped it is said over them, and it is read again.
        readRefused = result.busy || result.lockBlocked;
        if (!readRefused || chart->points().isEmpty())
            chart->setDailyPoints(result.days);
        chart->setHistoryState(result);
        if (pendingRetry)
            pendingRetry->setReadRefused(readRefused);
        emit historyApplied();
    });
    // The worker gets its own copies of the loader and dates, so it touches neither the page nor
    // the shared loader. The future is set after the connect above, so that its finish cannot be
    // missed.
    const HistoryLoader loader = historyLoader();
    const QDate from = range.first;
    const QDate to = range.second;
    watcher->setFuture(QtConcurrent::run([loader, from, to] { return loader(from, to); }));
}

bool MyProgressPage::needsProfilePrompt() const
{
    return progressProfilePromptNeeded(&onlineLoadDashboardProfileName, &onlineLoadDashboardProfileMobile,
                                       &onlineProfileLoad);
}
