#include "engine/text/utf8_text.h"

#include <algorithm>

namespace engine_text {

std::string ascii_lower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::size_t utf8_sequence_length(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

std::vector<std::string> utf8_codepoints(const std::string &text)
{
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len =
            std::min(utf8_sequence_length(static_cast<unsigned char>(text[i])), text.size() - i);
        pieces.push_back(text.substr(i, len));
        i += len;
    }
    return pieces;
}

std::size_t utf8_codepoint_count(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += utf8_sequence_length(static_cast<unsigned char>(text[i]));
    return count;
}

bool one_code_point_slip_apart(std::string_view a, std::string_view b)
{
    const auto first_length = [](std::string_view text) {
        return text.empty()
                   ? 0
                   : std::min(utf8_sequence_length(static_cast<unsigned char>(text[0])), text.size());
    };
    // From the first code point that differs, one edit must make the rest
    // equal.
    while (!a.empty() && !b.empty() && first_length(a) == first_length(b) &&
           a.substr(0, first_length(a)) == b.substr(0, first_length(b))) {
        const std::size_t length = first_length(a);
        a.remove_prefix(length);
        b.remove_prefix(length);
    }
    if (a.empty() && b.empty())
        return false;
    const std::string_view restA = a.substr(first_length(a));
    const std::string_view restB = b.substr(first_length(b));
    if (restA == b || a == restB)
        return true;
    if (a.empty() || b.empty())
        return false;
    if (restA == restB)
        return true;
    // a = X Y rest, b = Y X rest.
    const std::string_view x = a.substr(0, first_length(a));
    const std::string_view y = b.substr(0, first_length(b));
    return restA.substr(0, y.size()) == y && restB.substr(0, x.size()) == x &&
           restA.substr(y.size()) == restB.substr(x.size());
}

} // namespace engine_text
