#include "engine/scoring/row_charges.h"

#include <algorithm>
#include <cstdint>

namespace {

// A row whose type says it holds no typed word of its own: a word typed
// elsewhere, or one never reached.
bool holds_no_typing(RowKind kind)
{
    return kind == RowKind::SkippedByJump || kind == RowKind::Unreached || kind == RowKind::NotTyped;
}

} // namespace

bool transposition_has_slip(const AlignmentRows &rows, const LogicalMistakeGroup &group)
{
    return group.kind() == MistakeGroupType::WordTransposition && row_in_range(rows, group.anchor2) &&
           row_in_range(rows, group.anchor3) &&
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
        if (!row_in_range(rows, typedIndex) || typedIndex == group.anchor3)
            continue;
        const std::string &moved = std::get<1>(rows[static_cast<std::size_t>(typedIndex)]);
        for (const std::int32_t referenceIndex : group.rows) {
            if (!row_in_range(rows, referenceIndex) || referenceIndex == group.anchor2)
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

bool kind_charged_by_pair(RowKind kind)
{
    switch (kind) {
    case RowKind::None:
    case RowKind::Capitalization:
    case RowKind::Spelling:
    case RowKind::Substitution:
        return true;
    default:
        return false;
    }
}

AlignmentRows rows_as_charged(const AlignmentRows &rows, const std::vector<RowCharge> &charges)
{
    AlignmentRows charged = rows;
    for (std::size_t i = 0; i < charged.size() && i < charges.size(); ++i) {
        const RowCharge &charge = charges[i];
        auto &[reference, typed, etype] = charged[i];
        if (charge.transposition) {
            if (charge.source == RowChargeSource::TranspositionSlip)
                etype = etype_of_row_kind(charge.kind);
            else if (charge.transposed_word)
                etype = etype_of_row_kind(RowKind::Substitution);
            else
                etype = etype_of_row_kind(typed.empty() ? RowKind::NotTyped : RowKind::Correct);
            continue;
        }
        const RowKind own = row_kind_of_etype(etype);
        if (charge.kind != RowKind::Correct) {
            // A skipped word's row may still show a typed word moved onto the
            // passage word it belongs to: that word counts there only.
            if (holds_no_typing(own))
                typed.clear();
            etype = etype_of_row_kind(charge.kind);
        } else if (own != RowKind::Correct && !holds_no_typing(own)) {
            etype = etype_of_row_kind(typed.empty() ? RowKind::NotTyped : RowKind::Correct);
        }
    }
    return charged;
}
