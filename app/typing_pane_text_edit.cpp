/*
 * Provides the text edit of the typing page and the helpers that set its layout and fonts. The
 * pane's role is checked in each event handler that could copy, paste or drop text; what is not
 * blocked goes on to QTextEdit. A separate flag sends the caret back to the end after clicks and
 * focus changes. Role, flag and alignment are plain public fields: the first two take effect at
 * the next event, the alignment only when applyPaneLayout runs.
 */
#include "app/typing_pane_text_edit.h"

#include "foundation/ui/whole_word_text_layout.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

TypingPaneTextEdit::TypingPaneTextEdit(QWidget *parent) : QTextEdit(parent)
{
    keep_words_whole_on_lines(document());
}

TypingPaneTextEdit::~TypingPaneTextEdit() = default;

bool TypingPaneTextEdit::isBlockedClipboardKey(const QKeyEvent *e) const
{
    // The keypad flag is dropped so that Insert on the keypad is caught like the main one. The
    // named combinations are tested first, then matches() adds whatever else the platform binds to
    // copy or paste.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    if (role == Reference) {
        if (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert))
            return true;
        return e->matches(QKeySequence::Copy);
    }
    if (role == Typing) {
        if (key == Qt::Key_V &&
            (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)))
            return true;
        if (key == Qt::Key_Insert && mods == Qt::ShiftModifier)
            return true;
        return e->matches(QKeySequence::Paste);
    }
    return false;
}

bool TypingPaneTextEdit::event(QEvent *e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        if (isBlockedClipboardKey(key)) {
            // Accepting the override keeps application shortcuts away; the
            // key press that follows is swallowed below.
            key->accept();
            return true;
        }
    }
    return QTextEdit::event(e);
}

void TypingPaneTextEdit::keyPressEvent(QKeyEvent *e)
{
    if (isBlockedClipboardKey(e)) {
        // Accepting the event keeps the blocked key from travelling on to the parent widget.
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void TypingPaneTextEdit::moveCursorToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.clearSelection();
    setTextCursor(cursor);
}

void TypingPaneTextEdit::mousePressEvent(QMouseEvent *e)
{
    // QTextEdit goes first because it places the caret itself; moving to the end before it would
    // be undone. The release, double-click and focus handlers below keep the same order.
    QTextEdit::mousePressEvent(e);
    if (snapCursorToEnd)
        moveCursorToEnd();
}

void TypingPaneTextEdit::mouseReleaseEvent(QMouseEvent *e)
{
    // A selection dragged with the mouse is dropped here, when the button comes up.
    QTextEdit::mouseReleaseEvent(e);
    if (snapCursorToEnd)
        moveCursorToEnd();
}

void TypingPaneTextEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTextEdit::mouseDoubleClickEvent(e);
    if (snapCursorToEnd)
        moveCursorToEnd();
}

void TypingPaneTextEdit::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    if (snapCursorToEnd)
        moveCursorToEnd();
}

void TypingPaneTextEdit::contextMenuEvent(QContextMenuEvent *e)
{
    // The standard menu offers copy and paste by mouse, past the key checks, so only a Plain pane
    // shows it.
    if (role != Plain) {
        e->ignore();
        return;
    }
    QTextEdit::contextMenuEvent(e);
}

void TypingPaneTextEdit::dragEnterEvent(QDragEnterEvent *e)
{
    if (role == Typing) {
        e->ignore();
        return;
    }
    QTextEdit::dragEnterEvent(e);
}

void TypingPaneTextEdit::dropEvent(QDropEvent *e)
{
    if (role == Typing) {
        e->ignore();
        return;
    }
    QTextEdit::dropEvent(e);
}

bool TypingPaneTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    if (role == Typing)
        return false;
    return QTextEdit::canInsertFromMimeData(source);
}

void TypingPaneTextEdit::insertFromMimeData(const QMimeData *source)
{
    // QTextEdit sends both paste and drop through this method, so this return stops them whatever
    // triggered them. The checks in the other handlers refuse earlier, before any data is offered.
    if (role == Typing)
        return;
    QTextEdit::insertFromMimeData(source);
}

void TypingPaneTextEdit::applyPaneLayout()
{
    QTextDocument *doc = document();
    if (!doc)
        return;
    // The default option serves paragraphs without an alignment of their own; the merge below sets
    // it on those already there and leaves their other block properties alone.
    QTextOption option = doc->defaultTextOption();
    option.setAlignment(Qt::Alignment(alignment));
    doc->setDefaultTextOption(option);

    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(Qt::Alignment(alignment));
    cursor.mergeBlockFormat(block);
    cursor.endEditBlock();

    // A quarter inch either side keeps the text off the frame at any DPI.
    const int dpi = logicalDpiX();
    // At 96 dpi this gives 24 pixels, at 144 dpi 36. An unusable dpi falls back to the 96 dpi
    // figure.
    const int side = dpi > 0 ? qMax(0, qRound(dpi * 0.25)) : 24;
    setViewportMargins(side, 8, side, 8);
    doc->setDocumentMargin(0);
}

void apply_main_typing_pane_text_layout(QTextEdit *edit)
{
    if (auto *pane = qobject_cast<TypingPaneTextEdit *>(edit))
        pane->applyPaneLayout();
}

QFont make_typing_area_font(const QString &family, int pointSize, bool hindi)
{
    QFont font(family, pointSize);
    if (!hindi) {
        // Latin passages need no shaping; skipping it keeps a keystroke in a
        // long paragraph cheap (ligatures and kerning are not used).
        font.setStyleStrategy(QFont::PreferNoShaping);
    }
    if (hindi) {
        font.setWeight(QFont::Normal);
        font.setHintingPreference(QFont::PreferFullHinting);
        // setStyleStrategy replaces the whole strategy, so Hindi text keeps its shaping; a further
        // flag has to be combined in the same call.
        font.setStyleStrategy(QFont::PreferAntialias);
    }
    return font;
}

void apply_font_to_text_edit_document(QTextEdit *edit, const QFont &font)
{
    if (!edit)
        return;
    edit->setFont(font);
    edit->document()->setDefaultFont(font);
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    // Characters may carry a font of their own that hides the document default, hence the merge
    // over the existing text. Properties outside the font, such as colours, survive it.
    QTextCharFormat format;
    format.setFont(font);
    // pointSize() is -1 for a font sized in pixels, which is no size to set.
    if (font.pointSize() > 0)
        format.setFontPointSize(font.pointSize());
    cursor.mergeCharFormat(format);
    cursor.endEditBlock();
}
