#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/records/result_dict.h"
#include "engine/text/evaluation_language.h"

#include <cstdint>
#include <string>

// What a difference between a reference word and a typed word costs: a full
// error 5 keystrokes (substitution, omission, addition), a half error 2.5
// (spacing, capitalisation, spelling). A logical mistake group is charged
// once, as the word pair that represents it, or not at all. In Hindi a word
// pair is judged by the letters an examiner reads (word_reading): the same
// letters in other keys are the same word, and a spelling slip is one
// Devanagari letter, or one key, added, dropped, changed or swapped with its
// neighbour. English is judged by its bytes.
class ScoringPolicy
{
public:
    // The row error-type vocabulary; error_tag_to_etype gives the etype text.
    enum class ErrorTag : std::int32_t {
        None = 0,
        Correct = 1,
        Spacing = 2,
        Capitalization = 3,
        Spelling = 4,
        Substitution = 5,
        Omission = 6,
        Addition = 7,
        Unreached = 8,
        SkippedByJump = 9,
        NotTyped = 10,
    };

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
    // The form in which the two words of a pair of the spacing kind are
    // equal: a pair is of that kind only when its words' spacing forms are.
    // The word without whitespace and the ASCII marks, A-Z folded; in Hindi
    // the same of what the word reads (word_reading), without the danda.
    static std::string spacing_form(const std::string &word, EvaluationLanguage language);
    static PairPenaltyTier tier_for_tag(ErrorTag tag);
    static bool is_half_penalty_tier(PairPenaltyTier tier);

    // Counts the full and half errors of the rows, charging each group once.
    static ErrorDict compute_errors(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                    EvaluationLanguage language);
};
