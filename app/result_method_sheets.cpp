/*
 * Builds the result page of each of five scoring methods as an unparented widget. A builder turns
 * the counters and elapsed seconds into a view of finished figures, then fills a SheetSpec with
 * titles, speed labels and two callbacks. build_sheet lays out the shared frame, calls fillLower
 * at once to place the method's figures and the button from grid row 5 down, and keeps openGuide
 * for the button's clicks. The callbacks hold the view by value, so they stay usable after the
 * builder returns.
 */
#include "app/result_method_sheets.h"

#include "app/calculation_guides.h"
#include "app/result_dashboard_helpers.h"
#include "app/result_formatting.h"
#include "app/result_method_views.h"
#include "engine/scoring/scoring_metrics.h"
#include "engine/text/evaluation_language.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// The style sheet sets no font, which leaves size and weight to the QFont assigned below; a font
// rule put in the sheet would take precedence over it.
QLabel *make_plain_result_label(const QString &text, Qt::Alignment alignment, int pointSize, bool bold)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setAutoFillBackground(false);
    label->setStyleSheet(QStringLiteral("background: transparent; color: #2C3E50; padding: 0; margin: 0;"));
    QFont font = label->font();
    font.setPointSize(pointSize);
    if (bold)
        font.setWeight(63);
    label->setFont(font);
    return label;
}

QLabel *make_result_method_banner_label(const QString &text)
{
    QLabel *label = make_plain_result_label(text, Qt::AlignCenter, 11, false);
    // setStyleSheet replaces the sheet that make_plain_result_label set, so every property the
    // banner needs has to be given here. The point size survives, since it sits in the label's
    // font.
    label->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border: none; border-radius: 4px; padding: "
                       "4px; color: #FFFFFF; }")
            .arg(kResultDashboardMatteGray));
    label->setMinimumHeight(28);
    return label;
}

// A sheet's figure: on a narrow screen (1024 px) it breaks onto a second
// line between its parts (result_text_unbroken_html) rather than widen the
// sheet past the screen.
QLabel *make_rich_label(const QString &html, QSizePolicy::Policy h, QSizePolicy::Policy v,
                        Qt::Alignment alignment, const QString &style)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setSizePolicy(h, v);
    label->setAlignment(alignment);
    label->setAutoFillBackground(false);
    label->setStyleSheet(style);
    label->setText(html);
    return label;
}

// The label is escaped here because result_text_unbroken_html takes text that is already escaped,
// while value goes on unescaped. The three-argument arg() fills the markers in one pass, so a
// percent sign followed by a digit inside a value is not taken for a marker; chained single calls
// would not give that.
QLabel *make_labeled_value_label(const QString &label, const QString &value)
{
    return make_rich_label(QStringLiteral("<span style='font-size:%1pt; color:#2C3E50;'><b>%2=</b></span> %3")
                               .arg(QString::number(11), result_text_unbroken_html(label.toHtmlEscaped()),
                                    compact_result_formula_html(value)),
                           QSizePolicy::MinimumExpanding, QSizePolicy::Preferred,
                           Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("background: transparent; padding: 0; margin: 0;"));
}

// Markup of a figure below the banner, shared by the two label makers that follow, so they differ
// only in size policy. The caption has normal weight here, where make_labeled_value_label sets it
// bold.
QString lower_metric_html(const QString &label, const QString &value)
{
    return QStringLiteral("<span style='font-size:%1pt; font-weight:normal; color:#2C3E50;'>%2=</span> %3")
        .arg(QString::number(11), result_text_unbroken_html(label.toHtmlEscaped()),
             compact_result_formula_html(value));
}

QLabel *make_lower_metric_label(const QString &label, const QString &value)
{
    return make_rich_label(lower_metric_html(label, value), QSizePolicy::MinimumExpanding,
                           QSizePolicy::Preferred, Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("background-color: transparent; padding: 0; margin: 0;"));
}

// Also used by method 2. Preferred lets the column press the label below its width hint, so long
// figures wrap, and Maximum stops it growing taller than its height hint.
QLabel *make_method3_lower_metric_label(const QString &label, const QString &value)
{
    return make_rich_label(lower_metric_html(label, value), QSizePolicy::Preferred, QSizePolicy::Maximum,
                           Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("background-color: transparent; padding: 0; margin: 0;"));
}

