#pragma once

#include "app/result_method_views.h"
#include "engine/hybrid_ssot_metrics.h"

#include <QHash>
#include <QString>
#include <QVariant>

class QWidget;

// The five method sheets of the result dashboard, one per result-method tab
// ("SSC", "RSSB LDC", "DSSSB", "RAJ HC STENO/LDC/SA", "DP HCM"). Each reads
// only "test_duration" and "time_taken" of the dashboard's working copy; its
// figures come from the counters and the elapsed seconds. The page has no
// parent until the dashboard adds it as a tab.

QWidget *build_method1_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &language, int backspaces);
QWidget *build_method2_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &language, int backspaces);
QWidget *build_method3_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &language, int backspaces);
QWidget *build_method4_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &language, int backspaces);
QWidget *build_method5_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &language, int backspaces);

// The method-3 "Result=" cell: "Qualified" on light green when the view
// qualifies, else "Not-Qualified" on pink.
QString method3_qualification_label_html(const Method3ResultView &view);
