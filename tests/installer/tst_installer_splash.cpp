/*
 * Checks the splash's progress curve as a plain function, then the window that shows it. The
 * window test takes one splash through its life: shown, moved by its timer, stopped, switched to
 * success and closed by itself. A second splash, ticked by hand, ties the bar to the curve's value
 * at tick 9.
 */
#include "installer/splash_progress.h"
#include "installer/updater_window.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

class TestInstallerSplash : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the tests, so the scale is set before any splash exists.
    void initTestCase() { qputenv("MENTRA_UPDATER_TIME_SCALE", "0.01"); }
    void progressClimbsAndStopsBelow93();
    void windowShowsProgressAndSuccess();
};

void TestInstallerSplash::progressClimbsAndStopsBelow93()
{
    int value = 0;
    QMap<int, int> seen;
    for (int tick = 1; tick <= 3000; ++tick) {
        const int next = nextSplashProgress(value, tick);
        QVERIFY(next >= value);
        QVERIFY(next <= 92);
        value = next;
        seen.insert(tick, value);
    }
    // The checkpoints give the average pace: 27 in 9 ticks is 3 a tick, 28 more in 14 is 2, and 25
    // more in 25 is 1.
    QCOMPARE(seen.value(9), 27);
    QCOMPARE(seen.value(23), 55);
    QCOMPARE(seen.value(48), 80);
    QVERIFY(seen.value(60) < 80 + 12); // slower than one step per tick from 80 on
    QCOMPARE(value, 92);
}

void TestInstallerSplash::windowShowsProgressAndSuccess()
{
    SplashWindow splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QCOMPARE(splash.size(), QSize(460, 160));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::Tool)); // no taskbar button
    auto *bar = splash.findChild<QProgressBar *>(QStringLiteral("updaterProgress"));
    QVERIFY(bar);
    QCOMPARE(bar->geometry(), QRect(36, 112, 388, 18));
    QCOMPARE(splash.statusText(), QStringLiteral("App Update under process... Please wait."));

    QTRY_VERIFY(bar->value() > 0); // the (shortened) timer drives the bar
    splash.stopProgress();
    const int stoppedAt = bar->value();
    QVERIFY(stoppedAt <= 92);
    // No events are processed here, so the timer could not fire anyway; only a direct tick shows
    // that the stop holds.
    splash.advanceProgress();
    QCOMPARE(bar->value(), stoppedAt);

    SplashWindow driven; // not shown and no event loop running: only these ticks move it
    for (int i = 0; i < 9; ++i)
        driven.advanceProgress();
    QCOMPARE(driven.findChild<QProgressBar *>(QStringLiteral("updaterProgress"))->value(), 27);

    splash.showSuccess();
    QCOMPARE(bar->value(), 100);
    QVERIFY(splash.showsSuccess());
    QCOMPARE(splash.statusText(), QStringLiteral("Update Successfully Completed!"));
    // The close timer ends the window after its (shortened) second.
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 2000);
}

// Widgets need the QApplication this macro creates; QTEST_GUILESS_MAIN makes none.
QTEST_MAIN(TestInstallerSplash)
#include "tst_installer_splash.moc"
