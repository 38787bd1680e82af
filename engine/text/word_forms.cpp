#include "engine/text/word_forms.h"

#include "engine/text/utf8_text.h"
#include "engine/text/whitespace.h"

#include <algorithm>

namespace engine_text {

namespace {

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool compact_drops(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return is_tab_newline_or_space(byte) || is_ascii_word_punctuation(byte);
}

// The word between the language's edge marks, with the characters
// skipLength(word, pos, end) names dropped and A-Z folded where the language
// folds case.
template <typename SkipLength>
std::string edge_trimmed_compact(const std::string &word, EvaluationLanguage language,
                                 const SkipLength &skipLength)
{
    std::size_t begin = 0;
    std::size_t end = word.size();
    edge_punctuation_bounds(word, language, &begin, &end);
    const bool foldCase = folds_ascii_case(word, language);
    std::string out;
    out.reserve(end - begin);
    std::size_t pos = begin;
    while (pos < end) {
        if (const std::size_t skip = skipLength(word, pos, end)) {
            pos += skip;
            continue;
        }
        out.push_back(foldCase ? folded(word[pos]) : word[pos]);
        ++pos;
    }
    return out;
}

} // namespace

std::string normalized_word(const std::string &word)
{
    std::size_t begin = 0;
    std::size_t end = word.size();
    while (begin < end && is_ascii_word_punctuation(static_cast<unsigned char>(word[begin])))
        ++begin;
    while (end > begin && is_ascii_word_punctuation(static_cast<unsigned char>(word[end - 1])))
        --end;
    return ascii_lower(word.substr(begin, end - begin));
}

std::string compact_form(const std::string &word)
{
    std::string out;
    out.reserve(word.size());
    for (const char c : word) {
        if (!compact_drops(c))
            out.push_back(folded(c));
    }
    return out;
}

std::size_t compact_form_size(const std::string &word)
{
    return static_cast<std::size_t>(
        std::count_if(word.begin(), word.end(), [](char c) { return !compact_drops(c); }));
}

std::string reading_compact_form(const std::string &reading)
{
    std::string out;
    out.reserve(reading.size());
    for (const std::string &c : utf8_codepoints(reading)) {
        if (c.size() == 1 && compact_drops(c[0]))
            continue;
        if (c == "\xE0\xA5\xA4" || c == "\xE0\xA5\xA5") // । ॥
            continue;
        out += c;
    }
    return out;
}

std::string level2b_compact_form(const std::string &word, EvaluationLanguage language)
{
    return edge_trimmed_compact(word, language, [](const std::string &text, std::size_t pos, std::size_t) {
        return is_tab_newline_or_space(static_cast<unsigned char>(text[pos])) ? std::size_t{1}
                                                                              : std::size_t{0};
    });
}

std::string interpreter_compact_form(const std::string &word, EvaluationLanguage language)
{
    return edge_trimmed_compact(word, language,
                                [](const std::string &text, std::size_t pos, std::size_t end) {
                                    const std::size_t space = interpreter_space_length_at(text, pos, end);
                                    return space != 0 ? space : zero_width_length_at(text, pos, end);
                                });
}

bool hyphen_for_space(const std::string &spaced, const std::string &joined, EvaluationLanguage language)
{
    const std::size_t space = spaced.find(' ');
    if (space == std::string::npos || spaced.find(' ', space + 1) != std::string::npos)
        return false;
    const bool hindi = language == EvaluationLanguage::Hindi;
    const std::string first =
        hindi ? word_reading(spaced.substr(0, space), language) : spaced.substr(0, space);
    const std::string second =
        hindi ? word_reading(spaced.substr(space + 1), language) : spaced.substr(space + 1);
    const std::string whole = hindi ? word_reading(joined, language) : joined;
    if (whole.size() <= first.size() + second.size() || whole.compare(0, first.size(), first) != 0 ||
        whole.compare(whole.size() - second.size(), second.size(), second) != 0)
        return false;
    const std::string hyphen = whole.substr(first.size(), whole.size() - first.size() - second.size());
    return hyphen == "-" || hyphen == "\u2010" || hyphen == "\u2011";
}

} // namespace engine_text
