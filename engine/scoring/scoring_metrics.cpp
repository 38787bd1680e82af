/*
 * Holds the rounding and time rules the scoring methods share, and the keystroke-based figures.
 * The basic result dictionary is built from error keystrokes and typed length; the method4 step
 * then reads its totals back from that dictionary, so it has to run after they are stored. Speeds,
 * accuracy and marks are worked out from unrounded values and rounded only when stored.
 */
#include "engine/scoring/scoring_metrics.h"

#include <algorithm>
#include <cmath>

double scoring_round2(double value)
{
    // Halves round away from zero, for negative values as well.
    return std::round(value * 100.0) / 100.0;
}

double scoring_minutes_at_least_hundredth(double minutes)
{
    // NaN, infinity, zero and negative times all become the minimum, so callers can divide by the
    // result.
    return std::isfinite(minutes) && minutes >= kMinimumScoringMinutes ? minutes : kMinimumScoringMinutes;
}

double scoring_minutes_for_seconds(double elapsedSeconds)
{
    return scoring_minutes_at_least_hundredth(elapsedSeconds / 60.0);
}

double dict_get_or_zero(const ResultDict &dict, const std::string &key)
{
    // Looking up with find leaves the dictionary unchanged; a missing key reads the same as a
    // stored zero.
    const auto it = dict.find(key);
    return it == dict.end() ? 0.0 : it->second;
}

ResultDict build_result_dict_from_errors(const ErrorDict &errors, const std::string &typed, double minutes)
{
    const double total = static_cast<double>(typed.size());
    // A dictionary without these keys is a programming error: at() throws.
    const double errorKeystrokes = errors.at("full_error_keystrokes") + errors.at("half_error_keystrokes");
    // 500 typed bytes with 25 error keystrokes leave 475 net; over 5 minutes that is 20 gross and
    // 19 net words per minute at 95 percent accuracy. The minutes are divided by as given, so the
    // caller must pass a positive value.
    const double net = total - errorKeystrokes;

    ResultDict result;
    result["Gross_WPM"] = scoring_round2(total / minutes / 5.0);
    result["Net_WPM"] = scoring_round2(net / minutes / 5.0);
    result["Gross_KPM"] = scoring_round2(total / minutes);
    result["Net_KPM"] = scoring_round2(net / minutes);
    result["Accuracy_Percentage"] = total > 0 ? scoring_round2(net / total * 100.0) : 0.0;
    result["Total_Keystrokes"] = total;
    result["Net_Keystrokes"] = scoring_round2(net);
    result["Total_Error_Keystrokes"] = scoring_round2(errorKeystrokes);
    // The error entries are copied last, so one that shares a name with a figure above replaces
    // it.
    for (const auto &entry : errors)
        result[entry.first] = entry.second;
    return result;
}

KeystrokeMethodFigures keystroke_method_figures(double strokes, double fullMistakes, double halfMistakes,
                                                double minutes)
{
    const double m = scoring_minutes_at_least_hundredth(minutes);
    // Two half mistakes weigh as one full one, and each gross error costs five strokes. For 3000
    // strokes, 5 full and 10 half mistakes in 10 minutes: 10 gross errors, 2950 net strokes, 17700
    // net strokes an hour and 44.25 marks.
    const double grossErrors = halfMistakes * 0.5 + fullMistakes;
    const double netStrokes = strokes - grossErrors * 5.0;
    const double netStrokesPerHour = netStrokes / m * 60.0;

    KeystrokeMethodFigures f;
    f.full_mistakes = scoring_round2(fullMistakes);
    f.half_mistakes = scoring_round2(halfMistakes);
    f.gross_errors = scoring_round2(grossErrors);
    f.error_strokes = scoring_round2(grossErrors * 5.0);
    f.total_strokes = strokes;
    f.net_strokes = scoring_round2(netStrokes);
    f.gross_speed_wpm = scoring_round2(strokes / 5.0 / m);
    f.net_speed_wpm = scoring_round2(netStrokes / 5.0 / m);
    f.accuracy = strokes > 0 ? scoring_round2(netStrokes / strokes * 100.0) : 0.0;
    f.error_percentage = strokes > 0 ? scoring_round2(grossErrors * 5.0 / strokes * 100.0) : 0.0;
    f.net_strokes_per_hour = scoring_round2(netStrokesPerHour);
    // Marks are rounded first and clamped after.
    f.unrounded_marks_out_of_50 = 0.0025 * netStrokesPerHour;
    // The clamp also turns the negative marks of a session with more error strokes than typed
    // strokes into 0.
    f.marks_out_of_50 = std::clamp(scoring_round2(f.unrounded_marks_out_of_50), 0.0, 50.0);
    return f;
}

ResultDict build_method4_result_dict(const ResultDict &dict, double minutes)
{
    // Keystrokes are turned back into mistakes at 5 for a full and 2.5 for a half: 25 keystrokes
    // of each kind give 5 full and 10 half mistakes. Missing keys count as zero.
    const KeystrokeMethodFigures f = keystroke_method_figures(
        dict_get_or_zero(dict, "Total_Keystrokes"), dict_get_or_zero(dict, "full_error_keystrokes") / 5.0,
        dict_get_or_zero(dict, "half_error_keystrokes") / 2.5, minutes);

    ResultDict result;
    result["method4_full_mistakes"] = f.full_mistakes;
    result["method4_half_mistakes"] = f.half_mistakes;
    result["method4_gross_errors"] = f.gross_errors;
    result["method4_error_strokes"] = f.error_strokes;
    result["method4_right_strokes"] = f.net_strokes;
    result["method4_net_dph"] = f.net_strokes_per_hour;
    result["method4_marks_out_of_50"] = f.marks_out_of_50;
    // Half of the marks out of 50 before they are rounded.
    result["method4_marks_out_of_25"] =
        std::clamp(scoring_round2(f.unrounded_marks_out_of_50 / 2.0), 0.0, 25.0);
    result["method4_gross_speed_wpm"] = f.gross_speed_wpm;
    result["method4_net_speed_wpm"] = f.net_speed_wpm;
    result["method4_accuracy"] = f.accuracy;
    // The duration shown is the one the speeds were divided by, after the minimum was applied.
    result["method4_test_duration_minutes"] = scoring_round2(scoring_minutes_at_least_hundredth(minutes));
    return result;
}

void merge_method4_result_into_dict(ResultDict *dict, double minutes)
{
    if (dict == nullptr)
        return;
    // The new entries are complete before the first is written, so the dictionary being read does
    // not change midway.
    const ResultDict method4 = build_method4_result_dict(*dict, minutes);
    for (const auto &entry : method4)
        (*dict)[entry.first] = entry.second;
}

double scoring_minutes_or_one_for_seconds(double elapsedSeconds)
{
    // Zero, negative or NaN seconds give one whole minute; a positive time is converted without a
    // minimum, so 30 seconds give 0.5.
    return elapsedSeconds > 0 ? elapsedSeconds / 60.0 : 1.0;
}
