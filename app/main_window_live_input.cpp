// Every edit of the typing pane: canonical form in place, the live session,
// the word count, the backspace rule and the reference highlight.
#include "app/main_window.h"

#include "app/typing_backspace_rule.h"
#include "app/typing_pane_text_edit.h"
#include "app/typing_test_timer_controller.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/ui/keyloom_fonts.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>

namespace {

const QColor kCurrentBackground(QStringLiteral("#FFFF00"));
// Drawn for words with mark 1 in highlight_word_marks; mark 2 gets kWrongWord and mark 0 no
// colour.
const QColor kRightWord(QStringLiteral("#00AA00"));
const QColor kWrongWord(QStringLiteral("#FF0000"));

// Runs of non-whitespace characters, in one pass without allocation.
int count_typed_words_lightweight(const QString &text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar ch : text) {
        if (is_typing_whitespace(ch)) {
            inWord = false;
        } else if (!inWord) {
            // A word counts from its first character, so "the  qu" gives 2 although the second
            // word is unfinished and the gap is double.
            inWord = true;
            ++words;
        }
    }
    return words;
}

// The highlight is laid over the passage as extra selections: they are
// drawn at paint time, so a repaint never lays out the passage again (a
// character-format change would reshape the whole paragraph on every key).
QTextEdit::ExtraSelection reference_selection(QTextDocument *document, int length, int start, int end,
                                              const QTextCharFormat &format)
{
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document);
    selection.cursor.setPosition(start);
    // Only the end is clamped: with length 10, a span from 8 to 12 covers 8 to 10. Callers must
    // see to it that start lies inside the text.
    selection.cursor.setPosition(qMin(end, length), QTextCursor::KeepAnchor);
    selection.format = format;
    return selection;
}

QTextCharFormat background_format(const QColor &color)
{
    QTextCharFormat format;
    format.setBackground(color);
    return format;
}

// A word's colour carries a transparent background too: Qt 5.15 skips a
// foreground-only extra selection whose area touches one already drawn, and
// each line's area reaches a fraction into the next, so every other line of
// finished words stayed black.
QTextCharFormat text_colour_format(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    format.setBackground(Qt::transparent);
    return format;
}

// The text a key press types into the pane: empty for keys that type nothing
// (arrows, shortcuts, Backspace and Delete).
QString text_typed_by_key(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return QString();
    switch (key->key()) {
    // Return and Tab are told by their key because their own text is a control character, which
    // the isPrint test below would turn away.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\n");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    default:
        break;
    }
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() ? text : QString();
}

} // namespace

// Raising the number orphans delayed work: highlight snapshots and queued scroll steps carry the
// number they were made under and give up when it differs. The span of -1 means no current word,
// and the next refresh judges all marks anew.
void MainWindow::invalidate_typing_ui_generation()
{
    ++typing_ui_generation;
    if (highlight_refresh_timer)
        highlight_refresh_timer->stop();
    highlight_full_rebuild_pending = true;
    highlight_span_start = -1;
    highlight_span_end = -1;
    // A result that comes back now belongs to nothing on show.
    abandon_pending_evaluation();
}

void MainWindow::clear_typing_pane()
{
    // The program empties the pane: nothing the student erased.
    typing_accepted_text.clear();
    // The accepted text must be empty before the pane is: on_typing_text_changed compares the two,
    // and would otherwise take the clearing for an erasure to count or to undo.
    typing_pane->clear();
}

