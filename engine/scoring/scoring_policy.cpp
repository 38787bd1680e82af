#include "engine/scoring/scoring_policy.h"
#include "engine/text/adjacent_transposition.h"
#include "engine/text/devanagari_letters.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/unit_edit_distance.h"
#include "engine/text/utf8_text.h"
#include "engine/text/whitespace.h"
#include "engine/text/word_forms.h"

#include "engine/scoring/kruti_visual_equivalence.h"
#include "engine/scoring/pair_class_memo.h"
#include "engine/scoring/row_charges.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using ErrorTag = ScoringPolicy::ErrorTag;

// Tier of each ErrorTag value, indexed by the value itself.
constexpr std::int32_t kTierByTag[] = {4, 0, 3, 1, 2, 4, 4, 4, 4, 4, 4};

const char *const kFullErrorKeystrokes = "full_error_keystrokes";
const char *const kHalfErrorKeystrokes = "half_error_keystrokes";

bool has_whitespace(const std::string &word)
{
    return std::any_of(word.begin(), word.end(), [](char c) {
        return engine_text::is_tab_newline_or_space(static_cast<unsigned char>(c));
    });
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

ErrorTag error_tag_from_etype_local(const std::string &etype)
{
    std::string e = engine_text::ascii_lower(etype);
    std::replace(e.begin(), e.end(), '-', '_');
    if (e == "correct")
        return ErrorTag::Correct;
    if (e == "unreached")
        return ErrorTag::Unreached;
    if (e == "skipped_by_jump" || e == "soft_resync")
        return ErrorTag::SkippedByJump;
    if (e == "not_typed")
        return ErrorTag::NotTyped;
    if (contains(e, "omission") || e == "o" || e == "omit")
        return ErrorTag::Omission;
    if (contains(e, "addition") || e == "a" || e == "add")
        return ErrorTag::Addition;
    if (contains(e, "spacing") || e == "sp" || e == "space")
        return ErrorTag::Spacing;
    if (contains(e, "capital") || e == "c" || e == "cap")
        return ErrorTag::Capitalization;
    if (contains(e, "spell") || e == "e" || e == "s")
        return ErrorTag::Spelling;
    if (contains(e, "substitut") || e == "sub" || e == "substitute")
        return ErrorTag::Substitution;
    return ErrorTag::None;
}

ErrorTag classify_reconciled_error_tag(const std::string &reference, const std::string &typed)
{
    if (reference.empty() || typed.empty())
        return ErrorTag::Substitution;
    if (reference == typed)
        return ErrorTag::Correct;

    const std::string refCompact = engine_text::compact_form(reference);
    const std::string typedCompact = engine_text::compact_form(typed);
    if (refCompact == typedCompact) {
        if (engine_text::ascii_lower(reference) == engine_text::ascii_lower(typed) ||
            is_english_title_case_only_difference(reference, typed))
            return ErrorTag::Capitalization;
        if (has_whitespace(reference) || has_whitespace(typed))
            return ErrorTag::Spacing;
        return ErrorTag::Spelling;
    }

    if (engine_text::is_code_point_transposition(refCompact, typedCompact))
        return ErrorTag::Spelling;
    if (refCompact.size() > 1 && !typedCompact.empty() &&
        refCompact.compare(1, std::string::npos, typedCompact) == 0)
        return ErrorTag::Spelling;
    return engine_text::unit_edit_distance(reference, typed) == 1 ? ErrorTag::Spelling
                                                                  : ErrorTag::Substitution;
}

// The most code points one letter holds (क्ष् ).
constexpr std::size_t kMostPointsOfALetter = 4;

// The pair classifier in Devanagari letters (engine_text::devanagari_letters)
// of what the two words read, or in the keys typed: a slip of one letter or
// of one key is a spelling slip, whichever finds it (one Kruti Dev key may
// read as two letters, one letter may take two keys). Both words are
// non-empty and differ.
ErrorTag classify_hindi_error_tag(const std::string &reference, const std::string &typed)
{
    const std::string referenceReading = word_reading(reference, EvaluationLanguage::Hindi);
    const std::string typedReading = word_reading(typed, EvaluationLanguage::Hindi);
    if (referenceReading == typedReading)
        return ErrorTag::Correct;
    const std::string referenceCompact = engine_text::reading_compact_form(referenceReading);
    const std::string typedCompact = engine_text::reading_compact_form(typedReading);
    if (referenceCompact == typedCompact) {
        return has_whitespace(reference) || has_whitespace(typed) ? ErrorTag::Spacing : ErrorTag::Spelling;
    }
    if (engine_text::one_code_point_slip_apart(reference, typed))
        return ErrorTag::Spelling;
    // Two swapped letters keep the word's code points; one letter added,
    // dropped or changed moves their count by at most one letter's. Most
    // pairs of other words are told apart here, before their letters.
    const std::size_t referencePoints = engine_text::utf8_codepoint_count(referenceReading);
    const std::size_t typedPoints = engine_text::utf8_codepoint_count(typedReading);
    const bool maySwap = engine_text::utf8_codepoint_count(referenceCompact) ==
                         engine_text::utf8_codepoint_count(typedCompact);
    const bool mayDifferByOne =
        std::max(referencePoints, typedPoints) - std::min(referencePoints, typedPoints) <=
        kMostPointsOfALetter;
    if (maySwap && engine_text::is_adjacent_transposition(engine_text::devanagari_letters(referenceCompact),
                                                          engine_text::devanagari_letters(typedCompact)))
        return ErrorTag::Spelling;
    if (mayDifferByOne && engine_text::unit_edit_distance(engine_text::devanagari_letters(referenceReading),
                                                          engine_text::devanagari_letters(typedReading)) == 1)
        return ErrorTag::Spelling;
    return ErrorTag::Substitution;
}

void apply_reconciled_pair_penalty(const std::string &reference, const std::string &typed,
                                   EvaluationLanguage language, ErrorDict &dict)
{
    switch (ScoringPolicy::classify_pair(reference, typed, language)) {
    case ScoringPolicy::PairPenaltyTier::NoPenalty:
        break;
    case ScoringPolicy::PairPenaltyTier::HalfCapitalization:
        dict.at(kHalfErrorKeystrokes) += 2.5;
        dict.at("capitalization_errors") += 1;
        break;
    case ScoringPolicy::PairPenaltyTier::HalfSpelling:
        dict.at(kHalfErrorKeystrokes) += 2.5;
        dict.at("spelling_errors") += 1;
        break;
    case ScoringPolicy::PairPenaltyTier::HalfSpacing:
        dict.at(kHalfErrorKeystrokes) += 2.5;
        dict.at("spacing_errors") += 1;
        break;
    case ScoringPolicy::PairPenaltyTier::Full:
        dict.at(kFullErrorKeystrokes) += 5;
        dict.at("substitution_errors") += 1;
        break;
    }
}

const std::string &ref_of(const AlignmentRow &row)
{
    return std::get<0>(row);
}

const std::string &typed_of(const AlignmentRow &row)
{
    return std::get<1>(row);
}

const std::string &etype_of(const AlignmentRow &row)
{
    return std::get<2>(row);
}

// The structural kinds are free, and the rows of a side-by-side pair are
// charged one by one: neither is charged as one pair.
bool charged_as_one_pair(MistakeGroupType kind)
{
    switch (kind) {
    case MistakeGroupType::AlignmentShift:
    case MistakeGroupType::EquivalentRetry:
    case MistakeGroupType::SpacingEquivalence:
    case MistakeGroupType::SideBySidePair:
    case MistakeGroupType::Ghost:
        return false;
    default:
        return true;
    }
}

bool try_pair_from_two_rows(const AlignmentRows &rows, int a, int b, std::string *reference,
                            std::string *typed)
{
    const int count = static_cast<int>(rows.size());
    if (a < 0 || b < 0 || a >= count || b >= count)
        return false;
    const AlignmentRow &rowA = rows[static_cast<size_t>(a)];
    const AlignmentRow &rowB = rows[static_cast<size_t>(b)];
    const bool aOmission = contains(etype_of(rowA), "omission");
    const bool aAddition = contains(etype_of(rowA), "addition");
    const bool bOmission = contains(etype_of(rowB), "omission");
    const bool bAddition = contains(etype_of(rowB), "addition");

    if (aOmission && bAddition && !ref_of(rowA).empty() && !typed_of(rowB).empty()) {
        *reference = ref_of(rowA);
        *typed = typed_of(rowB);
        return true;
    }
    if (aAddition && bOmission && !typed_of(rowA).empty() && !ref_of(rowB).empty()) {
        *reference = ref_of(rowB);
        *typed = typed_of(rowA);
        return true;
    }
    if ((aOmission && bAddition) || (aAddition && bOmission)) {
        const std::string joinedRef = ref_of(rowA) + ref_of(rowB);
        const std::string joinedTyped = typed_of(rowA) + typed_of(rowB);
        if (joinedRef.empty() || joinedTyped.empty())
            return false;
        *reference = joinedRef;
        *typed = joinedTyped;
        return true;
    }
    return false;
}

bool in_range(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

// The word pair that stands for a group, or false when the group has none.
bool find_group_pair(const AlignmentRows &rows, const LogicalMistakeGroup &group, std::string *reference,
                     std::string *typed)
{
    const size_t count = rows.size();
    if (group.anchor2 >= 0 && group.anchor3 >= 0 && in_range(group.anchor2, count) &&
        in_range(group.anchor3, count)) {
        *reference = ref_of(rows[static_cast<size_t>(group.anchor2)]);
        *typed = typed_of(rows[static_cast<size_t>(group.anchor3)]);
        return !reference->empty() && !typed->empty();
    }
    if ((group.kind() == MistakeGroupType::Retry || group.kind() == MistakeGroupType::RealignedTail) &&
        (group.anchor2 < 0 || group.anchor3 < 0))
        return false;
    for (const std::int32_t index : group.rows) {
        if (!in_range(index, count))
            continue;
        const AlignmentRow &row = rows[static_cast<size_t>(index)];
        if (!ref_of(row).empty() && !typed_of(row).empty()) {
            *reference = ref_of(row);
            *typed = typed_of(row);
            return true;
        }
    }
    if (group.rows.size() >= 2) {
        for (size_t i = 0; i < group.rows.size(); ++i) {
            for (size_t j = i + 1; j < group.rows.size(); ++j) {
                if (try_pair_from_two_rows(rows, group.rows[i], group.rows[j], reference, typed))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

const char *ScoringPolicy::error_tag_to_etype(ErrorTag tag)
{
    switch (tag) {
    case ErrorTag::Correct:
        return "correct";
    case ErrorTag::Spacing:
        return "spacing_error";
    case ErrorTag::Capitalization:
        return "capitalization_error";
    case ErrorTag::Spelling:
        return "spelling_error";
    case ErrorTag::Omission:
        return "omission_error";
    case ErrorTag::Addition:
        return "addition_error";
    case ErrorTag::Unreached:
        return "unreached";
    case ErrorTag::SkippedByJump:
        return "skipped_by_jump";
    case ErrorTag::NotTyped:
        return "not_typed";
    case ErrorTag::None:
    case ErrorTag::Substitution:
        break;
    }
    return "substitution_error";
}

ScoringPolicy::ErrorTag ScoringPolicy::get_tag_from_etype(const std::string &etype)
{
    return error_tag_from_etype_local(etype);
}

ScoringPolicy::ErrorTag ScoringPolicy::get_tag_from_pair(const std::string &reference,
                                                         const std::string &typed,
                                                         EvaluationLanguage language)
{
    if (reference.empty() || typed.empty() || reference == typed)
        return classify_reconciled_error_tag(reference, typed);
    // Memoised for the evaluation that asks (PairClassMemo).
    return static_cast<ErrorTag>(PairClassMemo::classify(
        reference, typed, language, [](const std::string &a, const std::string &b, EvaluationLanguage l) {
            return static_cast<std::int32_t>(l == EvaluationLanguage::Hindi
                                                 ? classify_hindi_error_tag(a, b)
                                                 : classify_reconciled_error_tag(a, b));
        }));
}

std::string ScoringPolicy::spacing_form(const std::string &word, EvaluationLanguage language)
{
    // The compact forms the two classifiers compare before they name the spacing kind.
    return language == EvaluationLanguage::Hindi
               ? engine_text::reading_compact_form(word_reading(word, language))
               : engine_text::compact_form(word);
}

ScoringPolicy::PairPenaltyTier ScoringPolicy::tier_for_tag(ErrorTag tag)
{
    const auto value = static_cast<std::int32_t>(tag);
    if (value < 0 || value > 10)
        return PairPenaltyTier::Full;
    return static_cast<PairPenaltyTier>(kTierByTag[value]);
}

ScoringPolicy::PairPenaltyTier ScoringPolicy::classify_pair(const std::string &reference,
                                                            const std::string &typed,
                                                            EvaluationLanguage language)
{
    return tier_for_tag(get_tag_from_pair(reference, typed, language));
}

bool ScoringPolicy::is_half_penalty_tier(PairPenaltyTier tier)
{
    return tier == PairPenaltyTier::HalfCapitalization || tier == PairPenaltyTier::HalfSpelling ||
           tier == PairPenaltyTier::HalfSpacing;
}

ErrorDict ScoringPolicy::compute_errors(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                        EvaluationLanguage language)
{
    ErrorDict dict;
    for (const char *key :
         {kFullErrorKeystrokes, kHalfErrorKeystrokes, "spacing_errors", "capitalization_errors",
          "spelling_errors", "substitution_errors", "omission_errors", "addition_errors"})
        dict[key] = 0.0;
    if (rows.empty())
        return dict;

    const size_t count = rows.size();
    int lastTypedRow = -1;
    for (size_t r = 0; r < count; ++r) {
        if (!typed_of(rows[r]).empty())
            lastTypedRow = static_cast<int>(r);
    }

    std::vector<int> owner(count, -1);
    std::vector<bool> tailMark(count, false);
    for (size_t g = 0; g < groups.size(); ++g) {
        const LogicalMistakeGroup &group = groups[g];
        for (const std::int32_t index : group.rows) {
            if (in_range(index, count))
                owner[static_cast<size_t>(index)] = static_cast<int>(g);
        }
        if (!group.rows.empty() && group.tail) {
            const std::int32_t taken = tail_group_last_row(group);
            for (std::int64_t r = static_cast<std::int64_t>(taken) + 1; r < static_cast<std::int64_t>(count);
                 ++r) {
                if (r >= 0)
                    tailMark[static_cast<size_t>(r)] = true;
            }
        }
    }

    for (const LogicalMistakeGroup &group : groups) {
        if (group.rows.empty())
            continue;
        if (!charged_as_one_pair(group.kind()))
            continue;
        if (!(group.weight > 0))
            continue;
        if (group.kind() == MistakeGroupType::WordTransposition ||
            group.kind() == MistakeGroupType::EdgePunctuation) {
            // Charged like a swap of two letters inside a word, or a comma
            // left out.
            dict.at(kHalfErrorKeystrokes) += 2.5;
            dict.at("spelling_errors") += 1;
            // A moved word typed with a slip pays for the slip as well.
            if (transposition_has_slip(rows, group)) {
                const auto [slipReference, slipTyped] = transposition_slip_pair(rows, group);
                apply_reconciled_pair_penalty(slipReference, slipTyped, language, dict);
            }
            continue;
        }
        std::string reference;
        std::string typed;
        if (find_group_pair(rows, group, &reference, &typed))
            apply_reconciled_pair_penalty(reference, typed, language, dict);
    }

    for (size_t r = 0; r < count; ++r) {
        if (tailMark[r])
            continue;
        if (owner[r] >= 0 && groups[static_cast<size_t>(owner[r])].kind() != MistakeGroupType::SideBySidePair)
            continue;
        const AlignmentRow &row = rows[r];
        switch (get_tag_from_etype(etype_of(row))) {
        case ErrorTag::SkippedByJump:
        case ErrorTag::Unreached:
            // A passage word jumped over before the last typed word was
            // skipped by the typist: an omission like any other. Words after
            // it were never reached. (A skipped row without a passage word
            // held a typed word moved elsewhere.)
            if (!ref_of(row).empty() && static_cast<int>(r) <= lastTypedRow) {
                dict.at(kFullErrorKeystrokes) += 5;
                dict.at("omission_errors") += 1;
            }
            break;
        case ErrorTag::Correct:
        case ErrorTag::NotTyped:
            break;
        case ErrorTag::Spacing:
            dict.at(kHalfErrorKeystrokes) += 2.5;
            dict.at("spacing_errors") += 1;
            break;
        case ErrorTag::Omission:
            if (lastTypedRow < 0 || static_cast<int>(r) <= lastTypedRow) {
                dict.at(kFullErrorKeystrokes) += 5;
                dict.at("omission_errors") += 1;
            }
            break;
        case ErrorTag::Addition:
            dict.at(kFullErrorKeystrokes) += 5;
            dict.at("addition_errors") += 1;
            break;
        case ErrorTag::None:
        case ErrorTag::Capitalization:
        case ErrorTag::Spelling:
        case ErrorTag::Substitution:
            apply_reconciled_pair_penalty(ref_of(row), typed_of(row), language, dict);
            break;
        }
    }
    return dict;
}
