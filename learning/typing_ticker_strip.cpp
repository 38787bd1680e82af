/*
 * Draws one line of text, scrolled so that the character at caretIndex sits in the middle of the
 * widget. Painting works from cached values: ensureMetrics refreshes the font, its metrics and
 * prefixWidth together, and ensureOffsetForCaret derives scrollOffset from them. Code that changes
 * caretIndex directly has to call recomputePrefixWidth, then ensureOffsetForCaret, then update(),
 * because painting does not work out the offset again.
 */
#include "learning/typing_ticker_strip.h"

#include "foundation/ui/keyloom_fonts.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// QFontMetrics has no default constructor, so it starts from a placeholder font; metricsDirty
// starts true, which makes the first ensureMetrics replace it.
TypingTickerStrip::TypingTickerStrip(QWidget *parent) : QWidget(parent), metrics(QFont()) {}

TypingTickerStrip::~TypingTickerStrip() = default;

QFont TypingTickerStrip::wantedFont() const
{
    if (hindiMode) {
        keyloom_load_embedded_fonts_once();
        QFont hindi(app_font_hindi(), 38);
        hindi.setWeight(QFont::Bold);
        hindi.setHintingPreference(QFont::PreferFullHinting);
        hindi.setStyleStrategy(QFont::PreferAntialias);
        return hindi;
    }
    QFont english = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    english.setPointSize(32);
    english.setWeight(QFont::DemiBold);
    return english;
}

void TypingTickerStrip::ensureMetrics()
{
    const QFont wanted = wantedFont();
    if (metricsDirty || wanted != font) {
        font = wanted;
        metrics = QFontMetrics(font);
        // Cleared before the call below, because recomputePrefixWidth calls ensureMetrics again;
        // with the flag still set the two would recurse without end.
        metricsDirty = false;
        recomputePrefixWidth(caretIndex);
    }
}

void TypingTickerStrip::recomputePrefixWidth(int n)
{
    if (n > 0 && !text.isEmpty()) {
        ensureMetrics();
        prefixWidth = metrics.horizontalAdvance(text.left(std::min(n, int(text.size()))));
    } else {
        prefixWidth = 0;
    }
}

void TypingTickerStrip::ensureOffsetForCaret()
{
    const int w = width();
    if (text.isEmpty() || w - 16 <= 0) {
        scrollOffset = 0;
        return;
    }
    ensureMetrics();
    const double a = caretIndex < text.size() ? metrics.horizontalAdvance(text.at(caretIndex)) : 0.0;
    // The 24 is the same left inset paintEvent adds to x, so the two cancel out. With w = 816,
    // prefixWidth = 500 and a = 20 the offset is 24 + 500 + 10 - 400 = 134; painting starts at 8 +
    // 24 - 134 = -102, and the caret character's centre lands on 408, half of 816. Near the start
    // of the text the offset is negative, which moves the line right.
    scrollOffset = 24 + prefixWidth + a * 0.5 - (w - 16) * 0.5;
}

void TypingTickerStrip::syncReferenceText(const QString &s)
{
    if (s == text)
        return;
    text = s;
    const int c = std::min(caretIndex, int(s.size()));
    if (c > 0) {
        // Set before ensureMetrics, which may measure the prefix from caretIndex itself.
        caretIndex = c;
        ensureMetrics();
        prefixWidth = metrics.horizontalAdvance(text.left(c));
    } else {
        caretIndex = 0;
        prefixWidth = 0;
    }
    ensureOffsetForCaret();
    update();
}

void TypingTickerStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    metricsDirty = true;
    ensureOffsetForCaret();
}

void TypingTickerStrip::paintEvent(QPaintEvent *)
{
    ensureMetrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const QRectF r(8, 8, width() - 16, height() - 16);
    painter.setPen(QPen(QColor(QStringLiteral("#D9DEE8")), 1.2));
    painter.setBrush(QColor(QStringLiteral("#FCFDFF")));
    painter.drawRoundedRect(r, 16, 16);

    painter.save();
    painter.setClipRect(QRectF(r.x() + 8, r.y() + 4, r.width() - 16, r.height() - 8), Qt::ReplaceClip);
    painter.setFont(font);
    const int ascent = metrics.ascent();
    const int descent = metrics.descent();
    // Centres the ascent-plus-descent box: at height 100, ascent 40 and descent 10 the baseline is
    // 42 + 8 - 25 + 40 = 65, so the box spans 25 to 75.
    const int baseline = qRound(r.height() * 0.5 + r.y() - (ascent + descent) * 0.5 + ascent);
    const int x = int(r.x()) + 24 - int(scrollOffset);
    const int p = int(prefixWidth);

    const bool hasCaretChar = caretIndex < text.size();
    const QChar ch = hasCaretChar ? text.at(caretIndex) : QChar();
    const int a = hasCaretChar ? metrics.horizontalAdvance(ch) : 0;
    if (!hasCaretChar && p < 1) {
        painter.restore();
        return;
    }

    if (p > 0 && caretIndex > 0) {
        painter.setPen(QColor(QStringLiteral("#8E96A3")));
        painter.drawText(QPoint(x, baseline), text.left(caretIndex));
    }
    if (hasCaretChar) {
        const int cx = x + p;
        if (hindiMode) {
            painter.setPen(errorActive ? QColor(QStringLiteral("#B91C1C")) : QColor(Qt::red));
            painter.drawText(QPoint(cx, baseline), QString(ch));
            painter.setPen(QPen(QColor(Qt::red), 2.5));
        } else {
            painter.setPen(QColor(QStringLiteral("#1E293B")));
            painter.drawText(QPoint(cx, baseline), QString(ch));
            painter.setPen(QPen(QColor(QStringLiteral("#4F46E5")), 2.0));
        }
        painter.drawLine(QPointF(cx, baseline + descent), QPointF(cx + a + 1, baseline + descent));
    }
    const int restStart = caretIndex + (hasCaretChar ? 1 : 0);
    if (restStart < text.size()) {
        // Limits how much of a long text is laid out per paint: a frame 800 wide with an average
        // character width of 5 gives 160 + 24 = 184 characters. The inner max avoids a division by
        // zero.
        const int n = std::max(96, int(r.width() / std::max(1, metrics.averageCharWidth())) + 24);
        painter.setPen(QColor(QStringLiteral("#1F2937")));
        painter.drawText(QPoint(x + p + a, baseline), text.mid(restStart, n));
    }
    painter.restore();
}
