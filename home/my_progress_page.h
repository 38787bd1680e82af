#pragma once

#include "home/typing_session_store.h"

#include <QDate>
#include <QPair>
#include <QVector>
#include <QWidget>

#include <functional>
#include <vector>

class PendingHistoryRetry;
class ProgressChartWidget;
class QPushButton;
struct OnlineStudentProfile;

// The range of a "days" filter ending on today: exactly that many calendar days.
QPair<QDate, QDate> progressRangeEndingOn(const QDate &today, int days);

// Whether the student's profile is incomplete: no name, the guest name, or no
// mobile number (or one that breaks onlineMobileNumberAccepted). The dashboard profile comes first, the
// online profile file (when it loads) fills what it leaves empty. The mobile is asked for only when the name
// does not already decide.
bool progressProfilePromptNeeded(const std::function<QString()> &dashboardName,
                                 const std::function<QString()> &dashboardMobile,
                                 const std::function<bool(OnlineStudentProfile *)> &loadProfileFile);

// The My Progress tab: a range of 7 to 365 days and the chart of its days,
// read from the history on the thread pool; only the newest load applies.
// While a load waits the chart says so, over the days an earlier load found
// when there are some; a load the history refused (busy, its lock blocked)
// leaves those days, with what stopped it said over them. Opening the tab
// also has the results kept beside the history added (PendingHistoryRetry);
// the range is read again after a try that added any (or found fewer
// waiting: another copy added them), and after every try while the last
// load was refused, so that the page follows the history by itself.
class MyProgressPage : public QWidget
{
    Q_OBJECT
public:
    using HistoryLoader = std::function<TypingHistoryRead(const QDate &from, const QDate &to)>;

    explicit MyProgressPage(QWidget *parent = nullptr);

    void onPageActivated();
    void applyFilter(int days);
    void setFilterButtonActive(int days);
    bool needsProfilePrompt() const;

    ProgressChartWidget *chartWidget() const { return chart; }
    int selectedDays() const { return currentDays; }
    const std::vector<QPushButton *> &rangeButtons() const { return filterButtons; }

    // Where loads read from; the history store unless a test puts another.
    static void setHistoryLoader(HistoryLoader loader);

    // The tries that add kept results, shared with the rest of the program
    // (the page makes its own until it is given these; not owned).
    void setPendingHistoryRetry(PendingHistoryRetry *retry);
    PendingHistoryRetry *pendingHistoryRetry() const { return pendingRetry; }

signals:
    // After a load was handed to the chart (a dropped, outrun load emits nothing).
    void historyApplied();

public slots:
    void onFilterClicked(int days);

private:
    ProgressChartWidget *chart = nullptr;
    int currentDays = 30;
    int loadGeneration = 0;
    std::vector<QPushButton *> filterButtons;
    std::vector<int> filterDays;
    PendingHistoryRetry *pendingRetry = nullptr;
    QObject *ownRetry = nullptr; // the page's own, until it is given one
    bool readRefused = false;    // the history refused the last load applied
    int keptSeen = -1;           // kept results the last try left
};
