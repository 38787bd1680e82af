#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Byte-level text helpers shared by the engine's word tests. Only the ASCII
// letters are folded: every word form of the engine compares other bytes as
// they are.
namespace engine_text {

std::string ascii_lower(std::string text);

// One code point of a UTF-8 text: its value and the bytes it takes.
struct Utf8CodePoint
{
    char32_t value = 0;
    std::size_t length = 0;
};

// decode_utf8_at at a byte above 0x7F (or at the end).
Utf8CodePoint decode_utf8_sequence_at(std::string_view text, std::size_t pos);

// The engine's one UTF-8 decoder. At pos: a lead byte followed by as many
// continuation bytes as it announces, all inside the text, is that code
// point (overlong forms and encoded surrogates are let through); any other
// byte (a stray continuation byte, a sequence cut short or broken, F8 to FF)
// is one code point of its own value, so a walk over damaged text moves on
// byte by byte, keeps every byte, and two different damaged bytes never read
// alike. At or past the end of the text the length is 0.
inline Utf8CodePoint decode_utf8_at(std::string_view text, std::size_t pos)
{
    // ASCII, most of what the engine reads, without a call.
    if (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80)
        return {static_cast<unsigned char>(text[pos]), 1};
    return decode_utf8_sequence_at(text, pos);
}

// The UTF-8 bytes of code points, in place of what *out held.
void encode_utf8(std::u32string_view text, std::string *out);

// The code points of a UTF-8 string (decode_utf8_at), each as its bytes.
std::vector<std::string> utf8_codepoints(const std::string &text);

// How many code points utf8_codepoints cuts the text into.
std::size_t utf8_codepoint_count(std::string_view text);

// The two texts differ by one slip of a code point: one added, dropped or
// changed, or two neighbours swapped (in Kruti Dev, one key).
bool one_code_point_slip_apart(std::string_view a, std::string_view b);

} // namespace engine_text
