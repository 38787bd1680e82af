#pragma once

#include "engine/records/result_dict.h"

#include <string>

// Figures are written rounded to two decimals, halves away from zero.
double scoring_round2(double value);

// The shortest time a result is computed over, in minutes: shorter or
// unusable times would give huge, infinite or NaN speeds.
inline constexpr double kMinimumScoringMinutes = 0.01;

// Minutes as every stage uses them (the evaluation, the scoring methods, the
// live session, the result sheets): at least kMinimumScoringMinutes, and that
// floor for a value that is not a finite number.
double scoring_minutes_at_least_hundredth(double minutes);
// The same for a test's elapsed seconds.
double scoring_minutes_for_seconds(double elapsedSeconds);

// The key's value, 0 when the key is absent.
double dict_get_or_zero(const ResultDict &dict, const std::string &key);

// The eight base keys (speeds, accuracy, keystroke figures) from the error
// counters and the typed text, followed by the error counters themselves.
// The minutes are used as given; callers pass at least kMinimumScoringMinutes.
ResultDict build_result_dict_from_errors(const ErrorDict &errors, const std::string &typed, double minutes);

// The figures of the keystroke methods, result method 1 (SSC) and method 4
// (the Rajasthan High Court): five strokes make a word, a full mistake costs
// five strokes and a half mistake 2.5. Written with two decimals, each from
// the unrounded values; nothing is clamped (net strokes, speeds and accuracy
// go negative when the error strokes outweigh the typed ones).
struct Method1ResultView
{
    double full_mistakes = 0;
    double half_mistakes = 0;
    double gross_errors = 0;  // full + half / 2
    double error_strokes = 0; // 5 x gross errors
    double total_strokes = 0;
    double net_strokes = 0;          // total - error strokes
    double gross_speed_wpm = 0;      // total / 5 / minutes
    double net_speed_wpm = 0;        // net strokes / 5 / minutes
    double accuracy = 0;             // net / total in percent, 0 without strokes
    double error_percentage = 0;     // error strokes / total in percent, 0 without strokes
    double net_strokes_per_hour = 0; // net strokes / minutes x 60
};

// The same with method 4's marks: 20 marks per 8,000 net strokes an hour,
// rounded, then kept within 0 to 50; and the marks before rounding, which
// the marks out of 25 halve.
struct KeystrokeMethodFigures : Method1ResultView
{
    double marks_out_of_50 = 0;
    double unrounded_marks_out_of_50 = 0;
};

// The figures from the typed strokes, the full and half mistakes and the
// minutes (at least kMinimumScoringMinutes).
KeystrokeMethodFigures keystroke_method_figures(double strokes, double fullMistakes, double halfMistakes,
                                                double minutes);

// Keystroke-per-hour method: twelve method4_ keys derived from a dictionary
// that already holds the base keys.
ResultDict build_method4_result_dict(const ResultDict &dict, double minutes);
void merge_method4_result_into_dict(ResultDict *dict, double minutes);

// The minutes of a test's elapsed seconds as the DP HCM speeds and the
// uploaded duration take them: no time (0, negative or not a number) counts
// as one minute; any other time is used as it is, not raised to
// kMinimumScoringMinutes.
double scoring_minutes_or_one_for_seconds(double elapsedSeconds);
