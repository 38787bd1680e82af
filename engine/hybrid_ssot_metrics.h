#pragma once

#include "engine/scoring/scoring_metrics.h"

#include <QList>
#include <QString>
#include <QVariant>

// Counters read back from the result rows for the method result sheets.
struct HybridSsotMetrics
{
    int typed_characters = 0; // UTF-16 units of the typed text
    int typed_rows = 0;       // equal pairs + differing pairs + added
    int full = 0;
    int half = 0;
    int equal_pairs = 0;
    int added = 0;
    int omitted = 0;
    int differing_pairs = 0;
    int counted_rows = 0;
};

HybridSsotMetrics extract_hybrid_ssot(const QList<QVariant> &rows, const QString &typedText);
// Result method 1 (Method1ResultView, scoring_metrics.h) from the counters.
Method1ResultView build_method1_result_view(const HybridSsotMetrics &metrics, double elapsedSeconds);
// Canonicalises both texts under the language's policy, evaluates them and
// builds the method 1 view; zeros when nothing was typed.
Method1ResultView evaluate_method1_ssc_session(const QString &reference, const QString &typed,
                                               double elapsedSeconds, const QString &language);
