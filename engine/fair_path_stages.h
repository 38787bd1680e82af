#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/text/evaluation_language.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// The stages of the fair-scoring path of the evaluation that belong to the
// mistake interpreter and to the Level-2B reconciliation, as the pipeline
// (typing_engine_ui.cpp) calls them, in this order. Each forwards to the
// interpreter/ folder, so the pipeline reads as its list of stages.

struct InterpretedAlignment
{
    AlignmentRows rows;
    LogicalMistakeGroups groups;
};

// Re-alignment: each stretch of rows between two correct rows aligned again
// by what an examiner charges (realign_word_stretches); the rows may change in
// number, so this comes before the interpreter. `passageContinues`: the rows
// end before the passage does (the pre-alignment window cut it). `stopRule`,
// when given: the name of the stop's rule that laid the stop's rows;
// `stopChoice`: the name of the choice that took them.
AlignmentRows fair_stage_realign_word_stretches(const AlignmentRows &detailedRows,
                                                EvaluationLanguage language, bool passageContinues = false,
                                                std::string *stopRule = nullptr,
                                                std::string *stopChoice = nullptr);

// Mistake interpretation: groups the detailed rows into logical mistakes
// (MistakeInterpreter::analyze_with_alignment), returning the rows the
// interpreter's clean-ups rewrote and the groups it made, in the language of
// the passage.
InterpretedAlignment fair_stage_interpret_mistakes(const AlignmentRows &detailedRows,
                                                   EvaluationLanguage language);

// Level-2B: the groups of level 1, made by the passes that ran before
// Level-2B (l2b_shadow::filter_prior_l2_groups).
LogicalMistakeGroups fair_stage_filter_prior_level2_groups(const LogicalMistakeGroups &groups);

// Level-2B: puts the rows of each zone back into typing order, rewriting
// cleanedRows in place (l2b_shadow::reorder_l2b_zone_rows_chronologically).
void fair_stage_reorder_level2b_zone_rows(AlignmentRows *cleanedRows, const AlignmentRows &interpretedRows,
                                          const std::vector<std::string> &typedWords,
                                          const std::unordered_set<std::int32_t> &groupedRows,
                                          const LogicalMistakeGroups &filteredGroups,
                                          EvaluationLanguage language);
