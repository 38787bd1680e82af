/*
 * Builds the main window and joins its pages: the typing page from build_layout(), the dashboard
 * and the exam details page share one QStackedWidget, and signals from the last two start tests or
 * change the page. The constructor makes the widgets first, then the timer controller that uses
 * them, and posts the loading of the exercises to the event loop. A resize shows or hides the
 * settings panel, fixes the column widths and then shares out the splitter, in that order because
 * the splitter step reads the panel's width. Closing leaves fullscreen, saves the settings and
 * quits.
 */
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "app/typing_test_timer_controller.h"
#include "engine/text/evaluation_language.h"
#include "foundation/ui/eliding_combo_box.h"
#include "home/dashboard_widget.h"
#include "home/startup_dialog_gate.h"
#include "home/update_kill_switch.h"
#include "online/exam_details_widget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The window counts as narrow below this width: 899 pixels is narrow, 900 is not. Narrow windows
// hide the settings panel until the user opens it.
constexpr int kWideWindowMinWidth = 900;
constexpr int kDefaultSidebarButtonWidth = 148;
// A soft cap: apply_sidebar_column_width_constraints() goes beyond it when a button's own size
// hint is wider.
constexpr int kMaxSidebarButtonWidth = 176;

// The width a layout's shown items take side by side on one line, whatever
// its direction now: at their least or at their preferred widths, with the
// spacing between items (none beside a spacer, as the box layout places
// them).
int one_line_width(QLayout *layout, bool least)
{
    // Three shown widgets of 50, 60 and 70 pixels with a spacing of 10 give 180 + 2 * 10 = 200. A
    // spacer adds its width but is not counted in shown, so it brings no gap.
    int width = 0;
    int shown = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QLayout *inner = item->layout()) {
            // A nested layout whose widgets are all hidden is empty and adds neither width nor a
            // gap.
            if (!inner->isEmpty()) {
                width += one_line_width(inner, least);
                ++shown;
            }
        } else if (item->spacerItem()) {
            width += item->minimumSize().width();
        } else if (!item->isEmpty()) {
            width += least ? item->minimumSize().width() : item->sizeHint().width();
            ++shown;
        }
    }
    // With nothing shown, shown - 1 is -1, and a layout can report a negative spacing; both are
    // raised to 0 so that they cannot shrink the sum.
    return width + qMax(0, shown - 1) * qMax(0, layout->spacing());
}

QLabel *makeTypingProfileDashLabel(const QString &text, const QString &objectName, const QFont &font,
                                   Qt::Alignment alignment, bool wordWrap, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    if (!font.family().isEmpty() || font.pointSize() > 0)
        label->setFont(font);
    // An empty alignment keeps QLabel's default, left and vertically centred.
    if (alignment != Qt::Alignment())
        label->setAlignment(alignment);
    label->setWordWrap(wordWrap);
    return label;
}

// The student's picture: icons/profile.png beside the program, else the
// embedded one; null when neither loads.
QPixmap loadTypingProfilePixmap(int size)
{
    QString path = MainWindow::resource_path(QStringLiteral("icons/profile.png"));
    if (!QFileInfo::exists(path))
        path = QStringLiteral(":/icons/profile.png");
    QPixmap pixmap(path);
    // Returned unscaled, since a null pixmap has nothing to scale; the caller tests isNull() and
    // shows a text instead.
    if (pixmap.isNull())
        return pixmap;
    // The picture fits inside a square of this size and keeps its shape: with size 100, a 400 by
    // 200 picture becomes 100 by 50.
    return pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Returns the panel and hands out its two changeable labels through nameLabel and rankLabel, which
// are written without a check and so must not be null. The labels are children of the panel, so
// the pointers are valid only as long as it lives.
QFrame *buildTypingOnlineLiveProfilePanel(QWidget *parent, QLabel **nameLabel, QLabel **rankLabel)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("typingOnlineLiveProfilePanel"));
    panel->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(8);
    QFont titleFont(QStringLiteral("Tahoma"), 9);
    titleFont.setBold(true);
    layout->addWidget(makeTypingProfileDashLabel(QStringLiteral("User Profile"),
                                                 QStringLiteral("sidebarSectionTitle"), titleFont,
                                                 Qt::Alignment(), false, panel));
    auto *avatarRow = new QHBoxLayout();
    auto *avatar = new QLabel(panel);
    avatar->setFixedSize(100, 100);
    avatar->setAlignment(Qt::AlignCenter);
    const QPixmap picture = loadTypingProfilePixmap(100);
    if (!picture.isNull()) {
        avatar->setObjectName(QStringLiteral("sidebarAvatar"));
        avatar->setPixmap(picture);
    } else {
        avatar->setObjectName(QStringLiteral("sidebarAvatarMissing"));
        avatar->setText(QStringLiteral("Photo"));
        avatar->setToolTip(QStringLiteral("Expected: icons/profile.png"));
    }
    avatarRow->addWidget(avatar, 0, Qt::AlignCenter);
    layout->addLayout(avatarRow);
    QFont nameFont(QStringLiteral("Tahoma"), 10);
    nameFont.setBold(true);
    *nameLabel = makeTypingProfileDashLabel(QStringLiteral("Name: Student (Guest)"),
                                            QStringLiteral("sidebarStudentName"), nameFont, Qt::AlignCenter,
                                            false, panel);
    *rankLabel =
        makeTypingProfileDashLabel(QStringLiteral("Roll No: Unassigned"), QStringLiteral("sidebarRankLine"),
                                   nameFont, Qt::AlignCenter, true, panel);
    // The name and the roll number may come from the online service.
    (*nameLabel)->setTextFormat(Qt::PlainText);
    (*rankLabel)->setTextFormat(Qt::PlainText);
    layout->addWidget(*nameLabel);
    layout->addWidget(*rankLabel);
    return panel;
}

} // namespace

