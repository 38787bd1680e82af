// The texts of the result screens: figures, the coloured paragraph, the
// English error table, the breakdown rules, the guides, the practice words
// and the choice of the method tab.
#include "result_test_rows.h"
#include "sum_reader.h"

#include "app/calculation_guide_html.h"
#include "app/comparison_paragraph_dialog.h"
#include "app/error_breakdown_html.h"
#include "app/result_dashboard.h"
#include "app/result_formatting.h"
#include "app/result_method_sheets.h"
#include "app/result_paragraph.h"
#include "engine/display/hindi_detailed_error_table.h"
#include "engine/typing_engine_ui.h"
#include "foundation/ui/keyloom_fonts.h"

#include <QtTest>

namespace {

// The step rows of a guide: description, calculation and result.
QList<QStringList> guide_steps(const QString &html)
{
    static const QRegularExpression row(QStringLiteral(
        "<tr><td[^>]*>([^<]*)</td><td[^>]*>[^<]*</td><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td></tr>"));
    QList<QStringList> steps;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        steps << QStringList{m.captured(1), m.captured(2), m.captured(3)};
    }
    return steps;
}

} // namespace

class TestResultTextBuilders : public QObject
{
    Q_OBJECT
private slots:
    void metricValue_data();
    void metricValue();
    void sumFigures_data();
    void sumFigures();
    void durationLabel_data();
    void durationLabel();
    void lookupTakesTheFirstAlias();
    void formulaValueIsSplitSmall();
    void englishParagraph();
    void hindiParagraphWrapsWordsInTheKrutiFont();
    void englishErrorTable();
    void comparisonParagraphs();
    void comparisonTypedPaneIsWhatWasTyped();
    void breakdownRules();
    void hindiRulesExplainEveryListedKind();
    void granularTable();
    void dsssbGuideThreshold_data();
    void dsssbGuideThreshold();
    void otherGuides();
    void dpHcmGuideBandsAreTheViews();
    void guideSumsGiveTheirResults_data();
    void guideSumsGiveTheirResults();
    void practiceWords();
    void methodTabChoice_data();
    void methodTabChoice();
};

void TestResultTextBuilders::metricValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("invalid") << QVariant() << "";
    QTest::newRow("whole double") << QVariant(25.0) << "25";
    QTest::newRow("half") << QVariant(24.5) << "24.50";
    QTest::newRow("third") << QVariant(1.0 / 3.0) << "0.33";
    QTest::newRow("negative whole") << QVariant(-3) << "-3";
    QTest::newRow("1e14 whole") << QVariant(1e14) << "100000000000000";
    QTest::newRow("1e15 two decimals") << QVariant(1e15) << "1000000000000000.00";
    QTest::newRow("text") << QVariant(QStringLiteral("05:00")) << "05:00";
    QTest::newRow("not finite") << QVariant(qInf()) << "inf";
}

void TestResultTextBuilders::metricValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(format_result_metric_value(value), text);
}

// The whole numbers and the figures of the sheets' and guides' sums.
void TestResultTextBuilders::sumFigures_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("int half away from zero") << "int" << 97.5 << "98";
    QTest::newRow("int negative half") << "int" << -2.5 << "-3";
    QTest::newRow("int not finite") << "int" << qQNaN() << "0";
    QTest::newRow("minutes in hundredths") << "minutes" << 0.5 << "0.50";
    QTest::newRow("minutes, whole") << "minutes" << 5.0 << "5";
    QTest::newRow("minutes, the floor") << "minutes" << 0.01 << "0.01";
    QTest::newRow("minutes of 8 s") << "minutes" << 8.0 / 60 << "(8 / 60)";
    QTest::newRow("minutes of 125 s") << "minutes" << 125.0 / 60 << "(125 / 60)";
    QTest::newRow("minutes of 8.4 s, in hundredths") << "minutes" << 8.4 / 60 << "0.14";
    QTest::newRow("minutes of 8.5 s") << "minutes" << 8.5 / 60 << "0.141666666667";
    QTest::newRow("factor 0.0625") << "factor" << 0.0625 << "0.0625";
    QTest::newRow("factor 0.05") << "factor" << 0.05 << "0.05";
}

void TestResultTextBuilders::sumFigures()
{
    QFETCH(QString, form);
    QFETCH(double, value);
    QFETCH(QString, text);
    const QString shown = form == "int"       ? format_result_int(value)
                          : form == "minutes" ? format_result_sum_minutes(value)
                                              : format_result_sum_factor(value);
    QCOMPARE(shown, text);
}

