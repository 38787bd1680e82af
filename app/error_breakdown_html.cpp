/*
 * Writes the HTML of the error breakdown: the mistakes or a message that there are none, a panel
 * of penalty rules and, for English, a table of error counts. build_error_breakdown_html joins
 * these parts and picks the rules by language. The Hindi panel also shows keystroke totals looked
 * up in the result, while the English counts come from the alignment rows. The functions keep no
 * state and return strings that are put together as they are.
 */
#include "app/error_breakdown_html.h"

#include "app/result_formatting.h"

namespace {

// Both texts go in unescaped, so they must be valid HTML; the callers here pass fixed wording.
QString rule_item(const QString &name, const QString &hindi)
{
    return QStringLiteral("<li style='margin-bottom: 6px;'><b>%1</b> %2</li>").arg(name, hindi);
}

// The items must already be complete list elements, as they are joined with nothing between them.
QString rule_list(const QStringList &items)
{
    return QStringLiteral("<ul style='color: #444; line-height: 1.4; margin: 6px 0 0 0;'>%1</ul>")
        .arg(items.join(QString()));
}

// What a missed and an extra word are, told alike in both rule boxes.
const QString kOmissionHindi = QStringLiteral("कोई शब्द टाइप करना भूल जाना।");
const QString kAdditionHindi = QStringLiteral("अपनी मर्जी से कोई नया शब्द जोड़ देना।");

// The frame shared by the English and Hindi rules. Its argument is inserted as HTML and may hold
// more than a table: the Hindi rules add paragraphs after theirs.
QString rule_panel(const QString &table)
{
    return QStringLiteral(
               "<div style='background-color: #ffffff; border: 1px solid #ced4da; border-radius: 8px; "
               "padding: 15px; margin-top: 20px; font-family: Arial, sans-serif;'>%1</div>")
        .arg(table);
}

} // namespace

// The figure may be stored under any of several key spellings, so all of them are handed to the
// lookup, with 0 as the fallback.
double error_breakdown_full_error_keystrokes(const QHash<QString, QVariant> &result)
{
    return result_lookup_double(result,
                                {QStringLiteral("Full_Error_Keystrokes"),
                                 QStringLiteral("Full Error Keystrokes"), QStringLiteral("Full_Errors"),
                                 QStringLiteral("full_error_keystrokes")},
                                0);
}

// This figure is already at half weight: the Hindi panel doubles it to get the keystrokes
// themselves and adds it undoubled to the full errors.
double error_breakdown_half_error_keystrokes(const QHash<QString, QVariant> &result)
{
    return result_lookup_double(result,
                                {QStringLiteral("Half_Error_Keystrokes"),
                                 QStringLiteral("Half Error Keystrokes"), QStringLiteral("Half_Errors"),
                                 QStringLiteral("half_error_keystrokes")},
                                0);
}

// Goes by the table text alone: if it is empty or blank, the message of perfect accuracy appears,
// whatever the counts in the result say. Otherwise the table is appended unchanged, so it must
// already be HTML.
QString error_breakdown_mistakes_heading_html(const QString &mistakesTable)
{
    if (!mistakesTable.trimmed().isEmpty())
        return QStringLiteral(
                   "<h3 style='color: #d93025; font-family: Arial, sans-serif; margin: 15px 0 10px 0;'>"
                   "\U0001F50D Your Specific Mistakes:</h3>") +
               mistakesTable;
    return QStringLiteral("<h3 style='color: #2e7d32; font-family: Arial, sans-serif; margin-top: 15px;'>"
                          "Perfect Accuracy! 0 Errors.</h3>");
}

