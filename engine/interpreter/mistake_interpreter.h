#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/text/evaluation_language.h"

#include <utility>

// Groups the rows of one evaluation into logical mistakes, so that the
// scoring policy counts what the typist did rather than what the alignment
// shows. The passes run in a fixed order over a private copy of the rows; each
// claims the rows it groups, and the final commit keeps every row in at most
// one group.
class MistakeInterpreter
{
public:
    struct Analysis
    {
        AlignmentRows rows;          // the rewritten copy, same length and order as the input
        LogicalMistakeGroups groups; // committed groups, in commit order
    };

    MistakeInterpreter() = delete;

    // The language of the passage decides which bytes every same-word test
    // takes for edge punctuation (in Kruti Dev , ; ' " ? . ) : are letters).
    static Analysis analyze_with_alignment(const AlignmentRows &rows, EvaluationLanguage language);

    // Only the committed groups of analyze_with_alignment.
    static LogicalMistakeGroups analyze(const AlignmentRows &rows, EvaluationLanguage language);
};
