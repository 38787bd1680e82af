// The result dashboard through its widgets: the method tabs, the sheets'
// figures, the guides, the breakdown and comparison dialogs, practice, and
// the title bar.
#include "evaluated_dashboard_input.h"
#include "result_test_rows.h"
#include "sum_reader.h"

#include "app/calculation_guides.h"
#include "app/comparison_paragraph_dialog.h"
#include "app/result_dashboard.h"
#include "app/result_dashboard_helpers.h"
#include "app/result_formatting.h"
#include "app/result_method_views.h"
#include "engine/typing_engine_ui.h"
#include "learning/practice_mistakes_dialog.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/whole_word_lines.h"

#include <QtTest>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QWindow>

#include <functional>

namespace {

// Input for an English test evaluated over 60 seconds of an allowed 300, with 4 backspaces; the
// sheets show these as "01:00", "05:00" and "4". The tab name picks the sheet that opens.
ResultDashboardInput english_input(const QString &reference, const QString &typed, const QString &tab)
{
    ResultDashboardInput input = evaluated_dashboard_input(reference, typed, QStringLiteral("english"), 60);
    input.testDurationSeconds = 300;
    input.backspaces = 4;
    input.preferredResultMethodTab = tab;
    return input;
}

// Joins the raw text of the labels at any depth below the page, markup included, so comparing two
// sheets this way compares their formatting too. A page whose sheet is not built yet gives an
// empty string.
QString sheet_text(QWidget *page)
{
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    return texts.join("\n");
}

} // namespace

// Each dashboard comes from create_result_dashboard and belongs to the test; a third argument of
// true leaves the sheets off screen for later. Tests that measure sizes or painting show the
// dialog first, while those that only read labels do not. Where a button opens a modal dialog,
// whenModalShows is set up before the click.
class TestResultDashboard : public QObject
{
    Q_OBJECT
private slots:
    void opensOnTheExamsTab();
    void sheetsShowTheirFigures();
    // Qt Test runs a slot ending in _data first, then the slot of the same name once for each row
    // it added.
    void sheetSumsGiveTheirFigures_data();
    void sheetSumsGiveTheirFigures();
    void sheetsOffScreenAreBuiltAlikeLater();
    void otherSheetsWaitForTheMaximisedWindow();
    void otherSheetsWaitForTheEndOfTheFirstPaint();
    void everyGuideOpensAndCloses();
    void breakdownAndComparisonOpen();
    void comparisonPanesMatchAndScrollTogether();
    void practiceWithoutMistakesSaysPerfect();
    void paragraphIsLaidOutOnce();
    void titleBarFollowsTheWindowState();
    void titleBarMovesTheRestoredDashboard();
    void restoredGeometryIsOnTheScreen_data();
    void restoredGeometryIsOnTheScreen();
    void minimiseFoldsToTheTitleBar();
    void subDialogsFitTheScreen();
    void hindiWordsStayWholeOnTheirLines();
};

void TestResultDashboard::opensOnTheExamsTab()
{
    // The dialog has no parent, so the scoped pointer is its sole owner and deletes it when the
    // test ends, also after a failed check.
    QScopedPointer<QDialog> dashboard(create_result_dashboard(
        nullptr, english_input("The quick brown fox", "The quick brown fox", "DSSSB")));
    QCOMPARE(dashboard->objectName(), QStringLiteral("TypingTestResultDashboard"));
    auto *tabs = dashboard->findChild<QTabWidget *>("ResultMethodTabs");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("DSSSB"));
    for (int i = 0; i < 5; ++i)
        QVERIFY(tabs->isTabVisible(i));
    QVERIFY(dashboard->findChild<QPushButton *>("ErrorBreakdownBtn"));
    QVERIFY(dashboard->findChild<QPushButton *>("ComparisonParagraphBtn"));
    QVERIFY(dashboard->findChild<QPushButton *>("PracticeMistakesBtn"));
    // The dialog is never shown here, so isVisible() would be false for every child; isVisibleTo
    // asks whether the button would appear along with its dialog.
    QVERIFY(dashboard->findChild<QPushButton *>("resultDashboardCloseButton")->isVisibleTo(dashboard.data()));

    ResultDashboardInput online = english_input("The quick brown fox", "The quick brown fox", "DSSSB");
    // A pending live start narrows the dashboard to the preferred tab and takes the close button
    // away.
    online.onlineLiveStartPending = true;
    QScopedPointer<QDialog> locked(create_result_dashboard(nullptr, online));
    auto *onlineTabs = locked->findChild<QTabWidget *>("ResultMethodTabs");
    QCOMPARE(onlineTabs->tabText(onlineTabs->currentIndex()), QStringLiteral("DSSSB"));
    // Each visible tab adds 1. All five tabs still exist, so the hidden ones are told apart by
    // isTabVisible and not by the tab count.
    int visible = 0;
    for (int i = 0; i < 5; ++i)
        visible += onlineTabs->isTabVisible(i);
    QCOMPARE(visible, 1);
    QVERIFY(!locked->findChild<QPushButton *>("resultDashboardCloseButton")->isVisibleTo(locked.data()));
}