// Fixed text that depends on no result: the full errors fill the left column and the half errors
// the right one.
QString error_breakdown_english_penalty_rules_html()
{
    const QString full = rule_list({
        rule_item(QStringLiteral("Omission:"), kOmissionHindi),
        rule_item(QStringLiteral("Addition:"), kAdditionHindi),
        rule_item(QStringLiteral("Substitution:"), QStringLiteral("दिए गए शब्द की जगह दूसरा शब्द टाइप करना।")),
    });
    const QString half = rule_list({
        rule_item(QStringLiteral("Spelling:"), QStringLiteral("शब्द में कोई अक्षर गलत टाइप करना।")),
        rule_item(QStringLiteral("Capitalization:"),
                  QStringLiteral("कैपिटल की जगह स्मॉल या स्मॉल की जगह कैपिटल लिखना।")),
        rule_item(QStringLiteral("Spacing:"), QStringLiteral("स्पेस ना देना या एक से ज़्यादा स्पेस दे देना।")),
        rule_item(QStringLiteral("Punctuation:"),
                  QStringLiteral("विराम चिह्न (, . ? ।) छोड़ देना, बदल देना या ज़्यादा लगा देना।")),
        rule_item(QStringLiteral("Transposition:"), QStringLiteral("दो शब्दों को आपस में उलटे क्रम में टाइप करना।")),
    });
    // The percent signs of the widths are followed by a quote and not by a digit, so arg leaves
    // them alone and fills just the two places for the lists.
    const QString table =
        QStringLiteral(
            "<table width='100%' cellspacing='0' cellpadding='6' style='font-family: Arial, sans-serif; "
            "font-size: 10.5pt;'><tr>"
            "<td width='50%' valign='top' style='border-right: 1px solid #ced4da; padding-right: 12px;'>"
            "<div style='font-size: 11.5pt; font-weight: bold; color: #d93025;'>"
            "\U0001F534 Full Errors (1 Penalty):</div>%1</td>"
            "<td width='50%' valign='top' style='padding-left: 12px;'>"
            "<div style='font-size: 11.5pt; font-weight: bold; color: #e67e22;'>"
            "\U0001F7E0 Half Errors (0.5 Penalty):</div>%2</td></tr></table>")
            .arg(full, half);
    return rule_panel(table);
}

// Takes full errors at full weight and half errors at half weight. With full 12 and half 3.5 the
// totals read 12 and 7, and the line below them works out 12 + 7 / 2 = 15.5. The doubling and the
// division cancel out, which is why the last figure is simply full + half.
QString error_breakdown_hindi_penalty_rules_html(double full, double half)
{
    const QString cell = QStringLiteral("border: 1px solid #dddddd; padding: 8px; text-align: left;");
    // The cell style stands in two places under the same number, so a single argument fills both
    // cells.
    const QString table =
        QStringLiteral(
            "<table width='100%' cellspacing='0' cellpadding='6' style='font-size: 10.5pt;'><tr>"
            "<td width='50%' valign='top' style='%1'><b style='color: #d93025;'>Full Error (1 Penalty):"
            "</b><br>किसी शब्द में दो या अधिक की स्ट्रोक / अक्षर की गलती हो।"
            "<br><b>Not Typed:</b> %2<br><b>Extra Typed:</b> %3</td>"
            "<td width='50%' valign='top' style='%1'><b style='color: #e67e22;'>Half Error (0.5 Penalty):"
            "</b><br>किसी शब्द में केवल 1 अक्षर / Keystroke की गलती।"
            "<br><b>Punctuation:</b> विराम चिह्न (।) छोड़ देना, बदल देना या ज़्यादा लगा देना।"
            "<br><b>Transposition:</b> दो शब्दों को आपस में उलटे क्रम में टाइप करना।</td></tr></table>")
            .arg(cell, kOmissionHindi, kAdditionHindi);
    const QString totals =
        QStringLiteral(
            "<p style='font-size: 12pt; margin: 12px 0 0 0;'><b>Total Full Error Keystrokes:</b> %1</p>"
            "<p style='font-size: 12pt; margin: 4px 0 0 0;'><b>Total Half Error Keystrokes:</b> %2</p>")
            .arg(format_result_metric_value(full), format_result_metric_value(2.0 * half));
    // The totals count a half error's keystrokes whole; the sheets' Error
    // Strokes count them half.
    const QString weighting =
        half > 0 ? QStringLiteral(
                       "<p style='font-size: 10.5pt; color: #444; margin: 8px 0 0 0;'>The result "
                       "sheets count a half error at half weight: Error Strokes = %1 + %2 / 2 = %3.</p>")
                       .arg(format_result_metric_value(full), format_result_metric_value(2.0 * half),
                            format_result_metric_value(full + half))
                 : QString();
    // The weighting line is empty unless half is above zero, as both ways of counting agree
    // without half errors; the panel then ends with the totals.
    return rule_panel(table + totals + weighting);
}

