/*
 * Keeps the result dialog of an online test open until its result has been handed over for
 * submission. A small panel with one button floats over the dialog, while an event filter undoes
 * attempts to close, hide or minimize it. Pressing the button starts the submission and a fixed
 * delay; when that ends, the online page is entered, panel and filter are unlocked and the dialog
 * is accepted. The panel has to be installed first and then presented, which positions it.
 */
#include "app/online_result_exit_gate.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace {

// Shared by all gates and read when the button is pressed, so a change affects later presses only.
int s_unlockDelayMs = 10000;

// The Alt test looks at that one modifier, so Alt+Shift+F4 counts as well; Escape counts with any
// modifiers.
bool isEscapeOrAltF4(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Escape ||
           (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier));
}

void showDashboardAgain(QDialog *dialog)
{
    dialog->showMaximized();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

int online_result_exit_gate_unlock_delay_ms()
{
    return s_unlockDelayMs;
}

// A negative delay becomes 0, which still unlocks from the event loop and not inside the click
// handler.
void set_online_result_exit_gate_unlock_delay_ms_for_testing(int milliseconds)
{
    s_unlockDelayMs = qMax(0, milliseconds);
}

// Builds the panel hidden; presentAbove() sizes, places and shows it.
OnlineResultExitGate::OnlineResultExitGate(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onlineResultExitGate"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowModality(Qt::NonModal);
    // At least 560 wide, and wider where this platform's fonts need more
    // for the button's one line.
    setMinimumWidth(560);
    setMinimumHeight(120);
    setStyleSheet(QStringLiteral(
        "QWidget#onlineResultExitGate { background-color: white; border: 2px solid red;border-radius: 8px; "
        "}QLabel#onlineResultExitGateTitle { color: #1E3A8A; font-size: 12pt; font-weight: bold; "
        "}QPushButton#onlineResultExitGateButton { background-color: #2563EB; color: white;border: none; "
        "border-radius: 7px; padding: 12px 20px; font-size: 11pt; font-weight: bold; "
        "}QPushButton#onlineResultExitGateButton:hover { background-color: #1D4ED8; "
        "}QPushButton#onlineResultExitGateButton:disabled { background-color: #93C5FD; "
        "}QProgressBar#onlineResultExitGateProgress { border: 1px solid #FECACA; border-radius: "
        "5px;background-color: #FEF2F2; min-height: 14px; max-height: 14px; "
        "}QProgressBar#onlineResultExitGateProgress::chunk { background-color: #DC2626;border-radius: 4px; "
        "}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Online Live Test Result"), this);
    title->setObjectName(QStringLiteral("onlineResultExitGateTitle"));
    title->setAlignment(Qt::AlignCenter);
    // Presses on the title reach the gate, so that it can be dragged by it.
    title->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layout->addWidget(title);
    gate_submit_button =
        new QPushButton(QStringLiteral("Submit your result to the server and check your live ranking"), this);
    gate_submit_button->setObjectName(QStringLiteral("onlineResultExitGateButton"));
    gate_submit_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(gate_submit_button);
    gate_progress_bar = new QProgressBar(this);
    gate_progress_bar->setObjectName(QStringLiteral("onlineResultExitGateProgress"));
    // An empty range makes the bar a busy indicator, since the submission reports no progress
    // here.
    gate_progress_bar->setRange(0, 0);
    gate_progress_bar->setTextVisible(false);
    gate_progress_bar->hide();
    layout->addWidget(gate_progress_bar);
    hide();
}

OnlineResultExitGate::~OnlineResultExitGate() = default;

// Centers the gate over the anchor, or over the host when there is no anchor. The host must be an
// ancestor of the anchor for mapTo() to work. It can be called repeatedly, and each call places
// the gate anew.
void OnlineResultExitGate::presentAbove(QWidget *host, QWidget *anchor)
{
    if (!host)
        return;
    if (parentWidget() != host)
        setParent(host);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The size must be settled first, because the centering below uses it.
    adjustSize();
    const QPoint origin = anchor ? anchor->mapTo(host, QPoint(0, 0)) : QPoint(0, 0);
    const QSize reference = anchor ? anchor->size() : host->size();
    const int dx = reference.width() - width();
    const int dy = reference.height() - height();
    // With an anchor of 960 by 400 at (40, 100) and a gate of 560 by 120, the spare room is 400 by
    // 280 and the gate moves to (240, 240). Where the gate is larger than the anchor, it starts at
    // the anchor's own edge rather than before it.
    move(origin.x() + (dx > 1 ? dx / 2 : 0), origin.y() + (dy > 1 ? dy / 2 : 0));
    show();
    raise();
}

void OnlineResultExitGate::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Keeps the point where the gate was gripped, which mouseMoveEvent() holds under the pointer.
    dragging = true;
    drag_offset_x = event->pos().x();
    drag_offset_y = event->pos().y();
    event->accept();
}

void OnlineResultExitGate::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The position is relative to the gate, so the difference from the grip is the distance to
    // move: gripped at (10, 10) and now at (30, 20), the gate shifts by (20, 10).
    const QPoint topLeft = mapToParent(event->pos() - QPoint(drag_offset_x, drag_offset_y));
    move(topLeft);
    raise();
    event->accept();
}

void OnlineResultExitGate::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging = false;
    event->accept();
}