// A speed with a small grey remark after it. The note is inserted as HTML and not escaped, because
// method 5 passes one with a division-sign entity, which escaping would show as typed. A caller
// with a plain note must escape it first.
QLabel *make_noted_value_label(const QString &label, const QString &value, const QString &note,
                               bool highlighted)
{
    QString html;
    // The yellow branch wraps caption and value in one outer span, so the highlight runs across
    // both and leaves the note outside. It escapes the value itself before
    // result_text_unbroken_html; the other branch hands it unescaped to
    // compact_result_formula_html.
    if (highlighted)
        html = QStringLiteral(
                   "<span style='background-color: yellow; padding: 0 4px; display: inline-block;'><span "
                   "style='font-size:%1pt; color:#2C3E50;'><b>%2=</b> %3</span></span> <span "
                   "style='font-size:12px; color:#555;'>%4</span>")
                   .arg(QString::number(11), result_text_unbroken_html(label.toHtmlEscaped()),
                        result_text_unbroken_html(value.toHtmlEscaped()), result_text_unbroken_html(note));
    else
        html = QStringLiteral("<span style='font-size:%1pt; color:#2C3E50;'><b>%2=</b></span> %3 <span "
                              "style='font-size:12px; color:#555;'>%4</span>")
                   .arg(QString::number(11), result_text_unbroken_html(label.toHtmlEscaped()),
                        compact_result_formula_html(value), result_text_unbroken_html(note));
    return make_rich_label(html, QSizePolicy::MinimumExpanding, QSizePolicy::Preferred,
                           Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("background: transparent; padding: 0; margin: 0;"));
}

QLabel *make_marks_label(const QString &html, bool fixedSize)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setPointSize(11);
    label->setFont(font);
    if (fixedSize) {
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    label->setText(html);
    return label;
}

QString marks_html(const QString &caption, const QString &value)
{
    return QStringLiteral(
               "%1 = <span style='background-color:#00FF00; color:black; font-weight:bold;'>%2</span>")
        .arg(caption, value.toHtmlEscaped());
}

// The button that opens the calculation guide; build_sheet makes one for each sheet, not just for
// method 3. They all share one object name, so a search by name has to start from the page that is
// meant.
QPushButton *make_method3_qualification_criteria_button()
{
    auto *button = new QPushButton(QStringLiteral("Check Calculation"));
    button->setObjectName(QStringLiteral("Method3QualificationCriteriaBtn"));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The selectors match the object name set above, so renaming one without the other drops the
    // styling. While pressed, the top padding grows from 4 to 6 px as the bottom border and bottom
    // padding shrink, so the caption moves down 2 px like a key being pushed.
    button->setStyleSheet(QStringLiteral(
        "QPushButton#Method3QualificationCriteriaBtn {  background-color: #ffcc00;  color: #000000;  "
        "font-weight: "
        "bold;  padding: 4px 12px;  border: 1px solid black;  border-bottom: 3px solid black;  "
        "border-radius: 4px;  "
        "font-family: 'Segoe UI', Arial, sans-serif;  font-size: 10pt;}"
        "QPushButton#Method3QualificationCriteriaBtn:hover {  background-color: #ffd633;  color: #000000;}"
        "QPushButton#Method3QualificationCriteriaBtn:pressed {  background-color: #e6b800;  "
        "border-bottom-width: "
        "1px;  padding-top: 6px;  padding-bottom: 2px;}"));
    return button;
}

// Equal stretch lines up the columns above and below the banner. The vertical spacing is only a
// starting value: build_sheet raises it to 6.
void configure_result_dashboard_aligned_grid(QGridLayout *grid)
{
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
}

