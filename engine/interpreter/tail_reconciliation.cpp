#include "engine/interpreter/tail_reconciliation.h"

#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/interpreter/tail_group_guard.h"
#include "engine/records/last_typed_row.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/unit_edit_distance.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace interpreter_words;

namespace {

constexpr std::int32_t kTailReach = 40;    // rows looked at below the last typed row
constexpr std::int32_t kPairWindow = 5;    // an addition pairs with an omission at most this far away
constexpr std::int32_t kJumpLookahead = 5; // rows past the last typed row the jump may land on
constexpr double kMinimumFuzzyScore = 0.05;
constexpr std::size_t kTailTokenCount = 4;

const AlignmentRow &row_at(const AlignmentRows &rows, std::int32_t i)
{
    return rows[static_cast<std::size_t>(i)];
}

// The nearest correct anchor below row `below`, -1 when there is none.
std::int32_t nearest_correct_anchor_below(const AlignmentRows &rows, std::int32_t below)
{
    for (std::int32_t i = below - 1; i >= 0; --i) {
        if (row_is_correct_anchor(rows, i))
            return i;
    }
    return -1;
}

struct TailAddition
{
    std::int32_t row = -1;
    bool used = false;
    // A word typed twice: a mistake of its own, which stands only for a
    // passage word that is the same word.
    bool repeated = false;
};

// Pairs each omission row, in ascending order, with a nearby addition row
// after the last one used (pairs never cross): the same word first, else the
// closest resemblance. Across a word typed right only the word typed again
// pairs (is_retry_of, or its beginning as the last typed word: the stop cut
// it); any other is a word added, a mistake of its own. A word typed before
// words typed right and left out after them was typed early, not again: a
// word added and a word left out ("on the the active participation of local"
// for "on the active participation of the local").
std::vector<std::pair<std::int32_t, std::int32_t>>
pair_tail_rows(const AlignmentRows &rows, const std::vector<std::int32_t> &omissions,
               std::vector<TailAddition> &additions, std::int32_t lastTyped, EvaluationLanguage language)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    std::size_t first_free = 0;
    for (const std::int32_t o : omissions) {
        const std::string &reference = row_reference(row_at(rows, o));
        auto is_candidate = [&](const TailAddition &candidate) {
            return !candidate.used && std::abs(candidate.row - o) <= kPairWindow &&
                   !(candidate.row < o && word_typed_right_between(rows, candidate.row, o));
        };
        std::int32_t chosen = -1;
        for (std::size_t c = first_free; c < additions.size() && chosen < 0; ++c) {
            const std::string &typed = row_typed(row_at(rows, additions[c].row));
            if (is_candidate(additions[c]) && semantic_equivalent(typed, reference, language) &&
                has_internal_whitespace(typed) == has_internal_whitespace(reference))
                chosen = static_cast<std::int32_t>(c);
        }
        if (chosen < 0) {
            double best_score = -1.0;
            for (std::size_t c = first_free; c < additions.size(); ++c) {
                if (!is_candidate(additions[c]) || additions[c].repeated)
                    continue;
                const std::string &typed = row_typed(row_at(rows, additions[c].row));
                const bool unfinished = is_strict_incomplete_prefix(typed, reference, language);
                if (word_typed_right_between(rows, o, additions[c].row) &&
                    !is_retry_of(reference, typed, language) &&
                    !(unfinished && additions[c].row == lastTyped))
                    continue;
                const double score = tail_bind_fuzzy_score(reference, typed, language);
                if (!unfinished && score < kMinimumFuzzyScore)
                    continue;
                if (score > best_score) {
                    best_score = score;
                    chosen = static_cast<std::int32_t>(c);
                }
            }
        }
        if (chosen < 0)
            continue;
        additions[static_cast<std::size_t>(chosen)].used = true;
        first_free = static_cast<std::size_t>(chosen) + 1;
        pairs.emplace_back(o, additions[static_cast<std::size_t>(chosen)].row);
    }
    return pairs;
}

} // namespace

std::vector<TailTypedToken> collect_typed_tail_tokens(const AlignmentRows &rows, std::int32_t from)
{
    std::vector<TailTypedToken> tokens;
    for (std::int32_t i = std::min<std::int32_t>(from, static_cast<std::int32_t>(rows.size()) - 1);
         i >= 0 && tokens.size() < kTailTokenCount; --i) {
        const std::string &typed = row_typed(row_at(rows, i));
        if (!typed.empty())
            tokens.push_back({i, typed});
    }
    std::reverse(tokens.begin(), tokens.end());
    return tokens;
}

