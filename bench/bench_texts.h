#pragma once

#include <string>

// Deterministic passages and typed texts for the evaluation benchmark, in the
// form the program evaluates: words joined by single spaces.
struct BenchCase
{
    std::string reference;
    std::string typed;
};

enum class BenchScript {
    English,
    Devanagari,
};

// A reference of referenceWords words and a typed text of about typedWords
// words with realistic mistakes: typos (substitutions, dropped letters,
// adjacent swaps), capitalisation slips, two words typed as one, two words
// typed in swapped order, an extra word, and one skipped line of twelve words.
BenchCase make_typed_case(BenchScript script, int referenceWords, int typedWords, unsigned seed);
// The same reference against typedWords random letter strings.
BenchCase make_garbage_case(int referenceWords, int typedWords, unsigned seed);
