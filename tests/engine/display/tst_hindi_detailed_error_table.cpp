/*
 * Renders the Hindi detailed error table from row maps and compares the HTML it returns, along
 * with the number of listed rows it writes through an optional pointer. Hand-made rows come from
 * rowMap, which resolves the display fields the table reads; one test takes the rows of a whole
 * Hindi evaluation instead. The font family comes from a process-wide hook, so a test that sets it
 * relies on cleanup to bring back the default before the next test compares markup.
 */
#include "engine/display/hindi_detailed_error_table.h"
#include "engine/display/hindi_font_family.h"
#include "engine/display/resolved_display.h"
#include "engine/records/alignment_row_map.h"
#include "tests/engine/display/display_row_maps.h"

#include <QtTest>

namespace {

// A family other than the built-in one, so that a test can tell the provider's answer from the
// fallbacks that follow it in the font list.
QString testFamily()
{
    return QStringLiteral("Test Kruti");
}

} // namespace

class TestHindiDetailedErrorTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot after each test function, even a failed one, so a provider set by
    // one test can't reach goldenTable, which expects the default family.
    void cleanup() { set_hindi_font_family_provider(nullptr); }

    void emptyWhenNothingQualifies()
    {
        // No count can be -1, so the 0 found afterwards must have been written by the call,
        // although it had nothing to render.
        int count = -1;
        QCOMPARE(renderDetailedErrorTable({}, -1, &count), QString());
        QCOMPARE(count, 0);

        count = -1;
        // These rows do carry display fields, but their flag for the Hindi table is false. With
        // none left to list, the result is an empty string and not a table with a header alone.
        const QList<QVariant> rows{rowMap("a", "a", "correct"), rowMap("b", "", "unreached"),
                                   rowMap("c", "", "skipped_by_jump")};
        QCOMPARE(renderDetailedErrorTable(rows, 0, &count), QString());
        QCOMPARE(count, 0);
        QCOMPARE(renderDetailedErrorTable(rows, 0, nullptr), QString());
    }

    void goldenTable()
    {
        // ";k" is a Kruti Dev word; the omission row is the second listed row
        // after a correct one, so the serial numbers are 1 and 2.
        const QList<QVariant> rows{rowMap("ge", "jk", "substitution_error"), rowMap("x", "x", "correct"),
                                   rowMap(";k", "", "omission_error")};
        int count = 0;
        const QString html = renderDetailedErrorTable(rows, 2, &count);
        QCOMPARE(count, 2);

        // No provider is set here, so the default family stands first and then once more in the
        // fixed fallback list, which is why the name appears twice.
        const QString hindi =
            "font-family:'Kruti Dev 010','Kruti Dev 010','DevLys 010',sans-serif !important;";
        const QString cell = "border: 1px solid #dddddd; padding: 8px; text-align: left;";
        const QString header = "background-color: #f2f2f2; font-weight: bold;";
        const QString latin = "font-family: Arial, sans-serif !important;";
        const QString arialSpan = "<span style=\"font-family:Arial, sans-serif !important;\">";
        // The whole string is compared, so a changed quote, blank or order of styles in the
        // renderer fails here. The typed word is red and the passage word blue; the omission keeps
        // its Wrong Word cell but leaves it empty, so the columns stay aligned.
        const QString expected =
            "<div style='max-height: 380px; overflow-y: auto; border: 1px solid #dddddd;'>"
            "<table style='width:100%; border-collapse: collapse;'><tr style='" +
            header +
            "'>"
            "<th style='" +
            cell + " " + header + " " + latin +
            "'>S.No.</th>"
            "<th style='" +
            cell + " " + header + " " + latin +
            "'>Wrong Word</th>"
            "<th style='" +
            cell + " " + header + " " + latin +
            "'>Right Word</th>"
            "<th style='" +
            cell + " " + header + " " + latin +
            "'>Mistake Type</th>"
            "<th style='" +
            cell + " " + header + " " + latin +
            "'>Description</th></tr>"
            // row 1: substitution
            "<tr><td style='" +
            cell + " " + latin +
            "'>1</td>"
            "<td style='" +
            cell + " " + hindi +
            "'><span style=\"font-size:16pt !important; color:#d93025;\">"
            "<span style=\"" +
            hindi +
            "font-size:16pt !important;color:#d93025;\">jk</span></span></td>"
            "<td style='" +
            cell + " " + hindi +
            "'><span style=\"font-size:16pt !important; color:#0055CC;\">"
            "<span style=\"" +
            hindi +
            "font-size:16pt !important;color:#0055CC;\">ge</span></span></td>"
            "<td style='" +
            cell + " " + latin + "'>" + arialSpan +
            "Full Error</span></td>"
            "<td style='" +
            cell + " " + latin +
            "'></td></tr>"
            // row 2: omission
            "<tr><td style='" +
            cell + " " + latin +
            "'>2</td>"
            "<td style='" +
            cell + " " + hindi +
            "'></td>"
            "<td style='" +
            cell + " " + hindi +
            "'><span style=\"font-size:16pt !important; color:#0055CC;\">"
            "<span style=\"" +
            hindi +
            "font-size:16pt !important;color:#0055CC;\">;k</span></span></td>"
            "<td style='" +
            cell + " " + latin + "'>" + arialSpan +
            "Full Error</span></td>"
            "<td style='" +
            cell + " " + latin + "'>" + arialSpan +
            "Not Typed</span></td></tr>"
            "</table></div>";
        QCOMPARE(html, expected);
    }

    void additionDescription()
    {
        set_hindi_font_family_provider(&testFamily);
        QString html = renderDetailedErrorTable({rowMap("", "x", "addition_error")}, 0, nullptr);
        // The typed word needs the Hindi font while the text around it is Latin, so the Latin span
        // closes after the opening bracket and a new one starts for the closing bracket.
        QVERIFY(html.contains(
            "Extra Typed [</span><span style=\"font-family:'Test Kruti','Kruti Dev 010','DevLys "
            "010',sans-serif !important;\">x</span><span style=\"font-family:Arial, sans-serif "
            "!important;\">]</span>"));
        // Neither word cell is filled for an addition.
        QVERIFY(!html.contains("color:#d93025"));
        QVERIFY(!html.contains("color:#0055CC"));

        // A typed text of blanks alone counts as no word, and the brackets are dropped with it.
        html = renderDetailedErrorTable({rowMap("", "   ", "addition_error")}, 0, nullptr);
        QVERIFY(html.contains(">Extra Typed</span>"));
    }

    // The kinds of their own name the slip where the other kinds leave the
    // description empty.
    void ownKindDescriptions()
    {
        for (const char *kind : {"Transposition", "Punctuation"}) {
            // The same word pair serves both kinds: the kind is overwritten in the finished map,
            // so the description can follow only from the map's field and not from the words.
            QVariantMap row = rowMap("ds", "dk", "substitution_error");
            row.insert(kRowMapDisplayKind, QString(kind));
            QVERIFY(renderDetailedErrorTable({row}, 0, nullptr).contains(QString(">%1</span>").arg(kind)));
        }
        // A transposition lists the words as they were swapped.
        QVariantMap swap = rowMap("ds", "dk", "substitution_error");
        swap.insert(kRowMapDisplayKind, QString("Transposition"));
        // The listed words replace the row's own ds and dk in the two word cells, so one row shows
        // both words of the swap.
        swap.insert(kRowMapListedReferenceWords, QString("ds dk"));
        swap.insert(kRowMapListedTypedWords, QString("dk ds"));
        const QString html = renderDetailedErrorTable({swap}, 0, nullptr);
        QVERIFY(html.contains(">dk ds</span>"));
        QVERIFY(html.contains(">ds dk</span>"));
    }

    // A row charged for more than its own kind names each charge: a word
    // typed as its parts with a part slipped is the joins' half and the
    // slip's, a punctuation slip and a spelling slip.
    void furtherChargesNamed()
    {
        // The texts differ in one place: vyx&vyx is typed as vyx vxy, with a blank for the & and
        // the last two letters of the second part swapped.
        const TypingEvaluationResult result = TypingEngineUI::evaluate(
            "ns'k ds vyx&vyx jkT;ksa esa ubZ rduhd gSA", "ns'k ds vyx vxy jkT;ksa esa ubZ rduhd gSA", 1.0,
            EvaluationLanguage::Hindi);
        int count = -1;
        const QString html = renderDetailedErrorTable(result.rows, 0, &count);
        // The count is of rows, not of charges: two charges on one row still give 1, and both are
        // joined by commas within its cells.
        QCOMPARE(count, 1);
        QVERIFY2(html.contains(">Half Error, Half Error</span>"), qPrintable(html));
        QVERIFY2(html.contains(">Punctuation, Spelling</span>"), qPrintable(html));
    }

    void escapesRowTextOnce()
    {
        // The %1 in the typed word would be swallowed if the row were filled in by chained
        // QString::arg calls, and escaping twice would turn &lt; into &amp;lt;.
        const QString html =
            renderDetailedErrorTable({rowMap("a&b", "<x>%1\"", "substitution_error")}, 0, nullptr);
        QVERIFY(html.contains(">&lt;x&gt;%1&quot;</span>"));
        QVERIFY(html.contains(">a&amp;b</span>"));
    }

    void rowsWithoutDisplayFieldsAreLeftOut()
    {
        // An omission is normally listed; taking away the penalty tier alone makes its map count
        // as one without display fields. A value that is no map at all is passed over in the same
        // way.
        QVariantMap row = rowMap("ab", "", "omission_error");
        row.remove(kRowMapPenaltyTier);
        int count = -1;
        QCOMPARE(renderDetailedErrorTable({row, QVariant(QString("junk"))}, 0, &count), QString());
        QCOMPARE(count, 0);
    }

    void fontProviderHook()
    {
        QCOMPARE(hindi_font_family_name(), QString("Kruti Dev 010"));
        set_hindi_font_family_provider(&testFamily);
        QCOMPARE(hindi_font_family_css(),
                 QString("font-family:'Test Kruti','Kruti Dev 010','DevLys 010',sans-serif !important;"));
        // The Hindi helper sets 16pt even when the caller gives no style, while the Latin helper
        // sets no size and appends the caller's style after its family.
        QCOMPARE(hindiTableWordHtml("w", ""),
                 QString("<span style=\"font-family:'Test Kruti','Kruti Dev "
                         "010','DevLys 010',sans-serif !important;font-size:16pt "
                         "!important;\">w</span>"));
        QCOMPARE(asciiTableTextHtml("t", "color:red;"),
                 QString("<span style=\"font-family:Arial, sans-serif !important; color:red;\">t</span>"));
    }
};

// Runs without an application object, which is enough while fonts are handled as text only. The
// moc include has to follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestHindiDetailedErrorTable)
#include "tst_hindi_detailed_error_table.moc"
