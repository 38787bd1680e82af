#pragma once

#include "app/runtime_profile.h"
#include "engine/alignment/live_session.h"
#include "foundation/exercise_catalog.h"
#include "foundation/product_name.h"
#include "foundation/typing_ui_preferences.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTextEdit>
#include <QVariant>
#include <QVariantHash>
#include <QVector>

#include <functional>

class DashboardWidget;
class ExamDetailsWidget;
class OnlineSyncClient;
class PendingHistoryRetry;
class PillToggleSwitch;
class QProgressDialog;
class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGraphicsOpacityEffect;
class QGroupBox;
class QPropertyAnimation;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class TypingPaneTextEdit;
class TypingTestTimerController;
struct HybridSsotMetrics;

// The main window's title, the product's name, set when it is built, again
// when the start-up hands over to it and on a change of the session's language.
inline constexpr const char *kMainWindowTitle = kProductDisplayName;

// The program's only top-level window: a stack of three pages (home screen,
// typing page, exam details page) around the typing page built here. Its
// source is split by concern: construction and layout (main_window.cpp),
// page navigation (main_window_navigation.cpp), fullscreen and the button
// fades (main_window_fullscreen.cpp), panes and fonts
// (main_window_panes.cpp), exercises (main_window_exercises.cpp), the Add
// Exercise dialog (main_window_add_exercise.cpp), timing
// (main_window_timing.cpp), live input and highlight
// (main_window_live_input.cpp), finishing a test (main_window_finish.cpp),
// the typing controls (main_window_typing_controls.cpp), the exam-settings
// modes (main_window_exam_modes.cpp) and the online layout
// (main_window_online_layout.cpp).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(const QString &language, const RuntimeProfile &profile, QWidget *parent = nullptr);
    ~MainWindow() override;

    // A path under the program folder.
    static QString resource_path(const QString &relative);

    // The typing page's state, as the finishing of a test and the tests read it.
    QString language() const { return session_language; }
    QString exerciseId() const { return current_exercise_id; }
    QString exerciseTitle() const { return current_exercise_title; }
    QString examTitle() const { return current_exam_title; }
    QString referenceText() const; // the text on show in the reference pane
    QString typedText() const;     // the typing pane's text
    int elapsedSeconds() const;    // countdown seconds used by the running or finished test
    int remainingSeconds() const { return remaining_seconds; }
    int testDurationSeconds() const { return test_duration_seconds; }
    bool testRunning() const;
    bool testPaused() const { return test_paused; }
    bool startupReady() const { return startup_interactive_ready; }
    const LiveSession &liveSession() const { return live_session; }
    const RuntimeProfile &runtimeProfile() const { return runtime_profile; }
    QStackedWidget *pageStack() const { return page_stack; }
    QWidget *typingPage() const { return typing_page; }
    DashboardWidget *dashboardPage() const { return dashboard; }
    ExamDetailsWidget *examDetailsPage() const { return exam_details; }
    QString resultMethodTab() const { return preferred_result_method_tab_; }
    bool examSettingsModeEnabled() const { return exam_mode_enabled; }
    bool onlineLiveModuleActive() const { return online_live_module_active; }
    bool fullscreenModeActive() const { return fullscreen_mode_active; }

    // The exam rules: the word limit of a language and the online durations.
    static int exam_word_limit_for_language(const QString &language);
    static int online_live_exam_duration_minutes(const QString &exam);
    static QString online_live_exam_name_to_result_tab(const QString &exam);
    // The local catalog id an online exercise item names.
    static QString resolve_online_exercise_catalog_id(const QVariantMap &item);
    // Fullscreen margins for a screen of the given logical dots per inch
    // (negative: no screen).
    static QMargins fullscreen_root_margins_for_dpi(qreal dpi);

    // Seam for tests and benchmarks: one tick of the running countdown, as
    // if a second had passed; a stopped countdown does not tick.
    void advanceCountdownOneSecond();
    // Seam for tests and benchmarks: the pending highlight repaint now.
    void runPendingHighlightRefresh() { on_highlight_refresh_timer(); }

signals:
    // The typing page is about to finish a test (time up or Submit).
    void testFinishing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

