#include "engine/interpreter/interpreter_detection_passes.h"

#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/word_forms.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace interpreter_words;

namespace interpreter_passes {

namespace {

const AlignmentRow &row_at(const AlignmentRows &rows, std::int32_t i)
{
    return rows[static_cast<std::size_t>(i)];
}

std::string &etype_at(AlignmentRows &rows, std::int32_t i)
{
    return std::get<2>(rows[static_cast<std::size_t>(i)]);
}

bool is_owned(const OwnedRows &owned, std::int32_t i)
{
    return owned.count(i) != 0;
}

// A spacing row whose reference word is the typed word with a leading space.
bool is_spacing_ghost(const AlignmentRow &row)
{
    const std::string &reference = row_reference(row);
    return row_kind(row) == RowKind::Spacing && reference.size() >= 2 && reference[0] == ' ' &&
           reference.compare(1, std::string::npos, row_typed(row)) == 0;
}

void collect_compact_words(const AlignmentRow &row, EvaluationLanguage language,
                           std::vector<std::string> &references, std::vector<std::string> &typed)
{
    if (!row_reference(row).empty())
        references.push_back(engine_text::interpreter_compact_form(row_reference(row), language));
    if (!row_typed(row).empty())
        typed.push_back(engine_text::interpreter_compact_form(row_typed(row), language));
}

// An omission row and an addition row side by side, neither owned.
struct SelectedPair
{
    std::int32_t omission_row = -1;
    std::int32_t addition_row = -1;
    std::string reference; // the omission row's reference word
    std::string typed;     // the addition row's typed word
};

bool select_pair(const AlignmentRows &rows, const OwnedRows &owned, std::int32_t i, SelectedPair *pair)
{
    if (is_owned(owned, i - 1) || is_owned(owned, i))
        return false;
    const AlignmentRow &previous = row_at(rows, i - 1);
    const AlignmentRow &current = row_at(rows, i);
    if (row_kind(previous) == RowKind::Omission && row_kind(current) == RowKind::Addition &&
        !row_reference(previous).empty() && !row_typed(current).empty()) {
        *pair = {i - 1, i, row_reference(previous), row_typed(current)};
        return true;
    }
    if (row_kind(previous) == RowKind::Addition && row_kind(current) == RowKind::Omission &&
        !row_typed(previous).empty() && !row_reference(current).empty()) {
        *pair = {i, i - 1, row_reference(current), row_typed(previous)};
        return true;
    }
    return false;
}

template <typename Body> void for_each_selected_pair(InterpreterWorkingState &state, Body body)
{
    for (std::int32_t i = 1; i < state.row_count(); ++i) {
        SelectedPair pair;
        if (select_pair(state.rows, state.owned, i, &pair))
            body(i, pair);
    }
}

} // namespace

void mark_rows_after_long_omission_runs(InterpreterWorkingState &state)
{
    const std::int32_t n = state.row_count();
    auto is_run_row = [&](std::int32_t i) { return row_kind(row_at(state.rows, i)) == RowKind::Omission; };
    auto is_correct_equal = [&](std::int32_t i) {
        const AlignmentRow &row = row_at(state.rows, i);
        return row_kind(row) == RowKind::Correct && row_is_equal(row);
    };

    std::int32_t p = 0;
    while (p < n) {
        std::int32_t run = 0;
        while (p + run < n && is_run_row(p + run))
            ++run;
        if (run <= 2) {
            ++p;
            continue;
        }
        for (std::int32_t j = p + run; j < n; ++j) {
            if (row_kind(row_at(state.rows, j)) == RowKind::Unreached)
                break;
            state.after_run[static_cast<std::size_t>(j)] = true;
            // Four clean rows in a row mean the alignment is back in step.
            if (j + 3 < n && is_correct_equal(j) && is_correct_equal(j + 1) && is_correct_equal(j + 2) &&
                is_correct_equal(j + 3))
                break;
        }
        p += run;
    }
}

void run_local_realignment_pass(InterpreterWorkingState &state)
{
    const auto is_pair = [](const AlignmentRow &row) {
        return !row_reference(row).empty() && !row_typed(row).empty() &&
               row_reference(row) != row_typed(row) && row_kind(row) != RowKind::Omission &&
               row_kind(row) != RowKind::Addition && row_kind(row) != RowKind::Unreached;
    };
    const auto is_extra = [](const AlignmentRow &row) {
        return row_reference(row).empty() && !row_typed(row).empty() && row_kind(row) == RowKind::Addition;
    };
    const auto is_missing = [](const AlignmentRow &row) {
        return !row_reference(row).empty() && row_typed(row).empty() && row_kind(row) == RowKind::Omission;
    };
    // The alignment marks the passage words after the last typed word
    // unreached, even the one the last typed word belongs to.
    const auto is_unreached = [](const AlignmentRow &row) {
        return !row_reference(row).empty() && row_typed(row).empty() && row_kind(row) == RowKind::Unreached;
    };
    const auto is_equal_row = [](const AlignmentRow &row) {
        return row_kind(row) == RowKind::Correct && row_is_equal(row);
    };
    // The passage word `word` left out on row `missing`, beyond a typed
    // neighbour on row `neighbour` (the row between it and a typed twin).
    const auto swapped_past = [&](std::int32_t neighbour, std::int32_t missing, const std::string &word) {
        if (missing < 0 || missing >= state.row_count() || is_owned(state.owned, neighbour) ||
            is_owned(state.owned, missing))
            return false;
        const AlignmentRow &between = row_at(state.rows, neighbour);
        return is_missing(row_at(state.rows, missing)) &&
               row_reference(row_at(state.rows, missing)) == word && !row_reference(between).empty() &&
               !row_typed(between).empty();
    };
    const auto set = [&](std::int32_t i, std::string reference, std::string typed, const char *etype) {
        state.rows[static_cast<std::size_t>(i)] = AlignmentRow{std::move(reference), std::move(typed), etype};
    };
    // One re-pairing can open the next ("and and runs away": "away" first,
    // then "runs"); a few rounds settle every case the patterns know.
    for (int round = 0; round < 4; ++round) {
        bool changed = false;
        for (std::int32_t i = 0; i + 1 < state.row_count(); ++i) {
            if (is_owned(state.owned, i) || is_owned(state.owned, i + 1))
                continue;
            const AlignmentRow first = row_at(state.rows, i);
            const AlignmentRow second = row_at(state.rows, i + 1);
            if (is_extra(first) && is_pair(second) && row_typed(first) == row_reference(second)) {
                // Typed "A B" for "A": A is correct, B is extra.
                set(i, row_reference(second), row_typed(first), "correct");
                set(i + 1, std::string(), row_typed(second), "addition_error");
            } else if (is_pair(first) && is_extra(second) && row_typed(second) == row_reference(first)) {
                // Typed "B A" for "A": B is extra, A is correct.
                set(i, std::string(), row_typed(first), "addition_error");
                set(i + 1, row_reference(first), row_typed(second), "correct");
            } else if (is_missing(first) && is_pair(second) && row_typed(second) == row_reference(first)) {
                // Typed "A" for "A B": A is correct, B is missing.
                set(i, row_reference(first), row_typed(second), "correct");
                set(i + 1, row_reference(second), std::string(), "omission_error");
            } else if (is_pair(first) &&
                       (is_missing(second) ||
                        (is_unreached(second) && i >= 2 && !is_owned(state.owned, i - 2) &&
                         is_extra(row_at(state.rows, i - 2)) &&
                         row_typed(row_at(state.rows, i - 2)) == row_reference(first))) &&
                       row_typed(first) == row_reference(second)) {
                // Typed "B" for "A B": A is missing, B is correct. B may be
                // the last typed word, on the unreached row after it, when A
                // was typed before its neighbour ("A Z B" for "Z A B").
                set(i, row_reference(first), std::string(), "omission_error");
                set(i + 1, row_reference(second), row_typed(first), "correct");
            } else if (is_pair(first) && is_missing(second)) {
                // Typed "B A" for "A C": B is extra, A is correct, C is missing
                // ("and and runs away" for "and runs far away"). Up to three
                // missing words may lie between.
                std::int32_t extra = i + 1;
                while (extra < state.row_count() && extra - i <= 3 && !is_owned(state.owned, extra) &&
                       is_missing(row_at(state.rows, extra)))
                    ++extra;
                if (extra >= state.row_count() || extra - i > 3 || is_owned(state.owned, extra) ||
                    !is_extra(row_at(state.rows, extra)) ||
                    row_typed(row_at(state.rows, extra)) != row_reference(first))
                    continue;
                const std::string typedFirst = row_typed(first);
                for (std::int32_t r = extra; r > i + 1; --r)
                    state.rows[static_cast<std::size_t>(r)] = row_at(state.rows, r - 1);
                set(i + 1, row_reference(first), row_reference(first), "correct");
                set(i, std::string(), typedFirst, "addition_error");
                i = extra;
                changed = true;
                continue;
            } else if (is_extra(first) && is_equal_row(second) && row_typed(first) == row_typed(second) &&
                       swapped_past(i + 2, i + 3, row_typed(first)) &&
                       !swapped_past(i - 1, i - 2, row_typed(first))) {
                // Typed "X X Y" for "X Y X": which typed X is the extra one
                // is the alignment's free choice; the second one is, so that
                // the swap of X and Y shows. (With X left out on both sides
                // the choice stays the alignment's.)
                std::swap(state.rows[static_cast<std::size_t>(i)],
                          state.rows[static_cast<std::size_t>(i + 1)]);
            } else if (is_equal_row(first) && is_extra(second) && row_typed(first) == row_typed(second) &&
                       swapped_past(i - 1, i - 2, row_typed(second)) &&
                       !swapped_past(i + 2, i + 3, row_typed(second))) {
                // Typed "Y X X" for "X Y X": the first typed X is the moved one.
                std::swap(state.rows[static_cast<std::size_t>(i)],
                          state.rows[static_cast<std::size_t>(i + 1)]);
            } else {
                continue;
            }
            changed = true;
            ++i;
        }
        if (!changed)
            break;
    }
}

void run_semantic_ghost_pass(InterpreterWorkingState &state)
{
    for (std::int32_t i = 0; i < state.row_count(); ++i) {
        const AlignmentRow &row = row_at(state.rows, i);
        if (row_reference(row).empty() || row_typed(row).empty())
            continue;
        // A ghost is a row the alignment labelled a mistake although the
        // typist typed the word as it stands: equal words, or words that
        // differ only in characters nobody sees. A difference of punctuation,
        // case or spacing is visible and stays with the policy: "rainfall,"
        // typed "rainfall" is a half mistake, and in Kruti Dev ",d" typed "d"
        // misses the letter the comma key types.
        const bool equal_spacing = row_kind(row) == RowKind::Spacing && row_is_equal(row);
        const bool label_ghost =
            row_is_semantic_label_ghost(row_etype(row), row_reference(row), row_typed(row), state.language) &&
            differs_only_invisibly(row_reference(row), row_typed(row));
        if (equal_spacing || label_ghost)
            append_group(state.groups, state.owned,
                         make_interpreter_group(MistakeGroupType::Ghost, {i}, 0.0, false));
    }
}

void run_spacing_equivalence_pass(InterpreterWorkingState &state)
{
    const std::int32_t n = state.row_count();
    for (std::int32_t j = 0; j < n; ++j) {
        const AlignmentRow &row = row_at(state.rows, j);
        if (is_owned(state.owned, j) || !state.after_run[static_cast<std::size_t>(j)] ||
            row_kind(row) != RowKind::Spacing || row_reference(row).empty() || row_typed(row).empty() ||
            row_reference(row) == row_typed(row) ||
            !semantic_equivalent(row_reference(row), row_typed(row), state.language))
            continue;

        std::int32_t start = 0;
        for (std::int32_t k = j - 1; k >= 0; --k) {
            if (row_is_correct_anchor(state.rows, k)) {
                start = k + 1;
                break;
            }
        }
        std::int32_t end = std::min(j + 6, n - 1);
        for (std::int32_t k = j + 1; k < n; ++k) {
            if (row_is_correct_anchor(state.rows, k)) {
                end = k - 1;
                break;
            }
        }

        std::vector<std::string> references;
        std::vector<std::string> typed;
        for (std::int32_t k = start; k <= end; ++k)
            collect_compact_words(row_at(state.rows, k), state.language, references, typed);
        if (!references.empty() && references == typed)
            append_group(state.groups, state.owned,
                         make_interpreter_group(MistakeGroupType::SpacingEquivalence, {j}, 0.0, false));
    }
}

void run_alignment_shift_pass(InterpreterWorkingState &state)
{
    const std::int32_t n = state.row_count();
    std::int32_t z = -1;
    for (std::int32_t a = 0; a < n; ++a) {
        const AlignmentRow &row = row_at(state.rows, a);
        if (!row_is_equal(row) || row_kind(row) == RowKind::Unreached)
            continue;
        if (z < 0 || a - z == 1) {
            z = a;
            continue;
        }

        std::vector<std::string> references;
        std::vector<std::string> typed;
        bool any_shift_error = false;
        bool any_omission_or_addition = false;
        for (std::int32_t r = z + 1; r < a; ++r) {
            const AlignmentRow &gap_row = row_at(state.rows, r);
            if (row_kind(gap_row) == RowKind::Unreached)
                break;
            collect_compact_words(gap_row, state.language, references, typed);
            if (row_kind(gap_row) == RowKind::Omission || row_kind(gap_row) == RowKind::Addition)
                any_omission_or_addition = true;
            if (is_spacing_ghost(gap_row))
                etype_at(state.rows, r) = "correct";
            else if (row_is_alignment_shift_error(row_etype(gap_row), row_reference(gap_row),
                                                  row_typed(gap_row), state.language))
                any_shift_error = true;
        }

        // Compact forms drop spaces, so a gap of spacing rows alone always
        // reads the same on both sides: a missing or extra space is a real
        // (half) error, not a slip of the alignment. Only a gap where the
        // alignment left a word out or put one in can be a shift.
        if (any_shift_error && any_omission_or_addition && references == typed) {
            std::vector<std::int32_t> members;
            for (std::int32_t r = z + 1; r < a; ++r) {
                if (is_owned(state.owned, r))
                    continue;
                const AlignmentRow &gap_row = row_at(state.rows, r);
                if (row_kind(gap_row) == RowKind::Unreached)
                    break;
                if (row_kind(gap_row) == RowKind::Correct)
                    continue;
                if (is_spacing_ghost(gap_row)) {
                    etype_at(state.rows, r) = "correct";
                    continue;
                }
                if (row_is_alignment_shift_error(row_etype(gap_row), row_reference(gap_row),
                                                 row_typed(gap_row), state.language))
                    members.push_back(r);
            }
            if (!members.empty())
                append_group_unless_conflict(
                    state.groups, state.owned,
                    make_interpreter_group(MistakeGroupType::AlignmentShift, std::move(members), 0.0, false));
        }
        z = a;
    }
}

void run_dropped_first_char_pass(InterpreterWorkingState &state)
{
    for_each_selected_pair(state, [&](std::int32_t, const SelectedPair &pair) {
        if (!is_dropped_first_char_match(pair.reference, pair.typed, state.language))
            return;
        append_group_unless_conflict(state.groups, state.owned,
                                     make_interpreter_group(MistakeGroupType::DroppedFirstChar,
                                                            {pair.omission_row, pair.addition_row}, 0.5,
                                                            false, -1, pair.omission_row, pair.addition_row));
    });
}

// "next week." typed "week next.": the words swapped, the phrase's closing
// mark stayed at its end. True when `moved` is `word` plus a closing mark of
// the language (in Kruti Dev the danda; its . and ? are letters) that
// `neighbour` (the passage word) ends with and `typedNeighbour` lacks. A word
// beside itself ("so so.") swapped so reads as the passage does: no swap.
bool swapped_with_closing_mark(const std::string &word, const std::string &moved,
                               const std::string &neighbour, const std::string &typedNeighbour,
                               EvaluationLanguage language, bool slipAllowed)
{
    if (moved.size() <= word.size() || moved.compare(0, word.size(), word) != 0)
        return false;
    const std::string mark = moved.substr(word.size());
    for (const char c : mark) {
        if (!is_closing_mark_byte(static_cast<unsigned char>(c), neighbour, language))
            return false;
    }
    if (neighbour.size() <= mark.size() ||
        neighbour.compare(neighbour.size() - mark.size(), mark.size(), mark) != 0)
        return false;
    const std::string bare = neighbour.substr(0, neighbour.size() - mark.size());
    if (bare == word)
        return false;
    return bare == typedNeighbour || (slipAllowed && !typedNeighbour.empty() &&
                                      ScoringPolicy::is_half_penalty_tier(
                                          ScoringPolicy::classify_pair(bare, typedNeighbour, language)));
}

namespace {

using Tier = ScoringPolicy::PairPenaltyTier;

bool is_slip_of(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    return !reference.empty() && !typed.empty() &&
           ScoringPolicy::is_half_penalty_tier(ScoringPolicy::classify_pair(reference, typed, language));
}

// "far more" typed "mroe far": the words crossed and one of them misspelt.
// True when one crossed pair is exact and the other a slip the scoring
// policy grades a half, and the rows read straight cost a full mistake: the
// swap is then one transposition plus the slip, charged on the rows named
// by *referenceRow (the passage word) and *typedRow (its misspelt form).
bool crossed_with_slip(const AlignmentRow &first, const AlignmentRow &second, std::int32_t i,
                       EvaluationLanguage language, std::int32_t *referenceRow, std::int32_t *typedRow)
{
    const std::string &reference1 = row_reference(first);
    const std::string &reference2 = row_reference(second);
    const std::string &typed1 = row_typed(first);
    const std::string &typed2 = row_typed(second);
    if (typed1.empty() || typed2.empty() || reference1 == reference2 || typed1 == typed2)
        return false;
    if (ScoringPolicy::classify_pair(reference1, typed1, language) != Tier::Full &&
        ScoringPolicy::classify_pair(reference2, typed2, language) != Tier::Full)
        return false;
    if (typed1 == reference2 && is_slip_of(reference1, typed2, language)) {
        *referenceRow = i;
        *typedRow = i + 1;
        return true;
    }
    if (typed2 == reference1 && is_slip_of(reference2, typed1, language)) {
        *referenceRow = i + 1;
        *typedRow = i;
        return true;
    }
    // The phrase's closing mark stayed at its end: "next week." typed
    // "waek next.", the slip read without the mark (an exact swap of this
    // shape was taken before this test).
    if (swapped_with_closing_mark(reference1, typed2, reference2, typed1, language, true)) {
        *referenceRow = i + 1;
        *typedRow = i;
        return true;
    }
    return false;
}

} // namespace

void run_word_transposition_pass(InterpreterWorkingState &state)
{
    const std::int32_t n = state.row_count();
    const auto free = [&](std::int32_t i) { return !is_owned(state.owned, i); };
    for (std::int32_t i = 0; i + 1 < n; ++i) {
        const AlignmentRow &first = row_at(state.rows, i);
        const AlignmentRow &second = row_at(state.rows, i + 1);
        // Crossed: "far"/"more" then "more"/"far", or with the phrase's
        // closing mark kept at its end: "fd;k"/"x;k" then "x;kA"/"fd;kA".
        if (free(i) && free(i + 1) && !row_reference(first).empty() && !row_reference(second).empty() &&
            row_reference(first) != row_reference(second) &&
            ((row_typed(first) == row_reference(second) && row_typed(second) == row_reference(first)) ||
             swapped_with_closing_mark(row_reference(first), row_typed(second), row_reference(second),
                                       row_typed(first), state.language, false))) {
            append_group(state.groups, state.owned,
                         make_interpreter_group(MistakeGroupType::WordTransposition, {i, i + 1}, 0.5, false));
            ++i;
            continue;
        }
        std::int32_t slipReference = -1;
        std::int32_t slipTyped = -1;
        if (free(i) && free(i + 1) && !row_reference(first).empty() && !row_reference(second).empty() &&
            crossed_with_slip(first, second, i, state.language, &slipReference, &slipTyped)) {
            append_group(state.groups, state.owned,
                         make_interpreter_group(MistakeGroupType::WordTransposition, {i, i + 1}, 0.5, false,
                                                -1, slipReference, slipTyped));
            ++i;
            continue;
        }
        // The neighbour in between may be misspelt: it keeps its own charge.
        if (i + 2 >= n || !free(i) || !free(i + 2) || row_reference(second).empty() ||
            row_typed(second).empty())
            continue;
        const AlignmentRow &third = row_at(state.rows, i + 2);
        const bool omittedThenTyped = row_kind(first) == RowKind::Omission && row_typed(first).empty() &&
                                      row_kind(third) == RowKind::Addition && row_reference(third).empty() &&
                                      row_typed(third) == row_reference(first);
        const bool typedThenOmitted = row_kind(first) == RowKind::Addition && row_reference(first).empty() &&
                                      row_kind(third) == RowKind::Omission && row_typed(third).empty() &&
                                      row_typed(first) == row_reference(third);
        // The swap moved the closing mark with the last word: one mistake,
        // the neighbour's row included; a slip of the neighbour is charged
        // as well, on its own row.
        if (row_kind(first) == RowKind::Omission && row_typed(first).empty() &&
            row_kind(third) == RowKind::Addition && row_reference(third).empty() && free(i + 1) &&
            swapped_with_closing_mark(row_reference(first), row_typed(third), row_reference(second),
                                      row_typed(second), state.language, true)) {
            const bool slip =
                !swapped_with_closing_mark(row_reference(first), row_typed(third), row_reference(second),
                                           row_typed(second), state.language, false);
            append_group(state.groups, state.owned,
                         slip ? make_interpreter_group(MistakeGroupType::WordTransposition, {i, i + 1, i + 2},
                                                       0.5, false, -1, i + 1, i + 1)
                              : make_interpreter_group(MistakeGroupType::WordTransposition, {i, i + 1, i + 2},
                                                       0.5, false));
            i += 2;
            continue;
        }
        if ((omittedThenTyped || typedThenOmitted) && row_reference(second) != row_typed(first) &&
            row_reference(second) != row_typed(third)) {
            append_group(state.groups, state.owned,
                         make_interpreter_group(MistakeGroupType::WordTransposition, {i, i + 2}, 0.5, false));
            i += 2;
            continue;
        }
        // The moved word misspelt, its neighbour typed right: the neighbour
        // joins the group, as the transposition's word typed out of place.
        const std::int32_t moved = row_kind(first) == RowKind::Omission ? i + 2 : i;
        const std::int32_t passage = moved == i ? i + 2 : i;
        const bool omittedAndAdded =
            (row_kind(first) == RowKind::Omission && row_kind(third) == RowKind::Addition) ||
            (row_kind(first) == RowKind::Addition && row_kind(third) == RowKind::Omission);
        if (omittedAndAdded && free(i + 1) && row_is_equal(second) &&
            row_typed(row_at(state.rows, passage)).empty() &&
            row_reference(row_at(state.rows, moved)).empty() &&
            is_slip_of(row_reference(row_at(state.rows, passage)), row_typed(row_at(state.rows, moved)),
                       state.language) &&
            row_reference(second) != row_typed(row_at(state.rows, moved))) {
            append_group(state.groups, state.owned,
                         make_interpreter_group(MistakeGroupType::WordTransposition, {i, i + 1, i + 2}, 0.5,
                                                false, -1, passage, moved));
            i += 2;
        }
    }
}

namespace {

const char kDanda[] = "\xE0\xA5\xA4";       // U+0964
const char kDoubleDanda[] = "\xE0\xA5\xA5"; // U+0965
constexpr std::size_t kDandaBytes = 3;

bool ends_with_danda_at(const std::string &word, std::size_t end)
{
    return end >= kDandaBytes && (word.compare(end - kDandaBytes, kDandaBytes, kDanda) == 0 ||
                                  word.compare(end - kDandaBytes, kDandaBytes, kDoubleDanda) == 0);
}

bool starts_with_danda_at(const std::string &word, std::size_t begin)
{
    return begin + kDandaBytes <= word.size() && (word.compare(begin, kDandaBytes, kDanda) == 0 ||
                                                  word.compare(begin, kDandaBytes, kDoubleDanda) == 0);
}

bool is_ascii_edge_mark(char c)
{
    return std::string(".,;:!?'\"()").find(c) != std::string::npos;
}

// The word without the marks at its edges; `danda` tells whether one of them
// was a danda.
std::string without_edge_marks(const std::string &word, bool *danda)
{
    std::size_t begin = 0;
    std::size_t end = word.size();
    while (begin < end) {
        if (starts_with_danda_at(word, begin)) {
            begin += kDandaBytes;
            *danda = true;
        } else if (is_ascii_edge_mark(word[begin])) {
            ++begin;
        } else {
            break;
        }
    }
    while (end > begin) {
        if (ends_with_danda_at(word, end)) {
            end -= kDandaBytes;
            *danda = true;
        } else if (is_ascii_edge_mark(word[end - 1])) {
            --end;
        } else {
            break;
        }
    }
    return word.substr(begin, end - begin);
}

} // namespace

void run_edge_punctuation_pass(InterpreterWorkingState &state)
{
    for (std::int32_t i = 0; i < state.row_count(); ++i) {
        const AlignmentRow &row = row_at(state.rows, i);
        const std::string &reference = row_reference(row);
        const std::string &typed = row_typed(row);
        if (is_owned(state.owned, i) || reference.empty() || typed.empty() || reference == typed)
            continue;
        // Only a mark the policy takes for a letter: a danda in either word
        // (in Kruti Dev the ASCII marks are letters, and the policy grades
        // them), or the hyphens that join a word's parts, typed as spaces or
        // left out, or typed for the spaces between words (hyphen_slip),
        // one of its parts typed otherwise too or not (what that part costs is
        // charged beside it).
        bool danda = false;
        const std::string bareReference = without_edge_marks(reference, &danda);
        const std::string bareTyped = without_edge_marks(typed, &danda);
        const bool dandaSlip = danda && !bareReference.empty() && bareReference == bareTyped;
        if (!ScoringPolicy::is_part_slip(reference, typed, state.language) &&
            ((!dandaSlip && !engine_text::hyphen_slip(reference, typed, state.language)) ||
             ScoringPolicy::classify_pair(reference, typed, state.language) !=
                 ScoringPolicy::PairPenaltyTier::Full))
            continue;
        append_group(state.groups, state.owned,
                     make_interpreter_group(MistakeGroupType::EdgePunctuation, {i}, 0.5, false));
    }
}

void run_adjacent_transposition_pass(InterpreterWorkingState &state)
{
    for_each_selected_pair(state, [&](std::int32_t i, const SelectedPair &pair) {
        if (!is_adjacent_transposition(pair.reference, pair.typed, state.language))
            return;
        append_group_unless_conflict(
            state.groups, state.owned,
            make_interpreter_group(MistakeGroupType::SideBySidePair, {i - 1, i}, 0.5, false));
    });
}

void detect_hindi_join_split(const AlignmentRows &rows, LogicalMistakeGroups &groups, OwnedRows &owned,
                             EvaluationLanguage language)
{
    const std::int32_t n = static_cast<std::int32_t>(rows.size());
    for (std::int32_t i = 1; i < n; ++i) {
        if (is_owned(owned, i - 1) || is_owned(owned, i))
            continue;
        const AlignmentRow &previous = row_at(rows, i - 1);
        const AlignmentRow &current = row_at(rows, i);
        const bool previous_omission = row_kind(previous) == RowKind::Omission;
        const bool previous_addition = row_kind(previous) == RowKind::Addition;
        const bool current_omission = row_kind(current) == RowKind::Omission;
        const bool current_addition = row_kind(current) == RowKind::Addition;

        std::string reference;
        std::string typed;
        if (previous_omission && current_addition && !row_reference(previous).empty() &&
            !row_typed(current).empty()) {
            reference = row_reference(previous) + row_reference(current);
            typed = row_typed(current);
        } else if (previous_addition && current_omission && !row_typed(previous).empty() &&
                   !row_reference(current).empty()) {
            reference = row_reference(current);
            typed = row_typed(previous) + row_typed(current);
        } else if ((previous_omission && current_addition) || (previous_addition && current_omission)) {
            reference = row_reference(previous) + row_reference(current);
            typed = row_typed(previous) + row_typed(current);
            if (reference.empty() || typed.empty())
                continue;
        } else {
            continue;
        }

        if (is_adjacent_transposition(reference, typed, language))
            continue; // a transposition, not a join or split
        if (engine_text::interpreter_compact_form(reference, language) ==
            engine_text::interpreter_compact_form(typed, language))
            append_group_unless_conflict(
                groups, owned,
                make_interpreter_group(MistakeGroupType::SideBySidePair, {i - 1, i}, 0.5, false));
    }
}

void run_fallback_pair_pass(InterpreterWorkingState &state)
{
    for_each_selected_pair(state, [&](std::int32_t i, const SelectedPair &pair) {
        const bool equivalent =
            semantic_equivalent(pair.reference, pair.typed, state.language) &&
            has_internal_whitespace(pair.reference) == has_internal_whitespace(pair.typed);
        if (equivalent || is_dropped_first_char_match(pair.reference, pair.typed, state.language))
            return;
        append_group_unless_conflict(
            state.groups, state.owned,
            make_interpreter_group(MistakeGroupType::SideBySidePair, {i - 1, i}, 1.0, false));
    });
}

} // namespace interpreter_passes
