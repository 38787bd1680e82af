/*
 * Turns evaluated row maps back into counters, and the counters into the method 1 figures. Full
 * and half mistakes come from the display tiers of the rows. Word counts are first taken from the
 * same rows, then replaced by method 2's counts when the rows carry their charges. The session
 * function runs the whole chain: prepare both texts, evaluate, count, build the view.
 */
#include "engine/hybrid_ssot_metrics.h"

#include "engine/display/result_row.h"
#include "engine/records/alignment_display_utils.h"
#include "engine/records/alignment_row_map.h"
#include "engine/scoring/scoring_method2.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/text/evaluation_text.h"
#include "engine/typing_engine_ui.h"

namespace {

// The rows as the evaluation charged them, when every row map carries its
// charge; false for rows of an evaluation that grouped no mistakes.
bool read_charged_rows(const QList<QVariant> &rows, AlignmentRows *charged)
{
    const QString etypeKey = QLatin1String(kRowMapChargedErrorType);
    const QString typedKey = QLatin1String(kRowMapChargedTypedWord);
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        const auto etype = map.constFind(etypeKey);
        const auto typed = map.constFind(typedKey);
        // One row without a charge rejects the whole list; the caller then ignores whatever was
        // already appended.
        if (etype == map.constEnd() || typed == map.constEnd())
            return false;
        QString reference;
        QString rawTyped;
        QString rawEtype;
        if (!extract_detailed_alignment_row(row, &reference, &rawTyped, &rawEtype))
            return false;
        // The raw typed word and type are dropped in favour of the charged ones; only the
        // reference comes from the row itself.
        charged->emplace_back(reference.toStdString(), typed->toString().toStdString(),
                              etype->toString().toStdString());
    }
    return !charged->empty();
}

} // namespace

HybridSsotMetrics extract_hybrid_ssot(const QList<QVariant> &rows, const QString &typedText)
{
    HybridSsotMetrics m;
    m.typed_characters = typedText.size();
    for (const QVariant &row : rows) {
        ResultRow r;
        if (!read_result_row(row, &r))
            continue;
        const ResolvedRowDisplay &display = r.display;
        // A hidden row is skipped only when it carries a mistake; a hidden "Correct" row still
        // counts.
        if (display.visibility != QLatin1String("Show") && display.penalty_tier != QLatin1String("Correct"))
            continue;
        const QString reference = r.reference.trimmed();
        const QString typed = r.typed.trimmed();
        if (reference.isEmpty() && typed.isEmpty())
            continue;

        ++m.counted_rows;
        // One row can add several mistakes: tier "Full" with one further "Half" adds 1 to full and
        // 1 to half.
        for (const QString &tier : QStringList(display.penalty_tier) + display.further_penalty_tiers) {
            if (tier == QLatin1String("Full"))
                ++m.full;
            else if (tier == QLatin1String("Half"))
                ++m.half;
        }

        // Sorted by the trimmed words, not by tier, so a half mistake with both words present is a
        // differing pair.
        if (reference.isEmpty())
            ++m.added;
        else if (typed.isEmpty())
            ++m.omitted;
        else if (reference == typed)
            ++m.equal_pairs;
        else
            ++m.differing_pairs;
    }
    AlignmentRows charged;
    // Only the four word counters are overwritten; full, half and counted_rows keep the values
    // from the loop above.
    if (read_charged_rows(rows, &charged)) {
        // Words as method 2 counts them on the charged rows, so the sheets
        // agree with the evaluation: a swapped pair is one wrong word, a
        // skipped word a missed one, a split word two typed words.
        const Method2ScoringSnapshot words = calculate_method2_scores(charged, 1.0);
        m.equal_pairs = static_cast<int>(words.right_words);
        m.differing_pairs = static_cast<int>(words.wrong_words);
        m.added = static_cast<int>(words.extra_typed_words);
        m.omitted = static_cast<int>(words.missed_words);
    }
    // Summed last so that it follows whichever counts were kept. Omitted words have no typed side
    // and stay out: 50 equal, 3 differing and 2 added give 55.
    m.typed_rows = m.differing_pairs + m.equal_pairs + m.added;
    return m;
}

Method1ResultView build_method1_result_view(const HybridSsotMetrics &metrics, double elapsedSeconds)
{
    return keystroke_method_figures(metrics.typed_characters, metrics.full, metrics.half,
                                    elapsedSeconds / 60.0);
}

Method1ResultView evaluate_method1_ssc_session(const QString &reference, const QString &typed,
                                               double elapsedSeconds, const QString &language)
{
    const TypingTextPolicy policy = typing_text_policy_for_language(language);
    const QString joinedTyped = prepare_text_for_evaluation(typed, policy, EvaluationTextRole::Typed);
    if (joinedTyped.isEmpty())
        return {};
    const double minutes = scoring_minutes_for_seconds(elapsedSeconds);
    const TypingEvaluationResult result = TypingEngineUI::evaluate(
        prepare_text_for_evaluation_utf8(reference, policy, EvaluationTextRole::Passage),
        joinedTyped.toUtf8().toStdString(), minutes, evaluation_language_for(language));
    if (result.metrics.isEmpty())
        return {};
    // Counts the same prepared text that was evaluated, so typed_characters and the rows describe
    // one text.
    return build_method1_result_view(extract_hybrid_ssot(result.rows, joinedTyped), elapsedSeconds);
}
