#include "foundation/ui/whole_word_text_layout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// White space a line may end after; a no-break space holds its words together.
bool line_may_break_after(QChar ch)
{
    return ch.isSpace() && ch.decompositionTag() != QChar::NoBreak;
}

struct FrameMargins
{
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
};

FrameMargins root_frame_margins(const QTextDocument *document)
{
    const QTextFrameFormat format = document->rootFrame()->frameFormat();
    const qreal inner = format.border() + format.padding();
    return {format.leftMargin() + inner, format.topMargin() + inner, format.rightMargin() + inner,
            format.bottomMargin() + inner};
}

// The room one line takes, as Qt's own layout reckons it from the block's
// line-height setting: the height it adds, where its text stands above its
// top, and the bottom the block reaches at least.
// Qt's layout keeps its lengths in whole 64ths of a pixel, cut off, not
// rounded; so do these, so that both lay a paragraph that breaks alike down to
// the same heights.
qreal in_64ths(qreal length)
{
    return std::trunc(length * 64) / 64;
}

struct LineRoom
{
    qreal height = 0;
    qreal raise = 0;
    qreal bottom = 0;
};

LineRoom line_room(const QTextBlockFormat &format, const QTextLine &line)
{
    const qreal natural = std::ceil(line.ascent() + line.descent() + line.leading());
    LineRoom room;
    room.height = in_64ths(format.lineHeight(natural, 1.0));
    room.bottom = in_64ths(format.lineHeight(line.height(), 1.0));
    if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
        room.raise = in_64ths(line.ascent() + std::max(line.leading(), 0.0)) -
                     std::floor(room.height * 64 * 4 / 5) / 64;
    else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
        room.raise = in_64ths(line.height()) - room.height;
    return room;
}

} // namespace

void end_line_between_words(QTextLine &line, const QString &blockText, qreal width)
{
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (end >= blockText.size() || end <= start || line_may_break_after(blockText.at(end - 1)) ||
        line_may_break_after(blockText.at(end)))
        return;
    int wordStart = end;
    while (wordStart > start && !line_may_break_after(blockText.at(wordStart - 1)))
        --wordStart;
    if (wordStart == start)
        return;
    // The line is laid out again up to the word's start. Qt counts that limit
    // in glyphs, which a font may join: fewer columns are asked for until
    // the line ends at or before the word.
    for (int columns = wordStart - start; columns > 0;) {
        line.setNumColumns(columns, width);
        const int shortEnd = line.textStart() + line.textLength();
        if (shortEnd <= wordStart)
            return;
        columns -= shortEnd - wordStart;
    }
}

WholeWordTextLayout::WholeWordTextLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document) {}

void WholeWordTextLayout::setCursorWidth(int width)
{
    m_cursorWidth = std::max(0, width);
}

void WholeWordTextLayout::documentChanged(int, int, int)
{
    // A null page size is a view not yet given its width: as with Qt's own
    // layout, the text is laid out once it has one, not also before.
    if (document()->pageSize().isNull())
        return;
    // The documents shown are a few paragraphs: laying out all of them costs
    // what Qt's own layout spends on the one paragraph that changed.
    const QSizeF before = m_size;
    layoutDocument();
    if (m_size != before)
        emit documentSizeChanged(m_size);
    emit update(QRectF(0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
}

void WholeWordTextLayout::layoutDocument()
{
    QTextDocument *doc = document();
    const FrameMargins margins = root_frame_margins(doc);
    const qreal pageWidth = doc->pageSize().width();
    const qreal width = pageWidth >= 0 ? std::max(0.0, pageWidth - margins.left - margins.right) : -1;
    qreal y = margins.top;
    qreal widest = 0;
    QTextBlockFormat previous;
    bool first = true;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QTextBlockFormat format = block.blockFormat();
        y = layoutBlock(block, y, width, first ? nullptr : &previous);
        QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            widest = std::max(widest, line.x() + line.naturalTextWidth() + format.rightMargin());
        }
        previous = format;
        first = false;
    }
    // Unlike Qt's layout, the last block's bottom margin counts: a view that
    // pads its text to a height does so with it.
    if (!first)
        y += in_64ths(previous.bottomMargin());
    const qreal contentWidth = pageWidth >= 0 ? pageWidth : widest + margins.left + margins.right;
    m_size = QSizeF(contentWidth, y + margins.bottom);
}