void TestResultTextBuilders::durationLabel_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("five minutes") << 300.0 << "05:00";
    QTest::newRow("seven seconds") << 7.0 << "00:07";
    QTest::newRow("half rounds up") << 59.5 << "01:00";
    QTest::newRow("negative") << -3.0 << "00:00";
    QTest::newRow("long") << 7530.0 << "125:30";
}

void TestResultTextBuilders::durationLabel()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(format_duration_label(seconds), text);
}

void TestResultTextBuilders::lookupTakesTheFirstAlias()
{
    QHash<QString, QVariant> result{{"Full_Errors", 4}, {"full_error_keystrokes", 9}};
    QCOMPARE(error_breakdown_full_error_keystrokes(result), 4.0);
    QCOMPARE(error_breakdown_half_error_keystrokes(result), 0.0);
    QCOMPARE(result_lookup_double(result, {"missing"}, 7.5), 7.5);
}

void TestResultTextBuilders::formulaValueIsSplitSmall()
{
    QCOMPARE(
        compact_result_formula_html("12.60 (63 / 5) [Total Keystrokes / 5]"),
        QStringLiteral("<span style='font-size:11pt; color:#2C3E50;'>12.60 (63&nbsp;/&nbsp;5)</span> <span "
                       "style='font-size:9pt; color:#777777;'>[Total&nbsp;Keystrokes&nbsp;/&nbsp;5]</span>"));
    // A narrow sheet breaks a text only before a bracketed part at its top
    // level: a label stays whole, a calculation and a formula each too.
    const QList<QPair<QString, QString>> breaks = {
        {"Net Speed[WPM]", "Net&nbsp;Speed[WPM]"},
        {"Gross Errors (Full + (Half / 2))", "Gross&nbsp;Errors (Full&nbsp;+&nbsp;(Half&nbsp;/&nbsp;2))"},
        {"20.10 (40.20 / 2) [Net Words / Time]",
         "20.10 (40.20&nbsp;/&nbsp;2) [Net&nbsp;Words&nbsp;/&nbsp;Time]"},
        {"91.38% (8.62% Error)", "91.38% (8.62%&nbsp;Error)"},
        {"a (b)) c", "a (b))&nbsp;c"}, // an unmatched closing bracket
        {"ends in a blank ", "ends&nbsp;in&nbsp;a&nbsp;blank&nbsp;"}};
    for (const auto &[text, html] : breaks)
        QCOMPARE(result_text_unbroken_html(text), html);
    QCOMPARE(compact_result_formula_html("24.50"),
             QStringLiteral("<span style='font-size:11pt; color:#2C3E50;'>24.50</span>"));
    // A leading bracket is not a trailing formula.
    QVERIFY(!compact_result_formula_html("[x]").contains("9pt"));
}

void TestResultTextBuilders::englishParagraph()
{
    const QList<QVariant> rows = {correct_row("The"),
                                  omission_row("quick"),
                                  correct_row("fox"),
                                  omission_row("  "),
                                  spelling_row("jumps", "jumsp"),
                                  addition_row("<b>"),
                                  unreached_row("over"),
                                  unreached_row("the")};
    const QString html = build_result_paragraph_html(rows, " English ");
    QCOMPARE(html, QStringLiteral(
                       "<div style='font-size:16pt; line-height:1.6; color:#2C3E50;'>"
                       "<span style='color:#2C3E50;'>The</span> "
                       "<span style='color:#d93025;'>quick</span> "
                       "<span style='color:#2C3E50;'>fox</span> "
                       "<span style='color:#d93025;'>jumsp</span><span style='color:#0055CC;'>[jumps]</span> "
                       "<span style='color:#d93025;'>&lt;b&gt;</span></div>"));
}

void TestResultTextBuilders::hindiParagraphWrapsWordsInTheKrutiFont()
{
    const QString face = app_font_hindi().toHtmlEscaped();
    const QString html =
        build_result_paragraph_html({correct_row("dey"), spelling_row("ds", "dks")}, "hindi");
    QVERIFY(html.contains(
        QStringLiteral("<span style='color:#2C3E50;'><font face=\"%1\">dey</font></span> ").arg(face)));
    QVERIFY(
        html.contains(QStringLiteral("<span style=\"color:#d93025;\"><font face=\"%1\">dks</font></span>"
                                     "<span style=\"font-family:Arial, 'Segoe UI', sans-serif;\"> [</span>")
                          .arg(face)));
    QVERIFY(html.contains(
        QStringLiteral("<span style=\"color:#0055CC;\"><font face=\"%1\">ds</font></span>").arg(face)));
}

