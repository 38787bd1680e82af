/*
 * Builds the HTML of the five calculation guides from results worked out elsewhere. Methods 1, 3
 * and 4 format their figures into a numbered list, fill them into sum patterns and lay the steps
 * out as one table; methods 2 and 5 write their own markup. The result shown for a step is the
 * figure passed in, not one recomputed from the printed sum, so the sums are worded to agree with
 * it. The functions keep no state, and the finished string goes through wrap for the common font
 * and colour.
 */
#include "app/calculation_guide_html.h"

#include "app/result_formatting.h"
#include "engine/scoring/scoring_metrics.h"

#include <cmath>

namespace {

// A sum whose figure the method holds within bounds (marks at their
// maximum, a speed never below 0), written so that it still gives the
// figure shown: "max(0, -10.00 / 1)".
QString held_within(const QString &sum, double value, double low, double high)
{
    // A value equal to a bound leaves the sum as it is. With bounds 0 and 50, a value of 60 wraps
    // the sum in min(50, ...), and one of -5 in max(0, ...).
    if (value < low)
        return QStringLiteral("max(%1, %2)").arg(format_result_metric_value(low), sum);
    if (value > high)
        return QStringLiteral("min(%1, %2)").arg(format_result_metric_value(high), sum);
    return sum;
}

// The text goes in unescaped, so it has to be valid HTML already; the callers here pass fixed
// titles.
QString heading(const QString &text)
{
    return QStringLiteral(
               "<div align='center' style='background-color: #1a365d; color: #ffffff; font-weight: bold; "
               "font-size: 16px; text-transform: uppercase; border-radius: 4px; padding: 8px; "
               "margin-bottom: 15px; border-bottom: 3px solid #ffcc00;'>%1</div>")
        .arg(text);
}

// Both values are given to a single arg call, which does not search the inserted text again.
// Chained calls would, and a percent sign followed by a digit in the body could then be taken for
// a placeholder.
QString wrap(const QString &body, double lineHeight = 1.45)
{
    return QStringLiteral("<div style=\"font-family: 'Segoe UI', Arial, sans-serif; font-size: 10.5pt; "
                          "line-height: %1; color: #2C3E50;\">%2</div>")
        .arg(QString::number(lineHeight), body);
}

// One row of a guide: the rule in words, the same rule with the student's figures, and the
// outcome. The fields hold plain text, because step_table escapes them; markup or entities would
// show up literally.
struct Step
{
    QString description;
    QString formula;
    QString calculation;
    QString result;
};

QString step_table(const QList<Step> &steps)
{
    const QString head =
        QStringLiteral("background-color: #E3E8ED; border: 1px solid #C8D0D8; font-weight: bold;");
    const QString cell = QStringLiteral("border: 1px solid #D4DBE2;");
    const QString boldCell = cell + QStringLiteral(" font-weight: bold;");
    QString html =
        QStringLiteral("<table width='100%' cellspacing='0' cellpadding='7' style='background-color: "
                       "#ffffff; border-collapse: collapse;'><tr><th style='%1'>Description</th>"
                       "<th style='%1'>Formula</th><th style='%1'>Calculation</th>"
                       "<th style='%1'>Result</th></tr>")
            .arg(head);
    // Placeholder %1, the bold cell style, is used three times; %4 gives the calculation column
    // its normal weight.
    for (const Step &s : steps)
        html += QStringLiteral("<tr><td style='%1'>%2</td><td style='%1'>%3</td><td style='%4'>%5</td>"
                               "<td style='%1'>%6</td></tr>")
                    .arg(boldCell, s.description.toHtmlEscaped(), s.formula.toHtmlEscaped(), cell,
                         s.calculation.toHtmlEscaped(), s.result.toHtmlEscaped());
    return html + QStringLiteral("</table>");
}

// Puts values[i - 1] in place of %i: "%1 + (%2 / 2)" with 3 and 4 first in the list gives "3 + (4
// / 2)". A pattern may use just some of the values, so all steps of a guide can share one list.
QString fill(QString pattern, const QStringList &values)
{
    // Placeholders are replaced from the highest down, so that %1 never eats
    // the start of %10; the values are figures and never hold a '%'.
    for (int i = values.size(); i >= 1; --i)
        pattern.replace(QStringLiteral("%") + QString::number(i), values.at(i - 1));
    return pattern;
}

} // namespace

