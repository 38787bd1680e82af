/*
 * Builds the result window of a typing test and runs it modally until it closes.
 * run_result_dashboard asks create_result_dashboard for the widget tree, shows it, and then blocks
 * in exec(). For an online test it also installs the exit gate before showing and places it
 * afterwards. The window has one tab for each name in result_method_tab_names, and below them the
 * result paragraph and three buttons whose dialogs are filled from the same rows. The practice
 * button's flow is process-wide state that set_result_practice_mistakes_flow can replace.
 */
#include "app/result_dashboard.h"

#include "app/comparison_paragraph_dialog.h"
#include "app/error_breakdown_dialog.h"
#include "app/result_dashboard_helpers.h"
#include "app/result_method_sheets.h"
#include "app/result_paragraph.h"
#include "app/result_sheet_pages.h"
#include "engine/display/hindi_detailed_error_table.h"
#include "engine/records/alignment_display_utils.h"
#include "engine/text/evaluation_language.h"
#include "foundation/ui/keyloom_fonts.h"
#include "foundation/ui/whole_word_text_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "app/result_formatting.h"
#include "learning/mistake_words.h"
#include "learning/practice_mistakes_dialog.h"

namespace {

// Holds the replaceable practice flow in a function-local static, built on the first call. It is
// returned by reference so that the setter below writes to the same object that
// run_practice_hand_off reads.
PracticeMistakesFlow &practice_flow()
{
    static PracticeMistakesFlow flow;
    return flow;
}

// The object name goes into the style sheet too: both are needed for the #name selector to match,
// so the style reaches this button alone. The button has no parent yet; it gets one when its row's
// layout goes into the dashboard.
QPushButton *make_action_button(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet(
        QStringLiteral("QPushButton#%2 {  background-color: %1;  color: #FFFFFF;  border: 1px "
                       "solid #3E5870;  border-radius: 15px;  min-height: 30px;  padding: 7px 18px; "
                       " font-family: 'Segoe UI', Arial, sans-serif;  font-weight: bold;  "
                       "font-size: 11pt;}QPushButton#%2:hover {  background-color: #666666;  "
                       "border-color: #666666;}QPushButton#%2:pressed {  background-color: "
                       "#3F3F3F;  border-color: #3F3F3F;}")
            .arg(kResultDashboardMatteGray, objectName));
    return button;
}

// Called before the HTML is set. The view lays its paragraph out when it
// first gets its size, and again whenever the width left for it changes. A
// long paragraph, the usual case, needs the scroll bar: with the bar there
// from the first layout, the paragraph is not laid out a second time when
// the bar comes. Once laid out, the bar shows only when the paragraph needs
// it.
void lay_out_paragraph_once(QTextEdit *view)
{
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No width until the view is shown (a null page size): the HTML is not
    // laid out at the hidden view's default width first.
    view->document()->setPageSize(QSizeF(0, 0));
    // The lambda has to disconnect its own connection, but that handle exists only once connect()
    // has returned. Sharing it on the heap lets the lambda be created first and still see the
    // value assigned afterwards. The queued connection delays the policy change until the layout
    // that sent the signal has finished, instead of changing the view's width in the middle of it.
    auto laidOut = std::make_shared<QMetaObject::Connection>();
    *laidOut = QObject::connect(
        view->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, view,
        [view, laidOut] {
            QObject::disconnect(*laidOut);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        },
        Qt::QueuedConnection);
}

// Takes the words out of the rows and gives them to the installed flow, or to the built-in one
// when none is installed. An installed flow receives only the word list; the built-in one receives
// the whole struct, including the language.
void run_practice_hand_off(QWidget *parent, const QList<QVariant> &rows, const QString &language)
{
    MistakeWords mistakes = mistakeWordsFromRows(rows);
    // The extraction sees only the rows, so the session language has to be filled in here before
    // the struct is handed on.
    mistakes.language = language;
    const QStringList &words = mistakes.words;
    // With nothing to practise, neither flow is started; the student only gets the message.
    if (words.isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("Perfect!"),
                                 QStringLiteral("No specific mistakes to practice. Great job!"),
                                 QMessageBox::Ok);
        return;
    }
    if (practice_flow())
        practice_flow()(parent, words);
    else
        openPracticeMistakesFlow(parent, mistakes);
}

} // namespace

// The order matters: a name's position here becomes its tab index, and the same index picks the
// sheet to build. The texts are also compared exactly with the preferred tab name, so a changed
// spelling no longer matches a preference that uses the old one.
QStringList result_method_tab_names()
{
    return {QStringLiteral("SSC"), QStringLiteral("RSSB LDC"), QStringLiteral("DSSSB"),
            QStringLiteral("RAJ HC STENO/LDC/SA"), QStringLiteral("DP HCM")};
}

