/*
 * Separates plain English tokens from encoded ones byte by byte, and on that basis recognises word
 * pairs that differ only in the case of their first letter.
 */
#include "engine/scoring/kruti_visual_equivalence.h"

#include "engine/text/utf8_text.h"

namespace {

bool is_ascii_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool is_kruti_encoded_token(const std::string &token)
{
    if (token.empty())
        return false;
    // Every byte of a Devanagari code point lies above 0x7F: not plain.
    for (size_t i = 0; i < token.size(); ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        const bool plain =
            is_ascii_letter(c) || (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.' || c == '_';
        if (!plain)
            return true;
        // A capital in first place is ordinary English, so "The" stays plain while "tHe" counts as
        // encoded.
        if (i > 0 && c >= 'A' && c <= 'Z')
            return true;
    }
    return false;
}

bool is_english_title_case_only_difference(const std::string &a, const std::string &b)
{
    if (a.empty() || a.size() != b.size() || a == b)
        return false;
    // Case is folded first, so "The" and "the" go on while "The" and "she" stop here; "THE"
    // against "the" falls at the next check, for its inner capitals.
    if (engine_text::ascii_lower(a) != engine_text::ascii_lower(b))
        return false;
    if (is_kruti_encoded_token(a) || is_kruti_encoded_token(b))
        return false;
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return is_ascii_letter(static_cast<unsigned char>(a[0])) &&
           is_ascii_letter(static_cast<unsigned char>(b[0]));
}
