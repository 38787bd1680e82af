#pragma once

#include "engine/alignment/pre_dp_window_manager.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The alignment's table holds one cell of 9 bytes for every pair of a passage
// word (after the pre-alignment window) and a typed word, and every distance
// between two words costs the product of their lengths. These bounds keep an
// evaluation within about 400 MB and a few seconds: about 6,000 words on each
// side (far beyond an hour of typing at exam speeds) and words of 4,096 bytes
// (a key held down for minutes). More than 12,000 words on either side (the
// passage after the window; an exercise holds a few thousand, an hour of
// typing at 200 words a minute is 12,000) are refused as well: the window
// and every stage after the table walk the rows again and again.
inline constexpr std::uint64_t kMaxAlignmentCells = 36000000;
inline constexpr std::uint64_t kMaxAlignedWords = 12000;
inline constexpr std::size_t kMaxAlignedWordBytes = 4096;
// The cells bound memory; the time goes to the word comparisons. Words of up
// to 64 bytes are compared a 64-bit column at a time, longer ones byte
// against byte: two long words cost the product of their lengths, a long word
// against a short one about its own length. Their sum over every pair the
// table could compare (passage words after the window against typed words)
// stays under this bound, which keeps any accepted input within a few seconds.
// Ordinary text, whose words are all short, costs nothing here.
inline constexpr std::size_t kLongWordBytes = 64;
inline constexpr std::uint64_t kMaxLongWordComparisonCost = 200000000;

// A typed word longer than kMaxAlignedWordBytes (a key held down) loses no
// test: it is cut to its first code points past that length, which no
// passage word can equal, so it is scored as one wrong word. A cut word is
// at most this long (its last code point may take four bytes).
inline constexpr std::size_t kMaxCutTypedWordBytes = kMaxAlignedWordBytes + 4;

// The typed text with every word longer than kMaxAlignedWordBytes cut as
// said above; words are split as the alignment splits them. Reads each byte
// once and copies no more than it keeps; the text itself when no word is cut.
std::string cut_overlong_typed_words(const std::string &typed);

// Why the texts cannot be evaluated, as a sentence for the user, or an empty
// text when they can. Cheap: it counts words, it aligns nothing. The window
// is the one the evaluation will align (its reach and the passage's
// language). The typed text is the one the evaluation aligns, its long words
// already cut: a word longer than a cut one is refused. In two steps, for
// an evaluation that builds the window once: what the texts hold (their
// words' lengths, the typed words' count), before any window is built; then
// what aligning them against `window`, the passage's part kept, would cost.
std::string alignment_input_refusal(const std::string &reference, const std::string &typed, WindowReach reach,
                                    EvaluationLanguage language);
std::string alignment_texts_refusal(const std::string &reference, const std::string &typed);
std::string alignment_window_refusal(const std::string &reference, const std::string &typed,
                                     const PreDpReferenceWindow &window);
