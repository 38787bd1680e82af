#include "engine/text/word_forms.h"

#include "engine/text/evaluation_memo.h"
#include "engine/text/utf8_text.h"
#include "engine/text/whitespace.h"

#include <algorithm>
#include <memory>
#include <vector>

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

// Kruti Dev's key for the hyphen, which its reading shows as "-" (its "-"
// writes a full stop).
constexpr char kKrutiDevHyphen = '&';

// What the words of a text read (word_reading), the spaces between them kept.
std::string text_reading(const std::string &text, EvaluationLanguage language)
{
    if (language != EvaluationLanguage::Hindi)
        return text;
    std::string reading;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = text.find(' ', start);
        reading +=
            word_reading(text.substr(start, space == std::string::npos ? space : space - start), language);
        if (space == std::string::npos)
            return reading;
        reading.push_back(' ');
        start = space + 1;
    }
}

// The reading without the spaces and hyphens that join its parts, into
// *parts; *hyphen is set when a hyphen stood in it. False when a hyphen joins
// no two parts (a dash standing alone, a hyphen at a word's edge): that is a
// mark of its own, not a join.
bool without_joins(const std::string &reading, std::string *parts, bool *hyphen)
{
    parts->reserve(reading.size());
    const auto isPart = [&reading](std::size_t pos) {
        return pos < reading.size() && reading[pos] != ' ' && hyphen_length_at(reading, pos) == 0;
    };
    for (std::size_t pos = 0; pos < reading.size();) {
        if (reading[pos] == ' ') {
            ++pos;
        } else if (const std::size_t length = hyphen_length_at(reading, pos)) {
            if (parts->empty() || reading[pos - 1] == ' ' || !isPart(pos + length))
                return false;
            *hyphen = true;
            pos += length;
        } else {
            parts->push_back(reading[pos++]);
        }
    }
    return true;
}

// The parts a word reads (word_reading), cut at its hyphens.
std::vector<std::string> parts_read(const std::string &word, EvaluationLanguage language)
{
    const std::string reading = word_reading(word, language);
    std::vector<std::string> parts(1);
    for (std::size_t pos = 0; pos < reading.size();) {
        if (const std::size_t length = hyphen_length_at(reading, pos)) {
            parts.emplace_back();
            pos += length;
        } else {
            parts.back().push_back(reading[pos++]);
        }
    }
    return parts;
}

} // namespace

std::size_t hyphen_length_at(const std::string &reading, std::size_t pos)
{
    if (reading[pos] == '-')
        return 1;
    if (reading[pos] != '\xE2')
        return 0;
    return reading.compare(pos, 3, "\u2010") == 0 || reading.compare(pos, 3, "\u2011") == 0 ? 3 : 0;
}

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

bool is_cut_off(const std::string &part, const std::string &word)
{
    return !part.empty() && part.size() < word.size() && word.compare(0, part.size(), part) == 0;
}

