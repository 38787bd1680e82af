#include "engine/typing_engine_ui.h"

#include "engine/alignment/alignment_limits.h"
#include "engine/alignment/pre_dp_window_manager.h"
#include "engine/alignment/typing_engine_core.h"
#include "engine/fair_path_stages.h"
#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/records/alignment_row_map.h"
#include "engine/scoring/row_charges.h"
#include "engine/scoring/scoring_method2.h"
#include "engine/scoring/scoring_method3_dsssb.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/passage_keys.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/logging_toggles.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace {

using ErrorTag = ScoringPolicy::ErrorTag;

const char kLastTypedRowKey[] = "canonical_last_typed_row";

bool in_range(int index, const AlignmentRows &rows)
{
    return index >= 0 && static_cast<size_t>(index) < rows.size();
}

std::string &ref_of(AlignmentRow &row)
{
    return std::get<0>(row);
}

std::string &typed_of(AlignmentRow &row)
{
    return std::get<1>(row);
}

std::string &etype_of(AlignmentRow &row)
{
    return std::get<2>(row);
}

ErrorTag tag_of(const AlignmentRow &row)
{
    return ScoringPolicy::get_tag_from_etype(std::get<2>(row));
}

void retag(AlignmentRow &row)
{
    etype_of(row) =
        ScoringPolicy::error_tag_to_etype(ScoringPolicy::get_tag_from_pair(ref_of(row), typed_of(row)));
}

bool is_addition_row(const AlignmentRow &row)
{
    return std::get<0>(row).empty() && !std::get<1>(row).empty() && tag_of(row) == ErrorTag::Addition;
}

bool is_omission_row(const AlignmentRow &row)
{
    return !std::get<0>(row).empty() && std::get<1>(row).empty() && tag_of(row) == ErrorTag::Omission;
}

// Rows from `start` to the end that were not typed correctly become unreached.
void mark_unreached_from(AlignmentRows &rows, std::int64_t start)
{
    for (std::int64_t r = std::max<std::int64_t>(start, 0); r < static_cast<std::int64_t>(rows.size()); ++r) {
        AlignmentRow &row = rows[static_cast<size_t>(r)];
        if (tag_of(row) == ErrorTag::Correct)
            continue;
        typed_of(row).clear();
        etype_of(row) = "unreached";
    }
}

// Types 1 and 2: additions listed before omissions pair up in order, the
// omission taking the added word.
void pair_shifted_additions(AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    std::vector<std::int32_t> sorted = group.rows;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::int32_t> additions;
    std::vector<std::int32_t> omissions;
    for (const std::int32_t index : sorted) {
        if (!in_range(index, rows))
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
        if (ref_of(omission).empty() || std::get<1>(addition).empty())
            continue;
        if (tag_of(omission) != ErrorTag::Correct) {
            typed_of(omission) = std::get<1>(addition);
            retag(omission);
        }
        mark_row_skipped_by_jump(rows, additions[k]);
    }
}

void resolve_structural_rows(AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    const bool shiftGroup = group.type == 1 || group.type == 2;
    for (const std::int32_t index : group.rows) {
        if (!in_range(index, rows))
            continue;
        AlignmentRow &row = rows[static_cast<size_t>(index)];
        if (etype_of(row) == "skipped_by_jump" || tag_of(row) == ErrorTag::Correct)
            continue;
        const bool hasRef = !ref_of(row).empty();
        const bool hasTyped = !typed_of(row).empty();
        if (hasRef && hasTyped) {
            retag(row);
        } else if (hasRef) {
            typed_of(row) = ref_of(row);
            retag(row);
        } else if (shiftGroup) {
            if (hasTyped)
                ref_of(row) = typed_of(row);
            retag(row);
        }
    }
}

bool anchors_pair_ok(const AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    return in_range(group.anchor2, rows) && in_range(group.anchor3, rows) &&
           !std::get<0>(rows[static_cast<size_t>(group.anchor2)]).empty() &&
           !std::get<1>(rows[static_cast<size_t>(group.anchor3)]).empty();
}

