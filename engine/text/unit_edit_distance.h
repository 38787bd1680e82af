#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine_text {

// Levenshtein distance with every insertion, deletion and change costing one,
// over any two sequences whose elements compare with ==: the bytes of a word,
// or its letters.
template <typename Sequence> int unit_edit_distance(const Sequence &a, const Sequence &b)
{
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// unit_edit_distance(a, b) == 1 in one pass: one element added, dropped or
// changed. The scoring asks only this of most pairs of words.
template <typename Sequence> bool one_edit_apart(const Sequence &a, const Sequence &b)
{
    const Sequence &longer = a.size() >= b.size() ? a : b;
    const Sequence &shorter = a.size() >= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1)
        return false;
    std::size_t same = 0;
    while (same < shorter.size() && shorter[same] == longer[same])
        ++same;
    if (longer.size() == shorter.size())
        return same < shorter.size() &&
               std::equal(shorter.begin() + static_cast<long>(same) + 1, shorter.end(),
                          longer.begin() + static_cast<long>(same) + 1);
    // The first element that differs is the one added.
    return std::equal(shorter.begin() + static_cast<long>(same), shorter.end(),
                      longer.begin() + static_cast<long>(same) + 1);
}

// Words up to this many bytes are compared with one 64-bit vector for a
// column of the table.
inline constexpr std::size_t kBitVectorWordBytes = 64;

// The same over the bytes of two words, with a bit vector when one word (past
// the bytes both share at their ends) is short enough: the word measures of
// the alignment and of the interpreter compare many pairs.
int unit_edit_distance(const std::string &a, const std::string &b);

// One word whose byte distance to many others is asked: its bytes' places
// are laid out once, and each distance costs a pass over the other word.
class ByteEditPattern
{
public:
    explicit ByteEditPattern(std::string pattern);
    const std::string &word() const { return m_pattern; }
    // unit_edit_distance(word(), text).
    int distance(const std::string &text) const;

private:
    std::string m_pattern;
    std::array<std::uint64_t, 256> m_positions{};
};

} // namespace engine_text
