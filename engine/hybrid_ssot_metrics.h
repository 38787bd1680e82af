#pragma once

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

// Result method 1: a full mistake costs five strokes, a half mistake 2.5.
struct Method1ResultView
{
    double full_mistakes = 0;
    double half_mistakes = 0;
    double gross_errors = 0;
    double error_strokes = 0;
    double total_strokes = 0;
    double net_strokes = 0;
    double gross_speed_wpm = 0;
    double net_speed_wpm = 0;
    double accuracy = 0;
    double error_percentage = 0;
    double net_strokes_per_hour = 0;
};

HybridSsotMetrics extract_hybrid_ssot(const QList<QVariant> &rows, const QString &typedText);
Method1ResultView build_method1_result_view(const HybridSsotMetrics &metrics, double elapsedSeconds);
// Canonicalises both texts under the language's policy, evaluates them and
// builds the method 1 view; zeros when nothing was typed.
Method1ResultView evaluate_method1_ssc_session(const QString &reference, const QString &typed,
                                               double elapsedSeconds, const QString &language);