void TestResultDashboard::sheetsShowTheirFigures()
{
    // Twelve words with one slip ("quikc") and one missed word, one minute.
    const QString reference = "The quick brown fox jumps over the lazy dog near the river";
    const QString typed = "The quikc brown fox jumps over lazy dog near the river";
    const ResultDashboardInput input = english_input(reference, typed, "SSC");
    QScopedPointer<QDialog> dashboard(create_result_dashboard(nullptr, input));
    auto *tabs = dashboard->findChild<QTabWidget *>("ResultMethodTabs");

    // The expected figures come from the same rows and view builders, so this test checks that
    // each sheet shows its method's figures under the right labels, not the arithmetic behind
    // them.
    const HybridSsotMetrics metrics = extract_hybrid_ssot(input.rows, typed);
    QCOMPARE(metrics.typed_characters, typed.size());
    // "quikc" and the missed "the" count at least one each; whether a slip is full or half is left
    // open here.
    QVERIFY(metrics.full + metrics.half >= 2);
    // The sheets write the blanks that must not break as non-breaking spaces.
    const auto value = [](const QString &label, const QString &shown) {
        // Matches a label, its closing tags and the figure in the next span. Both texts are
        // escaped because labels hold brackets, as in "Net Speed[WPM]", and the final "<" keeps a
        // wanted "4" from matching the start of "45".
        return QRegularExpression(QRegularExpression::escape(result_text_unbroken_html(label) + "=") +
                                  "(</b>)?</span> <span[^>]*>" +
                                  QRegularExpression::escape(result_text_unbroken_html(shown)) + "<");
    };

    const Method1ResultView v1 = build_method1_result_view(metrics, 60);
    const QString ssc = sheet_text(tabs->widget(0));
    QVERIFY(ssc.contains("SSC CGL / CHSL"));
    QVERIFY2(ssc.contains(value("Net Speed[WPM]", QStringLiteral("%1 (%2 Net Strokes)")
                                                      .arg(format_result_metric_value(v1.net_speed_wpm),
                                                           format_result_int(v1.net_strokes)))),
             qPrintable(ssc));
    QVERIFY(ssc.contains(value("Test Duration", "05:00")));
    QVERIFY(ssc.contains(value("Time Taken", "01:00")));
    QVERIFY(ssc.contains(value("BackSpace", "4")));
    QVERIFY(ssc.contains(value("Full Mistakes", format_result_metric_value(v1.full_mistakes))));
    QVERIFY(ssc.contains("Result Calculation Method 1: One Word = 5 key strokes / characters"));

    const Method2ResultView v2 = build_method2_result_view(metrics, 60, false);
    const QString rssb = sheet_text(tabs->widget(1));
    QVERIFY(rssb.contains(value("Right Words", format_result_int(v2.right_words))));
    // The one missed word is the "the" before "lazy".
    QVERIFY(rssb.contains(value("Missed Words", "1")));
    QVERIFY(rssb.contains(value("BackSpace", "4")));

    const Method3ResultView v3 = build_method3_result_view(metrics, 60);
    const QString dsssb = sheet_text(tabs->widget(2));
    // Here a grey formula follows the figure, so the markup is written out in full. The typed text
    // has 54 characters with its blanks, which gives 54 / 5 = 10.8 gross words.
    QVERIFY2(
        dsssb.contains(QStringLiteral("%1 (%2&nbsp;/&nbsp;5)</span> <span style='font-size:9pt; "
                                      "color:#777777;'>[Total&nbsp;Keystrokes&nbsp;/&nbsp;5]")
                           .arg(format_result_metric_value(v3.gross_words), format_result_int(typed.size()))),
        qPrintable(dsssb));
    // The verdict has a label of its own, found by object name; this short text in one minute does
    // not reach the qualifying speed.
    QVERIFY(
        tabs->widget(2)->findChild<QLabel *>("Method3QualificationLabel")->text().contains("Not-Qualified"));

    const Method4ResultView v4 = build_method4_result_view(metrics, 60);
    const QString raj = sheet_text(tabs->widget(3));
    QVERIFY(raj.contains(
        value("Error Strokes (Gross Errors * 5)", format_result_metric_value(v4.error_strokes))));
    QVERIFY(tabs->widget(3)
                ->findChild<QLabel *>("Method4MarksOutOf50Label")
                ->text()
                .contains(format_result_metric_value(v4.marks_out_of_50)));

    const Method5ResultView v5 = build_method5_result_view(metrics, 60, false);
    QVERIFY(tabs->widget(4)->findChild<QLabel *>("Method5StatusLabel")->text().contains(v5.status));
    QVERIFY(sheet_text(tabs->widget(4)).contains(result_text_unbroken_html("DP HCM Speed[WPM]=")));
}

// The times cover whole seconds, fractions, a full minute and one below the shortest time the
// figures use, since a time rounded for display is what would make a sum disagree with its figure.
void TestResultDashboard::sheetSumsGiveTheirFigures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("seconds");
    QTest::newRow("english, submitted after 8 s") << "english" << 8.0;
    QTest::newRow("hindi, submitted after 5 s") << "hindi" << 5.0;
    // The fraction matters: 17.80 / (8.4 / 60) is 127.14, while the same sum written with 8
    // seconds would give 133.50.
    QTest::newRow("english, after 8.4 s") << "english" << 8.4;
    QTest::newRow("english, after 35 s") << "english" << 35.0;
    QTest::newRow("hindi, one minute") << "hindi" << 60.0;
    QTest::newRow("english, under the shortest time") << "english" << 0.2;
}