QString MainWindow::resource_path(const QString &relative)
{
    // Resolved against the program's own folder, not the current directory, so it does not matter
    // where the program is started from. QDir::filePath() returns an absolute path unchanged. The
    // application object must exist already.
    return QDir(QCoreApplication::applicationDirPath()).filePath(relative);
}

MainWindow::MainWindow(const QString &language, const RuntimeProfile &profile, QWidget *parent)
    : QMainWindow(parent), runtime_profile(profile)
{
    exercise_catalog.setContentCacheCapacity(5);
    // Whatever language_is_hindi() does not accept becomes "english", so session_language holds
    // one of two values.
    session_language = language_is_hindi(language) ? QStringLiteral("hindi") : QStringLiteral("english");

    setWindowTitle(QLatin1String(kMainWindowTitle));
    const QString iconPath = resource_path(QStringLiteral("icons/app.ico"));
    if (QFileInfo::exists(iconPath))
        setWindowIcon(QIcon(iconPath));
    // Well below kWideWindowMinWidth, so the user can reach the narrow layout by shrinking the
    // window.
    setMinimumSize(520, 420);

    current_exercise_id.clear();
    current_exercise_title = QStringLiteral("Unknown Exercise");
    current_exercise_index = 0;
    backspace_mode = QStringLiteral("one_word");
    // Sixty seconds agrees with "1 Minute", the first entry of the time selector, which a combo
    // box selects by itself when it is filled.
    test_duration_seconds = 60;
    remaining_seconds = 60;

    // Only set up here, not started. The same timer goes to the timer controller below, while its
    // ticks arrive at on_timer_tick().
    countdown_timer = new QTimer(this);
    countdown_timer->setObjectName(QStringLiteral("countdownTimer"));
    countdown_timer->setInterval(1000);
    connect(countdown_timer, &QTimer::timeout, this, &MainWindow::on_timer_tick);

    highlight_refresh_timer = new QTimer(this);
    highlight_refresh_timer->setObjectName(QStringLiteral("highlightRefreshTimer"));
    // One start gives one timeout, and starting it again before it fires restarts the wait, so a
    // burst of starts ends in a single refresh.
    highlight_refresh_timer->setSingleShot(true);
    connect(highlight_refresh_timer, &QTimer::timeout, this, &MainWindow::on_highlight_refresh_timer);

    // The order is fixed: build_layout() makes the typing page the central widget, and
    // integrate_dashboard_layer() takes it from there into the page stack. The calls after these
    // use the widgets both have made.
    build_layout();
    integrate_dashboard_layer();
    wire_typing_ui_preference_save_handlers();

    // The controller is given the pane, the timer and the selector as pointers, so it can only be
    // made once build_layout() has created them.
    timer_controller = new TypingTestTimerController(typing_pane, countdown_timer, time_selector, 1000, this);
    connect(timer_controller, &TypingTestTimerController::test_started, this, [this] {
        live_session.backspace_count = 0;
        updateButtonOpacity(0.4);
    });
    connect(timer_controller, &TypingTestTimerController::test_reset, this,
            [this] { updateButtonOpacity(1.0); });
    // Once the ending in hand is done: a finished test's scoring starts first.
    connect(timer_controller, &TypingTestTimerController::test_reset, this, &MainWindow::show_held_notices,
            Qt::QueuedConnection);
    initActionButtonOpacity();

    load_typing_ui_preferences();
    // Runs after the preferences are loaded, so the duration is taken from the selector as they
    // left it, not from the 60 seconds set above.
    sync_duration_from_time_selector();
    apply_scrollbar_visibility();
    start_adding_kept_history_results();

    // A zero timer fires when the event loop next runs, so the constructor returns before the
    // exercise catalogue is loaded.
    QTimer::singleShot(0, this, &MainWindow::run_phased_startup);
}

MainWindow::~MainWindow() = default;

