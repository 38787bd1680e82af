#pragma once

#include "engine/display/resolved_display.h"

#include <QString>
#include <QVariant>

// One result row read back from its row map: its words and type
// (extract_detailed_alignment_row) and how it is shown
// (read_resolved_row_fields). Every screen and counter that lists or counts
// rows reads them through read_result_row, so they agree on which rows are
// rows.
struct ResultRow
{
    QString reference;
    QString typed;
    QString error_type;
    ResolvedRowDisplay display;
};

// False for a row whose words cannot be read or that carries no display
// fields (not a map, or no "penalty_tier"), and for a null record: such a row
// is left out, and the record is not to be read.
bool read_result_row(const QVariant &row, ResultRow *out);