// Lists the kinds that occurred, with a closing total, and returns an empty string if the total is
// 0, so that no heading stands over an empty table. Spacing 2 and spelling 1 give two rows and a
// total of 3.
QString build_granular_error_counts_table_html(const VisibleGranularErrorCounts &counts,
                                               const QString &fontFamily)
{
    // The order here is the order of the rows. Both the total and the rows are made from this
    // list, so a kind that is missing from it would appear in neither.
    const std::pair<const char *, int> kinds[] = {
        {"Spacing Errors", counts.spacing},
        {"Capitalization Errors", counts.capitalization},
        {"Spelling Errors", counts.spelling},
        {"Substitution Errors", counts.substitution},
        {"Omission Errors", counts.omission},
        {"Addition Errors", counts.addition},
        {"Punctuation Errors", counts.punctuation},
        {"Transposition Errors", counts.transposition},
        {"Other Errors", counts.other},
    };
    int total = 0;
    for (const auto &kind : kinds)
        total += kind.second;
    if (total == 0)
        return QString();

    // Escaped because the name is placed inside style attributes, where a double quote in it would
    // otherwise end the quoted family name early.
    const QString family = fontFamily.toHtmlEscaped();
    const QString base = QStringLiteral("border: 1px solid #dddddd; padding: 8px; background-color: #ffffff; "
                                        "font-size: 12pt; line-height: 1.4; font-family: \"%1\";")
                             .arg(family);
    const QString nameCell = base + QStringLiteral(" text-align: left;");
    const QString countCell = base + QStringLiteral(" text-align: center; width: 80px;");
    QString rowsHtml;
    for (const auto &kind : kinds) {
        if (kind.second > 0)
            rowsHtml +=
                QStringLiteral("<tr><td style='%1'>%2</td><td style='%3' width='80'>%4</td></tr>")
                    .arg(nameCell, QLatin1String(kind.first), countCell, QString::number(kind.second));
    }
    // Comes after the base style when the two are joined, so its background replaces the white
    // one: of two equal declarations in a style the later one wins. The header cells below rely on
    // the same order.
    const QString totalStyle = QStringLiteral(" font-weight: bold; background-color: #f8f9fa;");
    rowsHtml += QStringLiteral("<tr><td style='%1'>Total Errors</td><td style='%2' width='80'>%3</td></tr>")
                    .arg(nameCell + totalStyle, countCell + totalStyle, QString::number(total));
    const QString headerCell = base + QStringLiteral(" background-color: #f2f2f2; font-weight: bold;");
    // All four parts go in through one call, so a percent sign in the family name or the rows is
    // not taken for another place to fill.
    return QStringLiteral(
               "<div style='margin-top: 20px;'><h3 style='font-size: 13pt; color: #333333; "
               "font-family: \"%1\";'>Granular Error Counts</h3><table width='100%' cellspacing='0' "
               "style='width: 100%; border-collapse: collapse;'><tr><th style='%2'>Error Type</th>"
               "<th style='%3'>Count</th></tr>%4</table></div>")
        .arg(family, headerCell + QStringLiteral(" text-align: left;"),
             headerCell + QStringLiteral(" text-align: center;"), rowsHtml);
}

// The language decides which inputs count: the Hindi page uses result and ignores rows and
// englishFontFamily, while the English page does the reverse. The mistakes table heads both.
QString build_error_breakdown_html(const QHash<QString, QVariant> &result, bool hindi,
                                   const QString &mistakesTable, const QList<QVariant> &rows,
                                   const QString &englishFontFamily)
{
    if (hindi)
        return error_breakdown_mistakes_heading_html(mistakesTable) +
               error_breakdown_hindi_penalty_rules_html(error_breakdown_full_error_keystrokes(result),
                                                        error_breakdown_half_error_keystrokes(result));
    return error_breakdown_mistakes_heading_html(mistakesTable) +
           error_breakdown_english_penalty_rules_html() +
           build_granular_error_counts_table_html(count_visible_granular_errors_english(rows),
                                                  englishFontFamily);
}
