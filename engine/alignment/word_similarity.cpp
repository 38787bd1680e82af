#include "engine/alignment/word_similarity.h"
#include "engine/text/unit_edit_distance.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct MatchBlock
{
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t size = 0;
};

// Ordered: (a, b) and (b, a) are different keys. A key views its two words:
// a key being looked up views the caller's words, a stored key its own copy
// in the cache's byte store. The hash is computed once, with the key.
struct PairKey
{
    PairKey(std::string_view a, std::string_view b) : first(a), second(b)
    {
        const std::uint64_t h1 = std::hash<std::string_view>{}(first);
        const std::uint64_t h2 = std::hash<std::string_view>{}(second);
        hash = static_cast<std::size_t>(h1 ^ (h2 + 0x9e3779b97f4a7c15ULL + (h1 << 6) + (h1 >> 2)));
    }
    PairKey(std::string_view a, std::string_view b, std::size_t knownHash)
        : first(a), second(b), hash(knownHash)
    {
    }

    bool operator==(const PairKey &other) const
    {
        return hash == other.hash && first == other.first && second == other.second;
    }

    std::string_view first;
    std::string_view second;
    std::size_t hash;
};

struct PairKeyHash
{
    std::size_t operator()(const PairKey &key) const noexcept { return key.hash; }
};

// The bytes of the stored keys, packed in blocks that are never moved and
// are freed only with the whole cache: one small allocation per thousand or
// so keys instead of up to two per key.
class KeyBytes
{
public:
    std::string_view store(std::string_view word)
    {
        if (word.size() > m_free) {
            const std::size_t size = std::max(kBlockBytes, word.size());
            m_blocks.push_back(std::make_unique<char[]>(size));
            m_next = m_blocks.back().get();
            m_free = size;
            m_allocated += size;
        }
        if (!word.empty())
            std::memcpy(m_next, word.data(), word.size());
        const std::string_view stored(m_next, word.size());
        m_next += word.size();
        m_free -= word.size();
        return stored;
    }

    std::size_t allocated() const { return m_allocated; }
    static std::size_t mostAllocatedFor(std::size_t wordBytes) { return std::max(kBlockBytes, wordBytes); }

private:
    static constexpr std::size_t kBlockBytes = 16 * 1024;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    std::size_t m_free = 0;
    std::size_t m_allocated = 0;
};

// The caches live for the whole process so that a pair met again, in a later
// cell or a later evaluation of the same passage, costs nothing; their bounds
// (word_similarity.h) keep a long-running process from growing without end.
// The mutex keeps two evaluations in one process (tests, benchmarks) from
// corrupting them.
template <typename Value> class PairCache
{
public:
    std::optional<Value> find(const std::string &a, const std::string &b)
    {
        const PairKey key(a, b);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_map.find(key);
        if (found == m_map.end())
            return std::nullopt;
        return found->second;
    }

    // Values are computed outside the lock; a second thread computing the
    // same pair finds the first one's entry, which holds the same value.
    void insert(const std::string &a, const std::string &b, Value value)
    {
        // A word may open a block of its own: bound the bytes by the worst case.
        const std::size_t bytes = KeyBytes::mostAllocatedFor(a.size()) + KeyBytes::mostAllocatedFor(b.size());
        if (bytes > kWordPairCacheMaxKeyBytes)
            return;
        const PairKey key(a, b);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_map.find(key) != m_map.end())
            return;
        if (m_map.size() >= kWordPairCacheMaxPairs ||
            m_bytes.allocated() + bytes > kWordPairCacheMaxKeyBytes) {
            // Start again empty: every value is recomputed the same way.
            m_map.clear();
            m_bytes = KeyBytes();
        }
        const std::string_view first = m_bytes.store(a);
        const std::string_view second = m_bytes.store(b);
        m_map.emplace(PairKey(first, second, key.hash), value);
    }

    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_map.size();
    }

    std::size_t keyBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes.allocated();
    }

private:
    std::mutex m_mutex;
    std::unordered_map<PairKey, Value, PairKeyHash> m_map;
    KeyBytes m_bytes;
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

// Words up to this many bytes keep their DP rows on the stack.
constexpr std::size_t kStackRowBytes = 64;

// Two rows of L(b)+1 integers, on the stack for short words.
class RowPair
{
public:
    explicit RowPair(std::size_t length)
    {
        if (length > kStackRowBytes + 1)
            m_heap.resize(2 * length);
        m_previous = m_heap.empty() ? m_stack.data() : m_heap.data();
        m_current = m_previous + length;
    }
    RowPair(const RowPair &) = delete;
    RowPair &operator=(const RowPair &) = delete;
    int *previous() const { return m_previous; }
    int *current() const { return m_current; }
    void swap() { std::swap(m_previous, m_current); }

private:
    std::array<int, 2 * (kStackRowBytes + 1)> m_stack;
    std::vector<int> m_heap;
    int *m_previous;
    int *m_current;
};

