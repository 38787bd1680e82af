#pragma once

#include <cstddef>

// Sizes of the process-wide word-pair caches, for tests and diagnostics.
std::size_t word_similarity_distance_cache_size();
std::size_t word_similarity_fuzzy_cache_size();
