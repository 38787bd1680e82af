#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// Display forms shared by the result dashboard, its sheets, guides and dialogs.

// Empty for an invalid value; the value's own text when it is not a finite
// number; a whole number below 10^15 without decimals; else two decimals.
QString format_result_metric_value(const QVariant &value);

// Minutes and seconds ("05:00", "125:30") of the seconds rounded half away
// from zero; negative values count as 0.
QString format_duration_label(double seconds);

// The number under the first alias the hash holds; the fallback when none.
double result_lookup_double(const QHash<QString, QVariant> &result, const QStringList &keys, double fallback);

// A number rounded half away from zero and written as a whole number.
QString format_result_int(double value);

// The minutes in a sum that divides by them, written so that the sum gives
// the figure worked out with them: two decimals when they hold the minutes
// exactly, else the whole seconds over 60 (8 s is "(8 / 60)", not 0.13), else
// enough decimals.
QString format_result_sum_minutes(double minutes);

// A figure that a sum multiplies by, with every decimal it has (at least
// two): 25 / 400 is 0.0625, which two decimals would show as 0.06.
QString format_result_sum_factor(double value);

// An HTML-escaped sheet text that a narrow sheet may break onto lines only
// before a bracketed part at its top level: "12.60 (63 / 5)" breaks before
// "(63 / 5)", never inside it; every other blank is a non-breaking space.
QString result_text_unbroken_html(const QString &escaped);

// A sheet value: a trailing bracketed formula ("12.60 [Total Keystrokes / 5]")
// is shown small and grey behind the figure; the parts break as
// result_text_unbroken_html says.
QString compact_result_formula_html(const QString &value);