public slots:
    // The end of a test: the countdown reached zero or the student pressed
    // Submit. The evaluation hand-off hangs off here.
    void finish_test();
    void reset_test();
    void toggle_pause();
    void display_current_exercise();
    void on_dashboard_start_typing_test_requested(QString targetResultMethodTab,
                                                  QString examTitle = QString());
    // The evaluation's result, back on the GUI thread (main_window_finish.cpp).
    void on_evaluation_finished(const QVariantHash &result, const QVariantList &detailed,
                                double elapsed_seconds);

private slots:
    void on_time_selector_changed(QString text);
    void on_exercise_changed(int index);
    void prev_exercise();
    void next_exercise();
    void open_add_exercise_dialog();
    void on_timer_tick();
    void on_typing_text_changed();
    void on_highlight_refresh_timer();
    void update_live_word_count();
    void enter_exam_mode();
    void exit_exam_mode();
    void toggle_printout_mode();
    void toggle_typed_text_visibility();
    void apply_typing_text_alignment();
    void on_settings_panel_toggle_clicked();
    void on_font_size_decrease_clicked();
    void on_font_size_increase_clicked();
    void on_fullscreen_toggle_clicked();
    void on_setting_panel_nav_clicked();
    void on_dashboard_online_live_tests_requested();
    void on_exam_details_start_requested();
    void on_exam_details_back_requested();
    void on_exam_settings_mode_changed(bool exam_mode_enabled);
    void on_exam_details_language_changed(QString language);
    void on_panel_setting_user_changed();

