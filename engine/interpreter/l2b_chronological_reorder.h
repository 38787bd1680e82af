#pragma once

#include "engine/interpreter/mistake_interpreter_l2b_shadow.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// The chronological reorder: the rows of each Level-2B zone are put in the
// order they were typed, each left-out word placed where its retry was typed.
namespace l2b_shadow {

// One entry of a zone's reorder list.
struct ZoneEvalRow
{
    std::int32_t row_index = 0;
    std::string etype;
    std::string typed_word;
    std::string reference_word;
    std::int32_t typed_position = -1;    // chronological position, or -1
    std::int32_t reference_position = 0; // reference position, or the row index when it has none
};

// Sort key of an entry without a typed position: placed between the typed
// positions of the mapped entries that surround it by reference position.
double pure_omission_chronology_key(std::int32_t reference_position, const std::vector<ZoneEvalRow> &mapped);

// Sorts one zone's entries chronologically and writes them back into the
// zone's own row slots. Each row index is used once, so the zone's rows end
// as a permutation of themselves.
void reorder_zone_eval_rows_chronologically(AlignmentRows *rows, std::vector<ZoneEvalRow> entries,
                                            const std::vector<ZoneEvalRow> &mapped);

// Moves the rows that take part in each Level-2B zone into typing order.
// `source_rows` are the interpreter's rows (same indexing as `rows`), on which
// the reconciliation and the position maps are computed; `typed_words` are the
// alignment's typed words in typing order.
void reorder_l2b_zone_rows_chronologically(AlignmentRows *rows, const AlignmentRows &source_rows,
                                           const std::vector<std::string> &typed_words,
                                           const std::unordered_set<std::int32_t> &owned_rows,
                                           const LogicalMistakeGroups &groups, EvaluationLanguage language);

} // namespace l2b_shadow
