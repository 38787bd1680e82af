/*
 * Ranks group levels for committing through a table built at compile time, and finds the row where
 * a tail group ends.
 */
#include "engine/records/logical_mistake_group.h"

#include <array>

namespace {

constexpr int kUnlistedPriority = 99;
constexpr std::int32_t kHighestListedLevel = 25;

// Indexed by level; only levels 1, 2, 4 and 25 have a place before the rest.
constexpr std::array<int, kHighestListedLevel + 1> buildPriorityTable()
{
    std::array<int, kHighestListedLevel + 1> table{};
    for (auto &p : table)
        p = kUnlistedPriority;
    table[1] = 0;
    table[25] = 1;
    table[2] = 2;
    table[4] = 3;
    return table;
}

constexpr auto kPriorityByLevel = buildPriorityTable();

} // namespace

int mistake_interpreter_level_priority(std::int32_t level)
{
    // Keeps the cast and the table index in range: 0 or 26 returns here, while 5 passes and reads
    // 99 from the table.
    if (level < 1 || level > kHighestListedLevel)
        return kUnlistedPriority;
    return kPriorityByLevel[static_cast<std::size_t>(level)];
}

std::int32_t tail_group_last_row(const LogicalMistakeGroup &group)
{
    if (group.kind() == MistakeGroupType::RealignedTail && group.anchor2 >= 0)
        return group.anchor2;
    return group.rows.empty() ? -1 : group.rows.back();
}
