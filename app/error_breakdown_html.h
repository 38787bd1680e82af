#pragma once

#include "engine/display/resolved_display.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// The rich text of the error breakdown dialog: the student's own mistakes,
// the exams' penalty rules and, for English, the count of each kind.

// The mistakes heading: the table under "Your Specific Mistakes", or
// "Perfect Accuracy! 0 Errors." when the table is blank.
QString error_breakdown_mistakes_heading_html(const QString &mistakesTable);
QString error_breakdown_english_penalty_rules_html();
QString error_breakdown_hindi_penalty_rules_html(double full, double half);
QString build_granular_error_counts_table_html(const VisibleGranularErrorCounts &counts,
                                               const QString &fontFamily);

// The whole text of the dialog for one result.
QString build_error_breakdown_html(const QHash<QString, QVariant> &result, bool hindi,
                                   const QString &mistakesTable, const QList<QVariant> &rows,
                                   const QString &englishFontFamily);

double error_breakdown_full_error_keystrokes(const QHash<QString, QVariant> &result);
double error_breakdown_half_error_keystrokes(const QHash<QString, QVariant> &result);