// The anchor2 row takes the typed word found at anchor3.
void take_anchor3_word(AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    AlignmentRow &target = rows[static_cast<size_t>(group.anchor2)];
    if (tag_of(target) == ErrorTag::Correct)
        return;
    typed_of(target) = std::get<1>(rows[static_cast<size_t>(group.anchor3)]);
    retag(target);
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
void cleanup_retry_pair(AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    if (group.anchor2 < 0 || group.anchor3 < 0 || !anchors_pair_ok(rows, group) ||
        std::find(group.rows.begin(), group.rows.end(), group.anchor3) == group.rows.end())
        return;
    if (group.anchor3 == group.anchor2) {
        take_anchor3_word(rows, group);
        return;
    }
    AlignmentRow &target = rows[static_cast<size_t>(group.anchor2)];
    AlignmentRow &source = rows[static_cast<size_t>(group.anchor3)];
    const bool movedAlready = etype_of(source) == "skipped_by_jump";
    if (tag_of(target) == ErrorTag::Correct) {
        if (movedAlready)
            mark_row_skipped_by_jump(rows, group.anchor3);
        return;
    }
    const std::string displaced = typed_of(target);
    if (displaced.empty() || (movedAlready && displaced == typed_of(source))) {
        take_anchor3_word(rows, group);
        mark_row_skipped_by_jump(rows, group.anchor3);
        return;
    }
    if (movedAlready)
        return;
    take_anchor3_word(rows, group);
    typed_of(source) = displaced;
    if (ref_of(source).empty())
        etype_of(source) = ScoringPolicy::error_tag_to_etype(ErrorTag::Addition);
    else
        retag(source);
}

// Type 4: a skipped passage word and an extra typed word side by side are
// one mistake where they stand (a word typed in its place, two letters
// swapped, a join or a split): the passage word's row takes the typed word
// and is charged by its pair, once; the extra row is emptied. Charged row by
// row, the pair cost two full mistakes.
void merge_side_by_side_pair(AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    if (group.rows.size() != 2 || !in_range(group.rows[0], rows) || !in_range(group.rows[1], rows))
        return;
    int omission = group.rows[0];
    int addition = group.rows[1];
    if (!is_omission_row(rows[static_cast<size_t>(omission)]))
        std::swap(omission, addition);
    if (!is_omission_row(rows[static_cast<size_t>(omission)]) ||
        !is_addition_row(rows[static_cast<size_t>(addition)]))
        return;
    AlignmentRow &target = rows[static_cast<size_t>(omission)];
    typed_of(target) = std::get<1>(rows[static_cast<size_t>(addition)]);
    retag(target);
    mark_row_skipped_by_jump(rows, addition);
}

void complete_anchor1_row(AlignmentRows &rows, int anchor1)
{
    if (!in_range(anchor1, rows))
        return;
    AlignmentRow &row = rows[static_cast<size_t>(anchor1)];
    if (tag_of(row) == ErrorTag::Correct || ref_of(row).empty())
        return;
    typed_of(row) = ref_of(row);
    retag(row);
}

// The typed word nearest below `row` among the group's rows, -1 for none.
int typed_row_below(const AlignmentRows &rows, const LogicalMistakeGroup &group, int row)
{
    int found = -1;
    for (const std::int32_t index : group.rows) {
        if (index < row && index > found && in_range(index, rows) &&
            !std::get<1>(rows[static_cast<size_t>(index)]).empty())
            found = index;
    }
    return found;
}

void cleanup_jumped_tail(AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    // The first anchor takes the word typed before the last one: that word
    // leaves the row the alignment put it on, even a correct one (a later
    // copy of the same word), or it would show twice.
    const bool completes = in_range(group.anchor1, rows) &&
                           tag_of(rows[static_cast<size_t>(group.anchor1)]) != ErrorTag::Correct &&
                           !ref_of(rows[static_cast<size_t>(group.anchor1)]).empty();
    const int movedBeforeLast = completes ? typed_row_below(rows, group, group.anchor3) : -1;
    complete_anchor1_row(rows, group.anchor1);
    if (movedBeforeLast >= 0 && movedBeforeLast != group.anchor1 && movedBeforeLast != group.anchor2 &&
        typed_of(rows[static_cast<size_t>(movedBeforeLast)]) ==
            typed_of(rows[static_cast<size_t>(group.anchor1)])) {
        typed_of(rows[static_cast<size_t>(movedBeforeLast)]).clear();
        etype_of(rows[static_cast<size_t>(movedBeforeLast)]) = "skipped_by_jump";
    }

    int rememberedAnchor3 = -1;
    if (group.anchor2 >= 0 && group.anchor3 >= 0 && anchors_pair_ok(rows, group)) {
        AlignmentRow &target = rows[static_cast<size_t>(group.anchor2)];
        typed_of(target) = std::get<1>(rows[static_cast<size_t>(group.anchor3)]);
        if (tag_of(target) != ErrorTag::Correct)
            retag(target);
        if (group.anchor3 != group.anchor2)
            rememberedAnchor3 = group.anchor3;
    }

    for (const std::int32_t index : group.rows) {
        if (index == group.anchor1 || index == group.anchor2 || !in_range(index, rows))
            continue;
        if (index == rememberedAnchor3 || std::get<0>(rows[static_cast<size_t>(index)]).empty())
            mark_row_skipped_by_jump(rows, index);
    }

    if (group.anchor2 >= 0)
        mark_unreached_from(rows, static_cast<std::int64_t>(group.anchor2) + 1);
    else if (!group.rows.empty())
        mark_unreached_from(rows, static_cast<std::int64_t>(group.rows.back()) + 1);
    // A group without rows and without anchor2 names no tail: nothing is cut.
}

void cleanup_matched_tail(AlignmentRows &rows, const LogicalMistakeGroup &group, EvaluationLanguage language)
{
    complete_anchor1_row(rows, group.anchor1);
    // The matched row shows the last word as typed (a split or a case slip
    // stays charged), not merely its own reference word.
    const bool listsLast = std::find(group.rows.begin(), group.rows.end(), group.anchor3) != group.rows.end();
    if (listsLast && group.anchor3 != group.anchor1 && in_range(group.anchor1, rows) &&
        in_range(group.anchor3, rows) &&
        tag_of(rows[static_cast<size_t>(group.anchor3)]) != ErrorTag::Correct &&
        interpreter_words::semantic_equivalent(ref_of(rows[static_cast<size_t>(group.anchor1)]),
                                               typed_of(rows[static_cast<size_t>(group.anchor3)]),
                                               language)) {
        typed_of(rows[static_cast<size_t>(group.anchor1)]) =
            typed_of(rows[static_cast<size_t>(group.anchor3)]);
        retag(rows[static_cast<size_t>(group.anchor1)]);
    }
    for (const std::int32_t index : group.rows) {
        if (index != group.anchor1)
            mark_row_skipped_by_jump(rows, index);
    }
    if (!group.rows.empty())
        mark_unreached_from(rows, static_cast<std::int64_t>(group.rows.back()) + 1);
    else if (group.anchor1 >= 0)
        mark_unreached_from(rows, static_cast<std::int64_t>(group.anchor1) + 1);
    // Without rows and without anchor1 the group names no tail: nothing is cut.
}

int last_typed_row(const AlignmentRows &rows)
{
    for (size_t r = rows.size(); r > 0; --r) {
        if (!std::get<1>(rows[r - 1]).empty())
            return static_cast<int>(r - 1);
    }
    return -1;
}

void merge_methods_2_to_4(ResultDict *dict, const AlignmentRows &rows, const std::string &typed,
                          double minutes)
{
    merge_method2_result_into_dict(dict, calculate_method2_scores(rows, minutes));
    merge_method3_result_into_dict(dict, calculate_method3_dsssb_scores_for_session(rows, typed, minutes));
    merge_method4_result_into_dict(dict, minutes);
}

int committed_word_count(const std::string &text)
{
    const auto count = static_cast<int>(typing_words_split_utf8(text).size());
    return count > 0 && !typing_utf8_ends_with_whitespace(text) ? count - 1 : count;
}

void log_pre_dp_window(const std::string &reference, const std::string &typed,
                       const PreDpReferenceWindow &window, const std::string &referenceUsed)
{
    qDebug() << "[PRE-DP TRACKER] Total Reference Words (Original):"
             << typing_words_split_utf8(reference).size();
    qDebug() << "[PRE-DP TRACKER] Total Committed Typed Words:" << committed_word_count(typed);
    qDebug() << "[PRE-DP TRACKER] Final Calculated Tracker Index:" << window.tracker_index;
    qDebug() << "[PRE-DP TRACKER] Calculated Cutoff Index (Should be Tracker + 4):"
             << window.window_word_count;
    qDebug() << "[PRE-DP CROP] Size of the reference_for_dp vector:"
             << typing_words_split_utf8(referenceUsed).size();
    qDebug() << "[PRE-DP CROP] reference_for_dp full text:" << QString::fromStdString(referenceUsed);
}

// Minutes as the evaluation worker passes them, at least the scoring floor;
// an infinite value takes the floor too.
double evaluation_minutes(double minutes)
{
    return std::isfinite(minutes) && minutes >= kMinimumScoringMinutes ? minutes : kMinimumScoringMinutes;
}

} // namespace

