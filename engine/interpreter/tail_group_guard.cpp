#include "engine/interpreter/tail_group_guard.h"

#include "engine/scoring/scoring_policy.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool is_correct(const AlignmentRow &row)
{
    return row_kind(row) == RowKind::Correct;
}

bool has_typed(const AlignmentRows &rows, std::int32_t i)
{
    return row_in_range(rows, i) && !std::get<1>(rows[static_cast<std::size_t>(i)]).empty();
}

// The clean-up copies the reference word into this anchor row.
bool completes(const AlignmentRows &rows, std::int32_t i)
{
    if (!row_in_range(rows, i))
        return false;
    const AlignmentRow &row = rows[static_cast<std::size_t>(i)];
    return !is_correct(row) && !std::get<0>(row).empty();
}

// Rows whose typed word the clean-up replaces or clears, by the same steps.
std::vector<std::int32_t> rewritten_typed_rows(const AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    std::vector<std::int32_t> rewritten;
    const auto note = [&](std::int32_t i) {
        if (has_typed(rows, i))
            rewritten.push_back(i);
    };
    const auto clearable = [&](std::int32_t i) {
        return row_in_range(rows, i) && !is_correct(rows[static_cast<std::size_t>(i)]);
    };

    if (completes(rows, group.anchor1))
        note(group.anchor1);
    // The unreached tail: after where the group says the typist stopped.
    const std::int32_t last = tail_group_last_row(group);
    const std::int32_t tail_from = last >= 0 ? last + 1 : -1;
    if (group.kind() == MistakeGroupType::RealignedTail) {
        const bool pair = row_in_range(rows, group.anchor2) && has_typed(rows, group.anchor3) &&
                          !std::get<0>(rows[static_cast<std::size_t>(group.anchor2)]).empty();
        if (pair && group.anchor2 != group.anchor3)
            note(group.anchor2);
        for (const std::int32_t i : group.rows) {
            if (i == group.anchor1 || i == group.anchor2 || !clearable(i))
                continue;
            if ((pair && i == group.anchor3) || std::get<0>(rows[static_cast<std::size_t>(i)]).empty())
                note(i);
        }
    } else {
        for (const std::int32_t i : group.rows) {
            if (i != group.anchor1 && clearable(i))
                note(i);
        }
    }
    for (std::int32_t i = tail_from; tail_from >= 0 && row_in_range(rows, i); ++i) {
        if (clearable(i))
            note(i);
    }
    return rewritten;
}

// Rows whose typed word the clean-up puts on another row.
std::vector<std::int32_t> moved_typed_rows(const AlignmentRows &rows, const LogicalMistakeGroup &group,
                                           std::int32_t moved_too)
{
    std::vector<std::int32_t> moved;
    if (group.kind() == MistakeGroupType::RealignedTail) {
        if (row_in_range(rows, group.anchor2) &&
            !std::get<0>(rows[static_cast<std::size_t>(group.anchor2)]).empty())
            moved.push_back(group.anchor3);
        if (completes(rows, group.anchor1))
            moved.push_back(moved_too);
    } else if (completes(rows, group.anchor1)) {
        // The matched row takes its own reference word, which the last typed
        // word spells.
        moved.push_back(group.anchor3);
    }
    return moved;
}

// The clean-up empties or overwrites row `i`; correct rows are never emptied.
bool clears_row(const AlignmentRows &rows, const LogicalMistakeGroup &group, std::int32_t i)
{
    // A jump's second anchor takes the last typed word in place of its own.
    if (group.kind() == MistakeGroupType::RealignedTail && i == group.anchor2 && row_in_range(rows, i) &&
        has_typed(rows, group.anchor3) && !std::get<0>(rows[static_cast<std::size_t>(i)]).empty())
        return true;
    if (!row_in_range(rows, i) || is_correct(rows[static_cast<std::size_t>(i)]))
        return false;
    // The unreached tail.
    const std::int32_t last = tail_group_last_row(group);
    if (last >= 0 && i > last)
        return true;
    const bool listed = std::find(group.rows.begin(), group.rows.end(), i) != group.rows.end();
    if (group.kind() == MistakeGroupType::RealignedTail)
        return listed && i != group.anchor1 && i != group.anchor2 &&
               ((group.anchor2 >= 0 && i == group.anchor3) ||
                std::get<0>(rows[static_cast<std::size_t>(i)]).empty());
    return listed && i != group.anchor1;
}

} // namespace

bool tail_group_copies_typed_word(const AlignmentRows &rows, const LogicalMistakeGroup &group,
                                  std::int32_t moved_too)
{
    if (group.kind() != MistakeGroupType::RealignedTail && group.kind() != MistakeGroupType::TailMatch)
        return false;
    // (target row, row its word comes from)
    std::vector<std::pair<std::int32_t, std::int32_t>> placed;
    if (group.kind() == MistakeGroupType::RealignedTail) {
        // The word before the last leaves its row for the first anchor only
        // when it spells that anchor's reference word and its row is one of
        // the group's (a jump forward lists the rows from the last typed one
        // on, not the row before it).
        const bool listed = std::find(group.rows.begin(), group.rows.end(), moved_too) != group.rows.end();
        if (completes(rows, group.anchor1) && has_typed(rows, moved_too) &&
            (!listed || std::get<1>(rows[static_cast<std::size_t>(moved_too)]) !=
                            std::get<0>(rows[static_cast<std::size_t>(group.anchor1)])))
            placed.emplace_back(group.anchor1, moved_too);
        if (row_in_range(rows, group.anchor2) && has_typed(rows, group.anchor3) &&
            !std::get<0>(rows[static_cast<std::size_t>(group.anchor2)]).empty() &&
            !is_correct(rows[static_cast<std::size_t>(group.anchor2)]))
            placed.emplace_back(group.anchor2, group.anchor3);
    } else if (completes(rows, group.anchor1)) {
        placed.emplace_back(group.anchor1, group.anchor3);
    }
    for (const auto &[target, source] : placed) {
        if (source != target && has_typed(rows, source) && !clears_row(rows, group, source))
            return true;
    }
    return false;
}

bool tail_group_erases_typed_word(const AlignmentRows &rows, const LogicalMistakeGroup &group,
                                  std::int32_t moved_too)
{
    if (group.kind() != MistakeGroupType::RealignedTail && group.kind() != MistakeGroupType::TailMatch)
        return false;
    std::vector<std::int32_t> rewritten = rewritten_typed_rows(rows, group);
    std::sort(rewritten.begin(), rewritten.end());
    rewritten.erase(std::unique(rewritten.begin(), rewritten.end()), rewritten.end());
    const std::vector<std::int32_t> moved = moved_typed_rows(rows, group, moved_too);
    for (const std::int32_t i : rewritten) {
        if (std::find(moved.begin(), moved.end(), i) == moved.end())
            return true;
    }
    return false;
}
