#pragma once

#include <algorithm>
#include <cstddef>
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

} // namespace engine_text
