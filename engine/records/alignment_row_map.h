#pragma once

#include <QVariantMap>

// One final alignment row as the result screens receive it. The first five
// keys are always present; the eight display keys come from the row's
// resolved display record and readers must accept a map without them.
using AlignmentRowMap = QVariantMap;

inline constexpr char kRowMapReferenceWord[] = "reference_word";          // QString, not trimmed
inline constexpr char kRowMapTypedWord[] = "typed_word";                  // QString
inline constexpr char kRowMapErrorType[] = "error_type";                  // QString, the row's etype
inline constexpr char kRowMapRefIndex[] = "ref_index";                    // int, -1 for a blank reference
inline constexpr char kRowMapRefWordCount[] = "ref_word_count";           // int, 0 for a blank reference
inline constexpr char kRowMapPenaltyTier[] = "penalty_tier";              // QString
inline constexpr char kRowMapDisplayKind[] = "display_kind";              // QString
inline constexpr char kRowMapVisibility[] = "visibility";                 // QString
inline constexpr char kRowMapHindiPenaltyLabel[] = "hindi_penalty_label"; // QString
inline constexpr char kRowMapEnglishCategoryLabel[] = "english_category_label";       // QString
inline constexpr char kRowMapParagraphLayout[] = "paragraph_layout";                  // QString
inline constexpr char kRowMapShowInHindiErrorTable[] = "show_in_hindi_error_table";   // bool
inline constexpr char kRowMapShowInEnglishErrorList[] = "show_in_english_error_list"; // bool
// The words the error tables show where they are not the row's own (a word
// transposition's swapped words): written only where set.
inline constexpr char kRowMapListedReferenceWords[] = "listed_reference_words"; // QString
inline constexpr char kRowMapListedTypedWords[] = "listed_typed_words";         // QString
// The tiers of the charges a row carries beside its own ("Half", "Full"): a
// word typed as its parts with one part typed otherwise pays for that part
// beside its joins' half. Written only where set; the result sheets count
// them too.
inline constexpr char kRowMapFurtherPenaltyTiers[] = "further_penalty_tiers"; // QStringList
// Their kinds, as the row's display kind names its own ("Spelling"): the
// error tables count them by kind.
inline constexpr char kRowMapFurtherDisplayKinds[] = "further_display_kinds"; // QStringList

// The row as the mistake groups charge it, which the word-counting methods
// read (a skipped passage word is an omission, a word transposition one
// mistaken word): written only where the evaluation grouped its mistakes, so
// readers fall back to the row's own etype and typed word without them.
inline constexpr char kRowMapChargedErrorType[] = "charged_error_type"; // QString
inline constexpr char kRowMapChargedTypedWord[] = "charged_typed_word"; // QString
