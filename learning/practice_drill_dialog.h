#pragma once

#include "learning/mistake_words.h"

#include <QDialog>

class QLabel;
class QTimer;

// The timed window of one practice drill. The hosted drill reads the
// "timeRemaining" property to know whether the session still runs.
class PracticeDrillDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int timeRemaining READ remainingSeconds)
public:
    PracticeDrillDialog(const MistakeWords &words, DrillMode mode, int minutes, QWidget *parent = nullptr);

    int remainingSeconds() const { return timeRemaining; }
    void applyTheme();

    QWidget *drill() const { return drillWidget; }
    QTimer *clock() const { return clockTimer; }

private slots:
    void updateClock();

private:
    int timeRemaining = 60;
    QLabel *timerLabel = nullptr;
    QTimer *clockTimer = nullptr;
    QWidget *drillWidget = nullptr;
};
