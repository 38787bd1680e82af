#pragma once

#include <QString>

// Which invisible characters a text of a language may keep. Devanagari keeps
// the zero-width joiner and non-joiner that conjuncts need; Default drops them.
enum class TypingTextPolicy {
    Default = 0,
    Devanagari = 1,
};

// Devanagari for "hindi" and "marathi" (any case, surrounding blanks ignored).
TypingTextPolicy typing_text_policy_for_language(const QString &language);

// Drops invisible and control characters, turns every single whitespace
// character into one space (runs are kept, line breaks vanish) and composes
// the result to Unicode NFC.
QString typing_text_canonicalize(const QString &text, TypingTextPolicy policy);

// The text with every word cut after its first maxUnits units that the
// canonical form keeps (a pair of surrogates counts two; a pair is never
// split). Words are what the canonical form splits at whitespace; dropped
// units neither count nor split. The text itself when no word is longer.
QString typing_text_cut_long_words(const QString &text, TypingTextPolicy policy, int maxUnits);

// Length of the canonical form of the first min(cursor, length) units of the
// text; 0 for cursor <= 0. The caller caps it at the canonical text's length.
int typing_text_canonicalize_cursor(const QString &text, int cursor, TypingTextPolicy policy);