void MainWindow::build_layout()
{
    // The page is a column: a top bar, hidden at first, above a splitter. The splitter's left side
    // holds the action column, the centre column with the two text panes and the right action
    // column; its right side holds the mode and settings panels. Widgets get a parent when made,
    // so Qt deletes them with the window.
    typing_page = new QWidget(this);
    typing_page->setObjectName(QStringLiteral("typingPage"));
    setCentralWidget(typing_page);

    root_layout = new QVBoxLayout(typing_page);
    root_layout->setContentsMargins(16, 6, 12, 10);
    root_layout->setSpacing(6);

    fullscreen_top_bar = new QWidget(typing_page);
    fullscreen_top_bar->setObjectName(QStringLiteral("fullscreenTopBar"));
    fullscreen_top_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    fullscreen_top_bar->setMinimumHeight(38);
    fullscreen_top_bar_layout = new QHBoxLayout(fullscreen_top_bar);
    fullscreen_top_bar_layout->setContentsMargins(0, 0, 0, 2);
    fullscreen_top_bar_layout->setSpacing(10);
    fullscreen_exercise_label = new QLabel(QStringLiteral("Exercise"), fullscreen_top_bar);
    fullscreen_exercise_label->setObjectName(QStringLiteral("fullscreenExerciseLabel"));
    fullscreen_exercise_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fullscreen_top_bar_layout->addWidget(fullscreen_exercise_label);
    fullscreen_top_bar->hide();
    root_layout->addWidget(fullscreen_top_bar);

    main_work_splitter = new QSplitter(Qt::Horizontal, typing_page);
    main_work_splitter->setObjectName(QStringLiteral("mainWorkSplitter"));
    // With the only stretch in the column, the splitter takes the height that the top bar leaves.
    root_layout->addWidget(main_work_splitter, 1);

    left_work_area = new QWidget(main_work_splitter);
    left_work_area->setMinimumWidth(0);
    left_work_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *leftLayout = new QHBoxLayout(left_work_area);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);

    // The option groups; until the exam details page hosts them, the typing
    // page shows them in the places the side columns keep for them.
    backspace_options_group = build_backspace_options_group(this);
    // These groups are made before the columns because removed_settings_spacer, further down,
    // takes two of them as children and measures their height.
    highlight_options_group = build_highlight_options_group(this);
    scrollbar_options_group = build_scrollbar_options_group(this);
    word_limit_group = build_word_limit_group(this);

    // Left action column.
    typing_action_column = new QWidget(left_work_area);
    typing_action_column->setObjectName(QStringLiteral("typingActionColumn"));
    auto *actionLayout = new QVBoxLayout(typing_action_column);
    action_column_layout = actionLayout;
    actionLayout->setContentsMargins(2, 0, 2, 0);
    actionLayout->setSpacing(8);

    setting_panel_nav_button = new QPushButton(QStringLiteral("◀  Back"), typing_action_column);
    setting_panel_nav_button->setObjectName(QStringLiteral("settingPanelNavButton"));
    setting_panel_nav_button->setFixedSize(100, 34);
    setting_panel_nav_button->setCursor(Qt::PointingHandCursor);
    connect(setting_panel_nav_button, &QPushButton::clicked, this, &MainWindow::on_setting_panel_nav_clicked);
    actionLayout->addWidget(setting_panel_nav_button, 0, Qt::AlignTop | Qt::AlignHCenter);

    auto *alignmentHost = new QWidget(typing_action_column);
    alignmentHost->setObjectName(QStringLiteral("typingTextAlignmentHost"));
    auto *alignmentLayout = new QVBoxLayout(alignmentHost);
    alignmentLayout->setContentsMargins(0, 4, 0, 0);
    alignmentLayout->setSpacing(2);
    auto *alignmentLabel = new QLabel(QStringLiteral("Alignment"), alignmentHost);
    alignmentLabel->setStyleSheet(QStringLiteral("font-size: 9pt; font-weight: bold; color: #334155;"));
    align_justified_radio = new QRadioButton(QStringLiteral("Justified"), alignmentHost);
    align_justified_radio->setStyleSheet(QStringLiteral("font-size: 9pt;"));
    align_justified_radio->setChecked(true);
    align_left_radio = new QRadioButton(QStringLiteral("Left Align"), alignmentHost);
    align_left_radio->setStyleSheet(QStringLiteral("font-size: 9pt;"));
    alignment_button_group = new QButtonGroup(this);
    alignment_button_group->setExclusive(true);
    alignment_button_group->addButton(align_justified_radio);
    alignment_button_group->addButton(align_left_radio);
    alignmentLayout->addWidget(alignmentLabel, 0, Qt::AlignHCenter);
    alignmentLayout->addWidget(align_justified_radio, 0, Qt::AlignHCenter);
    alignmentLayout->addWidget(align_left_radio, 0, Qt::AlignHCenter);
    // A change of choice emits toggled from both radios, once with false and once with true; the
    // test on checked applies the alignment once. The connection comes after setChecked(true)
    // above, so that first check does not call the handler before the text panes exist.
    for (QRadioButton *radio : {align_justified_radio, align_left_radio}) {
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                apply_typing_text_alignment();
        });
    }
    actionLayout->addWidget(alignmentHost, 0, Qt::AlignTop | Qt::AlignHCenter);

    removed_settings_spacer = new QWidget(typing_action_column);
    removed_settings_spacer->setObjectName(QStringLiteral("leftSidebarRemovedSettingsSpacer"));
    auto *spacerLayout = new QVBoxLayout(removed_settings_spacer);
    spacerLayout->setContentsMargins(0, 0, 0, 0);
    spacerLayout->setSpacing(8);
    scrollbar_options_group->setParent(removed_settings_spacer);
    word_limit_group->setParent(removed_settings_spacer);
    spacerLayout->addWidget(scrollbar_options_group);
    spacerLayout->addWidget(word_limit_group);
    // Qt hides a widget when setParent() moves it, so both groups have to be shown again.
    scrollbar_options_group->show();
    word_limit_group->show();
    // The height is fixed from the two groups and the spacing of 8 between them: hints of 90 and
    // 60 give 158. The place therefore keeps its height after the groups have moved to another
    // page.
    removed_settings_spacer->setFixedHeight(scrollbar_options_group->sizeHint().height() +
                                            word_limit_group->sizeHint().height() + 8);
    actionLayout->addWidget(removed_settings_spacer);
    // The stretch takes the spare height, which keeps the items above it at the top of the column
    // and the buttons added after it at the bottom.
    actionLayout->addStretch(1);

    toggle_typed_text_button = new QPushButton(QStringLiteral("Hide Text"), typing_action_column);
    toggle_typed_text_button->setObjectName(QStringLiteral("toggleTypedTextButton"));
    toggle_typed_text_button->setFixedWidth(100);
    connect(toggle_typed_text_button, &QPushButton::clicked, this, &MainWindow::toggle_typed_text_visibility);
    actionLayout->addWidget(toggle_typed_text_button, 0, Qt::AlignBottom | Qt::AlignHCenter);

    settings_panel_toggle = new QPushButton(QStringLiteral("Show Settings"), typing_action_column);
    settings_panel_toggle->setObjectName(QStringLiteral("settingsPanelToggle"));
    settings_panel_toggle->setAccessibleName(QStringLiteral("Settings panel"));
    settings_panel_toggle->setAccessibleDescription(
        QStringLiteral("Shows or hides the settings panel when the window is narrow."));
    settings_panel_toggle->setToolTip(
        QStringLiteral("Show or hide the settings panel (narrow window layout)."));
    // Stays hidden until sync_settings_panel_accessibility() finds the window narrow.
    settings_panel_toggle->hide();
    connect(settings_panel_toggle, &QPushButton::clicked, this,
            &MainWindow::on_settings_panel_toggle_clicked);
    actionLayout->addWidget(settings_panel_toggle, 0, Qt::AlignBottom);

    auto *fontRow = new QWidget(typing_action_column);
    fontRow->setObjectName(QStringLiteral("sidebarFontControlsRow"));
    auto *fontRowLayout = new QHBoxLayout(fontRow);
    fontRowLayout->setContentsMargins(0, 0, 0, 0);
    fontRowLayout->addStretch(1);
    btn_font_minus = new QPushButton(QStringLiteral("A-"), fontRow);
    btn_font_minus->setObjectName(QStringLiteral("referenceFontMinusButton"));
    font_size_label = new QLabel(QString::number(pane_font_size), fontRow);
    font_size_label->setObjectName(QStringLiteral("referenceFontSizeLabel"));
    font_size_label->setAlignment(Qt::AlignCenter);
    font_size_label->setMinimumWidth(32);
    btn_font_plus = new QPushButton(QStringLiteral("A+"), fontRow);
    btn_font_plus->setObjectName(QStringLiteral("referenceFontPlusButton"));
    for (QPushButton *button : {btn_font_minus, btn_font_plus}) {
        button->setFixedSize(30, 24);
        // Without focus of their own, these buttons leave the keyboard in the typing pane, so a
        // change of font size does not interrupt the typing.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(btn_font_minus, &QPushButton::clicked, this, &MainWindow::on_font_size_decrease_clicked);
    connect(btn_font_plus, &QPushButton::clicked, this, &MainWindow::on_font_size_increase_clicked);
    fontRowLayout->addWidget(btn_font_minus);
    fontRowLayout->addWidget(font_size_label);
    fontRowLayout->addWidget(btn_font_plus);
    fontRowLayout->addStretch(1);
    actionLayout->addWidget(fontRow, 0, Qt::AlignBottom | Qt::AlignHCenter);

    add_exercise_button = new QPushButton(QStringLiteral("Add Exercise"), typing_action_column);
    add_exercise_button->setObjectName(QStringLiteral("addExerciseButton"));
    add_exercise_button->setFixedSize(148, 31);
    connect(add_exercise_button, &QPushButton::clicked, this, &MainWindow::open_add_exercise_dialog);
    actionLayout->addWidget(add_exercise_button, 0, Qt::AlignBottom | Qt::AlignHCenter);

    // Centre column.
    auto *centerColumn = new QWidget(left_work_area);
    centerColumn->setObjectName(QStringLiteral("typingCenterColumn"));
    center_column_layout = new QVBoxLayout(centerColumn);
    center_column_layout->setContentsMargins(0, 0, 0, 0);
    center_column_layout->setSpacing(6);

    auto *midRow = new QWidget(centerColumn);
    midRow->setObjectName(QStringLiteral("midTypingControlsRow"));
    auto *midLayout = new QHBoxLayout(midRow);
    mid_controls_row = midRow;
    mid_row_layout = midLayout;
    midLayout->setContentsMargins(0, 2, 0, 2);
    midLayout->setSpacing(10);
    time_label = new QLabel(QStringLiteral("Time"), midRow);
    time_label->setObjectName(QStringLiteral("topLabel"));
    time_selector = new QComboBox(midRow);
    time_selector->setObjectName(QStringLiteral("timeSelector"));
    // Each entry carries its minutes as item data, so the number can be read without parsing the
    // text. The list is filled before the signal is connected, so filling it does not call
    // on_time_selector_changed().
    for (int minutes = 1; minutes <= 15; ++minutes) {
        time_selector->addItem(
            minutes == 1 ? QStringLiteral("1 Minute") : QStringLiteral("%1 Minutes").arg(minutes), minutes);
    }
    time_selector->setEditable(true);
    // The user may type a time of their own, and NoInsert keeps it out of the list. In an editable
    // box currentTextChanged follows the typing, so the handler also receives half-typed text.
    time_selector->setInsertPolicy(QComboBox::NoInsert);
    connect(time_selector, &QComboBox::currentTextChanged, this, &MainWindow::on_time_selector_changed);
    exercise_selector = new ElidingComboBox(midRow);
    exercise_selector->setObjectName(QStringLiteral("exerciseSelector"));
    exercise_selector->setAccessibleName(QStringLiteral("Exercise"));
    exercise_selector->setAccessibleDescription(QStringLiteral("Select typing exercise"));
    // QOverload picks the signal that carries the index, since some Qt versions have a second one
    // that carries the text. The index is -1 when the box has no current entry, for example after
    // it is cleared.
    connect(exercise_selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::on_exercise_changed);
    prev_button = new QPushButton(QStringLiteral("Previous"), midRow);
    prev_button->setObjectName(QStringLiteral("midRowPrevExercise"));
    prev_button->setFixedHeight(25);
    next_button = new QPushButton(QStringLiteral("Next"), midRow);
    next_button->setObjectName(QStringLiteral("midRowNextExercise"));
    next_button->setFixedHeight(25);
    connect(prev_button, &QPushButton::clicked, this, &MainWindow::prev_exercise);
    connect(next_button, &QPushButton::clicked, this, &MainWindow::next_exercise);
    timer_label = new QLabel(QStringLiteral("Time: 05:00"), midRow);
    timer_label->setObjectName(QStringLiteral("timer_label"));
    timer_label->setAlignment(Qt::AlignCenter);
    restore_normal_top_nav_layout();
    // The row breaks into two lines when one would cut its texts
    // (fit_mid_controls_row). It takes the width the page gives it: were its
    // one-line width a minimum, a narrow window would push the settings
    // panel out of view instead.
    midRow->setSizePolicy(QSizePolicy::Ignored, midRow->sizePolicy().verticalPolicy());
    midRow->installEventFilter(this);
    center_column_layout->addWidget(midRow);

    reference_pane = new TypingPaneTextEdit(centerColumn);
    reference_pane->setObjectName(QStringLiteral("referenceTextPane"));
    // Both panes are of one class and differ by these settings: this one is read-only and does not
    // snap the cursor to the end, while the typing pane does.
    reference_pane->snapCursorToEnd = false;
    reference_pane->role = TypingPaneTextEdit::Reference;
    reference_pane->alignment = Qt::AlignJustify;
    reference_pane->setReadOnly(true);
    reference_pane->setContextMenuPolicy(Qt::NoContextMenu);
    reference_pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    reference_pane->setMinimumHeight(160);
    // Both panes have a stretch of 1, so they share the spare height equally, and neither goes
    // below its minimum of 160 pixels.
    center_column_layout->addWidget(reference_pane, 1);

    word_count_bar = new QWidget(centerColumn);
    word_count_bar->setObjectName(QStringLiteral("wordCountBar"));
    auto *wordCountLayout = new QHBoxLayout(word_count_bar);
    wordCountLayout->setContentsMargins(0, 0, 0, 0);
    word_count_label = new QLabel(QStringLiteral("Words Typed: 0"), word_count_bar);
    word_count_label->setObjectName(QStringLiteral("wordCountLabel"));
    wordCountLayout->addStretch(1);
    wordCountLayout->addWidget(word_count_label);
    wordCountLayout->addStretch(1);
    word_count_bar->hide();
    center_column_layout->addWidget(word_count_bar);

    typing_pane = new TypingPaneTextEdit(centerColumn);
    typing_pane->setObjectName(QStringLiteral("typingInputPane"));
    typing_pane->snapCursorToEnd = true;
    typing_pane->role = TypingPaneTextEdit::Typing;
    typing_pane->alignment = Qt::AlignJustify;
    // Text with formatting is taken in as plain text, so foreign fonts and colours cannot enter
    // the pane.
    typing_pane->setAcceptRichText(false);
    // Undo would erase past the backspace rule; every character is typed.
    typing_pane->setUndoRedoEnabled(false);
    typing_pane->setContextMenuPolicy(Qt::NoContextMenu);
    typing_pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    typing_pane->setMinimumHeight(160);
    // An event filter sees the pane's events, key presses included, before the pane itself does.
    typing_pane->installEventFilter(this);
    // QTextEdit emits textChanged for changes of format as well as of text, so the handler can run
    // when no letter was typed.
    connect(typing_pane, &QTextEdit::textChanged, this, &MainWindow::on_typing_text_changed);
    center_column_layout->addWidget(typing_pane, 1);
    apply_main_typing_pane_text_layout(reference_pane);
    apply_main_typing_pane_text_layout(typing_pane);

    // Right action column.
    auto *rightActions = new QWidget(left_work_area);
    rightActions->setObjectName(QStringLiteral("typingActionRightColumn"));
    auto *rightActionLayout = new QVBoxLayout(rightActions);
    typing_action_right_column = rightActions;
    right_action_layout = rightActionLayout;
    rightActionLayout->setContentsMargins(8, 0, 8, 8);
    rightActionLayout->setSpacing(6);
    reset_button = new QPushButton(QStringLiteral("Reset"), rightActions);
    reset_button->setObjectName(QStringLiteral("resetButton"));
    pause_button = new QPushButton(QStringLiteral("Pause"), rightActions);
    pause_button->setObjectName(QStringLiteral("pauseButton"));
    // Disabled at first because no test is running yet.
    pause_button->setEnabled(false);
    submit_button = new QPushButton(QStringLiteral("Submit"), rightActions);
    submit_button->setObjectName(QStringLiteral("submitButton"));
    for (QPushButton *button : {reset_button, pause_button, submit_button}) {
        button->setFixedSize(140, 31);
        rightActionLayout->addWidget(button, 0, Qt::AlignHCenter);
    }
    connect(reset_button, &QPushButton::clicked, this, &MainWindow::reset_test);
    connect(pause_button, &QPushButton::clicked, this, &MainWindow::toggle_pause);
    connect(submit_button, &QPushButton::clicked, this, &MainWindow::finish_test);

    leftLayout->addWidget(typing_action_column);
    // Only the centre column has a stretch, so extra width goes to the text panes and not to the
    // buttons beside them.
    leftLayout->addWidget(centerColumn, 1);
    leftLayout->addWidget(rightActions, 0, Qt::AlignBottom);

    // Right side panel.
    right_side_panel = new QWidget(main_work_splitter);
    right_side_panel->setObjectName(QStringLiteral("rightSidePanel"));
    // Makes Qt paint a background set by a style sheet on this plain widget.
    right_side_panel->setAttribute(Qt::WA_StyledBackground, true);
    right_side_layout = new QVBoxLayout(right_side_panel);
    right_side_layout->setContentsMargins(0, 0, 0, 0);
    right_side_layout->setSpacing(8);
    mode_selection_panel = build_mode_selection_group(right_side_panel);
    settings_panel = build_settings_panel();
    right_side_layout->addWidget(mode_selection_panel, 0, Qt::AlignTop);
    right_side_layout->addWidget(settings_panel, 1);

    // Adding the two sides in this order makes the left area index 0 and the panel index 1. The
    // stretch factors below and rebalance_main_splitter_sizes() rely on these positions.
    main_work_splitter->addWidget(left_work_area);
    main_work_splitter->addWidget(right_side_panel);
    // Dragging the handle can no longer shrink a side to nothing.
    main_work_splitter->setChildrenCollapsible(false);
    // When the splitter grows or shrinks, the left area takes the change and the side panel keeps
    // its width.
    main_work_splitter->setStretchFactor(0, 1);
    main_work_splitter->setStretchFactor(1, 0);

    // Built hidden and outside any layout: the online live-test module places it.
    online_profile_panel =
        buildTypingOnlineLiveProfilePanel(typing_page, &sidebar_student_name, &sidebar_rank_line);
    online_profile_panel->hide();

    go_exam_button = new QPushButton(QStringLiteral("Go Exam Mode"), typing_page);
    go_exam_button->hide();
    exit_exam_button = new QPushButton(QStringLiteral("Exit Exam Mode"), typing_page);
    exit_exam_button->hide();

    // Comes before the splitter is rebalanced, because it sets the panel's fixed width, which the
    // rebalancing reads as its minimum width. The rebalancing itself is posted, so that it
    // measures the splitter after the layout has had a chance to run.
    apply_sidebar_column_width_constraints();
    QTimer::singleShot(0, this, &MainWindow::rebalance_main_splitter_sizes);
    sync_settings_panel_accessibility();
    apply_word_count_badge_stylesheet();
}