// On every sheet, in both languages, every figure shown with its sum
// ("133.50 (17.80 / (8 / 60))") is what the sum gives, to the cent: the time
// is written as the figure used it, however early the test was submitted.
void TestResultDashboard::sheetSumsGiveTheirFigures()
{
    QFETCH(QString, language);
    QFETCH(double, seconds);
    const QString reference = language == "hindi" ? kruti_dev_test_paragraph()
                                                  : QStringLiteral("The quick brown fox jumps over the lazy "
                                                                   "dog near the river bank today");
    // Nine words with a slip in the third and the sixth left out. In English that is "The quick
    // brownx fox jumps the lazy dog", so the penalties in the sums are not all zero.
    QStringList typed = reference.split(' ').mid(0, 9);
    typed[2] += "x";
    typed.removeAt(5);
    ResultDashboardInput input = evaluated_dashboard_input(reference, typed.join(' '), language, seconds);
    input.preferredResultMethodTab = "DSSSB";
    QScopedPointer<QDialog> dashboard(create_result_dashboard(nullptr, input));
    auto *tabs = dashboard->findChild<QTabWidget *>("ResultMethodTabs");

    // "<label>= <figure> (<sum>)", and a trailing bracketed formula.
    static const QRegularExpression shown(QStringLiteral("^(.+)= (-?[0-9.]+) \\((.+)\\)( \\[[^\\]]*\\])?$"));
    // Accepts digits, blanks, brackets and operators with at least one operator among them, so a
    // remark such as "(54 Net Strokes)" is passed over and "(54 / 5)" is worked out.
    static const QRegularExpression sum(QStringLiteral("^[-0-9. +*/()]*[+*/-][-0-9. +*/()]*$"));
    // Remembers which figures were worked out. Without it the loop would also pass if no label
    // matched the patterns.
    QStringList checked;
    for (int i = 0; i < tabs->count(); ++i) {
        for (QLabel *label : tabs->widget(i)->findChildren<QLabel *>()) {
            // The document strips the markup as a label would when drawn; the non-breaking spaces
            // then become plain blanks, which the patterns expect.
            QTextDocument document;
            document.setHtml(label->text());
            const QString text = document.toPlainText().replace(QChar(0xA0), QLatin1Char(' ')).trimmed();
            const QRegularExpressionMatch m = shown.match(text);
            if (!m.hasMatch() || !sum.match(m.captured(3)).hasMatch())
                continue;
            bool ok = false;
            const double value = read_sum(m.captured(3), &ok);
            QVERIFY2(ok, qPrintable(text));
            // A figure rounded to two decimals can be off by up to 0.005; the limit of 0.006
            // leaves a little room for floating point.
            QVERIFY2(qAbs(value - m.captured(2).toDouble()) < 0.006,
                     qPrintable(QStringLiteral("%1: %2 gives %3").arg(tabs->tabText(i), text).arg(value)));
            checked << tabs->tabText(i) + ": " + m.captured(1);
        }
    }
    // The DSSSB sheet's five sums were all read.
    for (const char *name :
         {"Net Speed[WPM]", "Gross Speed[WPM]", "Gross Words", "Net Words", "Total Penalty"})
        QVERIFY2(checked.contains(QStringLiteral("DSSSB: ") + name), qPrintable(checked.join(", ")));
}

