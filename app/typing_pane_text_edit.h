#pragma once

#include <QFont>
#include <QTextEdit>

// The text edit of the two typing-page panes. Its role decides which
// clipboard paths it closes: the reference pane gives nothing to copy, the
// typing pane takes nothing by paste or drop, so every character of a test is
// typed.
class TypingPaneTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    enum PaneRole { Plain = 0, Reference = 1, Typing = 2 };

    explicit TypingPaneTextEdit(QWidget *parent = nullptr);
    ~TypingPaneTextEdit() override;

    // Re-applies the alignment to every paragraph and the pane margins.
    void applyPaneLayout();

    bool snapCursorToEnd = false;
    int role = Plain;
    int alignment = Qt::AlignJustify;

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool isBlockedClipboardKey(const QKeyEvent *e) const;
    void moveCursorToEnd();
};

// applyPaneLayout for a pane of this class; nothing for any other edit.
void apply_main_typing_pane_text_layout(QTextEdit *edit);

// QFont(family, pointSize); Hindi text gets normal weight, full hinting and
// anti-aliasing preferred, which keeps the legacy glyphs crisp.
QFont make_typing_area_font(const QString &family, int pointSize, bool hindi);

// The font on the widget, as the document default and over every character.
void apply_font_to_text_edit_document(QTextEdit *edit, const QFont &font);
