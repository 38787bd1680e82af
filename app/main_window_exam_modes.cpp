// Exam-settings mode and custom settings, the rule sets of offline exams and
// online live tests, and the offline settings kept aside while online.
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "app/typing_test_timer_controller.h"
#include "engine/text/evaluation_language.h"
#include "online/exam_details_widget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Blocks the signals of a set of objects and gives each its previous state
// back when it goes out of scope, also on an exception.
class SignalBlockScope
{
public:
    // Null entries are skipped, so optional controls can be passed unchecked. blockSignals()
    // returns the earlier state, which is kept so that an inner scope does not unblock what an
    // outer one still holds.
    explicit SignalBlockScope(std::initializer_list<QObject *> objects)
    {
        for (QObject *object : objects) {
            if (object)
                m_blocked.append({object, object->blockSignals(true)});
        }
    }
    ~SignalBlockScope()
    {
        for (const auto &entry : m_blocked)
            entry.first->blockSignals(entry.second);
    }

private:
    // Restored in the order listed, so an object may be listed only once: a second entry would
    // have recorded true and would be written back last, leaving it blocked.
    QVector<QPair<QObject *, bool>> m_blocked;
};

// Sets a flag for a scope and gives it its previous value back at the end,
// so that rules applied while the preferences load do not lift the load's
// own suppression of saving.
class FlagScope
{
public:
    // The old value is read in the initializer list, before the body sets the flag, so nested
    // scopes unwind to the outermost value.
    explicit FlagScope(bool &flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_previous; }

private:
    bool &m_flag;
    bool m_previous;
};

} // namespace

int MainWindow::exam_word_limit_for_language(const QString &language)
{
    return language_is_hindi(language) ? 400 : 500;
}

// The name is compared exactly, case included, after trimming. Any other name, the empty one too,
// gives 10 minutes.
int MainWindow::online_live_exam_duration_minutes(const QString &exam)
{
    return exam.trimmed() == QLatin1String("SSC CGL") ? 15 : 10;
}

// Sets what both rule sets share, then calls applyRule for the one control in which they differ.
// With a required control missing it changes nothing at all, rather than applying half a rule set.
void MainWindow::apply_exam_rule_set(QWidget *ruleControl, const std::function<void()> &applyRule)
{
    if (!backspace_one_word_radio || !highlight_none_radio || !show_scrollbar_check ||
        !apply_word_limit_check || !ruleControl)
        return;
    // Tells on_panel_setting_user_changed() that these changes are not the student's, so that
    // applying the rules does not switch the mode off again.
    FlagScope applying(applying_exam_rules);
    FlagScope suppress(suppress_preference_save);
    {
        SignalBlockScope block({backspace_full_radio, backspace_one_word_radio, backspace_deactivate_radio,
                                highlight_word_radio, highlight_word_error_radio, highlight_letter_radio,
                                highlight_none_radio, highlight_button_group, show_scrollbar_check,
                                apply_word_limit_check, ruleControl});
        backspace_one_word_radio->setChecked(true);
        // No toggled handler runs while the signals are blocked, so the mode is set by hand here,
        // and the scrollbar is updated by hand after the rule.
        backspace_mode = QStringLiteral("one_word");
        set_highlight_mode_from_key(QStringLiteral("none"));
        show_scrollbar_check->setChecked(true);
        apply_word_limit_check->setChecked(false);
        applyRule();
        apply_scrollbar_visibility();
    }
    highlight_full_rebuild_pending = true;
    flush_typing_metrics_now();
}

// The spin box is passed as the rule control so that its signals are blocked while the lambda sets
// it. The null check on that argument also covers the lambda.
void MainWindow::apply_exam_settings_rules(int wordLimit)
{
    // Auto Scroll stays as the user set it.
    apply_exam_rule_set(max_words_spin, [this, wordLimit] { max_words_spin->setValue(wordLimit); });
}

void MainWindow::apply_online_live_exam_rules()
{
    // The word limit stays as the user set it.
    apply_exam_rule_set(auto_scroll_check, [this] { auto_scroll_check->setChecked(false); });
}

void MainWindow::apply_online_live_exam_time_rules()
{
    if (!online_live_module_active)
        return;
    const QString exam = exam_details ? exam_details->selectedOnlineExam().trimmed() : QString();
    // "SSC CGL" gives 15 * 60 = 900 seconds. Without the details widget the name is empty and the
    // result is 10 * 60 = 600.
    const int seconds = online_live_exam_duration_minutes(exam) * 60;
    test_duration_seconds = seconds;
    // A countdown under way keeps the time it has left; otherwise it starts from the new length.
    if (!testRunning())
        remaining_seconds = seconds;
    refresh_timer_display();
}

