#pragma once

#include <string>

// True for a token that is not plain English: it holds a Devanagari code
// point, a byte outside a-z, A-Z, 0-9 and , - . _, or an upper-case letter
// after the first byte (Kruti Dev glyphs use both cases anywhere).
bool is_kruti_encoded_token(const std::string &token);

// True when two English tokens differ only in the case of their first letter.
bool is_english_title_case_only_difference(const std::string &a, const std::string &b);
