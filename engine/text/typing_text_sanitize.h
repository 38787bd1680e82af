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

// Length of the canonical form of the first min(cursor, length) units of the
// text; 0 for cursor <= 0. The caller caps it at the canonical text's length.
int typing_text_canonicalize_cursor(const QString &text, int cursor, TypingTextPolicy policy);
