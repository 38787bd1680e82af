#pragma once

#include "engine/text/evaluation_memo.h"

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// The language of the passage being judged, as the fair path's same-word
// tests need it. Hindi is typed in Kruti Dev, where the keys , ; ' " ? . ) :
// type letters (ए य श ष घ ण द्ध रू) and the case of a key picks another
// letter; only a word written in Devanagari code points (Unicode Hindi) has
// those bytes as punctuation, as English has.
enum class EvaluationLanguage {
    English = 0,
    Hindi = 1,
};

// True for "hindi" in any case, surrounding blanks ignored: a session's
// language key and a result's language label ("Hindi") alike.
bool language_is_hindi(const QString &language);

// Hindi for "hindi" and "marathi" (any case, surrounding blanks ignored),
// English for anything else.
EvaluationLanguage evaluation_language_for(const QString &language);

// The word as a Kruti Dev word: a Hindi passage's word without a Devanagari
// code point.
bool is_kruti_dev_word(std::string_view word, EvaluationLanguage language);

// The letters an examiner reads in a word of this language: the Devanagari a
// Kruti Dev word shows (read_kruti_dev); any other word as it stands. A Kruti
// Dev word is read once while an EvaluationMemoScope is open (an evaluation
// reads the same words for every pair the policy grades).
std::string word_reading(const std::string &word, EvaluationLanguage language);
// The same into *reading, kept nowhere: for a caller that reads a whole
// passage once, word by word, into one buffer.
void word_reading(std::string_view word, EvaluationLanguage language, std::string *reading);
using WordReadingMemo = EvaluationMemo<struct WordReadingTag, std::string>;

// The edge punctuation of this language: a byte that the same-word tests drop
// at the edges of this word. ! " ' ( ) , . : ; ? in English and Unicode Hindi,
// only ! and ( in a Kruti Dev word.
bool is_edge_punctuation_byte(unsigned char c, const std::string &word, EvaluationLanguage language);

// The word between its edge punctuation: [*begin, *end) of its bytes; empty
// (begin == end) when the word is punctuation only.
void edge_punctuation_bounds(std::string_view word, EvaluationLanguage language, std::size_t *begin,
                             std::size_t *end);
// The word between its edge punctuation (edge_punctuation_bounds).
std::string without_edge_punctuation(std::string_view word, EvaluationLanguage language);

// A-Z fold to a-z when two words of this language are compared (not in a
// Kruti Dev word, where "gS" and "gs" are different letters).
bool folds_ascii_case(const std::string &word, EvaluationLanguage language);

// A mark that closes a sentence at the end of this word: . ? ! in English and
// Unicode Hindi; in a Kruti Dev word the danda (typed A) and !.
bool is_closing_mark_byte(unsigned char c, const std::string &word, EvaluationLanguage language);

// The ASCII marks every word form of the engine strips at a word's edge:
// ! " ' ( ) , . : ; ?
bool is_ascii_word_punctuation(unsigned char c);
