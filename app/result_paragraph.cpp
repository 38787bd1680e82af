/*
 * Turns result rows into two pieces of HTML, a running paragraph and an error table. Both builders
 * walk the rows in order, unpack each with read_result_row, pass over those it rejects and append
 * to one string. The paragraph picks its markup from the row's paragraph_layout, while the table
 * takes the rows flagged show_in_english_error_list. Row text stays raw until it is put into
 * markup and is escaped just once there, so text escaped beforehand would show its entities.
 */
#include "app/result_paragraph.h"

#include "engine/display/result_row.h"
#include "foundation/ui/keyloom_fonts.h"

namespace {

const QString &k_ascii_font()
{
    // The family with a space is quoted in single quotes: a double quote
    // would end the style attribute early and leave the bracket in the Kruti
    // Dev font, where it reads as a Devanagari letter.
    static const QString font = QStringLiteral("Arial, 'Segoe UI', sans-serif");
    return font;
}

// Inserts html unescaped, because correct Hindi rows pass in finished font markup; plain text has
// to be escaped by the caller.
QString colored_span(const QString &color, const QString &html)
{
    return QStringLiteral("<span style='color:%1;'>%2</span>").arg(color, html);
}

} // namespace

QString performance_summary_hindi_word_html(const QString &word, const QString &style)
{
    const QString face = app_font_hindi().toHtmlEscaped();
    const QString escaped = word.toHtmlEscaped();
    // Without a style there is no span of its own, so the word inherits the colour around it, as
    // correct rows need. Each form fills its places in a single arg call: chained calls would also
    // replace a "%2" that the student typed.
    if (!style.isEmpty())
        return QStringLiteral("<span style=\"%3\"><font face=\"%1\">%2</font></span>")
            .arg(face, escaped, style);
    return QStringLiteral("<font face=\"%1\">%2</font>").arg(face, escaped);
}

QString comparison_paragraph_ascii_bracket_span(const QString &text)
{
    return QStringLiteral("<span style=\"font-family:%1;\">%2</span>")
        .arg(k_ascii_font(), text.toHtmlEscaped());
}

QString format_hindi_comparison_correction_pair_html(const QString &typed, const QString &reference)
{
    // Both words are trimmed and the opening bracket brings its own space, so exactly one space
    // parts the typed word from the bracket. The brackets stay outside the Hindi font spans.
    return performance_summary_hindi_word_html(typed.trimmed(), QStringLiteral("color:#d93025;")) +
           comparison_paragraph_ascii_bracket_span(QStringLiteral(" [")) +
           performance_summary_hindi_word_html(reference.trimmed(), QStringLiteral("color:#0055CC;")) +
           comparison_paragraph_ascii_bracket_span(QStringLiteral("]"));
}

QString build_result_paragraph_html(const QList<QVariant> &rows, const QString &sessionLanguage)
{
    // Case and outer blanks are ignored; every other value, an empty one included, gets the
    // English markup.
    const bool hindi = sessionLanguage.trimmed().toLower() == QLatin1String("hindi");
    const auto word = [hindi](const QString &text) {
        return hindi ? performance_summary_hindi_word_html(text, QString()) : text.toHtmlEscaped();
    };
    const QString wrongStyle = QStringLiteral("color:#d93025;");

    QString html = QStringLiteral("<div style='font-size:16pt; line-height:1.6; color:#2C3E50;'>");
    // Set once a piece has been added, so the space goes between shown pieces only: "the", a row
    // that shows nothing, then "cat" gives "the cat" with one space.
    bool separate = false;
    for (const QVariant &row : rows) {
        ResultRow r;
        if (!read_result_row(row, &r))
            continue;
        const QString &layout = r.display.paragraph_layout;
        QString piece;
        if (layout == QLatin1String("correct")) {
            piece = colored_span(QLatin1String(kResultTextColor), word(r.typed));
        } else if (layout == QLatin1String("half_correction") ||
                   layout == QLatin1String("substitution_pair")) {
            // In English, typed "teh" for "the" gives a red "teh" followed directly by a blue
            // "[the]".
            piece = hindi ? format_hindi_comparison_correction_pair_html(r.typed, r.reference)
                          : colored_span(QLatin1String(kResultWrongColor), r.typed.toHtmlEscaped()) +
                                QStringLiteral("<span style='color:#0055CC;'>[%1]</span>")
                                    .arg(r.reference.toHtmlEscaped());
        } else if (layout == QLatin1String("omission_ref")) {
            // A blank reference would otherwise leave an empty span and a second space in the
            // paragraph.
            if (r.reference.trimmed().isEmpty())
                continue;
            piece = hindi ? performance_summary_hindi_word_html(r.reference, wrongStyle)
                          : colored_span(QLatin1String(kResultWrongColor), r.reference.toHtmlEscaped());
        } else if (layout == QLatin1String("addition_typed")) {
            piece = hindi ? performance_summary_hindi_word_html(r.typed, wrongStyle)
                          : colored_span(QLatin1String(kResultWrongColor), r.typed.toHtmlEscaped());
        } else {
            continue; // skipped-by-jump, unreached and soft-resync rows show nothing
        }
        if (separate)
            html += QLatin1Char(' ');
        html += piece;
        separate = true;
    }
    html += QStringLiteral("</div>");
    return html;
}

