#include "engine/fair_path_stages.h"

// Stand-ins until the Level-2B reconciliation exists: no group is filtered
// and no zone is reordered.
LogicalMistakeGroups fair_stage_filter_prior_level2_groups(const LogicalMistakeGroups &groups)
{
    return groups;
}

void fair_stage_reorder_level2b_zone_rows(AlignmentRows *cleanedRows, const AlignmentRows &interpretedRows,
                                          const std::vector<std::string> &typedWords,
                                          const std::unordered_set<std::int32_t> &groupedRows,
                                          const LogicalMistakeGroups &filteredGroups)
{
    (void)cleanedRows;
    (void)interpretedRows;
    (void)typedWords;
    (void)groupedRows;
    (void)filteredGroups;
}
