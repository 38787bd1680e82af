#pragma once

#include "engine/alignment_row.h"
#include "engine/logical_mistake_group.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// The stages of the fair-scoring path of the evaluation that belong to the
// mistake interpreter and to the Level-2B reconciliation. The evaluation
// calls them in this order; each lives in its own source file so that the
// stage's owner replaces one body. Until the interpreter and Level-2B exist
// every stage passes its input through unchanged, and the fair path then
// scores exactly as the plain path.

struct InterpretedAlignment
{
    AlignmentRows rows;
    LogicalMistakeGroups groups;
};

// Mistake interpretation: groups the detailed rows into logical mistakes
// (MistakeInterpreter::analyze_with_alignment). Pass-through: no groups.
InterpretedAlignment fair_stage_interpret_mistakes(const AlignmentRows &detailedRows);

// Level-2B: drops the earlier structural groups that a Level-2B zone
// supersedes (l2b_shadow::filter_prior_l2_groups). Pass-through: unchanged.
LogicalMistakeGroups fair_stage_filter_prior_level2_groups(const LogicalMistakeGroups &groups);

// Level-2B: puts the rows of each zone back into typing order, rewriting
// cleanedRows in place (l2b_shadow::reorder_l2b_zone_rows_chronologically).
// Pass-through: rows unchanged.
void fair_stage_reorder_level2b_zone_rows(AlignmentRows *cleanedRows, const AlignmentRows &interpretedRows,
                                          const std::vector<std::string> &typedWords,
                                          const std::unordered_set<std::int32_t> &groupedRows,
                                          const LogicalMistakeGroups &filteredGroups);