void TestResultTextBuilders::englishErrorTable()
{
    int count = -1;
    QCOMPARE(render_english_detailed_error_table({correct_row("a"), correct_row("b")}, &count), QString());
    QCOMPARE(count, 0);

    const QList<QVariant> rows = {correct_row("a"), omission_row("quick"), addition_row("extra"),
                                  spelling_row("jumps", "jumsp")};
    const QString html = render_english_detailed_error_table(rows, &count);
    QCOMPARE(count, 3);
    QVERIFY(html.contains("<th style='"));
    QVERIFY(html.contains("S.No.</th>"));
    // Omission: "Missing" and the reference word; addition: an empty right word.
    QVERIFY(html.contains(QRegularExpression(">1</td><td[^>]*>Missing</td><td[^>]*>quick</td>")));
    QVERIFY(html.contains(QRegularExpression(">2</td><td[^>]*>extra</td><td[^>]*></td>")));
    QVERIFY(html.contains(QRegularExpression(
        ">3</td><td[^>]*>jumsp</td><td[^>]*>jumps</td><td[^>]*><span[^>]*>Spelling Error")));

    // Two words swapped: one row, listing the words as they were swapped.
    const TypingEvaluationResult swapped = TypingEngineUI::evaluate(
        "we will meet next week at noon", "we will meet week next at noon", 1.0, EvaluationLanguage::English);
    const QString swapHtml = render_english_detailed_error_table(swapped.rows, &count);
    QCOMPARE(count, 1);
    QVERIFY(swapHtml.contains(QRegularExpression(
        ">1</td><td[^>]*>week next</td><td[^>]*>next week</td><td[^>]*><span[^>]*>Transposition<")));

    // A row charged for more than its own kind names every kind it is
    // charged for, as the counts by kind count them: a word typed as its
    // parts with two of them slipped is the joins' slip and two spelling
    // slips.
    const TypingEvaluationResult parts = TypingEngineUI::evaluate(
        "they built an all-weather road to the city", "they built an lal wetaher road to the city", 1.0,
        EvaluationLanguage::English);
    const QString partsHtml = render_english_detailed_error_table(parts.rows, &count);
    QCOMPARE(count, 1);
    QVERIFY2(
        partsHtml.contains(QRegularExpression(">lal wetaher</td><td[^>]*>all-weather</td><td[^>]*><span[^>]*>"
                                              "Punctuation Error, Spelling Error, Spelling Error<")),
        qPrintable(partsHtml));
}

void TestResultTextBuilders::comparisonParagraphs()
{
    const QList<QVariant> rows = {correct_row("The"),         omission_row("a"),     addition_row("extra"),
                                  spelling_row("fox", "fxo"), unreached_row("over"), unreached_row("late")};
    const QFont english = comparison_paragraph_font(false);
    const ComparisonParagraphs e = build_comparison_paragraphs(rows, false, english);
    // Typing stopped at "fxo": the unreached row ends the paragraphs there.
    QVERIFY(
        e.reference.startsWith("The <span style='background-color:#d4edda; color:#155724;'>a</span> [-] "));
    QVERIFY(e.reference.endsWith("<span style='background-color:#d4edda; color:#155724;'>fox</span>"));
    QVERIFY(e.typed.contains("font-weight:bold;'>extra</span>"));
    QVERIFY(e.typed.contains("<span style='color:#721c24; font-weight:bold;'>[-]</span>"));
    QVERIFY(!e.typed.contains("late"));

    // Hindi: the words in the Kruti Dev font, the "[-]" marks in an ordinary one.
    const ComparisonParagraphs h = build_comparison_paragraphs(rows, true, comparison_paragraph_font(true));
    const QString mark = comparison_paragraph_ascii_bracket_span("[-]");
    QVERIFY(h.reference.contains(mark));
    QVERIFY(h.typed.contains("font-weight:bold;'>" + mark + "</span>"));
    QVERIFY(h.typed.contains(
        QStringLiteral("<font face=\"%1\">fxo</font>").arg(app_font_hindi().toHtmlEscaped())));

    // A short omitted word still leaves a gap of at least 12 px.
    QCOMPARE(build_comparison_invisible_run_px(english, 0), QString());
    const QString run = build_comparison_invisible_run_px(english, 40);
    QVERIFY(QFontMetrics(english).horizontalAdvance(run) <= 40);
    QVERIFY(QFontMetrics(english).horizontalAdvance(run + "i") > 40);
}

