#include "engine/display/resolved_display.h"

#include "engine/records/alignment_display_utils.h"
#include "engine/records/alignment_row_map.h"
#include "engine/scoring/row_charges.h"
#include "engine/scoring/scoring_policy.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace {

using ErrorTag = ScoringPolicy::ErrorTag;

bool equals_any(const QString &text, std::initializer_list<const char *> values)
{
    for (const char *value : values) {
        if (text == QLatin1String(value))
            return true;
    }
    return false;
}

bool contains_any(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (text.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

QString penalty_tier_from_etype_norm(const QString &et)
{
    if (et == QLatin1String("correct"))
        return QStringLiteral("Correct");
    return resolved_display_detail::hindi_penalty_label_from_etype_norm(et) == QLatin1String("Half Error")
               ? QStringLiteral("Half")
               : QStringLiteral("Full");
}

// The exact etype spellings that both the display kind and the English
// category accept, as display kinds; empty for any other etype.
QString kind_from_exact_etype_norm(const QString &et)
{
    if (equals_any(et, {"e", "s", "spell", "spelling"}))
        return QStringLiteral("Spelling");
    if (equals_any(et, {"c", "cap", "capitalization"}))
        return QStringLiteral("Capitalization");
    if (equals_any(et, {"o", "omit", "omission"}))
        return QStringLiteral("Omission");
    if (equals_any(et, {"a", "add", "addition"}))
        return QStringLiteral("Addition");
    if (equals_any(et, {"sub", "substitute", "substitution"}))
        return QStringLiteral("Substitution");
    if (equals_any(et, {"p", "sp", "space", "spacing"}))
        return QStringLiteral("Spacing");
    return QString();
}

QString display_kind_from_etype_norm(const QString &et)
{
    const QString exact = kind_from_exact_etype_norm(et);
    if (!exact.isEmpty())
        return exact;
    if (et == QLatin1String("correct"))
        return QStringLiteral("Correct");
    if (et.contains(QLatin1String("omit")))
        return QStringLiteral("Omission");
    if (et.contains(QLatin1String("addition")))
        return QStringLiteral("Addition");
    if (et.contains(QLatin1String("substitut")))
        return QStringLiteral("Substitution");
    if (et.contains(QLatin1String("spell")))
        return QStringLiteral("Spelling");
    if (et.contains(QLatin1String("capital")))
        return QStringLiteral("Capitalization");
    if (et.contains(QLatin1String("spac")))
        return QStringLiteral("Spacing");
    return QStringLiteral("Other");
}

QString english_category_from_error_tag(ErrorTag tag)
{
    switch (tag) {
    case ErrorTag::Correct:
        return QStringLiteral("Correct");
    case ErrorTag::Spacing:
        return QStringLiteral("Spacing Error");
    case ErrorTag::Capitalization:
        return QStringLiteral("Capitalization Error");
    case ErrorTag::Spelling:
        return QStringLiteral("Spelling Error");
    case ErrorTag::Omission:
        return QStringLiteral("Omission");
    case ErrorTag::Addition:
        return QStringLiteral("Addition");
    case ErrorTag::Unreached:
        return QStringLiteral("Unreached");
    case ErrorTag::SkippedByJump:
        return QStringLiteral("Skipped By Jump");
    case ErrorTag::NotTyped:
        return QStringLiteral("Not Typed");
    case ErrorTag::None:
    case ErrorTag::Substitution:
        break;
    }
    return QStringLiteral("Substitution");
}

QString english_category_from_etype_norm(const QString &et)
{
    const QString exact = kind_from_exact_etype_norm(et);
    if (!exact.isEmpty()) {
        // The three half-error kinds read as errors in the English list.
        const bool halfKind = equals_any(exact, {"Spelling", "Capitalization", "Spacing"});
        return halfKind ? exact + QStringLiteral(" Error") : exact;
    }
    if (et == QLatin1String("correct"))
        return QStringLiteral("Correct");
    if (et == QLatin1String("unreached"))
        return QStringLiteral("Unreached");

    QString spaced = et;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList pieces = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &piece : pieces) {
        piece = piece.toLower();
        piece[0] = piece[0].toUpper();
    }
    return pieces.join(QLatin1Char(' '));
}

QString paragraph_layout_from_etype_norm(const QString &et)
{
    if (et == QLatin1String("correct"))
        return QStringLiteral("correct");
    if (contains_any(et, {"spell", "capital", "spac"}))
        return QStringLiteral("half_correction");
    if (is_alignment_omission_row(et) || et.contains(QLatin1String("omit")))
        return QStringLiteral("omission_ref");
    if (et.contains(QLatin1String("addition")))
        return QStringLiteral("addition_typed");
    if (equals_any(et, {"skipped_by_jump", "soft_resync", "unreached", "not_typed"}))
        return QStringLiteral("none");
    return QStringLiteral("substitution_pair");
}

QString visibility_from_etype_norm(const QString &et)
{
    if (equals_any(et, {"skipped_by_jump", "soft_resync"}))
        return QStringLiteral("SkippedByJump");
    if (equals_any(et, {"unreached", "not_typed"}))
        return QStringLiteral("Unreached");
    return QStringLiteral("Show");
}

// The two words differ only in the punctuation of their language.
bool is_punctuation_slip(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    const auto withoutPunctuation = [language](const std::string &word) {
        std::string kept;
        for (const char c : word) {
            if (!is_edge_punctuation_byte(static_cast<unsigned char>(c), word, language))
                kept.push_back(c);
        }
        return kept;
    };
    return !reference.empty() && !typed.empty() && reference != typed &&
           withoutPunctuation(reference) == withoutPunctuation(typed);
}

void show_as_kind(ResolvedRowDisplay *record, const QString &kind, const QString &englishLabel)
{
    record->penalty_tier = QStringLiteral("Half");
    record->hindi_penalty_label = QStringLiteral("Half Error");
    record->display_kind = kind;
    record->english_category_label = englishLabel;
}

void refresh_error_table_visibility(ResolvedRowDisplay *record)
{
    const bool listed =
        record->visibility == QLatin1String("Show") && record->penalty_tier != QLatin1String("Correct");
    record->show_in_hindi_error_table = listed;
    record->show_in_english_error_list = listed;
}

void increment_visible_granular_bucket(VisibleGranularErrorCounts *counts, const QString &kind)
{
    if (kind == QLatin1String("Spacing"))
        ++counts->spacing;
    else if (kind == QLatin1String("Capitalization"))
        ++counts->capitalization;
    else if (kind == QLatin1String("Spelling"))
        ++counts->spelling;
    else if (kind == QLatin1String("Substitution"))
        ++counts->substitution;
    else if (kind == QLatin1String("Omission"))
        ++counts->omission;
    else if (kind == QLatin1String("Addition"))
        ++counts->addition;
    else if (kind == QLatin1String("Punctuation"))
        ++counts->punctuation;
    else if (kind == QLatin1String("Transposition"))
        ++counts->transposition;
    else
        ++counts->other;
}

} // namespace

