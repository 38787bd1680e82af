#pragma once

// Row maps as the engine hands them on (alignment_to_variant_list), for the
// tests of what reads them.

#include "engine/display/resolved_display.h"
#include "engine/records/alignment_row.h"
#include "engine/text/evaluation_language.h"
#include "engine/typing_engine_ui.h"

#include <QString>
#include <QVariantMap>

// The map of a row with no words that shows display.
inline QVariantMap displayMap(const ResolvedRowDisplay &display)
{
    return alignment_to_variant_list({AlignmentRow()}, {display}).first().toMap();
}

// The map of a row of an English evaluation: its words, its etype and what
// the display makes of them.
inline QVariantMap rowMap(const QString &reference, const QString &typed, const QString &etype)
{
    const AlignmentRow row(reference.toStdString(), typed.toStdString(), etype.toStdString());
    const ResolvedRowDisplay display = resolve_display_from_presentation_row(
        row_reference(row), row_typed(row), row_etype(row), EvaluationLanguage::English);
    return alignment_to_variant_list({row}, {display}).first().toMap();
}