private:
    friend class MainWindowTestAccess;

    // Construction and page shell (main_window.cpp).
    void build_layout();
    void integrate_dashboard_layer();
    void run_phased_startup();
    void complete_startup_after_first_exercise_load();
    void rebalance_main_splitter_sizes();
    // The middle row on one line when every control fits there beside the
    // longest exercise title, else on two, and each of those on two again
    // where its controls do not fit side by side.
    void fit_mid_controls_row();
    void apply_sidebar_column_width_constraints();
    void sync_settings_panel_accessibility();
    // Narrower than 900 pixels: the settings panel gives way (narrow layout).
    bool is_narrow_window() const;
    void show_typing_page();

    // Navigation (main_window_navigation.cpp).
    void apply_session_language_and_enter_typing(const QString &language);
    void enter_online_live_test_module();
    bool apply_online_live_exercise_selection();
    void show_exam_details_page();
    void show_dashboard_page();

    // The typing page's online layout: countdown and profile in the right
    // column (main_window_online_layout.cpp).
    void update_online_live_exercise_navigation_ui();
    void apply_online_live_typing_right_column_layout();
    void apply_online_live_right_column_visual_fixup(bool online);
    void refresh_online_live_typing_profile_display();

    // Exam rules and settings modes (main_window_exam_modes.cpp).
    void apply_exam_settings_rules(int wordLimit);
    void apply_online_live_exam_rules();
    // The frame both rule sets share: One Word, No Highlight, Show Scrollbar
    // on, Apply Word Limit off, with saving and signals held; ruleControl is
    // the one control only this rule set governs, set by applyRule.
    void apply_exam_rule_set(QWidget *ruleControl, const std::function<void()> &applyRule);
    void apply_online_live_exam_time_rules();
    void wire_exam_settings_auto_switch_handlers();
    // Shows the undismissable update dialog when a mandatory-update lock is
    // stored; run once after the first show. "Offline": it reads the stored
    // lock and needs no answer of the service; the lock holds online too.
    bool enforce_offline_ota_kill_switch_if_needed();
    void attach_typing_settings_to_exam_details();
    void restore_custom_settings_from_storage();
    void snapshot_offline_typing_session_for_online();
    void restore_offline_typing_session_after_online();

    // Fullscreen and fades (main_window_fullscreen.cpp).
    void enter_fullscreen_mode();
    void exit_fullscreen_mode();
    QMargins fullscreen_root_margins() const;
    void apply_fullscreen_root_margins();
    void populate_fullscreen_top_nav_layout();
    void restore_normal_top_nav_layout();
    // The fixed gap and the countdown at the end of the middle row.
    void append_countdown_to_middle_row();
    void restore_normal_right_action_layout();
    // Reset, Pause and Submit in the right action column, or in the left
    // column while the window is narrow.
    void place_action_buttons_for_window_width();
    void restore_normal_sidebar_mode_selection_layout();
    void finalizeLayoutAfterWindowModeChange(bool leavingFullscreen);
    void ensureActionButtonConnections();
    QList<QWidget *> actionOpacityFadeWidgets() const;
    void initActionButtonOpacity();
    void ensureFullscreenButtonOpacityEffect();
    void updateButtonOpacity(double opacity);
    void animateWidgetOpacity(QWidget *widget, double target, int durationMs);
    static void drop_faded_picture(QWidget *widget);

    // Typing controls (main_window_typing_controls.cpp).
    QScrollArea *build_settings_panel();
    QGroupBox *build_backspace_options_group(QWidget *parent);
    QGroupBox *build_highlight_options_group(QWidget *parent);
    QGroupBox *build_scrollbar_options_group(QWidget *parent);
    QGroupBox *build_word_limit_group(QWidget *parent);
    QWidget *build_mode_selection_group(QWidget *parent);
    void wire_typing_ui_preference_save_handlers();
    void load_typing_ui_preferences();
    void save_typing_ui_preferences();
    TypingUiPreferences collect_typing_ui_preferences_from_widgets() const;
    bool apply_typing_ui_preferences_to_widgets(const TypingUiPreferences &prefs);
    QString current_highlight_mode_key() const;
    void set_highlight_mode_from_key(const QString &key);
    void set_backspace_mode(const QString &key);
    void apply_scrollbar_visibility();
    void apply_duration_seconds(int seconds);
    void sync_duration_from_time_selector();

    // Panes and fonts (main_window_panes.cpp).
    void update_fonts();
    void change_font_size(int delta);
    void refresh_typing_input_surface_stylesheet(const QString &color = QStringLiteral("#FFFFFF"));
    void apply_typing_input_text_visibility(bool hidden);
    void update_alt_keys_panel_visibility();
    void on_alt_keys_toggle_changed(bool checked);
    // Between tests: the passage as the Alt Keys switch now asks, when it
    // was pressed while a test held the passage.
    void apply_alt_keys_switch_to_passage();
    void typing_snap_cursor_to_end();
    // The keys go back to the typing pane (after a button of the page took
    // them with its click), when the pane takes typing.
    void prepare_input_focus();

    // Exercises (main_window_exercises.cpp).
    QString bundled_exercises_root() const;
    QString user_exercises_root() const;
    bool ensure_exercise_catalog_loaded();
    void refresh_exercise_selector();
    void restore_exercise_selection_by_id(const QString &id);
    void schedule_async_exercise_body_load();
    void run_exercise_body_load(quint64 generation);
    void apply_async_exercise_load_result(const QString &text, const QString &error);
    bool return_to_shown_exercise();
    void refresh_exercise_reference_display();
    QString reference_text_for_display() const;
    QString empty_passage_reason() const;
    void update_fullscreen_exercise_caption();

    // Timing (main_window_timing.cpp).
    void refresh_timer_display();
    void set_scoring_in_progress(bool busy);
    void clear_and_reset_ui();
    void set_pause_button_ready(bool enabled);
    // Leaving the typing page ends a running or paused test without a result.
    void end_test_on_leaving_typing_page();

    // Finishing a test and the result dashboard (main_window_finish.cpp).
    void start_evaluation_worker();
    // A newer attempt, Reset or another exercise: the pending evaluation's
    // result will be dropped, and the controls it held are usable again.
    void abandon_pending_evaluation();
    void release_scoring_controls();
    // An evaluation that gave no result: the message, then the typed text
    // stays for another submit.
    void show_scoring_error(const QString &text);
    // metrics: the test's figures, worked out once for the meta, the history
    // row and the dashboard.
    void show_result_popup(const QVariantHash &result, const QVariantList &detailed, double test_duration,
                           double elapsed, const QVariantHash &meta, const HybridSsotMetrics &metrics);
    // The results kept beside the history: added in the background from the
    // start, shared with My Progress, and kept files set aside said.
    void start_adding_kept_history_results();
    // A notice that comes after the fact (what became of a result), as a
    // warning box: at once, or, while a test runs, when it ends, since a box
    // opened over the typing would take the student's keys.
    void show_notice_between_tests(const QString &title, const QString &text);
    // The notices held while a test ran, each shown once, in their order.
    void show_held_notices();

    // Live input and highlight (main_window_live_input.cpp).
    void update_live_word_count_from(const QString &text);
    void apply_word_count_badge_stylesheet();
    void schedule_highlight_refresh();
    void flush_typing_metrics_now();
    void update_reference_highlight();
    void update_reference_highlight_from(const QString &reference, const QString &typed);
    void invalidate_typing_ui_generation();
    void clear_typing_pane();
    bool apply_typing_key_rule(QKeyEvent *key);
    void publish_reference_highlight(const QVector<QPair<int, int>> &spans, int length, bool letterMode);
    QString highlight_mode_name() const;

    // State.
    QString session_language = QStringLiteral("english");
    QString current_exam_title;
    ExerciseCatalog exercise_catalog;
    QString current_exercise_id;
    QString current_exercise_title = QStringLiteral("Unknown Exercise");
    int current_exercise_index = 0;
    QString current_exercise_text;
    QString shown_exercise_id; // whose passage current_exercise_text holds; empty when none
    quint64 exercise_load_generation = 0;
    bool reference_display_refreshing = false;
    bool passage_shown_with_alt_keys = false; // the switch's state when the passage on show was built
    int pane_font_size = 18;
    QString backspace_mode = QStringLiteral("full");
    LiveSession live_session;
    int test_duration_seconds = 60;
    int remaining_seconds = 60;
    bool test_paused = false;
    RuntimeProfile runtime_profile;
    QString pending_exercise_id;
    // Adds the results kept beside the history, once it can take them.
    PendingHistoryRetry *pending_history_retry = nullptr;
    // Notices that came while a test ran (title, text), for its end.
    QList<QPair<QString, QString>> notices_held;
    // The saved last exercise while it cannot be listed (the student's own
    // exercises could not be read): saved again in its place until he picks
    // an exercise himself.
    QString unlisted_last_exercise_id;
    TypingUiPreferences offline_preferences_snapshot = typing_ui_preferences_defaults();
    bool offline_snapshot_valid = false;
    bool online_live_module_active = false;
    bool online_live_start_pending = false;
    bool fullscreen_mode_active = false;
    bool settings_panel_user_shown = false;
    bool suppress_preference_save = false;
    bool startup_interactive_ready = false;
    bool first_show_handled = false;
    bool online_right_column_applied = false; // which layout, offline or online, was last applied
    bool exam_mode_enabled = true;
    QString preferred_result_method_tab_ = QStringLiteral("SSC");
    bool typed_text_hidden = false;
    bool printout_mode_active = false;
    bool exam_mode_active = false;

    // The evaluation whose result the page waits for (0: none); each start
    // takes a new number, so a result of an earlier attempt is dropped.
    quint64 pending_evaluation = 0;
    quint64 evaluations_started = 0;

    // The typing pane's text as last accepted, against which each edit is
    // judged by the backspace mode; and whether the key that made the edit
    // was already counted as a backspace.
    QString typing_accepted_text;
    bool erase_counted_by_key = false;

    // Live highlight state.
    int typing_ui_generation = 0;
    int pending_highlight_generation = 0;
    QString pending_highlight_reference_text;
    QString pending_highlight_typed_text;
    bool highlight_full_rebuild_pending = true;
    int highlight_span_start = -1;
    int highlight_span_end = -1;
    int highlight_committed_words = 0;
    // Per reference word: 0 plain, 1 typed right, 2 typed wrong ("Word+Error").
    QVector<qint8> highlight_word_marks;
    // The painted form of the marks, kept in step with them word by word.
    QList<QTextEdit::ExtraSelection> highlight_mark_selections;
    QVector<int> highlight_mark_words;
    bool highlight_mark_cache_valid = false;

    // Timers and controllers.
    QTimer *countdown_timer = nullptr;
    QTimer *highlight_refresh_timer = nullptr;
    TypingTestTimerController *timer_controller = nullptr;

    // Pages.
    QStackedWidget *page_stack = nullptr;
    DashboardWidget *dashboard = nullptr;
    QWidget *typing_page = nullptr;
    ExamDetailsWidget *exam_details = nullptr;
    QPointer<OnlineSyncClient> pending_preflight_client;
    QPointer<QProgressDialog> preflight_busy_dialog;
    bool applying_exam_rules = false;

    // Fullscreen state saved on entering it, and the fades.
    QByteArray saved_splitter_state;
    QMargins saved_root_margins;
    int saved_root_spacing = 6;
    int saved_center_spacing = 6;
    Qt::WindowStates saved_window_state;
    bool saved_right_panel_visible = false;
    bool saved_action_column_visible = false;
    bool saved_mid_row_visible = false;
    bool saved_settings_toggle_visible = false;
    QHBoxLayout *fullscreen_top_bar_layout = nullptr;
    QHBoxLayout *mid_row_layout = nullptr;
    QHBoxLayout *mid_row_lead_layout = nullptr;  // Time, the time and exercise selectors
    QHBoxLayout *mid_row_trail_layout = nullptr; // Previous, Next, the countdown
    QHBoxLayout *mid_row_time_layout = nullptr;  // Time and its selector, in the lead
    QHBoxLayout *mid_row_steps_layout = nullptr; // Previous and Next, in the trail
    QWidget *mid_controls_row = nullptr;
    QVBoxLayout *right_action_layout = nullptr;
    QWidget *typing_action_right_column = nullptr;
    QVBoxLayout *action_column_layout = nullptr;
    QVBoxLayout *mode_selection_layout = nullptr;
    double button_opacity = 1.0;
    QHash<QWidget *, QGraphicsOpacityEffect *> opacity_effects;
    QHash<QWidget *, QPropertyAnimation *> opacity_animations;

    // Typing page widgets.
    QVBoxLayout *root_layout = nullptr;
    QWidget *fullscreen_top_bar = nullptr;
    QLabel *fullscreen_exercise_label = nullptr;
    QSplitter *main_work_splitter = nullptr;
    QWidget *left_work_area = nullptr;
    QWidget *typing_action_column = nullptr;
    QPushButton *setting_panel_nav_button = nullptr;
    QRadioButton *align_justified_radio = nullptr;
    QRadioButton *align_left_radio = nullptr;
    QButtonGroup *alignment_button_group = nullptr;
    QWidget *removed_settings_spacer = nullptr;
    QPushButton *toggle_typed_text_button = nullptr;
    QPushButton *settings_panel_toggle = nullptr;
    QPushButton *btn_font_minus = nullptr;
    QPushButton *btn_font_plus = nullptr;
    QLabel *font_size_label = nullptr;
    QPushButton *add_exercise_button = nullptr;
    QVBoxLayout *center_column_layout = nullptr;
    QLabel *time_label = nullptr;
    QComboBox *time_selector = nullptr;
    QComboBox *exercise_selector = nullptr;
    QPushButton *prev_button = nullptr;
    QPushButton *next_button = nullptr;
    QLabel *timer_label = nullptr;
    TypingPaneTextEdit *reference_pane = nullptr;
    QWidget *word_count_bar = nullptr;
    QLabel *word_count_label = nullptr;
    TypingPaneTextEdit *typing_pane = nullptr;
    QPushButton *reset_button = nullptr;
    QPushButton *pause_button = nullptr;
    QPushButton *submit_button = nullptr;
    QWidget *right_side_panel = nullptr;
    QVBoxLayout *right_side_layout = nullptr;
    QWidget *mode_selection_panel = nullptr;
    QLabel *mode_selection_title = nullptr;
    QScrollArea *settings_panel = nullptr;
    QPushButton *fullscreen_toggle_button = nullptr;
    QPushButton *printout_mode_btn = nullptr;
    QFrame *online_profile_panel = nullptr;
    QLabel *sidebar_student_name = nullptr;
    QLabel *sidebar_rank_line = nullptr;
    QPushButton *go_exam_button = nullptr;
    QPushButton *exit_exam_button = nullptr;

    // Typing controls.
    QGroupBox *backspace_options_group = nullptr;
    QGroupBox *highlight_options_group = nullptr;
    QGroupBox *scrollbar_options_group = nullptr;
    QGroupBox *word_limit_group = nullptr;
    QRadioButton *backspace_full_radio = nullptr;
    QRadioButton *backspace_one_word_radio = nullptr;
    QRadioButton *backspace_deactivate_radio = nullptr;
    QButtonGroup *backspace_button_group = nullptr;
    QRadioButton *highlight_word_radio = nullptr;
    QRadioButton *highlight_word_error_radio = nullptr;
    QRadioButton *highlight_letter_radio = nullptr;
    QRadioButton *highlight_none_radio = nullptr;
    QButtonGroup *highlight_button_group = nullptr;
    QCheckBox *show_scrollbar_check = nullptr;
    QCheckBox *auto_scroll_check = nullptr;
    QCheckBox *apply_word_limit_check = nullptr;
    QSpinBox *max_words_spin = nullptr;
    QWidget *alt_keys_row = nullptr;
    PillToggleSwitch *alt_keys_switch = nullptr;
    QLabel *alt_keys_note = nullptr; // "applies from the next test", under the switch
};
