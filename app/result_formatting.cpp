/*
 * Turns result figures into display text: plain numbers, minutes:seconds labels, the terms of
 * written-out sums, and small HTML fragments for formulas. The functions keep no state, and the
 * sum and formula functions build on the simpler ones here.
 */
#include "app/result_formatting.h"

#include <cmath>

// An invalid value gives an empty string and non-numeric text comes back unchanged. 42.0 gives
// "42" and 42.5 gives "42.50". The 1e15 bound keeps the integer cast in range.
QString format_result_metric_value(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return value.toString();
    if (std::fabs(number) < 1e15 && number == std::trunc(number))
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'f', 2);
}

QString format_duration_label(double seconds)
{
    double rounded = std::isfinite(seconds) ? std::round(seconds) : 0.0;
    if (rounded < 0)
        rounded = 0;
    const qint64 total = static_cast<qint64>(rounded);
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// The first key present wins, even if its value does not convert and yields 0; the fallback is for
// no key found.
double result_lookup_double(const QHash<QString, QVariant> &result, const QStringList &keys, double fallback)
{
    for (const QString &key : keys) {
        const auto it = result.constFind(key);
        if (it != result.constEnd())
            return it.value().toDouble();
    }
    return fallback;
}

QString format_result_int(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(std::round(value)));
}

namespace {

// The tolerance grows with the value, so 1.1 * 100, slightly off 110 in binary, still counts as
// whole.
bool is_whole(double value)
{
    return std::abs(value - std::round(value)) < 1e-9 * (1 + std::abs(value));
}

} // namespace

// 2.5 gives "2.50"; 200 seconds, which two decimals cannot express, gives "(200 / 60)".
QString format_result_sum_minutes(double minutes)
{
    if (is_whole(minutes * 100))
        return format_result_metric_value(minutes);
    if (is_whole(minutes * 60))
        return QStringLiteral("(%1 / 60)").arg(format_result_int(minutes * 60));
    return QString::number(minutes, 'g', 12);
}

QString format_result_sum_factor(double value)
{
    // Takes the fewest decimals from 2 to 5 that lose nothing: 0.5 gives "0.50", 0.125 gives
    // "0.125".
    for (int decimals = 2; decimals < 6; ++decimals)
        if (is_whole(value * std::pow(10.0, decimals)))
            return QString::number(value, 'f', decimals);
    return QString::number(value, 'g', 12);
}

// Expects escaped text without tags, whose inner spaces would be replaced too. Lines may break
// only before an outermost bracket.
QString result_text_unbroken_html(const QString &escaped)
{
    QString html;
    html.reserve(escaped.size() + 16);
    int depth = 0;
    for (int i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
            --depth;
        const bool breakable =
            c == QLatin1Char(' ') && depth == 0 && i + 1 < escaped.size() &&
            (escaped.at(i + 1) == QLatin1Char('(') || escaped.at(i + 1) == QLatin1Char('['));
        if (c == QLatin1Char(' ') && !breakable)
            html += QLatin1String("&nbsp;");
        else
            html += c;
    }
    return html;
}

QString compact_result_formula_html(const QString &value)
{
    const QString escaped = value.toHtmlEscaped();
    const int open = escaped.indexOf(QLatin1Char('['));
    const int close = escaped.lastIndexOf(QLatin1Char(']'));
    // "40 WPM [200 / 5]" becomes "40 WPM" at 11pt and the bracket at 9pt, with a breakable space
    // between. Text starting with "[" stays in one piece.
    if (open > 0 && close > open) {
        return QStringLiteral("<span style='font-size:%1pt; color:#2C3E50;'>%2</span>")
                   .arg(11)
                   .arg(result_text_unbroken_html(escaped.left(open).trimmed())) +
               QStringLiteral(" <span style='font-size:9pt; color:#777777;'>%1</span>")
                   .arg(result_text_unbroken_html(escaped.mid(open, close - open + 1)));
    }
    return QStringLiteral("<span style='font-size:%1pt; color:#2C3E50;'>%2</span>")
        .arg(11)
        .arg(result_text_unbroken_html(escaped));
}
