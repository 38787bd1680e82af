#include "engine/interpreter/mistake_interpreter.h"

#include "engine/interpreter/interpreter_detection_passes.h"
#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/interpreter/interpreter_working_state.h"
#include "engine/interpreter/l2b_semantic_scoring.h"
#include "engine/interpreter/mistake_interpreter_l2b_shadow.h"
#include "engine/interpreter/tail_realignment.h"
#include "engine/interpreter/tail_reconciliation.h"
#include "foundation/logging_toggles.h"

#include <algorithm>
#include <numeric>

using namespace interpreter_passes;

namespace {

bool is_free_retry(const l2b_shadow::AcceptedRetryMapping &mapping, EvaluationLanguage language)
{
    if (mapping.score >= 1.0)
        return true;
    return interpreter_words::semantic_equivalent(mapping.reference_word, mapping.typed_word, language) &&
           interpreter_words::has_internal_whitespace(mapping.reference_word) ==
               interpreter_words::has_internal_whitespace(mapping.typed_word);
}

// A free retry frees both its rows; the typed word leaves its row only when
// that row is a pure addition. On a split row (a reference word of its own)
// that row's own mistake would go free (and, where the omission row is empty,
// the word would show twice): "R. Das, Das," for "C. R. Das," bound R. typed
// on the C. row to the R. row typed Das, and charged nothing for the C. left
// out and the Das, added.
bool free_retry_on_split_row(const AlignmentRows &rows, const l2b_shadow::AcceptedRetryMapping &mapping)
{
    const auto in_range = [&](std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < rows.size(); };
    if (mapping.omit_row == mapping.add_row || !in_range(mapping.omit_row) || !in_range(mapping.add_row))
        return false;
    const AlignmentRow &addition = rows[static_cast<std::size_t>(mapping.add_row)];
    return !std::get<0>(addition).empty() && !std::get<1>(addition).empty();
}

LogicalMistakeGroup make_retry_group(const l2b_shadow::AcceptedRetryMapping &mapping,
                                     std::vector<std::int32_t> rows, EvaluationLanguage language)
{
    if (is_free_retry(mapping, language))
        return make_interpreter_group(MistakeGroupType::EquivalentRetry, std::move(rows), 0.0, false);
    return make_interpreter_group(MistakeGroupType::Retry, std::move(rows), 1.0, false, -1, mapping.omit_row,
                                  mapping.add_row);
}

// Level-2B stage: every accepted retry mapping whose two rows are still free
// becomes a retry group of (omission row, addition row).
//
// Level-2B splits a weak substitution into an omission half and an addition
// half on the same row. Two such rows whose words the typist swapped give two
// mappings crosswise over the same two rows. A group of both rows for the
// first mapping would leave the second mapping's pair uncharged (the other
// word's misspelling would cost nothing), so such a pair of mappings makes two
// groups instead, each listing only its own omission row: every row belongs
// to one group and each pair is charged, or freed, on its own.
void run_level2b_stage(InterpreterWorkingState &state, bool production, bool intent)
{
    if (!production) {
        if (intent)
            l2b_shadow::analyze(state.rows, state.owned, state.groups, state.language);
        return;
    }
    const std::vector<l2b_shadow::AcceptedRetryMapping> mappings =
        l2b_shadow::build_projection_summary(state.rows, state.owned, state.groups, state.language).accepted;
    for (std::size_t m = 0; m < mappings.size(); ++m) {
        const l2b_shadow::AcceptedRetryMapping &mapping = mappings[m];
        if (state.owned.count(mapping.omit_row) != 0 || state.owned.count(mapping.add_row) != 0)
            continue;
        const l2b_shadow::AcceptedRetryMapping *crosswise = nullptr;
        for (std::size_t later = m + 1; later < mappings.size() && crosswise == nullptr; ++later) {
            if (mapping.omit_row != mapping.add_row && mappings[later].omit_row == mapping.add_row &&
                mappings[later].add_row == mapping.omit_row)
                crosswise = &mappings[later];
        }
        if (crosswise == nullptr) {
            if (is_free_retry(mapping, state.language) && free_retry_on_split_row(state.rows, mapping))
                continue;
            append_group(state.groups, state.owned,
                         make_retry_group(mapping, {mapping.omit_row, mapping.add_row}, state.language));
            continue;
        }
        append_group(state.groups, state.owned,
                     make_retry_group(mapping, {mapping.omit_row}, state.language));
        append_group(state.groups, state.owned,
                     make_retry_group(*crosswise, {crosswise->omit_row}, state.language));
    }
}

// Keeps, in priority order of their levels, every group that shares no row
// with a group kept before it.
LogicalMistakeGroups finalize_ownership_commit(LogicalMistakeGroups groups)
{
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return mistake_interpreter_level_priority(groups[a].level) <
               mistake_interpreter_level_priority(groups[b].level);
    });

    OwnedRows committed;
    LogicalMistakeGroups result;
    result.reserve(groups.size());
    for (const std::size_t position : order) {
        LogicalMistakeGroup &group = groups[position];
        if (group_conflicts(committed, group))
            continue;
        stage_row_ownership(committed, group);
        result.push_back(std::move(group));
    }
    return result;
}

} // namespace

MistakeInterpreter::Analysis MistakeInterpreter::analyze_with_alignment(const AlignmentRows &input,
                                                                        EvaluationLanguage language)
{
    const bool production = level2b_production_enabled();
    const bool intent = level2b_intent_reconciliation_enabled();
    const bool fallback = level4_fallback_enabled();

    InterpreterWorkingState state(input, language);
    mark_rows_after_long_omission_runs(state);

    std::size_t stage_start = state.groups.size();
    run_local_realignment_pass(state);
    run_word_transposition_pass(state);
    run_edge_punctuation_pass(state);
    run_semantic_ghost_pass(state);
    run_spacing_equivalence_pass(state);
    run_alignment_shift_pass(state);
    set_level_from(state.groups, stage_start, MistakeInterpreterLevel::Structural);

    stage_start = state.groups.size();
    run_level2b_stage(state, production, intent);
    set_level_from(state.groups, stage_start, MistakeInterpreterLevel::Level2BRetry);

    stage_start = state.groups.size();
    run_dropped_first_char_pass(state);
    run_adjacent_transposition_pass(state);
    detect_hindi_join_split(state.rows, state.groups, state.owned, state.language);
    set_level_from(state.groups, stage_start, MistakeInterpreterLevel::Pair);

    if (fallback) {
        stage_start = state.groups.size();
        run_fallback_pair_pass(state);
        set_level_from(state.groups, stage_start, MistakeInterpreterLevel::Fallback);
    }

    run_interpreter_level(MistakeInterpreterLevel::Tail, state.groups, [&state] {
        reconcile_local_tail_add_omit_pairs(state.rows, &state.owned, state.language);
        detect_multi_omission_tail_realign(state.rows, state.groups, state.owned, state.language);
        apply_tail_jump_rule(state.rows, state.groups, state.owned, state.language);
        apply_tail_match_rule(state.rows, state.groups, state.owned, state.language);
        apply_unfinished_last_word_rule(state.rows, state.groups, state.owned, state.language);
    });

    Analysis analysis;
    analysis.groups = finalize_ownership_commit(std::move(state.groups));
    analysis.rows = std::move(state.rows);
    l2b_scoring::emit_debug_if_enabled(analysis.rows, analysis.groups, language);
    return analysis;
}

LogicalMistakeGroups MistakeInterpreter::analyze(const AlignmentRows &rows, EvaluationLanguage language)
{
    return analyze_with_alignment(rows, language).groups;
}
