/*
 * Turns alignment rows and their charges into display records: the kind named, the tier, the
 * labels, the paragraph layout and whether the mistake lists show the row. For each row
 * build_resolved_display_from_alignment picks the words and type to present, has
 * resolve_display_from_presentation_row make a base record, overwrites it with what was charged,
 * and then recomputes the list flags. name_punctuation_slips may afterwards rename records of that
 * result. The read and count functions work on the same fields once they are carried in variant
 * maps.
 */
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
using Tier = ScoringPolicy::PairPenaltyTier;

// These texts are compared later: refresh_error_table_visibility looks for "Correct" and
// resolved_penalty_tier_hindi_label for "Half" and "Full", so a changed word must change there
// too.
QString penalty_tier_text(Tier tier)
{
    if (tier == Tier::NoPenalty)
        return QStringLiteral("Correct");
    return ScoringPolicy::is_half_penalty_tier(tier) ? QStringLiteral("Half") : QStringLiteral("Full");
}

// resolved_penalty_tier_hindi_label makes the same labels from the tier's text; the two must stay
// alike.
QString hindi_penalty_label(Tier tier)
{
    if (tier == Tier::NoPenalty)
        return QStringLiteral("Correct");
    return ScoringPolicy::is_half_penalty_tier(tier) ? QStringLiteral("Half Error")
                                                     : QStringLiteral("Full Error");
}

// The names serve as keys as well as text: increment_visible_granular_bucket sorts by them and
// name_punctuation_slips looks for "Spelling". Kinds that are no typing mistake in themselves,
// such as Unreached and SkippedByJump, fall to "Other".
QString display_kind_of(ErrorTag kind)
{
    switch (kind) {
    case ErrorTag::Spelling:
        return QStringLiteral("Spelling");
    case ErrorTag::Capitalization:
        return QStringLiteral("Capitalization");
    case ErrorTag::Omission:
        return QStringLiteral("Omission");
    case ErrorTag::Addition:
        return QStringLiteral("Addition");
    case ErrorTag::Substitution:
        return QStringLiteral("Substitution");
    case ErrorTag::Spacing:
        return QStringLiteral("Spacing");
    case ErrorTag::Correct:
        return QStringLiteral("Correct");
    default:
        return QStringLiteral("Other");
    }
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
    // A pair without a tag is labelled a substitution. With no default case, a compiler that warns
    // about unhandled enumerators will point here when a tag is added.
    case ErrorTag::None:
    case ErrorTag::Substitution:
        break;
    }
    return QStringLiteral("Substitution");
}

// The label of a row without a word pair: its kind's, or the title case of
// its type for a type of no kind of its own ("Soft Resync").
QString english_category_from_etype(const QString &et, ErrorTag kind)
{
    // SkippedByJump and NotTyped are labelled from the type's text here, although
    // english_category_from_error_tag has labels for them.
    switch (kind) {
    case ErrorTag::None:
    case ErrorTag::SkippedByJump:
    case ErrorTag::NotTyped:
        break;
    default:
        return english_category_from_error_tag(kind);
    }
    QString spaced = et;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Skipping empty parts keeps piece[0] valid below: a doubled or leading underscore would
    // otherwise give a piece with no first character.
    QStringList pieces = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &piece : pieces) {
        piece = piece.toLower();
        piece[0] = piece[0].toUpper();
    }
    return pieces.join(QLatin1Char(' '));
}

// None shares "substitution_pair" with Substitution. A mark charged at a word's edge gets its
// "half_correction" from build_resolved_display_from_alignment, not from here.
QString paragraph_layout_of(ErrorTag kind)
{
    switch (kind) {
    case ErrorTag::Correct:
        return QStringLiteral("correct");
    case ErrorTag::Spacing:
    case ErrorTag::Capitalization:
    case ErrorTag::Spelling:
        return QStringLiteral("half_correction");
    case ErrorTag::Omission:
        return QStringLiteral("omission_ref");
    case ErrorTag::Addition:
        return QStringLiteral("addition_typed");
    case ErrorTag::Unreached:
    case ErrorTag::SkippedByJump:
    case ErrorTag::NotTyped:
        return QStringLiteral("none");
    default:
        return QStringLiteral("substitution_pair");
    }
}

// Callers pass the row's own kind, not the kind shown for its word pair. Anything but "Show" keeps
// the row out of the mistake lists, unless a charge later sets it back to "Show".
QString visibility_of(ErrorTag kind)
{
    if (kind == ErrorTag::SkippedByJump)
        return QStringLiteral("SkippedByJump");
    if (kind == ErrorTag::Unreached || kind == ErrorTag::NotTyped)
        return QStringLiteral("Unreached");
    return QStringLiteral("Show");
}

