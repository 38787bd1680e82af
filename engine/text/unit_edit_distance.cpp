#include "engine/text/unit_edit_distance.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace engine_text {

namespace {

// Levenshtein distance of a pattern of 1 to 64 bytes and a text, one 64-bit
// column of the DP per text byte (Myers' bit-vector algorithm in Hyyroe's
// form): bit i of vp / vn says the DP value rises / falls from row i to row
// i + 1 of the current column. `positions` has bit i set for the byte at i of
// the pattern, for every byte the text holds.
int bitParallelScan(const std::uint64_t *positions, std::size_t patternLength, const char *text,
                    std::size_t textLength)
{
    const std::uint64_t last = std::uint64_t{1} << (patternLength - 1);
    std::uint64_t vp = ~std::uint64_t{0};
    std::uint64_t vn = 0;
    int distance = static_cast<int>(patternLength);
    for (std::size_t j = 0; j < textLength; ++j) {
        const std::uint64_t match = positions[static_cast<unsigned char>(text[j])];
        const std::uint64_t d0 = (((match & vp) + vp) ^ vp) | match | vn;
        std::uint64_t hp = vn | ~(d0 | vp);
        std::uint64_t hn = d0 & vp;
        if (hp & last)
            ++distance;
        else if (hn & last)
            --distance;
        hp = (hp << 1) | 1;
        hn <<= 1;
        vp = hn | ~(d0 | hp);
        vn = hp & d0;
    }
    return distance;
}

int bitParallelDistance(const char *pattern, std::size_t patternLength, const char *text,
                        std::size_t textLength)
{
    // Only the bytes of the two words are read, so only they are cleared.
    std::uint64_t positions[256];
    for (std::size_t j = 0; j < textLength; ++j)
        positions[static_cast<unsigned char>(text[j])] = 0;
    for (std::size_t i = 0; i < patternLength; ++i)
        positions[static_cast<unsigned char>(pattern[i])] = 0;
    for (std::size_t i = 0; i < patternLength; ++i)
        positions[static_cast<unsigned char>(pattern[i])] |= std::uint64_t{1} << i;
    return bitParallelScan(positions, patternLength, text, textLength);
}

} // namespace

int unit_edit_distance(const std::string &a, const std::string &b)
{
    // A common prefix or suffix never changes the distance: strip both.
    std::size_t begin = 0;
    std::size_t endA = a.size();
    std::size_t endB = b.size();
    while (begin < endA && begin < endB && a[begin] == b[begin])
        ++begin;
    while (endA > begin && endB > begin && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    const char *pa = a.data() + begin;
    const char *pb = b.data() + begin;
    const std::size_t la = endA - begin;
    const std::size_t lb = endB - begin;
    if (la == 0 || lb == 0)
        return static_cast<int>(la + lb);
    if (la <= kBitVectorWordBytes)
        return bitParallelDistance(pa, la, pb, lb);
    if (lb <= kBitVectorWordBytes)
        return bitParallelDistance(pb, lb, pa, la);

    return unit_edit_distance(std::string_view(pa, la), std::string_view(pb, lb));
}

ByteEditPattern::ByteEditPattern(std::string pattern) : m_pattern(std::move(pattern))
{
    if (m_pattern.size() > kBitVectorWordBytes)
        return;
    for (std::size_t i = 0; i < m_pattern.size(); ++i)
        m_positions[static_cast<unsigned char>(m_pattern[i])] |= std::uint64_t{1} << i;
}

int ByteEditPattern::distance(const std::string &text) const
{
    if (m_pattern.empty())
        return static_cast<int>(text.size());
    if (m_pattern.size() > kBitVectorWordBytes)
        return unit_edit_distance(m_pattern, text);
    return bitParallelScan(m_positions.data(), m_pattern.size(), text.data(), text.size());
}

} // namespace engine_text
