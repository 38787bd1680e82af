#pragma once

#include <QChar>

#include <cstddef>
#include <string>

// The engine's whitespace classes, each written once. They differ on
// purpose: each rule that counts whitespace names its own set, and each set
// says why it is not the Unicode one.
namespace engine_text {

// The Unicode whitespace of the typing text functions: U+0009 to U+000D,
// U+0020, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000 and U+FEFF; not U+0085, U+180E or U+200B.
bool is_unicode_whitespace(char32_t c);

// The typing page's backspace and word-count rule, which takes Qt's own
// class of spaces (QChar::isSpace): U+0085 too, U+FEFF not.
bool is_typing_whitespace(QChar c);

// The ASCII part of the Unicode set, 0x09 to 0x0D and 0x20: the alignment's
// word split, which is handed canonical texts joined by single spaces.
inline bool is_ascii_whitespace_byte(unsigned char c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// Tab, line feed, carriage return and space, not 0x0B or 0x0C: what the
// compact word forms drop, and where the passage keys and Level-2B count
// words; for these rules a vertical tab or form feed is part of a word.
inline bool is_tab_newline_or_space(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The interpreter's whitespace: the four bytes above and the wide spaces
// U+00A0, U+2000, U+200A, U+202F, U+205F and U+3000 (not U+2001 to U+2009),
// the set its same-word tests compare by. The byte length of the one
// that starts at pos and ends by end, 0 when none does.
std::size_t interpreter_space_length_at(const std::string &text, std::size_t pos, std::size_t end);

// The zero-width characters U+200B, U+200C, U+200D and U+FEFF, which the
// typist cannot see: the byte length of the one that starts at pos and ends
// by end, 0 when none does.
std::size_t zero_width_length_at(const std::string &text, std::size_t pos, std::size_t end);

} // namespace engine_text
