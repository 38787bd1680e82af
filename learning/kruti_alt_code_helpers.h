#pragma once

#include <QChar>
#include <QString>

// Kruti Dev 010 puts some glyphs on characters above U+007F, which a typist
// enters with Alt and a decimal code on the numeric keypad. These helpers
// find such characters and words, name their codes, and take the words that
// need them out of a reference text for practice without Alt codes.

// True when the trimmed word holds an Alt-code character.
bool hindi_word_contains_alt_code(const QString &word);

// The words of the text without those that need an Alt code, joined by
// single blanks; an empty text stays empty.
QString hindi_filter_alt_key_words(const QString &text);

// Four decimal digits of the Alt code, or empty when the key needs none.
QString kruti_alt_numpad_code_for_keystroke(const QChar &ch);

// The text unchanged when it is empty or Alt-code words are allowed,
// otherwise hindi_filter_alt_key_words(text).
QString kruti_reference_text_for_display(const QString &text, bool allowAltCodeWords);
