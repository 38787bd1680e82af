/*
 * Scans the rows from the end for the last typed text, and tests other rows against the index
 * found.
 */
#include "engine/records/last_typed_row.h"

std::int32_t last_typed_row(const AlignmentRows &rows)
{
    for (std::size_t r = rows.size(); r > 0; --r) {
        if (!std::get<1>(rows[r - 1]).empty())
            return static_cast<std::int32_t>(r - 1);
    }
    return -1;
}

bool is_past_the_stop(std::int32_t row, std::int32_t lastTypedRow)
{
    return lastTypedRow >= 0 && row > lastTypedRow;
}