// Longest common run of a[alo, ahi) and b[blo, bhi); among runs of the same
// length the earliest start in a, then in b, wins. Runs are tracked by their
// end: for a fixed length the earliest end is the earliest start.
MatchBlock longestMatch(const std::string &a, int alo, int ahi, const std::string &b, int blo, int bhi)
{
    MatchBlock best{alo, blo, 0};
    const int width = bhi - blo;
    RowPair rows(static_cast<std::size_t>(width) + 1);
    std::fill(rows.previous(), rows.previous() + width + 1, 0);
    rows.current()[0] = 0;
    for (int i = alo; i < ahi; ++i) {
        const int *previous = rows.previous();
        int *current = rows.current();
        const char ca = a[static_cast<std::size_t>(i)];
        for (int j = blo; j < bhi; ++j) {
            const std::size_t col = static_cast<std::size_t>(j - blo) + 1;
            if (ca == b[static_cast<std::size_t>(j)]) {
                const int run = previous[col - 1] + 1;
                current[col] = run;
                if (run > best.size)
                    best = MatchBlock{i - run + 1, j - run + 1, run};
            } else {
                current[col] = 0;
            }
        }
        rows.swap();
    }
    return best;
}

// Ratcliff-Obershelp decomposition over bytes, without junk heuristics;
// blocks come out in increasing order. Each search for a longest run scans
// its whole rectangle; work counts down the cells scanned, and a search that
// would take more than is left is not made.
void matching_blocks_recursive(const std::string &a, int alo, int ahi, const std::string &b, int blo, int bhi,
                               std::vector<MatchBlock> &out, std::int64_t &work)
{
    while (alo < ahi && blo < bhi) {
        const std::int64_t area = static_cast<std::int64_t>(ahi - alo) * (bhi - blo);
        if (area > work)
            return;
        work -= area;
        const MatchBlock m = longestMatch(a, alo, ahi, b, blo, bhi);
        if (m.size == 0)
            return;
        if (blo < m.b && alo < m.a)
            matching_blocks_recursive(a, alo, m.a, b, blo, m.b, out, work);
        out.push_back(m);
        alo = m.a + m.size;
        blo = m.b + m.size;
    }
}

constexpr double kFuzzyMatchRatio = 0.7;

bool ratioReaches(std::size_t matched, std::size_t total)
{
    return 2.0 * static_cast<double>(matched) / static_cast<double>(total) >= kFuzzyMatchRatio;
}

// Upper bounds on the matched bytes: no more than the shorter word, no more
// than the bytes the two words share as multisets. A pair that fails either
// bound cannot match, so it is refused without the decomposition and without
// a cache entry: the verdict is the same, the cache stays small.
bool cannotFuzzyMatch(const std::string &a, const std::string &b)
{
    const std::size_t total = a.size() + b.size();
    if (!ratioReaches(std::min(a.size(), b.size()), total))
        return true;
    // Only the counts of bytes in the two words are read, so only they are cleared.
    std::size_t counts[256];
    for (char c : a)
        counts[static_cast<unsigned char>(c)] = 0;
    for (char c : b)
        counts[static_cast<unsigned char>(c)] = 0;
    std::size_t shared = 0;
    for (char c : a)
        ++counts[static_cast<unsigned char>(c)];
    for (char c : b) {
        std::size_t &count = counts[static_cast<unsigned char>(c)];
        if (count > 0) {
            --count;
            ++shared;
        }
    }
    return !ratioReaches(shared, total);
}

// Words too long for one bit column are compared byte against byte, and their
// decomposition may scan at most kLongWordWorkPerCell times their table:
// pathological pairs (many short runs, found one by one) would otherwise take
// up to the cube of their length. A decomposition cut short judges by the
// blocks it found, which can only undercount; ordinary words are never cut.
constexpr std::int64_t kLongWordWorkPerCell = 8;

bool computeFuzzyMatch(const std::string &a, const std::string &b)
{
    std::vector<MatchBlock> blocks;
    std::int64_t work = std::numeric_limits<std::int64_t>::max();
    if (std::min(a.size(), b.size()) > engine_text::kBitVectorWordBytes)
        work =
            kLongWordWorkPerCell * static_cast<std::int64_t>(a.size()) * static_cast<std::int64_t>(b.size());
    matching_blocks_recursive(a, 0, static_cast<int>(a.size()), b, 0, static_cast<int>(b.size()), blocks,
                              work);
    std::int64_t matched = 0;
    for (const MatchBlock &block : blocks)
        matched += block.size;
    return ratioReaches(static_cast<std::size_t>(matched), a.size() + b.size());
}

} // namespace

int word_distance_cached(const std::string &a, const std::string &b)
{
    if (a == b)
        return 0;
    PairCache<int> &cache = distanceCache();
    if (const std::optional<int> known = cache.find(a, b))
        return *known;
    const int distance = engine_text::unit_edit_distance(a, b);
    cache.insert(a, b, distance);
    return distance;
}

bool word_fuzzy_match_cached(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    if (std::min(a.size(), b.size()) <= 2)
        return false;
    if (cannotFuzzyMatch(a, b))
        return false;
    PairCache<bool> &cache = fuzzyCache();
    if (const std::optional<bool> known = cache.find(a, b))
        return *known;
    const bool match = computeFuzzyMatch(a, b);
    cache.insert(a, b, match);
    return match;
}

std::size_t word_similarity_distance_cache_size()
{
    return distanceCache().size();
}

std::size_t word_similarity_fuzzy_cache_size()
{
    return fuzzyCache().size();
}

std::size_t word_similarity_distance_cache_key_bytes()
{
    return distanceCache().keyBytes();
}
