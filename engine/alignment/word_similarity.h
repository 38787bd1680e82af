#pragma once

#include <string>

// The two word measures of the alignment. Each is worked out afresh at every
// ask: the DP keeps the answers of each distinct word pair for one evaluation
// (InternedWordPairs), and a cache kept across evaluations cost more to look
// up and fill (a lock, a hash of both words, a copy of their bytes) than the
// measures it saved, even for a passage evaluated again. TypingEngineCore
// reaches them through its char_diff members.

// Levenshtein distance in UTF-8 bytes.
int word_distance(const std::string &a, const std::string &b);
// Whether two words are near enough to be the same word mistyped: equal, or
// both longer than two bytes with a matching-block ratio of at least 0.7.
bool word_fuzzy_match(const std::string &a, const std::string &b);
