#include "engine/scoring/row_charges.h"

#include "engine/scoring/scoring_policy.h"

#include <algorithm>
#include <cstdint>

namespace {

using ErrorTag = ScoringPolicy::ErrorTag;

const char kOmissionEtype[] = "omission_error";

bool in_range(std::int32_t index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// The row of a transposition that holds the word typed out of place: its
// added word when the alignment listed one, else its first typed word; never
// the row of its misspelt word, which counts as a mistake of its own.
std::int32_t transposed_word_row(const AlignmentRows &rows, const LogicalMistakeGroup &group,
                                 std::int32_t slipRow)
{
    std::int32_t firstTyped = -1;
    for (const std::int32_t index : group.rows) {
        if (!in_range(index, rows.size()) || std::get<1>(rows[static_cast<std::size_t>(index)]).empty() ||
            index == slipRow)
            continue;
        if (std::get<0>(rows[static_cast<std::size_t>(index)]).empty())
            return index;
        if (firstTyped < 0 || index < firstTyped)
            firstTyped = index;
    }
    return firstTyped;
}

} // namespace

bool transposition_has_slip(const AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    return group.kind() == MistakeGroupType::WordTransposition && in_range(group.anchor2, rows.size()) &&
           in_range(group.anchor3, rows.size()) &&
           std::find(group.rows.begin(), group.rows.end(), group.anchor3) != group.rows.end() &&
           !std::get<0>(rows[static_cast<std::size_t>(group.anchor2)]).empty() &&
           !std::get<1>(rows[static_cast<std::size_t>(group.anchor3)]).empty();
}

std::pair<std::string, std::string> transposition_slip_pair(const AlignmentRows &rows,
                                                            const LogicalMistakeGroup &group)
{
    std::string reference = std::get<0>(rows[static_cast<std::size_t>(group.anchor2)]);
    const std::string &typed = std::get<1>(rows[static_cast<std::size_t>(group.anchor3)]);
    // A word of the group was typed as a passage word of the group plus a
    // tail the slip's passage word ends with: that tail moved with the swap.
    for (const std::int32_t typedIndex : group.rows) {
        if (!in_range(typedIndex, rows.size()) || typedIndex == group.anchor3)
            continue;
        const std::string &moved = std::get<1>(rows[static_cast<std::size_t>(typedIndex)]);
        for (const std::int32_t referenceIndex : group.rows) {
            if (!in_range(referenceIndex, rows.size()) || referenceIndex == group.anchor2)
                continue;
            const std::string &word = std::get<0>(rows[static_cast<std::size_t>(referenceIndex)]);
            if (word.empty() || moved.size() <= word.size() || moved.compare(0, word.size(), word) != 0)
                continue;
            const std::string tail = moved.substr(word.size());
            if (reference.size() > tail.size() &&
                reference.compare(reference.size() - tail.size(), tail.size(), tail) == 0 &&
                (typed.size() < tail.size() ||
                 typed.compare(typed.size() - tail.size(), tail.size(), tail) != 0)) {
                reference.resize(reference.size() - tail.size());
                return {reference, typed};
            }
        }
    }
    return {reference, typed};
}

bool etype_charged_by_pair(const std::string &etype)
{
    switch (ScoringPolicy::get_tag_from_etype(etype)) {
    case ErrorTag::None:
    case ErrorTag::Capitalization:
    case ErrorTag::Spelling:
    case ErrorTag::Substitution:
        return true;
    default:
        return false;
    }
}

std::vector<RowCharge> resolve_row_charges(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                           EvaluationLanguage language)
{
    std::int64_t lastTypedRow = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!std::get<1>(rows[i]).empty())
            lastTypedRow = static_cast<std::int64_t>(i);
    }
    std::vector<RowCharge> charges(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AlignmentRow &row = rows[i];
        const ErrorTag tag = ScoringPolicy::get_tag_from_etype(std::get<2>(row));
        const bool skipped = (tag == ErrorTag::SkippedByJump || tag == ErrorTag::Unreached) &&
                             !std::get<0>(row).empty() && static_cast<std::int64_t>(i) <= lastTypedRow;
        charges[i].etype = skipped ? std::string(kOmissionEtype) : std::get<2>(row);
    }
    for (const LogicalMistakeGroup &group : groups) {
        if (group.kind() != MistakeGroupType::WordTransposition || group.rows.empty())
            continue;
        const std::int32_t slipRow = transposition_has_slip(rows, group) ? group.anchor3 : -1;
        std::int32_t first = -1;
        for (const std::int32_t index : group.rows) {
            if (index != slipRow && (first < 0 || index < first))
                first = index;
        }
        const std::int32_t moved = transposed_word_row(rows, group, slipRow);
        for (const std::int32_t index : group.rows) {
            if (!in_range(index, rows.size()))
                continue;
            RowCharge &charge = charges[static_cast<std::size_t>(index)];
            charge.transposition = true;
            charge.shows_transposition = index == first;
            charge.transposed_word = index == moved;
            if (index == slipRow) {
                const auto [slipReference, slipTyped] = transposition_slip_pair(rows, group);
                charge.slip_reference = slipReference;
                charge.slip_etype = ScoringPolicy::error_tag_to_etype(
                    ScoringPolicy::get_tag_from_pair(slipReference, slipTyped, language));
            }
        }
    }
    return charges;
}

AlignmentRows rows_as_charged(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                              EvaluationLanguage language)
{
    const std::vector<RowCharge> charges = resolve_row_charges(rows, groups, language);
    AlignmentRows charged = rows;
    for (std::size_t i = 0; i < charged.size(); ++i) {
        const RowCharge &charge = charges[i];
        auto &[reference, typed, etype] = charged[i];
        if (charge.transposition) {
            if (!charge.slip_etype.empty())
                etype = charge.slip_etype;
            else if (charge.transposed_word)
                etype = ScoringPolicy::error_tag_to_etype(ErrorTag::Substitution);
            else if (typed.empty())
                etype = ScoringPolicy::error_tag_to_etype(ErrorTag::NotTyped);
            else
                etype = ScoringPolicy::error_tag_to_etype(ErrorTag::Correct);
            continue;
        }
        if (charge.etype != etype) {
            // A skipped word's row may still show a typed word moved onto the
            // passage word it belongs to: that word counts there only.
            etype = charge.etype;
            typed.clear();
            continue;
        }
        if (!reference.empty() && !typed.empty() && etype_charged_by_pair(etype))
            etype = ScoringPolicy::error_tag_to_etype(
                ScoringPolicy::get_tag_from_pair(reference, typed, language));
    }
    return charged;
}