// The typed pane holds every word the student typed, once: a row that only
// marks a typed word moved to the passage word it belongs to ("farmer" typed
// twice where "fifty" was left out) shows nothing, as in the result
// paragraph. (Where the evaluation places a word is its own reading; the
// words are the student's.)
void TestResultTextBuilders::comparisonTypedPaneIsWhatWasTyped()
{
    const std::string reference =
        "Over the last two decades, the way in which citizens deal with the Government "
        "has changed more than in the fifty years before. A farmer who once "
        "travelled to the district headquarters";
    const QString typed = "Over the last two decades, the way in which citizens deal with the Government has "
                          "changed more than in the years before. A farmer farmer who once travelled to the "
                          "district headquarters";
    const TypingEvaluationResult result =
        TypingEngineUI::evaluate(reference, typed.toStdString(), 1.0, EvaluationLanguage::English);
    QString pane = build_comparison_paragraphs(result.rows, false, comparison_paragraph_font(false)).typed;
    // An omission's placeholder is a "[-]" between two invisible runs.
    pane.remove(
        QRegularExpression("<span style='background-color:#f8d7da;'>(<span[^>]*>[^<]*</span>){3}</span>"));
    pane.remove(QRegularExpression("<[^>]*>"));
    QStringList paneWords = pane.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList typedWords = typed.split(QLatin1Char(' '));
    paneWords.sort();
    typedWords.sort();
    QCOMPARE(paneWords, typedWords);
}

void TestResultTextBuilders::breakdownRules()
{
    // English, nothing listed: the perfect heading, the rules, no counts.
    const QString clean = build_error_breakdown_html({}, false, "  \n ", {correct_row("a")}, "Arial");
    QVERIFY(clean.contains("Perfect Accuracy! 0 Errors."));
    QVERIFY(clean.contains("Full Errors (1 Penalty):"));
    QVERIFY(clean.contains("स्पेस ना देना या एक से ज़्यादा स्पेस दे देना।"));
    QVERIFY(!clean.contains("Granular Error Counts"));
    // Every kind the counts table can list is explained, the two of their
    // own among the half errors, in English and in Hindi.
    const QString halfColumn = clean.mid(clean.indexOf("Half Errors (0.5 Penalty):"));
    QVERIFY(halfColumn.contains("<b>Punctuation:</b> विराम चिह्न"));
    QVERIFY(halfColumn.contains("<b>Transposition:</b> दो शब्दों"));

    const QString withTable =
        build_error_breakdown_html({}, false, "<table>t</table>", {spelling_row("a", "b")}, "Arial");
    QVERIFY(withTable.contains("Your Specific Mistakes:</h3><table>t</table>"));
    QVERIFY(withTable.contains("Granular Error Counts"));

    // Hindi: the two totals, the half figure doubled; no counts table.
    QHash<QString, QVariant> result{{"Full_Error_Keystrokes", 10.0}, {"Half Error Keystrokes", 7.5}};
    const QString hindi = build_error_breakdown_html(result, true, "", {spelling_row("a", "b")}, "Arial");
    QVERIFY(hindi.contains("<b>Total Full Error Keystrokes:</b> 10<"));
    QVERIFY(hindi.contains("<b>Total Half Error Keystrokes:</b> 15<"));
    QVERIFY(!hindi.contains("Granular Error Counts"));
    const QString hindiHalf = hindi.mid(hindi.indexOf("Half Error (0.5 Penalty):"));
    QVERIFY(hindiHalf.contains("Punctuation") && hindiHalf.contains("विराम चिह्न"));
    QVERIFY(hindiHalf.contains("Transposition") && hindiHalf.contains("दो शब्दों"));
    const QString none = build_error_breakdown_html({}, true, "", {}, "Arial");
    QVERIFY(none.contains("<b>Total Full Error Keystrokes:</b> 0<"));
    QVERIFY(none.contains("<b>Total Half Error Keystrokes:</b> 0<"));
}