// The two words differ only in the punctuation of their language.
bool is_punctuation_slip(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    // The byte test is given the whole word but no position, so it is asked of the bytes inside a
    // word as well as those at its edges.
    const auto withoutPunctuation = [language](const std::string &word) {
        std::string kept;
        for (const char c : word) {
            if (!is_edge_punctuation_byte(static_cast<unsigned char>(c), word, language))
                kept.push_back(c);
        }
        return kept;
    };
    // Equal words are no slip. Two different words made up of punctuation alone both strip to
    // nothing and so count as one.
    return !reference.empty() && !typed.empty() && reference != typed &&
           withoutPunctuation(reference) == withoutPunctuation(typed);
}

// Sets both texts of a tier together. The list flags depend on the tier, so
// refresh_error_table_visibility must run after the last call.
void set_tier(ResolvedRowDisplay *record, Tier tier)
{
    record->penalty_tier = penalty_tier_text(tier);
    record->hindi_penalty_label = hindi_penalty_label(tier);
}

// Derives both flags from visibility and tier, so it has to run once those are final. Only the
// row's main tier counts here; further charges do not list a row by themselves.
void refresh_error_table_visibility(ResolvedRowDisplay *record)
{
    const bool listed =
        record->visibility == QLatin1String("Show") && record->penalty_tier != QLatin1String("Correct");
    record->show_in_hindi_error_table = listed;
    record->show_in_english_error_list = listed;
}

// A name that matches none of the kinds is counted under other, so no listed mistake drops out of
// the sum of the buckets.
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

// Goes by the type alone and expects it normalized. With no words at hand, a substitution gets its
// own kind's tier, even where the same row with its words would be judged a half slip.
QString resolved_display_detail::hindi_penalty_label_from_etype_norm(const QString &et)
{
    return hindi_penalty_label(ScoringPolicy::tier_for_tag(row_kind_of_etype(et)));
}

ResolvedRowDisplay resolve_display_from_presentation_row(const std::string &referenceWord,
                                                         const std::string &typedWord,
                                                         const std::string &etype,
                                                         EvaluationLanguage language)
{
    ResolvedRowDisplay record;
    const QString et = normalize_alignment_error_type(QString::fromStdString(etype));
    const ErrorTag own = row_kind_of_etype(etype);
    const bool hasBothWords = !referenceWord.empty() && !typedWord.empty();
    // The pair is judged only when both words are there; an omission or addition has nothing to
    // compare.
    const ErrorTag pairTag =
        hasBothWords ? ScoringPolicy::get_tag_from_pair(referenceWord, typedWord, language) : ErrorTag::None;
    // A row judged by its words shows its pair's kind: "quick" typed "quikc"
    // on a substitution row is a half spelling slip, and shown so.
    const ErrorTag shownKind = hasBothWords && kind_charged_by_pair(own) ? pairTag : own;

    // The tier comes from the scoring policy's own reading of the whole row, not from shownKind,
    // so what is shown follows what the policy charges.
    set_tier(&record, ScoringPolicy::tier_for_tag(ScoringPolicy::row_charged_as(
                          AlignmentRow{referenceWord, typedWord, etype}, language)));
    // The display kind follows the pair only where the row's type is judged by its words, while
    // the English label follows the pair whenever both words exist. The two can therefore name
    // different kinds for one row.
    record.display_kind = display_kind_of(shownKind);
    record.english_category_label =
        hasBothWords ? english_category_from_error_tag(pairTag) : english_category_from_etype(et, own);
    record.paragraph_layout = paragraph_layout_of(shownKind);
    // Taken from the row's own kind, since the words cannot tell that the row was skipped or never
    // reached.
    record.visibility = visibility_of(own);
    refresh_error_table_visibility(&record);
    return record;
}

