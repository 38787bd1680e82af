#include "engine/alignment/word_similarity.h"
#include "engine/text/unit_edit_distance.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct MatchBlock
{
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t size = 0;
};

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
// bound cannot match, so it is refused without the decomposition.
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

int word_distance(const std::string &a, const std::string &b)
{
    if (a == b)
        return 0;
    return engine_text::unit_edit_distance(a, b);
}

bool word_fuzzy_match(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    if (std::min(a.size(), b.size()) <= 2)
        return false;
    if (cannotFuzzyMatch(a, b))
        return false;
    return computeFuzzyMatch(a, b);
}