ResolvedRowDisplay::~ResolvedRowDisplay() = default;

QString resolved_display_detail::hindi_penalty_label_from_etype_norm(const QString &et)
{
    if (et == QLatin1String("correct"))
        return QStringLiteral("Correct");
    if (equals_any(et,
                   {"o", "omit", "omission", "a", "add", "addition", "sub", "substitute", "substitution"}))
        return QStringLiteral("Full Error");
    if (equals_any(
            et, {"e", "s", "spell", "spelling", "c", "cap", "capitalization", "p", "sp", "space", "spacing"}))
        return QStringLiteral("Half Error");
    if (contains_any(et, {"omit", "addition", "substitut"}))
        return QStringLiteral("Full Error");
    if (contains_any(et, {"spell", "capital", "spac"}))
        return QStringLiteral("Half Error");
    return QStringLiteral("Full Error");
}

ResolvedRowDisplay resolve_display_from_presentation_row(const std::string &referenceWord,
                                                         const std::string &typedWord,
                                                         const std::string &etype,
                                                         EvaluationLanguage language)
{
    ResolvedRowDisplay record;
    const QString et = normalize_alignment_error_type(QString::fromStdString(etype));
    const bool hasBothWords = !referenceWord.empty() && !typedWord.empty();

    QString chargedEt = et;
    ErrorTag pairTag = ErrorTag::None;
    if (hasBothWords) {
        pairTag = ScoringPolicy::get_tag_from_pair(referenceWord, typedWord, language);
        // The tier shown must be the tier charged, or "quick" typed "quikc" (a
        // substitution row charged as a half spelling error) would be shown,
        // and counted by method 1, as a full error.
        if (etype_charged_by_pair(etype))
            chargedEt = normalize_alignment_error_type(
                QString::fromLatin1(ScoringPolicy::error_tag_to_etype(pairTag)));
    }

    record.penalty_tier = penalty_tier_from_etype_norm(chargedEt);
    record.display_kind = display_kind_from_etype_norm(chargedEt);
    record.hindi_penalty_label = resolved_display_detail::hindi_penalty_label_from_etype_norm(chargedEt);
    record.english_category_label =
        hasBothWords ? english_category_from_error_tag(pairTag) : english_category_from_etype_norm(et);
    record.paragraph_layout = paragraph_layout_from_etype_norm(chargedEt);
    record.visibility = visibility_from_etype_norm(et);
    refresh_error_table_visibility(&record);
    return record;
}