std::vector<ResolvedRowDisplay> build_resolved_display_from_alignment(const AlignmentRows &rows,
                                                                      const std::vector<RowCharge> &charges,
                                                                      EvaluationLanguage language)
{
    // Stands in for rows beyond the end of the charges. It is static so that the reference taken
    // in the loop stays valid without a copy.
    static const RowCharge kNoCharge;
    std::vector<ResolvedRowDisplay> records;
    records.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto &[reference, typed, etype] = rows[i];
        const RowCharge &charge = i < charges.size() ? charges[i] : kNoCharge;
        const ErrorTag own = row_kind_of_etype(etype);
        // A charge of kind Correct means that the row costs nothing.
        const bool charged = charge.kind != ErrorTag::Correct;
        // The branches choose the words and type the base record is made from; the steps after
        // them settle the name, tier and listing. The first that applies wins. A skipped word
        // charged as an omission needs its new type: under its own, with nothing typed, it would
        // be named "Other" with the layout "none", and the later steps would not mend that.
        ResolvedRowDisplay record;
        if (charge.source == RowChargeSource::TranspositionSlip) {
            // The transposition's misspelt word: its own slip, listed against
            // the passage word it stands for.
            record = resolve_display_from_presentation_row(charge.reference, typed,
                                                           etype_of_row_kind(charge.kind), language);
            // Filled only when the words differ, because listed_reference_words reads an empty
            // field as the row's own word.
            if (charge.reference != reference)
                record.listed_reference_words = QString::fromStdString(charge.reference);
        } else if (charged && charge.kind == ErrorTag::Omission &&
                   (own == ErrorTag::SkippedByJump || own == ErrorTag::Unreached)) {
            // A passage word skipped before the last typed word: an omission.
            record = resolve_display_from_presentation_row(reference, std::string(),
                                                           etype_of_row_kind(ErrorTag::Omission), language);
        } else if (!charged && !charge.reached && typed.empty() && own != ErrorTag::Correct) {
            // Never reached: shown as nothing, like the rows after the stop.
            record = resolve_display_from_presentation_row(reference, typed,
                                                           etype_of_row_kind(ErrorTag::Unreached), language);
        } else {
            record = resolve_display_from_presentation_row(reference, typed, etype, language);
        }

        // Runs after the base record is made, since it replaces names and labels the record
        // already holds. The tier is left to the step below.
        switch (charge.source) {
        case RowChargeSource::GroupPair:
            // The group's mistake, named by the pair it was charged as.
            record.display_kind = display_kind_of(charge.kind);
            // The paragraph layout is not touched, so it still follows the row's own words and
            // type while the lists follow the charge.
            record.english_category_label = english_category_from_error_tag(charge.kind);
            if (charge.reference != reference)
                record.listed_reference_words = QString::fromStdString(charge.reference);
            if (charge.typed != typed)
                record.listed_typed_words = QString::fromStdString(charge.typed);
            break;
        case RowChargeSource::WordTransposition:
            // Listed as the words were swapped.
            record.display_kind = QStringLiteral("Transposition");
            record.english_category_label = QStringLiteral("Transposition");
            // Set without comparing them to the row's words: the row may hold only one word of the
            // swap, and the lists are to show what the charge names.
            record.listed_reference_words = QString::fromStdString(charge.reference);
            record.listed_typed_words = QString::fromStdString(charge.typed);
            break;
        case RowChargeSource::EdgePunctuation:
            // A mark left out at a word's edge, shown as a comma left out is.
            record.display_kind = QStringLiteral("Punctuation");
            record.english_category_label = QStringLiteral("Punctuation Error");
            record.paragraph_layout = QStringLiteral("half_correction");
            break;
        // The base record stands as it is; a transposition's slip already took its passage word in
        // the branch above.
        case RowChargeSource::Row:
        case RowChargeSource::TranspositionSlip:
            break;
        }
        // The tier shown is the tier charged: a charged row always shows; a
        // shown row that carries no charge (a group's other rows, a free
        // group's) is not listed as a mistake.
        if (charged) {
            record.visibility = QStringLiteral("Show");
            // Must come before the loop, which appends to the Hindi label written here. The loop
            // likewise needs the English label the switch has settled.
            set_tier(&record, ScoringPolicy::tier_for_tag(charge.kind));
            // The labels name every charge the row carries, as the counts by
            // kind count them ("Punctuation Error, Spelling Error").
            for (const ErrorTag further : charge.also) {
                // The main tier stays that of the first charge. The further tiers and kinds grow
                // in step, so the same index in both lists means the same charge. A half slip with
                // a further full one is labelled "Half Error, Full Error".
                const Tier tier = ScoringPolicy::tier_for_tag(further);
                record.further_penalty_tiers << penalty_tier_text(tier);
                record.further_display_kinds << display_kind_of(further);
                record.english_category_label +=
                    QStringLiteral(", ") + english_category_from_error_tag(further);
                record.hindi_penalty_label += QStringLiteral(", ") + hindi_penalty_label(tier);
            }
        } else if (record.visibility == QLatin1String("Show")) {
            // Only the tier texts change: the row keeps its kind, so it can still be drawn by that
            // kind while staying off the mistake lists. Hidden rows need no reset, as their
            // visibility already keeps them off.
            set_tier(&record, Tier::NoPenalty);
        }
        // The flags set while resolving may be out of date by now, since both visibility and tier
        // can have changed.
        refresh_error_table_visibility(&record);
        records.push_back(std::move(record));
    }
    return records;
}

