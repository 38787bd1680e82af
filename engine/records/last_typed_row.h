#pragma once

#include "engine/records/alignment_row.h"

#include <cstdint>

// Where the typist stopped, decided once for every stage, the counters and
// the diagnostics: the last row that holds a typed word.

// The highest row index whose typed word is not empty; -1 when nothing was
// typed.
std::int32_t last_typed_row(const AlignmentRows &rows);

// Row `row` lies past the stop (`lastTypedRow`, last_typed_row): a passage
// word there was never reached, and costs nothing. With nothing typed no row
// does.
bool is_past_the_stop(std::int32_t row, std::int32_t lastTypedRow);