void mark_row_skipped_by_jump(AlignmentRows &rows, int index)
{
    if (!in_range(index, rows))
        return;
    AlignmentRow &row = rows[static_cast<size_t>(index)];
    if (tag_of(row) == ErrorTag::Correct)
        return;
    typed_of(row).clear();
    etype_of(row) = "skipped_by_jump";
}

AlignmentRows presentation_cleanup_alignment(const AlignmentRows &input, const LogicalMistakeGroups &groups,
                                             EvaluationLanguage language)
{
    AlignmentRows rows = input;
    for (const LogicalMistakeGroup &group : groups) {
        switch (group.type) {
        case 1:
        case 2:
            pair_shifted_additions(rows, group);
            resolve_structural_rows(rows, group);
            break;
        case 3:
        case 13:
            resolve_structural_rows(rows, group);
            break;
        case 4:
            merge_side_by_side_pair(rows, group);
            break;
        case 5:
            if (group.anchor2 >= 0 && group.anchor3 >= 0 && anchors_pair_ok(rows, group)) {
                take_anchor3_word(rows, group);
                for (const std::int32_t index : group.rows) {
                    if (index != group.anchor2)
                        mark_row_skipped_by_jump(rows, index);
                }
            }
            break;
        case 6:
            cleanup_retry_pair(rows, group);
            break;
        case 10:
            cleanup_jumped_tail(rows, group);
            break;
        case 11:
            cleanup_matched_tail(rows, group, language);
            break;
        default:
            break;
        }
    }
    return rows;
}