std::vector<ResolvedRowDisplay> build_resolved_display_from_alignment(const AlignmentRows &rows,
                                                                      const LogicalMistakeGroups &groups,
                                                                      EvaluationLanguage language)
{
    // The rows as charged: a passage word skipped before the last typed word
    // shows as an omission; a word transposition is one half mistake, shown
    // on its first row, its other rows showing no charge of their own.
    const std::vector<RowCharge> charges = resolve_row_charges(rows, groups, language);
    std::vector<ResolvedRowDisplay> records;
    records.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AlignmentRow &row = rows[i];
        const RowCharge &charge = charges[i];
        ResolvedRowDisplay record =
            resolve_display_from_presentation_row(std::get<0>(row), std::get<1>(row), charge.etype, language);
        if (!charge.slip_etype.empty()) {
            // The transposition's misspelt word: its own slip, as charged,
            // listed against the passage word it stands for.
            record = resolve_display_from_presentation_row(charge.slip_reference, std::get<1>(row),
                                                           charge.slip_etype, language);
            if (charge.slip_reference != std::get<0>(row))
                record.listed_reference_words = QString::fromStdString(charge.slip_reference);
        } else if (charge.transposition) {
            if (charge.shows_transposition) {
                show_as_kind(&record, QStringLiteral("Transposition"), QStringLiteral("Transposition"));
                refresh_error_table_visibility(&record);
            } else {
                record.penalty_tier = QStringLiteral("Correct");
                record.hindi_penalty_label = QStringLiteral("Correct");
                record.show_in_hindi_error_table = false;
                record.show_in_english_error_list = false;
            }
        }
        records.push_back(std::move(record));
    }
    // The transposition is listed as the words were swapped: the passage
    // words of the rows it spans against their typed words, in text order
    // (a word moved past its neighbour spans a row left out, the neighbour's
    // and a row added).
    for (const LogicalMistakeGroup &group : groups) {
        if (group.kind() != MistakeGroupType::WordTransposition || group.rows.empty())
            continue;
        const auto [first, last] = std::minmax_element(group.rows.begin(), group.rows.end());
        if (*first < 0 || static_cast<std::size_t>(*last) >= rows.size())
            continue;
        QStringList passageWords;
        QStringList typedWords;
        std::int32_t shown = -1;
        for (std::int32_t index = *first; index <= *last; ++index) {
            const AlignmentRow &row = rows[static_cast<std::size_t>(index)];
            if (!std::get<0>(row).empty())
                passageWords << QString::fromStdString(std::get<0>(row));
            if (!std::get<1>(row).empty())
                typedWords << QString::fromStdString(std::get<1>(row));
            if (charges[static_cast<std::size_t>(index)].shows_transposition)
                shown = index;
        }
        if (shown >= 0) {
            ResolvedRowDisplay &record = records[static_cast<std::size_t>(shown)];
            record.listed_reference_words = passageWords.join(QLatin1Char(' '));
            record.listed_typed_words = typedWords.join(QLatin1Char(' '));
        }
    }
    // A mark left out at a word's edge is one half, shown as a comma left out
    // is: a slip of punctuation.
    for (const LogicalMistakeGroup &group : groups) {
        if (group.kind() != MistakeGroupType::EdgePunctuation)
            continue;
        for (const std::int32_t index : group.rows) {
            if (index < 0 || static_cast<std::size_t>(index) >= records.size())
                continue;
            ResolvedRowDisplay &record = records[static_cast<std::size_t>(index)];
            show_as_kind(&record, QStringLiteral("Punctuation"), QStringLiteral("Punctuation Error"));
            record.paragraph_layout = QStringLiteral("half_correction");
        }
    }
    return records;
}

