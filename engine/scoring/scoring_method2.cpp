/*
 * Sorts the words of aligned rows into right, wrong, extra and missed, then turns those counts
 * into speeds, accuracy and marks. The row pass fills only the raw counts and hands them to the
 * second function, which can also be called with counts made elsewhere. The last step writes the
 * figures into a result dictionary under method2 keys.
 */
#include "engine/scoring/scoring_method2.h"

#include "engine/records/last_typed_row.h"
#include "engine/records/row_kind.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/text/typing_token_utils.h"

#include <algorithm>

namespace {

double word_count(const std::string &cell)
{
    return static_cast<double>(typing_words_split_utf8(cell).size());
}

} // namespace

Method2ScoringSnapshot calculate_method2_scores(const AlignmentRows &rows, double minutes)
{
    Method2ScoringSnapshot s;
    if (rows.empty())
        return s;

    // The value -1 means that no row was typed; no word is then counted as missed.
    const std::int32_t lastTypedRow = last_typed_row(rows);

    for (size_t r = 0; r < rows.size(); ++r) {
        const AlignmentRow &row = rows[r];
        const RowKind kind = row_kind(row);
        const double refWords = word_count(std::get<0>(row));
        // A row skipped by a jump may still show the typed word that was moved
        // onto the reference word it belongs to; that word counts there only.
        const double typedWords = kind == RowKind::SkippedByJump ? 0.0 : word_count(std::get<1>(row));
        const bool correct = kind == RowKind::Correct;

        // Additions are taken out first, so their words never enter the paragraph total.
        if (kind == RowKind::Addition) {
            s.extra_typed_words += typedWords;
        } else if (refWords > 0) {
            s.total_paragraph_words += refWords;
            if (correct) {
                // Right words are counted from the typed cell, so a correct row whose typed cell
                // splits into two words adds two.
                s.right_words += typedWords;
            } else if (typedWords > 0) {
                s.wrong_words += typedWords;
            } else if (lastTypedRow != -1 && !is_past_the_stop(static_cast<std::int32_t>(r), lastTypedRow) &&
                       kind != RowKind::Unreached && kind != RowKind::NotTyped) {
                // An untyped passage word is missed only if the typist got beyond it and its row
                // is neither unreached nor typed elsewhere. A row skipped by a jump does count
                // here, since its typed words were set to zero above.
                s.missed_words += refWords;
            }
        } else if (correct) {
            s.right_words += typedWords;
        } else {
            s.wrong_words += typedWords;
        }
    }

    return method2_scores_of_word_counts(s, minutes);
}

Method2ScoringSnapshot method2_scores_of_word_counts(const Method2ScoringSnapshot &counts, double minutes)
{
    // Starting from a copy carries the missed and paragraph words through unchanged; the totals
    // and figures are overwritten.
    Method2ScoringSnapshot s = counts;
    s.wrong_and_extra_words = s.wrong_words + s.extra_typed_words;
    s.total_typed_words = s.right_words + s.wrong_words + s.extra_typed_words;

    const double m = scoring_minutes_at_least_hundredth(minutes);
    const double gross = s.total_typed_words / m;
    const double net = s.right_words / m;
    // With 40 right, 8 wrong and 2 extra words in 2 minutes, gross is 25, net 20, accuracy 80 and
    // marks 10.
    const double accuracy = s.total_typed_words > 0 ? s.right_words / s.total_typed_words * 100.0 : 0.0;
    s.gross_wpm = scoring_round2(gross);
    s.net_wpm = scoring_round2(net);
    s.accuracy = scoring_round2(accuracy);
    // Marks come from the unrounded net speed and reach their ceiling of 25 at 50 words per
    // minute.
    s.marks = std::clamp(scoring_round2(0.5 * net), 0.0, 25.0);
    return s;
}

ResultDict build_method2_result_dict(const Method2ScoringSnapshot &s)
{
    return {
        {"method2_total_paragraph_words", s.total_paragraph_words},
        {"method2_right_words", s.right_words},
        {"method2_wrong_words", s.wrong_words},
        {"method2_extra_typed_words", s.extra_typed_words},
        {"method2_missed_words", s.missed_words},
        {"method2_wrong_and_extra_words", s.wrong_and_extra_words},
        {"method2_total_typed_words", s.total_typed_words},
        {"method2_gross_wpm", s.gross_wpm},
        {"method2_net_wpm", s.net_wpm},
        {"method2_accuracy", s.accuracy},
        {"method2_marks", s.marks},
    };
}

void merge_method2_result_into_dict(ResultDict *dict, const Method2ScoringSnapshot &snapshot)
{
    // A null dictionary is ignored; otherwise existing method2 entries are replaced and other keys
    // stay.
    if (dict == nullptr)
        return;
    for (const auto &entry : build_method2_result_dict(snapshot))
        (*dict)[entry.first] = entry.second;
}
