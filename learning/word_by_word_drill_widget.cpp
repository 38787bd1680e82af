/*
 * Runs a typing drill over one long repeated word list and paints it as a vertical wheel. A key
 * press passes the session check and goes to handleKey, which counts correct characters in
 * typedCount until the word is complete; the space bar then starts an animation that moves
 * scrollPosition one row on. currentIndex changes only when that animation ends, so until then the
 * finished word is still the active one. Keys arriving in between are queued and replayed by
 * onAdvanceFinished. Painting reads this state and changes none of it.
 */
#include "learning/word_by_word_drill_widget.h"

#include "learning/drill_fonts.h"
#include "learning/kruti_keyings.h"
#include "learning/line_by_line_drill_widget.h"

#include <QEasingCurve>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const char kWheelNormalStyle[] =
    "QWidget#WordByWordDrillWidget { background-color: #1E1E2E; border-radius: 12px;}";
const char kWheelErrorStyle[] = "QWidget#WordByWordDrillWidget { background-color: #313244; border: 2px "
                                "solid #F38BA8; border-radius: 12px;}";

// The prepared list is laid end to end this many times, so 50 words give 20000 rows before
// onAdvanceFinished wraps to the start.
constexpr int kWordRounds = 400;
constexpr double kRowPitch = 62.0;
// The scale reaches 0 at 2.8 rows: the neighbours of a centred word get about 0.64, the next ones
// 0.29, and from the third row on the font stays at its smallest.
constexpr double kFadeDistance = 173.6;
constexpr int kWordsBefore = 5;
constexpr int kWordsAfter = 8;
constexpr double kDrawMargin = 80.0;
constexpr int kAdvanceMs = 340;

const QColor kDoneColor(QStringLiteral("#6C7086"));
const QColor kComingColor(QStringLiteral("#CDD6F4"));
const QColor kCaretColor(QStringLiteral("#00FFFF"));
const QColor kRestColor(QStringLiteral("#45475A"));

// Turns the vertical middle of a row into a text baseline. With ascent 40 and descent 10 the
// baseline lies 10.5 pixels lower, so y = 190 gives 200.
int baselineFor(int y, const QFontMetrics &metrics)
{
    return int(y + 0.35 * (metrics.ascent() - metrics.descent()));
}