void MainWindow::integrate_dashboard_layer()
{
    if (!centralWidget())
        return;
    page_stack = new QStackedWidget(this);
    page_stack->setObjectName(QStringLiteral("pageStack"));
    // A static setting, made before the dashboard is constructed so that the constructor can
    // already use it.
    DashboardWidget::setResourceBasePath(QCoreApplication::applicationDirPath());
    dashboard = new DashboardWidget(page_stack);
    // takeCentralWidget() gives the page up without deleting it. Calling setCentralWidget() with
    // the stack while the page was still in place would delete the page and leave the member
    // pointers to its widgets dangling.
    QWidget *typing = takeCentralWidget();
    exam_details = new ExamDetailsWidget(page_stack);
    page_stack->addWidget(dashboard);
    page_stack->addWidget(typing);
    page_stack->addWidget(exam_details);
    setCentralWidget(page_stack);
    page_stack->setCurrentWidget(dashboard);
    // Connected after the dashboard is made current, so building the stack does not set it off. It
    // also runs on a change between the dashboard and the exam details, so
    // end_test_on_leaving_typing_page() has to cope with no test running.
    connect(page_stack, &QStackedWidget::currentChanged, this, [this] {
        if (page_stack->currentWidget() != typing_page)
            end_test_on_leaving_typing_page();
    });

    connect(dashboard, &DashboardWidget::startTypingTestRequested, this,
            &MainWindow::on_dashboard_start_typing_test_requested);
    connect(dashboard, &DashboardWidget::profileIdentityUpdated, exam_details,
            &ExamDetailsWidget::refreshLocalOnlineIdentity);
    // An efficiency test takes the same path as an ordinary start, with "SSC" as the first
    // argument and an empty second one.
    connect(dashboard, &DashboardWidget::efficiencyTestRequested, this,
            [this] { on_dashboard_start_typing_test_requested(QStringLiteral("SSC"), QString()); });
    connect(dashboard, &DashboardWidget::onlineLiveTestsRequested, this,
            &MainWindow::on_dashboard_online_live_tests_requested);
    connect(exam_details, &ExamDetailsWidget::backToDashboardRequested, this,
            &MainWindow::on_exam_details_back_requested);
    connect(exam_details, &ExamDetailsWidget::startTypingTestRequested, this,
            &MainWindow::on_exam_details_start_requested);
    attach_typing_settings_to_exam_details();
}

