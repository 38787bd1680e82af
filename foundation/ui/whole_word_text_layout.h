#pragma once

#include <QAbstractTextDocumentLayout>

class QTextLine;

// A document layout that breaks lines only between words, where white space
// stands. Qt's own layout breaks wherever Unicode allows a break, and Kruti Dev
// text stands its letters on ASCII punctuation ("/" is a letter), so a Hindi
// word would be split across two lines there. Only a word wider than the whole
// line is still broken where Qt would break it.
//
// It lays out the documents the typing trainer shows: blocks of text in the
// root frame, with the document's text option and margins and each block's
// alignment, margins, indent, text indent, line height and background. Tables
// and other frames are not laid out as such: their text flows as blocks.
class WholeWordTextLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
    // Read and written by QTextEdit as a property of its document's layout.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)

public:
    explicit WholeWordTextLayout(QTextDocument *document);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    int cursorWidth() const { return m_cursorWidth; }
    void setCursorWidth(int width);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layoutDocument();
    // Lays one block out from y down and returns the y below it.
    qreal layoutBlock(const QTextBlock &block, qreal y, qreal width, const QTextBlockFormat *previous);
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block) const;

    QSizeF m_size;
    int m_cursorWidth = 1;
};

// Ends a line just laid out at the last white space on it when Qt ended it
// inside a word, so that the word starts the next line; a line that holds no
// white space before the break (one word wider than the line) is left as it
// is. width is the width the line was laid out in.
void end_line_between_words(QTextLine &line, const QString &blockText, qreal width);

// Gives the document a WholeWordTextLayout (once).
void keep_words_whole_on_lines(QTextDocument *document);