// Takes an edit that has already happened and settles it in steps: refuse or count, bring into
// canonical form, record as accepted, then pass to session, word count and highlight. Later steps
// work on text, which is kept equal to what the pane shows.
void MainWindow::on_typing_text_changed()
{
    const TypingTextPolicy policy = typing_text_policy_for_language(session_language);
    QString text = typing_pane->toPlainText();
    // Tells that apply_typing_key_rule has counted this erasure. It is used up here, so that a
    // following cut or mouse edit is counted by itself.
    const bool erasedByKey = erase_counted_by_key;
    erase_counted_by_key = false;
    const bool allowed = typing_edit_allowed(typing_accepted_text, text, backspace_mode);
    if (!allowed || typing_text_removal(typing_accepted_text, text).count > 0) {
        // Any way of erasing counts as a backspace, as the key itself does,
        // and so does a refused edit of an earlier word; what the mode
        // refuses is undone at once.
        if (!erasedByKey && typing_erase_counts(backspace_mode) && testRunning() && typing_pane->isEnabled())
            live_session.register_backspace();
        if (!allowed) {
            // Setting the text would emit textChanged and enter this method again in the middle of
            // its work. The cursor is moved afterwards because setPlainText puts it at the start.
            const QSignalBlocker blocker(typing_pane);
            typing_pane->setPlainText(typing_accepted_text);
            typing_snap_cursor_to_end();
            text = typing_accepted_text;
        }
    }
    // A line break typed into the pane separates words, as in a passage.
    QString separated = text;
    // One character is replaced by one, so a cursor position in the pane is also valid in
    // separated, which the cursor mapping below relies on.
    for (QChar &ch : separated) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::LineSeparator ||
            ch == QChar::ParagraphSeparator)
            ch = QLatin1Char(' ');
    }
    const QString canonical = typing_text_canonicalize(separated, policy);
    // The pane is rewritten only when needed, as setPlainText throws away cursor and undo history.
    // The cursor is read before the rewrite and mapped to its place in the canonical text.
    if (canonical != text) {
        const int position = typing_pane->textCursor().position();
        const int newPosition = typing_text_canonicalize_cursor(separated, position, policy);
        {
            const QSignalBlocker blocker(typing_pane);
            typing_pane->setPlainText(canonical);
            QTextCursor cursor = typing_pane->textCursor();
            cursor.setPosition(qMin(newPosition, canonical.size()));
            typing_pane->setTextCursor(cursor);
        }
        text = canonical;
    }
    // The base for judging the next edit, so it has to be the text the pane holds now, after any
    // undoing or rewriting.
    typing_accepted_text = text;
    // The session gets the text when it ends in whitespace, as after a finished word; letters
    // inside a word change just the count and the highlight.
    if (typing_text_ends_with_whitespace(text))
        live_session.update(text.toStdString());
    if (testRunning() && typing_pane->isEnabled())
        pause_button->setEnabled(true);
    update_live_word_count_from(text);
    schedule_highlight_refresh();
}

// Decides on a key before the pane sees it; true means the key is swallowed. Backspace is counted
// before the decision, so one that is refused counts as well.
bool MainWindow::apply_typing_key_rule(QKeyEvent *key)
{
    const bool backspace = key->key() == Qt::Key_Backspace;
    if (backspace && typing_erase_counts(backspace_mode) && testRunning() && typing_pane->isEnabled()) {
        live_session.register_backspace();
        // Keeps on_typing_text_changed from counting the same erasure again.
        erase_counted_by_key = true;
    }
    // Anchor and position differ when text is selected, so the rule can judge what the key would
    // replace.
    const QTextCursor cursor = typing_pane->textCursor();
    switch (typing_key_action(typing_pane->toPlainText(), cursor.anchor(), cursor.position(), backspace,
                              backspace ? QString() : text_typed_by_key(key), backspace_mode)) {
    case TypingKeyAction::Pass:
        return false;
    case TypingKeyAction::Refuse:
        typing_snap_cursor_to_end();
        return true;
    case TypingKeyAction::TypeAtEnd:
        // The key is still passed on, so the pane itself types it, now at the end.
        typing_snap_cursor_to_end();
        return false;
    }
    return false;
}