// What differs between the five sheets; the frame is shared.
struct SheetSpec
{
    int method = 1;
    QString examTitle;
    QString banner;
    // Both speed labels must be set before build_sheet, which adds them to the grid without a null
    // check. They have no parent until the grid joins the sheet's layout.
    QLabel *netSpeed = nullptr;
    QLabel *grossSpeed = nullptr;
    double accuracy = 0;
    double errorPercent = 0;
    // True keeps each figure above the banner at the top of its cell. Otherwise the label fills
    // the cell and centres its text vertically, so a one-line figure would sit at mid height
    // beside one that wrapped onto two lines.
    bool topAlignedTop = false;
    // Runs once inside build_sheet, with rows 0 to 4 already taken. It must place the button it is
    // given; nothing else puts it in the layout.
    std::function<void(QGridLayout *, QPushButton *)> fillLower;
    // Runs at every click, after the builder has returned, so it may hold copies only. Its
    // argument is the page, as parent for the guide.
    std::function<void(QWidget *)> openGuide;
};

// Assembles the page from the outside in: page, sheet, title, then a three-column grid with
// speeds, accuracy and times in rows 0 and 1, dividers and banner in rows 2 to 4, and the method's
// own figures below. A method number of 4 or more gets the wider margins.
QWidget *build_sheet(const QHash<QString, QVariant> &result, int backspaces, SheetSpec spec)
{
    auto *page = new QWidget;
    // With no selector this colour reaches the child widgets as well, which is why the sheet and
    // label makers such as make_rich_label ask for a transparent background.
    page->setStyleSheet(QStringLiteral("background-color: #EBF3FC;"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(2);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    const bool roomy = spec.method >= 4;
    QLabel *title =
        make_plain_result_label(QStringLiteral("Typing Test Result Sheet"), Qt::AlignCenter, 13, true);
    title->setTextFormat(Qt::RichText);
    // The text given at construction is replaced here, as the exam name needs its own yellow span.
    // examTitle goes in unescaped, so it has to be a fixed text without markup characters.
    title->setText(
        QStringLiteral("<span style='font-size:13pt; font-weight:600; color:#2C3E50;'>Typing Test Result "
                       "Sheet - </span><span style='font-size:13pt; font-weight:600; background-color: "
                       "yellow; color: black;'>") +
        spec.examTitle + QStringLiteral("</span>"));
    title->setContentsMargins(0, 0, 0, roomy ? 12 : 6);

    auto *sheet = new QWidget(page);
    // The name serves as object name and as selector, so the rule matches this widget alone and
    // does not spread to the labels inside. For method 3 it is Method3ResultSheet.
    const QString sheetName = QStringLiteral("Method%1ResultSheet").arg(spec.method);
    sheet->setObjectName(sheetName);
    sheet->setStyleSheet(
        QStringLiteral("QWidget#%1 { border: none; border-radius: 0px; background: transparent; }")
            .arg(sheetName));
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setSpacing(0);
    if (roomy)
        sheetLayout->setContentsMargins(4, 4, 4, 4);
    else
        sheetLayout->setContentsMargins(4, 2, 4, 4);
    sheetLayout->addWidget(title);

    auto *grid = new QGridLayout;
    configure_result_dashboard_aligned_grid(grid);
    grid->setVerticalSpacing(6);
    // Vertical only: a figure takes its column's width, to break its lines in.
    const Qt::Alignment topAlign = spec.topAlignedTop ? Qt::AlignTop : Qt::Alignment();
    // An accuracy of 95.5 with an error of 4.5 reads 95.50% (4.50% Error), while 100 with 0 reads
    // 100% (0% Error).
    const QString accuracy =
        QStringLiteral("%1% (%2% Error)")
            .arg(format_result_metric_value(spec.accuracy), format_result_metric_value(spec.errorPercent));
    grid->addWidget(spec.netSpeed, 0, 0, topAlign);
    grid->addWidget(make_labeled_value_label(QStringLiteral("Accuracy"), accuracy), 0, 1, topAlign);
    // A key the hash lacks gives an invalid QVariant and so an empty text; the caption is still
    // shown. The same holds for time_taken below.
    grid->addWidget(make_labeled_value_label(QStringLiteral("Test Duration"),
                                             result.value(QStringLiteral("test_duration")).toString()),
                    0, 2, topAlign);
    grid->addWidget(spec.grossSpeed, 1, 0, topAlign);
    grid->addWidget(
        make_labeled_value_label(QStringLiteral("BackSpace"), format_result_metric_value(backspaces)), 1, 1,
        topAlign);
    grid->addWidget(make_labeled_value_label(QStringLiteral("Time Taken"),
                                             result.value(QStringLiteral("time_taken")).toString()),
                    1, 2, topAlign);
    // These three span all columns and close the shared part. A change of the row numbers here
    // must be matched in every fillLower, where rows 5 to 7 are written out.
    grid->addWidget(make_result_horizontal_divider(), 2, 0, 1, 3);
    grid->addWidget(make_result_method_banner_label(spec.banner), 3, 0, 1, 3);
    grid->addWidget(make_result_horizontal_divider(), 4, 0, 1, 3);

    QPushButton *guideButton = make_method3_qualification_criteria_button();
    spec.fillLower(grid, guideButton);
    const auto openGuide = spec.openGuide;
    // The page is the context object, so Qt drops the connection when the page is destroyed and
    // the captured pointer is not used after that. The lambda holds a copy of the callback alone,
    // as spec ends with this call.
    QObject::connect(guideButton, &QPushButton::clicked, page, [page, openGuide] { openGuide(page); });

    // This step makes the sheet the parent of every widget placed in the grid, the button
    // included; until then they are loose and nothing would free them.
    sheetLayout->addLayout(grid);
    pageLayout->addWidget(sheet);
    return page;
}

// A figure takes its column's width, to break its lines in; a button keeps
// its own, on the left.
void add_lower(QGridLayout *grid, QWidget *widget, int row, int column)
{
    const bool button = qobject_cast<QPushButton *>(widget);
    grid->addWidget(widget, row, column, button ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignTop);
}

// The speed labels of the stroke-based sheets (methods 1 and 4).
void set_stroke_speeds(SheetSpec &spec, double netWpm, double netStrokes, double grossWpm,
                       double totalStrokes)
{
    // For 1760 net strokes at 35.2 words a minute the text is 35.20 (1760 Net Strokes): the speed
    // keeps two decimals, the strokes are rounded to a whole number.
    spec.netSpeed =
        make_labeled_value_label(QStringLiteral("Net Speed[WPM]"),
                                 QStringLiteral("%1 (%2 Net Strokes)")
                                     .arg(format_result_metric_value(netWpm), format_result_int(netStrokes)));
    spec.grossSpeed = make_labeled_value_label(
        QStringLiteral("Gross Speed[WPM]"),
        QStringLiteral("%1 (%2 Gross Strokes)")
            .arg(format_result_metric_value(grossWpm), format_result_int(totalStrokes)));
}

// The mistake counts of the stroke-based sheets, in the first two columns.
void add_stroke_mistakes(QGridLayout *grid, double full, double half, double grossErrors, double errorStrokes)
{
    // Fills rows 5 and 6 of columns 0 and 1 and leaves column 2 to the method. The captions spell
    // out the sums, yet the numbers come ready from the view: by those captions 3 full and 4 half
    // mistakes make 5 gross errors and 25 error strokes.
    add_lower(grid,
              make_lower_metric_label(QStringLiteral("Full Mistakes"), format_result_metric_value(full)), 5,
              0);
    add_lower(grid,
              make_lower_metric_label(QStringLiteral("Half Mistakes"), format_result_metric_value(half)), 6,
              0);
    add_lower(grid,
              make_lower_metric_label(QStringLiteral("Gross Errors (Full + (Half / 2))"),
                                      format_result_metric_value(grossErrors)),
              5, 1);
    add_lower(grid,
              make_lower_metric_label(QStringLiteral("Error Strokes (Gross Errors * 5)"),
                                      format_result_metric_value(errorStrokes)),
              6, 1);
}

} // namespace

QString method3_qualification_label_html(const Method3ResultView &view)
{
    // One test picks both the colour and the word, so they cannot disagree.
    const bool qualified = method3_is_qualified(view);
    return QStringLiteral(
               "<span style='font-size:%1pt; font-weight:normal; color:#2C3E50;'>Result=</span> <span "
               "style='font-size:%1pt; font-weight:bold; color:#000000; background-color:%2; padding: "
               "2px 6px;'>%3</span>")
        .arg(QString::number(11), qualified ? QStringLiteral("#90EE90") : QStringLiteral("#FFB6C1"),
             qualified ? QStringLiteral("Qualified") : QStringLiteral("Not-Qualified"));
}

// The unnamed parameter is the language, which this method does not use; it keeps the signature
// the same as that of the other builders.
QWidget *build_method1_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &, int backspaces)
{
    const Method1ResultView v = build_method1_result_view(metrics, elapsedSeconds);
    SheetSpec spec;
    spec.method = 1;
    spec.examTitle = QStringLiteral("SSC CGL / CHSL");
    spec.banner = QStringLiteral("Result Calculation Method 1: One Word = 5 key strokes / characters");
    set_stroke_speeds(spec, v.net_speed_wpm, v.net_strokes, v.gross_speed_wpm, v.total_strokes);
    spec.accuracy = v.accuracy;
    spec.errorPercent = v.error_percentage;
    spec.fillLower = [v](QGridLayout *grid, QPushButton *button) {
        add_stroke_mistakes(grid, v.full_mistakes, v.half_mistakes, v.gross_errors, v.error_strokes);
        add_lower(grid,
                  make_lower_metric_label(QStringLiteral("Net DPH"),
                                          format_result_metric_value(v.net_strokes_per_hour)),
                  5, 2);
        add_lower(grid, button, 6, 2);
    };
    const double minutes = scoring_minutes_for_seconds(elapsedSeconds);
    spec.openGuide = [v, minutes](QWidget *parent) { show_method1_calculation_guide(parent, v, minutes); };
    return build_sheet(result, backspaces, spec);
}

