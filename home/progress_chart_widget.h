#pragma once

#include "home/typing_session_store.h"

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

// Top of the speed axis for the best day's speed: a multiple of 10 with at
// least 10 units of room above it, never below 40.
double progressChartYMax(double bestNetWpm);

// Whether day i of n gets a date label: every day up to 11 days, else the
// first, every (n / 6)-th and the last, but no step label within half a
// step of the last one.
bool progressChartLabelsDay(int i, int n);

// The day's average speed and accuracy as two smooth curves, a tool tip per day.
class ProgressChartWidget : public QWidget
{
    Q_OBJECT
public:
    struct PlotPoint
    {
        TypingDailyAggregate day;
        QPointF wpmPos;
        QPointF accPos;
    };

    // One label of an axis: its text, the box it is drawn in, aligned so, in
    // that font.
    struct AxisLabel
    {
        QString text;
        QRectF rect;
        int alignment;
        QFont font;
    };

    explicit ProgressChartWidget(QWidget *parent = nullptr);

    void setDailyPoints(const QVector<TypingDailyAggregate> &points);
    // Whether the history could not be read, was busy, or its lock was
    // blocked, and why: said in place of "no sessions yet", or over days
    // an earlier read found. Ends waiting.
    void setHistoryState(const TypingHistoryRead &read);
    // Whether a read of the history is under way: said in place of anything
    // the last read found, over the days when some are shown.
    void setWaiting(bool waiting);
    QRect plotRect() const;
    static QPainterPath splineThrough(const QVector<QPointF> &points);
    int hitTestIndex(const QPoint &pos) const;
    void rebuildGeometry();

    // The curves as drawn, through the days' speed and accuracy markers.
    QPainterPath speedCurve() const;
    QPainterPath accuracyCurve() const;
    // The speed labels (bottom first), then the accuracy labels, as drawn.
    QVector<AxisLabel> axisLabels() const;

    const QVector<TypingDailyAggregate> &points() const { return dailyPoints; }
    const QVector<PlotPoint> &plot() const { return plotPoints; }
    double axisMax() const { return yMax; }
    int highlighted() const { return hoverIndex; }
    // The text the chart shows in place of days it has none of.
    QString emptyStateText() const;
    // What the chart says of the history as it shows it: in place of the
    // days when it has none, over them when it has some; empty when it
    // shows days and has nothing to say of them.
    QString shownNotice() const;
    // The tool tip text of one day.
    static QString toolTipFor(const TypingDailyAggregate &day);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPainterPath curveThrough(QPointF PlotPoint::*marker) const;
    // What the chart says of the history's state (waiting, busy, blocked,
    // unreadable); empty when it has nothing to say.
    QString stateText() const;
    // The state's text in a box over the days, at the largest size up to
    // 10 points that shows it whole within the plot.
    void paintNoticeOverDays(QPainter &painter, const QString &text) const;

    QVector<TypingDailyAggregate> dailyPoints;
    QVector<PlotPoint> plotPoints;
    double yMin = 0;
    double yMax = 80;
    int hoverIndex = -1;
    bool historyWaiting = false;
    bool historyUnreadable = false;
    bool historyBusy = false;
    bool historyLockBlocked = false;
    HistoryFileLock::Holder historyHolder;
    QString historyFailure;
};
