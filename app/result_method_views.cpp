/*
 * Turns the typing counters and the elapsed seconds into the figures that the result sheets of
 * methods 2 to 5 show. Methods 2 to 4 pass the counters to an engine formula and copy its results
 * into a view, adding an error percentage and, for 2 and 4, capped marks. Method 5 is worked out
 * here in full, with its marks read from a table of speed bands. The functions keep no state
 * between calls apart from that constant table.
 */
#include "app/result_method_views.h"

#include "engine/scoring/scoring_method2.h"
#include "engine/scoring/scoring_method3_dsssb.h"
#include "engine/scoring/scoring_metrics.h"

#include <algorithm>
#include <cmath>

namespace {

// A fraction written as a percentage with two decimals.
double percent2(double fraction)
{
    // Scales up by 10000, rounds, then scales back by 100: 3 of 70 is 0.042857, which gives
    // 428.57, then 429, then 4.29.
    return std::round(fraction * 100.0 * 100.0) / 100.0;
}

double clamp_marks(double value, double high)
{
    return std::clamp(value, 0.0, high);
}

} // namespace

const QVector<Method5Band> &method5_bands()
{
    // Keep the bands in ascending order of speed: build_method5_result_view walks the whole table
    // and the last band reached wins.
    static const QVector<Method5Band> bands = {
        {30, 10}, {31, 12}, {36, 15}, {41, 18}, {46, 21}, {51, 25},
    };
    return bands;
}

int method5_band_lowest_wpm(const Method5Band &band, bool hindi)
{
    return band.lowest_english_wpm - (hindi ? kMethod5HindiBandShift : 0);
}

double method2_marks_per_right_word(bool hindi)
{
    // Goes with method2_required_words: rate times words must stay 25, as 0.0625 * 400 and 0.05 *
    // 500 do.
    return hindi ? 0.0625 : 0.05;
}

int method2_required_words(bool hindi)
{
    return hindi ? 400 : 500;
}

bool method3_is_qualified(const Method3ResultView &view)
{
    // Reaching the limit exactly is enough to qualify.
    return view.net_wpm >= kMethod3QualifyingNetWpm;
}

// Methods 2 to 4 take their figures from the engine's formulas of the same
// methods, applied to the sheets' counters: the strokes of the sheets are
// UTF-16 units (one for a Kruti Dev glyph, which the engine counts as two
// bytes) and their mistakes the rows shown.

Method2ResultView build_method2_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds,
                                            bool hindi)
{
    Method2ScoringSnapshot counts;
    counts.right_words = metrics.equal_pairs;
    counts.wrong_words = metrics.differing_pairs;
    counts.extra_typed_words = metrics.added;
    counts.missed_words = metrics.omitted;
    const Method2ScoringSnapshot s = method2_scores_of_word_counts(counts, elapsed_seconds / 60.0);

    Method2ResultView v;
    v.total_typed_words = s.total_typed_words;
    v.right_words = s.right_words;
    v.wrong_words = s.wrong_words;
    v.extra_words = s.extra_typed_words;
    v.missed_words = s.missed_words;
    v.wrong_plus_extra_words = s.wrong_and_extra_words;
    v.gross_wpm = s.gross_wpm;
    v.net_wpm = s.net_wpm;
    v.accuracy_percent = s.accuracy;
    // The sheet's marks go by right words (25 for 400 Hindi or 500 English).
    v.marks = clamp_marks(scoring_round2(method2_marks_per_right_word(hindi) * s.right_words), 25.0);
    // Missed words do not enter this share. Without typed words it is 0, which avoids a division
    // by zero.
    v.error_percent = s.total_typed_words > 0 ? percent2(s.wrong_and_extra_words / s.total_typed_words) : 0.0;
    return v;
}

Method3ResultView build_method3_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds)
{
    const double errors = metrics.full + metrics.half; // a half mistake counts as one error
    const Method3DsssbSnapshot s =
        calculate_method3_dsssb_scores(metrics.typed_characters, errors, elapsed_seconds / 60.0);

    Method3ResultView v;
    v.total_strokes = metrics.typed_characters;
    v.total_errors = s.total_mistakes;
    v.gross_words = s.total_words_typed;
    v.gross_wpm = s.gross_wpm;
    v.total_penalty = s.penalty_errors;
    v.net_words = s.net_words_typed;
    v.net_wpm = s.net_wpm;
    v.accuracy_percent = s.accuracy;
    const double grossWords = metrics.typed_characters / 5.0;
    // With 1750 strokes and 5 errors this is 5 / 350, or 1.43; without strokes it is 0.
    v.error_percent = grossWords > 0 ? percent2(errors / grossWords) : 0.0;
    v.time_minutes = scoring_minutes_for_seconds(elapsed_seconds);
    return v;
}

Method4ResultView build_method4_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds)
{
    const KeystrokeMethodFigures f = keystroke_method_figures(metrics.typed_characters, metrics.full,
                                                              metrics.half, elapsed_seconds / 60.0);

    Method4ResultView v;
    v.full_mistakes = f.full_mistakes;
    v.half_mistakes = f.half_mistakes;
    v.gross_errors = f.gross_errors;
    v.error_strokes = f.error_strokes;
    v.total_strokes = f.total_strokes;
    v.net_strokes = f.net_strokes;
    v.gross_wpm = f.gross_speed_wpm;
    v.net_wpm = f.net_speed_wpm;
    v.accuracy_percent = f.accuracy;
    // Below one stroke the error is set to 100; otherwise it is what accuracy leaves of 100, never
    // negative.
    v.error_percent = f.total_strokes >= 1 ? std::max(0.0, 100.0 - v.accuracy_percent) : 100.0;
    v.net_dph = f.net_strokes_per_hour;
    v.marks_out_of_50 = f.marks_out_of_50;
    // The sheet halves the marks out of 50 as shown, rounded.
    v.marks_out_of_25 = clamp_marks(scoring_round2(0.5 * scoring_round2(f.unrounded_marks_out_of_50)), 25.0);
    return v;
}

Method5ResultView build_method5_result_view(const HybridSsotMetrics &metrics, double elapsed_seconds,
                                            bool hindi)
{
    const double m = scoring_minutes_or_one_for_seconds(elapsed_seconds);
    const double strokes = metrics.typed_characters;
    const int mistakes = metrics.full + metrics.half;
    const double words = strokes / 5.0;
    const double g = words / m;
    // Each mistake, full or half, takes off a whole word per minute, whatever the test's length:
    // 1750 strokes in 10 minutes make 35, and 4 full and 2 half mistakes leave 29, short of the
    // lowest English band.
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

    // The band goes by the unrounded speed cut to a whole number: 35.996 is shown as 36 but counts
    // as 35, which in English earns 12 marks, not 15.
    const int d = static_cast<int>(std::floor(speed));
    v.marks_out_of_25 = 0;
    v.status = QStringLiteral("Disqualified");
    // No early exit: an English speed of 38 passes the bands from 30, 31 and 36 in turn and ends
    // with 15 marks. If no band is reached, the defaults above stand.
    for (const Method5Band &band : method5_bands()) {
        if (d >= method5_band_lowest_wpm(band, hindi)) {
            v.marks_out_of_25 = band.marks;
            v.status = QStringLiteral("Qualified");
        }
    }
    return v;
}