// Builds the same result twice, once complete and once deferred, and uses the complete one as the
// measure for every sheet that comes later.
void TestResultDashboard::sheetsOffScreenAreBuiltAlikeLater()
{
    const ResultDashboardInput input =
        english_input("The quick brown fox jumps over the lazy dog near the river",
                      "The quikc brown fox jumps over lazy dog near the river", "DSSSB");
    QScopedPointer<QDialog> complete(create_result_dashboard(nullptr, input));
    QScopedPointer<QDialog> deferred(create_result_dashboard(nullptr, input, true));
    auto *all = complete->findChild<QTabWidget *>("ResultMethodTabs");
    auto *tabs = deferred->findChild<QTabWidget *>("ResultMethodTabs");
    // The page of a tab exists from the start; it counts as built once it holds labels.
    const auto built = [tabs](int i) { return !tabs->widget(i)->findChildren<QLabel *>().isEmpty(); };

    // Only the tab on screen has its sheet.
    QCOMPARE(tabs->currentIndex(), 2);
    // Index 2 is the DSSSB tab, the preferred one of this input.
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(built(i), i == 2);
    QCOMPARE(sheet_text(tabs->widget(2)), sheet_text(all->widget(2)));

    // A tab first shown gets its sheet, and the height of it, at once.
    for (QDialog *dialog : {complete.data(), deferred.data()}) {
        // Both dialogs get the same size, because the tab heights compared below depend on the
        // width the sheets are given.
        dialog->resize(1200, 800);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    all->setCurrentIndex(4);
    tabs->setCurrentIndex(4);
    QVERIFY(built(4));
    QCOMPARE(sheet_text(tabs->widget(4)), sheet_text(all->widget(4)));
    // Equal texts are not enough: the height limit must follow the new sheet too, or a sheet built
    // late would be cut off or leave a gap.
    QCOMPARE(tabs->maximumHeight(), all->maximumHeight());

    // The others follow once the painted dashboard has kept its size a while.
    auto *settle = deferred->findChild<QTimer *>("ResultSheetsSettleTimer");
    QVERIFY(settle);
    // Starting the timer with 0 stands in for the quiet time, so the test need not sit through the
    // real wait.
    settle->start(0);
    QTRY_VERIFY(built(0) && built(1) && built(3));
    for (int i = 0; i < tabs->count(); ++i)
        QCOMPARE(sheet_text(tabs->widget(i)), sheet_text(all->widget(i)));
}

// Under a window manager the dashboard is painted once at its first size and
// again when the manager has maximised it: the sheets of the other tabs are
// not built in between, where the student still waits.
void TestResultDashboard::otherSheetsWaitForTheMaximisedWindow()
{
    QScopedPointer<QDialog> dashboard(create_result_dashboard(
        nullptr, english_input("The quick brown fox jumps", "The quikc brown fox jumps", "DSSSB"), true));
    auto *tabs = dashboard->findChild<QTabWidget *>("ResultMethodTabs");
    const auto built = [tabs](int i) { return !tabs->widget(i)->findChildren<QLabel *>().isEmpty(); };
    auto *settle = dashboard->findChild<QTimer *>("ResultSheetsSettleTimer");
    QVERIFY(settle);
    // Far longer than the test runs, so no sheet can be built by the timer running out on its own,
    // and remainingTime() shows when it was last started.
    const int hour = 3600 * 1000;
    settle->setInterval(hour); // runs out when the test says so
    // A coarse timer may be off by 5 percent, three minutes in an hour, which would drown the
    // margins of 200 and 300 milliseconds used below.
    settle->setTimerType(Qt::PreciseTimer);

    dashboard->resize(800, 600);
    dashboard->show();
    QVERIFY(QTest::qWaitForWindowExposed(dashboard.data()));
    QTRY_VERIFY(settle->isActive());                   // the first paint starts the wait
    QTRY_VERIFY(settle->remainingTime() < hour - 300); // the window manager takes its time
    // A plain resize plays the window manager's part, so the test does not depend on one being
    // there.
    const QSize maximised = dashboard->size() + QSize(300, 200);
    dashboard->resize(maximised);
    // The remaining time had already dropped below an hour less 300 ms, so a value above an hour
    // less 200 ms can come only from a new start.
    QTRY_VERIFY(settle->remainingTime() > hour - 200); // the maximise starts it again
    QCOMPARE(dashboard->size(), maximised);
    // Tab 2 is left out because it is on screen and has had its sheet since the dashboard was
    // made.
    for (int i : {0, 1, 3, 4})
        QVERIFY(!built(i));

    settle->start(0);
    QTRY_VERIFY(built(0) && built(1) && built(3) && built(4));
}

// On a busy machine the first paint may take longer than the wait: the wait
// is counted from the end of that paint, so whatever the loop has at hand
// once the first tab is painted (the student's first click) comes before
// the next sheet.
void TestResultDashboard::otherSheetsWaitForTheEndOfTheFirstPaint()
{
    QScopedPointer<QDialog> dashboard(create_result_dashboard(
        nullptr, english_input("The quick brown fox jumps", "The quikc brown fox jumps", "DSSSB"), true));
    auto *tabs = dashboard->findChild<QTabWidget *>("ResultMethodTabs");
    const auto built = [tabs](int i) { return !tabs->widget(i)->findChildren<QLabel *>().isEmpty(); };
    auto *settle = dashboard->findChild<QTimer *>("ResultSheetsSettleTimer");
    QVERIFY(settle);
    // Shorter than the 60 ms the slow paint takes: a wait counted from the start of the paint
    // would be over when it ends, and a sheet could get in first.
    settle->setInterval(20);

    // The method tabs take longer to paint than the wait.
    struct SlowPaint : QObject
    {
        // Called once, at the end of the slow part of the first paint; while it is set it also
        // serves as the switch for the delay.
        std::function<void()> after;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && after) {
                QThread::msleep(60);
                after();
                // Cleared so that later paints run at normal speed and do not start the timer
                // again.
                after = nullptr;
            }
            // Returning false passes the event on, so the tabs are still painted.
            return false;
        }
    } slow;
    bool checked = false;
    // Starts as true, so the test cannot pass unless the timer really ran and found the other tabs
    // empty.
    bool builtInTheTurnAfterThePaint = true;
    // A timer due as the paint ends, as a click would be.
    QTimer firstTurn;
    firstTurn.setSingleShot(true);
    connect(&firstTurn, &QTimer::timeout, [&] {
        checked = true;
        builtInTheTurnAfterThePaint = built(0) || built(1) || built(3) || built(4);
    });
    // A timer of 0 ms started here is due in the next turn of the event loop, the place a waiting
    // click would have.
    slow.after = [&] { firstTurn.start(0); };
    // Installed before the dashboard is shown, or the first paint would be missed.
    tabs->installEventFilter(&slow);

    dashboard->resize(900, 700);
    dashboard->show();
    QVERIFY(QTest::qWaitForWindowExposed(dashboard.data()));
    QTRY_VERIFY(checked);
    QVERIFY(!builtInTheTurnAfterThePaint);
    QTRY_VERIFY(built(0) && built(1) && built(3) && built(4));
}

