#pragma once

#include <QString>
#include <QStringList>

// A Kruti Dev word can be keyed in several ways that the font draws and the
// engine reads as the same Devanagari: प्रति is "izfr" or, with the Alt-code
// glyph, "çfr"; रूप is ":i" or "jwi". The practice drills accept each of them,
// as the evaluation does.

// The keyings of word that read as the same Devanagari, the word itself first.
QStringList kruti_word_keyings(const QString &word);

// The keying of word that a drill follows once typed holds what the student
// has typed of it: word itself when it begins with typed, else the first other
// keying that does; empty when none does.
QString kruti_keying_continuing(const QString &word, const QString &typed);

// The words as a Hindi drill types them: a word written in Devanagari code
// points (a passage added as Unicode) becomes the Kruti Dev keys that read as
// it, which its test takes for it; a Kruti Dev word, and a word with a
// character Kruti Dev cannot write, stays as it is.
QStringList kruti_drill_words(const QStringList &words);
