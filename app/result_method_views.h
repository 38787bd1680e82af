#pragma once

#include "engine/hybrid_ssot_metrics.h"

#include <QString>
#include <QVector>

// The figures of result methods 2 to 5, computed from the counters of one
// result and the elapsed time. Method 1 is the engine's Method1ResultView.
// Every builder is a pure function and never fails.

// Method 2 ("RSSB LDC"): words separated by spaces; right words give marks.
struct Method2ResultView
{
    double total_typed_words = 0;
    double right_words = 0;
    double wrong_words = 0;
    double extra_words = 0;
    double missed_words = 0;
    double wrong_plus_extra_words = 0;
    double gross_wpm = 0;
    double net_wpm = 0;
    double accuracy_percent = 0;
    double marks = 0;
    double error_percent = 0;
};

// Method 3 ("DSSSB"): five strokes a word, every mistake costs two words.
struct Method3ResultView
{
    double total_strokes = 0;
    double total_errors = 0;
    double gross_words = 0;
    double gross_wpm = 0;
    double total_penalty = 0;
    double net_words = 0;
    double net_wpm = 0;
    double accuracy_percent = 0;
    double error_percent = 0;
    // The minutes the speeds were worked out with (at least 0.01), unrounded:
    // the sheet's and the guide's sums divide by them.
    double time_minutes = 0;
};

// Method 4 ("RAJ HC STENO/LDC/SA"): net strokes per hour give the marks.
struct Method4ResultView
{
    double full_mistakes = 0;
    double half_mistakes = 0;
    double gross_errors = 0;
    double error_strokes = 0;
    double total_strokes = 0;
    double net_strokes = 0;
    double gross_wpm = 0;
    double net_wpm = 0;
    double accuracy_percent = 0;
    double error_percent = 0;
    double net_dph = 0;
    double marks_out_of_25 = 0;
    double marks_out_of_50 = 0;
};

// Method 5 ("DP HCM"): tentative speed minus mistakes, marks by speed band.
struct Method5ResultView
{
    double gross_wpm = 0;
    int total_mistakes = 0;
    double net_wpm = 0;
    double accuracy_percent = 0;
    double error_percent = 0;
    int marks_out_of_25 = 0;
    QString status = QStringLiteral("Qualified");
};

// DSSSB qualifies from this net speed on.
inline constexpr double kMethod3QualifyingNetWpm = 35.0;

// A DP HCM marks band: from its lowest English speed (whole words a minute)
// up to the next band's.
struct Method5Band
{
    int lowest_english_wpm;
    int marks;
};
// The bands from the lowest; a speed below the first is "Disqualified".
const QVector<Method5Band> &method5_bands();
// The Hindi bands lie this many words a minute lower.
inline constexpr int kMethod5HindiBandShift = 5;
// The lowest speed of a band in the language.
int method5_band_lowest_wpm(const Method5Band &band, bool hindi);

Method2ResultView build_method2_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds,
                                            bool hindi);
Method3ResultView build_method3_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds);
Method4ResultView build_method4_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds);
Method5ResultView build_method5_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds,
                                            bool hindi);

// Marks per right word of method 2: 25 marks for 400 Hindi or 500 English words.
double method2_marks_per_right_word(bool hindi);
int method2_required_words(bool hindi);
bool method3_is_qualified(const Method3ResultView &view);
