#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine_text {

// The Unicode Devanagari (UTF-8, logical order) that a Kruti Dev text shows,
// as an examiner reads it: every glyph by the font's encoding table, the short
// i matra typed before its consonant cluster put after it, the reph typed
// after its syllable put before the cluster (also when typed after the nasal
// sign, which looks the same), so that two keyings of the same letters read
// the same (izR;sd and çR;sd, jw and :). A sign that has no letter to stand
// on reads as the dotted circle followed by the sign. Characters the table
// does not list (spaces, Devanagari, other scripts) stand for themselves.
// scripts/unicode_to_krutidev.py --reverse reads alike, which a test checks,
// but refuses such characters.
std::string read_kruti_dev(const std::string &kruti);
// The same in place of what *reading held, for a caller that reads many
// words into one buffer.
void read_kruti_dev(std::string_view kruti, std::string *reading);

// One row of the Kruti Dev encoding table: a Kruti Dev text the font shows
// and the Unicode it stands for.
struct KrutiDevGlyph
{
    std::u32string_view kruti;
    std::u32string_view unicode;
};

// Every row of the encoding table the reader reads by, sorted by the Kruti
// Dev text (generated at build time by the converter's own parser from
// resources/fonts/kruti_dev_encoding.tsv, the table's one reading).
std::vector<KrutiDevGlyph> kruti_dev_glyphs();

} // namespace engine_text
