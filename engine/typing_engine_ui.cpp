#include "engine/typing_engine_ui.h"

#include "engine/alignment/alignment_limits.h"
#include "engine/alignment/pre_dp_window_manager.h"
#include "engine/alignment/typing_engine_core.h"
#include "engine/fair_path_stages.h"
#include "engine/interpreter/presentation_cleanup.h"
#include "engine/records/alignment_row_map.h"
#include "engine/records/last_typed_row.h"
#include "engine/scoring/row_charges.h"
#include "engine/scoring/scoring_method2.h"
#include "engine/scoring/scoring_method3_dsssb.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/evaluation_memo.h"
#include "engine/text/passage_keys.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/logging_toggles.h"

#include <QDebug>

#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace {

const char kLastTypedRowKey[] = "canonical_last_typed_row";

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

} // namespace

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
            if (!d.listed_reference_words.isEmpty())
                map.insert(QLatin1String(kRowMapListedReferenceWords), d.listed_reference_words);
            if (!d.listed_typed_words.isEmpty())
                map.insert(QLatin1String(kRowMapListedTypedWords), d.listed_typed_words);
            if (!d.further_penalty_tiers.isEmpty()) {
                map.insert(QLatin1String(kRowMapFurtherPenaltyTiers), d.further_penalty_tiers);
                map.insert(QLatin1String(kRowMapFurtherDisplayKinds), d.further_display_kinds);
            }
        }
        if (charged) {
            map.insert(chargedErrorTypeKey, QString::fromStdString(std::get<2>((*chargedRows)[i])));
            map.insert(chargedTypedWordKey, QString::fromStdString(std::get<1>((*chargedRows)[i])));
        }
        list.append(map);
    }
    return list;
}

TypingEvaluationResult TypingEngineUI::evaluate(const std::string &reference, const std::string &givenTyped,
                                                double givenMinutes, EvaluationLanguage language)
{
    const std::string typed = cut_overlong_typed_words(givenTyped);
    const bool fair = fair_scoring_enabled();
    const WindowReach reach = fair ? WindowReach::KeepReached : WindowReach::Tracker;
    const std::string refusal = alignment_texts_refusal(reference, typed);
    if (!refusal.empty())
        throw std::length_error(refusal);
    const double minutes = scoring_minutes_at_least_hundredth(givenMinutes);
    const EvaluationMemoScope memos;
    // The fair path reads Hindi by its letters: the same letters typed in
    // other keys are the word of the passage. The keystroke figures count
    // the keys as typed.
    const bool rekeyed = fair && language == EvaluationLanguage::Hindi;
    const PassageKeyedTexts keyed =
        rekeyed ? with_passage_keys(reference, typed, language) : PassageKeyedTexts{};
    const std::string &alignedReference = rekeyed ? keyed.reference : reference;
    const std::string &alignedTyped = rekeyed ? keyed.typed : typed;
    const PreDpReferenceWindow window =
        build_pre_dp_reference_window(alignedReference, alignedTyped, reach, language);
    const std::string windowRefusal = alignment_window_refusal(alignedReference, alignedTyped, window);
    if (!windowRefusal.empty())
        throw std::length_error(windowRefusal);
    const std::string &referenceUsed = window.covers_whole_reference ? alignedReference : window.text;
    if (SHOW_CALCULATION_LOGS)
        log_pre_dp_window(alignedReference, alignedTyped, window, referenceUsed);

    // The plain path grades every passage by its bytes, with the English
    // rules whatever its language; the fair path names and grades each pair
    // in the passage's language.
    const EvaluationLanguage gradedLanguage = fair ? language : EvaluationLanguage::English;
    TypingEngineCore engine(referenceUsed, alignedTyped, minutes, gradedLanguage);
    TypingEvaluationResult result;
    AlignmentRows finalRows;
    LogicalMistakeGroups finalGroups;
    ResultDict dict;

    if (fair) {
        AlignmentRows aligned = engine.get_detailed_alignment();
        engine.release_word_table();
        const AlignmentRows detailed = fair_stage_realign_word_stretches(
            std::move(aligned), language, !window.covers_whole_reference, &result.stop_rule,
            &result.stop_choice);
        const InterpretedAlignment interpreted = fair_stage_interpret_mistakes(detailed, language);
        AlignmentRows cleaned =
            presentation_cleanup_alignment(interpreted.rows, interpreted.groups, language);
        const AlignmentRows cleanedBeforeReorder = cleaned;

        // A jumped tail without its anchor row leaves the Level-2B step out.
        std::unordered_set<std::int32_t> unanchoredTailRows;
        for (const LogicalMistakeGroup &group : interpreted.groups) {
            if (group.kind() == MistakeGroupType::RealignedTail && group.anchor2 < 0)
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
        finalRows = std::move(cleaned);
    } else {
        auto plain = engine.compute_result_and_alignment();
        dict = std::move(plain.first);
        finalRows = std::move(plain.second);
    }

    // What each row is charged, decided once: the fair path's error counters
    // add it up, and the display shows it, so the rows show the charge. The
    // plain path charges every row on its own (its counters come with its
    // rows), with the same rule.
    const std::vector<RowCharge> charges = ScoringPolicy::charge_rows(finalRows, finalGroups, gradedLanguage);
    if (fair)
        dict = build_result_dict_from_errors(ScoringPolicy::errors_of(charges), typed, minutes);
    // Methods 2 and 3 count row by row: on the fair path they read the rows
    // as charged (a skipped word is an omission, a transposition one mistake,
    // a row that carries no charge no mistake), as the display shows them.
    // The row maps carry the same charged rows, so the result sheets count as
    // these methods do; the plain path's rows are their own charge.
    const AlignmentRows chargedRows = fair ? rows_as_charged(finalRows, charges) : AlignmentRows{};
    merge_methods_2_to_4(&dict, fair ? chargedRows : finalRows, typed, minutes);
    result.metrics = dict_to_variant_hash(dict);
    result.canonical_last_typed_row = last_typed_row(finalRows);
    result.metrics.insert(QString::fromLatin1(kLastTypedRowKey), QVariant(result.canonical_last_typed_row));
    // The display records never read the groups: the plain path has none.
    // The fair path names the slips of punctuation; the plain path shows
    // each row as its display record makes it.
    std::vector<ResolvedRowDisplay> displays =
        build_resolved_display_from_alignment(finalRows, charges, gradedLanguage);
    if (fair)
        name_punctuation_slips(&displays, finalRows, language);
    result.rows = alignment_to_variant_list(finalRows, displays, fair ? &chargedRows : nullptr);
    return result;
}