// Every kind the Hindi mistakes table lists ("Mistake Type" and
// "Description") is named and explained in the Hindi rules box; and where the
// box's totals (half errors at full weight) differ from the sheets' Error
// Strokes (half errors at half weight), the box says so.
void TestResultTextBuilders::hindiRulesExplainEveryListedKind()
{
    const QString reference =
        "vius vf/kdkjksa ds fy, lHkh ukxfjdksa dks U;k; dh ekax djuh pkfg, vkSj /keZ ds uke";
    // "ds" left out, "vkSj" added, a letter of "ukxfjdksa" missed, "dks" typed
    // as "/keZ", "dh ekax" swapped, the comma of "pkfg," left out.
    const QString typed =
        "vius vf/kdkjksa fy, lHkh vkSj ukxfjdks /keZ U;k; ekax dh djuh pkfg vkSj /keZ ds uke";
    const TypingEvaluationResult r = TypingEngineUI::evaluate(reference.toStdString(), typed.toStdString(),
                                                              1.0, EvaluationLanguage::Hindi);
    int count = 0;
    const QString table = renderDetailedErrorTable(r.rows, r.canonical_last_typed_row, &count);
    static const QRegularExpression label(
        QStringLiteral("<span style=\"font-family:Arial[^\"]*\">([^<]*)</span>"));
    QSet<QString> kinds;
    for (auto it = label.globalMatch(table); it.hasNext();) {
        const QString text =
            it.next().captured(1).remove(QLatin1Char('[')).remove(QLatin1Char(']')).trimmed();
        if (!text.isEmpty())
            kinds << text;
    }
    QVERIFY2(kinds.contains("Not Typed") && kinds.contains("Extra Typed") && kinds.contains("Full Error") &&
                 kinds.contains("Half Error"),
             qPrintable(QStringList(kinds.values()).join(", ")));
    const QString rules = error_breakdown_hindi_penalty_rules_html(15, 5);
    for (const QString &kind : qAsConst(kinds))
        QVERIFY2(rules.contains(QRegularExpression(QStringLiteral("<b[^>]*>%1\\b").arg(kind))),
                 qPrintable(kind));

    // Half errors: the totals read 15 and 10, the sheets' Error Strokes 20.
    QVERIFY(rules.contains("<b>Total Half Error Keystrokes:</b> 10<"));
    QVERIFY(rules.contains("Error Strokes") && rules.contains("15 + 10 / 2 = 20"));
    QVERIFY(!error_breakdown_hindi_penalty_rules_html(15, 0).contains("Error Strokes"));
}

void TestResultTextBuilders::granularTable()
{
    QCOMPARE(build_granular_error_counts_table_html({}, "Arial"), QString());
    VisibleGranularErrorCounts spelling;
    spelling.spelling = 3;
    const QString html = build_granular_error_counts_table_html(spelling, "Arial");
    QVERIFY(html.contains(">Spelling Errors</td>"));
    QVERIFY(html.contains(">Total Errors</td>"));
    QCOMPARE(html.count("<tr>"), 3); // header, spelling, total
    QVERIFY(!html.contains("Omission Errors"));

    // Kinds of their own, not "Other Errors".
    VisibleGranularErrorCounts marks;
    marks.punctuation = 2;
    marks.transposition = 1;
    const QString own = build_granular_error_counts_table_html(marks, "Arial");
    QVERIFY(own.contains(QRegularExpression(">Punctuation Errors</td><td[^>]*>2<")));
    QVERIFY(own.contains(QRegularExpression(">Transposition Errors</td><td[^>]*>1<")));
    QVERIFY(own.contains(QRegularExpression(">Total Errors</td><td[^>]*>3<")));
    QVERIFY(!own.contains("Other Errors"));
}

void TestResultTextBuilders::dsssbGuideThreshold_data()
{
    QTest::addColumn<double>("netWpm");
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("the qualifying speed")
        << kMethod3QualifyingNetWpm << "<b style='color: #1B8F3A;'>Qualified</b>"
        << "background-color:#90EE90; padding: 2px 6px;'>Qualified";
    QTest::newRow("a hundredth below")
        << kMethod3QualifyingNetWpm - 0.01 << "<b style='color: #C62828;'>Not Qualified</b>"
        << "background-color:#FFB6C1; padding: 2px 6px;'>Not-Qualified";
}

// The sheet and the guide qualify by the views' speed and the guide names it.
void TestResultTextBuilders::dsssbGuideThreshold()
{
    QFETCH(double, netWpm);
    QFETCH(QString, guide);
    QFETCH(QString, sheet);
    Method3ResultView v;
    v.net_wpm = netWpm;
    const QString html = method3_calculation_guide_html(v);
    QVERIFY(html.contains(guide));
    QVERIFY(html.contains(
        QStringLiteral("Minimum Required Speed</td><td style='border: 1px solid #D4DBE2;'>%1 WPM<")
            .arg(format_result_metric_value(kMethod3QualifyingNetWpm))));
    QVERIFY(method3_qualification_label_html(v).contains(sheet));
}

