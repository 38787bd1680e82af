/*
 * Works out the readings and code point counts of a Hindi word and hands them out as one shared
 * object. The constructor fills everything except the letter lists, which the two getters cut on
 * demand and keep.
 */
#include "engine/scoring/hindi_word_forms.h"

#include "engine/text/devanagari_letters.h"
#include "engine/text/evaluation_language.h"
#include "engine/text/utf8_text.h"
#include "engine/text/word_forms.h"

// Members are initialised in declaration order, so m_reading must stay declared ahead of m_compact
// and the counts that are read from it.
HindiWordForms::HindiWordForms(const std::string &word)
    : m_reading(word_reading(word, EvaluationLanguage::Hindi)),
      m_compact(engine_text::reading_compact_form(m_reading)),
      m_points(engine_text::utf8_codepoint_count(word)),
      m_readingPoints(engine_text::utf8_codepoint_count(m_reading)),
      m_compactPoints(engine_text::utf8_codepoint_count(m_compact))
{
}

const std::vector<std::string> &HindiWordForms::readingLetters() const
{
    // The returned reference points into this object, so the caller must keep the object alive
    // while using it.
    if (!m_readingLetters)
        m_readingLetters = engine_text::devanagari_letters(m_reading);
    return *m_readingLetters;
}

const std::vector<std::string> &HindiWordForms::compactLetters() const
{
    if (!m_compactLetters)
        m_compactLetters = engine_text::devanagari_letters(m_compact);
    return *m_compactLetters;
}

std::shared_ptr<const HindiWordForms> hindi_word_forms(const std::string &word)
{
    return HindiWordFormsMemo::get(word, [&word] { return std::make_shared<const HindiWordForms>(word); });
}
