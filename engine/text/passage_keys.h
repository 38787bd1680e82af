#pragma once

#include "engine/text/evaluation_language.h"

#include <string>

// A passage and a typed text in which the same letters are written in the
// same keys.
struct PassageKeyedTexts
{
    std::string reference;
    std::string typed;
};

// In Hindi, every word (between its edge punctuation) whose letters
// (word_reading) are those of a passage word takes the keys the passage
// first writes them in: "izR;sd" typed for "çR;sd", "jw" for ":" are the word
// the examiner reads, and the fair path's same-word tests compare bytes.
// Spaces and edge punctuation stay as they are; English texts are returned
// unchanged.
PassageKeyedTexts with_passage_keys(const std::string &reference, const std::string &typed,
                                    EvaluationLanguage language);