void TestResultTextBuilders::otherGuides()
{
    // RSSB LDC: 400 words and 0.0625 a word for Hindi, 500 and 0.05 for English.
    Method2ResultView m2;
    m2.right_words = 100;
    m2.marks = 6.25;
    const QString hindi = method2_calculation_guide_html(m2, true);
    QVERIFY(hindi.contains("<td style='background-color: #F7FAFC; border: 1px solid #D4DBE2;'>400</td>"));
    QVERIFY(hindi.contains("(25 &divide; 400)"));
    QVERIFY(hindi.contains(">0.0625</td>"));
    QVERIFY(hindi.contains("Marks Obtained (0.0625 &times; Right Words)"));
    QVERIFY(hindi.contains("6.25 / 25"));
    const QString english = method2_calculation_guide_html(m2, false);
    QVERIFY(english.contains("(25 &divide; 500)"));
    QVERIFY(english.contains(">0.05</td>"));

    // Raj. High Court without net strokes: the passed minutes, never a division by 0.
    Method4ResultView m4;
    QCOMPARE(method4_guide_minutes(m4, 0.0), 0.01);
    QCOMPARE(method4_guide_minutes(m4, 5.0), 5.0);
    m4.net_strokes = 275;
    m4.net_dph = 3300;
    QCOMPARE(method4_guide_minutes(m4, 9.0), 5.0);
    QVERIFY(method4_calculation_guide_html(m4, 9.0).contains("(275 / 5) * 60"));

    // DP HCM disqualified: red, 0 marks.
    const QString dp = method5_calculation_guide_html(100, 20, 3, 17, 0, "Disqualified");
    QVERIFY(dp.contains("<b style='color: red;'>Disqualified</b> (Marks Awarded: <b>0</b>)"));
    QVERIFY(method5_calculation_guide_html(300, 60, 0, 60, 25, "Qualified")
                .contains("<b style='color: green;'>Qualified</b>"));

    // SSC: the filled-in formulas with the student's figures.
    Method1ResultView m1;
    m1.full_mistakes = 4;
    m1.half_mistakes = 2;
    m1.gross_errors = 5;
    m1.error_strokes = 25;
    m1.total_strokes = 300;
    m1.net_strokes = 275;
    const QString ssc = method1_calculation_guide_html(m1, 5);
    QVERIFY(ssc.contains("4 + (2 / 2)"));
    QVERIFY(ssc.contains("300 - 25"));
    QVERIFY(ssc.contains("(275 / 5) * 60"));
}

// The DP HCM guide's band table reads as the exam states it, and every whole
// speed falls in exactly one of its rows, in each language, which gives the
// marks the view gives.
void TestResultTextBuilders::dpHcmGuideBandsAreTheViews()
{
    const QString html = method5_calculation_guide_html(0, 0, 0, 0, 0, "Disqualified");
    static const QRegularExpression row(
        QStringLiteral("<tr><td[^>]*>([^<]*WPM)</td><td[^>]*>([^<]*WPM)</td><td[^>]*>([^<]*)</td></tr>"));
    static const QRegularExpression speeds(QStringLiteral("^(Below|Above)? ?(\\d+)(?: to (\\d+))? WPM$"));
    const auto covers = [](const QString &text, int d) {
        const QRegularExpressionMatch m = speeds.match(text);
        if (!m.hasMatch())
            return false;
        const int a = m.captured(2).toInt();
        if (m.captured(1) == "Below")
            return d < a;
        if (m.captured(1) == "Above")
            return d > a;
        return d >= a && d <= (m.captured(3).isEmpty() ? a : m.captured(3).toInt());
    };
    QList<QStringList> rows;
    for (auto it = row.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rows << QStringList{m.captured(1), m.captured(2), m.captured(3)};
    }
    // The rows as the exam states them, written here rather than read from
    // the bands the guide is drawn from.
    const QList<QStringList> stated = {
        {"Below 30 WPM", "Below 25 WPM", "Disqualified (0)"}, {"30 WPM", "25 WPM", "10 Marks"},
        {"31 to 35 WPM", "26 to 30 WPM", "12 Marks"},         {"36 to 40 WPM", "31 to 35 WPM", "15 Marks"},
        {"41 to 45 WPM", "36 to 40 WPM", "18 Marks"},         {"46 to 50 WPM", "41 to 45 WPM", "21 Marks"},
        {"Above 50 WPM", "Above 45 WPM", "25 Marks (Max)"},
    };
    QCOMPARE(rows.size(), stated.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i], stated[i]);
    for (const bool hindi : {false, true}) {
        for (int d = 0; d <= 70; ++d) {
            HybridSsotMetrics metrics;
            metrics.typed_characters = 5 * d; // d words in one minute, no mistakes
            const Method5ResultView v = build_method5_result_view(metrics, 60, hindi);
            QStringList found;
            for (const QStringList &r : rows)
                if (covers(r[hindi ? 1 : 0], d))
                    found << r[2];
            QVERIFY2(found.size() == 1,
                     qPrintable(QStringLiteral("%1 WPM: %2").arg(d).arg(found.join(", "))));
            const QString expected = v.marks_out_of_25 == 0
                                         ? QStringLiteral("Disqualified (0)")
                                         : QStringLiteral("%1 Marks").arg(v.marks_out_of_25);
            QVERIFY2(found.first().startsWith(expected),
                     qPrintable(QStringLiteral("%1 WPM: %2").arg(d).arg(found.first())));
        }
    }
}