QWidget *build_method2_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &language, int backspaces)
{
    // Read once and given to both the view and the guide, since the language decides what a right
    // word is worth; the guide then explains the same marks that the sheet shows.
    const bool hindi = language_is_hindi(language);
    const Method2ResultView v = build_method2_result_view(metrics, elapsedSeconds, hindi);
    SheetSpec spec;
    spec.method = 2;
    spec.examTitle = QStringLiteral("RSSB LDC");
    spec.banner = QStringLiteral("Result Calculation Method 2: One Word = Separated by space");
    spec.netSpeed =
        make_labeled_value_label(QStringLiteral("Net Speed[WPM]"), format_result_metric_value(v.net_wpm));
    spec.grossSpeed =
        make_labeled_value_label(QStringLiteral("Gross Speed[WPM]"), format_result_metric_value(v.gross_wpm));
    spec.accuracy = v.accuracy_percent;
    spec.errorPercent = v.error_percent;
    spec.fillLower = [v](QGridLayout *grid, QPushButton *button) {
        add_lower(grid,
                  make_method3_lower_metric_label(QStringLiteral("Total Typed Words"),
                                                  format_result_int(v.total_typed_words)),
                  5, 0);
        add_lower(
            grid,
            make_method3_lower_metric_label(QStringLiteral("Right Words"), format_result_int(v.right_words)),
            6, 0);
        add_lower(grid,
                  make_method3_lower_metric_label(QStringLiteral("Wrong + Extra Typed Words"),
                                                  format_result_int(v.wrong_plus_extra_words)),
                  5, 1);
        add_lower(grid,
                  make_method3_lower_metric_label(QStringLiteral("Missed Words"),
                                                  format_result_int(v.missed_words)),
                  6, 1);
        add_lower(grid,
                  make_method3_lower_metric_label(QStringLiteral("Marks (out of 25)"),
                                                  format_result_metric_value(v.marks)),
                  5, 2);
        add_lower(grid, button, 6, 2);
    };
    spec.openGuide = [v, hindi](QWidget *parent) { show_method2_calculation_guide(parent, v, hindi); };
    return build_sheet(result, backspaces, spec);
}

