/*
 * Shows a fixed-size picture with a caption and a progress bar, and keeps it current by painting
 * synchronously and pumping events instead of waiting for the event loop. The constructor prepares
 * the pixmap that paintEvent draws beneath the two child widgets. The finished flag ties the rest
 * together: once finishAndHandoff has set it, setProgress does nothing, and a repeated handoff
 * only brings the target forward again.
 */
#include "app/startup_splash.h"

#include "app/main_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

namespace {

constexpr int kSplashWidth = 800;
constexpr int kSplashHeight = 447;

QString resolveSplashImagePath()
{
    const QStringList candidates = {MainWindow::resource_path(QStringLiteral("icons/image_8.png")),
                                    QStringLiteral(":/icons/image_8.png")};
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo::exists(candidate))
            return candidate;
    }
    // With neither candidate present the first is returned anyway: loading it gives a null pixmap,
    // and the constructor then falls back to a plain dark fill.
    return candidates.first();
}

void process_events_without_input()
{
    // Held-back keys and clicks stay queued for a later pass, but timers and queued slots do run
    // here, so callers can be re-entered.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

StartupSplash::StartupSplash(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartupSplash"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFixedSize(kSplashWidth, kSplashHeight);

    QPixmap loaded(resolveSplashImagePath());
    if (!loaded.isNull()) {
        pixmap = loaded.scaled(kSplashWidth, kSplashHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        pixmap = QPixmap(kSplashWidth, kSplashHeight);
        pixmap.fill(QColor(QStringLiteral("#1A1A1A")));
    }

    caption = new QLabel(QStringLiteral("Loading..."), this);
    caption->setObjectName(QStringLiteral("StartupSplashLoading"));
    // Child positions are pixels within the 800 by 447 window, so a new size or picture layout
    // needs them worked out afresh.
    caption->setGeometry(208, 299, 78, 12);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setStyleSheet(QStringLiteral(
        "QLabel#StartupSplashLoading {  color: #111111;  background-color: #F0F0F0;  font-family: 'Segoe "
        "UI', "
        "Arial, sans-serif;  font-size: 9px;  font-weight: 600;  padding: 0px;  border: none;}"));

    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("StartupSplashProgress"));
    bar->setGeometry(207, 315, 384, 11);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setStyleSheet(QStringLiteral(
        "QProgressBar#StartupSplashProgress {  border: 1px solid #2A2A2A;  border-radius: 3px;  "
        "background-color: "
        "#1A1A1A;  outline: none;}QProgressBar#StartupSplashProgress::chunk {  background-color: #0E6635;  "
        "border-radius: 2px;  margin: 0px;}"));
}

void StartupSplash::showCentered()
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    repaint();
    process_events_without_input();
}

void StartupSplash::setProgress(int value)
{
    if (finished || !bar)
        return;
    // Out-of-range values are pinned: 130 shows as 100, -5 as 0.
    bar->setValue(qBound(0, value, 100));
    repaint();
    process_events_without_input();
}

int StartupSplash::progress() const
{
    return bar ? bar->value() : 0;
}

void StartupSplash::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (pixmap.isNull())
        painter.fillRect(rect(), QColor(QStringLiteral("#1A1A1A")));
    else
        painter.drawPixmap(rect(), pixmap);
}

void StartupSplash::finishAndHandoff(QWidget *target)
{
    auto bringForward = [target] {
        if (!target)
            return;
        target->setEnabled(true);
        // A window already visible keeps its present size; only a hidden one is maximized.
        if (!target->isVisible())
            target->showMaximized();
        target->raise();
        target->activateWindow();
    };
    if (!finished) {
        finished = true;
        if (bar)
            bar->setValue(100);
        hide();
        setAttribute(Qt::WA_DontShowOnScreen, true);
        setWindowFlags(Qt::WindowFlags());
        setVisible(false);
        // Gives up the native window while the object itself stays alive, so progress() still
        // answers, now with 100.
        destroy();
        bringForward();
        if (target && target->windowHandle())
            target->windowHandle()->requestActivate();
        // Override cursors form a stack and each restore pops one, so the loop empties it.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else {
        bringForward();
    }
    process_events_without_input();
}