// Serves the middle row, the fading buttons and the typing pane. The row and the buttons still get
// their events; only key presses of the pane can be held back, by returning true.
bool MainWindow::eventFilter(QObject *obj, QEvent *event)
{
    // A layout request arrives when a control's size needs change, so the row is fitted again for
    // new texts as well as for a new width.
    if (obj == mid_controls_row &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fit_mid_controls_row();
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        auto *button = qobject_cast<QPushButton *>(obj);
        // A button under the mouse goes to full opacity and returns to the resting value when the
        // mouse leaves.
        if (button && opacity_effects.contains(button))
            animateWidgetOpacity(button, event->type() == QEvent::Enter ? 1.0 : button_opacity, 250);
    }
    if (obj == typing_pane && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A Backspace that changed nothing, say in an empty pane, leaves the flag up; cleared
        // here, it cannot hide a later erasure from the count.
        erase_counted_by_key = false;
        // Keys without text, such as the arrows, go on to the rule below. Delete and Backspace are
        // named because they change the text whatever their own text is.
        if (test_paused &&
            (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
            // A paused test takes no keys and counts none; the student is
            // told why nothing appears.
            QToolTip::showText(typing_pane->viewport()->mapToGlobal(typing_pane->cursorRect().bottomLeft()),
                               QStringLiteral("The test is paused. Press Resume to continue."), typing_pane);
            return true;
        }
        if (apply_typing_key_rule(key))
            return true;
    }
    return QMainWindow::eventFilter(obj, event);
}

void MainWindow::update_live_word_count_from(const QString &text)
{
    if (word_count_label)
        word_count_label->setText(QStringLiteral("Words Typed: %1").arg(count_typed_words_lightweight(text)));
}

void MainWindow::update_live_word_count()
{
    if (!typing_pane)
        return;
    QString text = typing_pane->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    update_live_word_count_from(text);
}

void MainWindow::apply_word_count_badge_stylesheet()
{
    if (!word_count_label)
        return;
    QFont font(QStringLiteral("Arial"), 12);
    font.setBold(true);
    word_count_label->setFont(font);
    QString family = app_font_english();
    if (family.isEmpty())
        family = QStringLiteral("Arial");
    // Backslashes are doubled first. In the other order the one put before a quote would be
    // doubled too, and the quote would end the family name early.
    family.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    family.replace(QLatin1String("\""), QLatin1String("\\\""));
    word_count_label->setStyleSheet(
        QStringLiteral(
            "background-color: #E1F5FE; border: 2px solid #01579B; border-radius: 10px; color: #01579B; "
            "font-family: \"Arial\", \"%1\", sans-serif; font-size: 16px; font-weight: bold; "
            "padding: 5px 15px; min-width: 180px;")
            .arg(family));
}

// Word is the answer when no other button is checked. update_reference_highlight_from compares
// these strings, so a changed name must be changed there too.
QString MainWindow::highlight_mode_name() const
{
    if (highlight_word_error_radio && highlight_word_error_radio->isChecked())
        return QStringLiteral("Word+Error");
    if (highlight_letter_radio && highlight_letter_radio->isChecked())
        return QStringLiteral("Letter");
    if (highlight_none_radio && highlight_none_radio->isChecked())
        return QStringLiteral("No Highlight");
    return QStringLiteral("Word");
}

// Takes a snapshot of both texts for the timer to draw. Each call restarts the timer, so quick
// typing leads to one refresh with the latest texts instead of one per key.
void MainWindow::schedule_highlight_refresh()
{
    if (!reference_pane || !typing_pane || !highlight_refresh_timer)
        return;
    pending_highlight_reference_text = reference_pane->toPlainText();
    pending_highlight_typed_text = typing_pane->toPlainText();
    // One character for one, so places in the typed text stay the same.
    pending_highlight_typed_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    pending_highlight_generation = typing_ui_generation;
    // Keeps the delay between 25 and 33 ms: a profile value of 10 gives 25, 30 stays, 100 gives
    // 33.
    highlight_refresh_timer->start(qBound(25, runtime_profile.highlight_refresh_ms, 33));
}

void MainWindow::on_highlight_refresh_timer()
{
    if (pending_highlight_generation != typing_ui_generation)
        return; // the typing state moved on since the snapshot
    update_reference_highlight_from(pending_highlight_reference_text, pending_highlight_typed_text);
}

// Brings word count and highlight up to date at once. The timer is stopped first, so no older
// refresh follows, and the full rebuild judges all finished words again instead of just the new
// ones.
void MainWindow::flush_typing_metrics_now()
{
    if (highlight_refresh_timer)
        highlight_refresh_timer->stop();
    if (!reference_pane || !typing_pane)
        return;
    pending_highlight_reference_text = reference_pane->toPlainText();
    pending_highlight_typed_text = typing_pane->toPlainText();
    pending_highlight_typed_text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    pending_highlight_generation = typing_ui_generation;
    update_live_word_count_from(pending_highlight_typed_text);
    highlight_full_rebuild_pending = true;
    if (pending_highlight_generation == typing_ui_generation)
        update_reference_highlight_from(pending_highlight_reference_text, pending_highlight_typed_text);
}

// Draws from what the panes hold now, past the timer and its snapshot.
void MainWindow::update_reference_highlight()
{
    if (!reference_pane || !typing_pane)
        return;
    QString typed = typing_pane->toPlainText();
    typed.replace(QLatin1Char('\n'), QLatin1Char(' '));
    update_reference_highlight_from(reference_pane->toPlainText(), typed);
}

// Turns marks and current span into extra selections. highlight_mark_words holds the indices of
// the words drawn, in rising order, and highlight_mark_selections their selections at the same
// places, so the two must change together.
void MainWindow::publish_reference_highlight(const QVector<QPair<int, int>> &spans, int length,
                                             bool letterMode)
{
    QTextDocument *document = reference_pane->document();
    const QTextCharFormat right = text_colour_format(kRightWord);
    const QTextCharFormat wrong = text_colour_format(kWrongWord);
    // An open edit block keeps the new cursors from measuring their x
    // positions in the layout, which would cost more than the repaint.
    QTextCursor block(document);
    block.beginEditBlock();
    // With both lists empty the loops below start again from word 0. Whoever changes a drawn mark
    // from right to wrong in place must clear this flag, as the loops look only at the end.
    if (!highlight_mark_cache_valid) {
        highlight_mark_selections.clear();
        highlight_mark_words.clear();
        highlight_mark_cache_valid = true;
    }
    // Marks change only at the end of the typed words: words taken back are
    // dropped from the end, newly finished words appended.
    while (!highlight_mark_words.isEmpty() && (highlight_mark_words.last() >= highlight_word_marks.size() ||
                                               highlight_word_marks[highlight_mark_words.last()] == 0)) {
        // If words 0 to 2 are drawn and word 2 has gone back to mark 0, one round drops it and
        // words 0 and 1 keep their selections.
        highlight_mark_words.removeLast();
        highlight_mark_selections.removeLast();
    }
    const int marked = qMin(highlight_word_marks.size(), spans.size());
    // Starts after the last word drawn, so a newly finished word costs one selection, not one for
    // each word before it.
    for (int i = highlight_mark_words.isEmpty() ? 0 : highlight_mark_words.last() + 1; i < marked; ++i) {
        if (highlight_word_marks[i] == 0 || spans[i].first >= length || spans[i].first >= spans[i].second)
            continue;
        highlight_mark_selections.append(reference_selection(
            document, length, spans[i].first, spans[i].second, highlight_word_marks[i] == 1 ? right : wrong));
        highlight_mark_words.append(i);
    }
    // The current word or letter goes into this copy and not into the cache, because it moves
    // while the marks stay.
    QList<QTextEdit::ExtraSelection> selections = highlight_mark_selections;
    if (highlight_span_start >= 0 && highlight_span_start < length &&
        highlight_span_start < highlight_span_end) {
        QTextCharFormat current = background_format(kCurrentBackground);
        if (letterMode)
            current.setForeground(Qt::black);
        selections.append(
            reference_selection(document, length, highlight_span_start, highlight_span_end, current));
    }
    block.endEditBlock();
    // Replaces the whole set, so an empty list removes the highlight.
    reference_pane->setExtraSelections(selections);
}

// Works in three stages: bring marks and current span up to date for the chosen mode, publish
// them, then settle the scroll position. When it can, it changes just what differs from last time;
// otherwise it rebuilds all marks.
void MainWindow::update_reference_highlight_from(const QString &reference, const QString &typedIn)
{
    if (!reference_pane || !typing_pane)
        return;
    QString typed = typedIn;
    typed.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int length = reference.size();
    QScrollBar *vertical = reference_pane->verticalScrollBar();
    QScrollBar *horizontal = reference_pane->horizontalScrollBar();
    // Read before the highlight is published, so that the view can be put back where it was.
    const int savedVertical = vertical->value();
    const int savedHorizontal = horizontal->value();

    const QVector<TypingWordSpan> spans = typing_word_spans(reference);
    const int current = typing_live_highlight_word_index(typed);
    const QString mode = highlight_mode_name();
    // The current index may lie before the first or past the last word, so it is tested here
    // before a span is read.
    auto hasSpan = [&spans](int i) { return i >= 0 && i < spans.size() && spans[i].first < spans[i].second; };
    auto setSpan = [this](int start, int end) {
        highlight_span_start = start;
        highlight_span_end = end;
    };
    // A different number of words means a different passage. One with the same number is not
    // noticed here and needs highlight_full_rebuild_pending set.
    if (highlight_word_marks.size() != spans.size()) {
        highlight_word_marks.fill(0, spans.size());
        highlight_mark_cache_valid = false;
    }

    // The typed words, by their places in the typed text. Both texts are in
    // canonical form, where these spans split exactly as the word split does.
    QVector<TypingWordSpan> typedSpans;
    auto markWordResult = [&](int i) {
        if (!hasSpan(i))
            return;
        // The typed text is split on first need and once per call, since only Word+Error judges
        // words.
        if (typedSpans.isEmpty() && !typed.isEmpty())
            typedSpans = typing_word_spans(typed);
        const QStringRef refWord = reference.midRef(spans[i].first, spans[i].second - spans[i].first);
        // Words are compared by position, so a left-out word shifts the rest: for "the cat sat"
        // and the typed "the sat ", word 0 is right and word 1 is wrong, as "sat" stands against
        // "cat".
        const bool right =
            i < typedSpans.size() &&
            typed.midRef(typedSpans[i].first, typedSpans[i].second - typedSpans[i].first) == refWord;
        highlight_word_marks[i] = right ? 1 : 2;
    };
    auto clearMarks = [this] {
        highlight_word_marks.fill(0);
        highlight_mark_cache_valid = false;
    };

    if (mode == QLatin1String("No Highlight")) {
        if (length > 0) {
            clearMarks();
            setSpan(-1, -1);
        }
    } else if (length > 0) {
        // The next letter to type, held at the last one: in a passage of 10, after 4 typed
        // characters it is index 4, after 12 it is 9.
        const int letter = qMin(typed.size(), length - 1);
        bool fullRebuild = highlight_full_rebuild_pending;
        if (!fullRebuild && mode == QLatin1String("Letter")) {
            if (letter < 0)
                fullRebuild = true;
            else
                setSpan(letter, letter + 1);
        } else if (!fullRebuild && mode == QLatin1String("Word")) {
            // Without a word at this index the full rebuild takes over and removes the span.
            if (hasSpan(current))
                setSpan(spans[current].first, spans[current].second);
            else
                fullRebuild = true;
        } else if (!fullRebuild) { // Word+Error, incremental: only the words that changed
            // Words below this number have been judged already, so the work starts there.
            int committed = highlight_committed_words;
            const int upto = qMax(current, 0);
            // When words are taken back, their marks are cleared: with 5 judged and word 3 now
            // current, marks 3 and 4 go to 0 and the loop below finds nothing to do.
            if (current < committed) {
                for (int i = upto; i < committed && i < highlight_word_marks.size(); ++i)
                    highlight_word_marks[i] = 0;
                committed = upto;
            }
            setSpan(-1, -1);
            // Going from word 5 to word 6 judges word 5 alone. The current word gets no mark until
            // it is finished.
            for (int i = committed; i < upto; ++i)
                markWordResult(i);
            highlight_committed_words = upto;
            if (hasSpan(current))
                setSpan(spans[current].first, spans[current].second);
            highlight_full_rebuild_pending = false;
        }

        if (fullRebuild) {
            clearMarks();
            setSpan(-1, -1);
            if (mode == QLatin1String("Word")) {
                if (hasSpan(current))
                    setSpan(spans[current].first, spans[current].second);
            } else if (mode == QLatin1String("Letter")) {
                if (letter >= 0)
                    setSpan(letter, letter + 1);
            } else { // Word+Error
                for (int i = 0; i < current; ++i)
                    markWordResult(i);
                highlight_committed_words = qMax(current, 0);
                if (hasSpan(current))
                    setSpan(spans[current].first, spans[current].second);
            }
            highlight_full_rebuild_pending = false;
        }
    }
    // For an empty passage this runs just when old selections are still on show, to remove them.
    if (length > 0 || !reference_pane->extraSelections().isEmpty())
        publish_reference_highlight(spans, length, mode == QLatin1String("Letter"));

    // Scroll: follow the student with Auto Scroll, otherwise keep the
    // reference text where the student's eyes are.
    const int generation = typing_ui_generation;
    QPointer<MainWindow> self(this);
    if (auto_scroll_check && auto_scroll_check->isChecked() && length > 0) {
        // The letter position is the general case; the word modes use the start of the current
        // word, so the view stays still while that word is typed.
        int index = qMin(length - 1, typed.size());
        if ((mode == QLatin1String("Word") || mode == QLatin1String("Word+Error")) && hasSpan(current))
            index = spans[current].first;
        index = qMax(0, index);
        typing_pane->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [self, generation, index] {
            if (!self || self->typing_ui_generation != generation)
                return;
            TypingPaneTextEdit *pane = self->reference_pane;
            QTextCursor cursor = pane->textCursor();
            // characterCount includes the final paragraph mark, so one less is the last position a
            // cursor can take. The clamp is needed as this runs later than the index was worked
            // out.
            cursor.setPosition(qMin(index, pane->document()->characterCount() - 1));
            pane->setTextCursor(cursor);
            pane->ensureCursorVisible();
            const int lineSpacing = QFontMetrics(pane->font()).lineSpacing();
            const QRect caret = pane->cursorRect();
            // With less than half a line below the caret, the view moves one line further to show
            // what comes next: in a viewport 300 high with the caret ending at 295 and lines of
            // 20, 5 is below 10.
            if (pane->viewport()->height() - caret.bottom() < lineSpacing / 2) {
                QScrollBar *bar = pane->verticalScrollBar();
                bar->setValue(qMin(bar->maximum(), bar->value() + lineSpacing));
            }
        });
        // Leaves before the saved position is put back, which would undo the following.
        return;
    }
    // The range may have shrunk, so the saved values are held within the present one.
    vertical->setValue(qBound(0, savedVertical, vertical->maximum()));
    horizontal->setValue(qBound(0, savedHorizontal, horizontal->maximum()));
    // Done again from the event loop, to undo scrolling that events still queued may cause.
    QTimer::singleShot(0, this, [self, generation, savedVertical, savedHorizontal] {
        if (!self || self->typing_ui_generation != generation)
            return;
        QScrollBar *v = self->reference_pane->verticalScrollBar();
        QScrollBar *h = self->reference_pane->horizontalScrollBar();
        v->setValue(qBound(0, savedVertical, v->maximum()));
        h->setValue(qBound(0, savedHorizontal, h->maximum()));
    });
}