std::string reading_compact_form(const std::string &reading)
{
    std::string out;
    out.reserve(reading.size());
    for (std::size_t pos = 0; const std::size_t length = decode_utf8_at(reading, pos).length; pos += length) {
        const std::string_view c(reading.data() + pos, length);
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

std::shared_ptr<const JoinsRead> joins_read(const std::string &text, EvaluationLanguage language)
{
    return EvaluationMemo<struct JoinsReadTag, std::shared_ptr<const JoinsRead>>::get(
        std::string(1, static_cast<char>(language)) + text, [&] {
            auto read = std::make_shared<JoinsRead>();
            read->reading = text_reading(text, language);
            read->partsRead = without_joins(read->reading, &read->parts, &read->hyphen);
            return std::shared_ptr<const JoinsRead>(std::move(read));
        });
}

bool hyphen_slip(const JoinsRead &reference, const JoinsRead &typed)
{
    return reference.reading != typed.reading && reference.partsRead && typed.partsRead &&
           (reference.hyphen || typed.hyphen) && !reference.parts.empty() && reference.parts == typed.parts;
}

bool hyphen_slip(const std::string &reference, const std::string &typed, EvaluationLanguage language)
{
    if (reference == typed || (!may_hold_hyphen(reference) && !may_hold_hyphen(typed)))
        return false;
    return hyphen_slip(*joins_read(reference, language), *joins_read(typed, language));
}

namespace {

std::vector<std::string> cut_at(const std::string &text, const std::string &join)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t pos = text.find(join); pos != std::string::npos; pos = text.find(join, start)) {
        parts.push_back(text.substr(start, pos - start));
        start = pos + join.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string joined_by(const std::vector<std::string> &parts, const std::string &join)
{
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k)
        text += (k == 0 ? std::string() : join) + parts[k];
    return text;
}

} // namespace

std::string HyphenParts::with_part(std::size_t k, std::size_t t) const
{
    std::vector<std::string> whole = passage;
    whole[k] = typed[t];
    return joined_by(whole, join);
}

std::string HyphenParts::typed_whole() const
{
    return joined_by(typed, join);
}

bool HyphenParts::typed_again(std::size_t t, EvaluationLanguage language) const
{
    if (typedRead[t] == typedRead[t - 1])
        return true;
    const std::string again = without_edge_punctuation(typed[t], language);
    return !again.empty() && again == without_edge_punctuation(typed[t - 1], language);
}

namespace {

// More typed parts than the passage word's, but for those typed_again may
// find, told from the parts as typed before the typing is read: a typing
// that reads as its bytes has its parts read so, and Kruti Dev parts joined
// by its "&" each read as they read alone (no key of it spans the "&", whose
// "-" moves no sign typed before or after its letter across it); in any
// other typing every part may be typed again.
bool typed_past_the_word(const HyphenParts &parts, const std::string &joined, EvaluationLanguage language)
{
    const std::size_t n = parts.passage.size();
    const std::size_t m = parts.typed.size();
    if (m <= n)
        return false;
    const bool kruti = is_kruti_dev_word(joined, language);
    if (kruti ? parts.join != std::string(1, kKrutiDevHyphen)
              : hyphen_length_at(parts.join, 0) != parts.join.size())
        return false;
    const auto mayBeAgain = [&](const std::string &part, const std::string &before) {
        if (part == before)
            return true;
        const std::string bare = without_edge_punctuation(part, language);
        return (!bare.empty() && bare == without_edge_punctuation(before, language)) ||
               (kruti && word_reading(part, language) == word_reading(before, language));
    };
    // Past the word once n of the m - 1 typed parts after the first are
    // not typed again.
    std::size_t notAgain = 0;
    for (std::size_t t = 1; t < m && notAgain < n; ++t)
        notAgain += mayBeAgain(parts.typed[t], parts.typed[t - 1]) ? 0 : 1;
    return notAgain >= n;
}

} // namespace

bool hyphen_parts_typed(const std::string &reference, const std::string &typed, EvaluationLanguage language,
                        HyphenParts *parts)
{
    if (typed.find(' ') == std::string::npos || reference.find(' ') != std::string::npos ||
        !may_hold_hyphen(reference))
        return false;
    // The passage word's own hyphen: Kruti Dev's key, or the first one it holds.
    std::string join;
    if (is_kruti_dev_word(reference, language)) {
        join.assign(1, kKrutiDevHyphen);
    } else {
        for (std::size_t pos = 0; pos < reference.size() && join.empty(); ++pos) {
            if (const std::size_t length = hyphen_length_at(reference, pos))
                join = reference.substr(pos, length);
        }
    }
    if (join.empty())
        return false;
    std::string joined;
    joined.reserve(typed.size() + 2 * join.size());
    for (const char c : typed) {
        if (c == ' ')
            joined += join;
        else
            joined.push_back(c);
    }
    if (joined == reference)
        return false;
    HyphenParts found;
    found.join = join;
    found.passage = cut_at(reference, join);
    found.typed = cut_at(joined, join);
    // Each typed part stands on a part of the word, but for a part typed
    // again right after itself: more typed parts than that are none of its
    // typings (told first, where it can be, from the parts as typed).
    if (found.passage.size() < 2 || typed_past_the_word(found, joined, language))
        return false;
    found.passageRead = parts_read(reference, language);
    found.typedRead = parts_read(joined, language);
    // Parts cut the same by their bytes and by what they read, none empty.
    if (found.passageRead.size() != found.passage.size() || found.typedRead.size() != found.typed.size() ||
        found.passageRead == found.typedRead)
        return false;
    for (const std::vector<std::string> *side : {&found.passageRead, &found.typedRead}) {
        if (std::any_of(side->begin(), side->end(), [](const std::string &part) { return part.empty(); }))
            return false;
    }
    std::size_t again = 0;
    for (std::size_t t = 1; t < found.typed.size(); ++t)
        again += found.typed_again(t, language) ? 1 : 0;
    if (found.typed.size() > found.passage.size() + again)
        return false;
    *parts = std::move(found);
    return true;
}

bool may_hold_hyphen(const std::string &text)
{
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        if (text[pos] == kKrutiDevHyphen || hyphen_length_at(text, pos) != 0)
            return true;
    }
    return false;
}

bool is_hyphen_joined_part(const std::string &part, const std::string &word, EvaluationLanguage language)
{
    if (part.empty() || !may_hold_hyphen(word))
        return false;
    const std::string reading = word_reading(word, language);
    const std::string partReading = word_reading(part, language);
    if (partReading.empty())
        return false;
    bool joined = false;
    bool found = false;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < reading.size();) {
        if (const std::size_t length = hyphen_length_at(reading, pos)) {
            joined = true;
            found = found || reading.compare(start, pos - start, partReading) == 0;
            pos += length;
            start = pos;
        } else {
            ++pos;
        }
    }
    return joined && (found || reading.compare(start, std::string::npos, partReading) == 0);
}

} // namespace engine_text
