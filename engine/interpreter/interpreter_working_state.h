#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/text/evaluation_language.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

// Row indices already claimed by a group (or by the tail reconciliation).
using OwnedRows = std::unordered_set<std::int32_t>;

// The state that every pass of one mistake-interpreter run shares. All of it
// is local to the run.
struct InterpreterWorkingState
{
    AlignmentRows rows;          // the interpreter's own copy; passes that rewrite rows rewrite this
    OwnedRows owned;             // only grows
    LogicalMistakeGroups groups; // in the order the passes appended them
    std::vector<bool> after_run; // set on the rows that follow a run of at least three omissions
    EvaluationLanguage language; // of the passage: what the same-word tests take for punctuation

    explicit InterpreterWorkingState(const AlignmentRows &input, EvaluationLanguage passageLanguage)
        : rows(input), after_run(input.size(), false), language(passageLanguage)
    {
    }

    std::int32_t row_count() const { return static_cast<std::int32_t>(rows.size()); }
};

// A new group as a pass makes it: level 0 (the stage sets it), anchors unset
// unless given.
LogicalMistakeGroup make_interpreter_group(MistakeGroupType type, std::vector<std::int32_t> rows,
                                           double weight, bool tail, std::int32_t anchor1 = -1,
                                           std::int32_t anchor2 = -1, std::int32_t anchor3 = -1);

// True when any row the group lists is owned already.
bool group_conflicts(const OwnedRows &owned, const LogicalMistakeGroup &group);

// Claims every row the group lists.
void stage_row_ownership(OwnedRows &owned, const LogicalMistakeGroup &group);

// Appends the group and claims its rows.
void append_group(LogicalMistakeGroups &groups, OwnedRows &owned, LogicalMistakeGroup group);

// Appends the group and claims its rows unless one of them is owned already.
// Returns whether it was appended.
bool append_group_unless_conflict(LogicalMistakeGroups &groups, OwnedRows &owned, LogicalMistakeGroup group);

// Sets the level of every group appended from `first` on.
void set_level_from(LogicalMistakeGroups &groups, std::size_t first, MistakeInterpreterLevel level);

// Runs the body, then gives every group it appended the level.
void run_interpreter_level(MistakeInterpreterLevel level, LogicalMistakeGroups &groups,
                           const std::function<void()> &body);
