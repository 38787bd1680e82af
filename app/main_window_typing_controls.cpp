// The controls the typing session reads directly: time, backspace,
// highlight, scroll bars, word limit and the Alt-key switch, and their
// binding to the saved typing preferences.
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "app/typing_test_timer_controller.h"
#include "foundation/typing_ui_preferences.h"
#include "foundation/ui/pill_toggle_switch.h"
#include "online/exam_details_widget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

namespace {

// Reads a duration from the selector's text, either a bare number or an item label, ignoring case
// and outer spaces. "12" and "12 minutes" both give 12; an empty text, "0", "12 Min" and numbers
// above kLongestTestMinutes give no value. Callers take no value to mean that the present duration
// stays.
std::optional<int> parse_time_selector_minutes(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // A text that is a number is settled here, in range or not; only other texts go on to the
    // label pattern.
    const int whole = text.toInt(&ok, 10);
    if (ok)
        return whole >= 1 && whole <= kLongestTestMinutes ? std::optional<int>(whole) : std::nullopt;
    static const QRegularExpression kLabel(QStringLiteral("^([1-9]\\d{0,4})\\s+Minutes?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kLabel.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern allows at most five digits, so the conversion cannot overflow, but the value may
    // still exceed kLongestTestMinutes.
    const int minutes = match.captured(1).toInt(&ok, 10);
    if (!ok || minutes < 1 || minutes > kLongestTestMinutes)
        return std::nullopt;
    return minutes;
}

// Whole minutes as the student types them, 1 to kLongestTestMinutes, or an item label
// ("12 Minutes") kept whole or still being typed; anything else is refused
// key by key.
class TimeMinutesInputValidator : public QValidator
{
public:
    // The inner validator handles bare numbers; validate() deals with labels before it turns to
    // this one.
    explicit TimeMinutesInputValidator(QObject *parent) : QValidator(parent), minutes(1, kLongestTestMinutes)
    {
        // Digits only: a group separator would pass the check but not the parse.
        QLocale digits = QLocale::c();
        digits.setNumberOptions(QLocale::RejectGroupSeparator);
        minutes.setLocale(digits);
    }

    // Tries the forms from strictest to loosest. "12 Minutes" is a full label and acceptable if 12
    // is in range, "12 Min" is a label on its way and intermediate, and "12" goes to the number
    // check. A full label out of range is refused at once, because no further letter could mend
    // it. The student's text itself is not changed, only a trimmed copy is examined.
    State validate(QString &input, int &) const override
    {
        static const QRegularExpression kFullLabel(QStringLiteral("^([1-9]\\d{0,4})\\s+Minutes?$"),
                                                   QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression kPartialLabel(QStringLiteral("^([1-9]\\d{0,4})(\\s+M.*)?$"),
                                                      QRegularExpression::CaseInsensitiveOption);
        QString text = input.trimmed();
        // Intermediate rather than invalid, or the student could not empty the field to type
        // another number.
        if (text.isEmpty())
            return Intermediate;
        if (kFullLabel.match(text).hasMatch())
            return parse_time_selector_minutes(text) ? Acceptable : Invalid;
        // The partial pattern also matches bare digits, since its letter part is optional. The
        // test on the last character sends those to the number check, which would otherwise never
        // limit them.
        if (kPartialLabel.match(text).hasMatch() && !text.at(text.size() - 1).isDigit())
            return Intermediate;
        // A throwaway position, so the check on the trimmed copy cannot move the editor's cursor.
        int position = 0;
        return minutes.validate(text, position);
    }

private:
    QIntValidator minutes;
};

QString time_combo_label_from_minutes(int minutes)
{
    return minutes == 1 ? QStringLiteral("1 Minute") : QStringLiteral("%1 Minutes").arg(minutes);
}

// Turns a stored time preset into the text for the selector. "5_minutes" gives "5 Minutes"; keys
// that are unknown or outside 2 to 15 fall back to "1 Minute". A custom time becomes a bare
// number, rounded to the nearest minute and never below 1: 89 seconds gives "1", 90 gives "2" and
// 1200 gives "20". parse_time_selector_minutes() reads both forms back.
QString combo_label_from_time_preset_key(const QString &key, int customSeconds)
{
    if (key == QLatin1String("custom"))
        return QString::number(customSeconds < 90 ? 1 : (customSeconds + 30) / 60);
    if (key == QLatin1String("1_minute"))
        return time_combo_label_from_minutes(1);
    if (key.endsWith(QLatin1String("_minutes"))) {
        bool ok = false;
        // The suffix "_minutes" is 8 characters long, so "12_minutes" leaves "12".
        const int minutes = key.left(key.size() - 8).toInt(&ok, 10);
        if (ok && minutes >= 2 && minutes <= 15)
            return time_combo_label_from_minutes(minutes);
    }
    return time_combo_label_from_minutes(1);
}

// The parent owns the button; the group only makes the choice exclusive and reports clicks.
QRadioButton *add_radio(const QString &caption, QVBoxLayout *layout, QButtonGroup *group, QWidget *parent)
{
    auto *radio = new QRadioButton(caption, parent);
    layout->addWidget(radio);
    group->addButton(radio);
    return radio;
}

} // namespace

// Builds the three backspace choices and ties each to the key that is stored in the preferences.
// One Word is checked before the handlers are connected, so building the group neither calls
// set_backspace_mode() nor saves anything.
QGroupBox *MainWindow::build_backspace_options_group(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Backspace Options"), parent);
    group->setObjectName(QStringLiteral("backspaceOptionsGroup"));
    auto *layout = new QVBoxLayout(group);
    backspace_button_group = new QButtonGroup(group);
    backspace_button_group->setExclusive(true);
    backspace_full_radio = add_radio(QStringLiteral("Full"), layout, backspace_button_group, group);
    backspace_one_word_radio = add_radio(QStringLiteral("One Word"), layout, backspace_button_group, group);
    backspace_deactivate_radio =
        add_radio(QStringLiteral("Deactivate"), layout, backspace_button_group, group);
    backspace_one_word_radio->setChecked(true);
    const QList<QPair<QRadioButton *, QString>> keys = {
        {backspace_full_radio, QStringLiteral("full")},
        {backspace_one_word_radio, QStringLiteral("one_word")},
        {backspace_deactivate_radio, QStringLiteral("deactivate")}};
    for (const auto &entry : keys) {
        const QString key = entry.second;
        // A change of choice toggles two buttons, the one left and the one taken. Only the one now
        // checked may set the mode.
        connect(entry.first, &QRadioButton::toggled, this, [this, key](bool checked) {
            if (checked)
                set_backspace_mode(key);
        });
    }
    return group;
}

// Builds the four highlight choices, which current_highlight_mode_key() later reads straight from
// the buttons. The handler listens to clicks rather than toggles, so choosing a mode in code, as
// set_highlight_mode_from_key() does, causes no rebuild here.
QGroupBox *MainWindow::build_highlight_options_group(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Highlight Options"), parent);
    group->setObjectName(QStringLiteral("highlightOptionsGroup"));
    auto *layout = new QVBoxLayout(group);
    highlight_button_group = new QButtonGroup(group);
    highlight_button_group->setExclusive(true);
    highlight_word_radio = add_radio(QStringLiteral("Word"), layout, highlight_button_group, group);
    highlight_word_error_radio =
        add_radio(QStringLiteral("Word+Error"), layout, highlight_button_group, group);
    highlight_letter_radio = add_radio(QStringLiteral("Letter"), layout, highlight_button_group, group);
    highlight_none_radio = add_radio(QStringLiteral("No Highlight"), layout, highlight_button_group, group);
    highlight_none_radio->setChecked(true);
    connect(highlight_button_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            [this](QAbstractButton *) {
                // Set before the flush, so that the flush already finds the request for a full
                // rebuild.
                highlight_full_rebuild_pending = true;
                flush_typing_metrics_now();
            });
    return group;
}

// Show Scrollbar starts checked, and is set before its handler exists, so nothing is applied while
// the group is being built. Auto Scroll has no handler here; a change to it is only saved, through
// wire_typing_ui_preference_save_handlers().
QGroupBox *MainWindow::build_scrollbar_options_group(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Scrollbar Options"), parent);
    group->setObjectName(QStringLiteral("leftSidebarScrollOptions"));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(8, 12, 8, 8);
    layout->setSpacing(6);
    show_scrollbar_check = new QCheckBox(QStringLiteral("Show Scrollbar"), group);
    show_scrollbar_check->setChecked(true);
    auto_scroll_check = new QCheckBox(QStringLiteral("Auto Scroll"), group);
    layout->addWidget(show_scrollbar_check);
    layout->addWidget(auto_scroll_check);
    connect(show_scrollbar_check, &QCheckBox::toggled, this, [this](bool) { apply_scrollbar_visibility(); });
    return group;
}

// Lets the student cap the passage at 50 to 2000 words. A change to either control displays the
// exercise again. The range and the starting value of 500 are set before the handlers are
// connected, so that building the group does not trigger a display.
QGroupBox *MainWindow::build_word_limit_group(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Word Limit"), parent);
    group->setObjectName(QStringLiteral("leftSidebarWordLimit"));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(8, 12, 8, 8);
    layout->setSpacing(6);
    apply_word_limit_check = new QCheckBox(QStringLiteral("Apply Word Limit"), group);
    layout->addWidget(apply_word_limit_check);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Max words:"), group));
    max_words_spin = new QSpinBox(group);
    max_words_spin->setRange(50, 2000);
    max_words_spin->setValue(500);
    row->addWidget(max_words_spin);
    layout->addLayout(row);
    connect(apply_word_limit_check, &QCheckBox::toggled, this, [this](bool) { display_current_exercise(); });
    connect(max_words_spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int) { display_current_exercise(); });
    return group;
}

QWidget *MainWindow::build_mode_selection_group(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("sidebarModeSelectionPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    auto *layout = new QVBoxLayout(panel);
    mode_selection_layout = layout;
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(6);
    mode_selection_title = new QLabel(QStringLiteral("Mode Selection"), panel);
    mode_selection_title->setObjectName(QStringLiteral("sidebarModeSelectionTitle"));
    mode_selection_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mode_selection_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(mode_selection_title);
    fullscreen_toggle_button = new QPushButton(QStringLiteral("Full Screen"), panel);
    fullscreen_toggle_button->setObjectName(QStringLiteral("fullscreenToggleButton"));
    fullscreen_toggle_button->setMinimumHeight(31);
    connect(fullscreen_toggle_button, &QPushButton::clicked, this, &MainWindow::on_fullscreen_toggle_clicked);
    printout_mode_btn = new QPushButton(QStringLiteral("🖨️ Go Printout Mode"), panel);
    printout_mode_btn->setObjectName(QStringLiteral("printoutModeButton"));
    connect(printout_mode_btn, &QPushButton::clicked, this, &MainWindow::toggle_printout_mode);
    for (QPushButton *button : {fullscreen_toggle_button, printout_mode_btn}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // One fixed size for both buttons, whatever the length of their captions.
        button->setFixedSize(148, 31);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    return panel;
}

// Builds the settings column. The backspace and highlight groups must exist already, since they
// are moved in here, and so must right_side_panel, the area's parent. Both scroll bars are off and
// the width is capped at 184, so the content has to fit that column.
QScrollArea *MainWindow::build_settings_panel()
{
    auto *area = new QScrollArea(right_side_panel);
    area->setObjectName(QStringLiteral("settings_panel"));
    area->setAttribute(Qt::WA_StyledBackground, true);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setMinimumWidth(0);
    area->setMaximumWidth(184);
    area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    area->viewport()->setAutoFillBackground(false);

    auto *content = new QWidget(area);
    content->setObjectName(QStringLiteral("settingsPanelContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(20);

    // The backspace and highlight groups stand here until the exam details
    // page hosts them.
    auto *spacer = new QWidget(content);
    spacer->setObjectName(QStringLiteral("rightSidebarRemovedSettingsSpacer"));
    auto *spacerLayout = new QVBoxLayout(spacer);
    spacerLayout->setContentsMargins(0, 0, 0, 0);
    spacerLayout->setSpacing(20);
    // Changing the parent hides a widget, which is why both groups are shown explicitly further
    // down.
    backspace_options_group->setParent(spacer);
    highlight_options_group->setParent(spacer);
    spacerLayout->addWidget(backspace_options_group);
    spacerLayout->addWidget(highlight_options_group);
    backspace_options_group->show();
    highlight_options_group->show();
    // Room for both groups plus the 20 pixels of layout spacing between them: hints of 110 and 140
    // give 270. Being fixed, the height does not follow later changes of the groups.
    spacer->setFixedHeight(backspace_options_group->sizeHint().height() +
                           highlight_options_group->sizeHint().height() + 20);
    layout->addWidget(spacer);

    alt_keys_row = new QWidget(content);
    alt_keys_row->setObjectName(QStringLiteral("altKeysRow"));
    auto *altLayout = new QVBoxLayout(alt_keys_row);
    altLayout->setContentsMargins(0, 6, 0, 0);
    altLayout->setSpacing(6);
    alt_keys_switch = new PillToggleSwitch(alt_keys_row);
    alt_keys_switch->setObjectName(QStringLiteral("altKeysSwitch"));
    altLayout->addWidget(alt_keys_switch, 0, Qt::AlignHCenter);
    // Said under the switch, in the settings column, where it covers no text.
    alt_keys_note = new QLabel(QStringLiteral("Alt Keys: applies from the next test."), alt_keys_row);
    alt_keys_note->setObjectName(QStringLiteral("altKeysNote"));
    alt_keys_note->setWordWrap(true);
    alt_keys_note->setAlignment(Qt::AlignCenter);
    alt_keys_note->setStyleSheet(
        QStringLiteral("QLabel#altKeysNote { color: #92400E; background: #FFFBEB; "
                       "border: 1px solid #FCD34D; border-radius: 4px; padding: 3px; }"));
    alt_keys_note->hide();
    altLayout->addWidget(alt_keys_note);
    connect(alt_keys_switch, &QAbstractButton::toggled, this, &MainWindow::on_alt_keys_toggle_changed);
    layout->addWidget(alt_keys_row);
    layout->addStretch(1);
    // The area takes ownership of the content and, being resizable, stretches it to its own width.
    area->setWidget(content);
    update_alt_keys_panel_visibility();
    return area;
}

// Connects the controls to saving, so that a change is stored at once. The controls must all have
// been built by now, as they are used without a null check. The backspace buttons are absent
// because set_backspace_mode() saves by itself.
void MainWindow::wire_typing_ui_preference_save_handlers()
{
    auto save = [this] { save_typing_ui_preferences(); };
    // Also fires on each change while the student types;
    // collect_typing_ui_preferences_from_widgets() copes with a text that is not a duration yet.
    connect(time_selector, &QComboBox::currentTextChanged, this, save);
    // Null when the selector is not editable, and then there is nothing to validate.
    if (QLineEdit *editor = time_selector->lineEdit()) {
        editor->setPlaceholderText(QStringLiteral("Minutes"));
        editor->setValidator(new TimeMinutesInputValidator(editor));
        // Completing inline would put the first item ("1 Minute") into an
        // editor the student has just emptied, and apply it.
        time_selector->setCompleter(nullptr);
        // When editing ends the duration is applied first, so that the record saved next can fall
        // back on the right one.
        connect(editor, &QLineEdit::editingFinished, this, [this] {
            sync_duration_from_time_selector();
            save_typing_ui_preferences();
        });
    }
    for (QCheckBox *check : {auto_scroll_check, show_scrollbar_check, apply_word_limit_check})
        connect(check, &QCheckBox::toggled, this, save);
    connect(max_words_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, save);
    connect(highlight_button_group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            save);
    connect(alt_keys_switch, &QAbstractButton::toggled, this, save);
}

// Gives the key stored for the checked button. Word is the answer when none of the other three is
// checked.
QString MainWindow::current_highlight_mode_key() const
{
    if (highlight_word_error_radio->isChecked())
        return QStringLiteral("word_error");
    if (highlight_letter_radio->isChecked())
        return QStringLiteral("letter");
    if (highlight_none_radio->isChecked())
        return QStringLiteral("none");
    return QStringLiteral("word");
}

// The reverse of current_highlight_mode_key(); a key it does not know selects Word. It only moves
// the check mark, so a caller that needs the pane highlighted anew or the choice saved must see to
// that itself.
void MainWindow::set_highlight_mode_from_key(const QString &key)
{
    if (key == QLatin1String("word_error"))
        highlight_word_error_radio->setChecked(true);
    else if (key == QLatin1String("letter"))
        highlight_letter_radio->setChecked(true);
    else if (key == QLatin1String("none"))
        highlight_none_radio->setChecked(true);
    else
        highlight_word_radio->setChecked(true);
}

// The stored string, not the radio button, is what goes into the preferences, so the two have to
// be changed together. While preferences are being loaded the mode is taken over without saving.
void MainWindow::set_backspace_mode(const QString &key)
{
    backspace_mode = key;
    if (!suppress_preference_save)
        save_typing_ui_preferences();
}

// Gives both panes the same policy. With the box checked a bar appears only when the text needs
// it. The null checks let this run before the panes or the check box exist.
void MainWindow::apply_scrollbar_visibility()
{
    const Qt::ScrollBarPolicy policy = show_scrollbar_check && show_scrollbar_check->isChecked()
                                           ? Qt::ScrollBarAsNeeded
                                           : Qt::ScrollBarAlwaysOff;
    for (QTextEdit *pane :
         {static_cast<QTextEdit *>(reference_pane), static_cast<QTextEdit *>(typing_pane)}) {
        if (pane)
            pane->setVerticalScrollBarPolicy(policy);
    }
}

// Sets the length of a test, at least one second. While a test runs, its remaining time is not
// touched, so a new length does not refill a countdown under way.
void MainWindow::apply_duration_seconds(int seconds)
{
    test_duration_seconds = qMax(1, seconds);
    if (!testRunning())
        remaining_seconds = test_duration_seconds;
    refresh_timer_display();
}

// A text that names no duration is ignored and the previous one stays in force: "12" sets 720
// seconds, while "12 Min" changes nothing.
void MainWindow::on_time_selector_changed(QString text)
{
    if (const std::optional<int> minutes = parse_time_selector_minutes(text))
        apply_duration_seconds(*minutes * 60);
}

// Applies the selector's present text, for callers that cannot count on a change signal, such as a
// reset or a load with signals blocked.
void MainWindow::sync_duration_from_time_selector()
{
    if (time_selector)
        on_time_selector_changed(time_selector->currentText());
}

// Builds the record to save from the controls and members, starting from the defaults so that a
// field not set below still has a value. Times are stored in whole minutes: 1 becomes "1_minute",
// 12 becomes "12_minutes" with 720 seconds, and 20 becomes "custom" with 1200.
// combo_label_from_time_preset_key() must understand the same keys and the same limit of 15.
TypingUiPreferences MainWindow::collect_typing_ui_preferences_from_widgets() const
{
    TypingUiPreferences prefs = typing_ui_preferences_defaults();
    // A text being edited that names no duration yet stores the one in
    // force, so that the student's own duration is never replaced unseen.
    const int minutes = parse_time_selector_minutes(time_selector->currentText())
                            .value_or(qMax(1, test_duration_seconds / 60));
    if (minutes == 1) {
        prefs.time_preset = QStringLiteral("1_minute");
        prefs.time_custom_seconds = 60;
    } else if (minutes <= 15) {
        prefs.time_preset = QStringLiteral("%1_minutes").arg(minutes);
        prefs.time_custom_seconds = minutes * 60;
    } else {
        prefs.time_preset = QStringLiteral("custom");
        prefs.time_custom_seconds = minutes * 60;
    }
    prefs.backspace_mode = backspace_mode;
    prefs.highlight_mode = current_highlight_mode_key();
    prefs.auto_scroll = auto_scroll_check->isChecked();
    prefs.show_scrollbar = show_scrollbar_check->isChecked();
    prefs.apply_word_limit = apply_word_limit_check->isChecked();
    prefs.word_limit_max = max_words_spin->value();
    prefs.font_size = pane_font_size;
    // An id held in unlisted_last_exercise_id takes precedence over the current exercise, so it
    // survives a save.
    prefs.exercise_id = unlisted_last_exercise_id.isEmpty() ? current_exercise_id : unlisted_last_exercise_id;
    prefs.alt_keys_enabled = alt_keys_switch && alt_keys_switch->isChecked();
    prefs.exam_settings_mode = exam_mode_enabled;
    return prefs;
}

// Puts a record into the controls and carries out its effects. It returns false before changing
// anything if a needed widget is missing or the record is invalid. Signals are blocked throughout,
// so that no half-applied state is saved and no handler runs per control; the effects those
// handlers would have are therefore called by hand below.
bool MainWindow::apply_typing_ui_preferences_to_widgets(const TypingUiPreferences &prefs)
{
    if (!time_selector || !reference_pane || !typing_pane || !timer_label || !alt_keys_switch)
        return false;
    if (!typing_ui_preferences_is_valid(prefs))
        return false;
    QList<QObject *> blocked = {time_selector,
                                auto_scroll_check,
                                show_scrollbar_check,
                                apply_word_limit_check,
                                max_words_spin,
                                backspace_full_radio,
                                backspace_one_word_radio,
                                backspace_deactivate_radio,
                                highlight_word_radio,
                                highlight_word_error_radio,
                                highlight_letter_radio,
                                highlight_none_radio,
                                highlight_button_group,
                                alt_keys_switch};
    // The earlier blocking state is remembered for each object, so that one already blocked by a
    // caller stays blocked at the end.
    QList<bool> previous;
    for (QObject *object : blocked)
        previous.append(object->blockSignals(true));

    const QString label = combo_label_from_time_preset_key(prefs.time_preset, prefs.time_custom_seconds);
    // A preset matches one of the items if the list has it; a custom time such as "20" is normally
    // put in as free text instead.
    const int item = time_selector->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        time_selector->setCurrentIndex(item);
    else
        time_selector->setEditText(label);

    if (prefs.backspace_mode == QLatin1String("one_word"))
        backspace_one_word_radio->setChecked(true);
    else if (prefs.backspace_mode == QLatin1String("deactivate"))
        backspace_deactivate_radio->setChecked(true);
    else
        backspace_full_radio->setChecked(true);
    // Assigned directly, because the blocked radio buttons do not call set_backspace_mode().
    backspace_mode = prefs.backspace_mode;
    set_highlight_mode_from_key(prefs.highlight_mode);
    auto_scroll_check->setChecked(prefs.auto_scroll);
    show_scrollbar_check->setChecked(prefs.show_scrollbar);
    apply_word_limit_check->setChecked(prefs.apply_word_limit);
    max_words_spin->setValue(prefs.word_limit_max);
    alt_keys_switch->setChecked(prefs.alt_keys_enabled);
    update_alt_keys_panel_visibility();
    // Sizes outside 12 to 32 are pulled to the nearer end, so 8 becomes 12 and 40 becomes 32. This
    // has to precede update_fonts().
    pane_font_size = qBound(12, prefs.font_size, 32);
    update_fonts();
    // The selector's own signal was blocked, so the duration must be taken from its text here.
    sync_duration_from_time_selector();
    apply_scrollbar_visibility();
    exam_mode_enabled = prefs.exam_settings_mode;
    if (exam_details)
        exam_details->setExamSettingsMode(exam_mode_enabled);
    // Exam rules come after the student's settings, so that they override them, and while signals
    // are still blocked.
    if (exam_mode_enabled)
        apply_exam_settings_rules(
            exam_word_limit_for_language(exam_details ? exam_details->selectedLanguage() : session_language));

    // Goes by position, so previous must keep the order of blocked.
    for (int i = 0; i < blocked.size(); ++i)
        blocked[i]->blockSignals(previous[i]);
    return true;
}

// Loads the saved settings, or the defaults when there are none or they cannot be used.
// suppress_preference_save is set first, because filling the controls must not write them back,
// and it is still set on return: saving stays off until the flag is cleared.
void MainWindow::load_typing_ui_preferences()
{
    suppress_preference_save = true;
    pending_exercise_id.clear();
    if (typing_ui_preferences_has_saved_data()) {
        const TypingUiPreferences record = typing_ui_preferences_load();
        if (typing_ui_preferences_is_valid(record)) {
            // Recorded before the settings are applied, and dropped again below if that fails, so
            // no exercise from a rejected record stays pending.
            pending_exercise_id = record.exercise_id;
            if (!apply_typing_ui_preferences_to_widgets(record)) {
                typing_ui_preferences_reset_persisted_store();
                pending_exercise_id.clear();
                apply_typing_ui_preferences_to_widgets(typing_ui_preferences_defaults());
            }
        } else {
            typing_ui_preferences_reset_persisted_store();
            apply_typing_ui_preferences_to_widgets(typing_ui_preferences_defaults());
        }
    } else {
        // A preferences file that cannot be read is moved aside (".corrupt.bak")
        // rather than left for the next save to overwrite.
        if (!keyloom_is_portable_deployment() && QFileInfo::exists(typing_ui_preferences_settings_path()))
            typing_ui_preferences_reset_persisted_store();
        apply_typing_ui_preferences_to_widgets(typing_ui_preferences_defaults());
    }
}

// Writes nothing while settings are being loaded, during an online live test or in a portable
// deployment. The handlers can therefore call it freely without checking these cases themselves.
void MainWindow::save_typing_ui_preferences()
{
    if (suppress_preference_save || online_live_module_active || keyloom_is_portable_deployment())
        return;
    TypingUiPreferences record;
    // In exam mode the stored record is read back and only its mode flag is changed, so turning
    // exam mode off can still find the student's own choices.
    if (exam_mode_enabled) {
        // The controls show exam rules; the student's own settings stay as saved.
        record = typing_ui_preferences_load();
        record.exam_settings_mode = true;
    } else {
        record = collect_typing_ui_preferences_from_widgets();
        record.exam_settings_mode = false;
    }
    typing_ui_preferences_save(record);
}
