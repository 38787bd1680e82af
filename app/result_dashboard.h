#pragma once

#include "app/online_result_exit_gate.h"
#include "engine/hybrid_ssot_metrics.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDialog;
class QWidget;

// The result-method tab names in tab order; they name scoring methods 1 to 5.
QStringList result_method_tab_names();

// What the result dashboard shows of one finished test.
struct ResultDashboardInput
{
    QHash<QString, QVariant> result; // the evaluation's result hash
    QList<QVariant> rows;            // its result rows
    double testDurationSeconds = 0;  // the configured duration
    double elapsedSeconds = 0;       // the time used
    QHash<QString, QVariant> sessionMeta;
    int backspaces = 0;
    HybridSsotMetrics metrics; // the test's figures (finished_test_metrics), which every sheet shows
    QString sessionLanguage;   // "english" or "hindi"
    QString preferredResultMethodTab;
    bool onlineLiveModuleActive = false;
    bool onlineLiveStartPending = false;
    // What the exit gate of an online live test does on the main window.
    OnlineExitGateActions onlineExitGateActions;
};

// The working copy every sheet and dialog reads: the result hash with
// "test_duration" and "time_taken" as minutes:seconds.
QHash<QString, QVariant> result_dashboard_working_copy(const QHash<QString, QVariant> &result,
                                                       double testDurationSeconds, double elapsedSeconds);

// Which tab opens: the first whose text equals the preferred one (exactly),
// else the first. When an online start is pending only the matching tabs are
// visible (visible gets one flag per tab) and the last match opens.
int choose_result_method_tab(const QStringList &tabTexts, const QString &preferred, bool onlineStartPending,
                             QList<bool> *visible);

// The reference words of the mistaken rows in row order, without repeats;
// correct, omitted and unreached rows give none.
QStringList collect_practice_mistake_words(const QList<QVariant> &rows);

// Replaces the practice drills that "Practice Mistakes" opens (tests put a
// recorder here); an empty flow restores the drills.
using PracticeMistakesFlow = std::function<void(QWidget *parent, const QStringList &words)>;
void set_result_practice_mistakes_flow(PracticeMistakesFlow flow);

// The dashboard dialog, built but not shown ("TypingTestResultDashboard").
// With sheetsOnScreenFirst only the current tab's sheet is built at once;
// each other sheet is built when its tab is first shown or in idle time
// after the dashboard's first paint. Otherwise every sheet is built here.
QDialog *create_result_dashboard(QWidget *parent, const ResultDashboardInput &input,
                                 bool sheetsOnScreenFirst = false);

// Shows the dashboard as the program does: modal, maximised (at that size
// from the start, show_result_dashboard_maximized), raised and active.
void show_result_dashboard(QDialog *dashboard, QWidget *parent);

// Builds, shows maximised and runs the dashboard; returns the dialog's result
// code when it closes. In an online live test the dashboard is locked behind
// the exit gate; enterOnlineModuleOnClose (may be null) tells whether the
// gate's unlock closed it.
int run_result_dashboard(QWidget *parent, const ResultDashboardInput &input,
                         bool *enterOnlineModuleOnClose = nullptr);