QWidget *build_method3_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &, int backspaces)
{
    const Method3ResultView v = build_method3_result_view(metrics, elapsedSeconds);
    SheetSpec spec;
    spec.method = 3;
    spec.examTitle = QStringLiteral("DSSSB LDC");
    spec.banner = QStringLiteral("Result Calculation Method 3: One Word = 5 key strokes / Double Penalty");
    // The square-bracketed names come last, as compact_result_formula_html sets only a trailing
    // bracketed part small and grey. The time goes through format_result_sum_minutes, so that
    // dividing the two numbers shown leads to the speed shown; a time cut to two decimals could
    // give another result for a short test.
    spec.netSpeed = make_labeled_value_label(QStringLiteral("Net Speed[WPM]"),
                                             QStringLiteral("%1 (%2 / %3) [Net Words / Time]")
                                                 .arg(format_result_metric_value(v.net_wpm),
                                                      format_result_metric_value(v.net_words),
                                                      format_result_sum_minutes(v.time_minutes)));
    spec.grossSpeed = make_labeled_value_label(QStringLiteral("Gross Speed[WPM]"),
                                               QStringLiteral("%1 (%2 / %3) [Total Typed Words / Time]")
                                                   .arg(format_result_metric_value(v.gross_wpm),
                                                        format_result_metric_value(v.gross_words),
                                                        format_result_sum_minutes(v.time_minutes)));
    spec.accuracy = v.accuracy_percent;
    spec.errorPercent = v.error_percent;
    spec.topAlignedTop = true;
    spec.fillLower = [v](QGridLayout *grid, QPushButton *button) {
        // The cells show the working step by step: 1750 strokes read 350 (1750 / 5), 5 errors read
        // 10 (5 * 2) as penalty, and net words then read 340 (350 - 10).
        add_lower(grid,
                  make_method3_lower_metric_label(QStringLiteral("Gross Words"),
                                                  QStringLiteral("%1 (%2 / 5) [Total Keystrokes / 5]")
                                                      .arg(format_result_metric_value(v.gross_words),
                                                           format_result_int(v.total_strokes))),
                  5, 0);
        add_lower(grid,
                  make_method3_lower_metric_label(QStringLiteral("Net Words"),
                                                  QStringLiteral("%1 (%2 - %3) [Gross Words - Total Penalty]")
                                                      .arg(format_result_metric_value(v.net_words),
                                                           format_result_metric_value(v.gross_words),
                                                           format_result_metric_value(v.total_penalty))),
                  6, 0);
        add_lower(
            grid,
            make_method3_lower_metric_label(QStringLiteral("Errors"), format_result_int(v.total_errors)), 5,
            1);
        add_lower(grid,
                  make_method3_lower_metric_label(QStringLiteral("Total Penalty"),
                                                  QStringLiteral("%1 (%2 * 2) [Total Errors * 2]")
                                                      .arg(format_result_metric_value(v.total_penalty),
                                                           format_result_int(v.total_errors))),
                  6, 1);
        // Calls make_rich_label directly, since the markup already holds its own caption and the
        // lower label makers would put a second one before it.
        QLabel *qualification =
            make_rich_label(method3_qualification_label_html(v), QSizePolicy::MinimumExpanding,
                            QSizePolicy::Maximum, Qt::AlignLeft | Qt::AlignTop,
                            QStringLiteral("background-color: transparent; padding: 0; margin: 0;"));
        qualification->setObjectName(QStringLiteral("Method3QualificationLabel"));
        add_lower(grid, qualification, 5, 2);
        add_lower(grid, button, 6, 2);
    };
    spec.openGuide = [v](QWidget *parent) { show_method3_calculation_guide(parent, v); };
    return build_sheet(result, backspaces, spec);
}

