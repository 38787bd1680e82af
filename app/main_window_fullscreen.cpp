// Fullscreen mode of the typing page and the fades of its action buttons.
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "foundation/ui/pill_toggle_switch.h"

#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>

namespace {

// Narrower, the exercise list would show too little of a title to choose by.
constexpr int kExerciseSelectorMinWidth = 160;

// Empties a layout but keeps its controls: takeAt hands over the item, and deleting a widget item
// leaves the widget alive under its parent widget. A nested layout is an item itself, so it is
// deleted with the items inside it, and pointers to it go stale.
void empty_layout(QLayout *layout)
{
    // Later items move up after each take, so index 0 serves until takeAt returns null for an
    // empty layout.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

// Searches the layouts of the widget's current parent, so it has to run before setParent;
// afterwards the search would start at the new parent and miss the old place. A null widget or one
// without a parent is left alone.
void take_out_of_layout(QWidget *widget)
{
    if (!widget || !widget->parentWidget())
        return;
    if (QLayout *layout = widget->parentWidget()->layout())
        layout->removeWidget(widget);
    // Layouts nested in the parent's layout hold widgets too.
    for (QLayout *inner : widget->parentWidget()->findChildren<QLayout *>())
        inner->removeWidget(widget);
}

} // namespace

// Scales the margins with the screen: at 96 dpi the sides get qRound(48) - 1 = 47 and the top
// qRound(5.76) = 6, at 192 dpi 95 and 12. The lower limits of 12 and 6 keep a border at very small
// dpi values.
QMargins MainWindow::fullscreen_root_margins_for_dpi(qreal dpi)
{
    // An unknown dpi, passed as -1 by fullscreen_root_margins, gives the same margins as 96 dpi.
    if (dpi <= 0)
        return QMargins(47, 6, 47, 47);
    const int side = qMax(12, qRound(dpi * 0.5) - 1);
    const int top = qMax(6, qRound(dpi * 0.06));
    return QMargins(side, top, side, side);
}

QMargins MainWindow::fullscreen_root_margins() const
{
    // A window has no handle until its native window exists; the primary screen stands in until
    // then.
    QScreen *screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return fullscreen_root_margins_for_dpi(screen ? screen->logicalDotsPerInch() : -1);
}

// Root margins, root spacing and centre spacing set here are the ones enter_fullscreen_mode saves
// beforehand and exit_fullscreen_mode puts back. A further value of that kind changed here needs a
// saved copy as well.
void MainWindow::apply_fullscreen_root_margins()
{
    if (!root_layout)
        return;
    root_layout->setContentsMargins(fullscreen_root_margins());
    root_layout->setSpacing(8);
    if (fullscreen_top_bar_layout)
        fullscreen_top_bar_layout->setContentsMargins(0, 2, 0, 4);
    if (center_column_layout)
        center_column_layout->setSpacing(4);
}

// The same button sits in the sidebar and in the fullscreen bar, so one slot has to serve both
// directions and goes by the mode flag.
void MainWindow::on_fullscreen_toggle_clicked()
{
    if (fullscreen_mode_active)
        exit_fullscreen_mode();
    else
        enter_fullscreen_mode();
}

// Moves the page's own controls into the bar instead of making copies, so their state and
// connections come along. The way back is in the three restore_normal_... methods, which must undo
// the sizes and policies set here.
void MainWindow::populate_fullscreen_top_nav_layout()
{
    if (!fullscreen_top_bar_layout)
        return;
    // The stretches added below belong to no widget, so filling the bar again without this would
    // pile them up.
    empty_layout(fullscreen_top_bar_layout);
    fullscreen_top_bar_layout->setSpacing(6);
    // Previous and Next get no place in the bar. They stay hidden children of their old parent
    // until restore_normal_top_nav_layout shows them again.
    for (QPushButton *button : {prev_button, next_button}) {
        take_out_of_layout(button);
        button->hide();
    }
    // In the page and the sidebar these buttons have fixed widths of 140 and 148, and
    // setFixedWidth sets minimum and maximum alike, so both limits are lifted here. With the
    // Maximum policy a button then grows no wider than its text needs.
    for (QPushButton *button : {reset_button, pause_button, submit_button, fullscreen_toggle_button}) {
        button->setMinimumWidth(0);
        button->setMaximumWidth(16777215);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    // Lifts the 160 pixel minimum the exercise list has in the middle row; here both lists take
    // the width of their contents.
    for (QComboBox *combo : {exercise_selector, time_selector}) {
        combo->setMinimumWidth(0);
        combo->setMaximumWidth(16777215);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    timer_label->setSizePolicy(QSizePolicy::Minimum, timer_label->sizePolicy().verticalPolicy());
    timer_label->setAlignment(Qt::AlignCenter);
    // Changing the parent hides a widget in Qt, hence the show at the end. The removal comes first
    // because it looks for the widget under its old parent.
    auto add = [this](QWidget *w) {
        take_out_of_layout(w);
        w->setParent(fullscreen_top_bar);
        fullscreen_top_bar_layout->addWidget(w, 0, Qt::AlignVCenter);
        w->show();
    };
    add(time_label);
    add(time_selector);
    add(exercise_selector);
    // This stretch and its twin after the countdown share the spare width equally, which keeps the
    // countdown midway between the lists and the buttons.
    fullscreen_top_bar_layout->addStretch(1);
    add(timer_label);
    fullscreen_top_bar_layout->addStretch(1);
    add(reset_button);
    add(pause_button);
    add(submit_button);
    add(fullscreen_toggle_button);
    fullscreen_exercise_label->hide();
}

// Saves the page's state, moves the controls, hides the emptied containers and only then switches
// the window. A second call while fullscreen is on returns at once, so the saved values cannot be
// overwritten with fullscreen ones.
void MainWindow::enter_fullscreen_mode()
{
    if (fullscreen_mode_active || !main_work_splitter || !root_layout || !fullscreen_top_bar_layout ||
        !mid_row_layout || !right_action_layout || !action_column_layout)
        return;
    saved_splitter_state = main_work_splitter->saveState();
    saved_root_margins = root_layout->contentsMargins();
    saved_root_spacing = root_layout->spacing();
    saved_center_spacing = center_column_layout ? center_column_layout->spacing() : 6;
    saved_window_state = windowState();
    // isVisibleTo tells whether the panel would show along with the window, so the answer holds
    // even while the window itself is hidden.
    saved_right_panel_visible = right_side_panel && right_side_panel->isVisibleTo(this);
    saved_action_column_visible = typing_action_column && typing_action_column->isVisibleTo(this);
    saved_mid_row_visible = mid_controls_row && mid_controls_row->isVisibleTo(this);
    saved_settings_toggle_visible = settings_panel_toggle && settings_panel_toggle->isVisibleTo(this);

    populate_fullscreen_top_nav_layout();
    fullscreen_toggle_button->setText(QStringLiteral("Exit Full Screen"));
    for (QWidget *w : {mid_controls_row, typing_action_column, right_side_panel,
                       static_cast<QWidget *>(settings_panel_toggle)}) {
        if (w)
            w->hide();
    }
    fullscreen_top_bar->show();
    // Set before showFullScreen: place_action_buttons_for_window_width does nothing while the flag
    // is up, so a call prompted by the new width cannot pull Reset, Pause and Submit out of the
    // bar again.
    fullscreen_mode_active = true;
    showFullScreen();
    // Once shown, the window has a handle, so the margins follow the dpi of its own screen.
    apply_fullscreen_root_margins();
    center_column_layout->setStretchFactor(reference_pane, 1);
    center_column_layout->setStretchFactor(typing_pane, 1);
    typing_pane->setFocus(Qt::OtherFocusReason);
    // The buttons have moved under or away from the mouse, so hovering is judged anew.
    updateButtonOpacity(button_opacity);
}

// Rebuilds the middle row from nothing with fresh group layouts and takes the controls back from
// wherever they are. The size limits and policies of the fullscreen bar are replaced on the way.
void MainWindow::restore_normal_top_nav_layout()
{
    // Also deletes the four group layouts of an earlier call, so their member pointers must be set
    // anew before anything else uses them.
    empty_layout(mid_row_layout);
    // Two groups, side by side on one line or one above the other, and in
    // each group two parts that stand side by side or one above the other
    // in turn (fit_mid_controls_row): Time with its selector and the
    // exercise list; Previous with Next and the countdown.
    mid_row_lead_layout = new QHBoxLayout;
    mid_row_trail_layout = new QHBoxLayout;
    mid_row_time_layout = new QHBoxLayout;
    mid_row_steps_layout = new QHBoxLayout;
    for (QHBoxLayout *group :
         {mid_row_lead_layout, mid_row_trail_layout, mid_row_time_layout, mid_row_steps_layout}) {
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(mid_row_layout->spacing());
    }
    mid_row_layout->addLayout(mid_row_lead_layout);
    mid_row_layout->addLayout(mid_row_trail_layout);
    // The parent is set by hand because the time and steps groups are filled before they join the
    // row, and a layout without a parent cannot give its widgets one.
    auto add = [this](QBoxLayout *group, QWidget *w, Qt::Alignment alignment) {
        take_out_of_layout(w);
        w->setParent(mid_controls_row);
        group->addWidget(w, 0, alignment);
        w->show();
    };
    add(mid_row_time_layout, time_label, Qt::AlignVCenter);
    add(mid_row_time_layout, time_selector, Qt::AlignVCenter);
    mid_row_lead_layout->addLayout(mid_row_time_layout);
    mid_row_lead_layout->setAlignment(mid_row_time_layout, Qt::AlignLeft | Qt::AlignVCenter);
    add(mid_row_lead_layout, exercise_selector, Qt::AlignVCenter);
    mid_row_lead_layout->addStretch(1);
    // The stretch stands before the buttons and so pushes them right, while the one in the leading
    // group stands last and keeps its controls left.
    mid_row_steps_layout->addStretch(1);
    add(mid_row_steps_layout, prev_button, Qt::AlignVCenter);
    add(mid_row_steps_layout, next_button, Qt::AlignVCenter);
    mid_row_trail_layout->addLayout(mid_row_steps_layout);
    append_countdown_to_middle_row();
    prev_button->setText(QStringLiteral("Previous"));
    // 90 and 70 wide at most, or what the texts need in this platform's font.
    prev_button->setMaximumWidth(qMax(90, prev_button->sizeHint().width()));
    next_button->setText(QStringLiteral("Next"));
    next_button->setMaximumWidth(qMax(70, next_button->sizeHint().width()));
    // Only the exercise list gives way when room is short, shortening its
    // title with an ellipsis; every other control keeps its text whole.
    for (QWidget *control : {static_cast<QWidget *>(prev_button), static_cast<QWidget *>(next_button),
                             static_cast<QWidget *>(time_selector)}) {
        control->setMinimumWidth(0);
        control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    for (QComboBox *combo : {time_selector, exercise_selector}) {
        combo->setMaximumWidth(16777215);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    // With Preferred the list may shrink below the width of its contents, but the minimum stops
    // it: a list that would like 300 pixels can go down to 160.
    exercise_selector->setMinimumWidth(kExerciseSelectorMinWidth);
    exercise_selector->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    timer_label->setSizePolicy(QSizePolicy::Minimum, timer_label->sizePolicy().verticalPolicy());
    timer_label->setAlignment(Qt::AlignCenter);
    // Comes last, when all controls are in their groups with their final width limits.
    fit_mid_controls_row();
}

// Appends to mid_row_trail_layout, so the groups must exist. It does not take the countdown out of
// an old layout: restore_normal_top_nav_layout has emptied the row by then, and
// exit_fullscreen_mode the bar.
void MainWindow::append_countdown_to_middle_row()
{
    // A fixed gap before the countdown: 12 pixels wide on one line, nothing
    // when the countdown stands on a line of its own.
    mid_row_trail_layout->addItem(new QSpacerItem(12, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    timer_label->setParent(mid_controls_row);
    mid_row_trail_layout->addWidget(timer_label, 0, Qt::AlignRight | Qt::AlignVCenter);
    timer_label->show();
}

// Fills the right column whatever the window's width. For a narrow window
// place_action_buttons_for_window_width moves the buttons on, which after fullscreen happens
// through finalizeLayoutAfterWindowModeChange.
void MainWindow::restore_normal_right_action_layout()
{
    if (!right_action_layout || !typing_action_right_column)
        return;
    empty_layout(right_action_layout);
    for (QPushButton *button : {reset_button, pause_button, submit_button}) {
        take_out_of_layout(button);
        button->setParent(typing_action_right_column);
        button->setFixedWidth(140);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        right_action_layout->addWidget(button, 0, Qt::AlignHCenter);
        button->show();
    }
}

void MainWindow::place_action_buttons_for_window_width()
{
    if (fullscreen_mode_active || !action_column_layout || !right_action_layout ||
        !typing_action_right_column || !toggle_typed_text_button)
        return;
    // A narrow window leaves the centre column too little room beside two
    // button columns: Reset, Pause and Submit then stand in the left column,
    // above Hide Text, where it has height to spare.
    const bool narrow = is_narrow_window();
    QWidget *column = narrow ? typing_action_column : typing_action_right_column;
    // The three buttons move together, so the parent of Reset tells where all of them are. If the
    // column is already right, nothing is touched and repeated calls cost little.
    if (reset_button->parentWidget() != column) {
        // Each insertion pushes Hide Text down: if it was at index 2, Reset, Pause and Submit take
        // 2, 3 and 4 and Hide Text ends at 5.
        int at = action_column_layout->indexOf(toggle_typed_text_button);
        for (QPushButton *button : {reset_button, pause_button, submit_button}) {
            take_out_of_layout(button);
            button->setParent(column);
            if (narrow)
                action_column_layout->insertWidget(at++, button, 0, Qt::AlignBottom | Qt::AlignHCenter);
            else
                right_action_layout->addWidget(button, 0, Qt::AlignHCenter);
            button->show();
        }
    }
    // In a narrow window the right column has given its buttons away and would only take up room.
    typing_action_right_column->setVisible(!narrow);
}

void MainWindow::restore_normal_sidebar_mode_selection_layout()
{
    if (!mode_selection_panel || !mode_selection_layout)
        return;
    empty_layout(mode_selection_layout);
    take_out_of_layout(mode_selection_title);
    mode_selection_title->setParent(mode_selection_panel);
    mode_selection_layout->addWidget(mode_selection_title, 0, Qt::AlignLeft);
    mode_selection_title->show();
    for (QPushButton *button : {fullscreen_toggle_button, printout_mode_btn}) {
        take_out_of_layout(button);
        button->setParent(mode_selection_panel);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedWidth(148);
        mode_selection_layout->addWidget(button, 0, Qt::AlignHCenter);
        button->show();
    }
    // The exam buttons get no place in the rebuilt layout; shown, they would stay at their old
    // spot in the panel.
    go_exam_button->hide();
    exit_exam_button->hide();
}

// Undoes enter_fullscreen_mode in a fixed order: window state, controls, mode flag, saved spacing
// and visibilities, online layout, splitter. The restore methods show what they move, so the saved
// visibilities have to come after them.
void MainWindow::exit_fullscreen_mode()
{
    if (!fullscreen_mode_active || !mid_row_layout || !right_action_layout || !action_column_layout ||
        !fullscreen_top_bar_layout)
        return;
    // showNormal also drops the maximized state, so a window that was maximized before is
    // maximized again.
    showNormal();
    if (saved_window_state & Qt::WindowMaximized)
        showMaximized();
    empty_layout(fullscreen_top_bar_layout);
    restore_normal_top_nav_layout();
    restore_normal_right_action_layout();
    restore_normal_sidebar_mode_selection_layout();
    fullscreen_toggle_button->setText(QStringLiteral("Full Screen"));
    fullscreen_top_bar->hide();
    // Lowered only after the controls have left the bar, since from here on
    // place_action_buttons_for_window_width may move them.
    fullscreen_mode_active = false;
    root_layout->setContentsMargins(saved_root_margins);
    root_layout->setSpacing(saved_root_spacing);
    if (center_column_layout)
        center_column_layout->setSpacing(saved_center_spacing);
    if (typing_action_column)
        typing_action_column->setVisible(saved_action_column_visible);
    if (right_side_panel)
        right_side_panel->setVisible(saved_right_panel_visible);
    if (mid_controls_row)
        mid_controls_row->setVisible(saved_mid_row_visible);
    if (settings_panel_toggle)
        settings_panel_toggle->setVisible(saved_settings_toggle_visible);
    // The countdown is back in the middle row: the online layout takes it
    // into the right column again, and the controls the sidebar and the row
    // showed again are hidden once more. Done once fullscreen is over and the
    // saved visibilities are back, so that nothing shows them after it; a
    // module left meanwhile gets the offline layout here.
    if (online_live_module_active) {
        // The restore calls above have undone the online column, so the note that it is applied no
        // longer holds.
        online_right_column_applied = false;
        update_online_live_exercise_navigation_ui();
    } else {
        apply_online_live_typing_right_column_layout();
    }
    // The sizes were saved with the panels in the visibility just given back, so they are restored
    // after it. An empty state holds nothing to restore.
    if (!saved_splitter_state.isEmpty())
        main_work_splitter->restoreState(saved_splitter_state);
    sync_settings_panel_accessibility();
    // Runs from the event loop, after this method has returned, when the window can report its new
    // width. Having this window as context cancels the call if the window goes first.
    QTimer::singleShot(0, this, [this] { finalizeLayoutAfterWindowModeChange(true); });
    typing_pane->setFocus(Qt::OtherFocusReason);
}

// Button placement comes first because it changes parents and so the size needs of both columns;
// widths, splitter and layouts are worked out from the result.
void MainWindow::finalizeLayoutAfterWindowModeChange(bool)
{
    place_action_buttons_for_window_width();
    ensureActionButtonConnections();
    apply_sidebar_column_width_constraints();
    rebalance_main_splitter_sizes();
    for (QLayout *layout :
         {static_cast<QLayout *>(mode_selection_layout), static_cast<QLayout *>(action_column_layout),
          static_cast<QLayout *>(right_action_layout), static_cast<QLayout *>(root_layout)}) {
        if (layout) {
            // invalidate drops the cached size hints and activate lays out at once instead of at
            // the next layout event.
            layout->invalidate();
            layout->activate();
        }
    }
    if (typing_action_column)
        typing_action_column->updateGeometry();
    updateButtonOpacity(button_opacity);
}

// May be called any number of times and leaves one connection per button. The price is that any
// other connection from a listed button's clicked signal to this window is dropped too.
void MainWindow::ensureActionButtonConnections()
{
    const QList<QPair<QPushButton *, void (MainWindow::*)()>> pairs = {
        {fullscreen_toggle_button, &MainWindow::on_fullscreen_toggle_clicked},
        {printout_mode_btn, &MainWindow::toggle_printout_mode},
        {prev_button, &MainWindow::prev_exercise},
        {next_button, &MainWindow::next_exercise},
        {add_exercise_button, &MainWindow::open_add_exercise_dialog},
        {reset_button, &MainWindow::reset_test},
        {pause_button, &MainWindow::toggle_pause},
        {submit_button, &MainWindow::finish_test},
        {btn_font_minus, &MainWindow::on_font_size_decrease_clicked},
        {btn_font_plus, &MainWindow::on_font_size_increase_clicked},
    };
    for (const auto &pair : pairs) {
        if (!pair.first)
            continue;
        // Without this a second call would double the connection, and one click on Pause would
        // toggle twice and change nothing.
        disconnect(pair.first, &QPushButton::clicked, this, nullptr);
        connect(pair.first, &QPushButton::clicked, this, pair.second);
    }
}

// Entries need not be push buttons, so the callers cast before treating one as a button that
// reacts to the mouse.
QList<QWidget *> MainWindow::actionOpacityFadeWidgets() const
{
    QList<QWidget *> widgets;
    for (QWidget *w : std::initializer_list<QWidget *>{fullscreen_toggle_button, prev_button, next_button,
                                                       printout_mode_btn, go_exam_button, btn_font_minus,
                                                       btn_font_plus, add_exercise_button, reset_button,
                                                       pause_button, submit_button, alt_keys_switch}) {
        if (w)
            widgets.append(w);
    }
    return widgets;
}

void MainWindow::initActionButtonOpacity()
{
    // The widget owns its effect once it is set; opacity_effects is just a lookup. The event
    // filter goes to push buttons alone, as eventFilter lights up no other widget on hover.
    for (QWidget *w : actionOpacityFadeWidgets()) {
        auto *effect = new QGraphicsOpacityEffect(w);
        effect->setOpacity(1.0);
        w->setGraphicsEffect(effect);
        opacity_effects.insert(w, effect);
        if (qobject_cast<QPushButton *>(w))
            w->installEventFilter(this);
    }
}

// The lookup keeps this from running twice: setting a second effect would delete the first while
// animations might still use it. The new effect starts at the current button_opacity, so the
// button does not jump.
void MainWindow::ensureFullscreenButtonOpacityEffect()
{
    if (!fullscreen_toggle_button || opacity_effects.contains(fullscreen_toggle_button))
        return;
    auto *effect = new QGraphicsOpacityEffect(fullscreen_toggle_button);
    effect->setOpacity(button_opacity);
    fullscreen_toggle_button->setGraphicsEffect(effect);
    opacity_effects.insert(fullscreen_toggle_button, effect);
    fullscreen_toggle_button->installEventFilter(this);
}

// Sets the resting opacity and fades the action widgets to it, except a button under the mouse,
// which goes to full strength. The value is stored first because the Leave case in eventFilter
// fades back to it.
void MainWindow::updateButtonOpacity(double opacity)
{
    button_opacity = opacity;
    ensureFullscreenButtonOpacityEffect();
    for (QWidget *w : actionOpacityFadeWidgets()) {
        const bool hovered = qobject_cast<QPushButton *>(w) && w->underMouse();
        animateWidgetOpacity(w, hovered ? 1.0 : opacity, 250);
    }
}

// Keeps at most one running fade per widget in opacity_animations. A widget without an entry in
// opacity_effects is ignored, and a duration of 0 sets the target at once.
void MainWindow::animateWidgetOpacity(QWidget *widget, double target, int durationMs)
{
    if (!widget)
        return;
    QGraphicsOpacityEffect *effect = opacity_effects.value(widget, nullptr);
    if (!effect)
        return;
    // The old fade leaves the map before it stops. The effect keeps the opacity reached so far,
    // and the new fade starts from there without a jump.
    if (QPropertyAnimation *running = opacity_animations.take(widget)) {
        running->stop();
        running->deleteLater();
    }
    if (durationMs > 0 && !qFuzzyCompare(effect->opacity(), target)) {
        auto *animation = new QPropertyAnimation(effect, "opacity", this);
        opacity_animations.insert(widget, animation);
        // The animation deletes itself when it stops, so its map entry has to go, or a later call
        // would stop a deleted object. The comparison spares the entry of a newer fade that has
        // taken its place.
        connect(animation, &QPropertyAnimation::finished, this, [this, widget, animation] {
            if (opacity_animations.value(widget) == animation)
                opacity_animations.remove(widget);
            drop_faded_picture(widget);
        });
        animation->setDuration(durationMs);
        animation->setStartValue(effect->opacity());
        animation->setEndValue(target);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        effect->setOpacity(target);
        drop_faded_picture(widget);
    }
}

void MainWindow::drop_faded_picture(QWidget *widget)
{
    // Qt keeps the picture of a widget's last faded frame and draws the
    // widget from it once it is opaque again, at the place it was faded: a
    // row moved since (out of printout mode, say) would show it cut. A
    // repaint of the widget's own, unlike the effect's, lets that go.
    widget->update();
}

// Qt passes a key up to the window when the focused widget leaves it unhandled. Escape outside
// fullscreen goes on to QMainWindow.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    if (fullscreen_mode_active && event->key() == Qt::Key_Escape) {
        exit_fullscreen_mode();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
