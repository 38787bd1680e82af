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

// Length of the UTF-8 sequence a lead byte starts; 1 for ASCII and for a
// stray continuation or invalid byte, so a walk over damaged text moves on.
std::size_t utf8_sequence_length(unsigned char lead);

// The code points of a UTF-8 string, each as its bytes; a sequence cut short
// by the end of the text is kept as it is.
std::vector<std::string> utf8_codepoints(const std::string &text);

// How many pieces utf8_codepoints cuts the text into.
std::size_t utf8_codepoint_count(std::string_view text);

// The two texts differ by one slip of a code point: one added, dropped or
// changed, or two neighbours swapped (in Kruti Dev, one key).
bool one_code_point_slip_apart(std::string_view a, std::string_view b);

} // namespace engine_text
