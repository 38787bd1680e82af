#pragma once

#include <QString>
#include <QVariant>

// An error type in its normalised form (normalized_etype): trimmed, "-"
// turned into "_", lower case, one trailing "_error" and one trailing
// " error" removed ("Omission-Error" -> "omission"). Its kind is read with
// row_kind_of_etype (row_kind.h).
QString normalize_alignment_error_type(QString errorType);

// True for a normalised type that names an omission ("o", "omit",
// "omission"); false for a type not yet normalised ("omission_error").
bool is_alignment_omission_row(const QString &normalizedErrorType);

// Takes one result row apart: a row map (AlignmentRowMap) or a list of at
// least three values (reference, typed, error type). Returns false and writes
// nothing for anything else, or when a string output pointer is null; the two
// int outputs may be null.
bool extract_detailed_alignment_row(const QVariant &row, QString *referenceWord, QString *typedWord,
                                    QString *errorType, int *refIndex = nullptr, int *refWordCount = nullptr);