void MainWindow::show_typing_page()
{
    // Does nothing until integrate_dashboard_layer() has made the stack.
    if (page_stack && typing_page)
        page_stack->setCurrentWidget(typing_page);
}

void MainWindow::run_phased_startup()
{
    // Each step needs the one before: the selector is filled from the loaded catalogue, the saved
    // exercise can be selected only in a filled selector, and the exercise shown is the one that
    // was restored.
    ensure_exercise_catalog_loaded();
    refresh_exercise_selector();
    restore_exercise_selection_by_id(pending_exercise_id);
    // If the user's list failed to load and the saved exercise could not be selected, its id is
    // kept here. The clear() below would otherwise lose the last choice because of a list that may
    // load next time.
    if (!exercise_catalog.userListError.isEmpty() && pending_exercise_id != current_exercise_id)
        unlisted_last_exercise_id = pending_exercise_id;
    pending_exercise_id.clear();
    display_current_exercise();
}

void MainWindow::complete_startup_after_first_exercise_load()
{
    // Startup is completed once; later calls return here and leave the focus and the saving of
    // preferences alone.
    if (startup_interactive_ready)
        return;
    flush_typing_metrics_now();
    if (typing_pane)
        typing_pane->setFocus(Qt::OtherFocusReason);
    // Saving is allowed only at the end, so that values the controls take on while the window
    // starts are not written back as the user's choices.
    suppress_preference_save = false;
    startup_interactive_ready = true;
}

