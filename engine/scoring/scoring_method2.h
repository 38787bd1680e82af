#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/result_dict.h"

// Word-based scoring: whole words per alignment row (right, wrong, extra,
// missed), gross and net words per minute, accuracy and marks out of 25.
struct Method2ScoringSnapshot
{
    double total_paragraph_words = 0;
    double right_words = 0;
    double wrong_words = 0;
    double extra_typed_words = 0;
    double missed_words = 0;
    double wrong_and_extra_words = 0;
    double total_typed_words = 0;
    double gross_wpm = 0;
    double net_wpm = 0;
    double accuracy = 0;
    double marks = 0;
};

Method2ScoringSnapshot calculate_method2_scores(const AlignmentRows &rows, double minutes);
// The figures from the word counts of a snapshot (its right, wrong, extra,
// missed and paragraph words): the totals, speeds, accuracy and marks.
Method2ScoringSnapshot method2_scores_of_word_counts(const Method2ScoringSnapshot &counts, double minutes);
ResultDict build_method2_result_dict(const Method2ScoringSnapshot &snapshot);
void merge_method2_result_into_dict(ResultDict *dict, const Method2ScoringSnapshot &snapshot);
