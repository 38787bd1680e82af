#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The typed text as one colour-coded paragraph (correct words plain, wrong
// words red with the expected word in blue brackets, missed and extra words
// red, the unreached rest left out) and the English detailed error table.
// Hindi words are Kruti Dev text: each is wrapped in the Kruti Dev font, and
// brackets that must look like brackets in an ordinary font.

inline constexpr char kResultTextColor[] = "#2C3E50";
inline constexpr char kResultWrongColor[] = "#d93025";
inline constexpr char kResultExpectedColor[] = "#0055CC";

QString build_result_paragraph_html(const QList<QVariant> &rows, const QString &sessionLanguage);

// HTML of the numbered mistakes of an English test; empty when no row is
// listed. rowCount (may be null) gets the number of rows.
QString render_english_detailed_error_table(const QList<QVariant> &rows, int *rowCount);

QString performance_summary_hindi_word_html(const QString &word, const QString &style);
QString comparison_paragraph_ascii_bracket_span(const QString &text);
QString format_hindi_comparison_correction_pair_html(const QString &typed, const QString &reference);
