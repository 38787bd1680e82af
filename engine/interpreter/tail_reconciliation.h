#pragma once

#include "engine/interpreter/interpreter_working_state.h"

#include <cstdint>
#include <string>
#include <vector>

// A typed word near the end of the typed text, with its row.
struct TailTypedToken
{
    std::int32_t row = -1;
    std::string word;
};

// Up to four typed words at or below row `from`, in ascending row order.
std::vector<TailTypedToken> collect_typed_tail_tokens(const AlignmentRows &rows, std::int32_t from);

// Larger of the common-prefix share and the edit similarity of the compact
// forms; 0 when either form is empty.
double tail_bind_fuzzy_score(const std::string &reference, const std::string &typed,
                             EvaluationLanguage language);

// Near the last typed row, moves each extra typed word onto the skipped
// reference word it resembles and relabels both rows (the passage word's
// row by the kind the scoring policy charges its new pair). Claims the rows it
// pairs (and the last typed row) whatever groups list them; makes no group.
// Does nothing when `owned` is null.
void reconcile_local_tail_add_omit_pairs(AlignmentRows &rows, OwnedRows *owned, EvaluationLanguage language);

// Type 10: the typist's last two words show a jump ahead in the passage.
void apply_tail_jump_rule(const AlignmentRows &rows, LogicalMistakeGroups &groups, OwnedRows &owned,
                          EvaluationLanguage language);

// Type 11: the last typed word belongs to an earlier (or later) reference row.
void apply_tail_match_rule(const AlignmentRows &rows, LogicalMistakeGroups &groups, OwnedRows &owned,
                           EvaluationLanguage language);

// Type 9: the last typed word is an unfinished reference word.
void apply_unfinished_last_word_rule(const AlignmentRows &rows, LogicalMistakeGroups &groups,
                                     OwnedRows &owned, EvaluationLanguage language);
