#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/records/result_dict.h"
#include "engine/records/row_kind.h"
#include "engine/scoring/row_charges.h"
#include "engine/text/evaluation_language.h"

#include <cstdint>
#include <string>
#include <vector>

// What a difference between a reference word and a typed word costs: a full
// error 5 keystrokes (substitution, omission, addition), a half error 2.5
// (spacing, capitalisation, spelling). A logical mistake group is charged
// once, as the word pair that represents it, or not at all. In Hindi a word
// pair is judged by the letters an examiner reads (word_reading): the same
// letters in other keys are the same word, and a spelling slip is one
// Devanagari letter, or one key, added, dropped, changed or swapped with its
// neighbour. English is judged by its bytes.
// The policy decides what each row is charged (charge_rows): the error
// counters add up its rows' charges, and the display and the word-counting
// methods read the same answer, so what a row shows is what it was charged.
class ScoringPolicy
{
public:
    // The row error-type vocabulary (row_kind.h); error_tag_to_etype gives
    // the etype text, get_tag_from_etype reads it.
    using ErrorTag = RowKind;

    enum class PairPenaltyTier : std::int32_t {
        NoPenalty = 0,
        HalfCapitalization = 1,
        HalfSpelling = 2,
        HalfSpacing = 3,
        Full = 4,
    };

    ScoringPolicy() = delete;

    static const char *error_tag_to_etype(ErrorTag tag);
    static ErrorTag get_tag_from_etype(const std::string &etype);
    // Names the kind of a difference: Correct, Spacing, Capitalization,
    // Spelling or Substitution.
    static ErrorTag get_tag_from_pair(const std::string &reference, const std::string &typed,
                                      EvaluationLanguage language);
    static PairPenaltyTier classify_pair(const std::string &reference, const std::string &typed,
                                         EvaluationLanguage language);
    // The etype of a word pair: error_tag_to_etype of its kind.
    static const char *etype_of_pair(const std::string &reference, const std::string &typed,
                                     EvaluationLanguage language);
    // The form in which the two words of a pair of the spacing kind are
    // equal: a pair is of that kind only when its words' spacing forms are.
    // The word without whitespace and the ASCII marks, A-Z folded; in Hindi
    // the same of what the word reads (word_reading), without the danda.
    static std::string spacing_form(const std::string &word, EvaluationLanguage language);
    // A passage word joined by hyphens typed as its parts with one part
    // typed otherwise (engine_text::hyphen_slip_but_one_part): the kind that
    // part costs in the word typed whole, charged beside the half its joins
    // cost. A one-key slip is a half ("state of the atr": two halves); a part
    // cut off by the stop costs what the word cut off there does, and a part
    // typed as another word stays a wrong word ("road clean" for
    // "road-cleaning", "state of zebra art": the half and a full). Correct
    // where the typed words are not so.
    static ErrorTag part_slip_kind(const std::string &reference, const std::string &typed,
                                   EvaluationLanguage language);
    static bool is_part_slip(const std::string &reference, const std::string &typed,
                             EvaluationLanguage language);
    // The one rule of what a kind costs: nothing, a half or a full error.
    static PairPenaltyTier tier_for_tag(ErrorTag tag);
    static bool is_half_penalty_tier(PairPenaltyTier tier);

    // The kind a row is charged as on its own, before the rows around it are
    // read: the kind its etype names, or, for the kinds judged by their words
    // (substitution, spelling, capitalisation and an unknown etype), the kind
    // of its word pair (a pair with an empty word is a substitution).
    static ErrorTag row_charged_as(const AlignmentRow &row, EvaluationLanguage language);

    // What each row is charged, one entry per row: the rows of no group (and
    // of a side-by-side pair) one by one, each charged group once, on one of
    // its rows. A passage word skipped before the last typed word is an
    // omission; an omission after it, and every row after a tail group's
    // end, costs nothing.
    static std::vector<RowCharge> charge_rows(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                              EvaluationLanguage language);
    // The eight error counters of the charged rows.
    static ErrorDict errors_of(const std::vector<RowCharge> &charges);
    // Counts the full and half errors of the rows, charging each group once:
    // errors_of(charge_rows(...)).
    static ErrorDict compute_errors(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                    EvaluationLanguage language);
};
