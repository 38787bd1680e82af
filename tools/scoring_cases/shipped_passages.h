#pragma once

// The passages of every shipped exercise as the program reads them (English,
// and Hindi in Kruti Dev), and the shapes typed into them: slipped, cut-off
// and early words, words drawn at random, runs typed twice at the stop.
#include "engine/text/evaluation_language.h"

#include <QString>

#include <cctype>
#include <iterator>
#include <random>
#include <string>
#include <vector>

struct ShippedPassage
{
    QString id;
    EvaluationLanguage language;
    std::vector<std::string> words;
};

// Every shipped exercise, English first; an empty list and `error` set when
// the exercises beside the program cannot be read.
std::vector<ShippedPassage> load_shipped_passages(QString *error);

// The word with a letter near its middle typed twice, a one-letter slip the
// policy mostly grades as a half. Empty for a word without an ASCII letter or
// digit.
inline std::string doubled_letter(const std::string &word)
{
    for (std::size_t offset = 0; offset < word.size(); ++offset) {
        for (const std::size_t at : {word.size() / 2 + offset, word.size() / 2 - offset}) {
            if (at < word.size() && std::isalnum(static_cast<unsigned char>(word[at]))) {
                std::string slipped = word;
                slipped.insert(at, 1, word[at]);
                return slipped;
            }
        }
    }
    return {};
}

// The slips the sweeps type into a word: a key typed twice, the last letter
// left out ("form" for "forms"), a capital (English), a wrong word.
enum class WordSlip { OneKey, LetterMissing, Capital, WrongWord };
constexpr WordSlip kWordSlips[] = {WordSlip::OneKey, WordSlip::LetterMissing, WordSlip::Capital,
                                   WordSlip::WrongWord};

// The word with `slip` typed into it; empty where the slip does not fit it.
inline std::string slipped_word(const std::string &word, WordSlip slip, EvaluationLanguage language)
{
    switch (slip) {
    case WordSlip::OneKey:
        return doubled_letter(word);
    case WordSlip::LetterMissing: {
        const QString text = QString::fromStdString(word);
        return text.size() >= 4 ? text.chopped(1).toStdString() : std::string();
    }
    case WordSlip::Capital:
        if (language == EvaluationLanguage::Hindi || word.empty() ||
            !std::islower(static_cast<unsigned char>(word[0])))
            return {};
        return static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))) + word.substr(1);
    case WordSlip::WrongWord:
        return "qzxv";
    }
    return {};
}

// The first half of a word's characters (at least one left out), empty for
// a word too short to cut.
inline std::string cut_off(const std::string &word)
{
    const QString text = QString::fromStdString(word);
    if (text.size() < 3)
        return {};
    return text.left(text.size() / 2).toStdString();
}

// The words with word w typed `early` places before its own, the words it
// is typed before each one place on.
inline std::vector<std::string> word_typed_early(const std::vector<std::string> &words, std::size_t w,
                                                 std::size_t early)
{
    const std::size_t from = w - early;
    std::vector<std::string> moved(words.begin(), words.begin() + static_cast<long>(from));
    moved.push_back(words[w]);
    moved.insert(moved.end(), words.begin() + static_cast<long>(from), words.begin() + static_cast<long>(w));
    moved.insert(moved.end(), words.begin() + static_cast<long>(w + 1), words.end());
    return moved;
}

// Words drawn from a generated passage's vocabulary, never the word drawn
// just before: a flawless "so so" is read on its own, apart from them.
class WordDraw
{
public:
    WordDraw(const std::vector<std::string> &vocabulary, std::mt19937 &random)
        : m_vocabulary(vocabulary), m_random(random)
    {
    }
    std::string operator()()
    {
        std::string drawn;
        do
            drawn = m_vocabulary[m_random() % m_vocabulary.size()];
        while (drawn == m_previous);
        m_previous = drawn;
        return drawn;
    }

private:
    const std::vector<std::string> &m_vocabulary;
    std::mt19937 &m_random;
    std::string m_previous;
};

// Shapes near the end of one passage that a run-typed-twice sweep counts, to
// take every n-th of them across the passages: 15 stops, 6 run lengths, 9
// words after, 6 last words.
constexpr std::size_t kRunAtTheStopShapes = 15 * 6 * 9 * (2 + std::size(kWordSlips));

// Runs of words typed twice just before the stop, over one passage:
// `read(p, k, stop, last)` for the run of k words from passage word p typed
// again and the typing stopped at passage word `stop`, its last word typed
// `last` (empty: typed right). Mid-passage at every `step`-th place and at
// every 5th of the last 30 words, runs of 3 to 13 words, 0 to 8 words after
// them; near the end, stops 1 to 15 words short of it, runs of 3 to 8 words,
// the last word right, cut off or with each slip, every `endStep`-th shape
// counted on from `shape` (the passages before it took the shapes before).
template <typename Read>
void runs_typed_twice_at_the_stop(const ShippedPassage &passage, std::size_t step, std::size_t endStep,
                                  std::size_t shape, const Read &read)
{
    const std::vector<std::string> &words = passage.words;
    std::vector<std::size_t> places;
    for (std::size_t p = 1 + words.size() % step; p + 13 + 8 + 30 < words.size(); p += step)
        places.push_back(p);
    for (std::size_t p = words.size() - 30; p + 3 <= words.size(); p += 5)
        places.push_back(p);
    for (const std::size_t p : places) {
        for (std::size_t k = 3; k <= 13; k += 2) {
            for (std::size_t after = 0; after <= 8 && p + k + after <= words.size(); ++after)
                read(p, k, p + k + after - 1, std::string());
        }
    }
    for (std::size_t shortOf = 1; shortOf <= 15; ++shortOf) {
        const std::size_t stop = words.size() - 1 - shortOf;
        for (std::size_t k = 3; k <= 8; ++k) {
            for (std::size_t after = 0; after <= 8; ++after) {
                // The last word clean, cut off, or with one of the slips.
                for (std::size_t kind = 0; kind < 2 + std::size(kWordSlips); ++kind) {
                    if (shape++ % endStep != 0 || stop + 1 < k + after + 1)
                        continue;
                    const std::string last =
                        kind == 0   ? words[stop]
                        : kind == 1 ? cut_off(words[stop])
                                    : slipped_word(words[stop], kWordSlips[kind - 2], passage.language);
                    if (!last.empty())
                        read(stop + 1 - k - after, k, stop, kind == 0 ? std::string() : last);
                }
            }
        }
    }
}