// Goes through the five tabs, opens each guide and checks its heading, which shows that every
// button is tied to the method of its own sheet.
void TestResultDashboard::everyGuideOpensAndCloses()
{
    QScopedPointer<QDialog> dashboard(
        create_result_dashboard(nullptr, english_input("The quick brown fox", "The quick brwn fox", "SSC")));
    auto *tabs = dashboard->findChild<QTabWidget *>("ResultMethodTabs");
    // In the order of the tabs, since the loop uses one index for both.
    const QStringList headings = {"SSC CGL / CHSL - CALCULATION CRITERIA", "RSSB LDC - CALCULATION CRITERIA",
                                  "DSSSB LDC - CALCULATION CRITERIA",
                                  "RAJ. HIGH COURT LDC/STENO - CALCULATION CRITERIA",
                                  "DELHI POLICE HCM - CALCULATION CRITERIA"};
    dashboard->show();
    for (int i = 0; i < 5; ++i) {
        tabs->setCurrentIndex(i);
        // The button has the same object name on every sheet, so it is searched for inside the
        // tab's page; a search from the dashboard would return one of them whatever the tab.
        auto *button = tabs->widget(i)->findChild<QPushButton *>("Method3QualificationCriteriaBtn");
        QVERIFY(button);
        bool seen = false;
        QString text;
        // Must be set up before click(), which does not return until the modal dialog has closed.
        // The text is copied out while the dialog still exists.
        whenModalShows(
            [&text, &seen](QWidget *w) {
                seen = true;
                text = w->findChild<QLabel *>("CalculationGuideText")->text();
            },
            dashboard.data());
        button->click();
        // Fails if no dialog came up, which would otherwise show only as an empty text.
        QVERIFY(seen);
        QVERIFY2(text.contains(headings[i]), qPrintable(headings[i]));
    }
}

// The typed text holds a slip ("quikc"), a missed word ("brown") and an added one ("high"), so
// both dialogs have several kinds of mistake to show.
void TestResultDashboard::breakdownAndComparisonOpen()
{
    QScopedPointer<QDialog> dashboard(create_result_dashboard(
        nullptr, english_input("The quick brown fox jumps", "The quikc fox jumps high", "SSC")));
    dashboard->show();
    bool seen = false;
    QString breakdown;
    whenModalShows(
        [&](QWidget *w) {
            seen = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Detailed Error Breakdown & Rules"));
            breakdown = w->findChild<QTextEdit *>("ErrorBreakdownView")->toPlainText();
        },
        dashboard.data());
    dashboard->findChild<QPushButton *>("ErrorBreakdownBtn")->click();
    QVERIFY(seen);
    QVERIFY(breakdown.contains("Your Specific Mistakes:"));
    QVERIFY(breakdown.contains("Granular Error Counts"));
    QVERIFY(breakdown.contains("Missing"));

    // Reset so that the second dialog has to set it again; left as true it would hide a comparison
    // that never opened.
    seen = false;
    QString typedPane;
    whenModalShows(
        [&](QWidget *w) {
            seen = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Comparison Paragraph"));
            typedPane = w->findChild<QTextEdit *>("ComparisonTypedPane")->toPlainText();
        },
        dashboard.data());
    dashboard->findChild<QPushButton *>("ComparisonParagraphBtn")->click();
    QVERIFY(seen);
    QVERIFY(typedPane.contains("quikc"));
    // The typed pane puts this mark where "brown" is missing, which keeps the two panes in step
    // word for word.
    QVERIFY(typedPane.contains("[-]"));
}

void TestResultDashboard::comparisonPanesMatchAndScrollTogether()
{
    QStringList words;
    // 400 words are enough to make the panes scroll.
    for (int i = 0; i < 400; ++i)
        words << QStringLiteral("word%1").arg(i % 37);
    QStringList typed = words;
    typed.removeAt(10); // an omission
    // The list is already one word shorter, so this replaces the word that was at 41. After the
    // insertion below it has 400 words again, with one mistake of each kind.
    typed[40] = "wrod";
    typed.insert(80, "extra");
    const TypingEvaluationResult r = TypingEngineUI::evaluate(
        words.join(' ').toStdString(), typed.join(' ').toStdString(), 5.0, EvaluationLanguage::English);

    QScopedPointer<QDialog> dialog(create_comparison_paragraph_dialog(nullptr, false, r.rows));
    dialog->resize(750, 620);
    dialog->show();
    auto *coupler = dialog->findChild<ComparisonScrollCoupler *>();
    QVERIFY(coupler);
    // The heights and scroll ranges mean nothing until the coupler has laid out both panes, so the
    // test waits for that first.
    QTRY_VERIFY(coupler->isLaidOut());
    auto *reference = dialog->findChild<QTextEdit *>("ComparisonReferencePane");
    auto *typedPane = dialog->findChild<QTextEdit *>("ComparisonTypedPane");
    // Scrolling together rests on these two: with the same width and height, the same scroll value
    // shows the same place in both texts.
    QCOMPARE(reference->document()->textWidth(), typedPane->document()->textWidth());
    QCOMPARE(reference->document()->size().height(), typedPane->document()->size().height());
    // With a range of 0 the checks below would compare 0 with 0 and prove nothing.
    QVERIFY(reference->verticalScrollBar()->maximum() > 0);
    reference->verticalScrollBar()->setValue(reference->verticalScrollBar()->maximum() / 2);
    // One step of difference is allowed for the integer division.
    QVERIFY2(qAbs(typedPane->verticalScrollBar()->value() - typedPane->verticalScrollBar()->maximum() / 2) <=
                 1,
             qPrintable(QStringLiteral("ref %1/%2 typed %3/%4")
                            .arg(reference->verticalScrollBar()->value())
                            .arg(reference->verticalScrollBar()->maximum())
                            .arg(typedPane->verticalScrollBar()->value())
                            .arg(typedPane->verticalScrollBar()->maximum())));
    // Now the other way: the panes stand in the middle, so the reference pane reaches 0 only if
    // the typed pane moves it.
    typedPane->verticalScrollBar()->setValue(0);
    QCOMPARE(reference->verticalScrollBar()->value(), 0);
}

