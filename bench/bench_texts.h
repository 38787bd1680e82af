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
    Devanagari, // Unicode Hindi
    KrutiDev,   // the same Hindi words as the program's Hindi tests are typed
};

// A reference of referenceWords words and a typed text of about typedWords
// words with realistic mistakes: typos (substitutions, dropped letters,
// adjacent swaps), capitalisation slips, two words typed as one, two words
// typed in swapped order, an extra word, and one skipped line of twelve words.
BenchCase make_typed_case(BenchScript script, int referenceWords, int typedWords, unsigned seed);
// The same reference against typedWords random letter strings.
BenchCase make_garbage_case(int referenceWords, int typedWords, unsigned seed);

// The shapes whose cost depended on where the mistakes fall, over the
// reference of make_typed_case: its first typedWords words typed right but
// for a typo every 50 words or so; the same with the word wordsFromEnd words
// before the last typed word left out; the same with a block of blockWords
// random letter strings from a third of the way in.
BenchCase make_slips_case(BenchScript script, int referenceWords, int typedWords, unsigned seed);
BenchCase make_omission_case(BenchScript script, int referenceWords, int typedWords, int wordsFromEnd,
                             unsigned seed);
BenchCase make_garbled_block_case(BenchScript script, int referenceWords, int typedWords, int blockWords,
                                  unsigned seed);
// The passage of make_slips_case typed to its end, its last `wrongWords`
// words (one to three) typed as words of no language: wrong last words at
// the very end. With `hyphenNearEnd`, the passage's sixth and fifth words
// from the end are one word joined by a hyphen (Kruti Dev "&"), typed as it
// stands.
BenchCase make_wrong_last_words_case(BenchScript script, int referenceWords, unsigned seed,
                                     int wrongWords = 3, bool hyphenNearEnd = false);
// The passage of make_slips_case typed to its end with a word added before
// its last word, and that last word slipped: the stop read at the very end;
// `hyphenNearEnd` as above.
BenchCase make_added_before_slipped_last_case(BenchScript script, int referenceWords, unsigned seed,
                                              bool hyphenNearEnd = false);

// The reference of make_typed_case with every tenth word two words joined by
// a hyphen (Kruti Dev types it "&"), its first typedWords words typed without
// a mistake but for each hyphen typed as a space.
BenchCase make_compounds_case(BenchScript script, int referenceWords, int typedWords, unsigned seed);
