/*
 * Forwards the two Level-2B steps to l2b_shadow. Filtering yields the groups that the reordering
 * then takes, and the reordering works in place on the cleaned rows.
 */
#include "engine/fair_path_stages.h"

#include "engine/interpreter/l2b_chronological_reorder.h"

LogicalMistakeGroups fair_stage_filter_prior_level2_groups(const LogicalMistakeGroups &groups)
{
    return l2b_shadow::filter_prior_l2_groups(groups);
}

// cleanedRows is the only output; the interpreted rows, typed words, grouped row indices and
// filtered groups are read-only here.
void fair_stage_reorder_level2b_zone_rows(AlignmentRows *cleanedRows, const AlignmentRows &interpretedRows,
                                          const std::vector<std::string> &typedWords,
                                          const std::unordered_set<std::int32_t> &groupedRows,
                                          const LogicalMistakeGroups &filteredGroups,
                                          EvaluationLanguage language)
{
    l2b_shadow::reorder_l2b_zone_rows_chronologically(cleanedRows, interpretedRows, typedWords, groupedRows,
                                                      filteredGroups, language);
}