// Setting an empty flow brings the built-in one back, because run_practice_hand_off tests it
// before each use.
void set_result_practice_mistakes_flow(PracticeMistakesFlow flow)
{
    practice_flow() = std::move(flow);
}

// Works on a copy, so the caller's result keeps its own values. insert() replaces an existing
// entry, so both durations end up as label text whatever the result held under those keys.
QHash<QString, QVariant> result_dashboard_working_copy(const QHash<QString, QVariant> &result,
                                                       double testDurationSeconds, double elapsedSeconds)
{
    QHash<QString, QVariant> copy = result;
    copy.insert(QStringLiteral("test_duration"), format_duration_label(testDurationSeconds));
    copy.insert(QStringLiteral("time_taken"), format_duration_label(elapsedSeconds));
    return copy;
}

// Returns the index of the tab to open and, if visible is given, one flag per tab. Without a
// pending online start every tab stays visible and the preference only selects. With one, only the
// matching tab is visible: for "DSSSB" among the five names the flags become false, false, true,
// false, false and the result is 2.
int choose_result_method_tab(const QStringList &tabTexts, const QString &preferred, bool onlineStartPending,
                             QList<bool> *visible)
{
    if (visible) {
        // Clearing first makes the list exactly as long as tabTexts, even if the caller reuses it;
        // the indexed writes below depend on that length.
        visible->clear();
        for (int i = 0; i < tabTexts.size(); ++i)
            visible->append(true);
    }
    if (onlineStartPending) {
        int current = 0;
        bool matched = false;
        for (int i = 0; i < tabTexts.size(); ++i) {
            const bool match = tabTexts.at(i) == preferred;
            if (visible)
                (*visible)[i] = match;
            if (match) {
                current = i;
                matched = true;
            }
        }
        return matched ? current : 0;
    }
    // indexOf gives -1 for an unknown or empty preference, which falls back to the first tab.
    const int index = tabTexts.indexOf(preferred);
    return index >= 0 ? index : 0;
}

// Uses the same extraction as the practice button, so both give the same words for the same rows.
QStringList collect_practice_mistake_words(const QList<QVariant> &rows)
{
    return mistakeWordsFromRows(rows).words;
}