double tail_bind_fuzzy_score(const std::string &reference, const std::string &typed,
                             EvaluationLanguage language)
{
    const std::string cr = engine_text::interpreter_compact_form(reference, language);
    const std::string ct = engine_text::interpreter_compact_form(typed, language);
    if (cr.empty() || ct.empty())
        return 0.0;
    const std::size_t larger = std::max(cr.size(), ct.size());
    const std::size_t smaller = std::min(cr.size(), ct.size());
    std::size_t prefix = 0;
    while (prefix < smaller && cr[prefix] == ct[prefix])
        ++prefix;
    const double distance = engine_text::unit_edit_distance(cr, ct);
    const double length = static_cast<double>(larger);
    return std::max(static_cast<double>(prefix) / length, 1.0 - distance / length);
}

void reconcile_local_tail_add_omit_pairs(AlignmentRows &rows, OwnedRows *owned, EvaluationLanguage language)
{
    if (owned == nullptr || rows.empty())
        return;
    const std::int32_t b = last_typed_row(rows);
    if (b < 0)
        return;
    const std::int32_t lo = std::max(b - kTailReach, 0);
    if (lo >= b)
        return;

    std::vector<std::int32_t> omissions;
    std::vector<TailAddition> additions;
    for (std::int32_t i = lo; i <= b; ++i) {
        // A row a group already reads (a word transposition) keeps its words.
        if (owned->count(i) != 0)
            continue;
        const AlignmentRow &row = row_at(rows, i);
        if (!row_reference(row).empty() && row_typed(row).empty() && row_kind(row) == RowKind::Omission)
            omissions.push_back(i);
        else if (row_reference(row).empty() && !row_typed(row).empty() && row_kind(row) == RowKind::Addition)
            additions.push_back({i, false, interpreter_words::row_repeats_previous_word(rows, i)});
    }
    if (omissions.empty() || additions.empty())
        return;

    const std::vector<std::pair<std::int32_t, std::int32_t>> pairs =
        pair_tail_rows(rows, omissions, additions, b, language);
    if (pairs.empty())
        return;
    for (const auto &pair : pairs) {
        AlignmentRow &omission_row = rows[static_cast<std::size_t>(pair.first)];
        AlignmentRow &addition_row = rows[static_cast<std::size_t>(pair.second)];
        std::get<1>(omission_row) = row_typed(addition_row);
        std::get<2>(omission_row) =
            ScoringPolicy::etype_of_pair(row_reference(omission_row), row_typed(omission_row), language);
        std::get<2>(addition_row) = "skipped_by_jump";
        owned->insert(pair.first);
        owned->insert(pair.second);
    }
    owned->insert(b);

    for (std::int32_t i = lo; i <= b; ++i) {
        const AlignmentRow &row = row_at(rows, i);
        if (row_reference(row).empty() && row_typed(row).empty())
            std::fprintf(stderr, "[TailReconcileGuard] ghost row detected at row=%d\n", i);
    }
}

void apply_tail_jump_rule(const AlignmentRows &rows, LogicalMistakeGroups &groups, OwnedRows &owned,
                          EvaluationLanguage language)
{
    const std::int32_t b = last_typed_row(rows);
    if (b < 0)
        return;
    const std::vector<TailTypedToken> tokens = collect_typed_tail_tokens(rows, b);
    if (tokens.size() < 2)
        return;
    const std::string &w = tokens.back().word;
    const std::string &w2 = tokens[tokens.size() - 2].word;

    const std::int32_t k = nearest_correct_anchor_below(rows, tokens.front().row);
    if (k < 0)
        return;
    const std::int32_t hi = std::min(b + kJumpLookahead, static_cast<std::int32_t>(rows.size()) - 1);

    auto w_unfinishes = [&](std::int32_t r) {
        const std::string &reference = row_reference(row_at(rows, r));
        return !reference.empty() && is_strict_incomplete_prefix(w, reference, language);
    };

    // The typist was simply typing the word of row b, whatever earlier
    // passage word the cut-off word also begins ("t" on "the" after "...it
    // has framers of", not a jump back onto "The" past "to").
    if (w_unfinishes(b))
        return;

    std::int32_t best_length = static_cast<std::int32_t>(rows.size()) + 1;
    std::int32_t best_start = -1;
    std::int32_t best_end = -1;
    for (std::int32_t e = k + 1; e <= hi; ++e) {
        if (!w_unfinishes(e))
            continue;
        for (std::int32_t s = e - 1; s >= k + 1; --s) {
            const AlignmentRow &row = row_at(rows, s);
            if (row_reference(row).empty() || !semantic_equivalent(row_reference(row), w2, language))
                continue;
            // Only the nearest such row of each end counts.
            if ((row_kind(row) == RowKind::Omission || row_typed(row).empty()) && e - s < best_length) {
                best_start = s;
                best_end = e;
                best_length = e - s;
            }
            break;
        }
    }
    if (best_start < 0)
        return;

    std::vector<std::int32_t> members;
    for (std::int32_t i = std::min(best_start, b); i <= std::max(best_start, b); ++i)
        members.push_back(i);
    LogicalMistakeGroup group = make_interpreter_group(MistakeGroupType::RealignedTail, std::move(members),
                                                       1.0, true, best_start, best_end, b);
    // The first anchor takes the word before the last one; any other typed
    // word the jump would clear means the typist did not jump.
    const std::int32_t before_last = tokens[tokens.size() - 2].row;
    if (tail_group_erases_typed_word(rows, group, before_last) ||
        tail_group_copies_typed_word(rows, group, before_last))
        return;
    append_group_unless_conflict(groups, owned, std::move(group));
}

