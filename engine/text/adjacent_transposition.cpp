#include "engine/text/adjacent_transposition.h"

#include "engine/text/utf8_text.h"

#include <vector>

namespace engine_text {

namespace {

// The code points of a UTF-8 text as views of its bytes (utf8_codepoints
// without a copy of each).
std::vector<std::string_view> code_point_views(std::string_view text)
{
    std::vector<std::string_view> points;
    points.reserve(text.size());
    std::size_t i = 0;
    while (const std::size_t length = decode_utf8_at(text, i).length) {
        points.push_back(text.substr(i, length));
        i += length;
    }
    return points;
}

} // namespace

bool is_code_point_transposition(std::string_view a, std::string_view b)
{
    // Swapped code points keep the bytes: most pairs of words the scoring
    // compares are told apart by their lengths alone.
    if (a.size() != b.size())
        return false;
    return is_adjacent_transposition(code_point_views(a), code_point_views(b));
}

} // namespace engine_text
