#include "engine/interpreter/presentation_cleanup.h"

#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/scoring/scoring_policy.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using ErrorTag = ScoringPolicy::ErrorTag;

// The row's kind as its words now stand, graded in the passage's language.
void retag(AlignmentRow &row, EvaluationLanguage language)
{
    row_etype(row) = ScoringPolicy::etype_of_pair(row_reference(row), row_typed(row), language);
}

bool is_addition_row(const AlignmentRow &row)
{
    return std::get<0>(row).empty() && !std::get<1>(row).empty() && row_kind(row) == ErrorTag::Addition;
}

bool is_omission_row(const AlignmentRow &row)
{
    return !std::get<0>(row).empty() && std::get<1>(row).empty() && row_kind(row) == ErrorTag::Omission;
}

// Rows from `start` to the end that were not typed correctly become unreached.
void mark_unreached_from(AlignmentRows &rows, std::int64_t start)
{
    for (std::int64_t r = std::max<std::int64_t>(start, 0); r < static_cast<std::int64_t>(rows.size()); ++r) {
        AlignmentRow &row = rows[static_cast<size_t>(r)];
        if (row_kind(row) == ErrorTag::Correct)
            continue;
        row_typed(row).clear();
        row_etype(row) = "unreached";
    }
}

// The rows past where a tail group says the typist stopped
// (tail_group_last_row) were not reached. A group that names no row names
// no tail: nothing is cut.
void cut_tail(AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    const std::int32_t last = tail_group_last_row(group);
    if (last >= 0)
        mark_unreached_from(rows, static_cast<std::int64_t>(last) + 1);
}

// Types 1 and 2: additions listed before omissions pair up in order, the
// omission taking the added word.
void pair_shifted_additions(AlignmentRows &rows, const LogicalMistakeGroup &group,
                            EvaluationLanguage language)
{
    std::vector<std::int32_t> sorted = group.rows;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> additions;
    std::vector<std::int32_t> omissions;
    for (const std::int32_t index : sorted) {
        if (!row_in_range(rows, index))
            continue;
        if (is_addition_row(rows[static_cast<size_t>(index)]))
            additions.push_back(index);
        else if (is_omission_row(rows[static_cast<size_t>(index)]))
            omissions.push_back(index);
    }
    if (additions.empty() || additions.size() != omissions.size() || additions.back() >= omissions.front())
        return;
    for (size_t k = 0; k < omissions.size(); ++k) {
        AlignmentRow &omission = rows[static_cast<size_t>(omissions[k])];
        const AlignmentRow &addition = rows[static_cast<size_t>(additions[k])];
        if (row_reference(omission).empty() || std::get<1>(addition).empty())
            continue;
        if (row_kind(omission) != ErrorTag::Correct) {
            row_typed(omission) = std::get<1>(addition);
            retag(omission, language);
        }
        mark_row_skipped_by_jump(rows, additions[k]);
    }
}

void resolve_structural_rows(AlignmentRows &rows, const LogicalMistakeGroup &group,
                             EvaluationLanguage language)
{
    const bool shiftGroup =
        group.kind() == MistakeGroupType::AlignmentShift || group.kind() == MistakeGroupType::EquivalentRetry;
    for (const std::int32_t index : group.rows) {
        if (!row_in_range(rows, index))
            continue;
        AlignmentRow &row = rows[static_cast<size_t>(index)];
        if (row_kind(row) == ErrorTag::SkippedByJump || row_kind(row) == ErrorTag::Correct)
            continue;
        const bool hasRef = !row_reference(row).empty();
        const bool hasTyped = !row_typed(row).empty();
        if (hasRef && hasTyped) {
            retag(row, language);
        } else if (hasRef) {
            row_typed(row) = row_reference(row);
            retag(row, language);
        } else if (shiftGroup) {
            if (hasTyped)
                row_reference(row) = row_typed(row);
            retag(row, language);
        }
    }
}

bool anchors_pair_ok(const AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    return row_in_range(rows, group.anchor2) && row_in_range(rows, group.anchor3) &&
           !std::get<0>(rows[static_cast<size_t>(group.anchor2)]).empty() &&
           !std::get<1>(rows[static_cast<size_t>(group.anchor3)]).empty();
}

// The anchor2 row takes the typed word found at anchor3.
void take_anchor3_word(AlignmentRows &rows, const LogicalMistakeGroup &group, EvaluationLanguage language)
{
    AlignmentRow &target = rows[static_cast<size_t>(group.anchor2)];
    if (row_kind(target) == ErrorTag::Correct)
        return;
    row_typed(target) = std::get<1>(rows[static_cast<size_t>(group.anchor3)]);
    retag(target, language);
}