// The student typed two of four words, both right. Words never reached are not mistakes to
// practise, so the button only shows a message.
void TestResultDashboard::practiceWithoutMistakesSaysPerfect()
{
    QScopedPointer<QDialog> dashboard(
        create_result_dashboard(nullptr, english_input("The quick brown fox", "The quick", "SSC")));
    dashboard->show();
    bool seen = false;
    QString text;
    whenModalShows(
        [&](QWidget *w) {
            seen = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("Perfect!"));
            text = qobject_cast<QMessageBox *>(w)->text();
        },
        dashboard.data());
    // click() blocks while the message box is open; the handler above reads its title and text in
    // that time.
    dashboard->findChild<QPushButton *>("PracticeMistakesBtn")->click();
    QVERIFY(seen);
    QCOMPARE(text, QStringLiteral("No specific mistakes to practice. Great job!"));

    // With mistakes the words go to the drills.
    QStringList handed;
    // The recorder is shared by the whole program, not by one dashboard: it takes the words in
    // place of the drills until the empty one set after the click removes it.
    set_result_practice_mistakes_flow([&handed](QWidget *, const QStringList &words) { handed = words; });
    QScopedPointer<QDialog> withMistakes(
        create_result_dashboard(nullptr, english_input("The quick brown fox", "The quikc brown fix", "SSC")));
    withMistakes->findChild<QPushButton *>("PracticeMistakesBtn")->click();
    set_result_practice_mistakes_flow({});
    // The drills get the words as they should be typed, not the slips: "quick" for "quikc" and
    // "fox" for "fix".
    QCOMPARE(handed, QStringList({"quick", "fox"}));

    // Without a recorder the button opens the drills' choice dialog.
    bool choiceSeen = false;
    bool isChoice = false;
    whenModalShows(
        [&](QWidget *w) {
            choiceSeen = true;
            // The cast gives null for any other kind of dialog, so the flag tells the drills'
            // choice from the "Perfect!" box.
            isChoice = qobject_cast<PracticeMistakesDialog *>(w);
        },
        withMistakes.data());
    withMistakes->findChild<QPushButton *>("PracticeMistakesBtn")->click();
    QVERIFY(choiceSeen);
    QVERIFY(isChoice);
}

// A paragraph longer than its view is laid out with its scroll bar in
// place, not once more when the bar comes; a short one ends without the bar.
void TestResultDashboard::paragraphIsLaidOutOnce()
{
    QStringList words;
    for (int i = 0; i < 400; ++i)
        words << QStringLiteral("quick%1").arg(i % 7);
    const QString longText = words.join(' ');
    for (const bool longParagraph : {true, false}) {
        const QString text = longParagraph ? longText : QStringLiteral("The quick brown fox");
        QScopedPointer<QDialog> dashboard(
            create_result_dashboard(nullptr, english_input(text, text, "SSC"), true));
        // The view is taken before the dashboard is shown, so that the recorder below is connected
        // ahead of the first layout.
        auto *view = dashboard->findChild<QTextEdit *>("ResultParagraphView");
        // Nothing laid out before the dashboard is shown at its width.
        QCOMPARE(view->document()->begin().layout()->lineCount(), 0);
        // The page widths the document had each time its size changed; a layout made at a passing
        // width leaves its trace here even if the end result looks right.
        QSet<int> widths;
        connect(view->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, view,
                [&] { widths << int(view->document()->pageSize().width()); });
        show_result_dashboard(dashboard.data(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dashboard.data()));
        // Leaves time for a late second layout to happen, so that it would be recorded.
        QTest::qWait(100);
        // Whatever the policy was during the first layout, it has to be back to showing the bar on
        // demand, or the short text would keep an empty bar.
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(view->verticalScrollBar()->isVisible(), longParagraph);
        if (!longParagraph)
            continue;
        // With a viewport of 800 and a bar of 16 pixels, 800 must be among the widths, while 816
        // beside it would mean a layout before the bar had come.
        QVERIFY(widths.contains(view->viewport()->width()));
        // qAsConst keeps the loop from detaching the shared set, which a range-for over a
        // non-const Qt container may do.
        for (const int width : qAsConst(widths))
            QVERIFY2(!widths.contains(width + view->verticalScrollBar()->width()),
                     qPrintable(QString::number(width)));
    }
}

