#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/text/evaluation_language.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// Level-2B intent reconciliation: inside each zone between two trustworthy
// correct rows, a skipped reference word (omission row) is bound to the later
// extra typed word (addition row) that most resembles it, so that the pair can
// be charged as one retry. Every operation is a pure function of its inputs and
// runs the whole reconciliation afresh.
namespace l2b_shadow {

// One binding that survived the re-check, as the interpreter turns it into a
// retry group.
struct AcceptedRetryMapping
{
    std::int32_t zone_id = 0;
    std::int32_t omit_row = 0;
    std::int32_t add_row = 0;
    std::string reference_word; // the omission row's reference word
    std::string typed_word;     // the addition row's typed word
    double score = 0.0;
};

// An addition row that stays extra typing.
struct PreservedAdditionRef
{
    std::int32_t row = 0;
    std::string typed_word; // empty when the index lies outside the rows
};

struct ProjectionSummary
{
    std::vector<AcceptedRetryMapping> accepted;
    std::vector<PreservedAdditionRef> preserved;
};

// The accepted retry mappings and the preserved addition rows, zone by zone.
// The language of the passage says which bytes are edge punctuation when
// words are compared.
ProjectionSummary build_projection_summary(const AlignmentRows &rows,
                                           const std::unordered_set<std::int32_t> &owned_rows,
                                           const LogicalMistakeGroups &groups, EvaluationLanguage language);

// Diagnostic run: when production or intent reconciliation is on, runs the
// reconciliation and writes its "[L2B]" lines to standard error when the
// Level-2B log is on.
void analyze(const AlignmentRows &rows, const std::unordered_set<std::int32_t> &owned_rows,
             const LogicalMistakeGroups &groups, EvaluationLanguage language);

// The same run as a multi-line text; empty when production and intent
// reconciliation are both off.
std::string build_report(const AlignmentRows &rows, const std::unordered_set<std::int32_t> &owned_rows,
                         const LogicalMistakeGroups &groups, EvaluationLanguage language);

// Why a binding of (omission row, addition row) collides with rows that
// earlier passes own: "structural_owns_omit:<name>", "omit_row_claimed",
// "structural_owns_add:<name>", "add_row_claimed", or empty for none.
std::string check_collision(std::int32_t omit_row, std::int32_t add_row,
                            const std::unordered_set<std::int32_t> &owned_rows,
                            const LogicalMistakeGroups &groups);

// A copy of every group of level 1 (the passes that ran before Level-2B).
LogicalMistakeGroups filter_prior_l2_groups(const LogicalMistakeGroups &groups);

// Whether the reconciliation runs at all: production or intent reconciliation
// is on.
bool level2b_active();

// One zone's reconciliation as it stands on the rows: the bindings accepted,
// the addition rows left extra, the omission rows left unbound, and the rows
// of weak substitutions split into halves (ascending row indices).
struct ZoneProjection
{
    std::vector<AcceptedRetryMapping> accepted;
    std::vector<std::int32_t> preserved_additions;
    std::vector<std::int32_t> unconsumed_omissions;
    std::vector<std::int32_t> exploded_rows;
};

// Every zone's projection, in zone order.
std::vector<ZoneProjection> project_zones(const AlignmentRows &rows,
                                          const std::unordered_set<std::int32_t> &owned_rows,
                                          const LogicalMistakeGroups &groups, EvaluationLanguage language);

} // namespace l2b_shadow
