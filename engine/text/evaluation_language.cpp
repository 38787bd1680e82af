/*
 * Settles how a word's bytes are judged: as Kruti Dev keys or as ordinary text. The word-level
 * tests ask is_kruti_dev_word, which looks at the word as well as the language, so one Hindi
 * passage can mix both sorts. The answer picks the edge marks, the closing marks, the case folding
 * and whether the word is read into Devanagari first.
 */
#include "engine/text/evaluation_language.h"

#include "engine/text/devanagari_classes.h"
#include "engine/text/kruti_dev_reading.h"
#include "engine/text/typing_text_sanitize.h"

bool language_is_hindi(const QString &language)
{
    return language.trimmed().compare(QLatin1String("hindi"), Qt::CaseInsensitive) == 0;
}

EvaluationLanguage evaluation_language_for(const QString &language)
{
    // The languages typed in Devanagari are the ones judged as Hindi.
    return typing_text_policy_for_language(language) == TypingTextPolicy::Devanagari
               ? EvaluationLanguage::Hindi
               : EvaluationLanguage::English;
}

bool is_kruti_dev_word(std::string_view word, EvaluationLanguage language)
{
    // With Hindi, an empty word or one of digits alone also counts as Kruti Dev.
    return language == EvaluationLanguage::Hindi && !engine_text::has_devanagari_code_point(word);
}

std::string word_reading(const std::string &word, EvaluationLanguage language)
{
    if (!is_kruti_dev_word(word, language))
        return word;
    // The word alone is a sufficient key, because only Kruti Dev words reach the memo.
    return WordReadingMemo::get(word, [&word] { return engine_text::read_kruti_dev(word); });
}

void word_reading(std::string_view word, EvaluationLanguage language, std::string *reading)
{
    if (is_kruti_dev_word(word, language))
        engine_text::read_kruti_dev(word, reading);
    else
        reading->assign(word);
}

bool is_edge_punctuation_byte(unsigned char c, const std::string &word, EvaluationLanguage language)
{
    if (is_kruti_dev_word(word, language))
        return c == '!' || c == '(';
    return is_ascii_word_punctuation(c);
}

void edge_punctuation_bounds(std::string_view word, EvaluationLanguage language, std::size_t *begin,
                             std::size_t *end)
{
    // Tested once on the whole word, not per byte; the marks below have to match those of
    // is_edge_punctuation_byte.
    const bool kruti = is_kruti_dev_word(word, language);
    const auto edge = [kruti](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return kruti ? byte == '!' || byte == '(' : is_ascii_word_punctuation(byte);
    };
    std::size_t b = 0;
    std::size_t e = word.size();
    while (b < e && edge(word[b]))
        ++b;
    // Stopping at b keeps the bounds in order: English "?!" gives 2 and 2, an empty range. Hindi
    // "(gS)" gives 1 and 4, since ) types a letter there.
    while (e > b && edge(word[e - 1]))
        --e;
    *begin = b;
    *end = e;
}

std::string without_edge_punctuation(std::string_view word, EvaluationLanguage language)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    edge_punctuation_bounds(word, language, &begin, &end);
    return std::string(word.substr(begin, end - begin));
}

bool folds_ascii_case(const std::string &word, EvaluationLanguage language)
{
    return !is_kruti_dev_word(word, language);
}

bool is_closing_mark_byte(unsigned char c, const std::string &word, EvaluationLanguage language)
{
    if (is_kruti_dev_word(word, language))
        return c == 'A' || c == '!';
    return c == '.' || c == '?' || c == '!';
}

bool is_ascii_word_punctuation(unsigned char c)
{
    switch (c) {
    case '!':
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '.':
    case ':':
    case ';':
    case '?':
        return true;
    default:
        return false;
    }
}