// Builds the whole dialog but neither shows nor runs it. The click handlers run long after this
// function has returned, so they capture copies of what they need and never the input reference.
QDialog *create_result_dashboard(QWidget *parent, const ResultDashboardInput &input, bool sheetsOnScreenFirst)
{
    // Derived values, before any widget.
    const QHash<QString, QVariant> working =
        result_dashboard_working_copy(input.result, input.testDurationSeconds, input.elapsedSeconds);
    const int backspaces = input.backspaces;
    // Either flag gives the window its online form, but only onlineLiveStartPending narrows the
    // tabs further down. run_result_dashboard repeats this condition to decide on the gate, so the
    // two have to be changed together.
    const bool online = input.onlineLiveModuleActive || input.onlineLiveStartPending;
    const bool hindi = language_is_hindi(input.sessionLanguage);
    const QString languageLabel = hindi ? QStringLiteral("Hindi") : QStringLiteral("English");
    // Becomes -1 when the result has no such entry. Only the Hindi error table is given this
    // value.
    const int lastTypedRow = input.result.value(QStringLiteral("canonical_last_typed_row"), -1).toInt();
    const QString paragraph = build_result_paragraph_html(input.rows, input.sessionLanguage);
    const QString englishFont = app_font_english();
    // The three button handlers each capture this list by value. QList shares its data until one
    // copy is changed, so this does not duplicate the rows.
    const QList<QVariant> rows = input.rows;

    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("TypingTestResultDashboard"));
    if (online) {
        // setWindowFlags replaces all earlier flags, so it has to come before the single hints are
        // cleared.
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint);
        dialog->setWindowFlag(Qt::WindowSystemMenuHint, false);
        dialog->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        dialog->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    } else {
        dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    }
    dialog->setWindowTitle(QStringLiteral("Typing Test Result Dashboard"));
    dialog->setStyleSheet(
        QStringLiteral("QDialog#TypingTestResultDashboard { background-color: #EBF3FC; color: #2C3E50; }"
                       "QGroupBox { font-size: 14pt; font-weight: bold; border: 1px solid #B9D1EA; "
                       "border-radius: 8px; margin-top: "
                       "15px; background-color: #EBF3FC; color: #2C3E50; }QGroupBox::title { "
                       "subcontrol-origin: margin; left: "
                       "15px; padding: 0 5px; color: #2C4A66; }"));

    auto *outer = new QVBoxLayout(dialog);
    outer->setSpacing(10);
    outer->setContentsMargins(25, 25, 25, 25);
    outer->addWidget(build_result_dashboard_title_bar(dialog, !online));

    auto *host = new QWidget(dialog);
    host->setObjectName(QStringLiteral("ResultDashboardContentHost"));
    host->setAttribute(Qt::WA_StyledBackground, true);
    host->setStyleSheet(
        QStringLiteral("QWidget#ResultDashboardContentHost { background-color: #EBF3FC; border: 1px "
                       "solid #C9D8E8; border-radius: 6px; }"));
    outer->addWidget(host, 1);
    auto *hostLayout = new QVBoxLayout(host);
    hostLayout->setSpacing(8);
    hostLayout->setContentsMargins(12, 6, 12, 6);

    auto *view = new QTextEdit;
    view->setObjectName(QStringLiteral("ResultParagraphView"));
    keep_words_whole_on_lines(view->document());
    view->setReadOnly(true);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The paragraph wraps to the view's width; no sideways scrolling, even
    // for a run of letters longer than a line.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setStyleSheet(
        QStringLiteral("QTextEdit { border: %1; border-radius: %2; background-color: %3; color: "
                       "#2C3E50; padding: 5px; }")
            .arg(kResultSectionBorder, kResultSectionRadius, kResultBannerPanelFill));
    if (hindi)
        apply_hindi_rich_text_edit_font(view, 16);
    lay_out_paragraph_once(view);
    view->setHtml(paragraph);

    QPushButton *breakdown = make_action_button(QStringLiteral("\U0001F50D Detailed Error Breakdown"),
                                                QStringLiteral("ErrorBreakdownBtn"));
    QPushButton *comparison = make_action_button(QStringLiteral("\U0001F4CA Comparison Paragraph"),
                                                 QStringLiteral("ComparisonParagraphBtn"));
    QPushButton *practice = make_action_button(QStringLiteral("\u270D\uFE0F Practice Mistakes"),
                                               QStringLiteral("PracticeMistakesBtn"));
    // The error table is only read by the breakdown: made when it opens.
    QObject::connect(
        breakdown, &QPushButton::clicked, dialog, [dialog, working, hindi, lastTypedRow, rows, englishFont] {
            int tableRows = 0;
            const QString errorTable = hindi ? renderDetailedErrorTable(rows, lastTypedRow, &tableRows)
                                             : render_english_detailed_error_table(rows, &tableRows);
            show_error_breakdown_dialog(dialog, working, hindi, errorTable, rows, englishFont);
        });
    QObject::connect(comparison, &QPushButton::clicked, dialog,
                     [dialog, hindi, rows] { show_comparison_paragraph_dialog(dialog, hindi, rows); });
    // The language is copied into the lambda under its own name, because input may be gone by the
    // time of the click.
    QObject::connect(
        practice, &QPushButton::clicked, dialog,
        [dialog, rows, language = input.sessionLanguage] { run_practice_hand_off(dialog, rows, language); });

    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("ResultMethodTabs"));
    tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    tabs->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border: none; background: #EBF3FC; }QTabBar::tab { "
                       "font-size: 11pt; font-family: 'Segoe UI', Arial; min-width: 100px; padding: 8px "
                       "14px; border: 1px solid #88A0B8; background: #B7C8D8; color: #1F2F3F; "
                       "}QTabBar::tab:!selected { background: #B7C8D8; color: #1F2F3F; "
                       "}QTabBar::tab:hover { background: %2; border-color: %2; color: #FFFFFF; "
                       "}QTabBar::tab:selected { background: %1; border-color: %1; color: #FFFFFF; "
                       "font-weight: bold; }")
            .arg(kResultDashboardMatteGray, kResultDashboardMatteGrayHover));
    // The tab bar sizes its tabs from its own font: give it the selected
    // tab's bold 11 pt, so that no tab text is cut off.
    QFont tabFont = tabs->tabBar()->font();
    tabFont.setPointSize(11);
    tabFont.setBold(true);
    tabs->tabBar()->setFont(tabFont);
    tabs->tabBar()->setExpanding(true);
    tabs->tabBar()->setUsesScrollButtons(true);
    // Tab texts are never shortened; when the tabs do not fit the width, the scroll buttons
    // enabled above reach the rest.
    tabs->tabBar()->setElideMode(Qt::ElideNone);
    const QStringList names = result_method_tab_names();
    // The sheets are given the working copy, so they receive the durations as label text.
    auto *sheets =
        new ResultSheetPages(tabs, {working, input.metrics, input.elapsedSeconds, languageLabel, backspaces});
    // One page is added per name, in order, so a tab index is also the page index that build() is
    // given below.
    for (const QString &name : names)
        tabs->addTab(sheets->addPage(), name);

    QList<bool> visible;
    const int current = choose_result_method_tab(names, input.preferredResultMethodTab,
                                                 input.onlineLiveStartPending, &visible);
    for (int i = 0; i < visible.size(); ++i)
        tabs->setTabVisible(i, visible.at(i));
    // Comes after the visibility loop, because hiding the current tab makes Qt select another one.
    // The currentChanged handler is connected only later, so none of these changes triggers a
    // build.
    tabs->setCurrentIndex(current);
    // With false, every sheet is built before this function returns. With true, some may still be
    // waiting when the dialog is shown, and the handler below builds a tab the student opens
    // before its turn.
    if (sheetsOnScreenFirst)
        sheets->buildOnScreenFirst(dialog);
    else
        sheets->buildAll();
    // Built before the height follows it, so a sheet is sized with its content.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs, sheets](int index) {
        // Runs on every tab change, also for a sheet that is already built, so build() has to
        // accept repeated calls for one index.
        sheets->build(index);
        sync_result_dashboard_method_tab_height(tabs);
    });
    keep_result_dashboard_method_tab_height(tabs);

    auto *lower = new QWidget;
    lower->setObjectName(QStringLiteral("ResultDashboardLowerPanel"));
    lower->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(6);
    lowerLayout->addWidget(view, 1);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    for (QPushButton *button : {breakdown, comparison, practice})
        buttonRow->addWidget(button, 0, Qt::AlignLeft);
    buttonRow->addStretch();
    lowerLayout->addLayout(buttonRow);

    // With stretch 0 the tabs take only the height they ask for, and the lower panel with stretch
    // 1 gets all that is left, so the paragraph grows with the window.
    hostLayout->addWidget(tabs, 0);
    hostLayout->addWidget(lower, 1);
    return dialog;
}

