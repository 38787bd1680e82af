#include "engine/scoring/scoring_metrics.h"

#include <algorithm>
#include <cmath>

double scoring_round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

double scoring_minutes_at_least_hundredth(double minutes)
{
    return minutes >= kMinimumScoringMinutes ? minutes : kMinimumScoringMinutes;
}

double scoring_minutes_for_seconds(double elapsedSeconds)
{
    return scoring_minutes_at_least_hundredth(elapsedSeconds / 60.0);
}

double dict_get_or_zero(const ResultDict &dict, const std::string &key)
{
    const auto it = dict.find(key);
    return it == dict.end() ? 0.0 : it->second;
}

ResultDict build_result_dict_from_errors(const ErrorDict &errors, const std::string &typed, double minutes)
{
    const double total = static_cast<double>(typed.size());
    // A dictionary without these keys is a programming error: at() throws.
    const double errorKeystrokes = errors.at("full_error_keystrokes") + errors.at("half_error_keystrokes");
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
    for (const auto &entry : errors)
        result[entry.first] = entry.second;
    return result;
}

ResultDict build_method4_result_dict(const ResultDict &dict, double minutes)
{
    const double total = dict_get_or_zero(dict, "Total_Keystrokes");
    const double full = dict_get_or_zero(dict, "full_error_keystrokes");
    const double half = dict_get_or_zero(dict, "half_error_keystrokes");
    const double m = scoring_minutes_at_least_hundredth(minutes);

    const double fullMistakes = full / 5.0;
    const double halfMistakes = half / 2.5;
    const double grossErrors = halfMistakes * 0.5 + fullMistakes;
    const double rightStrokes = total - grossErrors * 5.0;
    const double netDph = rightStrokes / m * 60.0;

    ResultDict result;
    result["method4_full_mistakes"] = scoring_round2(fullMistakes);
    result["method4_half_mistakes"] = scoring_round2(halfMistakes);
    result["method4_gross_errors"] = scoring_round2(grossErrors);
    result["method4_error_strokes"] = scoring_round2(grossErrors * 5.0);
    result["method4_right_strokes"] = scoring_round2(rightStrokes);
    result["method4_net_dph"] = scoring_round2(netDph);
    // Marks are rounded first and clamped after.
    result["method4_marks_out_of_50"] = std::clamp(scoring_round2(0.0025 * netDph), 0.0, 50.0);
    result["method4_marks_out_of_25"] = std::clamp(scoring_round2((0.0025 * netDph) / 2.0), 0.0, 25.0);
    result["method4_gross_speed_wpm"] = scoring_round2(total / 5.0 / m);
    result["method4_net_speed_wpm"] = scoring_round2(rightStrokes / 5.0 / m);
    result["method4_accuracy"] = total > 0 ? scoring_round2(rightStrokes / total * 100.0) : 0.0;
    result["method4_test_duration_minutes"] = scoring_round2(m);
    return result;
}

void merge_method4_result_into_dict(ResultDict *dict, double minutes)
{
    if (dict == nullptr)
        return;
    const ResultDict method4 = build_method4_result_dict(*dict, minutes);
    for (const auto &entry : method4)
        (*dict)[entry.first] = entry.second;
}
