#include "engine/scoring/kruti_visual_equivalence.h"

#include "engine/text/utf8_text.h"

namespace {

bool has_devanagari_code_point(const std::string &token)
{
    size_t i = 0;
    while (i < token.size()) {
        const auto lead = static_cast<unsigned char>(token[i]);
        if (lead == 0xE0 && i + 2 < token.size()) {
            const auto next = static_cast<unsigned char>(token[i + 1]);
            if (next == 0xA4 || next == 0xA5)
                return true;
        }
        i += engine_text::utf8_sequence_length(lead);
    }
    return false;
}

bool is_ascii_letter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool is_kruti_encoded_token(const std::string &token)
{
    if (token.empty())
        return false;
    if (has_devanagari_code_point(token))
        return true;
    for (size_t i = 0; i < token.size(); ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        const bool plain =
            is_ascii_letter(c) || (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.' || c == '_';
        if (!plain)
            return true;
        if (i > 0 && c >= 'A' && c <= 'Z')
            return true;
    }
    return false;
}

bool is_english_title_case_only_difference(const std::string &a, const std::string &b)
{
    if (a.empty() || a.size() != b.size() || a == b)
        return false;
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
