#include "engine/text/whitespace.h"

namespace engine_text {

namespace {

// Length of the first of the UTF-8 texts that stands at pos and ends by end;
// 0 when none does. Each text starts with a byte above 0x7F.
template <std::size_t N>
std::size_t listed_length_at(const char *const (&listed)[N], const std::string &text, std::size_t pos,
                             std::size_t end)
{
    if (static_cast<unsigned char>(text[pos]) < 0x80)
        return 0;
    for (const char *bytes : listed) {
        const std::size_t length = std::char_traits<char>::length(bytes);
        if (pos + length <= end && text.compare(pos, length, bytes, length) == 0)
            return length;
    }
    return 0;
}

} // namespace

bool is_unicode_whitespace(char32_t c)
{
    if (c >= 0x09 && c <= 0x0D)
        return true;
    switch (c) {
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_typing_whitespace(QChar c)
{
    return c.isSpace();
}

std::size_t interpreter_space_length_at(const std::string &text, std::size_t pos, std::size_t end)
{
    if (is_tab_newline_or_space(static_cast<unsigned char>(text[pos])))
        return 1;
    static const char *const kWide[] = {
        "\xC2\xA0",     // U+00A0
        "\xE2\x80\x80", // U+2000
        "\xE2\x80\x8A", // U+200A
        "\xE2\x80\xAF", // U+202F
        "\xE2\x81\x9F", // U+205F
        "\xE3\x80\x80", // U+3000
    };
    return listed_length_at(kWide, text, pos, end);
}

std::size_t zero_width_length_at(const std::string &text, std::size_t pos, std::size_t end)
{
    static const char *const kZeroWidth[] = {
        "\xE2\x80\x8B", // U+200B
        "\xE2\x80\x8C", // U+200C
        "\xE2\x80\x8D", // U+200D
        "\xEF\xBB\xBF", // U+FEFF
    };
    return listed_length_at(kZeroWidth, text, pos, end);
}

} // namespace engine_text
