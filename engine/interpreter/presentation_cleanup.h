#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/text/evaluation_language.h"

#include <string>

// The last step of the grouping: each logical mistake group rewrites its rows
// for presentation (a retried word moves onto the passage word it was typed
// for, a tail is cut where the typist stopped), and the groups follow their
// rows into the rewritten list.

// Rewrites the rows of logical mistake groups for presentation; the input is
// not changed. A rewritten row takes the kind of its new word pair, graded in
// the language of the passage.
AlignmentRows presentation_cleanup_alignment(const AlignmentRows &rows, const LogicalMistakeGroups &groups,
                                             EvaluationLanguage language);
// Empties the typed word of a non-correct row and marks it "skipped_by_jump";
// an index outside the list changes nothing.
void mark_row_skipped_by_jump(AlignmentRows &rows, int index);
std::string group_row_signature_key(const AlignmentRow &row);
// Moves the row indices and anchors of the groups from the rows before the
// clean-up to the rows after it; rows that changed leave their group. Given
// the rows as the clean-up left them (before any reorder), the anchor2 of a
// tail group (type 10) whose row the clean-up rewrote follows that row, and
// the group's anchor3 is dropped, since the row now carries the group's pair.
LogicalMistakeGroups remap_groups_to_alignment_rows(const AlignmentRows &oldRows,
                                                    const AlignmentRows &newRows,
                                                    const LogicalMistakeGroups &groups,
                                                    const AlignmentRows *cleanedRows = nullptr);