// Type 6: the skipped reference word takes the word the typist typed for it
// later, and the row that word was typed on is emptied. No typed word may
// vanish on the way:
// - a retry of two swapped words lists only its omission row: the typed word
//   stays on the row where it was typed, since moving it would blank the
//   other word's row;
// - a row already correct takes nothing, so the typed word stays too (unless
//   its row only marks a word that the tail reconciliation moved elsewhere);
// - the skipped word's row may hold a typed word of its own (a weak
//   substitution split in two halves, only one of them bound): that word is
//   extra typing and takes the place of the moved word instead of being
//   overwritten; when the moved word has already been placed on another row,
//   nothing moves.
void cleanup_retry_pair(AlignmentRows &rows, const LogicalMistakeGroup &group, EvaluationLanguage language)
{
    if (group.anchor2 < 0 || group.anchor3 < 0 || !anchors_pair_ok(rows, group) ||
        std::find(group.rows.begin(), group.rows.end(), group.anchor3) == group.rows.end())
        return;
    if (group.anchor3 == group.anchor2) {
        take_anchor3_word(rows, group, language);
        return;
    }
    AlignmentRow &target = rows[static_cast<size_t>(group.anchor2)];
    AlignmentRow &source = rows[static_cast<size_t>(group.anchor3)];
    const bool movedAlready = row_kind(source) == ErrorTag::SkippedByJump;
    if (row_kind(target) == ErrorTag::Correct) {
        if (movedAlready)
            mark_row_skipped_by_jump(rows, group.anchor3);
        return;
    }
    const std::string displaced = row_typed(target);
    if (displaced.empty() || (movedAlready && displaced == row_typed(source))) {
        take_anchor3_word(rows, group, language);
        mark_row_skipped_by_jump(rows, group.anchor3);
        return;
    }
    if (movedAlready)
        return;
    take_anchor3_word(rows, group, language);
    row_typed(source) = displaced;
    if (row_reference(source).empty())
        row_etype(source) = ScoringPolicy::error_tag_to_etype(ErrorTag::Addition);
    else
        retag(source, language);
}

// Type 4: a skipped passage word and an extra typed word side by side are
// one mistake where they stand (a word typed in its place, two letters
// swapped, a join or a split): the passage word's row takes the typed word
// and is charged by its pair, once; the extra row is emptied. Charged row by
// row, the pair cost two full mistakes.
void merge_side_by_side_pair(AlignmentRows &rows, const LogicalMistakeGroup &group,
                             EvaluationLanguage language)
{
    if (group.rows.size() != 2 || !row_in_range(rows, group.rows[0]) || !row_in_range(rows, group.rows[1]))
        return;
    int omission = group.rows[0];
    int addition = group.rows[1];
    if (!is_omission_row(rows[static_cast<size_t>(omission)]))
        std::swap(omission, addition);
    if (!is_omission_row(rows[static_cast<size_t>(omission)]) ||
        !is_addition_row(rows[static_cast<size_t>(addition)]))
        return;
    AlignmentRow &target = rows[static_cast<size_t>(omission)];
    row_typed(target) = std::get<1>(rows[static_cast<size_t>(addition)]);
    retag(target, language);
    mark_row_skipped_by_jump(rows, addition);
}

void complete_anchor1_row(AlignmentRows &rows, int anchor1, EvaluationLanguage language)
{
    if (!row_in_range(rows, anchor1))
        return;
    AlignmentRow &row = rows[static_cast<size_t>(anchor1)];
    if (row_kind(row) == ErrorTag::Correct || row_reference(row).empty())
        return;
    row_typed(row) = row_reference(row);
    retag(row, language);
}

// The typed word nearest below `row` among the group's rows, -1 for none.
int typed_row_below(const AlignmentRows &rows, const LogicalMistakeGroup &group, int row)
{
    int found = -1;
    for (const std::int32_t index : group.rows) {
        if (index < row && index > found && row_in_range(rows, index) &&
            !std::get<1>(rows[static_cast<size_t>(index)]).empty())
            found = index;
    }
    return found;
}