QPen caretPen()
{
    return QPen(kCaretColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

WordByWordDrillWidget::WordByWordDrillWidget(const QStringList &givenWords, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WordByWordDrillWidget"));
    const QStringList list = drillWordList(givenWords);
    words.reserve(list.size() * kWordRounds);
    for (int round = 0; round < kWordRounds; ++round)
        words.append(list);
    setMinimumHeight(380);
    setFocusPolicy(Qt::StrongFocus);
    // Lets the style sheet paint the background of this plain widget.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QLatin1String(kWheelNormalStyle));
}

// The property is read anew at each call, so a running countdown needs no signal to this widget. A
// missing parent, a missing property or a value that does not convert to a number counts as no
// session.
bool WordByWordDrillWidget::sessionActive() const
{
    const QObject *owner = parent();
    if (!owner)
        return false;
    const QVariant remaining = owner->property("timeRemaining");
    bool ok = false;
    const int seconds = remaining.toInt(&ok);
    return remaining.isValid() && ok && seconds > 0;
}

void WordByWordDrillWidget::setHindiText(bool hindi)
{
    hindiText = hindi;
    update();
}

// Sizes run from 16 at scale 0 to 46 at scale 1, cut to whole numbers: 0.64 gives 16 + 19.2, so
// 35.
QFont WordByWordDrillWidget::fontForScale(float scale) const
{
    int size = 16;
    if (scale > 1.0f)
        size = 46;
    else if (scale > 0.0f)
        size = int(16 + 30 * scale);
    return drillFont(size, hindiText);
}

// Counts one character that the caller has already accepted. The length is read from the list
// here, after a possible swap by followOtherKeying, so the word ends by its new spelling.
void WordByWordDrillWidget::typeOneCharacter()
{
    ++typedCount;
    if (typedCount >= words.at(currentIndex).size())
        wordComplete = true;
    update();
}

void WordByWordDrillWidget::keyPressEvent(QKeyEvent *event)
{
    // Consumed in every case: no key travels on to the dialog.
    if (!sessionActive())
        return;
    if (animating) {
        // At speed the next word is typed while the wheel still turns.
        keysDuringAdvance.append({event->key(), event->text()});
        return;
    }
    handleKey(event->key(), event->text());
}

// Judges live and replayed keys alike. The space bar is settled first, since it can either leave a
// finished word or be a character of an unfinished one; where neither applies it is ignored
// without an error flash.
void WordByWordDrillWidget::handleKey(int key, const QString &text)
{
    const QString &word = words.at(currentIndex);
    if (key == Qt::Key_Space) {
        if (typedCount >= word.size()) {
            startAdvanceAnimation();
            return;
        }
        const QChar expected = word.at(typedCount);
        // An underscore in the word also accepts the space bar: in "a_b" with one character typed,
        // a space moves typedCount to 2.
        if (expected == QLatin1Char(' ') || expected == QLatin1Char('_'))
            typeOneCharacter();
        return;
    }
    // Modifier keys carry no text. Backspace does carry a control character, so it is named here;
    // otherwise it would flash as a mistake.
    if (text.isEmpty() || key == Qt::Key_Backspace)
        return;
    if (wordComplete) {
        flashError();
        return;
    }
    if (typedCount < word.size() && text == QString(word.at(typedCount))) {
        typeOneCharacter();
        return;
    }
    if (followOtherKeying(text))
        return;
    flashError();
}

// Offers the typed part plus the new key to kruti_keying_continuing; an empty answer leaves the
// word as it was. Any other answer replaces the word at this one place in the list, so its repeats
// in later rounds keep their own spelling.
bool WordByWordDrillWidget::followOtherKeying(const QString &keyText)
{
    if (!hindiText || keyText.size() != 1)
        return false;
    QString &word = words[currentIndex];
    const QString keying = kruti_keying_continuing(word, word.left(typedCount) + keyText);
    if (keying.isEmpty())
        return false;
    // The other keying is drawn as the same word; the wheel shows it from here on.
    word = keying;
    typeOneCharacter();
    return true;
}

void WordByWordDrillWidget::startAdvanceAnimation()
{
    if (animating)
        return;
    animating = true;
    wordComplete = false;
    auto *animation = new QVariantAnimation(this);
    advanceAnimation = animation;
    animation->setDuration(kAdvanceMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(double(currentIndex));
    animation->setEndValue(double(currentIndex + 1));
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        scrollPosition = value.toDouble();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, &WordByWordDrillWidget::onAdvanceFinished);
    // Each turn deletes its own animation object, so a new turn started from within
    // onAdvanceFinished is not affected.
    connect(animation, &QVariantAnimation::finished, animation, &QObject::deleteLater);
    animation->start();
}

// The new index and the cleared animation state must be in place before queued keys are replayed,
// because handleKey may start another turn at once. That turn sets animating, which stops the loop
// and leaves the remaining keys for its own end.
void WordByWordDrillWidget::onAdvanceFinished()
{
    typedCount = 0;
    wordComplete = false;
    ++currentIndex;
    if (currentIndex >= words.size())
        currentIndex = 0;
    // This matters after the last word, where the wheel has rolled to words.size() and must jump
    // back to 0.
    scrollPosition = currentIndex;
    animating = false;
    advanceAnimation = nullptr;
    update();
    // The keys that came meanwhile, until one of them rolls the wheel again.
    while (!keysDuringAdvance.isEmpty() && !animating) {
        // The key is taken out before the session check, so keys queued when time runs out are
        // dropped.
        const QPair<int, QString> key = keysDuringAdvance.takeFirst();
        if (sessionActive())
            handleKey(key.first, key.second);
    }
}

void WordByWordDrillWidget::flashError()
{
    setStyleSheet(QLatin1String(kWheelErrorStyle));
    // With this as the context object, the reset is not run if the widget is destroyed within the
    // 100 milliseconds.
    QTimer::singleShot(100, this, [this] { setStyleSheet(QLatin1String(kWheelNormalStyle)); });
}

void WordByWordDrillWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event); // the styled background
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const int centreX = width() / 2;
    const int centreY = height() / 2;
    const double p = scrollPosition;
    const int k = int(p);
    // The index window keeps the loop short on the long list. At rest and 380 pixels high, the
    // margin test below lets through rows within 190 + 80 = 270 pixels of the centre, four on each
    // side.
    const int first = std::max(0, k - kWordsBefore);
    const int last = std::min(k + kWordsAfter, int(words.size()) - 1);

    std::vector<int> order;
    for (int i = first; i <= last; ++i)
        order.push_back(i);
    // Farthest rows come first, so the word nearest the centre is painted last and lies on top
    // where texts overlap.
    std::sort(order.begin(), order.end(), [p](int a, int b) { return std::fabs(a - p) > std::fabs(b - p); });

    for (const int i : order) {
        const double offset = (i - p) * kRowPitch;
        const double y = centreY + offset;
        if (y < -kDrawMargin || y > height() + kDrawMargin)
            continue;
        const float scale = float(std::max(0.0, 1.0 - std::fabs(offset) / kFadeDistance));
        const QString &word = words.at(i);
        if (word.isEmpty())
            continue;
        const QFont font = fontForScale(scale);
        if (i == currentIndex) {
            paintActiveWord(painter, centreX, int(y), word, font, wordComplete && !animating, animating);
        } else if (i < currentIndex) {
            // One full row above the centre the opacity is 0.643 * 120 + 80, cut to 157 of 255; it
            // does not fall below 80.
            paintWordPlain(painter, centreX, int(y), word, font, kDoneColor, int(scale * 120 + 80));
        } else {
            // The exponent makes coming words fade a little faster: one full row below the centre
            // gives about 134, and the least is 50.
            paintWordPlain(painter, centreX, int(y), word, font, kComingColor,
                           int(std::pow(double(scale), 1.15) * 140 + 50));
        }
    }
}

