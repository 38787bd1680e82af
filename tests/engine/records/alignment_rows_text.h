#pragma once

// Alignment rows written out for readable comparisons in the engine's tests.

#include "engine/records/alignment_row.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

// The rows on one line, each "reference/typed/etype", joined by " | ".
inline QString describeAlignment(const AlignmentRows &rows)
{
    QStringList parts;
    for (const auto &[reference, typed, etype] : rows)
        parts << QString::fromStdString(reference + "/" + typed + "/" + etype);
    return parts.join(QLatin1String(" | "));
}
