#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QRect>

class QPropertyAnimation;

// A checkable button drawn as a label beside a pill-shaped track whose round
// thumb slides to the right when checked ("Alt Keys: ON") and to the left
// when not.
class PillToggleSwitch : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(double thumbSlide READ thumbSlide WRITE setThumbSlide)

public:
    explicit PillToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // 0 = thumb at the off end, 1 = at the on end; writes are clamped.
    double thumbSlide() const { return m_thumbSlide; }
    void setThumbSlide(double value);

    QRect switchTrackRect() const;
    QColor trackColor() const;
    QString labelText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void syncThumbTarget(bool checked, bool animate);

    double m_thumbSlide = 0.0;
    QPropertyAnimation *m_thumbAnimation = nullptr;
};