void name_punctuation_slips(std::vector<ResolvedRowDisplay> *records, const AlignmentRows &rows,
                            EvaluationLanguage language)
{
    for (std::size_t i = 0; i < rows.size() && i < records->size(); ++i) {
        ResolvedRowDisplay &record = (*records)[i];
        // Only the name changes: a row the groups left uncharged (a mark that
        // moved with a transposed word) stays uncharged.
        const std::string reference = record.listed_reference_words.isEmpty()
                                          ? std::get<0>(rows[i])
                                          : record.listed_reference_words.toStdString();
        if (record.display_kind == QLatin1String("Spelling") &&
            record.penalty_tier != QLatin1String("Correct") &&
            is_punctuation_slip(reference, std::get<1>(rows[i]), language)) {
            record.display_kind = QStringLiteral("Punctuation");
            record.english_category_label = QStringLiteral("Punctuation Error");
        }
    }
}

bool read_resolved_row_fields(const QVariant &row, ResolvedRowDisplay *record)
{
    if (record == nullptr || !row.canConvert<QVariantMap>())
        return false;
    const QVariantMap map = row.toMap();
    if (!map.contains(QLatin1String(kRowMapPenaltyTier)))
        return false;
    record->penalty_tier = map.value(QLatin1String(kRowMapPenaltyTier)).toString();
    record->display_kind = map.value(QLatin1String(kRowMapDisplayKind)).toString();
    record->visibility = map.value(QLatin1String(kRowMapVisibility)).toString();
    record->hindi_penalty_label = map.value(QLatin1String(kRowMapHindiPenaltyLabel)).toString();
    record->english_category_label = map.value(QLatin1String(kRowMapEnglishCategoryLabel)).toString();
    record->paragraph_layout = map.value(QLatin1String(kRowMapParagraphLayout)).toString();
    record->show_in_hindi_error_table = map.value(QLatin1String(kRowMapShowInHindiErrorTable)).toBool();
    record->show_in_english_error_list = map.value(QLatin1String(kRowMapShowInEnglishErrorList)).toBool();
    record->listed_reference_words = map.value(QLatin1String(kRowMapListedReferenceWords)).toString();
    record->listed_typed_words = map.value(QLatin1String(kRowMapListedTypedWords)).toString();
    return true;
}

QString listed_reference_words(const QString &rowReference, const ResolvedRowDisplay &record)
{
    return record.listed_reference_words.isEmpty() ? rowReference : record.listed_reference_words;
}

QString listed_typed_words(const QString &rowTyped, const ResolvedRowDisplay &record)
{
    return record.listed_typed_words.isEmpty() ? rowTyped : record.listed_typed_words;
}

VisibleGranularErrorCounts count_visible_granular_errors(const QList<QVariant> &rows, bool english)
{
    VisibleGranularErrorCounts counts;
    for (const QVariant &row : rows) {
        ResolvedRowDisplay record;
        if (!read_resolved_row_fields(row, &record))
            continue;
        if (!(english ? record.show_in_english_error_list : record.show_in_hindi_error_table))
            continue;
        increment_visible_granular_bucket(&counts, record.display_kind);
    }
    return counts;
}

VisibleGranularErrorCounts count_visible_granular_errors_english(const QList<QVariant> &rows)
{
    return count_visible_granular_errors(rows, true);
}

VisibleGranularErrorCounts count_visible_granular_errors_hindi(const QList<QVariant> &rows)
{
    return count_visible_granular_errors(rows, false);
}

QString resolved_hindi_penalty_label_for_etype_norm(const QString &errorType)
{
    return resolved_display_detail::hindi_penalty_label_from_etype_norm(
        normalize_alignment_error_type(errorType));
}

QString classify_hindi_mistake_type(const QString &errorType)
{
    return resolved_hindi_penalty_label_for_etype_norm(errorType);
}

QString resolved_penalty_tier_hindi_label(const QString &penaltyTier)
{
    if (penaltyTier == QLatin1String("Half"))
        return QStringLiteral("Half Error");
    if (penaltyTier == QLatin1String("Full"))
        return QStringLiteral("Full Error");
    return penaltyTier;
}
