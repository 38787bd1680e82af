#pragma once

#include <cstdint>
#include <vector>

// The interpreter stage that made a group; the values are stored in
// LogicalMistakeGroup::level and decide the commit order.
enum class MistakeInterpreterLevel : std::int32_t {
    Structural = 1,    // types 7, 14, 13, 3 and 1
    Level2BRetry = 25, // types 2 and 6
    Pair = 2,          // types 5 and 4 with weight 0.5
    Tail = 4,          // types 10, 11 and 9
    Fallback = 5,      // type 4 with weight 1
};

// A set of alignment rows charged as one mistake. Groups are values: a group
// owns its row list, a group list owns its groups.
struct LogicalMistakeGroup
{
    std::int32_t type = 0;          // the making pattern (7, 14, 13, 3, 1, 2, 6, 5, 4, 10, 11, 9)
    std::vector<std::int32_t> rows; // row indices, in the order the making pass listed them
    double weight = 0.0;            // 0 (free), 0.5 or 1: only decides whether the group is charged
    bool tail = false;              // the group describes the end of the typed text
    std::int32_t level = 0;         // a MistakeInterpreterLevel value, set by the interpreter's stage
    std::int32_t anchor1 = -1;      // -1 when not set
    std::int32_t anchor2 = -1;
    std::int32_t anchor3 = -1;
};

using LogicalMistakeGroups = std::vector<LogicalMistakeGroup>;

// Two neighbouring words typed in swapped order: one half mistake, whatever
// the two rows' own pairs would cost. When a moved word was typed with a slip
// the scoring policy grades a half, anchor2 names the row of its passage word
// and anchor3 the row of its typed form, and the slip is charged as well.
inline constexpr std::int32_t kWordTranspositionGroupType = 7;

// A word typed without its closing mark, or with another one, where the mark
// is one the pair classifier takes for a letter (the Devanagari danda "।"):
// one half mistake, as "rainfall" typed for "rainfall," is.
inline constexpr std::int32_t kEdgePunctuationGroupType = 14;

inline std::int32_t toInt(MistakeInterpreterLevel level)
{
    return static_cast<std::int32_t>(level);
}

// Commit priority of a group level, smaller first: 1 -> 0, 25 -> 1, 2 -> 2,
// 4 -> 3; every other value (the fallback level 5 in particular) -> 99.
int mistake_interpreter_level_priority(std::int32_t level);
