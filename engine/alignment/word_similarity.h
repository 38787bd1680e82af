#pragma once

#include <cstddef>
#include <string>

// The two word measures of the alignment, cached for the whole process (the
// same pairs recur across evaluations). TypingEngineCore reaches them through
// its char_diff members; InternedWordPairs asks each distinct pair once.

// Levenshtein distance in UTF-8 bytes.
int word_distance_cached(const std::string &a, const std::string &b);
// Whether two words are near enough to be the same word mistyped: equal, or
// both longer than two bytes with a matching-block ratio of at least 0.7.
bool word_fuzzy_match_cached(const std::string &a, const std::string &b);

// Each cache holds at most this many pairs and this many bytes of their words
// (about 26 MiB of entries and 16 MiB of words, so both stay under 90 MiB);
// a pair that would pass either bound empties the cache first. A 6,000-word
// evaluation stores well under a hundred thousand pairs.
inline constexpr std::size_t kWordPairCacheMaxPairs = 262144;
inline constexpr std::size_t kWordPairCacheMaxKeyBytes = 16 * 1024 * 1024;

// Sizes of the process-wide word-pair caches, for tests and diagnostics.
std::size_t word_similarity_distance_cache_size();
std::size_t word_similarity_fuzzy_cache_size();
// Bytes the distance cache holds for its words.
std::size_t word_similarity_distance_cache_key_bytes();
