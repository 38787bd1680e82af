#include "engine/word_similarity.h"
#include "engine/typing_engine_core.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct MatchBlock
{
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t size = 0;
};

// Ordered: (a, b) and (b, a) are different keys.
struct PairKey
{
    std::string first;
    std::string second;

    bool operator==(const PairKey &other) const { return first == other.first && second == other.second; }
};

struct PairKeyHash
{
    std::size_t operator()(const PairKey &key) const
    {
        const std::uint64_t h1 = std::hash<std::string>{}(key.first);
        const std::uint64_t h2 = std::hash<std::string>{}(key.second);
        return static_cast<std::size_t>(h1 ^ (h2 + 0x9e3779b97f4a7c15ULL + (h1 << 6) + (h1 >> 2)));
    }
};

// The caches live for the whole process so that a pair met again, in a later
// cell or a later evaluation of the same passage, costs nothing. The mutex
// keeps two evaluations in one process (tests, benchmarks) from corrupting them.
template <typename Value> struct PairCache
{
    std::mutex mutex;
    std::unordered_map<PairKey, Value, PairKeyHash> map;
};

PairCache<int> &distanceCache()
{
    static PairCache<int> cache;
    return cache;
}

PairCache<bool> &fuzzyCache()
{
    static PairCache<bool> cache;
    return cache;
}

int levenshteinBytes(const std::string &a, const std::string &b)
{
    const std::size_t lb = b.size();
    std::vector<int> previous(lb + 1);
    std::vector<int> current(lb + 1);
    for (std::size_t j = 0; j <= lb; ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= lb; ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[lb];
}

// Longest common run of a[alo, ahi) and b[blo, bhi); among runs of the same
// length the earliest start in a, then in b, wins. Runs are tracked by their
// end: for a fixed length the earliest end is the earliest start.
MatchBlock longestMatch(const std::string &a, int alo, int ahi, const std::string &b, int blo, int bhi)
{
    MatchBlock best{alo, blo, 0};
    const int width = bhi - blo;
    std::vector<int> previous(static_cast<std::size_t>(width) + 1, 0);
    std::vector<int> current(static_cast<std::size_t>(width) + 1, 0);
    for (int i = alo; i < ahi; ++i) {
        for (int j = blo; j < bhi; ++j) {
            const std::size_t col = static_cast<std::size_t>(j - blo) + 1;
            if (a[static_cast<std::size_t>(i)] == b[static_cast<std::size_t>(j)]) {
                const int run = previous[col - 1] + 1;
                current[col] = run;
                if (run > best.size)
                    best = MatchBlock{i - run + 1, j - run + 1, run};
            } else {
                current[col] = 0;
            }
        }
        std::swap(previous, current);
    }
    return best;
}

// Ratcliff-Obershelp decomposition over bytes, without junk heuristics;
// blocks come out in increasing order.
void matching_blocks_recursive(const std::string &a, int alo, int ahi, const std::string &b, int blo, int bhi,
                               std::vector<MatchBlock> &out)
{
    while (alo < ahi && blo < bhi) {
        const MatchBlock m = longestMatch(a, alo, ahi, b, blo, bhi);
        if (m.size == 0)
            return;
        if (blo < m.b && alo < m.a)
            matching_blocks_recursive(a, alo, m.a, b, blo, m.b, out);
        out.push_back(m);
        alo = m.a + m.size;
        blo = m.b + m.size;
    }
}

bool computeFuzzyMatch(const std::string &a, const std::string &b)
{
    const double total = static_cast<double>(a.size() + b.size());
    // The matched bytes cannot exceed the shorter word: a cheap refusal that
    // gives the same verdict as the full decomposition.
    if (2.0 * static_cast<double>(std::min(a.size(), b.size())) / total < 0.7)
        return false;
    std::vector<MatchBlock> blocks;
    matching_blocks_recursive(a, 0, static_cast<int>(a.size()), b, 0, static_cast<int>(b.size()), blocks);
    std::int64_t matched = 0;
    for (const MatchBlock &block : blocks)
        matched += block.size;
    return 2.0 * static_cast<double>(matched) / total >= 0.7;
}

} // namespace

int TypingEngineCore::char_diff(const std::string &a, const std::string &b) const
{
    return _char_diff_impl_cached(a, b);
}

int TypingEngineCore::_char_diff_impl_cached(const std::string &a, const std::string &b)
{
    if (a == b)
        return 0;
    PairCache<int> &cache = distanceCache();
    PairKey key{a, b};
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.map.find(key);
        if (found != cache.map.end())
            return found->second;
    }
    // Computed outside the lock; a second thread computing the same pair
    // stores the same value.
    const int distance = levenshteinBytes(a, b);
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.map.emplace(std::move(key), distance);
    return distance;
}

bool TypingEngineCore::_is_fuzzy_match_cached(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    if (std::min(a.size(), b.size()) <= 2)
        return false;
    PairCache<bool> &cache = fuzzyCache();
    PairKey key{a, b};
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.map.find(key);
        if (found != cache.map.end())
            return found->second;
    }
    const bool match = computeFuzzyMatch(a, b);
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.map.emplace(std::move(key), match);
    return match;
}

std::size_t word_similarity_distance_cache_size()
{
    PairCache<int> &cache = distanceCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.map.size();
}

std::size_t word_similarity_fuzzy_cache_size()
{
    PairCache<bool> &cache = fuzzyCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.map.size();
}