std::string group_row_signature_key(const AlignmentRow &row)
{
    return std::get<0>(row) + '\n' + std::get<1>(row) + '\n' + std::get<2>(row);
}

namespace {

// Maps every row of `from` to a row of `to` with the same signature: the k-th
// row with a signature goes to the k-th row with it, the rest to the first;
// -1 when `to` has no such row.
std::vector<std::int32_t> map_rows_by_signature(const AlignmentRows &from, const AlignmentRows &to)
{
    std::unordered_map<std::string, std::vector<std::int32_t>> positions;
    for (size_t i = 0; i < to.size(); ++i)
        positions[group_row_signature_key(to[i])].push_back(static_cast<std::int32_t>(i));

    std::unordered_map<std::string, size_t> used;
    std::vector<std::int32_t> mapping(from.size(), -1);
    for (size_t i = 0; i < from.size(); ++i) {
        const std::string key = group_row_signature_key(from[i]);
        const auto found = positions.find(key);
        if (found == positions.end())
            continue;
        size_t &next = used[key];
        mapping[i] = next < found->second.size() ? found->second[next++] : found->second.front();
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
        if (group.type == 10 && oldAnchor2 >= 0 && group.anchor2 < 0 && !cleanedMapping.empty()) {
            const std::int32_t rewritten = mapped_index(cleanedMapping, oldAnchor2);
            if (rewritten >= 0) {
                group.anchor2 = rewritten;
                group.anchor3 = -1;
            }
        }
    }
    return remapped;
}

ResultMetricsHash dict_to_variant_hash(const ResultDict &dict)
{
    ResultMetricsHash hash;
    for (const auto &entry : dict)
        hash.insert(QString::fromStdString(entry.first), QVariant(entry.second));
    return hash;
}

QList<QVariant> alignment_to_variant_list(const AlignmentRows &rows,
                                          const std::vector<ResolvedRowDisplay> &displays,
                                          const AlignmentRows *chargedRows)
{
    // Every row map shares these key strings instead of building its own.
    const QString referenceKey = QLatin1String(kRowMapReferenceWord);
    const QString typedKey = QLatin1String(kRowMapTypedWord);
    const QString errorTypeKey = QLatin1String(kRowMapErrorType);
    const QString refIndexKey = QLatin1String(kRowMapRefIndex);
    const QString refWordCountKey = QLatin1String(kRowMapRefWordCount);
    const QString penaltyTierKey = QLatin1String(kRowMapPenaltyTier);
    const QString displayKindKey = QLatin1String(kRowMapDisplayKind);
    const QString visibilityKey = QLatin1String(kRowMapVisibility);
    const QString hindiPenaltyLabelKey = QLatin1String(kRowMapHindiPenaltyLabel);
    const QString englishCategoryLabelKey = QLatin1String(kRowMapEnglishCategoryLabel);
    const QString paragraphLayoutKey = QLatin1String(kRowMapParagraphLayout);
    const QString showInHindiErrorTableKey = QLatin1String(kRowMapShowInHindiErrorTable);
    const QString showInEnglishErrorListKey = QLatin1String(kRowMapShowInEnglishErrorList);
    const QString chargedErrorTypeKey = QLatin1String(kRowMapChargedErrorType);
    const QString chargedTypedWordKey = QLatin1String(kRowMapChargedTypedWord);
    const bool charged = chargedRows != nullptr && chargedRows->size() == rows.size();

    QList<QVariant> list;
    list.reserve(static_cast<int>(rows.size()));
    int wordPosition = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString reference = QString::fromStdString(std::get<0>(rows[i]));
        const bool blank = reference.trimmed().isEmpty();
        const int wordCount = blank ? 0 : typing_words_split(reference).size();

        AlignmentRowMap map;
        map.insert(referenceKey, reference);
        map.insert(typedKey, QString::fromStdString(std::get<1>(rows[i])));
        map.insert(errorTypeKey, QString::fromStdString(std::get<2>(rows[i])));
        map.insert(refIndexKey, blank ? -1 : wordPosition);
        map.insert(refWordCountKey, wordCount);
        wordPosition += wordCount;

        if (i < displays.size()) {
            const ResolvedRowDisplay &d = displays[i];
            map.insert(penaltyTierKey, d.penalty_tier);
            map.insert(displayKindKey, d.display_kind);
            map.insert(visibilityKey, d.visibility);
            map.insert(hindiPenaltyLabelKey, d.hindi_penalty_label);
            map.insert(englishCategoryLabelKey, d.english_category_label);
            map.insert(paragraphLayoutKey, d.paragraph_layout);
            map.insert(showInHindiErrorTableKey, d.show_in_hindi_error_table);
            map.insert(showInEnglishErrorListKey, d.show_in_english_error_list);
        }
        if (charged) {
            map.insert(chargedErrorTypeKey, QString::fromStdString(std::get<2>((*chargedRows)[i])));
            map.insert(chargedTypedWordKey, QString::fromStdString(std::get<1>((*chargedRows)[i])));
        }
        list.append(map);
    }
    return list;
}