void apply_tail_match_rule(const AlignmentRows &rows, LogicalMistakeGroups &groups, OwnedRows &owned,
                           EvaluationLanguage language)
{
    const std::int32_t b = last_typed_row(rows);
    if (b < 0 || owned.count(b) != 0)
        return;
    const std::vector<TailTypedToken> tokens = collect_typed_tail_tokens(rows, b);
    if (tokens.empty())
        return;
    const std::int32_t k = nearest_correct_anchor_below(rows, tokens.front().row);
    if (k < 0)
        return;

    const std::string &typed = row_typed(row_at(rows, b));
    std::int32_t j = -1;
    for (std::int32_t i = k + 1; i < static_cast<std::int32_t>(rows.size()); ++i) {
        const std::string &reference = row_reference(row_at(rows, i));
        if (!reference.empty() && semantic_equivalent(reference, typed, language)) {
            j = i;
            break;
        }
    }
    // A match beyond the last typed row would say the typist stopped there
    // while every typed word stays where the alignment put it: the last word
    // would show twice (typed on its row and completed on the match), and the
    // passage words between would be charged on top of the words typed over
    // them ("...From a bank of" for "...From a modest beginning as a bank of
    // issue": two words typed wrong and three left out, where either reading
    // alone costs two or four). The rows before the stop read where it is.
    if (j < 0 || j > b)
        return;
    if (j == b && row_kind(row_at(rows, b)) != RowKind::Omission)
        return;
    // Words typed right between the match and the last typed row say the
    // typist went on past the match: no smear behind a stop ("...more coming
    // decades. For In", "In" cut off in "India", is not "in" before them).
    // So does the last word on a row of its own word typed right: the
    // earlier copy was skipped mid-passage. (A split or case slip after a
    // run of omissions is the smear, and moves.)
    if (j < b && (word_typed_right_between(rows, j, b) ||
                  (row_is_correct_anchor(rows, b) &&
                   semantic_equivalent(row_reference(row_at(rows, b)), typed, language))))
        return;

    std::vector<std::int32_t> members;
    for (std::int32_t i = j; i <= b; ++i)
        members.push_back(i);
    LogicalMistakeGroup group =
        make_interpreter_group(MistakeGroupType::TailMatch, std::move(members), 0.0, true, j, j, b);
    // Only a smear of untyped rows is free: rows holding other typed words are
    // not, and a last word that stays on its own row fills no earlier omission.
    if (tail_group_erases_typed_word(rows, group) || tail_group_copies_typed_word(rows, group))
        return;
    append_group_unless_conflict(groups, owned, std::move(group));
}

void apply_unfinished_last_word_rule(const AlignmentRows &rows, LogicalMistakeGroups &groups,
                                     OwnedRows &owned, EvaluationLanguage language)
{
    const std::int32_t b = last_typed_row(rows);
    if (b < 0 || owned.count(b) != 0)
        return;
    const AlignmentRow &last = row_at(rows, b);
    if (row_kind(last) == RowKind::Correct || row_kind(last) == RowKind::Unreached ||
        row_reference(last).empty() || row_typed(last).empty())
        return;
    if (!is_strict_incomplete_prefix(row_typed(last), row_reference(last), language))
        return;

    std::vector<std::int32_t> members = {b};
    for (std::int32_t c = b + 1; c < static_cast<std::int32_t>(rows.size()); ++c) {
        if (owned.count(c) != 0)
            continue;
        const RowKind kind = row_kind(row_at(rows, c));
        if (kind == RowKind::Unreached)
            break;
        if (kind == RowKind::Omission)
            members.push_back(c);
    }
    append_group_unless_conflict(
        groups, owned,
        make_interpreter_group(MistakeGroupType::UnfinishedWord, std::move(members), 0.5, true));
}
