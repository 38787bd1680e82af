/*
 * Draws an on/off switch whose thumb position is a number from 0 to 1, separate from the checked
 * state. A state change, by click or by setChecked(), goes through syncThumbTarget(), which starts
 * an animation towards the new end. The animation writes the thumbSlide property, and each write
 * requests a repaint that places the thumb. Label and track colour follow the checked state at
 * once, so only the thumb lags behind.
 */
#include "foundation/ui/pill_toggle_switch.h"

#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

namespace {

constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 20;
constexpr int kTrackRightInset = 46; // track starts this far from the right edge
constexpr int kThumbSize = 16;
// Track width less the thumb and a 2 pixel gap at each end: 40 - 16 - 4 = 20.
constexpr int kThumbTravel = 20;
constexpr int kSlideMs = 160;

} // namespace

PillToggleSwitch::PillToggleSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setChecked(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    // The name must match the Q_PROPERTY, through which the animation writes. The button is the
    // parent and so deletes it.
    m_thumbAnimation = new QPropertyAnimation(this, "thumbSlide", this);
    m_thumbAnimation->setDuration(kSlideMs);
    m_thumbAnimation->setEasingCurve(QEasingCurve::OutCubic);

    syncThumbTarget(isChecked(), false);
}

QSize PillToggleSwitch::sizeHint() const
{
    return QSize(152, 30);
}

QSize PillToggleSwitch::minimumSizeHint() const
{
    return sizeHint();
}

void PillToggleSwitch::setThumbSlide(double value)
{
    // NaN is not above 0, so it lands at the off end.
    if (value > 1.0)
        m_thumbSlide = 1.0;
    else if (!(value > 0.0))
        m_thumbSlide = 0.0;
    else
        m_thumbSlide = value;
    update();
}

QRect PillToggleSwitch::switchTrackRect() const
{
    return QRect(width() - kTrackRightInset, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
}

QColor PillToggleSwitch::trackColor() const
{
    return isChecked() ? QColor(QStringLiteral("#4cd964")) : QColor(QStringLiteral("#C7C7CC"));
}

QString PillToggleSwitch::labelText() const
{
    return isChecked() ? QStringLiteral("Alt Keys: ON") : QStringLiteral("Alt Keys: OFF");
}

void PillToggleSwitch::syncThumbTarget(bool checked, bool animate)
{
    const double target = checked ? 1.0 : 0.0;
    // The pointer is still null while the constructor runs setChecked(), ahead of creating the
    // animation.
    if (m_thumbAnimation == nullptr) {
        setThumbSlide(target);
        return;
    }
    // Restarting from the current position makes a click during a slide
    // reverse it from where the thumb is.
    m_thumbAnimation->stop();
    if (animate) {
        m_thumbAnimation->setStartValue(m_thumbSlide);
        m_thumbAnimation->setEndValue(target);
        m_thumbAnimation->start();
    } else {
        setThumbSlide(target);
    }
}

void PillToggleSwitch::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QFont labelFont = font();
    labelFont.setPointSize(9);
    labelFont.setWeight(QFont::Bold);
    painter.setFont(labelFont);
    painter.setPen(QColor(QStringLiteral("#2c3e50")));
    // The label's room ends at w - 50, 4 pixels before the track.
    painter.drawText(QRect(4, 0, w - 54, h), Qt::AlignLeft | Qt::AlignVCenter, labelText());

    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor());
    painter.drawRoundedRect(switchTrackRect(), 10, 10, Qt::AbsoluteSize);

    const int offset = static_cast<int>(std::lround(kThumbTravel * m_thumbSlide));
    painter.setBrush(QColor(QStringLiteral("#FFFFFF")));
    // At width 152 the track spans 106 to 146, and the thumb's left edge runs from 108 (off) to
    // 128 (on).
    painter.drawEllipse(QRect(w - 44 + offset, (h - kTrackHeight) / 2 + 2, kThumbSize, kThumbSize));
}

void PillToggleSwitch::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    update();
}

void PillToggleSwitch::checkStateSet()
{
    QAbstractButton::checkStateSet();
    syncThumbTarget(isChecked(), true);
    update();
}

// Needed beside checkStateSet(), which Qt does not call for a setChecked() made from within
// nextCheckState(), as on a click.
void PillToggleSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    syncThumbTarget(isChecked(), true);
    update();
}
