// The exit gate of an online live test: the result dashboard stays open until
// the result has been submitted, then unlocks by itself.

#include "evaluated_dashboard_input.h"

#include "app/online_result_exit_gate.h"

#include <QtTest>

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// Input of a finished live online test: typed text equals the reference, 60 of 300 seconds were
// used, and the gate is switched on by onlineLiveModuleActive.
ResultDashboardInput online_input()
{
    const QString text = QStringLiteral("The quick brown fox");
    ResultDashboardInput input = evaluated_dashboard_input(text, text, QStringLiteral("english"), 60);
    input.testDurationSeconds = 300;
    input.preferredResultMethodTab = QStringLiteral("SSC");
    input.onlineLiveModuleActive = true;
    // The submit callback has to receive this entry, so the 42.0 is looked for again after the
    // click.
    input.sessionMeta = {{QStringLiteral("upload_net_speed"), 42.0}};
    return input;
}

// run_result_dashboard makes its own dialog and hands out no pointer, so the timers find it by
// object name; null means none is on screen yet.
QDialog *dashboard()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("TypingTestResultDashboard") && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    return nullptr;
}

} // namespace

// The first two tests call run_result_dashboard, which blocks until the dialog ends, so their
// checks run from a timer inside its event loop. The third places a gate on a plain widget and
// needs no dashboard.
class TestOnlineResultExitGate : public QObject
{
    Q_OBJECT

private slots:
    void lockedUntilSubmittedThenUnlocks()
    {
        set_online_result_exit_gate_unlock_delay_ms_for_testing(300);
        QCOMPARE(online_result_exit_gate_unlock_delay_ms(), 300);
        QList<QVariantHash> submitted;
        int pageEntered = 0;
        ResultDashboardInput input = online_input();
        input.onlineExitGateActions.submit = [&submitted](const QVariantHash &meta) { submitted << meta; };
        input.onlineExitGateActions.enterOnlinePage = [&pageEntered] { ++pageEntered; };

        // A failed QVERIFY leaves just the lambda, so this flag tells the test body that the timer
        // ran and came through to its last step.
        bool checked = false;
        QTimer::singleShot(100, [&] {
            QDialog *dialog = dashboard();
            QVERIFY(dialog);
            auto *gate = dialog->findChild<OnlineResultExitGate *>(QStringLiteral("onlineResultExitGate"));
            QVERIFY(gate);
            QTRY_VERIFY(gate->isVisible());
            // 560 wide, or wider where the button's one line needs it.
            QVERIFY(gate->width() >= 560 && gate->width() >= gate->sizeHint().width());
            // Every way out is blocked while locked.
            QVERIFY(!dialog->close());
            // A hide from the window system (a spontaneous event) is undone.
            QHideEvent hideEvent;
            QApplication::sendEvent(dialog, &hideEvent);
            // Gives the event loop a turn, so a dialog shown again by a queued call counts as
            // well.
            QTest::qWait(20);
            QVERIFY(dialog->isVisible());
            QVERIFY(gate->isVisible());
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(dialog, Qt::Key_F4, Qt::AltModifier);
            dialog->setWindowState(Qt::WindowMinimized);
            QTest::qWait(20);
            QVERIFY(dialog->isVisible());
            QVERIFY(!(dialog->windowState() & Qt::WindowMinimized));
            QVERIFY(!gate->close());
            QTest::keyClick(gate, Qt::Key_Escape);
            QVERIFY(gate->isVisible());

            QTest::mouseClick(gate->gate_submit_button, Qt::LeftButton);
            QVERIFY(!gate->gate_submit_button->isEnabled());
            QCOMPARE(gate->gate_submit_button->text(),
                     QStringLiteral("Submitting result and loading live ranking..."));
            QVERIFY(gate->gate_progress_bar->isVisible());
            QCOMPARE(submitted.size(), 1);
            QCOMPARE(submitted.first().value(QStringLiteral("upload_net_speed")).toDouble(), 42.0);
            // A second click submits nothing more.
            QTest::mouseClick(gate->gate_submit_button, Qt::LeftButton);
            QCOMPARE(submitted.size(), 1);
            // Submitting alone does not enter the page: the count is 0 here and 1 once the unlock
            // delay has passed and the dashboard has returned.
            QCOMPARE(pageEntered, 0);
            checked = true;
        });
        bool enterOnlineModule = false;
        // Nothing in the test closes the dialog, so a return with Accepted shows that the gate
        // unlocked by itself.
        const int code = run_result_dashboard(nullptr, input, &enterOnlineModule);
        QVERIFY(checked);
        QCOMPARE(code, int(QDialog::Accepted));
        QVERIFY(enterOnlineModule);
        QCOMPARE(pageEntered, 1);
        QCOMPARE(submitted.size(), 1);
    }

    void offlineDashboardHasNoGate()
    {
        // The same input with one flag turned off, so a missing gate can be put down to that flag.
        ResultDashboardInput input = online_input();
        input.onlineLiveModuleActive = false;
        // Starts as true so that the test fails if the timer never looks; enterOnlineModule below
        // starts as true for the same reason, since the rejected run must set it to false.
        bool sawGate = true;
        QTimer::singleShot(100, [&] {
            QDialog *dialog = dashboard();
            QVERIFY(dialog);
            sawGate = dialog->findChild<OnlineResultExitGate *>() != nullptr;
            dialog->reject();
        });
        bool enterOnlineModule = true;
        QCOMPARE(run_result_dashboard(nullptr, input, &enterOnlineModule), int(QDialog::Rejected));
        QVERIFY(!sawGate);
        QVERIFY(!enterOnlineModule);
    }

    void gatePlacementAndDrag()
    {
        QWidget host;
        host.resize(1000, 700);
        QWidget anchor(&host);
        anchor.setGeometry(100, 50, 400, 300); // narrower than the gate
        OnlineResultExitGate gate(&host);
        host.show();
        gate.presentAbove(&host, &anchor);
        // Centring a gate of 560 over 400 pixels would give x = 100 + (400 - 560) / 2 = 20; the
        // gate keeps the anchor's left edge instead.
        QCOMPARE(gate.x(), 100);
        anchor.setGeometry(100, 50, 800, 600);
        gate.presentAbove(&host, &anchor);
        // With room to spare it is centred: a gate 560 wide stands at 100 + (800 - 560) / 2 = 220.
        QCOMPARE(gate.x(), 100 + (800 - gate.width()) / 2);
        const QPoint start = gate.pos();
        QTest::mousePress(&gate, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mouseMove(&gate, QPoint(40, 40));
        QTest::mouseRelease(&gate, Qt::RightButton, {}, QPoint(40, 40));
        QCOMPARE(gate.pos(), start);
        QTest::mousePress(&gate, Qt::LeftButton, {}, QPoint(10, 10));
        // A move event has no button of its own; the left button held during the drag is passed as
        // the fourth argument.
        QMouseEvent move(QEvent::MouseMove, QPoint(40, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&gate, &move);
        QTest::mouseRelease(&gate, Qt::LeftButton, {}, QPoint(40, 30));
        // Pressed at (10, 10) and moved to (40, 30), the gate travels by the difference, (30, 20).
        QCOMPARE(gate.pos(), start + QPoint(30, 20));
    }
};

QTEST_MAIN(TestOnlineResultExitGate)
#include "tst_online_result_exit_gate.moc"
