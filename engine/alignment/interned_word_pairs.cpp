/*
 * Replaces words by integer ids and remembers the measures of each distinct pair. The constructor
 * interns the raw lists, then the normalised ones, and sets up a zeroed byte table for each; the
 * queries fill the tables as pairs are first asked. Equal ids answer at once, without a table or a
 * word comparison. The queries write to the tables without a lock, so concurrent calls on one
 * object need locking outside it.
 */
#include "engine/alignment/interned_word_pairs.h"

#include "engine/alignment/word_similarity.h"

#include <new>
#include <string_view>
#include <unordered_map>

namespace {

using WordIndex = std::unordered_map<std::string_view, std::int32_t>;

// emplace leaves an existing entry alone, so a repeated word gets its first id back and a new one
// gets the next free number: "a b a" gives 0, 1, 0. The keys are views into the caller's strings.
std::int32_t internWord(WordIndex &index, const std::string &word)
{
    return index.emplace(word, static_cast<std::int32_t>(index.size())).first->second;
}

// Three-state answers in two bits: 0 not asked yet, 1 false, 2 true.
constexpr unsigned kUnknown = 0;
constexpr unsigned kFalse = 1;
constexpr unsigned kTrue = 2;
constexpr unsigned kDistanceOneShift = 0;
constexpr unsigned kFuzzyShift = 2;
constexpr std::uint8_t kRawDistanceTooLarge = 255;

// Runs ask only while the two bits at shift are 0, which is also why OR is enough to store the
// answer. Distance false and fuzzy true give 1 | (2 << 2) = 9.
template <typename Ask> bool memoised(std::uint8_t &cell, unsigned shift, Ask ask)
{
    unsigned state = (cell >> shift) & 3u;
    if (state == kUnknown) {
        state = ask() ? kTrue : kFalse;
        cell = static_cast<std::uint8_t>(cell | (state << shift));
    }
    return state == kTrue;
}

} // namespace

InternedWordPairs::InternedWordPairs(const std::vector<std::string> &refRaw,
                                     const std::vector<std::string> &typedRaw,
                                     const std::vector<std::string> &refNorm,
                                     const std::vector<std::string> &typedNorm)
    : m_refRaw(refRaw), m_typedRaw(typedRaw), m_refNorm(refNorm), m_typedNorm(typedNorm)
{
    WordIndex words;
    words.reserve(refRaw.size() + typedRaw.size());
    const auto internSides = [&words](const std::vector<std::string> &ref,
                                      const std::vector<std::string> &typed, Ids &ids) {
        words.clear();
        ids.refId.reserve(ref.size());
        for (const std::string &w : ref)
            ids.refId.push_back(internWord(words, w));
        // Must be read before the typed words are interned: ids below it belong to reference
        // words, and words only typed are numbered from it on.
        ids.refSlots = words.size();
        std::vector<std::int32_t> slotOfId;
        ids.typedId.reserve(typed.size());
        ids.typedSlot.reserve(typed.size());
        for (const std::string &w : typed) {
            const std::int32_t id = internWord(words, w);
            // Slots number the distinct typed words by first appearance, which keeps the table
            // small. Reference "a b" and typed "c b c" give typed ids 2, 1, 2 but slots 0, 1, 0,
            // so 2 * 2 cells are enough.
            if (static_cast<std::size_t>(id) >= slotOfId.size())
                slotOfId.resize(static_cast<std::size_t>(id) + 1, -1);
            std::int32_t &slot = slotOfId[static_cast<std::size_t>(id)];
            if (slot < 0)
                slot = static_cast<std::int32_t>(ids.typedSlots++);
            ids.typedId.push_back(id);
            ids.typedSlot.push_back(slot);
        }
    };

    internSides(refRaw, typedRaw, m_raw);
    m_rawMemo = makeMemo(m_raw);

    // The normalised index stays filled for the dropped-first-byte ids below.
    internSides(refNorm, typedNorm, m_norm);
    m_normMemo = makeMemo(m_norm);

    m_refNormLength.reserve(refNorm.size());
    m_refDropFirstId.reserve(refNorm.size());
    for (const std::string &w : refNorm) {
        m_refNormLength.push_back(w.size());
        std::int32_t dropped = -1;
        // A one-byte word would leave an empty string, so it keeps -1, which matches no typed id.
        if (w.size() >= 2) {
            const auto found = words.find(std::string_view(w).substr(1));
            if (found != words.end())
                dropped = found->second;
        }
        m_refDropFirstId.push_back(dropped);
    }
    m_typedNormLength.reserve(typedNorm.size());
    for (const std::string &w : typedNorm)
        m_typedNormLength.push_back(w.size());
}

InternedWordPairs::Memo InternedWordPairs::makeMemo(const Ids &ids)
{
    // Zero means one side has no words; no valid position pair exists then, so the null table is
    // not indexed.
    const std::size_t size = ids.refSlots * ids.typedSlots;
    if (size == 0)
        return Memo();
    auto *cells = static_cast<std::uint8_t *>(std::calloc(size, 1));
    if (cells == nullptr)
        throw std::bad_alloc();
    return Memo(cells);
}

bool InternedWordPairs::distanceIsOne(int a, int b)
{
    if (equal(a, b))
        return false; // byte-equal words are at distance 0
    return memoised(memoCell(m_normMemo, m_norm, a, b), kDistanceOneShift,
                    [&] { return word_distance(m_refNorm[index(a)], m_typedNorm[index(b)]) == 1; });
}

bool InternedWordPairs::fuzzy(int a, int b)
{
    if (equal(a, b))
        return true;
    return memoised(memoCell(m_normMemo, m_norm, a, b), kFuzzyShift,
                    [&] { return word_fuzzy_match(m_refNorm[index(a)], m_typedNorm[index(b)]); });
}

// The cell holds distance + 1, because 0 means not asked yet. Distances up to 253 are kept, as 254
// at most; from 254 on the cell holds 255 and the distance is worked out again on every call.
int InternedWordPairs::rawDistance(int a, int b)
{
    if (rawEqual(a, b))
        return 0;
    std::uint8_t &cell = memoCell(m_rawMemo, m_raw, a, b);
    if (cell != 0 && cell != kRawDistanceTooLarge)
        return cell - 1;
    const int distance = word_distance(m_refRaw[index(a)], m_typedRaw[index(b)]);
    if (cell == 0)
        cell = distance + 1 < kRawDistanceTooLarge ? static_cast<std::uint8_t>(distance + 1)
                                                   : kRawDistanceTooLarge;
    return distance;
}
