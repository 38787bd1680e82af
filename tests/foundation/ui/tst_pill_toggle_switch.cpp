/*
 * Checks the pill switch in its state, its motion and its pixels: a change of the checked state
 * switches colour and label at once, while an animation of the thumbSlide property moves the thumb
 * after it. Each test builds its own switch, so none depends on another. Tests of motion set the
 * animation's time or poll until it ends, and the painting test sets the slide itself and reads
 * single pixels from an image drawn off screen.
 */
#include "foundation/ui/pill_toggle_switch.h"

#include <QImage>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

const QRgb kGrey = qRgb(0xC7, 0xC7, 0xCC);
const QRgb kGreen = qRgb(0x4c, 0xd9, 0x64);
const QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);

QImage rendered(PillToggleSwitch &toggle)
{
    QImage image(toggle.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first. The render flags leave out the
    // window background, so whatever the switch does not paint stays transparent.
    image.fill(Qt::transparent);
    toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString colour_at(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    // QColor::name() drops the alpha, so an unpainted pixel would otherwise read as black,
    // #000000.
    return qAlpha(pixel) == 0 ? QStringLiteral("transparent") : QColor(pixel).name();
}

} // namespace

class TestPillToggleSwitch : public QObject
{
    Q_OBJECT

private slots:
    void newSwitchIsOffWithoutAnimation()
    {
        PillToggleSwitch toggle;
        QVERIFY(toggle.isCheckable());
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggle.labelText(), QStringLiteral("Alt Keys: OFF"));
        QCOMPARE(toggle.trackColor(), QColor(kGrey));
        // QCOMPARE compares doubles by relative difference, so against 0.0 only an exact zero
        // passes.
        QCOMPARE(toggle.thumbSlide(), 0.0);
        QCOMPARE(toggle.sizeHint(), QSize(152, 30));
        QCOMPARE(toggle.minimumSizeHint(), QSize(152, 30));
        QCOMPARE(toggle.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(toggle.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(toggle.focusPolicy(), Qt::StrongFocus);
        QCOMPARE(toggle.cursor().shape(), Qt::PointingHandCursor);

        // The animation is reached as a child object of the switch, which must therefore stay its
        // parent.
        auto *animation = toggle.findChild<QPropertyAnimation *>();
        QVERIFY(animation != nullptr);
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(animation->propertyName(), QByteArray("thumbSlide"));
        QCOMPARE(animation->duration(), 160);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutCubic);
    }

    void thumbSlideIsClamped_data()
    {
        QTest::addColumn<double>("written");
        QTest::addColumn<double>("stored");
        QTest::newRow("above 1") << 1.7 << 1.0;
        QTest::newRow("below 0") << -0.2 << 0.0;
        QTest::newRow("inside") << 0.25 << 0.25;
        QTest::newRow("ends") << 1.0 << 1.0;
        // Comparisons with NaN are false, so a clamp built on them could let it through; the rule
        // is that it is stored as 0, the off end.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << 1.0;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0.0;
    }

    void thumbSlideIsClamped()
    {
        QFETCH(double, written);
        QFETCH(double, stored);
        PillToggleSwitch toggle;
        // setProperty returns true only for a property declared with Q_PROPERTY; a misspelt name
        // would make a dynamic property and return false.
        QVERIFY(toggle.setProperty("thumbSlide", written));
        QCOMPARE(toggle.property("thumbSlide").toDouble(), stored);
    }

    void clickChecksAndSlides()
    {
        PillToggleSwitch toggle;
        // The switch is never shown, so nothing else gives it its size, and mouseClick without a
        // position aims at the middle of the widget.
        toggle.resize(toggle.sizeHint());
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
        auto *animation = toggle.findChild<QPropertyAnimation *>();

        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.at(0).at(0).toBool(), true);
        QCOMPARE(toggle.trackColor(), QColor(kGreen));
        QCOMPARE(toggle.labelText(), QStringLiteral("Alt Keys: ON"));
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->endValue().toDouble(), 1.0);
        // Colour and label have changed already, but the thumb must still be on its way; a jump to
        // the end would fail here.
        QVERIFY(toggle.thumbSlide() < 1.0);
        // The animation advances only while events are processed, which the polling macro does
        // between its tries.
        QTRY_COMPARE(toggle.thumbSlide(), 1.0);
        QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
    }

    void programmaticAndKeyboardChangesAnimateToo()
    {
        PillToggleSwitch toggle;
        auto *animation = toggle.findChild<QPropertyAnimation *>();
        // No click is involved, so the slide has to start from the change of state and not from
        // the mouse handling.
        toggle.setChecked(true);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QTRY_COMPARE(toggle.thumbSlide(), 1.0);

        // Made after the first change, so the count of 1 below belongs to the space key alone.
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        toggle.setFocus();
        QTest::keyClick(&toggle, Qt::Key_Space);
        QCOMPARE(toggled.count(), 1);
        QVERIFY(!toggle.isChecked());
        QTRY_COMPARE(toggle.thumbSlide(), 0.0);
    }

    void clickDuringSlideReversesFromWhereTheThumbIs()
    {
        PillToggleSwitch toggle;
        toggle.resize(toggle.sizeHint());
        auto *animation = toggle.findChild<QPropertyAnimation *>();

        QTest::mouseClick(&toggle, Qt::LeftButton);
        // 60 of 160 ms is 0.375 of the time, and OutCubic turns that into 1 - 0.625 cubed, about
        // 0.76 of the way, well inside the range checked below.
        animation->setCurrentTime(60); // halfway through the slide, whatever the machine's speed
        const double mid = toggle.thumbSlide();
        QVERIFY2(mid > 0.1 && mid < 1.0, qPrintable(QString::number(mid)));

        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
        // The way back starts at the thumb's present place; starting from 1.0 would make it jump
        // forward first.
        QCOMPARE(animation->startValue().toDouble(), mid);
        QCOMPARE(toggle.thumbSlide(), mid);
        QCOMPARE(animation->endValue().toDouble(), 0.0);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QTRY_COMPARE(toggle.thumbSlide(), 0.0);
    }

    void geometryAndPainting()
    {
        PillToggleSwitch toggle;
        toggle.resize(152, 30);
        // The track is centred in height, (30 - 20) / 2 = 5, and leaves 152 - 106 - 40 = 6 pixels
        // free at the right.
        QCOMPARE(toggle.switchTrackRect(), QRect(106, 5, 40, 20));
        // QRect::bottom() is the last row inside, 5 + 20 - 1 = 24, so row 25 is the first one
        // below the track.
        QCOMPARE(toggle.switchTrackRect().bottom(), 24);

        // Off: thumb over x 108..123, y 7..22, grey track around it.
        QImage image = rendered(toggle);
        // Column 116 runs through the middle of the thumb. Going down it meets nothing, track,
        // thumb, track and nothing again, with rows 4 and 25 just outside the track.
        QCOMPARE(colour_at(image, 116, 4), QStringLiteral("transparent"));
        QCOMPARE(colour_at(image, 116, 5), QColor(kGrey).name());
        QCOMPARE(colour_at(image, 116, 6), QColor(kGrey).name());
        QCOMPARE(colour_at(image, 116, 8), QColor(kWhite).name());
        QCOMPARE(colour_at(image, 116, 21), QColor(kWhite).name());
        QCOMPARE(colour_at(image, 116, 23), QColor(kGrey).name());
        QCOMPARE(colour_at(image, 116, 24), QColor(kGrey).name());
        QCOMPARE(colour_at(image, 116, 25), QStringLiteral("transparent"));
        QCOMPARE(colour_at(image, 138, 15), QColor(kGrey).name());

        // On: the thumb has travelled 20 pixels over a green track.
        toggle.setChecked(true);
        // setChecked starts the animation, so the slide is set after it; no events are processed
        // before the drawing, so the animation cannot move the thumb again.
        toggle.setThumbSlide(1.0);
        image = rendered(toggle);
        // The thumb now covers x 128..143, so column 116 shows bare track and 136 the thumb.
        QCOMPARE(colour_at(image, 116, 15), QColor(kGreen).name());
        QCOMPARE(colour_at(image, 136, 8), QColor(kWhite).name());
        QCOMPARE(colour_at(image, 136, 23), QColor(kGreen).name());

        // Halfway the thumb sits 10 pixels in.
        toggle.setThumbSlide(0.5);
        image = rendered(toggle);
        QCOMPARE(colour_at(image, 126, 15), QColor(kWhite).name());
        // The thumb covers x 118..133 here, so 109, under it when off, is track again. It is green
        // at half way too, as the colour follows the checked state and not the slide.
        QCOMPARE(colour_at(image, 109, 15), QColor(kGreen).name());
    }
};

QTEST_MAIN(TestPillToggleSwitch)
#include "tst_pill_toggle_switch.moc"
