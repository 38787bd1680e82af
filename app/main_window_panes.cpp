// The two typing panes: fonts, alignment, surface colours, hidden text,
// printout mode and the Alt-key row.
#include "app/main_window.h"

#include "app/typing_pane_text_edit.h"
#include "foundation/ui/keyloom_fonts.h"
#include "foundation/ui/pill_toggle_switch.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

// Keeps the two panes alike in font and alignment and ties the display switches to them.
// update_fonts works everything out again from session_language and pane_font_size and needs both
// panes to exist; change_font_size goes through it before saving. Typing-pane colours depend on
// typed_text_hidden, so a refresh of the surface does not reveal hidden text, while entering or
// leaving printout mode makes it visible. The Alt-key switch redraws the passage at once or,
// during a test, waits. The text and printout toggles end by giving focus back to the typing pane.
void MainWindow::update_fonts()
{
    const bool hindi = session_language == QLatin1String("hindi");
    const QString family = hindi ? app_font_hindi() : app_font_english();
    const QFont font = make_typing_area_font(family, pane_font_size, hindi);
    apply_font_to_text_edit_document(reference_pane, font);
    apply_font_to_text_edit_document(typing_pane, font);
    reference_pane->applyPaneLayout();
    typing_pane->applyPaneLayout();

    // Justified is the default: left alignment needs the radio button to exist and be checked.
    const int alignment =
        align_left_radio && align_left_radio->isChecked() ? Qt::AlignLeft : Qt::AlignJustify;
    reference_pane->alignment = alignment;
    typing_pane->alignment = alignment;
    reference_pane->applyPaneLayout();
    typing_pane->applyPaneLayout();

    apply_sidebar_column_width_constraints();
    refresh_typing_input_surface_stylesheet(QStringLiteral("#FFFFFF"));
    apply_word_count_badge_stylesheet();
    if (font_size_label)
        font_size_label->setText(QString::number(pane_font_size));

    if (!reference_pane->toPlainText().isEmpty()) {
        // A new font keeps the text; the highlight formats are laid again.
        highlight_full_rebuild_pending = true;
        update_reference_highlight();
    }
}

// Sizes from 12 to 32 are accepted. At 32 a step of +1 gives 33, so nothing changes and nothing is
// saved.
void MainWindow::change_font_size(int delta)
{
    const int next = pane_font_size + delta;
    if (delta == 0 || next < 12 || next > 32)
        return;
    pane_font_size = next;
    update_fonts();
    save_typing_ui_preferences();
}

void MainWindow::on_font_size_decrease_clicked()
{
    // The lower bound matches change_font_size: 13 steps to 12, and 12 stays. The upper bound of
    // 33 lets a size just over the range step back to 32.
    if (pane_font_size >= 13 && pane_font_size <= 33)
        change_font_size(-1);
}

void MainWindow::on_font_size_increase_clicked()
{
    // The mirror case: 31 steps to 32, 32 stays, and 11 can step up to 12.
    if (pane_font_size >= 11 && pane_font_size <= 31)
        change_font_size(+1);
}

// Changes alignment alone, without the font, style and highlight work of update_fonts, and skips a
// pane that does not exist.
void MainWindow::apply_typing_text_alignment()
{
    const int alignment =
        align_left_radio && align_left_radio->isChecked() ? Qt::AlignLeft : Qt::AlignJustify;
    for (TypingPaneTextEdit *pane : {reference_pane, typing_pane}) {
        if (!pane)
            continue;
        pane->alignment = alignment;
        pane->applyPaneLayout();
    }
}

void MainWindow::refresh_typing_input_surface_stylesheet(const QString &color)
{
    if (!typing_pane)
        return;
    // While the text is hidden the requested colour is ignored: the pane stays white with
    // transparent letters, and its contents are untouched.
    if (typed_text_hidden) {
        typing_pane->setStyleSheet(QStringLiteral("background-color: #FFFFFF; color: transparent;"));
        return;
    }
    typing_pane->setStyleSheet(QStringLiteral("background-color: %1; color: #000000;").arg(color));
}

