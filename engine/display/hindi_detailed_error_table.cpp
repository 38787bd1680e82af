/*
 * Builds the HTML of the Hindi mistake table from the result rows. Each row is read into a record,
 * dropped when it is not flagged for this table, and otherwise turned into one table line whose
 * cells come from small render helpers; the joined lines go into the outer template last. Text is
 * escaped once, in the helpers that put it in a span, so the templates take finished HTML.
 */
#include "engine/display/hindi_detailed_error_table.h"

#include "engine/display/hindi_font_family.h"
#include "engine/display/result_row.h"

namespace {

const QString kArialFamily = QStringLiteral("Arial, sans-serif");
const QString kWrongColorCss = QStringLiteral("color:#d93025;");
const QString kRightColorCss = QStringLiteral("color:#0055CC;");
const QString kWordSizeCss = QStringLiteral("font-size:16pt !important;");

// %1 styles the header row, %2 and %3 each header cell, and %4 takes the joined rows. The percent
// sign of width:100% survives because no digit follows it.
const char kTableTemplate[] =
    "<div style='max-height: 380px; overflow-y: auto; border: 1px solid #dddddd;'><table style='width:100%; "
    "border-collapse: collapse;'><tr style='%1'><th style='%2 %3'>S.No.</th><th style='%2 %3'>Wrong "
    "Word</th><th style='%2 %3'>Right Word</th><th style='%2 %3'>Mistake Type</th><th style='%2 "
    "%3'>Description</th></tr>%4</table></div>";
const char kRowTemplate[] =
    "<tr><td style='%1 %2'>%3</td><td style='%1 %4'>%5</td><td style='%1 %4'>%6</td><td "
    "style='%1 %2'>%7</td><td style='%1 %2'>%8</td></tr>";
// Nothing is escaped here: %2 must be ready HTML, either escaped text or a nested span as in
// coloured_word_cell.
const char kSpanTemplate[] = "<span style=\"%1\">%2</span>";

QString hindiTableWordHtmlNoSize(const QString &word)
{
    return QString::fromLatin1(kSpanTemplate).arg(hindi_font_family_css(), word.toHtmlEscaped());
}

QString coloured_word_cell(const QString &word, const QString &colorCss)
{
    // The inner span escapes the word; escaping it here as well would show the entities as text.
    const QString style = QStringLiteral("%1 %2").arg(kWordSizeCss, colorCss);
    return QString::fromLatin1(kSpanTemplate).arg(style, hindiTableWordHtml(word, colorCss));
}

QString renderWrongWordCellHtml(const QString &kind, const QString &typedWord)
{
    // An omission has no typed word to show, and an addition's word is named in the description
    // cell instead.
    if (kind == QLatin1String("Omission") || kind == QLatin1String("Addition"))
        return QString();
    const QString trimmed = typedWord.trimmed();
    // A typed text of spaces alone gives an empty cell, not an empty coloured span.
    if (trimmed.isEmpty())
        return QString();
    return coloured_word_cell(trimmed, kWrongColorCss);
}

QString renderRightWordCellHtml(const QString &referenceWord)
{
    const QString trimmed = referenceWord.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return coloured_word_cell(trimmed, kRightColorCss);
}

// The first case that applies fills the cell, so further kinds win over the texts for one kind:
// "Punctuation" with a further "Spelling" reads "Punctuation, Spelling". Kinds whose two words
// already show the mistake, such as "Spelling", leave the cell empty.
QString renderDescriptionCellHtml(const QString &kind, const QString &typedWord,
                                  const QStringList &furtherKinds)
{
    // A row charged for more than its own kind names each charge.
    if (!furtherKinds.isEmpty())
        return asciiTableTextHtml((QStringList(kind) + furtherKinds).join(QStringLiteral(", ")), QString());
    if (kind == QLatin1String("Omission"))
        return asciiTableTextHtml(QStringLiteral("Not Typed"), QString());
    if (kind == QLatin1String("Addition")) {
        const QString trimmed = typedWord.trimmed();
        if (trimmed.isEmpty())
            return asciiTableTextHtml(QStringLiteral("Extra Typed"), QString());
        // Three spans, since the fixed text is set in Arial and the word in the Hindi family.
        return asciiTableTextHtml(QStringLiteral("Extra Typed ["), QString()) +
               hindiTableWordHtmlNoSize(trimmed) + asciiTableTextHtml(QStringLiteral("]"), QString());
    }
    // Two words typed in swapped order, a slip of punctuation: named, since
    // the words alone do not say it.
    if (kind == QLatin1String("Transposition") || kind == QLatin1String("Punctuation"))
        return asciiTableTextHtml(kind, QString());
    return QString();
}

} // namespace

