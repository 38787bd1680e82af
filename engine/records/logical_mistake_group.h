#pragma once

#include <cstdint>
#include <vector>

// The interpreter stage that made a group; the values are stored in
// LogicalMistakeGroup::level and decide the commit order.
enum class MistakeInterpreterLevel : std::int32_t {
    Structural = 1,    // WordTransposition, EdgePunctuation, Ghost, SpacingEquivalence, AlignmentShift
    Level2BRetry = 25, // EquivalentRetry, Retry
    Pair = 2,          // DroppedFirstChar, and SideBySidePair with weight 0.5
    Tail = 4,          // RealignedTail, TailMatch, UnfinishedWord
    Fallback = 5,      // SideBySidePair with weight 1
};

// The pattern that made a group: the value stored in LogicalMistakeGroup::type,
// a number wherever a group is written. What the anchors name (-1: not set):
enum class MistakeGroupType : std::int32_t {
    // An alignment shift between two equal rows: the shifted rows; no anchors.
    AlignmentShift = 1,
    // A Level-2B retry whose two words are equivalent: omission row, addition
    // row; no anchors, free.
    EquivalentRetry = 2,
    // A spacing row after a long omission run that reads the same on both
    // sides: the one row; no anchors, free.
    SpacingEquivalence = 3,
    // An omission and an addition side by side, in row order: an adjacent
    // transposition or a Hindi join or split (weight 0.5), or the fallback
    // (weight 1); no anchors.
    SideBySidePair = 4,
    // A dropped first character: omission row, addition row; anchor2 the
    // omission row (the word meant), anchor3 the addition row (where the typed
    // word was found).
    DroppedFirstChar = 5,
    // A Level-2B retry: omission row, addition row; anchor2 and anchor3 as for
    // DroppedFirstChar.
    Retry = 6,
    // Two neighbouring words typed in swapped order: one half mistake, whatever
    // the rows' own pairs would cost. When a moved word was typed with a slip
    // the scoring policy grades a half, anchor2 names the row of its passage
    // word and anchor3 the row of its typed form, and the slip is charged as
    // well; otherwise no anchors.
    WordTransposition = 7,
    // Named by the Level-2B collision log only; no pass makes them.
    LoggedTransposition = 8,
    LoggedHindiJoinSplit = 12,
    // The last typed word is an unfinished passage word: that row and the
    // omission rows after it; no anchors.
    UnfinishedWord = 9,
    // A realigned or jumped tail, rows ending at or after the last typed row:
    // anchor1 the first row of the stretch, anchor2 the row whose passage word
    // the last typed word belongs to, anchor3 the last typed row.
    RealignedTail = 10,
    // The last typed word matches an earlier passage word (the rows may be
    // none): anchor1 = anchor2 the matched row, anchor3 the last typed row.
    TailMatch = 11,
    // A semantic label ghost, or a spacing row whose two words are equal: the
    // one row; no anchors, free.
    Ghost = 13,
    // A word typed without its closing mark, or with another one, where the
    // mark is one the pair classifier takes for a letter (the Devanagari
    // danda "।"), or a word whose parts' hyphens were typed as spaces or left
    // out, or words typed joined by hyphens (the classifier takes a hyphen
    // for a letter too): the one row, one half mistake, as "rainfall" typed
    // for "rainfall," is; no anchors.
    EdgePunctuation = 14,
};

// A set of alignment rows charged as one mistake. Groups are values: a group
// owns its row list, a group list owns its groups.
struct LogicalMistakeGroup
{
    std::int32_t type = 0;          // a MistakeGroupType value
    std::vector<std::int32_t> rows; // row indices, in the order the making pass listed them
    double weight = 0.0;            // 0 (free), 0.5 or 1: only decides whether the group is charged
    bool tail = false;              // the group describes the end of the typed text
    std::int32_t level = 0;         // a MistakeInterpreterLevel value, set by the interpreter's stage
    std::int32_t anchor1 = -1;      // rows named by the type (MistakeGroupType); -1 when not set
    std::int32_t anchor2 = -1;
    std::int32_t anchor3 = -1;

    MistakeGroupType kind() const { return static_cast<MistakeGroupType>(type); }
};

using LogicalMistakeGroups = std::vector<LogicalMistakeGroup>;

inline std::int32_t toInt(MistakeInterpreterLevel level)
{
    return static_cast<std::int32_t>(level);
}

inline std::int32_t toInt(MistakeGroupType type)
{
    return static_cast<std::int32_t>(type);
}

// Where a tail group says the typist stopped: a realigned tail's meant row
// (anchor2, where the last typed word moves), else its last listed row (a
// tail match lists its rows up to the last typed one, which its match never
// lies past); -1 where it names no row. The
// rows after it were never reached: the clean-up cuts them and the charges
// and the Level-2B scoring read them so.
std::int32_t tail_group_last_row(const LogicalMistakeGroup &group);

// Commit priority of a group level, smaller first: 1 -> 0, 25 -> 1, 2 -> 2,
// 4 -> 3; every other value (the fallback level 5 in particular) -> 99.
int mistake_interpreter_level_priority(std::int32_t level);