void MainWindow::on_exam_settings_mode_changed(bool enabled)
{
    if (exam_details && exam_details->isOnlineExamMode())
        return;
    exam_mode_enabled = enabled;
    if (enabled) {
        const QString language = exam_details ? exam_details->selectedLanguage() : session_language;
        apply_exam_settings_rules(exam_word_limit_for_language(language));
    } else {
        restore_custom_settings_from_storage();
    }
    // Both branches set the controls with saving suppressed, so the outcome is written once, here.
    save_typing_ui_preferences();
}

void MainWindow::restore_custom_settings_from_storage()
{
    TypingUiPreferences record = typing_ui_preferences_load();
    // Cleared in the loaded record before it is applied, since the record may have been saved with
    // the mode on and only its custom settings are wanted.
    record.exam_settings_mode = false;
    suppress_preference_save = true;
    apply_typing_ui_preferences_to_widgets(record);
    suppress_preference_save = false;
    exam_mode_enabled = false;
}

void MainWindow::on_panel_setting_user_changed()
{
    // With the mode off there is nothing to leave, so of several changes in a row only the first
    // one gets past this point.
    if (!exam_mode_enabled || applying_exam_rules)
        return;
    exam_mode_enabled = false;
    if (exam_details)
        exam_details->setExamSettingsMode(false);
    save_typing_ui_preferences();
}

void MainWindow::wire_exam_settings_auto_switch_handlers()
{
    // buttonClicked comes from the student's clicks only. The toggled and valueChanged signals
    // used below also fire when code sets a control, which is why the rules block signals and
    // raise applying_exam_rules.
    if (highlight_button_group)
        connect(highlight_button_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
                [this](QAbstractButton *) { on_panel_setting_user_changed(); });
    for (QRadioButton *radio : {backspace_full_radio, backspace_one_word_radio, backspace_deactivate_radio}) {
        if (radio)
            connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
                // Changing from one radio button to another toggles both. Taking only the one that
                // became checked makes it one call per change.
                if (checked)
                    on_panel_setting_user_changed();
            });
    }
    for (QCheckBox *check : {show_scrollbar_check, auto_scroll_check, apply_word_limit_check}) {
        if (check)
            connect(check, &QCheckBox::toggled, this, [this](bool) { on_panel_setting_user_changed(); });
    }
    if (max_words_spin)
        connect(max_words_spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                [this](int) { on_panel_setting_user_changed(); });
}

void MainWindow::on_exam_details_language_changed(QString language)
{
    if (!exam_mode_enabled || !max_words_spin)
        return;
    // Without the flag and the block, the new word limit would count as a change by the student
    // and end exam settings mode. Only the limit depends on the language, so the other rules are
    // left alone.
    FlagScope applying(applying_exam_rules);
    FlagScope suppress(suppress_preference_save);
    SignalBlockScope block({max_words_spin});
    max_words_spin->setValue(exam_word_limit_for_language(language));
}

// Needs the details widget and all four groups, or it neither embeds nor connects anything. Call
// it once: a second call would connect every handler again, and each signal would then be handled
// twice.
void MainWindow::attach_typing_settings_to_exam_details()
{
    if (!exam_details || !backspace_options_group || !highlight_options_group || !scrollbar_options_group ||
        !word_limit_group)
        return;
    exam_details->embedSettingsPanels(backspace_options_group, highlight_options_group,
                                      scrollbar_options_group, word_limit_group);
    connect(exam_details, &ExamDetailsWidget::examSettingsModeChanged, this,
            &MainWindow::on_exam_settings_mode_changed);
    connect(exam_details, &ExamDetailsWidget::languageSelectionChanged, this,
            &MainWindow::on_exam_details_language_changed);
    wire_exam_settings_auto_switch_handlers();
}

void MainWindow::snapshot_offline_typing_session_for_online()
{
    // Once online, the widgets may hold the live test's rules, and a snapshot would replace the
    // offline settings with them. It has to be taken before online_live_module_active is set.
    if (online_live_module_active)
        return;
    offline_preferences_snapshot = collect_typing_ui_preferences_from_widgets();
    offline_snapshot_valid = true;
}

void MainWindow::restore_offline_typing_session_after_online()
{
    if (!offline_snapshot_valid)
        return;
    const TypingUiPreferences snapshot = offline_preferences_snapshot;
    // Marked as used before it is applied, so one snapshot is restored at most once.
    offline_snapshot_valid = false;
    suppress_preference_save = true;
    apply_typing_ui_preferences_to_widgets(snapshot);
    const QString id = snapshot.exercise_id;
    if (exercise_selector && exercise_selector->count() > 0)
        restore_exercise_selection_by_id(id);
    // Kept even when the selector has no row for it; run_exercise_body_load() decides later what
    // to do with an id the catalog does not know.
    if (!id.isEmpty())
        current_exercise_id = id;
    update_fullscreen_exercise_caption();
    // Lifted before the load is asked for: a load that ends with saving suppressed is taken for
    // the first one of start-up.
    suppress_preference_save = false;
    if (!id.isEmpty())
        display_current_exercise();
}
