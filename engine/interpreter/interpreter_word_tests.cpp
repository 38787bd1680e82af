/*
 * Decides whether a reference word and a typed word count as the same or nearly the same, and
 * whether an alignment row is a harmless label, a slip or an anchor. The looser word tests compare
 * compact forms, while the anchor and repeated-word tests compare raw bytes. Row tests build on
 * the word tests: a ghost check feeds the shift check, and the anchor check feeds the repeat
 * checks. No state is kept between calls, so they may run in any order.
 */
#include "engine/interpreter/interpreter_word_tests.h"
#include "engine/scoring/scoring_policy.h"
#include "engine/text/adjacent_transposition.h"
#include "engine/text/utf8_text.h"
#include "engine/text/whitespace.h"

#include "engine/interpreter/interpreter_working_state.h"

#include <algorithm>
#include <cstddef>

namespace interpreter_words {

bool semantic_equivalent(const std::string &a, const std::string &b, EvaluationLanguage language)
{
    // An omission or addition row has one empty side; without this guard it could equal a word
    // whose compact form is empty.
    if (a.empty() || b.empty())
        return false;
    return engine_text::interpreter_compact_form(a, language) ==
           engine_text::interpreter_compact_form(b, language);
}

bool has_internal_whitespace(const std::string &word)
{
    std::size_t pos = 0;
    while (pos < word.size()) {
        if (engine_text::interpreter_space_length_at(word, pos, word.size()) != 0)
            return true;
        const std::size_t zw = engine_text::zero_width_length_at(word, pos, word.size());
        // A zero-width character is stepped over whole, so none of its bytes is tested as the
        // start of a space.
        pos += zw != 0 ? zw : 1;
    }
    return false;
}

bool is_ascii_case_only_difference(const std::string &a, const std::string &b, EvaluationLanguage language)
{
    // Changing ASCII case keeps the byte count, so unequal sizes rule the pair out early.
    // Identical words are refused too: "The" and "the" pass, "the" and "the" do not.
    if (a.empty() || a.size() != b.size() || a == b || !folds_ascii_case(a, language) ||
        !folds_ascii_case(b, language))
        return false;
    return engine_text::ascii_lower(a) == engine_text::ascii_lower(b);
}

bool is_dropped_first_char_match(const std::string &a, const std::string &b, EvaluationLanguage language)
{
    const std::string ca = engine_text::interpreter_compact_form(a, language);
    const std::string cb = engine_text::interpreter_compact_form(b, language);
    // With one byte in ca nothing would remain after the drop. The order of arguments matters:
    // "hello" then "ello" matches at offset 1, the reverse does not.
    if (ca.size() < 2 || cb.empty())
        return false;
    return ca.compare(1, std::string::npos, cb) == 0;
}

bool is_strict_incomplete_prefix(const std::string &a, const std::string &b, EvaluationLanguage language)
{
    return engine_text::is_cut_off(engine_text::interpreter_compact_form(a, language),
                                   engine_text::interpreter_compact_form(b, language));
}

bool is_adjacent_transposition(const std::string &a, const std::string &b, EvaluationLanguage language)
{
    return engine_text::is_code_point_transposition(engine_text::interpreter_compact_form(a, language),
                                                    engine_text::interpreter_compact_form(b, language));
}

bool differs_only_invisibly(const std::string &a, const std::string &b)
{
    const auto visible = [](const std::string &word) {
        std::string out;
        out.reserve(word.size());
        std::size_t pos = 0;
        while (pos < word.size()) {
            const std::size_t zw = engine_text::zero_width_length_at(word, pos, word.size());
            if (zw != 0) {
                pos += zw;
                continue;
            }
            out.push_back(word[pos]);
            ++pos;
        }
        return out;
    };
    return visible(a) == visible(b);
}

bool row_is_semantic_label_ghost(const std::string &etype, const std::string &reference,
                                 const std::string &typed, EvaluationLanguage language)
{
    if (reference.empty() || typed.empty())
        return false;
    const RowKind kind = row_kind_of_etype(etype);
    if (reference.size() == typed.size()) {
        // Tested before the compact forms, so "The" typed "the" stays a mistake under any label,
        // however compaction treats case.
        if (reference != typed && is_ascii_case_only_difference(reference, typed, language))
            return false; // a real capitalisation difference
        if (kind == RowKind::Capitalization)
            return reference == typed;
    } else if (kind == RowKind::Capitalization) {
        // Words of different length cannot differ by ASCII case alone, so this label is never a
        // ghost here.
        return false;
    }
    if (kind != RowKind::Substitution && kind != RowKind::Spelling)
        return false;
    return semantic_equivalent(reference, typed, language);
}

bool row_is_alignment_shift_error(const std::string &etype, const std::string &reference,
                                  const std::string &typed, EvaluationLanguage language)
{
    const RowKind kind = row_kind_of_etype(etype);
    // These kinds count by label alone; the words are read only for the remaining kinds.
    if (kind == RowKind::Addition || kind == RowKind::Omission || kind == RowKind::Spacing)
        return true;
    return row_is_semantic_label_ghost(etype, reference, typed, language);
}

bool row_is_equal(const AlignmentRow &row)
{
    return !row_reference(row).empty() && row_reference(row) == row_typed(row);
}

bool row_is_correct_anchor(const AlignmentRows &rows, std::int32_t i)
{
    // Out-of-range indexes give false, so callers may probe a neighbour without checking bounds
    // first.
    if (i < 0 || static_cast<std::size_t>(i) >= rows.size())
        return false;
    const AlignmentRow &row = rows[static_cast<std::size_t>(i)];
    return row_kind(row) == RowKind::Correct && row_is_equal(row);
}

bool word_typed_right_between(const AlignmentRows &rows, std::int32_t a, std::int32_t b)
{
    // Both ends are excluded: a = 5 and b = 2 examine rows 3 and 4, and neighbouring rows examine
    // none.
    for (std::int32_t i = std::min(a, b) + 1; i < std::max(a, b); ++i) {
        if (row_is_correct_anchor(rows, i))
            return true;
    }
    return false;
}

bool is_retry_of(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    // The scoring policy is asked only when the compact forms differ and both words are present;
    // an empty side gives false.
    return semantic_equivalent(reference, typed, language) ||
           (!reference.empty() && !typed.empty() &&
            ScoringPolicy::classify_pair(reference, typed, language) != ScoringPolicy::PairPenaltyTier::Full);
}

bool row_types_previous_word_again(const AlignmentRows &rows, std::int32_t i)
{
    if (i < 1 || static_cast<std::size_t>(i) >= rows.size() || !row_is_correct_anchor(rows, i - 1))
        return false;
    const std::string &typed = row_typed(rows[static_cast<std::size_t>(i)]);
    // The reference side is ignored here: after a correct "the", a typed "the" counts whether
    // paired with "cat" or with nothing.
    return !typed.empty() && typed == row_typed(rows[static_cast<std::size_t>(i) - 1]);
}

bool row_repeats_previous_word(const AlignmentRows &rows, std::int32_t i)
{
    // The empty reference narrows this to added words, so the "the" paired with "cat" is left out.
    return row_types_previous_word_again(rows, i) && row_reference(rows[static_cast<std::size_t>(i)]).empty();
}

} // namespace interpreter_words
