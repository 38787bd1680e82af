#pragma once

#include <string_view>

// The classes of Devanagari code points that the Kruti Dev reader and the
// letter cutter reorder and join by.
namespace engine_text {

// U+0900 to U+097F.
constexpr bool is_devanagari(char32_t c)
{
    return c >= 0x0900 && c <= 0x097F;
}

// The consonants, with the nukta letters: U+0915 to U+0939, U+0958 to U+095F.
constexpr bool is_devanagari_consonant(char32_t c)
{
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F);
}

// What is drawn on a letter: the vowel signs (U+093E to U+094C, and the
// vocalic l signs U+0962 and U+0963), the nasal signs and the visarga
// (U+0901 to U+0903). Not the virama or the nukta.
constexpr bool is_devanagari_dependent_sign(char32_t c)
{
    return (c >= 0x093E && c <= 0x094C) || (c >= 0x0901 && c <= 0x0903) || c == 0x0962 || c == 0x0963;
}

// The UTF-8 word holds a Devanagari code point.
bool has_devanagari_code_point(std::string_view word);

} // namespace engine_text