void cleanup_jumped_tail(AlignmentRows &rows, const LogicalMistakeGroup &group, EvaluationLanguage language)
{
    // The first anchor takes the word typed before the last one: that word
    // leaves the row the alignment put it on, even a correct one (a later
    // copy of the same word), or it would show twice.
    const bool completes = row_in_range(rows, group.anchor1) &&
                           row_kind(rows[static_cast<size_t>(group.anchor1)]) != ErrorTag::Correct &&
                           !row_reference(rows[static_cast<size_t>(group.anchor1)]).empty();
    const int movedBeforeLast = completes ? typed_row_below(rows, group, group.anchor3) : -1;
    complete_anchor1_row(rows, group.anchor1, language);
    if (movedBeforeLast >= 0 && movedBeforeLast != group.anchor1 && movedBeforeLast != group.anchor2 &&
        row_typed(rows[static_cast<size_t>(movedBeforeLast)]) ==
            row_typed(rows[static_cast<size_t>(group.anchor1)])) {
        row_typed(rows[static_cast<size_t>(movedBeforeLast)]).clear();
        row_etype(rows[static_cast<size_t>(movedBeforeLast)]) = "skipped_by_jump";
    }

    int rememberedAnchor3 = -1;
    if (group.anchor2 >= 0 && group.anchor3 >= 0 && anchors_pair_ok(rows, group)) {
        AlignmentRow &target = rows[static_cast<size_t>(group.anchor2)];
        row_typed(target) = std::get<1>(rows[static_cast<size_t>(group.anchor3)]);
        if (row_kind(target) != ErrorTag::Correct)
            retag(target, language);
        if (group.anchor3 != group.anchor2)
            rememberedAnchor3 = group.anchor3;
    }

    for (const std::int32_t index : group.rows) {
        if (index == group.anchor1 || index == group.anchor2 || !row_in_range(rows, index))
            continue;
        if (index == rememberedAnchor3 || std::get<0>(rows[static_cast<size_t>(index)]).empty())
            mark_row_skipped_by_jump(rows, index);
    }

    cut_tail(rows, group);
}

void cleanup_matched_tail(AlignmentRows &rows, const LogicalMistakeGroup &group, EvaluationLanguage language)
{
    complete_anchor1_row(rows, group.anchor1, language);
    // The matched row shows the last word as typed (a split or a case slip
    // stays charged), not merely its own reference word.
    const bool listsLast = std::find(group.rows.begin(), group.rows.end(), group.anchor3) != group.rows.end();
    if (listsLast && group.anchor3 != group.anchor1 && row_in_range(rows, group.anchor1) &&
        row_in_range(rows, group.anchor3) &&
        row_kind(rows[static_cast<size_t>(group.anchor3)]) != ErrorTag::Correct &&
        interpreter_words::semantic_equivalent(row_reference(rows[static_cast<size_t>(group.anchor1)]),
                                               row_typed(rows[static_cast<size_t>(group.anchor3)]),
                                               language)) {
        row_typed(rows[static_cast<size_t>(group.anchor1)]) =
            row_typed(rows[static_cast<size_t>(group.anchor3)]);
        retag(rows[static_cast<size_t>(group.anchor1)], language);
    }
    for (const std::int32_t index : group.rows) {
        if (index != group.anchor1)
            mark_row_skipped_by_jump(rows, index);
    }
    cut_tail(rows, group);
}

} // namespace

void mark_row_skipped_by_jump(AlignmentRows &rows, int index)
{
    if (!row_in_range(rows, index))
        return;
    AlignmentRow &row = rows[static_cast<size_t>(index)];
    if (row_kind(row) == ErrorTag::Correct)
        return;
    row_typed(row).clear();
    row_etype(row) = "skipped_by_jump";
}

AlignmentRows presentation_cleanup_alignment(const AlignmentRows &input, const LogicalMistakeGroups &groups,
                                             EvaluationLanguage language)
{
    AlignmentRows rows = input;
    for (const LogicalMistakeGroup &group : groups) {
        switch (group.kind()) {
        case MistakeGroupType::AlignmentShift:
        case MistakeGroupType::EquivalentRetry:
            pair_shifted_additions(rows, group, language);
            resolve_structural_rows(rows, group, language);
            break;
        case MistakeGroupType::SpacingEquivalence:
        case MistakeGroupType::Ghost:
            resolve_structural_rows(rows, group, language);
            break;
        case MistakeGroupType::SideBySidePair:
            merge_side_by_side_pair(rows, group, language);
            break;
        case MistakeGroupType::DroppedFirstChar:
            if (group.anchor2 >= 0 && group.anchor3 >= 0 && anchors_pair_ok(rows, group)) {
                take_anchor3_word(rows, group, language);
                for (const std::int32_t index : group.rows) {
                    if (index != group.anchor2)
                        mark_row_skipped_by_jump(rows, index);
                }
            }
            break;
        case MistakeGroupType::Retry:
            cleanup_retry_pair(rows, group, language);
            break;
        case MistakeGroupType::RealignedTail:
            cleanup_jumped_tail(rows, group, language);
            break;
        case MistakeGroupType::TailMatch:
            cleanup_matched_tail(rows, group, language);
            break;
        default:
            break;
        }
    }
    // A word the tail reconciliation moved onto the passage word it was
    // typed for shows there only: the row it was typed on, which no group
    // reads, gives it up.
    std::unordered_set<std::int32_t> grouped;
    for (const LogicalMistakeGroup &group : groups) {
        grouped.insert(group.rows.begin(), group.rows.end());
        grouped.insert({group.anchor1, group.anchor2, group.anchor3});
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        AlignmentRow &row = rows[i];
        if (row_kind(row) == ErrorTag::SkippedByJump && row_reference(row).empty() &&
            grouped.count(static_cast<std::int32_t>(i)) == 0)
            row_typed(row).clear();
    }
    return rows;
}

