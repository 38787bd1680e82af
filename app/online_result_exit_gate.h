#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QDialog;
class QProgressBar;
class QPushButton;

// The frameless panel over the result paragraph of an online live test: one
// button submits the result; the dashboard stays locked until the unlock.
class OnlineResultExitGate : public QWidget
{
    Q_OBJECT

public:
    explicit OnlineResultExitGate(QWidget *parent);
    ~OnlineResultExitGate() override;

    // Centres the gate over anchor inside host (never left of or above it).
    void presentAbove(QWidget *host, QWidget *anchor);
    void allowClose() { close_allowed = true; }

    QPushButton *gate_submit_button = nullptr;
    QProgressBar *gate_progress_bar = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int drag_offset_x = 0;
    int drag_offset_y = 0;
    bool dragging = false;
    bool close_allowed = false;
};

// Keeps the dashboard of an online live test open, maximised and deaf to
// Escape and Alt+F4 until the result has been submitted.
class ResultDashboardExitLockFilter : public QObject
{
    Q_OBJECT

public:
    explicit ResultDashboardExitLockFilter(QDialog *dialog);
    void unlock() { exit_unlocked = true; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDialog *watched_dialog;
    bool exit_unlocked = false;
};

// What the gate does on the main window: submit the result (the hand-off to
// the online service) and, at the unlock, show the online live-test page.
struct OnlineExitGateActions
{
    std::function<void(const QHash<QString, QVariant> &meta)> submit;
    std::function<void()> enterOnlinePage;
};

// How long the dashboard stays locked after the click (10000 ms); tests
// shorten it.
int online_result_exit_gate_unlock_delay_ms();
void set_online_result_exit_gate_unlock_delay_ms_for_testing(int milliseconds);

// Installs the lock and the gate on the dashboard, before it is shown.
// enterOnlineModuleOnClose is set by the unlock and must outlive the dialog's exec().
OnlineResultExitGate *install_online_result_exit_gate(QDialog *dashboard,
                                                      const QHash<QString, QVariant> &meta,
                                                      const OnlineExitGateActions &actions,
                                                      bool *enterOnlineModuleOnClose);
// The gate's delayed placements once the dashboard is on screen.
void present_online_result_exit_gate(QDialog *dashboard, QWidget *paragraphView, OnlineResultExitGate *gate);