// Runs on the result of build_resolved_display_from_alignment with the same rows in the same
// order, because records and rows are matched by index.
void name_punctuation_slips(std::vector<ResolvedRowDisplay> *records, const AlignmentRows &rows,
                            EvaluationLanguage language)
{
    // Stops at the shorter of the two, so a record without a row keeps its name.
    for (std::size_t i = 0; i < rows.size() && i < records->size(); ++i) {
        ResolvedRowDisplay &record = (*records)[i];
        // Only the name changes: a row the groups left uncharged (a mark that
        // moved with a transposed word) stays uncharged.
        const std::string reference = record.listed_reference_words.isEmpty()
                                          ? std::get<0>(rows[i])
                                          : record.listed_reference_words.toStdString();
        // A lost mark arrives tagged as spelling: for the passage word "end," typed "end", both
        // sides strip to "end" and the slip is renamed. The passage word compared is the listed
        // one where there is one, as the row may have been charged against another word than its
        // own.
        if (record.display_kind == QLatin1String("Spelling") &&
            record.penalty_tier != QLatin1String("Correct") &&
            is_punctuation_slip(reference, std::get<1>(rows[i]), language)) {
            record.display_kind = QStringLiteral("Punctuation");
            record.english_category_label = QStringLiteral("Punctuation Error");
        }
    }
}

// On false the record is left as it was, so callers must not use it as if it had been read.
bool read_resolved_row_fields(const QVariant &row, ResolvedRowDisplay *record)
{
    if (record == nullptr || !row.canConvert<QVariantMap>())
        return false;
    const QVariantMap map = row.toMap();
    // The tier's key marks a map that carries resolved fields; without it the row is refused, even
    // if other keys are present.
    if (!map.contains(QLatin1String(kRowMapPenaltyTier)))
        return false;
    // Other missing keys read as empty text, an empty list or false, so a row without its list
    // flag counts as not listed.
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
    record->further_penalty_tiers = map.value(QLatin1String(kRowMapFurtherPenaltyTiers)).toStringList();
    record->further_display_kinds = map.value(QLatin1String(kRowMapFurtherDisplayKinds)).toStringList();
    return true;
}

// An empty field means that the row's own word is the one to list, which is why the builder fills
// it only where another word applies. listed_typed_words follows the same rule.
QString listed_reference_words(const QString &rowReference, const ResolvedRowDisplay &record)
{
    return record.listed_reference_words.isEmpty() ? rowReference : record.listed_reference_words;
}

QString listed_typed_words(const QString &rowTyped, const ResolvedRowDisplay &record)
{
    return record.listed_typed_words.isEmpty() ? rowTyped : record.listed_typed_words;
}

// The language chooses only which list flag is asked; the counting is the same for both.
VisibleGranularErrorCounts count_visible_granular_errors(const QList<QVariant> &rows, bool english)
{
    VisibleGranularErrorCounts counts;
    for (const QVariant &row : rows) {
        ResolvedRowDisplay record;
        if (!read_resolved_row_fields(row, &record))
            continue;
        if (!(english ? record.show_in_english_error_list : record.show_in_hindi_error_table))
            continue;
        // A listed row counts once for its own kind and once for each further one: "Punctuation"
        // with a further "Spelling" adds one to each bucket. The sum can thus exceed the number of
        // rows listed.
        increment_visible_granular_bucket(&counts, record.display_kind);
        for (const QString &further : record.further_display_kinds)
            increment_visible_granular_bucket(&counts, further);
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

// Normalizes first, as the function it calls takes the type in its normal form.
QString resolved_hindi_penalty_label_for_etype_norm(const QString &errorType)
{
    return resolved_display_detail::hindi_penalty_label_from_etype_norm(
        normalize_alignment_error_type(errorType));
}

// Returns a penalty label such as "Full Error", not a kind such as "Spelling".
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
    // "Correct", and any text that is not one of the two tiers, comes back unchanged, so a label
    // already made passes through as it is.
    return penaltyTier;
}