void MainWindow::apply_typing_input_text_visibility(bool hidden)
{
    // Stored before the refresh below, which reads it to decide whether the letters may be seen.
    // The button's label names what the next click will do.
    typed_text_hidden = hidden;
    if (hidden) {
        if (typing_pane)
            typing_pane->setStyleSheet(QStringLiteral("background-color: #FFFFFF; color: transparent;"));
        if (toggle_typed_text_button)
            toggle_typed_text_button->setText(QStringLiteral("Show Text"));
        return;
    }
    refresh_typing_input_surface_stylesheet(QStringLiteral("#FFFFFF"));
    if (toggle_typed_text_button)
        toggle_typed_text_button->setText(QStringLiteral("Hide Text"));
}

void MainWindow::toggle_typed_text_visibility()
{
    apply_typing_input_text_visibility(!typed_text_hidden);
    prepare_input_focus();
}

void MainWindow::toggle_printout_mode()
{
    if (!center_column_layout || !reference_pane || !typing_pane)
        return;
    // Stretch factors are set by position, and indexOf gives -1 for a widget outside the layout,
    // so both positions are checked before anything is changed.
    const int referenceIndex = center_column_layout->indexOf(reference_pane);
    const int typingIndex = center_column_layout->indexOf(typing_pane);
    if (referenceIndex < 0 || typingIndex < 0)
        return;
    if (!printout_mode_active) {
        reference_pane->hide();
        printout_mode_btn->setText(QStringLiteral("❌ Exit Printout Mode"));
        printout_mode_btn->setStyleSheet(
            QStringLiteral("background-color: rgb(39, 88, 187); color: #990000; font-weight: bold;"));
        // The share moves from 1:1 to 0:2, so the hidden reference pane claims no stretch; leaving
        // the mode sets 1:1 again.
        center_column_layout->setStretch(referenceIndex, 0);
        center_column_layout->setStretch(typingIndex, 2);
        printout_mode_active = true;
        // Text hidden earlier becomes visible here, since the reference pane is gone. Leaving the
        // mode also passes false, so the earlier hiding does not return.
        apply_typing_input_text_visibility(false);
        word_count_bar->show();
        flush_typing_metrics_now();
        apply_sidebar_column_width_constraints();
        // Left on the button, the next letters would be lost and Space would
        // toggle the mode again.
        prepare_input_focus();
        return;
    }
    reference_pane->show();
    printout_mode_btn->setText(QStringLiteral("🖨️ Go Printout Mode"));
    printout_mode_btn->setStyleSheet(QString());
    center_column_layout->setStretch(referenceIndex, 1);
    center_column_layout->setStretch(typingIndex, 1);
    printout_mode_active = false;
    apply_typing_input_text_visibility(false);
    word_count_bar->hide();
    apply_sidebar_column_width_constraints();
    prepare_input_focus();
}

void MainWindow::update_alt_keys_panel_visibility()
{
    if (alt_keys_row)
        alt_keys_row->setVisible(session_language == QLatin1String("hindi"));
}

// The signal's value is not used; the state is read from the switch itself.
void MainWindow::on_alt_keys_toggle_changed(bool)
{
    if (current_exercise_text.isEmpty())
        return;
    // A test running, paused or being scored keeps its passage, or the
    // student would lose what he typed; the switch waits for the next test.
    if (testRunning() || test_paused || pending_evaluation != 0) {
        prepare_input_focus();
        // The note shows only while the switch and the passage disagree, so flipping the switch
        // back during the test hides it again.
        alt_keys_note->setVisible(alt_keys_switch->isChecked() != passage_shown_with_alt_keys);
        return;
    }
    refresh_exercise_reference_display();
}

// Catches up with a switch that was flipped during a test. When the passage already matches, it is
// not redrawn.
void MainWindow::apply_alt_keys_switch_to_passage()
{
    if (!current_exercise_text.isEmpty() && alt_keys_switch &&
        alt_keys_switch->isChecked() != passage_shown_with_alt_keys)
        refresh_exercise_reference_display();
}

void MainWindow::prepare_input_focus()
{
    // A disabled pane is left alone, so focus stays where it was.
    if (typing_pane && typing_pane->isEnabled())
        typing_pane->setFocus(Qt::OtherFocusReason);
}

void MainWindow::typing_snap_cursor_to_end()
{
    if (!typing_pane)
        return;
    // textCursor() returns a copy, so the move takes effect in the pane only when the cursor is
    // set back.
    QTextCursor cursor = typing_pane->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.clearSelection();
    typing_pane->setTextCursor(cursor);
}
