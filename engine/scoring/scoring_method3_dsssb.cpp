/*
 * Scores a session from its stroke count and its number of mistakes. The session function derives
 * both from the rows and the typed text, then calls the arithmetic function, whose snapshot the
 * last two functions turn into method3 dictionary entries.
 */
#include "engine/scoring/scoring_method3_dsssb.h"

#include "engine/records/row_kind.h"
#include "engine/scoring/scoring_metrics.h"

#include <cmath>

Method3DsssbSnapshot calculate_method3_dsssb_scores(double strokes, double mistakes, double minutes)
{
    Method3DsssbSnapshot s;
    // Mistakes are made whole before any use, halves away from zero: 2.5 is charged as 3.
    const double wholeMistakes = std::round(mistakes);
    const double words = strokes / 5.0;
    // 1000 strokes with 10 mistakes in 5 minutes make 200 words and 180 net words, so gross is 40,
    // net 36 and accuracy 95: accuracy takes each mistake off once, not twice.
    const double netWords = words - 2.0 * wholeMistakes;
    const double m = scoring_minutes_at_least_hundredth(minutes);
    const double netSpeed = netWords / m;

    s.total_strokes = scoring_round2(strokes);
    s.total_mistakes = wholeMistakes;
    s.total_words_typed = scoring_round2(words);
    s.gross_wpm = scoring_round2(words / m);
    s.net_errors = wholeMistakes;
    s.penalty_errors = 2.0 * wholeMistakes;
    s.net_words_typed = scoring_round2(netWords);
    // Only the speed is held at zero; net_words_typed keeps a negative result.
    s.net_wpm = scoring_round2(netSpeed < 0 ? 0.0 : netSpeed);
    s.accuracy = words > 0 ? scoring_round2((words - wholeMistakes) / words * 100.0) : 0.0;
    return s;
}

Method3DsssbSnapshot calculate_method3_dsssb_scores_for_session(const AlignmentRows &rows,
                                                                const std::string &typed, double minutes)
{
    double mistakes = 0;
    for (const AlignmentRow &row : rows) {
        switch (row_kind(row)) {
        case RowKind::Correct:
        case RowKind::Unreached:
        case RowKind::NotTyped:
        case RowKind::SkippedByJump:
            break;
        // Each remaining kind costs one whole mistake, with no half charges; an etype of no known
        // kind lands here too.
        default:
            mistakes += 1;
        }
    }
    // Strokes are the byte length of the typed text.
    return calculate_method3_dsssb_scores(static_cast<double>(typed.size()), mistakes, minutes);
}

ResultDict build_method3_result_dict(const Method3DsssbSnapshot &s)
{
    return {
        {"method3_total_strokes", s.total_strokes},
        {"method3_total_mistakes", s.total_mistakes},
        {"method3_total_words_typed", s.total_words_typed},
        {"method3_gross_wpm", s.gross_wpm},
        {"method3_net_errors", s.net_errors},
        {"method3_penalty_errors", s.penalty_errors},
        {"method3_net_words_typed", s.net_words_typed},
        {"method3_net_wpm", s.net_wpm},
        {"method3_accuracy", s.accuracy},
    };
}

void merge_method3_result_into_dict(ResultDict *dict, const Method3DsssbSnapshot &snapshot)
{
    if (dict == nullptr)
        return;
    for (const auto &entry : build_method3_result_dict(snapshot))
        (*dict)[entry.first] = entry.second;
}