AlignmentRows TypingEngineUI::presentation_cleanup_for_groups(const AlignmentRows &rows,
                                                              const LogicalMistakeGroups &groups,
                                                              EvaluationLanguage language)
{
    return presentation_cleanup_alignment(rows, groups, language);
}

TypingEvaluationResult TypingEngineUI::evaluate(const std::string &reference, const std::string &typed,
                                                double givenMinutes, EvaluationLanguage language)
{
    const std::string refusal = alignment_input_refusal(reference, typed);
    if (!refusal.empty())
        throw std::length_error(refusal);
    const double minutes = evaluation_minutes(givenMinutes);
    const bool fair = fair_scoring_enabled();
    // The fair path reads Hindi by its letters: the same letters typed in
    // other keys are the word of the passage. The keystroke figures count
    // the keys as typed.
    const bool rekeyed = fair && language == EvaluationLanguage::Hindi;
    const PassageKeyedTexts keyed =
        rekeyed ? with_passage_keys(reference, typed, language) : PassageKeyedTexts{};
    const std::string &alignedReference = rekeyed ? keyed.reference : reference;
    const std::string &alignedTyped = rekeyed ? keyed.typed : typed;
    const PreDpReferenceWindow window = build_pre_dp_reference_window(alignedReference, alignedTyped);
    const std::string &referenceUsed = window.covers_whole_reference ? alignedReference : window.text;
    if (SHOW_CALCULATION_LOGS)
        log_pre_dp_window(alignedReference, alignedTyped, window, referenceUsed);

    TypingEngineCore engine(referenceUsed, alignedTyped, minutes);
    TypingEvaluationResult result;
    AlignmentRows finalRows;
    LogicalMistakeGroups finalGroups;
    ResultDict dict;

    if (fair) {
        AlignmentRows aligned = engine.get_detailed_alignment();
        engine.release_word_table();
        const AlignmentRows detailed = fair_stage_realign_word_stretches(std::move(aligned), language);
        const InterpretedAlignment interpreted = fair_stage_interpret_mistakes(detailed, language);
        AlignmentRows cleaned =
            presentation_cleanup_alignment(interpreted.rows, interpreted.groups, language);
        const AlignmentRows cleanedBeforeReorder = cleaned;

        // A jumped tail without its anchor row leaves the Level-2B step out.
        std::unordered_set<std::int32_t> unanchoredTailRows;
        for (const LogicalMistakeGroup &group : interpreted.groups) {
            if (group.type == 10 && group.anchor2 < 0)
                unanchoredTailRows.insert(group.rows.begin(), group.rows.end());
        }
        if (unanchoredTailRows.empty() &&
            (level2b_production_enabled() || level2b_intent_reconciliation_enabled())) {
            const LogicalMistakeGroups filtered = fair_stage_filter_prior_level2_groups(interpreted.groups);
            std::unordered_set<std::int32_t> groupedRows;
            for (const LogicalMistakeGroup &group : filtered)
                groupedRows.insert(group.rows.begin(), group.rows.end());
            fair_stage_reorder_level2b_zone_rows(&cleaned, interpreted.rows, engine.alignment_typed_words(),
                                                 groupedRows, filtered, language);
        }

        finalGroups = remap_groups_to_alignment_rows(interpreted.rows, cleaned, interpreted.groups,
                                                     &cleanedBeforeReorder);
        dict = build_result_dict_from_errors(ScoringPolicy::compute_errors(cleaned, finalGroups, language),
                                             typed, minutes);
        finalRows = std::move(cleaned);
    } else {
        auto plain = engine.compute_result_and_alignment();
        dict = std::move(plain.first);
        finalRows = std::move(plain.second);
    }

    // Methods 2 and 3 count row by row: on the fair path they read the rows
    // as the groups charged them (a skipped word is an omission, a
    // transposition one mistake), as the display shows them.
    // The row maps carry the same charged rows, so the result sheets count as
    // these methods do; the plain path's rows are their own charge.
    const AlignmentRows chargedRows =
        fair ? rows_as_charged(finalRows, finalGroups, language) : AlignmentRows{};
    merge_methods_2_to_4(&dict, fair ? chargedRows : finalRows, typed, minutes);
    result.metrics = dict_to_variant_hash(dict);
    result.canonical_last_typed_row = last_typed_row(finalRows);
    result.metrics.insert(QString::fromLatin1(kLastTypedRowKey), QVariant(result.canonical_last_typed_row));
    // The display records never read the groups: the plain path has none.
    result.rows =
        alignment_to_variant_list(finalRows,
                                  build_resolved_display_from_alignment(
                                      finalRows, finalGroups, fair ? language : EvaluationLanguage::English),
                                  fair ? &chargedRows : nullptr);
    return result;
}