// Returns at once, without waiting for the dialog to close. That leaves run_result_dashboard room
// to place the gate on a visible window before exec() blocks.
void show_result_dashboard(QDialog *dashboard, QWidget *parent)
{
    // Modal before it is shown: exec() on a window already on screen would
    // leave it modeless.
    dashboard->setWindowModality(Qt::ApplicationModal);
    show_result_dashboard_maximized(dashboard, parent);
    dashboard->raise();
    dashboard->activateWindow();
}

// Returns the dialog's exec() code once it has closed; the scoped pointer then deletes the dialog
// with its child widgets.
int run_result_dashboard(QWidget *parent, const ResultDashboardInput &input, bool *enterOnlineModuleOnClose)
{
    // What the student waits for is the first tab on screen: the other sheets
    // follow once it is painted.
    QScopedPointer<QDialog> dialog(create_result_dashboard(parent, input, true));
    const bool online = input.onlineLiveModuleActive || input.onlineLiveStartPending;
    // The gate writes to this local, which outlives exec(), so the caller's pointer may be null.
    // It stays false when no gate is installed.
    bool enterOnlineModule = false;
    OnlineResultExitGate *gate = nullptr;
    // Found by the object name set in create_result_dashboard; if the name changes in only one
    // place, this is null. The tabs are looked up the same way below.
    auto *paragraphView = dialog->findChild<QWidget *>(QStringLiteral("ResultParagraphView"));
    if (online)
        gate = install_online_result_exit_gate(dialog.data(), input.sessionMeta, input.onlineExitGateActions,
                                               &enterOnlineModule);
    show_result_dashboard(dialog.data(), parent);
    // Has to come before exec(), which does not return until the dialog is closed; delayed
    // placements then run inside its event loop.
    if (gate)
        present_online_result_exit_gate(dialog.data(), paragraphView, gate);
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("ResultMethodTabs"));
    // A zero timer fires only when the event loop runs, so the height is set after the dialog has
    // been shown. Using tabs as the context object drops the call if the tabs are destroyed first.
    QTimer::singleShot(0, tabs, [tabs] { sync_result_dashboard_method_tab_height(tabs); });
    const int code = dialog->exec();
    // Copied only after exec() has returned, because the flag can change at any time while the
    // dialog is open.
    if (enterOnlineModuleOnClose)
        *enterOnlineModuleOnClose = enterOnlineModule;
    return code;
}
