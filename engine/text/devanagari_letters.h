#pragma once

#include <string>
#include <vector>

namespace engine_text {

// The letters of a Devanagari text (UTF-8) as a typist makes them, each as
// its bytes: a consonant with its nukta; the alphabet's letters written as a
// cluster (क्ष, ज्ञ, त्र, श्र); a half letter (the consonant with its virama
// before another consonant, as र् of the reph, also over र in र्र); the
// rakar sign (virama and र after a consonant, one key in Kruti Dev); a sign
// without a letter to carry it (the dotted circle and the sign, as
// read_kruti_dev writes it); every other code point on its own (vowels,
// vowel signs, nasal signs, punctuation, Latin letters).
std::vector<std::string> devanagari_letters(const std::string &text);

} // namespace engine_text
