/*
 * Builds made-up result rows, one helper for each outcome of comparing a reference word with a
 * typed one. The helpers fill a TestRow, and test_row() alone turns its fields into the keyed map,
 * wrapped in a QVariant. A new key is therefore added in one place.
 */
#pragma once

// Result rows for the result-screen tests, written as the engine's row maps.
#include "engine/records/alignment_row_map.h"

#include <QList>
#include <QString>
#include <QVariant>

// The helpers fill this by position, so the order of the fields matters: nearly all are strings,
// and two swapped ones would still compile. The last may be left out and is then "Show".
struct TestRow
{
    QString reference;
    QString typed;
    QString errorType;
    QString layout;      // paragraph_layout
    QString kind;        // display_kind
    QString tier;        // penalty_tier
    bool listed = false; // show_in_english_error_list
    QString category;    // english_category_label
    QString visibility = QStringLiteral("Show");
};

inline QVariant test_row(const TestRow &r)
{
    AlignmentRowMap map;
    map.insert(kRowMapReferenceWord, r.reference);
    map.insert(kRowMapTypedWord, r.typed);
    map.insert(kRowMapErrorType, r.errorType);
    // The same in every row, so these rows carry no position in a reference text.
    map.insert(kRowMapRefIndex, -1);
    // Counts a reference as one word whatever it holds; an addition has none and gets 0.
    map.insert(kRowMapRefWordCount, r.reference.isEmpty() ? 0 : 1);
    map.insert(kRowMapPenaltyTier, r.tier);
    map.insert(kRowMapDisplayKind, r.kind);
    map.insert(kRowMapVisibility, r.visibility);
    map.insert(kRowMapHindiPenaltyLabel, QString());
    map.insert(kRowMapEnglishCategoryLabel, r.category);
    map.insert(kRowMapParagraphLayout, r.layout);
    // One flag feeds both languages' lists, so a row is listed in both or in neither.
    map.insert(kRowMapShowInHindiErrorTable, r.listed);
    map.insert(kRowMapShowInEnglishErrorList, r.listed);
    return map;
}

inline QVariant correct_row(const QString &word)
{
    return test_row({word, word, "correct", "correct", "Correct", "Correct", false, "Correct"});
}
inline QVariant spelling_row(const QString &reference, const QString &typed)
{
    return test_row(
        {reference, typed, "spelling_error", "half_correction", "Spelling", "Half", true, "Spelling Error"});
}
inline QVariant omission_row(const QString &reference)
{
    return test_row({reference, "", "omission_error", "omission_ref", "Omission", "Full", true, "Omission"});
}
inline QVariant addition_row(const QString &typed)
{
    return test_row({"", typed, "addition_error", "addition_typed", "Addition", "Full", true, "Addition"});
}
inline QVariant substitution_row(const QString &reference, const QString &typed)
{
    return test_row({reference, typed, "substitution_error", "substitution_pair", "Substitution", "Full",
                     true, "Substitution"});
}
inline QVariant unreached_row(const QString &reference)
{
    // Has an empty typed word like an omission, but stays off the error lists and replaces the
    // default visibility.
    return test_row({reference, "", "unreached", "none", "Other", "Full", false, "Unreached", "Unreached"});
}
