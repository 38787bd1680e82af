#include "engine/text/passage_keys.h"

#include "engine/text/whitespace.h"

#include <cstddef>
#include <unordered_map>

namespace {

// Calls visit(begin, end) for the part of every word between its edge
// punctuation, in text order.
template <typename Visit>
void for_each_word_core(const std::string &text, EvaluationLanguage language, const Visit &visit)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (engine_text::is_tab_newline_or_space(static_cast<unsigned char>(text[pos]))) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() &&
               !engine_text::is_tab_newline_or_space(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string word = text.substr(pos, end - pos);
        std::size_t begin = 0;
        std::size_t stop = word.size();
        edge_punctuation_bounds(word, language, &begin, &stop);
        if (begin < stop)
            visit(pos + begin, pos + stop);
        pos = end;
    }
}

// The reading of each word read once: a passage repeats its common words.
class Readings
{
public:
    explicit Readings(EvaluationLanguage language) : m_language(language) {}
    const std::string &of(const std::string &word)
    {
        auto it = m_readings.find(word);
        if (it == m_readings.end())
            it = m_readings.emplace(word, word_reading(word, m_language)).first;
        return it->second;
    }

private:
    EvaluationLanguage m_language;
    std::unordered_map<std::string, std::string> m_readings;
};

std::string rekeyed(const std::string &text, EvaluationLanguage language, Readings *readings,
                    const std::unordered_map<std::string, std::string> &keysOfReading)
{
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for_each_word_core(text, language, [&](std::size_t begin, std::size_t end) {
        const std::string core = text.substr(begin, end - begin);
        const auto keys = keysOfReading.find(readings->of(core));
        if (keys == keysOfReading.end() || keys->second == core)
            return;
        out.append(text, copied, begin - copied);
        out += keys->second;
        copied = end;
    });
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace

PassageKeyedTexts with_passage_keys(const std::string &reference, const std::string &typed,
                                    EvaluationLanguage language)
{
    if (language != EvaluationLanguage::Hindi)
        return {reference, typed};
    Readings readings(language);
    std::unordered_map<std::string, std::string> keysOfReading;
    for_each_word_core(reference, language, [&](std::size_t begin, std::size_t end) {
        const std::string core = reference.substr(begin, end - begin);
        keysOfReading.emplace(readings.of(core), core);
    });
    return {rekeyed(reference, language, &readings, keysOfReading),
            rekeyed(typed, language, &readings, keysOfReading)};
}
