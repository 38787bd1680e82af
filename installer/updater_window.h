#pragma once

#include "installer/updater_main.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QProgressBar;

// The installer's splash: a borderless, stay-on-top 460 x 160 window with a status
// text and a progress bar that climbs on a timer until the update has finished.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);

    int progress() const { return m_progress; }
    QString statusText() const { return m_statusText; }
    bool showsSuccess() const { return m_showSuccess; }

    // One step of the 40 ms progress timer.
    void advanceProgress();
    // The pipeline has reported: the bar stops where it is.
    void stopProgress();
    // "Update Successfully Completed!" in green with a full bar; closes itself after one second.
    void showSuccess();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QProgressBar *m_bar = nullptr;
    QTimer m_progressTimer;
    QTimer m_closeTimer;
    QString m_statusText;
    int m_progress = 0;
    int m_tick = 0;
    bool m_pipelineActive = true;
    bool m_showSuccess = false;
};

std::unique_ptr<UpdaterUi> makeWindowedUi();
