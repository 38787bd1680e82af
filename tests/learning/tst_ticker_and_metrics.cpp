/*
 * Checks the typing figures from computePracticeMetrics() against a table of cases, and the
 * scrolling and painting of a TypingTickerStrip that is never shown. The strip tests write its
 * fields directly, so they must also do the follow-up work: sync the text, set caretIndex, call
 * recomputePrefixWidth() and then ensureOffsetForCaret(), which builds on the prefix width.
 * Painting is judged by rendering into images and comparing their pixels.
 */
#include "learning/learning_practice_metrics.h"
#include "learning/typing_ticker_strip.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class TestTickerAndMetrics : public QObject
{
    Q_OBJECT

private:
    // Paints the strip into an image of its own size without opening a window. The white fill
    // gives each image the same start; a new QImage has undefined content, and two equal
    // renderings could then differ.
    static QImage render(TypingTickerStrip &strip)
    {
        QImage image(strip.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        strip.render(&image);
        return image;
    }

private slots:
    // Gross speed is typed characters / 5 per minute, net speed counts the correct ones alone, and
    // accuracy is correct / typed in percent, rounded to two decimals.
    void metrics_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("typedChars");
        QTest::addColumn<int>("errors");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("accuracy");
        // A wrong key does not use up a reference character: 'x' fails against 'b', then 'b' and
        // 'c' still match. That is 1 error of 4; comparing position by position would give 3.
        QTest::newRow("abc as axbc in 60 s") << "abc"
                                             << "axbc" << 60.0 << 4 << 1 << 0.8 << 0.6 << 75.0;
        // With nothing typed the accuracy is defined as 0, where correct / typed would be 0 / 0.
        QTest::newRow("empty typed") << "abc"
                                     << "" << 30.0 << 0 << 0 << 0.0 << 0.0 << 0.0;
        // Once the reference is used up, each further character is an error, here 'x' and 'y'.
        QTest::newRow("longer than reference") << "ab"
                                               << "abxy" << 60.0 << 4 << 2 << 0.8 << 0.4 << 50.0;
        QTest::newRow("two of three") << "ab"
                                      << "axb" << 60.0 << 3 << 1 << 0.6 << 0.4 << 66.67;
        // Below 0.6 s the duration counts as 0.6 s (0.01 minutes).
        QTest::newRow("floor") << "abcde"
                               << "abcde" << 0.01 << 5 << 0 << 100.0 << 100.0 << 100.0;
        QTest::newRow("floor at 0.5 s") << "abcde"
                                        << "abcde" << 0.5 << 5 << 0 << 100.0 << 100.0 << 100.0;
        // 1 of 8 correct: 12.5 %.
        QTest::newRow("half rounds up") << "a"
                                        << "xxxxxxxa" << 60.0 << 8 << 7 << 1.6 << 0.2 << 12.5;
        QTest::newRow("gross half") << "aaaaa"
                                    << "aaaaa" << 48.0 << 5 << 0 << 1.25 << 1.25 << 100.0;
    }
    void metrics()
    {
        QFETCH(QString, reference);
        QFETCH(QString, typed);
        QFETCH(double, seconds);
        const LearningPracticeMetrics m = computePracticeMetrics(reference, typed, seconds);
        QTEST(m.typedChars, "typedChars");
        QTEST(m.errors, "errors");
        QCOMPARE(m.correctChars, m.typedChars - m.errors);
        QTEST(m.grossWpm, "gross");
        QTEST(m.netWpm, "net");
        QTEST(m.accuracy, "accuracy");
    }

    // 0.125 is exact in binary and so a true tie: rounding half to even would give 0.12 and not
    // 0.13.
    void accuracyHalfwayRoundsAwayFromZero()
    {
        // 1 correct of 16 typed is 6.25 %; 0.0625 * 10000 rounds to 625.
        QString typed(15, QLatin1Char('x'));
        typed += QLatin1Char('a');
        QCOMPARE(computePracticeMetrics(QStringLiteral("a"), typed, 60).accuracy, 6.25);
        // 5 keystrokes over 8 minutes: 0.125 WPM, shown as 0.13.
        QCOMPARE(computePracticeMetrics(QStringLiteral("abcde"), QStringLiteral("abcde"), 480).grossWpm,
                 0.13);
    }

    void offsetsForEmptyTextAndSmallWidths()
    {
        TypingTickerStrip strip;
        strip.resize(400, 104);
        strip.ensureOffsetForCaret();
        QCOMPARE(strip.scrollOffset, 0.0);
        strip.syncReferenceText(QStringLiteral("hello world"));
        strip.caretIndex = 3;
        strip.recomputePrefixWidth(3);
        strip.ensureOffsetForCaret();
        const double a = strip.metrics.horizontalAdvance(QLatin1Char('l'));
        // Puts the middle of the caret character at half the usable width, (400 - 16) / 2 = 192.
        // The caret is at 3, so the prefix is "hel" and the character is the second 'l'.
        QCOMPARE(strip.scrollOffset, 24 + strip.prefixWidth + a * 0.5 - (400 - 16) * 0.5);
        QCOMPARE(strip.prefixWidth, double(strip.metrics.horizontalAdvance(QStringLiteral("hel"))));
        // Widths 16 and 10 leave 0 and -6 after the 16 px are taken off. With no usable width the
        // offset is 0 and the centring formula is not applied.
        strip.resize(16, 104);
        strip.ensureOffsetForCaret();
        QCOMPARE(strip.scrollOffset, 0.0);
        strip.resize(10, 104);
        strip.ensureOffsetForCaret();
        QCOMPARE(strip.scrollOffset, 0.0);
        // Caret at the end: no caret character, its advance counts as 0.
        strip.resize(400, 104);
        strip.caretIndex = strip.text.size();
        strip.recomputePrefixWidth(strip.caretIndex);
        strip.ensureOffsetForCaret();
        QCOMPARE(strip.scrollOffset, 24 + strip.prefixWidth - (400 - 16) * 0.5);
    }

    void syncClampsTheCaretAndIgnoresTheSameText()
    {
        TypingTickerStrip strip;
        strip.resize(400, 104);
        strip.syncReferenceText(QStringLiteral("abcdefgh"));
        strip.caretIndex = 6;
        strip.recomputePrefixWidth(6);
        // An arbitrary value that no recalculation would be expected to produce, so it reveals
        // whether the next sync touched the offset.
        strip.scrollOffset = 1234;
        strip.syncReferenceText(QStringLiteral("abcdefgh"));
        QCOMPARE(strip.scrollOffset, 1234.0); // same text: nothing happens
        strip.syncReferenceText(QStringLiteral("abc"));
        // The caret was at 6 and is cut back to the new length of 3, with the prefix width
        // measured again to match.
        QCOMPARE(strip.caretIndex, 3);
        QCOMPARE(strip.prefixWidth, double(strip.metrics.horizontalAdvance(QStringLiteral("abc"))));
        strip.syncReferenceText(QString());
        QCOMPARE(strip.caretIndex, 0);
        QCOMPARE(strip.prefixWidth, 0.0);
        QCOMPARE(strip.scrollOffset, 0.0);
    }

    void englishIgnoresTheErrorFlashHindiShowsIt()
    {
        TypingTickerStrip strip;
        strip.resize(500, 104);
        strip.syncReferenceText(QStringLiteral("dkj lj"));
        strip.caretIndex = 1;
        strip.recomputePrefixWidth(1);
        strip.ensureOffsetForCaret();
        const QImage calm = render(strip);
        strip.errorActive = true;
        QCOMPARE(render(strip), calm);

        strip.hindiMode = true;
        // Setting hindiMode directly does not refresh the font metrics, so they are marked stale
        // before the prefix is measured again.
        strip.metricsDirty = true;
        strip.errorActive = false;
        strip.recomputePrefixWidth(1);
        strip.ensureOffsetForCaret();
        // The reference image is taken after the switch to Hindi, so errorActive is the one
        // difference between the two images compared.
        const QImage hindiCalm = render(strip);
        strip.errorActive = true;
        QVERIFY(render(strip) != hindiCalm);
    }

    void emptyTextDrawsOnlyTheFrame()
    {
        TypingTickerStrip strip;
        strip.resize(300, 104);
        const QImage image = render(strip);
        // The middle of the strip is the frame's fill, no text.
        const QColor fill = image.pixelColor(150, 52);
        QCOMPARE(fill.name(), QStringLiteral("#fcfdff"));
    }
};

QTEST_MAIN(TestTickerAndMetrics)
#include "tst_ticker_and_metrics.moc"
