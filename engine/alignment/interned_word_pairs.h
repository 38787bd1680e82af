#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The word pairs of one DP fill. Every distinct word gets an id, so that word
// equality is an integer compare, and the measures of a pair (word_similarity)
// are worked out once per distinct pair and evaluation, then kept here,
// instead of once per cell.
//
// Positions are 0-based: a indexes the reference words, b the typed words.
// The word lists must outlive this object and must not change.
class InternedWordPairs
{
public:
    InternedWordPairs(const std::vector<std::string> &refRaw, const std::vector<std::string> &typedRaw,
                      const std::vector<std::string> &refNorm, const std::vector<std::string> &typedNorm);

    // Normalised words, as the diagonal gate reads them.
    int refCount() const { return static_cast<int>(m_refNorm.size()); }
    int typedCount() const { return static_cast<int>(m_typedNorm.size()); }
    std::size_t refLength(int a) const { return m_refNormLength[static_cast<std::size_t>(a)]; }
    std::size_t typedLength(int b) const { return m_typedNormLength[static_cast<std::size_t>(b)]; }
    bool equal(int a, int b) const { return m_norm.refId[index(a)] == m_norm.typedId[index(b)]; }
    // Whether the typed word is the reference word without its first byte.
    bool refWithoutFirstByteIs(int a, int b) const
    {
        return m_refDropFirstId[index(a)] == m_norm.typedId[index(b)];
    }
    // Levenshtein distance 1, and fuzzy match, of the normalised pair.
    bool distanceIsOne(int a, int b);
    bool fuzzy(int a, int b);

    // Raw words, as the costs read them.
    bool rawEqual(int a, int b) const { return m_raw.refId[index(a)] == m_raw.typedId[index(b)]; }
    int rawDistance(int a, int b);

private:
    // Ids shared by both sides (equal ids, equal words); reference ids are
    // 0 to refSlots - 1, typed words get their own dense slots for the memo.
    struct Ids
    {
        std::vector<std::int32_t> refId;
        std::vector<std::int32_t> typedId;
        std::vector<std::int32_t> typedSlot;
        std::size_t refSlots = 0;
        std::size_t typedSlots = 0;
    };
    struct FreeDeleter
    {
        void operator()(std::uint8_t *p) const { std::free(p); }
    };
    using Memo = std::unique_ptr<std::uint8_t[], FreeDeleter>;

    static std::size_t index(int position) { return static_cast<std::size_t>(position); }
    static Memo makeMemo(const Ids &ids);
    std::uint8_t &memoCell(const Memo &memo, const Ids &ids, int a, int b) const
    {
        return memo[static_cast<std::size_t>(ids.refId[index(a)]) * ids.typedSlots +
                    static_cast<std::size_t>(ids.typedSlot[index(b)])];
    }

    const std::vector<std::string> &m_refRaw;
    const std::vector<std::string> &m_typedRaw;
    const std::vector<std::string> &m_refNorm;
    const std::vector<std::string> &m_typedNorm;
    Ids m_raw;
    Ids m_norm;
    std::vector<std::size_t> m_refNormLength;
    std::vector<std::size_t> m_typedNormLength;
    std::vector<std::int32_t> m_refDropFirstId; // id of the word without its first byte, or -1
    // One byte per pair of distinct words (zeroed pages cost nothing until a
    // pair is asked): normalised pairs hold two three-state answers, raw
    // pairs the distance + 1, 255 when too large for the byte.
    Memo m_normMemo;
    Memo m_rawMemo;
};