void WordByWordDrillWidget::paintWordPlain(QPainter &painter, int centreX, int y, const QString &word,
                                           const QFont &font, const QColor &color, int alpha) const
{
    if (word.isEmpty())
        return;
    painter.setFont(font);
    QColor pen = color;
    pen.setAlpha(alpha);
    painter.setPen(pen);
    const QFontMetrics metrics(font);
    painter.drawText(centreX - metrics.horizontalAdvance(word) / 2, baselineFor(y, metrics), word);
}

void WordByWordDrillWidget::paintActiveWord(QPainter &painter, int centreX, int y, const QString &word,
                                            const QFont &font, bool completeAndIdle, bool advancing) const
{
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int b = baselineFor(y, metrics);
    if (completeAndIdle) {
        const int advance = metrics.horizontalAdvance(word);
        const int x = centreX - advance / 2;
        painter.setPen(kDoneColor);
        painter.drawText(x, b, word);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(caretPen());
        // This short bar, two pixels past the word, takes the place of the underline while the
        // space bar is awaited.
        painter.drawLine(x + advance + 2, b + 3, x + advance + 2 + 9, b + 3);
        return;
    }
    if (advancing) {
        QColor done = kDoneColor;
        done.setAlpha(240);
        painter.setPen(done);
        painter.drawText(centreX - metrics.horizontalAdvance(word) / 2, b, word);
        return;
    }
    const QString typed = word.left(typedCount);
    const QString current = word.mid(typedCount, 1);
    const QString rest = word.mid(typedCount + 1);
    const int wTyped = metrics.horizontalAdvance(typed);
    // At least one pixel, so the underline keeps a length even under a glyph without an advance of
    // its own.
    const int wCurrent = std::max(1, metrics.horizontalAdvance(current));
    const int wRest = metrics.horizontalAdvance(rest);
    // The three parts are centred as one line: widths of 20, 30 and 25 start 37 pixels left of the
    // centre, and x then moves on past each drawn part.
    int x = centreX - (wTyped + wCurrent + wRest) / 2;
    if (!typed.isEmpty()) {
        painter.setPen(kDoneColor);
        painter.drawText(x, b, typed);
        x += wTyped;
    }
    painter.setPen(kCaretColor);
    painter.drawText(x, b, current);
    painter.setPen(caretPen());
    painter.drawLine(x, b + 3, x + wCurrent, b + 3);
    x += wCurrent;
    if (!rest.isEmpty()) {
        painter.setPen(kRestColor);
        painter.drawText(x, b, rest);
    }
}

void WordByWordDrillWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Key presses go to the focused widget, so taking the focus here lets typing begin without a
    // click.
    setFocus(Qt::OtherFocusReason);
}