std::string group_row_signature_key(const AlignmentRow &row)
{
    return std::get<0>(row) + '\n' + std::get<1>(row) + '\n' + std::get<2>(row);
}

namespace {

// Maps every row of `from` to a row of `to` with the same signature: a row
// that kept its place and words to itself, the others in order (the k-th to
// the k-th of the rows not taken so); -1 when `to` has no such row left. A
// row the clean-up rewrote so leaves its group even where another row still
// holds its old words (the same passage word left out again further on):
// that row is no row of the group, and its own mistake must be charged.
std::vector<std::int32_t> map_rows_by_signature(const AlignmentRows &from, const AlignmentRows &to)
{
    std::vector<std::int32_t> mapping(from.size(), -1);
    std::vector<bool> taken(to.size(), false);
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
        if (from[i] == to[i]) {
            mapping[i] = static_cast<std::int32_t>(i);
            taken[i] = true;
        }
    }
    std::unordered_map<std::string, std::vector<std::int32_t>> positions;
    for (size_t i = 0; i < to.size(); ++i) {
        if (!taken[i])
            positions[group_row_signature_key(to[i])].push_back(static_cast<std::int32_t>(i));
    }
    std::unordered_map<std::string, size_t> used;
    for (size_t i = 0; i < from.size(); ++i) {
        if (mapping[i] >= 0)
            continue;
        const std::string key = group_row_signature_key(from[i]);
        const auto found = positions.find(key);
        if (found == positions.end())
            continue;
        size_t &next = used[key];
        if (next < found->second.size())
            mapping[i] = found->second[next++];
    }
    return mapping;
}

std::int32_t mapped_index(const std::vector<std::int32_t> &mapping, std::int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mapping.size())
        return -1;
    return mapping[static_cast<size_t>(index)];
}

} // namespace

LogicalMistakeGroups remap_groups_to_alignment_rows(const AlignmentRows &oldRows,
                                                    const AlignmentRows &newRows,
                                                    const LogicalMistakeGroups &groups,
                                                    const AlignmentRows *cleanedRows)
{
    const std::vector<std::int32_t> mapping = map_rows_by_signature(oldRows, newRows);
    const auto mapped = [&](std::int32_t index) { return mapped_index(mapping, index); };

    // The clean-up hands a tail group's pair to its anchor2 row (the reference
    // word where the typist really stopped takes the last typed word). That
    // row leaves the group like any rewritten row, but the anchor must follow
    // it: the tail of the test begins after it, and it is charged by its own
    // words, once, so the group no longer charges the pair itself.
    std::vector<std::int32_t> cleanedMapping;
    if (cleanedRows != nullptr && cleanedRows->size() == oldRows.size())
        cleanedMapping = map_rows_by_signature(*cleanedRows, newRows);

    LogicalMistakeGroups remapped = groups;
    for (LogicalMistakeGroup &group : remapped) {
        std::vector<std::int32_t> rows;
        for (const std::int32_t index : group.rows) {
            const std::int32_t target = mapped(index);
            if (target >= 0)
                rows.push_back(target);
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        group.rows = std::move(rows);
        const std::int32_t oldAnchor2 = group.anchor2;
        if (group.anchor1 >= 0)
            group.anchor1 = mapped(group.anchor1);
        if (group.anchor2 >= 0)
            group.anchor2 = mapped(group.anchor2);
        if (group.anchor3 >= 0)
            group.anchor3 = mapped(group.anchor3);
        if (group.kind() == MistakeGroupType::RealignedTail && oldAnchor2 >= 0 && group.anchor2 < 0 &&
            !cleanedMapping.empty()) {
            const std::int32_t rewritten = mapped_index(cleanedMapping, oldAnchor2);
            if (rewritten >= 0) {
                group.anchor2 = rewritten;
                group.anchor3 = -1;
            }
        }
    }
    return remapped;
}
