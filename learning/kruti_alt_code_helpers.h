#pragma once

#include <QChar>
#include <QString>

// Kruti Dev puts some conjuncts and signs on characters above U+007F, which a
// typist enters as Alt + a four-digit keypad code. These helpers recognise
// such characters and words, give the code of a character, build the hint
// that names the code, and drop the Alt-code words from a Hindi reference.

// True when the trimmed word holds an Alt-code character: U+0080 to U+00FF or
// one of the further Windows-1252 characters of the override table.
bool hindi_word_contains_alt_code(const QString &word);

// The text's words without those that need an Alt code, joined by single
// blanks (line breaks and runs of whitespace collapse).
QString hindi_filter_alt_key_words(const QString &text);

// The four-digit decimal Alt code that types ch, or empty when ch has none.
QString kruti_alt_numpad_code_for_keystroke(const QChar &ch);

// Rich text telling the student which Alt code types ch; empty when ch needs none.
QString kruti_alt_key_helper_html(const QChar &ch);

// The text unchanged when Alt-code words are allowed (or it is empty),
// otherwise hindi_filter_alt_key_words of it.
QString kruti_reference_text_for_display(const QString &text, bool allowAltCodeWords);
