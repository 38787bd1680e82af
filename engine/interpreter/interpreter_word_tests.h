#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/row_kind.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/utf8_text.h"
#include "engine/text/word_forms.h"

#include <cstdint>
#include <string>
#include <vector>

// Word tests shared by the passes of the mistake interpreter. All of them work
// on UTF-8 byte strings and are pure. Every same-word test of the interpreter
// reads words through engine_text::interpreter_compact_form, in the language
// of the passage.
namespace interpreter_words {

// Both words non-empty and their compact forms equal (also when both forms
// are empty).
bool semantic_equivalent(const std::string &a, const std::string &b, EvaluationLanguage language);

// The word holds a whitespace character anywhere (zero-width ones do not count).
bool has_internal_whitespace(const std::string &word);

// The words differ only in the case of ASCII letters, in a language where
// case is no letter of its own (not in Kruti Dev: "gS" and "gs" are है and हे).
bool is_ascii_case_only_difference(const std::string &a, const std::string &b, EvaluationLanguage language);

// b is a with its first byte dropped (on compact forms).
bool is_dropped_first_char_match(const std::string &a, const std::string &b, EvaluationLanguage language);

// a is an unfinished b (on compact forms).
bool is_strict_incomplete_prefix(const std::string &a, const std::string &b, EvaluationLanguage language);

using engine_text::utf8_codepoints;

// One swap of neighbouring code points of a's compact form gives b's.
bool is_adjacent_transposition(const std::string &a, const std::string &b, EvaluationLanguage language);

// True when the words are the same once zero-width characters are dropped:
// the typist cannot see, and the examiner does not charge, such a difference.
// Punctuation, case and spaces are visible and stay.
bool differs_only_invisibly(const std::string &a, const std::string &b);

bool row_is_semantic_label_ghost(const std::string &etype, const std::string &reference,
                                 const std::string &typed, EvaluationLanguage language);

bool row_is_alignment_shift_error(const std::string &etype, const std::string &reference,
                                  const std::string &typed, EvaluationLanguage language);

// Row i exists, is labelled exactly "correct" and its two words are byte-equal
// and non-empty.
bool row_is_correct_anchor(const AlignmentRows &rows, std::int32_t i);
// Row i holds again the word the correct row before it typed: a word typed
// twice (whatever passage word the alignment paired it with).
bool row_types_previous_word_again(const AlignmentRows &rows, std::int32_t i);
// Row i adds the word the correct row before it typed: a word typed twice,
// a mistake of its own, not a word typed for one left out nearby.
bool row_repeats_previous_word(const AlignmentRows &rows, std::int32_t i);

// The reference word is non-empty and byte-equal to the typed word.
bool row_is_equal(const AlignmentRow &row);

// A row strictly between rows a and b (either order) holds a word typed right
// (a correct anchor): the slips on either side of it are two.
bool word_typed_right_between(const AlignmentRows &rows, std::int32_t a, std::int32_t b);

// The typed word is the reference word typed again: the same word, or the
// word with a one-letter slip (a pair the scoring policy grades as a half
// mistake or none). Only such a word, typed after a word typed right, may be
// taken for a word left out before it: any other is a word added.
bool is_retry_of(const std::string &reference, const std::string &typed, EvaluationLanguage language);

} // namespace interpreter_words