// Keeps the printed sum "(strokes / time) * 60" in step with the DPH printed beside it. With 5000
// net strokes and 10 minutes the sum gives 30000; if the view says 20000 instead, the time shown
// becomes 60 * 5000 / 20000 = 15 minutes.
double method4_guide_minutes(const Method4ResultView &view, double minutes)
{
    const double passed = scoring_minutes_at_least_hundredth(minutes);
    // The comparison is exact, so it relies on net_dph having been rounded by the same
    // scoring_round2. The two tests above 0 come first and keep the division below from a zero
    // DPH.
    if (view.net_strokes > 0 && view.net_dph > 0 &&
        scoring_round2(view.net_strokes / passed * 60.0) != view.net_dph)
        return 60.0 * view.net_strokes / view.net_dph;
    return passed; // the time the view's DPH was worked out with, or none to work back from
}

// Worked example: 3 full and 4 half mistakes make 3 + 4 / 2 = 5 gross errors and 25 error strokes.
// From 2000 strokes 1975 remain, which in 10 minutes is 11850 DPH, 40 gross WPM and 39.5 net WPM.
QString method1_calculation_guide_html(const Method1ResultView &v, double minutes)
{
    // The net strokes keep their half stroke (a half mistake costs 2.5).
    const QStringList x = {format_result_metric_value(v.full_mistakes),
                           format_result_metric_value(v.half_mistakes),
                           format_result_metric_value(v.gross_errors),
                           format_result_metric_value(v.error_strokes),
                           format_result_int(v.total_strokes),
                           format_result_metric_value(v.net_strokes),
                           format_result_sum_minutes(minutes),
                           format_result_metric_value(v.net_strokes_per_hour),
                           format_result_metric_value(v.gross_speed_wpm),
                           format_result_metric_value(v.net_speed_wpm)};
    // Patterns count the values from 1 and the result cells index them from 0: %3 in a sum is the
    // same figure as x[2]. A value added in the middle of the list shifts both, so every step
    // after it has to be renumbered.
    const QList<Step> steps = {
        {QStringLiteral("1) Gross Errors"), QStringLiteral("Full + (Half / 2)"), fill("%1 + (%2 / 2)", x),
         x[2]},
        {QStringLiteral("2) Error Strokes"), QStringLiteral("Gross Errors * 5"), fill("%3 * 5", x), x[3]},
        {QStringLiteral("3) Net Keystrokes"), QStringLiteral("Gross - Error Strokes"), fill("%5 - %4", x),
         x[5]},
        {QStringLiteral("4) Net DPH"), QStringLiteral("(Net Keystrokes / Time) * 60"),
         fill("(%6 / %7) * 60", x), x[7]},
        {QStringLiteral("5) Gross WPM"), QStringLiteral("(Gross Keystrokes / 5) / Time"),
         fill("(%5 / 5) / %7", x), x[8]},
        {QStringLiteral("6) Net WPM"), QStringLiteral("(Net Keystrokes / 5) / Time"),
         fill("(%6 / 5) / %7", x), x[9]},
    };
    return wrap(heading(QStringLiteral("SSC CGL / CHSL - CALCULATION CRITERIA")) + step_table(steps));
}

