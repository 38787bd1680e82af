#include "engine/text/passage_keys.h"

#include "engine/text/whitespace.h"

#include <cstddef>
#include <memory_resource>
#include <string_view>
#include <unordered_map>

namespace {

// Calls visit(begin, end) for the part of every word between its edge
// punctuation, in text order.
template <typename Visit>
void for_each_word_core(const std::string &text, EvaluationLanguage language, const Visit &visit)
{
    const auto is_space = [&text](std::size_t pos) {
        return engine_text::is_tab_newline_or_space(static_cast<unsigned char>(text[pos]));
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (is_space(pos)) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !is_space(end))
            ++end;
        const std::string_view word(text.data() + pos, end - pos);
        std::size_t begin = 0;
        std::size_t stop = word.size();
        edge_punctuation_bounds(word, language, &begin, &stop);
        if (begin < stop)
            visit(pos + begin, pos + stop);
        pos = end;
    }
}

// The keys each word is written in: those of the first passage word that
// reads the same (word_reading). Every distinct word is read once, across
// both texts: a passage repeats its common words, and the typist types them
// again. A whole passage is read for a few typed words, so the tables live in
// one arena and the readings share one buffer.
class PassageKeys
{
public:
    PassageKeys(EvaluationLanguage language, std::size_t words)
        : m_language(language), m_keysOfReading(words, &m_arena), m_keysOfWord(words, &m_arena)
    {
    }

    // A passage word, in passage order: the first of its reading gives the
    // keys of that reading.
    std::string_view passage_word(std::string_view word) { return keys_of(word, true); }
    std::string_view typed_word(std::string_view word) { return keys_of(word, false); }

private:
    std::string_view keys_of(std::string_view word, bool passage)
    {
        const auto [known, fresh] = m_keysOfWord.try_emplace(word, word);
        if (!fresh)
            return known->second;
        word_reading(word, m_language, &m_reading);
        const auto found = m_keysOfReading.find(m_reading);
        if (found != m_keysOfReading.end())
            known->second = found->second;
        else if (passage)
            m_keysOfReading.emplace(stored(m_reading), word);
        return known->second;
    }

    // A copy of the text in the arena.
    std::string_view stored(std::string_view text)
    {
        char *bytes = static_cast<char *>(m_arena.allocate(text.size(), 1));
        text.copy(bytes, text.size());
        return {bytes, text.size()};
    }

    EvaluationLanguage m_language;
    std::pmr::monotonic_buffer_resource m_arena;
    std::string m_reading;
    // Readings, in the arena, and words, views into the two texts (which
    // outlive this), to the keys each takes.
    std::pmr::unordered_map<std::string_view, std::string_view> m_keysOfReading;
    std::pmr::unordered_map<std::string_view, std::string_view> m_keysOfWord;
};

template <typename KeysOf>
std::string rekeyed(const std::string &text, EvaluationLanguage language, const KeysOf &keysOf)
{
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for_each_word_core(text, language, [&](std::size_t begin, std::size_t end) {
        const std::string_view core(text.data() + begin, end - begin);
        const std::string_view keys = keysOf(core);
        if (keys == core)
            return;
        out.append(text, copied, begin - copied);
        out += keys;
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
    // About as many distinct words as a passage of this size holds.
    PassageKeys keys(language, reference.size() / 8);
    // The passage first, in its order, so that every reading has its keys
    // before a typed word asks for them.
    std::string keyedReference =
        rekeyed(reference, language, [&keys](std::string_view word) { return keys.passage_word(word); });
    return {std::move(keyedReference),
            rekeyed(typed, language, [&keys](std::string_view word) { return keys.typed_word(word); })};
}
