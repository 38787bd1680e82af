/*
 * Folds ASCII case, and decodes, encodes, cuts, counts and compares UTF-8 text by code point. The
 * cutting, counting and comparing functions step by the length decode_utf8_at returns, and it
 * hands bytes above 0x7F to decode_utf8_sequence_at, so they agree on every boundary, even in
 * damaged text. The functions share no state.
 */
#include "engine/text/utf8_text.h"

#include "engine/text/adjacent_transposition.h"

namespace engine_text {

std::string ascii_lower(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

Utf8CodePoint decode_utf8_sequence_at(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return {};
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    char32_t value = lead;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    }
    // Length 1 here means the byte announces no sequence. Since pos is inside the text, the
    // subtraction cannot wrap; E0 A4 at the end asks for 3 bytes of 2 and yields E0 alone.
    if (length == 1 || length > text.size() - pos)
        return {lead, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if ((next & 0xC0) != 0x80)
            return {lead, 1};
        // Each continuation byte adds six low bits: E0 A5 A4 goes 0, 0x25, 0x964.
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

void encode_utf8(std::u32string_view text, std::string *out)
{
    // The first pass sums the exact size, because the second writes through a bare pointer with no
    // bounds check; both must use the same thresholds.
    std::size_t length = 0;
    for (const char32_t c : text)
        length += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    out->resize(length);
    char *p = out->data();
    for (const char32_t c : text) {
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

std::vector<std::string> utf8_codepoints(const std::string &text)
{
    std::vector<std::string> pieces;
    std::size_t i = 0;
    // Length 0 comes only at the end; a NUL byte has length 1 and does not stop the walk.
    while (const std::size_t length = decode_utf8_at(text, i).length) {
        pieces.push_back(text.substr(i, length));
        i += length;
    }
    return pieces;
}

std::size_t utf8_codepoint_count(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += decode_utf8_at(text, i).length;
    return count;
}

bool one_code_point_slip_apart(std::string_view a, std::string_view b)
{
    const auto first_length = [](std::string_view text) { return decode_utf8_at(text, 0).length; };
    // From the first code point that differs, one edit must make the rest
    // equal.
    while (!a.empty() && !b.empty() && first_length(a) == first_length(b) &&
           a.substr(0, first_length(a)) == b.substr(0, first_length(b))) {
        const std::size_t length = first_length(a);
        a.remove_prefix(length);
        b.remove_prefix(length);
    }
    // Equal texts are no slip apart.
    if (a.empty() && b.empty())
        return false;
    // An empty text has first length 0, so its rest is empty too.
    const std::string_view restA = a.substr(first_length(a));
    const std::string_view restB = b.substr(first_length(b));
    // One added or dropped: "cat" and "cart" leave "t" and "rt", and the rest of "rt" is "t".
    if (restA == b || a == restB)
        return true;
    if (a.empty() || b.empty())
        return false;
    // One changed: "cat" and "cut" both leave "t" after the differing letter.
    if (restA == restB)
        return true;
    // Two neighbours swapped where the texts begin to differ.
    return is_code_point_transposition(a, b);
}

} // namespace engine_text