QString hindi_font_family_css()
{
    // The family is asked for at each call, so a provider installed later takes effect from the
    // next table built.
    return QStringLiteral("font-family:'%1','Kruti Dev 010','DevLys 010',sans-serif !important;")
        .arg(hindi_font_family_name().toHtmlEscaped());
}

QString asciiTableTextHtml(const QString &text, const QString &extraCss)
{
    const QString font = QStringLiteral("font-family:%1 !important;").arg(kArialFamily);
    if (extraCss.isEmpty())
        return QString::fromLatin1(kSpanTemplate).arg(font, text.toHtmlEscaped());
    return QStringLiteral("<span style=\"%1 %2\">%3</span>").arg(font, extraCss, text.toHtmlEscaped());
}

QString hindiTableWordHtml(const QString &word, const QString &colorCss)
{
    // The pieces are joined without a separator, which works because the first two end in their
    // own semicolon.
    const QString style = hindi_font_family_css() + kWordSizeCss + colorCss;
    return QString::fromLatin1(kSpanTemplate).arg(style, word.toHtmlEscaped());
}

QString renderDetailedErrorTable(const QList<QVariant> &rows, int lastTypedRow, int *rowCount)
{
    Q_UNUSED(lastTypedRow) // every flagged row is listed wherever it lies
    const QString cellStyle = QStringLiteral("border: 1px solid #dddddd; padding: 8px; text-align: left;");
    const QString headerStyle = QStringLiteral("background-color: #f2f2f2; font-weight: bold;");
    const QString latinCellFont = QStringLiteral("font-family: Arial, sans-serif !important;");
    const QString hindiCellFont = hindi_font_family_css();

    QString body;
    int count = 0;
    for (const QVariant &row : rows) {
        // A fresh record for each row, so nothing carries over from the one before. A skipped row
        // takes no serial number: when the second of three rows is not listed, the third is
        // numbered 2.
        ResultRow r;
        if (!read_result_row(row, &r) || !r.display.show_in_hindi_error_table)
            continue;
        const ResolvedRowDisplay &display = r.display;
        ++count;
        // One arg call fills all markers in a single pass; chained calls would take a "%1" inside
        // a typed word for a marker. The wrong word cell shows the listed words, while the
        // description gets the row's own typed word.
        body +=
            QString::fromLatin1(kRowTemplate)
                .arg(cellStyle, latinCellFont, QString::number(count), hindiCellFont,
                     renderWrongWordCellHtml(display.display_kind, listed_typed_words(r.typed, display)),
                     renderRightWordCellHtml(listed_reference_words(r.reference, display)),
                     asciiTableTextHtml(display.hindi_penalty_label, QString()),
                     renderDescriptionCellHtml(display.display_kind, r.typed, display.further_display_kinds));
    }

    // Written before the early return, so the caller gets 0 when nothing is listed.
    if (rowCount != nullptr)
        *rowCount = count;
    if (count == 0)
        return QString();
    return QString::fromLatin1(kTableTemplate)
        .arg(headerStyle, cellStyle + QLatin1Char(' ') + headerStyle, latinCellFont, body);
}