void TestResultTextBuilders::guideSumsGiveTheirResults_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("strokes");
    QTest::addColumn<int>("full");
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("rightWords");
    QTest::addColumn<int>("wrongWords");
    QTest::addColumn<int>("extraWords");
    QTest::newRow("35 s") << 35.0 << 186 << 2 << 0 << 30 << 3 << 1;
    QTest::newRow("10 s") << 10.0 << 38 << 0 << 0 << 7 << 0 << 0;
    QTest::newRow("59 s, a half mistake") << 59.0 << 301 << 1 << 1 << 55 << 4 << 2;
    QTest::newRow("125 s") << 125.0 << 610 << 3 << 4 << 110 << 7 << 3;
    QTest::newRow("one minute, 48 right words") << 60.0 << 300 << 1 << 2 << 48 << 2 << 0;
    QTest::newRow("597 s") << 597.0 << 2071 << 9 << 7 << 380 << 16 << 5;
    QTest::newRow("no time") << 0.0 << 3 << 0 << 0 << 1 << 0 << 0;
    // Marks past their caps (25 for RSSB LDC, 50 for the Raj. High Court).
    QTest::newRow("15 minutes, marks at their caps") << 900.0 << 22000 << 2 << 1 << 450 << 10 << 2;
    // Net words, net strokes and the DP HCM speed below 0.
    QTest::newRow("more mistakes than words") << 60.0 << 100 << 25 << 0 << 2 << 18 << 0;
}