void TestResultDashboard::titleBarFollowsTheWindowState()
{
    QScopedPointer<QDialog> dashboard(
        create_result_dashboard(nullptr, english_input("The quick brown fox", "The quick brown fox", "SSC")));
    // Kept from before any change of state; the restored window must return to exactly this style.
    const QString normal = dashboard->styleSheet();
    auto *max = dashboard->findChild<QPushButton *>("resultDashboardMaxButton");
    dashboard->showMaximized();
    // The state change can arrive later from the window system, so these checks wait instead of
    // comparing at once.
    QTRY_COMPARE(max->text(), QStringLiteral("\u2750"));
    dashboard->showMinimized();
    QTRY_VERIFY(dashboard->styleSheet().contains("#4A4A4A"));
    dashboard->showNormal();
    QTRY_COMPARE(dashboard->styleSheet(), normal);
    QCOMPARE(max->text(), QStringLiteral("\u25A1"));
    // The close button has to end the dialog as a rejection, and only once.
    QSignalSpy rejected(dashboard.data(), &QDialog::rejected);
    dashboard->findChild<QPushButton *>("resultDashboardCloseButton")->click();
    QCOMPARE(rejected.count(), 1);

    // Shown as the program shows it, maximised from the start and its other
    // sheets built later, the restore button still takes it to its own size.
    const ResultDashboardInput input = english_input("The quick brown fox", "The quick brown fox", "SSC");
    // Never shown; once adjusted it tells the size the dashboard would take by itself, with all
    // its sheets built.
    QScopedPointer<QDialog> own(create_result_dashboard(nullptr, input));
    own->adjustSize();
    QScopedPointer<QDialog> shown(create_result_dashboard(nullptr, input, true));
    show_result_dashboard(shown.data(), nullptr);
    QTRY_VERIFY(shown->isMaximized());
    // The other sheets now follow without the usual wait. A timer that is already running takes up
    // the new interval too.
    shown->findChild<QTimer *>("ResultSheetsSettleTimer")->setInterval(0);
    auto *tabs = shown->findChild<QTabWidget *>("ResultMethodTabs");
    // The last tab having its sheet is the sign that the deferred ones are in, so the restored
    // size is taken under the same conditions as that of the complete dashboard.
    QTRY_VERIFY(!tabs->widget(tabs->count() - 1)->findChildren<QLabel *>().isEmpty());
    shown->findChild<QPushButton *>("resultDashboardMaxButton")->click();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A window cannot become smaller than its minimum size, so the expected size is raised to that
    // where the computed one falls below it.
    QTRY_COMPARE(
        shown->size(),
        result_dashboard_restored_geometry(own->size(), area).size().expandedTo(shown->minimumSize()));
    QVERIFY(!shown->isMaximized());
}

// The frameless dashboard, restored, moves by its title bar; maximised it
// stays put. (That it stands on the screen restored and maximised, the texts
// fit walk checks at 1024 x 768 and up.)
void TestResultDashboard::titleBarMovesTheRestoredDashboard()
{
    QScopedPointer<QDialog> dashboard(
        create_result_dashboard(nullptr, english_input("The quick brown fox", "The quick brown fox", "SSC")));
    show_result_dashboard(dashboard.data(), nullptr);
    QTRY_VERIFY(dashboard->isMaximized());
    // The native window exists only after the dialog has been shown, so it is fetched here and not
    // earlier.
    QWindow *window = dashboard->windowHandle();
    auto *bar = dashboard->findChild<QWidget *>("resultDashboardTitleBar");
    // Drags the title bar by (-20, 15). The events go to the window and not to a widget, so they
    // are delivered through the same path as those of a real mouse.
    const auto drag = [&] {
        // The events need a point in window coordinates; 60 pixels from the left at half height
        // lies on the bar.
        const QPoint grab = bar->mapTo(dashboard.data(), QPoint(60, bar->height() / 2));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grab);
        QTest::mouseMove(window, grab + QPoint(-20, 15));
        // The window followed the mouse: the mouse stands on the same point of it.
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grab);
        // Lets a move that is still queued take place; without this the maximised check could pass
        // before the window had a chance to shift.
        QCoreApplication::processEvents();
    };
    const QPoint maximised = dashboard->pos();
    drag();
    // Maximised, the drag must have no effect at all.
    QCOMPARE(dashboard->pos(), maximised);

    dashboard->findChild<QPushButton *>("resultDashboardMaxButton")->click();
    QTRY_VERIFY(!dashboard->isMaximized());
    const QPoint restored = dashboard->pos();
    drag();
    // The new position may be reported later by the window system, hence the waiting comparison.
    QTRY_COMPARE(dashboard->pos(), restored + QPoint(-20, 15));
}

void TestResultDashboard::restoredGeometryIsOnTheScreen_data()
{
    QTest::addColumn<QSize>("own");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("restored");
    // (1024 - 600) / 2 = 212 from the left and (740 - 400) / 2 = 170 from the top.
    QTest::newRow("smaller: centred")
        << QSize(600, 400) << QRect(0, 0, 1024, 740) << QRect(212, 170, 600, 400);
    // The width is cut from 1083 to 1024, so it starts at 0; the height fits and is centred, (740
    // - 500) / 2 = 120.
    QTest::newRow("wider than the area: its width, inside it")
        << QSize(1083, 500) << QRect(0, 0, 1024, 740) << QRect(0, 120, 1024, 500);
    // Cut both ways it fills the area, and it must start at the area's corner (100, 30) and not at
    // the screen's origin.
    QTest::newRow("an area off the origin")
        << QSize(1400, 900) << QRect(100, 30, 1024, 740) << QRect(100, 30, 1024, 740);
}

// The geometry is computed from sizes alone, so screens of other sizes are covered without opening
// a window.
void TestResultDashboard::restoredGeometryIsOnTheScreen()
{
    QFETCH(QSize, own);
    QFETCH(QRect, area);
    QFETCH(QRect, restored);
    QCOMPARE(result_dashboard_restored_geometry(own, area), restored);
}

