/*
 * Runs a typing drill over a long text made of one line repeated, with an index marking the next
 * character. An accepted key moves the index, and the ticker then gets three slices of the text:
 * typed, current and rest. The ticker centres them, fits its font to the widest slice and
 * underlines the current character. Keys count only while the direct parent's timeRemaining
 * property is above zero, so the widget has to stay a child of the object that carries it.
 */
#include "learning/line_by_line_drill_widget.h"

#include "learning/drill_fonts.h"
#include "learning/kruti_keyings.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kTickerNormalStyle[] = "QTextEdit#DrillTypingTicker { background-color: #313244; border: 2px "
                                  "solid #45475a; border-radius: 12px;}";
const char kTickerErrorStyle[] = "QTextEdit#DrillTypingTicker { background-color: #313244; border: 2px solid "
                                 "#F38BA8; border-radius: 12px;}";

constexpr int kTypedWindow = 12;
constexpr int kRestWindow = 24;
constexpr int kLineRounds = 200;

// The property is looked up by name, which spares this code the parent's class. No parent, no such
// property or a value that does not convert to an integer all count as no session.
bool parentSessionActive(const QObject *widget)
{
    const QObject *owner = widget->parent();
    if (!owner)
        return false;
    const QVariant remaining = owner->property("timeRemaining");
    bool ok = false;
    const int seconds = remaining.toInt(&ok);
    return remaining.isValid() && ok && seconds > 0;
}

} // namespace

QStringList drillWordList(const QStringList &words)
{
    QStringList list;
    for (const QString &word : words) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty())
            list.append(trimmed);
    }
    // Without a fallback word the drill line would be nothing but a single blank.
    if (list.isEmpty())
        list.append(QStringLiteral("typo"));
    return list;
}

DrillTypingTicker::DrillTypingTicker(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("DrillTypingTicker"));
    setReadOnly(true);
    setFrameStyle(QFrame::NoFrame);
    // The ticker only displays; without focus it leaves the keys to the drill widget.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::NoWrap);
    setFixedSize(840, 120);
    setStyleSheet(QLatin1String(kTickerNormalStyle));
    document()->setDefaultFont(drillFont(38, false));
    setViewportMargins(0, 32, 0, 0);
}

void DrillTypingTicker::setHindiText(bool hindi)
{
    hindiText = hindi;
    fitFontToBox();
}

void DrillTypingTicker::setWindowSource(const QString &line, int length)
{
    windowSource = line;
    windowLength = length;
    fitFontToBox();
}

void DrillTypingTicker::fitFontToBox()
{
    // 38 points, or less where a window of the text would be wider than the
    // box: the centred line would then start left of it and lose its first
    // letters. Measured on the viewport, as the document lays the line out.
    QFont font = drillFont(38, hindiText);
    const qreal room = viewport()->width() - 2 * document()->documentMargin() - 2;
    if (room > 0 && !windowSource.isEmpty() && windowLength > 0) {
        // A window runs on into the next round of the line, however short
        // the line is.
        const QString rounds = windowSource.repeated(windowLength / windowSource.size() + 2);
        // Any character of the line can become the left edge of a window, and widths differ with a
        // proportional font, so each start is measured. The rounds are long enough for that: a
        // line of 10 characters and a window of 37 give 37 / 10 + 2 = 5 rounds, and the last
        // window ends at 9 + 37 = 46 of 50.
        const auto widest = [&](const QFont &candidate) {
            const QFontMetricsF metrics(candidate, viewport());
            qreal most = 0;
            for (int start = 0; start < windowSource.size(); ++start)
                most = qMax(most, metrics.horizontalAdvance(rounds.mid(start, windowLength)));
            return most;
        };
        // Glyph advances do not scale exactly with the size: shrink until it fits.
        for (int tries = 0; tries < 20; ++tries) {
            const qreal width = widest(font);
            if (width <= room)
                break;
            // The factor is capped at 0.995 so that each try really shrinks the font, even when
            // the ratio is almost 1. A width of 1000 in a room of 800 takes 38 points to 30.4.
            font.setPointSizeF(font.pointSizeF() * qMin(room / width, 0.995));
        }
    }
    // The segments' formats set colours but no font, so the text follows this default.
    document()->setDefaultFont(font);
}

// The fit depends on the viewport's width, so it is repeated whenever that may have changed.
void DrillTypingTicker::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fitFontToBox();
}

void DrillTypingTicker::setTickerSegments(const QString &typed, const QString &current, const QString &rest)
{
    // The current character follows the typed slice, so its document position is that slice's
    // length; -1 tells paintEvent to draw no underline.
    caretIndex = current.isEmpty() ? -1 : typed.size();

    QTextCharFormat typedFormat;
    typedFormat.setForeground(QColor(QStringLiteral("#6C7086")));
    QTextCharFormat currentFormat;
    currentFormat.setForeground(QColor(QStringLiteral("#00FFFF")));
    currentFormat.setUnderlineStyle(QTextCharFormat::NoUnderline);
    QTextCharFormat restFormat;
    restFormat.setForeground(QColor(QStringLiteral("#CDD6F4")));

    document()->clear();
    QTextCursor cursor(document());
    QTextBlockFormat block;
    // The document is refilled from empty on each update, so the alignment has to be set each time
    // too.
    block.setAlignment(Qt::AlignCenter);
    cursor.setBlockFormat(block);
    cursor.insertText(typed, typedFormat);
    cursor.insertText(current, currentFormat);
    cursor.insertText(rest, restFormat);
    viewport()->update();
}