qreal WholeWordTextLayout::layoutBlock(const QTextBlock &block, qreal y, qreal width,
                                       const QTextBlockFormat *previous)
{
    const QTextBlockFormat format = block.blockFormat();
    // As in Qt's layout, the first block's top margin is left out and the
    // margin between two blocks is the larger of the two.
    if (previous)
        y += in_64ths(std::max(format.topMargin(), previous->bottomMargin()));
    const Qt::LayoutDirection direction = block.textDirection();

    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment alignment = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment))
        alignment = format.alignment();
    if (direction == Qt::RightToLeft && !(alignment & Qt::AlignAbsolute)) {
        if (alignment & Qt::AlignLeft)
            alignment = (alignment & ~Qt::AlignLeft) | Qt::AlignRight;
        else if (alignment & Qt::AlignRight)
            alignment = (alignment & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    option.setAlignment(alignment);
    const bool wraps = width >= 0 && !format.nonBreakableLines();
    if (!wraps)
        option.setWrapMode(QTextOption::ManualWrap);

    QTextLayout *layout = block.layout();
    layout->setTextOption(option);
    const FrameMargins margins = root_frame_margins(document());
    layout->setPosition(QPointF(margins.left, y));

    const qreal indent = format.indent() * document()->indentWidth();
    const qreal left = format.leftMargin() + (direction == Qt::RightToLeft ? 0 : indent);
    const qreal right = format.rightMargin() + (direction == Qt::RightToLeft ? indent : 0);
    const qreal lineRoomWidth = wraps ? std::max(0.0, width - left - right) : std::numeric_limits<int>::max();
    const QString text = block.text();

    qreal lineY = 0;
    qreal bottom = 0;
    bool firstLine = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        qreal lineLeft = left;
        qreal lineWidth = lineRoomWidth;
        if (firstLine) {
            const qreal textIndent = format.textIndent();
            if (direction == Qt::LeftToRight)
                lineLeft += textIndent;
            lineWidth = std::max(0.0, lineWidth - textIndent);
            firstLine = false;
        }
        line.setLineWidth(lineWidth);
        if (wraps)
            end_line_between_words(line, text, lineWidth);
        const LineRoom room = line_room(format, line);
        line.setPosition(QPointF(lineLeft, lineY - room.raise));
        bottom = lineY + room.bottom;
        lineY += room.height;
    }
    layout->endLayout();
    return y + std::max(lineY, bottom);
}

void WholeWordTextLayout::draw(QPainter *painter, const PaintContext &context)
{
    const QBrush background = document()->rootFrame()->frameFormat().background();
    if (background != Qt::NoBrush)
        painter->fillRect(QRectF(QPointF(0, 0), m_size), background);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        drawBlock(painter, context, block);
}

void WholeWordTextLayout::drawBlock(QPainter *painter, const PaintContext &context,
                                    const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    const QRectF bounds = layout->boundingRect().translated(layout->position());
    if (!block.isVisible() || (context.clip.isValid() &&
                               (bounds.bottom() < context.clip.y() || bounds.top() > context.clip.bottom())))
        return;

    const QBrush background = block.blockFormat().background();
    if (background != Qt::NoBrush)
        painter->fillRect(bounds, background);

    const int blockStart = block.position();
    const int blockLength = block.length();
    QVector<QTextLayout::FormatRange> selections;
    for (const Selection &selection : context.selections) {
        const int from = selection.cursor.selectionStart() - blockStart;
        const int to = selection.cursor.selectionEnd() - blockStart;
        if (from < blockLength && to > 0 && to > from) {
            selections.append({from, to - from, selection.format});
        } else if (!selection.cursor.hasSelection() &&
                   selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(selection.cursor.position())) {
            // A full-width selection names its line by a position alone.
            const QTextLine line = layout->lineForTextPosition(selection.cursor.position() - blockStart);
            QTextLayout::FormatRange range{line.textStart(), line.textLength(), selection.format};
            if (range.start + range.length == blockLength - 1)
                ++range.length;
            selections.append(range);
        }
    }

    const QPen pen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    layout->draw(painter, QPointF(), selections, context.clip);
    int cursor = context.cursorPosition;
    if (cursor < -1 && !layout->preeditAreaText().isEmpty())
        cursor = layout->preeditAreaPosition() - (cursor + 2) + blockStart; // inside the text being composed
    if (cursor >= blockStart && cursor < blockStart + blockLength)
        layout->drawCursor(painter, QPointF(), cursor - blockStart, m_cursorWidth);
    painter->setPen(pen);
}

int WholeWordTextLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    QTextBlock hit;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible() || block.layout()->lineCount() == 0)
            continue;
        if (!hit.isValid() || point.y() >= block.layout()->position().y())
            hit = block; // the last block that starts above the point, else the first one
    }
    if (!hit.isValid())
        return -1;
    const QTextLayout *layout = hit.layout();
    const QPointF inBlock = point - layout->position();
    QTextLine line = layout->lineAt(0);
    for (int i = 1; i < layout->lineCount() && inBlock.y() >= layout->lineAt(i).y(); ++i)
        line = layout->lineAt(i);
    if (accuracy == Qt::ExactHit && !line.naturalTextRect().contains(inBlock))
        return -1;
    return hit.position() + line.xToCursor(inBlock.x());
}

int WholeWordTextLayout::pageCount() const
{
    return 1;
}

QSizeF WholeWordTextLayout::documentSize() const
{
    return m_size;
}

QRectF WholeWordTextLayout::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(0, 0), m_size);
}

QRectF WholeWordTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || !block.isVisible())
        return QRectF();
    const QTextLayout *layout = block.layout();
    QRectF bounds = layout->boundingRect();
    bounds.moveTopLeft(layout->position());
    return bounds;
}

void keep_words_whole_on_lines(QTextDocument *document)
{
    if (document && !qobject_cast<WholeWordTextLayout *>(document->documentLayout()))
        document->setDocumentLayout(new WholeWordTextLayout(document));
}