QString render_english_detailed_error_table(const QList<QVariant> &rows, int *rowCount)
{
    const QString englishFont = app_font_english();
    const QString cell = QStringLiteral("border: 1px solid #dddddd; padding: 8px; text-align: left; "
                                        "background-color: #ffffff; color: #000000; font-size: 12pt; "
                                        "line-height: 1.5;");
    const QString wordCellBase = QStringLiteral("border: 1px solid #dddddd; padding: 8px; text-align: left; "
                                                "background-color: #ffffff; color: #000000; font-size: 14pt; "
                                                "line-height: 1.5;");
    const QString header =
        QStringLiteral("background-color: #f2f2f2; font-weight: bold; color: #000000; font-size: 12pt;");
    // The header style comes after the cell style because the later of two equal CSS properties
    // wins: its grey background replaces the cell's white.
    const QString headerCell = QStringLiteral("%1 %2").arg(cell, header);
    const QString textCell = QStringLiteral("%1 font-family:\"%2\";").arg(cell, englishFont);
    const QString wordCell = QStringLiteral("%1 font-family:\"%2\";").arg(wordCellBase, englishFont);

    QString body;
    int n = 0;
    for (const QVariant &row : rows) {
        ResultRow r;
        if (!read_result_row(row, &r) || !r.display.show_in_english_error_list)
            continue;
        // Counts listed rows only, so the serial numbers have no gaps where rows were passed over.
        ++n;
        QString wrong = listed_typed_words(r.typed, r.display).trimmed();
        // Tested after trimming, so typed text of blanks alone also reads "Missing"; an omission
        // does so whatever was typed.
        if (r.display.display_kind == QLatin1String("Omission") || wrong.isEmpty())
            wrong = QStringLiteral("Missing");
        const QString right = listed_reference_words(r.reference, r.display).trimmed().toHtmlEscaped();
        const QString description = QStringLiteral("<span style='font-weight:700; color:#000000;'>%1</span>")
                                        .arg(r.display.english_category_label.toHtmlEscaped());
        body += QStringLiteral("<tr><td style='%1'>%2</td><td style='%3'>%4</td><td style='%3'>%5</td>"
                               "<td style='%1'>%6</td></tr>")
                    .arg(textCell, QString::number(n), wordCell, wrong.toHtmlEscaped(), right, description);
    }
    // Written before the early return, so the caller gets 0 when the table is empty.
    if (rowCount)
        *rowCount = n;
    if (n == 0)
        return QString();
    // The body holds typed text, so it too goes in with a single arg call that leaves its percent
    // signs alone.
    return QStringLiteral(
               "<div style='max-height: 380px; overflow-y: auto; border: 1px solid #dddddd; "
               "background-color: #ffffff; font-family:\"%4\"; font-size: 12pt; line-height: 1.5; "
               "color: #000000;'><table style='width:100%; border-collapse: collapse; "
               "background-color: #ffffff; color: #000000; font-size: 12pt;'><tr style='%1'>"
               "<th style='%2'>S.No.</th><th style='%2'>Wrong Word</th><th style='%2'>Right Word</th>"
               "<th style='%2'>Error Description</th></tr>%3</table></div>")
        .arg(header, headerCell, body, englishFont);
}