void MainWindow::enter_exam_mode()
{
    // Entering and leaving both hide the two buttons, so exam_mode_active is the only thing here
    // that tells the modes apart.
    exam_mode_active = true;
    go_exam_button->hide();
    exit_exam_button->hide();
}

void MainWindow::exit_exam_mode()
{
    exam_mode_active = false;
    go_exam_button->hide();
    exit_exam_button->hide();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // In fullscreen the panel and the columns are left as they are. Otherwise a narrow window
    // hides the panel unless the user opened it, and a wide one shows it and forgets that choice:
    // opened at 800 pixels, it stays open at 700, but after a stretch to 950 the next shrink hides
    // it again.
    if (!fullscreen_mode_active && right_side_panel) {
        if (!is_narrow_window()) {
            settings_panel_user_shown = false;
            right_side_panel->show();
        } else if (!settings_panel_user_shown) {
            right_side_panel->hide();
        }
        // The widths are set before the splitter reads them, and the toggle button comes last
        // because its caption depends on whether the panel is now shown.
        place_action_buttons_for_window_width();
        apply_sidebar_column_width_constraints();
        rebalance_main_splitter_sizes();
        sync_settings_panel_accessibility();
    }
    QMainWindow::resizeEvent(event);
}

void MainWindow::fit_mid_controls_row()
{
    if (!mid_controls_row || !mid_row_lead_layout || !mid_row_trail_layout || !mid_row_time_layout ||
        !mid_row_steps_layout)
        return;
    // The whole width of the row is the measure for the outer layout and for both halves. The
    // widths needed do not depend on how the layouts are turned now, so the same room gives the
    // same result on each call.
    const int room = mid_controls_row->width();
    const auto fit = [room](QBoxLayout *layout, int oneLine) {
        const QBoxLayout::Direction direction =
            room >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (layout->direction() != direction)
            layout->setDirection(direction);
    };
    const int trailLeast = one_line_width(mid_row_trail_layout, true);
    // The lead half is measured at its preferred width and the trail half at its least. With 400
    // and 300 and a spacing of 10, the row needs 710: at 710 it stays on one line, at 700 the
    // halves go one above the other. Each half is then tested alone against the full 700 and may
    // break in turn.
    fit(mid_row_layout, one_line_width(mid_row_lead_layout, false) + mid_row_layout->spacing() + trailLeast);
    fit(mid_row_lead_layout, one_line_width(mid_row_lead_layout, true));
    fit(mid_row_trail_layout, trailLeast);
}

