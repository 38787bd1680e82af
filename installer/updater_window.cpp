/*
 * Shows the update's splash and error box with Qt. `WindowedUi` owns the course of events: it
 * makes the splash, runs an event loop until the splash is destroyed, and passes the pipeline's
 * report from its thread to the window thread. `SplashWindow` only draws and keeps time, with one
 * timer for the bar and one for closing after success. Closing the splash destroys it, and that is
 * what ends the loop, whether the user, a failure or the timer closed it.
 */
#include "installer/updater_window.h"

#include "installer/installer_platform.h"
#include "installer/splash_progress.h"
#include "installer/updater_names.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace {

const QColor kBackground(255, 255, 255);
const QColor kAccent(39, 88, 187);
const QColor kBarBackground(241, 245, 249);
const QColor kBorder(203, 213, 225);
const QColor kRunningText(15, 23, 42);
const QColor kSuccessText(22, 101, 52);
constexpr int kWidth = 460;
constexpr int kHeight = 160;

// Apart from `pipelineFinished`, its methods belong on the window thread, and the fields are
// touched only there, so they need no lock.
class WindowedUi : public UpdaterUi
{
public:
    bool createSplash() override
    {
        m_splash = new SplashWindow;
        // Closing must destroy the window: this clears `m_splash` and sends the `destroyed` signal
        // that ends the loop in `runWindowLoop`.
        m_splash->setAttribute(Qt::WA_DeleteOnClose);
        m_splash->show();
        m_splash->raise();
        // No event loop runs yet, and the caller goes on with its checks on this thread. Without
        // this the splash might not be painted until later.
        QApplication::processEvents();
        return true;
    }

    void closeSplash() override
    {
        // Deleting null does nothing, so a second call or a splash already closed is fine. The
        // QPointer clears itself.
        delete m_splash.data();
        QApplication::processEvents();
    }

    bool runWindowLoop(const std::function<bool()> &onPipelineDone) override
    {
        if (!m_splash)
            return false;
        // The callback refers to the caller's locals, so it may be called only while this function
        // runs. `m_inLoop` guards that.
        m_onPipelineDone = onPipelineDone;
        QEventLoop loop;
        QObject::connect(m_splash, &QObject::destroyed, &loop, &QEventLoop::quit);
        // Set before `exec`, so a report queued before the loop began is taken up once it runs.
        m_inLoop = true;
        loop.exec();
        m_inLoop = false;
        return m_reported;
    }

    void pipelineFinished() override
    {
        // The application object lives for the whole run; the splash may already be gone.
        QMetaObject::invokeMethod(
            qApp, [this] { onPipelineDone(); }, Qt::QueuedConnection);
    }

    // Has no parent, as the splash may be gone by now, and returns only when the box is dismissed.
    void showAlert(const std::string &text) override
    {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kUpdaterProgramName),
                        QString::fromStdString(text), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("updaterAlert"));
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }

private:
    void onPipelineDone()
    {
        // A report may arrive late, for instance while the event loop of an alert box runs. By
        // then the caller has joined the pipeline itself and must not be called back. The callback
        // is also run at most once.
        if (!m_inLoop || m_reported || !m_splash)
            return;
        m_reported = true;
        m_splash->stopProgress();
        // The callback waits for the pipeline and starts the program, so the window does not
        // repaint meanwhile. On success the splash stays until its own timer closes it.
        if (m_onPipelineDone())
            m_splash->showSuccess();
        else if (m_splash)
            m_splash->close();
    }

    QPointer<SplashWindow> m_splash;
    std::function<bool()> m_onPipelineDone;
    bool m_inLoop = false;
    bool m_reported = false;
};

} // namespace

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_statusText(QStringLiteral("App Update under process... Please wait."))
{
    setObjectName(QStringLiteral("updaterSplash"));
    setWindowTitle(QStringLiteral("Software Update"));
    setFixedSize(kWidth, kHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the whole screen, panels included: on 1920 x 1080 the corner lands at 730,
        // 460.
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, kWidth + 1, kHeight + 1), 4, 4);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("updaterProgress"));
    // With a height of 160 the bar runs from y 112 to 130, below the text box that `paintEvent`
    // uses.
    m_bar->setGeometry(36, kHeight - 48, kWidth - 72, 18);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                        "QProgressBar::chunk { background: %2; }")
                             .arg(kBarBackground.name(), kAccent.name()));

    m_progressTimer.setInterval(static_cast<int>(scaledMs(kSplashTickMs)));
    connect(&m_progressTimer, &QTimer::timeout, this, &SplashWindow::advanceProgress);
    m_progressTimer.start();
    // Only prepared here, `showSuccess` starts it.
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(static_cast<int>(scaledMs(1000)));
    connect(&m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

void SplashWindow::advanceProgress()
{
    if (!m_pipelineActive || !m_bar)
        return;
    // The tick is counted even when the value then stays the same, so the next step is worked out
    // from the time passed, not from the number of moves.
    const int next = nextSplashProgress(m_progress, ++m_tick);
    if (next == m_progress)
        return;
    m_progress = next;
    m_bar->setValue(m_progress);
}

// May be called twice: `showSuccess` calls it again after the report has.
void SplashWindow::stopProgress()
{
    m_pipelineActive = false;
    m_progressTimer.stop();
}

void SplashWindow::showSuccess()
{
    stopProgress();
    m_showSuccess = true;
    m_statusText = QStringLiteral("Update Successfully Completed!");
    m_progress = 100;
    m_bar->setValue(100);
    // Only asks for a repaint, which draws the new text in the success colour.
    update();
    m_closeTimer.start();
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, kBackground);
    painter.fillRect(QRect(0, 0, client.width(), 4), kAccent);
    painter.setPen(QPen(kBorder, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are cut by
    // one to keep the right and bottom edges inside.
    painter.drawRect(client.adjusted(0, 0, -1, -1));

    QFont font(QStringLiteral("Segoe UI"));
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(m_showSuccess ? kSuccessText : kRunningText);

    // At most the lines that fit; the last one ends in an ellipsis when the text runs on.
    const QRect box = client.adjusted(28, 42, -28, -60);
    const QFontMetrics metrics(font);
    // The box is 58 pixels high: with a line spacing of 19 that makes 3 lines. At least one is
    // drawn even if the font is taller.
    const int lineCount = qMax(1, box.height() / metrics.lineSpacing());
    QStringList lines;
    QString rest = m_statusText;
    while (!rest.isEmpty() && lines.size() < lineCount) {
        int cut = rest.size();
        // Starts from the whole rest and steps back to the space before, or by one character where
        // no space is left, until the piece fits. A long word is thus split rather than cut off.
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > box.width()) {
            const int space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = space > 0 ? space : cut - 1;
        }
        if (lines.size() == lineCount - 1 && cut < rest.size()) {
            lines << metrics.elidedText(rest, Qt::ElideRight, box.width());
            rest.clear();
            break;
        }
        lines << rest.left(cut);
        // Trimming drops the space at the break, which would push the next line off centre.
        rest = rest.mid(cut).trimmed();
    }
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, lines.join(QLatin1Char('\n')));
}

std::unique_ptr<UpdaterUi> makeWindowedUi()
{
    return std::make_unique<WindowedUi>();
}