QWidget *build_method4_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &, int backspaces)
{
    const Method4ResultView v = build_method4_result_view(metrics, elapsedSeconds);
    SheetSpec spec;
    spec.method = 4;
    spec.examTitle = QStringLiteral("Raj. High Court LDC/Steno");
    spec.banner = QStringLiteral("Result Calculation Method 4: One Word = 5 key strokes / characters");
    set_stroke_speeds(spec, v.net_wpm, v.net_strokes, v.gross_wpm, v.total_strokes);
    spec.accuracy = v.accuracy_percent;
    spec.errorPercent = v.error_percent;
    spec.fillLower = [v](QGridLayout *grid, QPushButton *button) {
        add_stroke_mistakes(grid, v.full_mistakes, v.half_mistakes, v.gross_errors, v.error_strokes);
        // Net DPH goes to row 7, below the mistake counts, because the two marks take rows 5 and 6
        // of column 2; this sheet is one row longer than the others, with the button at its foot.
        add_lower(grid,
                  make_lower_metric_label(QStringLiteral("Net DPH"), format_result_metric_value(v.net_dph)),
                  7, 1);
        QLabel *marks25 = make_marks_label(
            marks_html(QStringLiteral("Marks Out of 25"), format_result_metric_value(v.marks_out_of_25)),
            true);
        marks25->setObjectName(QStringLiteral("Method4MarksOutOf25Label"));
        QLabel *marks50 = make_marks_label(
            marks_html(QStringLiteral("Marks Out of 50"), format_result_metric_value(v.marks_out_of_50)),
            true);
        marks50->setObjectName(QStringLiteral("Method4MarksOutOf50Label"));
        add_lower(grid, marks25, 5, 2);
        add_lower(grid, marks50, 6, 2);
        add_lower(grid, button, 7, 2);
    };
    const double minutes = scoring_minutes_for_seconds(elapsedSeconds);
    spec.openGuide = [v, minutes](QWidget *parent) { show_method4_calculation_guide(parent, v, minutes); };
    return build_sheet(result, backspaces, spec);
}

