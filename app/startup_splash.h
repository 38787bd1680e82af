#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QProgressBar;

// The frameless picture window shown while the program starts; it repaints
// at once on every step, since the GUI thread is busy in between.
class StartupSplash : public QWidget
{
public:
    explicit StartupSplash(QWidget *parent = nullptr);

    void showCentered();
    void setProgress(int value);
    int progress() const;
    // Hands the screen to the target (which may be null); the first call
    // hides and releases the splash.
    void finishAndHandoff(QWidget *target);

    bool isFinished() const { return finished; }
    const QPixmap &image() const { return pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap pixmap;
    bool finished = false;
    QProgressBar *bar = nullptr;
    QLabel *caption = nullptr;
};