// "_" folds the dashboard to its dark title bar at the foot of the screen, in
// front of the program, instead of handing it to the window manager, which
// hid it together with the program; the restore button unfolds it as it was.
void TestResultDashboard::minimiseFoldsToTheTitleBar()
{
    // Declared before the dashboard, so it is destroyed after it. The other way round the parent
    // would delete its child first and the scoped pointer would delete it again.
    QWidget program;
    program.show();
    QScopedPointer<QDialog> shown(create_result_dashboard(
        &program, english_input("The quick brown fox", "The quick brown fox", "SSC")));
    const QString normal = shown->styleSheet();
    show_result_dashboard(shown.data(), &program);
    QTRY_VERIFY(shown->isMaximized());
    auto *host = shown->findChild<QWidget *>("ResultDashboardContentHost");
    auto *bar = shown->findChild<QWidget *>("resultDashboardTitleBar");
    auto *max = shown->findChild<QPushButton *>("resultDashboardMaxButton");

    shown->findChild<QPushButton *>("resultDashboardMinButton")->click();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_VERIFY(!shown->isMaximized());
    // Folded, the dialog is still an ordinary visible window: it is neither minimised nor hidden,
    // and only its content host is.
    QVERIFY(shown->isVisible() && !shown->isMinimized());
    QVERIFY(!program.isMinimized());
    QVERIFY(!host->isVisible());
    QVERIFY(bar->isVisible());
    // Allows 4 pixels over the height of the bar.
    QTRY_VERIFY(shown->height() <= bar->height() + 4);
    QVERIFY(shown->width() < area.width() / 2);
    // Measured with the frame, since it is the outer edge that has to stand at the foot of the
    // usable area.
    QVERIFY(qAbs(shown->frameGeometry().bottom() - area.bottom()) <= 1);
    QVERIFY(shown->styleSheet().contains("#4A4A4A"));
    // While folded the button shows the same sign as for a restored window, although the dashboard
    // will go back to maximised.
    QCOMPARE(max->text(), QStringLiteral("\u25A1"));

    // One click brings back the state it was folded from, here maximised, with the content and the
    // first style.
    max->click();
    QTRY_VERIFY(shown->isMaximized());
    QVERIFY(host->isVisible());
    QCOMPARE(shown->styleSheet(), normal);
    QCOMPARE(max->text(), QStringLiteral("\u2750"));
}

void TestResultDashboard::subDialogsFitTheScreen()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QScopedPointer<QDialog> guide(create_calculation_guide_dialog(nullptr, 1, "<p>x</p>"));
    // Larger than the screen: the screen less 32 pixels, centred.
    resize_and_center_dialog(guide.data(), QSize(area.width() + 500, area.height() + 500), nullptr);
    // On an area of 1024 by 740 this gives 992 by 708.
    QCOMPARE(guide->size(), QSize(area.width() - 32, area.height() - 32));
    // The limit is the whole area, so the user can still enlarge the dialog by those 32 pixels.
    QCOMPARE(guide->maximumSize(), area.size());
    // One pixel is allowed, as the centre of a rectangle is a whole number and even sizes round
    // it.
    QVERIFY(qAbs(guide->frameGeometry().center().x() - area.center().x()) <= 1);
    // Smaller: as wanted.
    resize_and_center_dialog(guide.data(), QSize(300, 250), nullptr);
    // The same dialog was as large as the screen a moment ago, so this also shows that the first
    // call left no minimum size behind.
    QCOMPARE(guide->size(), QSize(300, 250));
}

// The Hindi paragraph of the dashboard and the two panes of the comparison
// break lines only between words at every width: Kruti Dev letters on ASCII
// punctuation ("/" is dha) are no break points.
void TestResultDashboard::hindiWordsStayWholeOnTheirLines()
{
    const QString reference = kruti_dev_test_paragraph();
    QStringList typed = reference.split(' ');
    // A wrong word and a missing one, so the panes also hold marked words, whose formatting must
    // not open a break inside them.
    typed[5] = "ukxfjdks";
    typed.removeAt(20);
    const ResultDashboardInput input = evaluated_dashboard_input(reference, typed.join(' '), "hindi", 300);
    QScopedPointer<QDialog> dashboard(create_result_dashboard(nullptr, input));
    auto *paragraph = dashboard->findChild<QTextEdit *>("ResultParagraphView");
    QScopedPointer<QDialog> comparison(create_comparison_paragraph_dialog(nullptr, true, input.rows));
    const QList<QTextEdit *> views = {paragraph,
                                      comparison->findChild<QTextEdit *>("ComparisonReferencePane"),
                                      comparison->findChild<QTextEdit *>("ComparisonTypedPane")};
    // 21 widths, 700 to 1400 in steps of 35, move the line ends to many different places in the
    // text.
    for (int width = 700; width <= 1400; width += 35) {
        dashboard->resize(width, 700);
        dashboard->show();
        comparison->resize(width, 620);
        comparison->show();
        for (QTextEdit *view : views) {
            // The layout follows the resize with a delay; reading the lines too early would check
            // those of the width before.
            QTRY_COMPARE(view->document()->textWidth(), qreal(view->viewport()->width()));
            // A text on one or two lines would have hardly a break to look at, and the check below
            // would pass without meaning much.
            QVERIFY(document_line_count(view->document()) > 2);
            // Lists each line that begins in the middle of a word; the failure message names the
            // view and the width along with them.
            const QStringList broken = lines_starting_inside_words(view->document());
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("%1 at %2 px: %3")
                                                      .arg(view->objectName())
                                                      .arg(width)
                                                      .arg(broken.join(", "))));
        }
    }
}

// Makes the application object, which widgets need, and runs the slots. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestResultDashboard)
#include "tst_result_dashboard.moc"