void DrillTypingTicker::flashErrorBorder()
{
    setStyleSheet(QLatin1String(kTickerErrorStyle));
    // With this as context object, Qt drops the call if the ticker is destroyed within the 100 ms.
    QTimer::singleShot(100, this, &DrillTypingTicker::resetBorder);
}

void DrillTypingTicker::resetBorder()
{
    setStyleSheet(QLatin1String(kTickerNormalStyle));
}

// Draws the underline by hand, after the base class has painted the text, so that it lies on top.
// It is as wide as the character's advance, which also makes it visible under a blank; a character
// without advance gets none.
void DrillTypingTicker::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    const QString plain = document()->toPlainText();
    if (caretIndex < 0 || caretIndex >= plain.size())
        return;
    QTextCursor cursor(document());
    cursor.setPosition(caretIndex);
    const QRect rect = cursorRect(cursor);
    const qreal advance = QFontMetricsF(document()->defaultFont()).horizontalAdvance(plain.at(caretIndex));
    if (advance <= 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(QStringLiteral("#00FFFF")), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const qreal y = rect.bottom() - 1;
    painter.drawLine(QPointF(rect.left(), y), QPointF(rect.left() + advance, y));
}

LineByLineDrillWidget::LineByLineDrillWidget(const QStringList &words, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LineByLineDrillWidget"));
    // The trailing blank separates the last word of one round from the first word of the next.
    const QString line = drillWordList(words).join(QLatin1Char(' ')) + QLatin1Char(' ');
    drillText = line.repeated(kLineRounds);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ticker = new DrillTypingTicker(this);
    // The longest slice the ticker can get is 12 typed characters, the current one and 24 to come,
    // 37 in all.
    ticker->setWindowSource(line, kTypedWindow + 1 + kRestWindow);
    layout->addWidget(ticker);
    auto *hint = new QLabel(QStringLiteral("Type correctly to advance \u2022 Mistakes are blocked"), this);
    hint->setObjectName(QStringLiteral("DrillHint"));
    hint->setStyleSheet(QStringLiteral("color: #6C7086; font-size: 11pt;"));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);

    setFocusPolicy(Qt::StrongFocus);
    updateDisplay();
}

bool LineByLineDrillWidget::sessionActive() const
{
    return parentSessionActive(this);
}

void LineByLineDrillWidget::setHindiText(bool hindi)
{
    hindiText = hindi;
    ticker->setHindiText(hindi);
    updateDisplay();
}

void LineByLineDrillWidget::updateDisplay()
{
    const int i = cursorIndex;
    // Near the start there are fewer than 12 typed characters: index 3 shows 0 to 2, index 50
    // shows 38 to 49.
    const int typedStart = qMax(0, i - kTypedWindow);
    ticker->setTickerSegments(drillText.mid(typedStart, i - typedStart), drillText.mid(i, 1),
                              drillText.mid(i + 1, kRestWindow));
}

void LineByLineDrillWidget::keyPressEvent(QKeyEvent *event)
{
    // Consumed in every case: no key travels on to the dialog.
    if (!sessionActive())
        return;
    // Only accepted characters lie behind the cursor, so there is nothing to take back. Backspace
    // carries a text of its own and would otherwise flash as a mistake.
    if (event->key() == Qt::Key_Backspace)
        return;
    const QString keyText = event->text();
    // Keys such as Shift and the arrows produce no text and must not count as mistakes.
    if (keyText.isEmpty())
        return;
    // The expected character is compared first; only a mismatch tries another keying. That call
    // may rewrite the word in drillText, so it has to come before advance() redraws.
    if (keyText == drillText.mid(cursorIndex, 1) || followOtherKeying(keyText)) {
        advance();
        return;
    }
    ticker->flashErrorBorder();
}

void LineByLineDrillWidget::advance()
{
    // Past the last round the drill starts again at its first character.
    if (++cursorIndex >= drillText.size())
        cursorIndex = 0;
    updateDisplay();
}

// Accepts a key that fits another keying of the current word and swaps that keying into the text.
// With "izfr" expected and ç typed first, the word becomes "çfr" and advance() moves on to f. The
// new keying begins with everything typed so far plus this key, so cursorIndex stays valid
// although the text's length may change.
bool LineByLineDrillWidget::followOtherKeying(const QString &keyText)
{
    if (!hindiText || keyText.size() != 1)
        return false;
    // Index 0 is handled apart because lastIndexOf takes -1 as the last character and would search
    // from the end. Elsewhere, finding no blank gives -1 + 1 = 0, the start of the text.
    const int start = cursorIndex == 0 ? 0 : drillText.lastIndexOf(QLatin1Char(' '), cursorIndex - 1) + 1;
    int end = drillText.indexOf(QLatin1Char(' '), cursorIndex);
    if (end < 0)
        end = drillText.size();
    const QString word = drillText.mid(start, end - start);
    const QString keying = kruti_keying_continuing(word, drillText.mid(start, cursorIndex - start) + keyText);
    if (keying.isEmpty())
        return false;
    // The other keying is drawn as the same word; this pass of the line shows it.
    drillText.replace(start, word.size(), keying);
    return true;
}

void LineByLineDrillWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes the focus on showing, so that typing works without a click first.
    setFocus(Qt::OtherFocusReason);
}
