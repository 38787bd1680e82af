#pragma once

#include "engine/records/alignment_row.h"
#include "engine/text/utf8_text.h"

#include <cstdint>
#include <string>
#include <vector>

// Word tests shared by the passes of the mistake interpreter. All of them work
// on UTF-8 byte strings and are pure.
namespace interpreter_words {

// Edge punctuation stripped, whitespace and zero-width characters dropped,
// A-Z lower-cased; every other byte kept.
std::string normalize_semantic_compact(const std::string &word);

// Both words non-empty and their compact forms equal (also when both forms
// are empty).
bool semantic_equivalent(const std::string &a, const std::string &b);

// The word holds a whitespace character anywhere (zero-width ones do not count).
bool has_internal_whitespace(const std::string &word);

bool is_ascii_case_only_difference(const std::string &a, const std::string &b);

// b is a with its first byte dropped (on compact forms).
bool is_dropped_first_char_match(const std::string &a, const std::string &b);

// a is an unfinished b (on compact forms).
bool is_strict_incomplete_prefix(const std::string &a, const std::string &b);

using engine_text::utf8_codepoints;

// One swap of neighbouring code points of a's compact form gives b's.
bool is_adjacent_transposition(const std::string &a, const std::string &b);

// Byte edit distance of the strings as given.
int levenshtein_distance_compact(const std::string &a, const std::string &b);

bool etype_is(const std::string &etype, const char *word);

bool row_is_semantic_label_ghost(const std::string &etype, const std::string &reference,
                                 const std::string &typed);

bool row_is_alignment_shift_error(const std::string &etype, const std::string &reference,
                                  const std::string &typed);

// Row i exists, is labelled exactly "correct" and its two words are byte-equal
// and non-empty.
bool row_is_correct_anchor(const AlignmentRows &rows, std::int32_t i);

// The reference word is non-empty and byte-equal to the typed word.
bool row_is_equal(const AlignmentRow &row);

} // namespace interpreter_words