// Worked example: 10 errors cost 20 words, so 400 gross words leave 380 net words, and 10 minutes
// give 38 WPM. The time comes from the view, so no minutes are passed in.
QString method3_calculation_guide_html(const Method3ResultView &v)
{
    const QStringList x = {
        format_result_int(v.total_errors),         format_result_metric_value(v.total_penalty),
        format_result_metric_value(v.gross_words), format_result_metric_value(v.net_words),
        format_result_sum_minutes(v.time_minutes), format_result_metric_value(v.net_wpm)};
    // The lower bound of the speed is tested on the net words, since dividing by a positive time
    // does not change their sign. With more penalty than gross words, step 2 shows the negative
    // count and step 3 shows max(0, ...). HUGE_VAL means there is no upper bound.
    const QList<Step> steps = {
        {QStringLiteral("1) Total Penalty"), QStringLiteral("Total Errors * 2"), fill("%1 * 2", x), x[1]},
        {QStringLiteral("2) Net Words"), QStringLiteral("Gross Words - Total Penalty"), fill("%3 - %2", x),
         x[3]},
        {QStringLiteral("3) Net Speed"), QStringLiteral("Net Words / Time"),
         held_within(fill("%4 / %5", x), v.net_words, 0, HUGE_VAL), x[5] + QStringLiteral(" WPM")},
    };
    // The verdict comes from method3_is_qualified and the limit printed below from
    // kMethod3QualifyingNetWpm, so neither is written out a second time here.
    const bool qualified = method3_is_qualified(v);
    // The status is markup with a colour, which is why it goes into the separate table below and
    // not into a Step, where it would be escaped.
    const QString status =
        QStringLiteral("<b style='color: %1;'>%2</b>")
            .arg(qualified ? QStringLiteral("#1B8F3A") : QStringLiteral("#C62828"),
                 qualified ? QStringLiteral("Qualified") : QStringLiteral("Not Qualified"));
    const QString cell = QStringLiteral("border: 1px solid #D4DBE2;");
    // The numbers follow the order of the arguments, not of the text: %3, the required speed,
    // appears before %2, the status.
    const QString qualification =
        QStringLiteral(
            "<p style='font-weight: bold; margin-top: 14px;'>Qualification Requirements</p>"
            "<table width='100%' cellspacing='0' cellpadding='7' style='background-color: #ffffff;'>"
            "<tr><th width='45%' style='background-color: #E3E8ED; border: 1px solid #C8D0D8;'>"
            "Description</th><th style='background-color: #E3E8ED; border: 1px solid #C8D0D8;'>Value</th>"
            "</tr><tr><td style='%1'>Minimum Required Speed</td><td style='%1'>%3 WPM</td></tr>"
            "<tr><td style='%1'>Status</td><td style='%1'>%2</td></tr></table>")
            .arg(cell, status, format_result_metric_value(kMethod3QualifyingNetWpm));
    return wrap(heading(QStringLiteral("DSSSB LDC - CALCULATION CRITERIA")) + step_table(steps) +
                qualification);
}

QString method4_calculation_guide_html(const Method4ResultView &v, double minutes)
{
    // The time comes from method4_guide_minutes and may differ from the minutes passed in, so that
    // step 4 gives the DPH shown. As in method 1, %n in a pattern is x[n - 1] in a result cell.
    const QStringList x = {format_result_metric_value(v.full_mistakes),
                           format_result_metric_value(v.half_mistakes),
                           format_result_metric_value(v.gross_errors),
                           format_result_metric_value(v.error_strokes),
                           format_result_int(v.total_strokes),
                           format_result_metric_value(v.net_strokes),
                           format_result_sum_minutes(method4_guide_minutes(v, minutes)),
                           format_result_metric_value(v.net_dph),
                           format_result_metric_value(v.marks_out_of_50),
                           format_result_metric_value(v.marks_out_of_25)};
    // Step 5 gives 20 / 8000 = 0.0025 marks for each stroke per hour: 8000 DPH make 20 marks and
    // 20000 make the full 50. At 24000 the plain sum would be 60, so it is shown inside min(50,
    // ...). Step 6 needs no bound, as it halves a figure already held.
    const QList<Step> steps = {
        {QStringLiteral("1) Gross Errors"), QStringLiteral("Full + (Half / 2)"), fill("%1 + (%2 / 2)", x),
         x[2]},
        {QStringLiteral("2) Error Strokes"), QStringLiteral("Gross Errors * 5"), fill("%3 * 5", x), x[3]},
        {QStringLiteral("3) Right Strokes"), QStringLiteral("Total - Error"), fill("%5 - %4", x), x[5]},
        {QStringLiteral("4) Net DPH"), QStringLiteral("(Right / Time) * 60"), fill("(%6 / %7) * 60", x),
         x[7]},
        {QStringLiteral("5) Marks Out of 50"), QStringLiteral("(20 / 8000) * DPH"),
         held_within(fill("(20 / 8000) * %8", x), 20.0 / 8000.0 * v.net_dph, 0, 50), x[8]},
        {QStringLiteral("6) Marks Out of 25"), QStringLiteral("Marks Out of 50 / 2"), fill("%9 / 2", x),
         x[9]},
    };
    return wrap(heading(QStringLiteral("RAJ. HIGH COURT LDC/STENO - CALCULATION CRITERIA")) +
                step_table(steps));
}