QWidget *build_method5_summary_tab(const QHash<QString, QVariant> &result, const HybridSsotMetrics &metrics,
                                   double elapsedSeconds, const QString &language, int backspaces)
{
    const Method5ResultView v =
        build_method5_result_view(metrics, elapsedSeconds, language_is_hindi(language));
    SheetSpec spec;
    spec.method = 5;
    spec.examTitle = QStringLiteral("Delhi Police HCM");
    spec.banner =
        QStringLiteral("Result Calculation Method 5: Delhi Police HCM (Tentative Speed - Mistakes)");
    spec.netSpeed =
        make_noted_value_label(QStringLiteral("DP HCM Speed[WPM]"), format_result_metric_value(v.net_wpm),
                               QStringLiteral("(Gross Speed - Mistakes)"), true);
    spec.grossSpeed =
        make_noted_value_label(QStringLiteral("Gross Speed[WPM]"), format_result_metric_value(v.gross_wpm),
                               QStringLiteral("(Gross Strokes/5 &divide; Time)"), false);
    spec.accuracy = v.accuracy_percent;
    spec.errorPercent = v.error_percent;
    // A copy, since the callbacks must not refer to metrics: it is the caller's object and may be
    // gone by the time of a click.
    const double typed = metrics.typed_characters;
    spec.fillLower = [v, typed](QGridLayout *grid, QPushButton *button) {
        add_lower(grid, make_lower_metric_label(QStringLiteral("Gross Strokes"), format_result_int(typed)), 5,
                  0);
        add_lower(
            grid,
            make_lower_metric_label(QStringLiteral("Total Mistakes"), format_result_int(v.total_mistakes)), 6,
            0);
        QLabel *marks = make_marks_label(
            marks_html(QStringLiteral("Marks Out of 25"), QString::number(v.marks_out_of_25)), false);
        marks->setObjectName(QStringLiteral("Method5MarksLabel"));
        // build_method5_result_view writes either Qualified or Disqualified, and the colour hangs
        // on that exact text, so a change of wording there has to be made here too, or a pass
        // would turn pink.
        const QString statusColor =
            v.status == QLatin1String("Qualified") ? QStringLiteral("#90EE90") : QStringLiteral("#FFB6C1");
        QLabel *status = make_marks_label(
            QStringLiteral(
                "Status = <span style='background-color:%1; color:black; font-weight:bold;'>%2</span>")
                .arg(statusColor, v.status.toHtmlEscaped()),
            false);
        status->setObjectName(QStringLiteral("Method5StatusLabel"));
        add_lower(grid, marks, 5, 1);
        add_lower(grid, status, 6, 1);
        // The button spans rows 5 and 6; add_lower fills one cell only, hence the direct call with
        // the alignment that it gives to buttons.
        grid->addWidget(button, 5, 2, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    };
    spec.openGuide = [v, typed](QWidget *parent) {
        show_method5_calculation_guide(parent, typed, v.gross_wpm, v.total_mistakes, v.net_wpm,
                                       v.marks_out_of_25, v.status);
    };
    return build_sheet(result, backspaces, spec);
}
