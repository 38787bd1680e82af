#pragma once

#include "engine/records/alignment_row.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

// The kind of mistake a row's etype names. Every reader of a row's type
// takes it from row_kind_of_etype: the rows keep their etype strings, and no
// reader parses them on its own. The values are those of
// ScoringPolicy::ErrorTag, which is this enumeration.
enum class RowKind : std::int32_t {
    None = 0, // an etype of no known kind; charged by its word pair
    Correct = 1,
    Spacing = 2,
    Capitalization = 3,
    Spelling = 4,
    Substitution = 5,
    Omission = 6,
    Addition = 7,
    Unreached = 8,
    SkippedByJump = 9, // "soft_resync" reads as this kind too
    NotTyped = 10,
};

// The etype written for a kind: "correct", "spacing_error", ...,
// "not_typed"; None and any value out of range write "substitution_error".
const char *etype_of_row_kind(RowKind kind);

// An etype in the form its readers compare: trimmed, '-' turned into '_',
// ASCII letters lower-cased, then one trailing "_error" and then one
// trailing " error" dropped, and trimmed again ("Omission-Error" ->
// "omission").
std::string normalized_etype(std::string_view etype);

// The kind an etype names, read from its normalised form: the ten etypes
// written, "soft_resync", their normalised forms ("omission",
// "Spelling Error", "omission-error") and the short forms ("o", "omit", "a",
// "add", "sp", "space", "p", "c", "cap", "e", "s", "sub", "substitute"); an
// etype containing "omission" or "omit", "addition", "spac", "capital",
// "spell" or "substitut" names that kind (in this order). Anything else,
// the empty etype too, is None.
RowKind row_kind_of_etype(std::string_view etype);
RowKind row_kind_of_etype(const QString &etype);

// The kind of a row's etype.
inline RowKind row_kind(const AlignmentRow &row)
{
    return row_kind_of_etype(row_etype(row));
}
