#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/result_dict.h"

#include <string>

// Stroke-based scoring of the DSSSB exams: five strokes make a word and every
// mistaken row costs two words.
struct Method3DsssbSnapshot
{
    double total_strokes = 0;
    double total_mistakes = 0;
    double total_words_typed = 0;
    double gross_wpm = 0;
    double net_errors = 0;
    double penalty_errors = 0;
    double net_words_typed = 0;
    double net_wpm = 0;
    double accuracy = 0;
};

Method3DsssbSnapshot calculate_method3_dsssb_scores(double strokes, double mistakes, double minutes);
Method3DsssbSnapshot calculate_method3_dsssb_scores_for_session(const AlignmentRows &rows,
                                                                const std::string &typed, double minutes);
ResultDict build_method3_result_dict(const Method3DsssbSnapshot &snapshot);
void merge_method3_result_into_dict(ResultDict *dict, const Method3DsssbSnapshot &snapshot);