bool MainWindow::is_narrow_window() const
{
    return width() < kWideWindowMinWidth;
}

void MainWindow::sync_settings_panel_accessibility()
{
    if (fullscreen_mode_active || !settings_panel_toggle || !right_side_panel)
        return;
    settings_panel_toggle->setVisible(is_narrow_window());
    // isVisibleTo(this) tells whether the panel would show once the window does, so the caption is
    // right even before the window is first shown, when isVisible() would be false.
    settings_panel_toggle->setText(right_side_panel->isVisibleTo(this) ? QStringLiteral("Hide Settings")
                                                                       : QStringLiteral("Show Settings"));
}

void MainWindow::on_settings_panel_toggle_clicked()
{
    if (!right_side_panel)
        return;
    const bool show = !right_side_panel->isVisibleTo(this);
    right_side_panel->setVisible(show);
    // resizeEvent() reads this flag. Without it, the next resize of a narrow window would hide the
    // panel the user has just opened.
    settings_panel_user_shown = show;
    rebalance_main_splitter_sizes();
    sync_settings_panel_accessibility();
    // Left on the button, the next letters would be lost and Space would
    // toggle the panel again.
    prepare_input_focus();
}

void MainWindow::rebalance_main_splitter_sizes()
{
    // With the panel hidden or the splitter not yet sized there is nothing to share out, and the
    // present sizes stay.
    if (!right_side_panel || !main_work_splitter || !right_side_panel->isVisibleTo(this) ||
        main_work_splitter->width() <= 0)
        return;
    // The minimum width is the one fixed by apply_sidebar_column_width_constraints(); 176 is used
    // only while none is set.
    const int rightWidth = right_side_panel->minimumWidth() > 0 ? right_side_panel->minimumWidth() : 176;
    const int count = main_work_splitter->count();
    // A splitter of 1000 pixels with a panel of 156 and one handle of 5 leaves 839 for the left
    // side. When the panel does not fit at all, the result is 0 and not a negative size.
    const int leftWidth =
        qMax(0, main_work_splitter->width() - rightWidth - main_work_splitter->handleWidth() * (count - 1));
    QList<int> sizes;
    for (int i = 0; i < count; ++i)
        sizes.append(i == count - 1 ? rightWidth : leftWidth);
    main_work_splitter->setSizes(sizes);
}