// Takes loose figures instead of a view and shows them as given; of these sums only gross speed
// less mistakes is worked out again, to choose its wording. The lower half of the guide, with the
// rules and bands, depends on none of the arguments.
QString method5_calculation_guide_html(double typedCharacters, double grossWpm, double mistakes,
                                       double netWpm, double marks, const QString &status)
{
    const QString t = format_result_int(typedCharacters).toHtmlEscaped();
    const QString g = format_result_metric_value(grossWpm).toHtmlEscaped();
    const QString k = format_result_int(mistakes).toHtmlEscaped();
    const QString n = format_result_metric_value(netWpm).toHtmlEscaped();
    // Letter case is ignored, and any status other than "Qualified", an empty one included, is
    // shown in red.
    const QString color = status.compare(QLatin1String("Qualified"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("green")
                              : QStringLiteral("red");
    const QString s = status.toHtmlEscaped();
    const QString m = format_result_int(marks).toHtmlEscaped();

    QString html = heading(QStringLiteral("DELHI POLICE HCM - CALCULATION CRITERIA"));
    html += QStringLiteral(
        "<div style='background-color: #e8f4f8; border: 1px solid #bce8f1; border-radius: 5px; "
        "padding: 10px;'><p style='font-weight: bold; margin: 0 0 6px 0;'>Your Step-by-Step "
        "Calculation:</p><ul style='margin: 0;'>");
    html += QStringLiteral("<li><b>Step 1:</b> Gross Strokes = <b>%1</b></li>").arg(t);
    // The time is not among the arguments, so this step names it in words and puts a figure only
    // on the strokes and the speed.
    html +=
        QStringLiteral("<li><b>Step 2:</b> Gross Speed = (%1 &divide; 5) &divide; Time = <b>%2 WPM</b></li>")
            .arg(t, g);
    html += QStringLiteral("<li><b>Step 3:</b> Total Mistakes = <b>%1</b></li>").arg(k);
    // Each mistake takes off one whole WPM. With 30 gross WPM and 35 mistakes the difference is
    // -5, so the sum is shown inside max(0, ...) to agree with a net speed held at 0.
    html += QStringLiteral("<li><b>Step 4:</b> DP HCM Speed = %1 = <b style='color: green; font-size: 16px;'>"
                           "%2 WPM</b></li>")
                .arg(held_within(QStringLiteral("%1 - %2").arg(g, k), grossWpm - mistakes, 0, HUGE_VAL), n);
    html += QStringLiteral("<li><b>Step 5:</b> Final Result = <b style='color: %1;'>%2</b> (Marks Awarded: "
                           "<b>%3</b>)</li></ul></div>")
                .arg(color, s, m);
    html += QStringLiteral(
        "<h3>Evaluation Criteria</h3><p style='font-weight: bold; margin: 4px 0;'>1. Base "
        "Formulas</p><ul style='margin: 0;'><li><b>1 Word</b> = 5 Keystrokes</li><li><b>Gross "
        "Speed</b> = Total Words &divide; Time of Test</li><li><b>Mistakes</b> = 1 Word for each "
        "mistake (Full &amp; Half errors combined)</li><li><b>DP HCM Speed</b> = Gross Speed "
        "&minus; Mistakes</li></ul>");
    html += QStringLiteral("<p style='font-weight: bold; margin: 10px 0 4px 0;'>2. Marks Allocation &amp; "
                           "Qualification</p>");
    const QString cell = QStringLiteral("border: 1px solid #D4DBE2; text-align: center;");
    const QString head =
        QStringLiteral("background-color: #E3E8ED; border: 1px solid #C8D0D8; text-align: center;");
    QString table =
        QStringLiteral("<table align='center' width='100%' cellspacing='0' cellpadding='6' "
                       "style='background-color: #ffffff;'><tr><th style='%1'>Actual Speed (English)</th>"
                       "<th style='%1'>Actual Speed (Hindi)</th><th style='%1'>Marks Awarded</th></tr>")
            .arg(head);
    // Adds one row to `table`, which it captures by reference, so the calls must come in display
    // order. The texts go in unescaped. `extra` is appended to the style of the marks cell alone,
    // which works because `cell` ends with a semicolon.
    const auto row = [&table, &cell](const QString &english, const QString &hindi, const QString &marks,
                                     const QString &extra) {
        table += QStringLiteral("<tr><td style='%1'>%2</td><td style='%1'>%3</td><td style='%4'>%5</td></tr>")
                     .arg(cell, english, hindi, cell + extra, marks);
    };
    // The rows are the view's bands, so that the guide never tells another rule.
    const QVector<Method5Band> &bands = method5_bands();
    // Words the speed range of band i. A band ends one WPM below the start of the next, so the
    // bands must be in rising order: starts of 30 and 35 give "30 to 34 WPM", and 30 and 31 give
    // just "30 WPM". The last band has no end, so a start of 50 reads "Above 49 WPM".
    const auto speeds = [&bands](int i, bool hindi) {
        const int low = method5_band_lowest_wpm(bands[i], hindi);
        if (i + 1 == bands.size())
            return QStringLiteral("Above %1 WPM").arg(low - 1);
        const int high = method5_band_lowest_wpm(bands[i + 1], hindi) - 1;
        return low == high ? QStringLiteral("%1 WPM").arg(low)
                           : QStringLiteral("%1 to %2 WPM").arg(low).arg(high);
    };
    // The disqualified row is not a band itself but whatever lies below the first one, so the list
    // of bands must not be empty.
    row(QStringLiteral("Below %1 WPM").arg(method5_band_lowest_wpm(bands.first(), false)),
        QStringLiteral("Below %1 WPM").arg(method5_band_lowest_wpm(bands.first(), true)),
        QStringLiteral("Disqualified (0)"), QStringLiteral(" color: red; font-weight: bold;"));
    // The last band is marked as the maximum by its position, so a band added at the end takes
    // over the label and the green style.
    for (int i = 0; i < bands.size(); ++i) {
        const bool top = i + 1 == bands.size();
        row(speeds(i, false), speeds(i, true),
            (top ? QStringLiteral("%1 Marks (Max)") : QStringLiteral("%1 Marks")).arg(bands[i].marks),
            top ? QStringLiteral(" color: green; font-weight: bold;") : QString());
    }
    html += table + QStringLiteral("</table>");
    return wrap(html);
}

// Builds two tables: the marks from the right words, and the accuracy as a share of the typed
// words. `hindi` decides how many words are required and so what each right word is worth: with
// 400 required it is 25 / 400 = 0.0625 marks, with 500 it is 0.05.
QString method2_calculation_guide_html(const Method2ResultView &v, bool hindi)
{
    const double k = method2_marks_per_right_word(hindi);
    const int required = method2_required_words(hindi);
    const QString emphasis = QStringLiteral("font-weight: bold; color: #1A4F8B; font-size: 11pt;");
    // The closing semicolon is needed: the first section adds its own margin directly after this
    // string.
    const QString section =
        QStringLiteral("background-color: #ffffff; border: 1px solid #D4DBE2; border-radius: 8px; "
                       "padding: 16px 18px;");
    const QString title = QStringLiteral("font-size: 12pt; font-weight: bold;");
    const QString head =
        QStringLiteral("background-color: #E8EEF4; font-weight: bold; border: 1px solid #D4DBE2;");
    const QString cellWhite = QStringLiteral("background-color: #FFFFFF; border: 1px solid #D4DBE2;");
    const QString cellGrey = QStringLiteral("background-color: #F7FAFC; border: 1px solid #D4DBE2;");

    // The marks stop at 25: past 400 (500) right words the sum says so.
    const QString upTo = k * v.right_words > 25 ? QStringLiteral(", at most 25") : QString();
    // Labels and values are paired by index, and the loop below runs over the labels, so both
    // lists must stay equally long. At 0.0625 a word, 420 right words would make 26.25, so the
    // last label then adds "at most 25". The texts hold entities and markup and are therefore not
    // escaped.
    const QStringList labels = {
        QStringLiteral("Maximum Marks"),
        QStringLiteral("Total Required Words (Exam)"),
        QStringLiteral("Marks per Right Word (25 &divide; %1)").arg(required),
        QStringLiteral("Your Right Words"),
        QStringLiteral("Marks Obtained (%1 &times; Right Words%2)").arg(format_result_sum_factor(k), upTo),
    };
    const QStringList values = {
        QStringLiteral("25"),
        QString::number(required),
        format_result_sum_factor(k),
        format_result_int(v.right_words),
        QStringLiteral("<span style='%1'>%2 / 25</span>").arg(emphasis, format_result_metric_value(v.marks)),
    };
    QString rows;
    for (int i = 0; i < labels.size(); ++i) {
        const QString &cell = i % 2 == 0 ? cellWhite : cellGrey;
        rows += QStringLiteral("<tr><td style='%1'>%2</td><td style='%1'>%3</td></tr>")
                    .arg(cell, labels[i], values[i]);
    }

    QString html = heading(QStringLiteral("RSSB LDC - CALCULATION CRITERIA"));
    html += QStringLiteral(
        "<p align='center' style='color: #4A5568; font-size: 11pt;'>This guide walks you through "
        "your RSSB LDC result step by step. Review each section carefully to understand how your "
        "marks and accuracy were calculated.</p>");
    html += QStringLiteral(
                "<div align='center' style='%1 margin-bottom: 14px;'><p align='center' style='%2'>Section 1: "
                "Marks Calculation</p><table align='center' width='92%' cellspacing='0' cellpadding='6'>"
                "<tr><th style='%3'>Step</th><th style='%3'>Result</th></tr>%4</table></div>")
                .arg(section, title, head, rows);
    const QString formula = QStringLiteral("Accuracy = (Right Words &divide; Total Typed Words) &times; 100");
    // In "%4%" the first part is the placeholder and the last sign is printed as it stands. For
    // 380 right words of 400 typed, the accuracy passed in would be 95. Nothing is divided here,
    // so a count of 0 typed words is merely printed.
    const QString calculation =
        QStringLiteral("(%1 &divide; %2) &times; 100 = <span style='%3'>%4%</span>")
            .arg(format_result_int(v.right_words), format_result_int(v.total_typed_words), emphasis,
                 format_result_metric_value(v.accuracy_percent));
    // All six texts go in with one arg call, so the percent sign that `calculation` already holds
    // is not looked at again.
    html +=
        QStringLiteral("<div align='center' style='%1'><p align='center' style='%2'>Section 2: Accuracy "
                       "Calculation</p><table align='center' width='92%' cellspacing='0' cellpadding='6'><tr>"
                       "<th style='%3'>Formula</th><th style='%3'>Your Performance</th></tr><tr>"
                       "<td style='%4'>%5</td><td style='%4'>%6</td></tr></table></div>")
            .arg(section, title, head, cellWhite, formula, calculation);
    return wrap(html, 1.55);
}

// The height is a minimum, since resize_and_center_calculation_guide raises it for longer text.
// Method 5 is the default case, so any number outside 1 to 4 gets its title and size.
CalculationGuideFrame calculation_guide_frame(int method)
{
    switch (method) {
    case 1:
        return {QStringLiteral("Calculation & Qualification Criteria - Method 1"), QSize(900, 460)};
    case 2:
        return {QStringLiteral("Calculation & Qualification Criteria (RSSB LDC Pattern)"), QSize(700, 480)};
    case 3:
        return {QStringLiteral("Calculation & Qualification Criteria (DSSSB Pattern)"), QSize(900, 500)};
    case 4:
        return {QStringLiteral("Rajasthan High Court LDC/Steno - Scoring Guide"), QSize(900, 460)};
    default:
        return {QStringLiteral("Calculation & Qualification Criteria - Method 5"), QSize(720, 580)};
    }
}