// Every filled-in sum of every guide, in both languages, worked out from the
// figures it shows, gives the figure it shows beside it (to the cent): the
// time is written with the precision the sums use, the marks per right word
// in full, and a figure held within bounds says so.
void TestResultTextBuilders::guideSumsGiveTheirResults()
{
    QFETCH(double, seconds);
    QFETCH(int, strokes);
    QFETCH(int, full);
    QFETCH(int, half);
    QFETCH(int, rightWords);
    QFETCH(int, wrongWords);
    QFETCH(int, extraWords);
    HybridSsotMetrics metrics;
    metrics.typed_characters = strokes;
    metrics.full = full;
    metrics.half = half;
    metrics.equal_pairs = rightWords;
    metrics.differing_pairs = wrongWords;
    metrics.added = extraWords;
    metrics.typed_rows = rightWords + wrongWords + extraWords;
    const double minutes = std::max(0.01, seconds / 60.0);
    const auto shows = [](const QString &sum, const QString &figure, const QString &where) {
        bool ok = false;
        const double value = read_sum(sum, &ok);
        QVERIFY2(ok, qPrintable(where + QStringLiteral(": ") + sum));
        QVERIFY2(qAbs(value - figure.toDouble()) < 0.006,
                 qPrintable(QStringLiteral("%1: %2 = %3, shown %4").arg(where, sum).arg(value).arg(figure)));
    };

    // SSC, DSSSB and Raj. High Court: a table of steps.
    const QString stepGuides[] = {
        method1_calculation_guide_html(build_method1_result_view(metrics, seconds), minutes),
        method3_calculation_guide_html(build_method3_result_view(metrics, seconds)),
        method4_calculation_guide_html(build_method4_result_view(metrics, seconds), minutes),
    };
    for (const QString &guide : stepGuides) {
        const QList<QStringList> steps = guide_steps(guide);
        QVERIFY(steps.size() >= 3);
        for (const QStringList &step : steps)
            shows(step[1], QString(step[2]).remove(QStringLiteral(" WPM")), step[0]);
    }

    for (const bool hindi : {false, true}) {
        // RSSB LDC: the marks per right word, the marks and the accuracy.
        const Method2ResultView m2 = build_method2_result_view(metrics, seconds, hindi);
        const QString rssb = method2_calculation_guide_html(m2, hindi);
        // The marks per right word in full: 25 ÷ 400 is 0.0625, not 0.06.
        const QRegularExpressionMatch perWord =
            QRegularExpression(
                QStringLiteral("Marks per Right Word \\(25 &divide; (\\d+)\\)</td><td[^>]*>([^<]*)<"))
                .match(rssb);
        QVERIFY(perWord.hasMatch());
        QCOMPARE(perWord.captured(2).toDouble(), 25.0 / perWord.captured(1).toInt());
        const QRegularExpressionMatch marks =
            QRegularExpression(
                QStringLiteral("Marks Obtained \\(([\\d.]+) &times; Right Words(, at most 25)?\\)"
                               "</td><td[^>]*><span[^>]*>([^<]*) / 25<"))
                .match(rssb);
        QVERIFY(marks.hasMatch());
        QCOMPARE(marks.captured(1), perWord.captured(2));
        const QRegularExpressionMatch right =
            QRegularExpression(QStringLiteral("Your Right Words</td><td[^>]*>(\\d+)<")).match(rssb);
        QVERIFY(right.hasMatch());
        const QString obtained = marks.captured(1) + QStringLiteral(" * ") + right.captured(1);
        shows(marks.captured(2).isEmpty() ? obtained : QStringLiteral("min(25, %1)").arg(obtained),
              marks.captured(3), QStringLiteral("RSSB LDC marks"));
        const QRegularExpressionMatch accuracy =
            QRegularExpression(
                QStringLiteral("(\\(\\d+ &divide; \\d+\\) &times; 100) = <span[^>]*>([^<]*)%<"))
                .match(rssb);
        QVERIFY(accuracy.hasMatch());
        shows(accuracy.captured(1), accuracy.captured(2), QStringLiteral("RSSB LDC accuracy"));

        // DP HCM: the speed less the mistakes.
        const Method5ResultView m5 = build_method5_result_view(metrics, seconds, hindi);
        const QString dp = method5_calculation_guide_html(strokes, m5.gross_wpm, m5.total_mistakes,
                                                          m5.net_wpm, m5.marks_out_of_25, m5.status);
        const QRegularExpressionMatch speed =
            QRegularExpression(QStringLiteral("DP HCM Speed = ([^=]*) = <b[^>]*>([^<]*) WPM<")).match(dp);
        QVERIFY(speed.hasMatch());
        shows(speed.captured(1), speed.captured(2), QStringLiteral("DP HCM speed"));
    }
}

void TestResultTextBuilders::practiceWords()
{
    const QList<QVariant> rows = {
        correct_row("a"),
        spelling_row("jumps", "jumsp"),
        omission_row("quick"),
        unreached_row("over"),
        addition_row("extra"),
        substitution_row("jumps", "leaps"),
        test_row({" lazy ", "", "skipped_by_jump", "skipped_by_jump", "Other", "Full", false, "Other"})};
    QCOMPARE(collect_practice_mistake_words(rows), QStringList({"jumps", "lazy"}));
    QVERIFY(
        collect_practice_mistake_words({correct_row("a"), omission_row("b"), unreached_row("c")}).isEmpty());
}

void TestResultTextBuilders::methodTabChoice_data()
{
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<bool>("online");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("visibleCount");
    QTest::newRow("offline DSSSB") << "DSSSB" << false << 2 << 5;
    QTest::newRow("online DSSSB only") << "DSSSB" << true << 2 << 1;
    QTest::newRow("no match is SSC") << "dsssb" << false << 0 << 5;
    QTest::newRow("online without match") << "Other" << true << 0 << 0;
}

void TestResultTextBuilders::methodTabChoice()
{
    QFETCH(QString, preferred);
    QFETCH(bool, online);
    QFETCH(int, current);
    QFETCH(int, visibleCount);
    QList<bool> visible;
    QCOMPARE(choose_result_method_tab(result_method_tab_names(), preferred, online, &visible), current);
    QCOMPARE(visible.count(true), visibleCount);
}

QTEST_MAIN(TestResultTextBuilders)
#include "tst_result_text_builders.moc"
