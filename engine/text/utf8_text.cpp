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

} // namespace engine_text