void MainWindow::apply_sidebar_column_width_constraints()
{
    int w = kDefaultSidebarButtonWidth;
    int needed = 0;
    // Two widths are gathered: w is the widest wish, starting from the default, and needed is the
    // widest size hint, below which a caption would be cut. A button that has not been made is
    // skipped.
    for (QPushButton *button : {fullscreen_toggle_button, printout_mode_btn}) {
        if (!button)
            continue;
        // Polished first: printout mode sets a bold style sheet.
        button->ensurePolished();
        const QFontMetrics metrics(button->font());
        w = qMax(w, button->sizeHint().width());
        w = qMax(w, metrics.horizontalAdvance(button->text()) + 28);
        needed = qMax(needed, button->sizeHint().width());
    }
    // Capped, but never below what a caption needs in this platform's font
    // ("❌ Exit Printout Mode" does not fit in 176 pixels here).
    w = qMax(qMin(w, kMaxSidebarButtonWidth), needed);
    for (QPushButton *button : {fullscreen_toggle_button, printout_mode_btn}) {
        if (button)
            button->setFixedSize(w, 31);
    }
    // Add Exercise matches them, unless the window is narrow: the left
    // column would take the room the typing panes need.
    const int addWidth = is_narrow_window() ? kDefaultSidebarButtonWidth : w;
    if (add_exercise_button)
        add_exercise_button->setFixedSize(addWidth, 31);
    if (setting_panel_nav_button)
        setting_panel_nav_button->setFixedSize(100, 34);
    if (typing_action_column)
        typing_action_column->setFixedWidth(add_exercise_button ? addWidth + 4 : 152);
    if (right_side_panel) {
        // A fixed width also sets the minimum width, which rebalance_main_splitter_sizes() reads,
        // so a change here takes effect in the splitter on its next call.
        right_side_panel->setFixedWidth(w + 8);
        if (auto *area = right_side_panel->findChild<QScrollArea *>(QStringLiteral("settings_panel")))
            area->setMaximumWidth(w + 8);
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can get more than one show event, for example when it is restored after being
    // minimised; the flag keeps the update check to the first.
    if (!first_show_handled) {
        first_show_handled = true;
        // Posted, so that the mandatory-update dialog opens over the visible
        // window; during start-up it waits for the splash to hand over.
        QTimer::singleShot(0, this, [this] {
            showWhenStartupAllows(this, [this] { enforce_offline_ota_kill_switch_if_needed(); });
        });
    }
}

bool MainWindow::enforce_offline_ota_kill_switch_if_needed()
{
    return enforceStartupUpdateKillSwitch(this);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The page's widgets back in their places before their settings are read.
    exit_fullscreen_mode();
    // Runs before quit(), while the widgets that hold the settings still exist.
    save_typing_ui_preferences();
    // The close is accepted without a question, even in the middle of a test.
    event->accept();
    QMainWindow::closeEvent(event);
    // Asks the event loop to end even if another top-level window is still open.
    QCoreApplication::quit();
}