// Ignoring these keys passes them to the parent dialog, where the lock filter refuses them.
void OnlineResultExitGate::keyPressEvent(QKeyEvent *event)
{
    if (isEscapeOrAltF4(event)) {
        event->ignore();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Refuses to close until allowClose() has been called.
void OnlineResultExitGate::closeEvent(QCloseEvent *event)
{
    if (close_allowed)
        event->accept();
    else
        event->ignore();
}

// Parented to the dialog it watches, so it lives no longer than that dialog.
ResultDashboardExitLockFilter::ResultDashboardExitLockFilter(QDialog *dialog)
    : QObject(dialog), watched_dialog(dialog)
{
}

// Returning true keeps an event from the dialog, false lets it through. Closing and hiding are
// released by unlocking, whereas minimizing, Escape and Alt+F4 are refused here whatever
// exit_unlocked says.
bool ResultDashboardExitLockFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != watched_dialog)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (exit_unlocked)
            return false;
        event->ignore();
        return true;
    case QEvent::Hide:
        if (exit_unlocked)
            return false;
        showDashboardAgain(watched_dialog);
        // The hide goes on to hide the children after this event: show
        // them again once it is over.
        QTimer::singleShot(0, watched_dialog, [dialog = watched_dialog] {
            for (QWidget *child : dialog->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                if (!child->isWindow() && !child->isHidden() && !child->isVisible()) {
                    // Still marked shown, so a plain show() would do nothing.
                    child->hide();
                    child->show();
                }
        });
        event->ignore();
        return true;
    case QEvent::WindowStateChange:
        if (watched_dialog->windowState() & Qt::WindowMinimized) {
            // Swaps the minimized bit for the maximized one and keeps the others. The state change
            // this causes no longer has the minimized bit, so it does not come back into this
            // branch.
            watched_dialog->setWindowState((watched_dialog->windowState() & ~Qt::WindowMinimized) |
                                           Qt::WindowMaximized);
            showDashboardAgain(watched_dialog);
            return true;
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (isEscapeOrAltF4(static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Installs the lock and the gate on the dashboard, which owns both, and returns the gate still
// hidden. The click handler keeps copies of meta and actions, but only the pointer
// enterOnlineModuleOnClose, so its target must outlive the dashboard's pending callbacks.
OnlineResultExitGate *install_online_result_exit_gate(QDialog *dashboard,
                                                      const QHash<QString, QVariant> &meta,
                                                      const OnlineExitGateActions &actions,
                                                      bool *enterOnlineModuleOnClose)
{
    auto *lock = new ResultDashboardExitLockFilter(dashboard);
    dashboard->installEventFilter(lock);
    auto *gate = new OnlineResultExitGate(dashboard);
    QPointer<OnlineResultExitGate> guardedGate(gate);
    QPointer<ResultDashboardExitLockFilter> guardedLock(lock);
    QObject::connect(gate->gate_submit_button, &QPushButton::clicked, dashboard,
                     [dashboard, guardedGate, guardedLock, meta, actions, enterOnlineModuleOnClose] {
                         // Once pressed, the button stays disabled, so the result is submitted
                         // only once per gate.
                         if (!guardedGate || !guardedGate->gate_submit_button->isEnabled())
                             return;
                         guardedGate->gate_submit_button->setEnabled(false);
                         guardedGate->gate_submit_button->setText(
                             QStringLiteral("Submitting result and loading live ranking..."));
                         guardedGate->gate_progress_bar->show();
                         guardedGate->adjustSize();
                         if (actions.submit)
                             actions.submit(meta);
                         // The unlock does not wait for the network.
                         QTimer::singleShot(
                             online_result_exit_gate_unlock_delay_ms(), Qt::CoarseTimer, dashboard,
                             [dashboard, guardedGate, guardedLock, actions, enterOnlineModuleOnClose] {
                                 // Written before the dialog is accepted, so that whoever waits
                                 // for the dialog to end finds it set.
                                 if (enterOnlineModuleOnClose)
                                     *enterOnlineModuleOnClose = true;
                                 if (actions.enterOnlinePage)
                                     actions.enterOnlinePage();
                                 if (guardedGate) {
                                     // Has to come before close(), which closeEvent() would
                                     // otherwise refuse.
                                     guardedGate->allowClose();
                                     guardedGate->hide();
                                     guardedGate->close();
                                 }
                                 // Has to come before the dashboard is hidden; a filter still
                                 // locked would answer the hide by showing it again.
                                 if (guardedLock)
                                     guardedLock->unlock();
                                 dashboard->hide();
                                 dashboard->accept();
                             });
                     });
    return gate;
}

// Places the gate at once and again after 0 and 50 milliseconds, so that it follows a dashboard
// whose layout is still settling. If the gate has gone by then nothing happens; if only the anchor
// has gone, the gate is centered on the dashboard.
void present_online_result_exit_gate(QDialog *dashboard, QWidget *paragraphView, OnlineResultExitGate *gate)
{
    gate->presentAbove(dashboard, paragraphView);
    QPointer<OnlineResultExitGate> guardedGate(gate);
    QPointer<QWidget> anchor(paragraphView);
    for (int delay : {0, 50})
        QTimer::singleShot(delay, Qt::PreciseTimer, dashboard, [dashboard, guardedGate, anchor] {
            if (guardedGate)
                guardedGate->presentAbove(dashboard, anchor.data());
        });
}
