#pragma once

#include <optional>
#include <string>

namespace engine_text {

// The Kruti Dev keys a typist presses for a Unicode Devanagari text (UTF-8,
// taken in NFC), written as the exercise converter writes them
// (scripts/unicode_to_krutidev.py, from the same encoding table): the short
// i matra before its consonant cluster, the reph after its syllable, plain
// keys rather than Alt-code glyphs. read_kruti_dev reads them back as the
// text. Spaces, tabs and line breaks stand for themselves. Nothing when a
// character has no Kruti Dev form (a Latin letter, say).
std::optional<std::string> write_kruti_dev(const std::string &unicode);

} // namespace engine_text
