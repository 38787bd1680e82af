#pragma once

#include "engine/records/alignment_row.h"
#include "engine/records/logical_mistake_group.h"
#include "engine/scoring/row_charges.h"
#include "engine/text/evaluation_language.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

// How the result screens show one row: its penalty tier, kind of mistake,
// visibility, labels, paragraph drawing and whether the error tables list it.
struct ResolvedRowDisplay
{
    QString penalty_tier;           // "Correct", "Half", "Full"
    QString display_kind;           // "Spelling", "Capitalization", "Omission", "Addition", "Substitution",
                                    // "Spacing", "Punctuation", "Transposition", "Correct", "Other"
    QString visibility;             // "Show", "SkippedByJump", "Unreached"
    QString hindi_penalty_label;    // "Correct", "Half Error", "Full Error"
    QString english_category_label; // e.g. "Spelling Error", "Omission", or the title case of the type
    QString paragraph_layout;       // "correct", "half_correction", "omission_ref", "addition_typed",
                                    // "substitution_pair", "none"
    bool show_in_hindi_error_table = false;
    bool show_in_english_error_list = false;
    // The words the error tables list for the row where its own words would
    // mislead: a transposition's swapped words ("week next" for "next week"),
    // the passage word a transposed word's slip stands for. Empty: the row's.
    QString listed_reference_words;
    QString listed_typed_words;
    // The tiers of the charges the row carries beside its own (RowCharge::also),
    // each counted as a mistake of its own, and their kinds (as display_kind).
    QStringList further_penalty_tiers;
    QStringList further_display_kinds;

    ~ResolvedRowDisplay();
};

// Visible error rows counted by kind (granular error counts of the result sheets).
struct VisibleGranularErrorCounts
{
    int spacing = 0;
    int capitalization = 0;
    int spelling = 0;
    int substitution = 0;
    int omission = 0;
    int addition = 0;
    int punctuation = 0;
    int transposition = 0;
    int other = 0;
};

namespace resolved_display_detail {
QString hindi_penalty_label_from_etype_norm(const QString &etypeNorm);
}

// The record of a row on its own: its tier is the tier the scoring policy
// charges such a row (ScoringPolicy::row_charged_as). Word pairs are judged
// in the language of the passage.
ResolvedRowDisplay resolve_display_from_presentation_row(const std::string &referenceWord,
                                                         const std::string &typedWord,
                                                         const std::string &etype,
                                                         EvaluationLanguage language);
// One record per row, showing what the row was charged
// (ScoringPolicy::charge_rows): its tier is the tier of its charge, a row
// that carries none is "Correct" and unlisted, a group's charge shows once,
// on the row that carries it, with the words it stands for; a word
// transposition's half is of kind "Transposition", a closing mark left out
// (an edge punctuation group) a "Punctuation" slip; a row the typist never
// reached shows nothing.
std::vector<ResolvedRowDisplay> build_resolved_display_from_alignment(const AlignmentRows &rows,
                                                                      const std::vector<RowCharge> &charges,
                                                                      EvaluationLanguage language);
// Spelling rows whose words differ only in punctuation, in the language of
// the passage (in Kruti Dev the comma and its neighbours are letters), show
// as "Punctuation" slips.
void name_punctuation_slips(std::vector<ResolvedRowDisplay> *records, const AlignmentRows &rows,
                            EvaluationLanguage language);

// The passage and typed words an error table lists for a row: the record's
// listed words where set, else the row's own.
QString listed_reference_words(const QString &rowReference, const ResolvedRowDisplay &record);
QString listed_typed_words(const QString &rowTyped, const ResolvedRowDisplay &record);

// Reads the display fields back from a row map; false for anything that is
// not a map or lacks "penalty_tier" (the record is then left as it was).
bool read_resolved_row_fields(const QVariant &row, ResolvedRowDisplay *record);

VisibleGranularErrorCounts count_visible_granular_errors(const QList<QVariant> &rows, bool english);
VisibleGranularErrorCounts count_visible_granular_errors_english(const QList<QVariant> &rows);
VisibleGranularErrorCounts count_visible_granular_errors_hindi(const QList<QVariant> &rows);

QString resolved_hindi_penalty_label_for_etype_norm(const QString &errorType);
QString classify_hindi_mistake_type(const QString &errorType);
QString resolved_penalty_tier_hindi_label(const QString &penaltyTier);
