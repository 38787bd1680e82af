/*
 * Reads the words first, then the display fields; failure in the second leaves the words already
 * written.
 */
#include "engine/display/result_row.h"

#include "engine/records/alignment_display_utils.h"

bool read_result_row(const QVariant &row, ResultRow *out)
{
    return out != nullptr &&
           extract_detailed_alignment_row(row, &out->reference, &out->typed, &out->error_type) &&
           read_resolved_row_fields(row, &out->display);
}
