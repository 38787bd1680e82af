#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace engine_text {

// b is a with one pair of neighbouring elements swapped (code points, or
// letters). Two equal neighbours swap into the same sequence, so a sequence
// with a doubled element is a transposition of itself.
template <typename Sequence> bool is_adjacent_transposition(const Sequence &a, const Sequence &b)
{
    if (a.size() != b.size() || a.size() < 2)
        return false;
    const auto [at, typedAt] = std::mismatch(a.begin(), a.end(), b.begin());
    if (at == a.end())
        return std::adjacent_find(a.begin(), a.end()) != a.end();
    return std::distance(at, a.end()) >= 2 && at[0] == typedAt[1] && at[1] == typedAt[0] &&
           std::equal(at + 2, a.end(), typedAt + 2);
}

// The same over the code points of two UTF-8 texts (decode_utf8_at).
bool is_code_point_transposition(std::string_view a, std::string_view b);

} // namespace engine_text
