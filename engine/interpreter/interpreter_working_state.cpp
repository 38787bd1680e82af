/*
 * Keeps a growing list of mistake groups in step with the set of rows they own: a pass builds a
 * group, tests it against the set, then appends it, which claims its rows. Levels are stamped
 * afterwards by position, so code running inside a level may append to the list but must not
 * insert or erase earlier entries.
 */
#include "engine/interpreter/interpreter_working_state.h"

#include <utility>

LogicalMistakeGroup make_interpreter_group(MistakeGroupType type, std::vector<std::int32_t> rows,
                                           double weight, bool tail, std::int32_t anchor1,
                                           std::int32_t anchor2, std::int32_t anchor3)
{
    LogicalMistakeGroup group;
    group.type = toInt(type);
    group.rows = std::move(rows);
    group.weight = weight;
    group.tail = tail;
    group.level = 0;
    group.anchor1 = anchor1;
    group.anchor2 = anchor2;
    group.anchor3 = anchor3;
    return group;
}

bool group_conflicts(const OwnedRows &owned, const LogicalMistakeGroup &group)
{
    for (const std::int32_t row : group.rows) {
        if (owned.count(row) != 0)
            return true;
    }
    return false;
}

void stage_row_ownership(OwnedRows &owned, const LogicalMistakeGroup &group)
{
    owned.insert(group.rows.begin(), group.rows.end());
}

void append_group(LogicalMistakeGroups &groups, OwnedRows &owned, LogicalMistakeGroup group)
{
    groups.push_back(std::move(group));
    // The group was moved from, so its rows are read back from the list's own element.
    stage_row_ownership(owned, groups.back());
}

bool append_group_unless_conflict(LogicalMistakeGroups &groups, OwnedRows &owned, LogicalMistakeGroup group)
{
    if (group_conflicts(owned, group))
        return false;
    append_group(groups, owned, std::move(group));
    return true;
}

void set_level_from(LogicalMistakeGroups &groups, std::size_t first, MistakeInterpreterLevel level)
{
    for (std::size_t i = first; i < groups.size(); ++i)
        groups[i].level = toInt(level);
}

void run_interpreter_level(MistakeInterpreterLevel level, LogicalMistakeGroups &groups,
                           const std::function<void()> &body)
{
    // An index stays valid when appends in the body reallocate the vector. If the body appends
    // nothing, the range is empty and no level changes.
    const std::size_t before = groups.size();
    body();
    set_level_from(groups, before, level);
}
