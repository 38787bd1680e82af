#include "engine/interpreter/interpreter_detection_passes.h"

#include "engine/interpreter/interpreter_word_tests.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace interpreter_words;

namespace interpreter_passes {

namespace {

constexpr std::int32_t kGhostType = 13;
constexpr std::int32_t kSpacingEquivalenceType = 3;
constexpr std::int32_t kAlignmentShiftType = 1;
constexpr std::int32_t kDroppedFirstCharType = 5;
constexpr std::int32_t kPairType = 4;

const AlignmentRow &row_at(const AlignmentRows &rows, std::int32_t i)
{
    return rows[static_cast<std::size_t>(i)];
}

std::string &etype_at(AlignmentRows &rows, std::int32_t i)
{
    return std::get<2>(rows[static_cast<std::size_t>(i)]);
}

bool is_owned(const OwnedRows &owned, std::int32_t i)
{
    return owned.count(i) != 0;
}

// A spacing row whose reference word is the typed word with a leading space.
bool is_spacing_ghost(const AlignmentRow &row)
{
    const std::string &reference = row_reference(row);
    return row_etype(row) == "spacing_error" && reference.size() >= 2 && reference[0] == ' ' &&
           reference.compare(1, std::string::npos, row_typed(row)) == 0;
}

void collect_compact_words(const AlignmentRow &row, std::vector<std::string> &references,
                           std::vector<std::string> &typed)
{
    if (!row_reference(row).empty())
        references.push_back(normalize_semantic_compact(row_reference(row)));
    if (!row_typed(row).empty())
        typed.push_back(normalize_semantic_compact(row_typed(row)));
}

// An omission row and an addition row side by side, neither owned.
struct SelectedPair
{
    std::int32_t omission_row = -1;
    std::int32_t addition_row = -1;
    std::string reference; // the omission row's reference word
    std::string typed;     // the addition row's typed word
};

bool select_pair(const AlignmentRows &rows, const OwnedRows &owned, std::int32_t i, SelectedPair *pair)
{
    if (is_owned(owned, i - 1) || is_owned(owned, i))
        return false;
    const AlignmentRow &previous = row_at(rows, i - 1);
    const AlignmentRow &current = row_at(rows, i);
    if (etype_is(row_etype(previous), "omission") && etype_is(row_etype(current), "addition") &&
        !row_reference(previous).empty() && !row_typed(current).empty()) {
        *pair = {i - 1, i, row_reference(previous), row_typed(current)};
        return true;
    }
    if (etype_is(row_etype(previous), "addition") && etype_is(row_etype(current), "omission") &&
        !row_typed(previous).empty() && !row_reference(current).empty()) {
        *pair = {i, i - 1, row_reference(current), row_typed(previous)};
        return true;
    }
    return false;
}

template <typename Body> void for_each_selected_pair(InterpreterWorkingState &state, Body body)
{
    for (std::int32_t i = 1; i < state.row_count(); ++i) {
        SelectedPair pair;
        if (select_pair(state.rows, state.owned, i, &pair))
            body(i, pair);
    }
}

} // namespace

void mark_rows_after_long_omission_runs(InterpreterWorkingState &state)
{
    const std::int32_t n = state.row_count();
    auto is_run_row = [&](std::int32_t i) {
        const std::string &etype = row_etype(row_at(state.rows, i));
        return etype != "unreached" && etype_is(etype, "omission");
    };
    auto is_correct_equal = [&](std::int32_t i) {
        const AlignmentRow &row = row_at(state.rows, i);
        return row_etype(row) == "correct" && row_is_equal(row);
    };

    std::int32_t p = 0;
    while (p < n) {
        std::int32_t run = 0;
        while (p + run < n && is_run_row(p + run))
            ++run;
        if (run <= 2) {
            ++p;
            continue;
        }
        for (std::int32_t j = p + run; j < n; ++j) {
            if (row_etype(row_at(state.rows, j)) == "unreached")
                break;
            state.after_run[static_cast<std::size_t>(j)] = true;
            // Four clean rows in a row mean the alignment is back in step.
            if (j + 3 < n && is_correct_equal(j) && is_correct_equal(j + 1) && is_correct_equal(j + 2) &&
                is_correct_equal(j + 3))
                break;
        }
        p += run;
    }
}

void run_semantic_ghost_pass(InterpreterWorkingState &state)
{
    for (std::int32_t i = 0; i < state.row_count(); ++i) {
        const AlignmentRow &row = row_at(state.rows, i);
        if (row_reference(row).empty() || row_typed(row).empty())
            continue;
        const bool equal_spacing = etype_is(row_etype(row), "spacing") && row_is_equal(row);
        if (equal_spacing || row_is_semantic_label_ghost(row_etype(row), row_reference(row), row_typed(row)))
            append_group(state.groups, state.owned, make_interpreter_group(kGhostType, {i}, 0.0, false));
    }
}

void run_spacing_equivalence_pass(InterpreterWorkingState &state)
{
    const std::int32_t n = state.row_count();
    for (std::int32_t j = 0; j < n; ++j) {
        const AlignmentRow &row = row_at(state.rows, j);
        if (is_owned(state.owned, j) || !state.after_run[static_cast<std::size_t>(j)] ||
            !etype_is(row_etype(row), "spacing") || row_reference(row).empty() || row_typed(row).empty() ||
            row_reference(row) == row_typed(row) || !semantic_equivalent(row_reference(row), row_typed(row)))
            continue;

        std::int32_t start = 0;
        for (std::int32_t k = j - 1; k >= 0; --k) {
            if (row_is_correct_anchor(state.rows, k)) {
                start = k + 1;
                break;
            }
        }
        std::int32_t end = std::min(j + 6, n - 1);
        for (std::int32_t k = j + 1; k < n; ++k) {
            if (row_is_correct_anchor(state.rows, k)) {
                end = k - 1;
                break;
            }
        }

        std::vector<std::string> references;
        std::vector<std::string> typed;
        for (std::int32_t k = start; k <= end; ++k)
            collect_compact_words(row_at(state.rows, k), references, typed);
        if (!references.empty() && references == typed)
            append_group(state.groups, state.owned,
                         make_interpreter_group(kSpacingEquivalenceType, {j}, 0.0, false));
    }
}

void run_alignment_shift_pass(InterpreterWorkingState &state)
{
    const std::int32_t n = state.row_count();
    std::int32_t z = -1;
    for (std::int32_t a = 0; a < n; ++a) {
        const AlignmentRow &row = row_at(state.rows, a);
        if (!row_is_equal(row) || row_etype(row) == "unreached")
            continue;
        if (z < 0 || a - z == 1) {
            z = a;
            continue;
        }

        std::vector<std::string> references;
        std::vector<std::string> typed;
        bool any_shift_error = false;
        bool any_omission_or_addition = false;
        for (std::int32_t r = z + 1; r < a; ++r) {
            const AlignmentRow &gap_row = row_at(state.rows, r);
            if (row_etype(gap_row) == "unreached")
                break;
            collect_compact_words(gap_row, references, typed);
            if (etype_is(row_etype(gap_row), "omission") || etype_is(row_etype(gap_row), "addition"))
                any_omission_or_addition = true;
            if (is_spacing_ghost(gap_row))
                etype_at(state.rows, r) = "correct";
            else if (row_is_alignment_shift_error(row_etype(gap_row), row_reference(gap_row),
                                                  row_typed(gap_row)))
                any_shift_error = true;
        }

        // Compact forms drop spaces, so a gap of spacing rows alone always
        // reads the same on both sides: a missing or extra space is a real
        // (half) error, not a slip of the alignment. Only a gap where the
        // alignment left a word out or put one in can be a shift.
        if (any_shift_error && any_omission_or_addition && references == typed) {
            std::vector<std::int32_t> members;
            for (std::int32_t r = z + 1; r < a; ++r) {
                if (is_owned(state.owned, r))
                    continue;
                const AlignmentRow &gap_row = row_at(state.rows, r);
                if (row_etype(gap_row) == "unreached")
                    break;
                if (row_etype(gap_row) == "correct")
                    continue;
                if (is_spacing_ghost(gap_row)) {
                    etype_at(state.rows, r) = "correct";
                    continue;
                }
                if (row_is_alignment_shift_error(row_etype(gap_row), row_reference(gap_row),
                                                 row_typed(gap_row)))
                    members.push_back(r);
            }
            if (!members.empty())
                append_group_unless_conflict(
                    state.groups, state.owned,
                    make_interpreter_group(kAlignmentShiftType, std::move(members), 0.0, false));
        }
        z = a;
    }
}

void run_dropped_first_char_pass(InterpreterWorkingState &state)
{
    for_each_selected_pair(state, [&](std::int32_t, const SelectedPair &pair) {
        if (!is_dropped_first_char_match(pair.reference, pair.typed))
            return;
        append_group_unless_conflict(state.groups, state.owned,
                                     make_interpreter_group(kDroppedFirstCharType,
                                                            {pair.omission_row, pair.addition_row}, 0.5,
                                                            false, -1, pair.omission_row, pair.addition_row));
    });
}

void run_adjacent_transposition_pass(InterpreterWorkingState &state)
{
    for_each_selected_pair(state, [&](std::int32_t i, const SelectedPair &pair) {
        if (!is_adjacent_transposition(pair.reference, pair.typed))
            return;
        append_group_unless_conflict(state.groups, state.owned,
                                     make_interpreter_group(kPairType, {i - 1, i}, 0.5, false));
    });
}

void detect_hindi_join_split(const AlignmentRows &rows, LogicalMistakeGroups &groups, OwnedRows &owned)
{
    const std::int32_t n = static_cast<std::int32_t>(rows.size());
    for (std::int32_t i = 1; i < n; ++i) {
        if (is_owned(owned, i - 1) || is_owned(owned, i))
            continue;
        const AlignmentRow &previous = row_at(rows, i - 1);
        const AlignmentRow &current = row_at(rows, i);
        const bool previous_omission = etype_is(row_etype(previous), "omission");
        const bool previous_addition = etype_is(row_etype(previous), "addition");
        const bool current_omission = etype_is(row_etype(current), "omission");
        const bool current_addition = etype_is(row_etype(current), "addition");

        std::string reference;
        std::string typed;
        if (previous_omission && current_addition && !row_reference(previous).empty() &&
            !row_typed(current).empty()) {
            reference = row_reference(previous) + row_reference(current);
            typed = row_typed(current);
        } else if (previous_addition && current_omission && !row_typed(previous).empty() &&
                   !row_reference(current).empty()) {
            reference = row_reference(current);
            typed = row_typed(previous) + row_typed(current);
        } else if ((previous_omission && current_addition) || (previous_addition && current_omission)) {
            reference = row_reference(previous) + row_reference(current);
            typed = row_typed(previous) + row_typed(current);
            if (reference.empty() || typed.empty())
                continue;
        } else {
            continue;
        }

        if (is_adjacent_transposition(reference, typed))
            continue; // a transposition, not a join or split
        if (normalize_semantic_compact(reference) == normalize_semantic_compact(typed))
            append_group_unless_conflict(groups, owned,
                                         make_interpreter_group(kPairType, {i - 1, i}, 0.5, false));
    }
}

void run_fallback_pair_pass(InterpreterWorkingState &state)
{
    for_each_selected_pair(state, [&](std::int32_t i, const SelectedPair &pair) {
        const bool equivalent =
            semantic_equivalent(pair.reference, pair.typed) &&
            has_internal_whitespace(pair.reference) == has_internal_whitespace(pair.typed);
        if (equivalent || is_dropped_first_char_match(pair.reference, pair.typed))
            return;
        append_group_unless_conflict(state.groups, state.owned,
                                     make_interpreter_group(kPairType, {i - 1, i}, 1.0, false));
    });
}

} // namespace interpreter_passes
