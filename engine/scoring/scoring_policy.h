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
    // A passage word joined by hyphens typed as its parts, not all as it has
    // them (engine_text::hyphen_parts_typed), is one word: the half its joins
    // cost once, and beside it each mistake in its parts what it costs in a
    // word of its own, the kinds of which *mistakes receives in the order
    // typed. A part typed otherwise costs what it costs in the word typed
    // whole ("state of the atr": a half; "road clean" for "road-cleaning",
    // "state of zebra art": a full), a part left out an omission, a part
    // typed again right after itself an added word: "staate of the atr" two
    // halves, "state of the laboratory" and "state of of the art" a full.
    // At the stop (`atTheStop`: the parts are the last typed words) fewer
    // parts than the word has stand on its first parts as a word cut off
    // there does, and cost what that word typed whole costs ("state of the"
    // is "state-of-the": a full). False where the typed words are no typing
    // of the word (more full mistakes than parts typed right or slipped, or
    // a full mistake and no part typed right).
    static bool part_mistakes(const std::string &reference, const std::string &typed,
                              EvaluationLanguage language, bool atTheStop, std::vector<ErrorTag> *mistakes);
    // The typed words are such parts, read mid-passage or at the stop.
    static bool is_part_slip(const std::string &reference, const std::string &typed,
                             EvaluationLanguage language);
    // The one rule of what a kind costs: nothing, a half or a full error.
    static PairPenaltyTier tier_for_tag(ErrorTag tag);
    static bool is_half_penalty_tier(PairPenaltyTier tier);
    // What a tier costs in half mistakes: 0, 1 or 2.
    static int half_mistakes(PairPenaltyTier tier);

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
