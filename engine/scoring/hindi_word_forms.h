#pragma once

#include "engine/text/evaluation_memo.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the scoring policy's Hindi pair classifier reads of one word. An
// evaluation grades each word against many others (every stretch the fair
// path aligns again asks for the kind of each pair of its table), so a word's
// forms are made once while an EvaluationMemoScope is open rather than once
// for every pair it stands in. Its letters, which most pairs of other words
// never reach, are cut the first time a pair asks for them.
class HindiWordForms
{
public:
    explicit HindiWordForms(const std::string &word);

    const std::string &reading() const { return m_reading; } // word_reading: the letters it shows
    const std::string &compact() const { return m_compact; } // reading_compact_form of the reading
    std::size_t points() const { return m_points; }          // code points of the word as typed
    std::size_t readingPoints() const { return m_readingPoints; }
    std::size_t compactPoints() const { return m_compactPoints; }
    // devanagari_letters of the reading and of the compact form.
    const std::vector<std::string> &readingLetters() const;
    const std::vector<std::string> &compactLetters() const;

private:
    std::string m_reading;
    std::string m_compact;
    std::size_t m_points = 0;
    std::size_t m_readingPoints = 0;
    std::size_t m_compactPoints = 0;
    // A memo's forms belong to the thread of its scope, as do forms made
    // outside one: the letters are filled without a lock.
    mutable std::optional<std::vector<std::string>> m_readingLetters;
    mutable std::optional<std::vector<std::string>> m_compactLetters;
};

using HindiWordFormsMemo = EvaluationMemo<struct HindiWordFormsTag, std::shared_ptr<const HindiWordForms>>;

// The forms of a word of a Hindi passage: from this evaluation's memo when
// the word was met before, made afresh outside a scope.
std::shared_ptr<const HindiWordForms> hindi_word_forms(const std::string &word);
