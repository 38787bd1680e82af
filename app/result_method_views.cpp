#include "app/result_method_views.h"

#include "engine/scoring/scoring_metrics.h"

#include <algorithm>
#include <cmath>

namespace {

// A fraction written as a percentage with two decimals.
double percent2(double fraction)
{
    return std::round(fraction * 100.0 * 100.0) / 100.0;
}

double clamp_marks(double value, double high)
{
    return std::clamp(value, 0.0, high);
}

struct Method5Band
{
    int lowestEnglishSpeed;
    int marks;
};

// Lower bounds of the English bands; the Hindi bands lie five words lower.
const Method5Band kMethod5Bands[] = {
    {51, 25}, {46, 21}, {41, 18}, {36, 15}, {31, 12}, {30, 10},
};

} // namespace

double method2_marks_per_right_word(bool hindi)
{
    return hindi ? 0.0625 : 0.05;
}

int method2_required_words(bool hindi)
{
    return hindi ? 400 : 500;
}

bool method3_is_qualified(const Method3ResultView &view)
{
    return view.net_wpm >= kMethod3QualifyingNetWpm;
}

Method2ResultView build_method2_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds,
                                            bool hindi)
{
    const double m = scoring_minutes_for_seconds(elapsed_seconds);
    const double typedWords = metrics.typed_rows;
    const double right = metrics.equal_pairs;
    const double wrong = metrics.differing_pairs;
    const double extra = metrics.added;

    Method2ResultView v;
    v.total_typed_words = typedWords;
    v.right_words = right;
    v.wrong_words = wrong;
    v.extra_words = extra;
    v.missed_words = metrics.omitted;
    v.wrong_plus_extra_words = wrong + extra;
    v.gross_wpm = scoring_round2(typedWords / m);
    v.net_wpm = scoring_round2(right / m);
    v.accuracy_percent = typedWords > 0 ? percent2(right / typedWords) : 0.0;
    v.marks = clamp_marks(scoring_round2(method2_marks_per_right_word(hindi) * right), 25.0);
    v.error_percent = typedWords > 0 ? percent2((wrong + extra) / typedWords) : 0.0;
    return v;
}

Method3ResultView build_method3_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds)
{
    const double m = scoring_minutes_for_seconds(elapsed_seconds);
    const double strokes = metrics.typed_characters;
    const double errors = metrics.full + metrics.half; // a half mistake counts as one error
    const double grossWords = strokes / 5.0;
    const double netWords = grossWords - 2.0 * errors;
    const double netWpm = netWords / m;

    Method3ResultView v;
    v.total_strokes = strokes;
    v.total_errors = errors;
    v.gross_words = scoring_round2(grossWords);
    v.gross_wpm = scoring_round2(grossWords / m);
    v.total_penalty = 2.0 * errors;
    v.net_words = scoring_round2(netWords);
    v.net_wpm = netWpm > 0 ? scoring_round2(netWpm) : 0.0;
    v.accuracy_percent = grossWords > 0 ? percent2((grossWords - errors) / grossWords) : 0.0;
    v.error_percent = grossWords > 0 ? percent2(errors / grossWords) : 0.0;
    v.time_minutes = scoring_round2(m);
    return v;
}

Method4ResultView build_method4_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds)
{
    const double m = scoring_minutes_for_seconds(elapsed_seconds);
    const double full = metrics.full;
    const double half = metrics.half;
    const double total = metrics.typed_characters;
    const double grossErrors = full + half / 2.0;
    const double n = total - 5.0 * grossErrors;
    const double p = n / m * 60.0;
    const double marks50 = scoring_round2(0.0025 * p); // 20 marks per 8000 strokes an hour

    Method4ResultView v;
    v.full_mistakes = full;
    v.half_mistakes = half;
    v.gross_errors = scoring_round2(grossErrors);
    v.error_strokes = scoring_round2(5.0 * grossErrors);
    v.total_strokes = total;
    v.net_strokes = scoring_round2(n);
    v.gross_wpm = scoring_round2(total / 5.0 / m);
    v.net_wpm = scoring_round2(n / 5.0 / m);
    v.accuracy_percent = total >= 1 ? percent2(n / total) : 0.0;
    v.error_percent = total >= 1 ? std::max(0.0, 100.0 - v.accuracy_percent) : 100.0;
    v.net_dph = scoring_round2(p);
    v.marks_out_of_50 = clamp_marks(marks50, 50.0);
    v.marks_out_of_25 = clamp_marks(scoring_round2(0.5 * marks50), 25.0);
    return v;
}

Method5ResultView build_method5_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds,
                                            bool hindi)
{
    // Unlike the other methods a tiny positive time is used as it is.
    double m = elapsed_seconds / 60.0;
    if (!(m > 0))
        m = 1.0;
    const double strokes = metrics.typed_characters;
    const int mistakes = metrics.full + metrics.half;
    const double words = strokes / 5.0;
    const double g = words / m;
    double speed = g - mistakes;
    if (speed < 0)
        speed = 0;
    const double q = words > 0 ? std::max(0.0, (words - mistakes) / words * 100.0) : 0.0;

    Method5ResultView v;
    v.gross_wpm = scoring_round2(g);
    v.total_mistakes = mistakes;
    v.net_wpm = scoring_round2(speed);
    v.accuracy_percent = scoring_round2(q);
    v.error_percent = 100.0 - q > 0 ? scoring_round2(100.0 - q) : 0.0;

    const int d = static_cast<int>(std::floor(speed));
    const int shift = hindi ? 5 : 0;
    v.marks_out_of_25 = 0;
    v.status = QStringLiteral("Disqualified");
    for (const Method5Band &band : kMethod5Bands) {
        if (d >= band.lowestEnglishSpeed - shift) {
            v.marks_out_of_25 = band.marks;
            v.status = QStringLiteral("Qualified");
            break;
        }
    }
    return v;
}
