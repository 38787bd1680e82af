#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/records/result_dict.h"
#include "engine/text/evaluation_language.h"

#include <cstdint>
#include <string>
#include <vector>

// Diagnostic only: sets the errors the production scoring charges beside the
// errors it would charge if every accepted Level-2B retry mapping were scored
// as one substitution, and writes the difference to standard error. Nothing
// computed here reaches a result.
namespace l2b_scoring {

struct SemanticScoringComparison
{
    ErrorDict production_errors;
    ErrorDict semantic_errors;
    std::int32_t substitutions_projected = 0;
    std::int32_t omissions_prevented = 0;
    std::int32_t preserved_additions = 0;
    std::vector<std::string> best_retry_lines;         // typed word " -> " reference word
    std::vector<std::string> preserved_addition_words; // typed word of each preserved addition row
};

// Computes the comparison when semantic scoring is on and logs it when the
// Level-2B log is on as well; then drops it. Pairs are graded in the
// passage's language, as the production scoring grades them.
void emit_debug_if_enabled(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                           EvaluationLanguage language);

SemanticScoringComparison compute_comparison(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                             EvaluationLanguage language);

// Writes the "[L2B]" comparison lines while both flags are on.
void log_comparison(const SemanticScoringComparison &comparison);

// The comparison as one multi-line text.
std::string format_scoring_report(const SemanticScoringComparison &comparison);

} // namespace l2b_scoring
