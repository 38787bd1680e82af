#pragma once

#include "engine/interpreter/interpreter_working_state.h"

#include <cstdint>
#include <string>

// A typed word near the end, with the row it sits on.
struct TailTypedClusterEntry
{
    std::int32_t row = -1;
    std::string word;
};

// One of the common Hindi function words that are too frequent to anchor a
// realignment (the word is given in its compact form).
bool is_weak_hindi_anchor(const std::string &compact_word);

// How badly a typed word fits a reference word near the tail, in mistakes:
// what the scoring policy charges the pair (0.0, 0.5 or 1.0), or a half for
// the start of the word cut off by the stop (it stands on the word it
// begins); 1.0 when either word is empty.
double local_tail_pair_penalty(const std::string &reference, const std::string &typed,
                               EvaluationLanguage language);

// When the last typed word fits a reference word of the stretch after the last
// strong anchor clearly better than the word the alignment paired it with,
// groups the stretch as one realigned tail (type 10). Appends at most one group.
void detect_multi_omission_tail_realign(const AlignmentRows &rows, LogicalMistakeGroups &groups,
                                        OwnedRows &owned, EvaluationLanguage language);
