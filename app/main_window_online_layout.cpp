// The typing page's layout in the online live-test module: no exercise
// navigation, the countdown at the top of the right column and the student's
// profile under it; leaving the module puts the countdown back at the end of
// the middle row.
#include "app/main_window.h"

#include "online/online_profile_store.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Null widgets are skipped, so callers can pass members without checking each one.
void set_shown_and_enabled(QWidget *widget, bool on)
{
    if (!widget)
        return;
    widget->setVisible(on);
    widget->setEnabled(on);
}

// Leaves the enabled state as it is, unlike set_shown_and_enabled.
void set_shown(QWidget *widget, bool on)
{
    if (widget)
        widget->setVisible(on);
}

// The fixed spacings at the end of a row; a stretch stays.
void drop_trailing_fixed_spacings(QBoxLayout *layout)
{
    while (layout->count() > 0) {
        QLayoutItem *last = layout->itemAt(layout->count() - 1);
        QSpacerItem *spacer = last->spacerItem();
        // Stops at the first item from the end that is a widget, a nested layout or a horizontally
        // expanding spacer. A row of stretch, button, 8, 8 loses both 8s and keeps the button and
        // the stretch.
        if (!spacer || (spacer->expandingDirections() & Qt::Horizontal))
            return;
        // takeAt hands ownership to the caller, so the item is deleted here. The count falls by
        // one each turn, which ends the loop on an empty row.
        delete layout->takeAt(layout->count() - 1);
    }
}

} // namespace

// Works from online_live_module_active alone, so callers must set the flag before they call this.
// It can be called repeatedly: the column layout below moves widgets only when the mode has
// changed.
void MainWindow::update_online_live_exercise_navigation_ui()
{
    const bool offline = !online_live_module_active;
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it.
    for (QWidget *widget : {static_cast<QWidget *>(exercise_selector), static_cast<QWidget *>(prev_button),
                            static_cast<QWidget *>(next_button), static_cast<QWidget *>(time_selector)})
        set_shown_and_enabled(widget, offline);
    for (QWidget *widget :
         {static_cast<QWidget *>(time_label), static_cast<QWidget *>(add_exercise_button),
          static_cast<QWidget *>(fullscreen_toggle_button), static_cast<QWidget *>(printout_mode_btn),
          static_cast<QWidget *>(mode_selection_title)})
        set_shown(widget, offline);
    // These two buttons are hidden in both modes.
    set_shown(go_exam_button, false);
    set_shown(exit_exam_button, false);
    apply_online_live_typing_right_column_layout();
    apply_online_live_right_column_visual_fixup(online_live_module_active);
}

// Moves the one countdown label between the middle row and the right column.
// online_right_column_applied records which arrangement is in place, and it is compared with the
// module flag to see whether there is anything to move.
void MainWindow::apply_online_live_typing_right_column_layout()
{
    if (!right_side_layout || !timer_label || !mid_row_trail_layout || !mid_controls_row)
        return;
    const bool online = online_live_module_active;
    // The arrangement already fits, so only the profile text is brought up to date.
    if (online == online_right_column_applied) {
        if (online)
            refresh_online_live_typing_profile_display();
        return;
    }
    // In fullscreen the top bar holds the countdown; leaving fullscreen
    // applies the layout (exit_fullscreen_mode).
    if (fullscreen_mode_active)
        return;
    // Set only after the fullscreen return above, so a change asked for in fullscreen still counts
    // as outstanding at the next call.
    online_right_column_applied = online;

    // The label is taken out of both layouts, whichever holds it; removeWidget does nothing for a
    // widget the layout does not contain.
    mid_row_trail_layout->removeWidget(timer_label);
    right_side_layout->removeWidget(timer_label);
    if (online_profile_panel)
        right_side_layout->removeWidget(online_profile_panel);

    if (online) {
        // Changing the parent hides a widget in Qt, hence the show() calls once the label and the
        // panel are in the layout. Positions 0 and 1 keep the countdown above the profile.
        timer_label->setParent(right_side_panel);
        timer_label->setAlignment(Qt::AlignCenter);
        right_side_layout->insertWidget(0, timer_label, 0, Qt::AlignTop | Qt::AlignHCenter);
        timer_label->show();
        if (online_profile_panel) {
            online_profile_panel->setParent(right_side_panel);
            right_side_layout->insertWidget(1, online_profile_panel, 0, Qt::AlignTop);
            online_profile_panel->show();
        }
        refresh_online_live_typing_profile_display();
        // The countdown has a new parent by now, so hiding the row does not hide it too.
        mid_controls_row->hide();
        return;
    }

    if (online_profile_panel)
        online_profile_panel->hide();
    // The row ends with one spacing and the countdown, as it was built.
    drop_trailing_fixed_spacings(mid_row_trail_layout);
    // removeWidget took out only the countdown and left the spacing before it, which is why the
    // end of the row is cleared before this call.
    append_countdown_to_middle_row();
    mid_controls_row->show();
}

void MainWindow::refresh_online_live_typing_profile_display()
{
    if (!sidebar_student_name || !sidebar_rank_line)
        return;
    sidebar_student_name->setText(QStringLiteral("Name: %1").arg(onlineResolveDisplayProfileName()));
    OnlineStudentProfile profile;
    // The profile is read only if loading succeeded. A roll number made of spaces counts as
    // missing and falls through to the dashboard's value.
    if (onlineProfileLoad(&profile) && !profile.roll_number.trimmed().isEmpty()) {
        sidebar_rank_line->setText(QStringLiteral("Roll No: %1").arg(profile.roll_number));
        return;
    }
    const QString roll = onlineResolveDashboardRollNumber();
    sidebar_rank_line->setText(roll == QLatin1String("Unassigned") ? QStringLiteral("Roll No: Unassigned")
                                                                   : QStringLiteral("Roll No: %1").arg(roll));
}

void MainWindow::apply_online_live_right_column_visual_fixup(bool online)
{
    if (!right_side_panel)
        return;
    if (online) {
        // A plain QWidget needs this attribute to paint a background given by a style sheet.
        right_side_panel->setAttribute(Qt::WA_StyledBackground, true);
        // The object-name selector confines the rule to the panel itself, so its children keep
        // their own look. The empty sheet set in the offline branch removes this override.
        right_side_panel->setStyleSheet(
            QStringLiteral("QWidget#rightSidePanel { background-color: transparent; border: none; }"));
        if (online_profile_panel)
            online_profile_panel->setStyleSheet(QStringLiteral(
                "QFrame#typingOnlineLiveProfilePanel { background-color: transparent; border: none; }"));
    } else {
        right_side_panel->setStyleSheet(QString());
        if (online_profile_panel)
            online_profile_panel->setStyleSheet(QString());
    }
    if (!settings_panel)
        return;
    settings_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settings_panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settings_panel->setStyleSheet(online ? QStringLiteral("#settings_panel { background-color: transparent; "
                                                          "border: none; }")
                                         : QString());
    // The viewport is a separate widget over the scroll area and paints its own background, so it
    // is made transparent as well, in both modes.
    if (QWidget *viewport = settings_panel->viewport()) {
        viewport->setAutoFillBackground(false);
        viewport->setStyleSheet(QStringLiteral("background-color: transparent;"));
    }
}
