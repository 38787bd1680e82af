/*
 * Draws the average speed and accuracy of each day as two smoothed curves over one plot, with tool
 * tips and notices about the history. New days and a new size both go through rebuildGeometry,
 * which turns the days into pixel positions; curves, markers, date labels and hit testing all read
 * those positions and so agree. The history's state comes in separately and changes only the text
 * shown, never the days.
 */
#include "home/progress_chart_widget.h"

#include "home/history_file_lock.h"

#include <QDir>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGridGray(QStringLiteral("#D0D5DD"));
const QColor kAxisText(QStringLiteral("#4B5563"));
const QColor kWpmBlue(QStringLiteral("#2E86C1"));
const QColor kAccGreen(QStringLiteral("#198754"));

// Margins in pixels. The code below takes 96 off the width and 60 off the height, which leaves 48
// on the right (the accuracy labels take 6 + 40) and 36 below (the date labels take 6 + 20), so
// these numbers must change together.
constexpr int kLeft = 48;
constexpr int kTop = 24;
constexpr double kHitRadius = 10.0;

QFont sizedFont(const QFont &base, int points)
{
    QFont font = base;
    font.setPointSize(points);
    return font;
}

} // namespace

// The best speed is rounded up to a ten and one more ten is added: 72 gives 80 + 10 = 90, 80 gives
// 90 too, 81 gives 100. The floor of 40 also keeps the divisor in rebuildGeometry above zero when
// the speeds are all 0.
double progressChartYMax(double bestNetWpm)
{
    const double m = std::max(0.0, bestNetWpm);
    return std::max(40.0, 10.0 * std::ceil(m / 10.0) + 10.0);
}

bool progressChartLabelsDay(int i, int n)
{
    if (i == 0 || i == n - 1 || n <= 11)
        return true;
    // There are at least 12 days here, so the step is at least 2. For 30 days it is 5: days 0, 5,
    // 10, 15, 20 and 25 get a label, and 29 as the last.
    const int step = n / 6;
    // A step label closer than half a step to the last day's label would
    // print over it (365 days: day 360 beside day 364).
    return step > 0 && i % step == 0 && (n - 1 - i) * 2 >= step;
}

ProgressChartWidget::ProgressChartWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("progressChart"));
    setMouseTracking(true);
    setMinimumHeight(260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(
        QStringLiteral("background-color: #FFFFFF; border: 1px solid #E5E7EB; border-radius: 8px;"));
}

void ProgressChartWidget::setDailyPoints(const QVector<TypingDailyAggregate> &points)
{
    dailyPoints = points;
    // An index into the old days would enlarge the markers of an unrelated new day.
    hoverIndex = -1;
    rebuildGeometry();
    update();
}

QRect ProgressChartWidget::plotRect() const
{
    return QRect(kLeft, kTop, std::max(1, width() - 96), std::max(1, height() - 60));
}

// No points give an empty path, one gives a start with no line, and two give a straight line; from
// three on, one cubic segment joins each pair of neighbours.
QPainterPath ProgressChartWidget::splineThrough(const QVector<QPointF> &p)
{
    QPainterPath path;
    const int n = p.size();
    if (n == 0)
        return path;
    path.moveTo(p.first());
    if (n == 1)
        return path;
    if (n == 2) {
        path.lineTo(p.at(1));
        return path;
    }
    // Each point's tangent as a control offset: Catmull-Rom's (next -
    // previous) / 6, the end points repeated. Within the run its height is
    // flattened at a peak or a trough and shortened where a steep neighbour
    // would carry a control point past the next point's height; each segment
    // then keeps between the heights of its two ends (a Bézier curve stays
    // within its control points), so no curve overshoots a day's value, nor
    // the top or bottom of the plot, between days.
    QVector<QPointF> tangent(n);
    for (int i = 0; i < n; ++i) {
        const QPointF previous = p.at(std::max(i - 1, 0));
        const QPointF next = p.at(std::min(i + 1, n - 1));
        tangent[i] = (next - previous) / 6.0;
        if (i == 0 || i == n - 1)
            continue;
        // The room is the smaller of the two height steps when both go the same way, else 0.
        // Heights 100, 90, 30 give -70 / 6 = -11.7, held to -10; heights 100, 40, 70 turn at the
        // middle, so the tangent there is level. End points skip this: theirs is a sixth of their
        // only step.
        const double rise = p.at(i).y() - previous.y();
        const double onward = next.y() - p.at(i).y();
        const double room = rise * onward > 0 ? std::min(std::fabs(rise), std::fabs(onward)) : 0.0;
        tangent[i].setY(std::clamp(tangent[i].y(), -room, room));
    }
    // A point's tangent is added where a segment leaves it and subtracted where one arrives, so
    // both sides share a direction and the join has no corner.
    for (int i = 0; i <= n - 2; ++i)
        path.cubicTo(p.at(i) + tangent.at(i), p.at(i + 1) - tangent.at(i + 1), p.at(i + 1));
    return path;
}

void ProgressChartWidget::rebuildGeometry()
{
    // Cleared first, so that without days no positions remain and the axis goes back to 0 to 80
    // instead of keeping the last scale.
    plotPoints.clear();
    yMin = 0;
    yMax = 80;
    if (dailyPoints.isEmpty())
        return;
    double best = 0;
    for (const TypingDailyAggregate &day : dailyPoints)
        best = std::max(best, day.avgNetWpm);
    yMax = progressChartYMax(best);

    const int n = dailyPoints.size();
    const double w = std::max(1, width() - 96);
    const double h = std::max(1, height() - 60);
    plotPoints.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TypingDailyAggregate &day = dailyPoints.at(i);
        // Days are spaced by their place in the list, not by date, so a gap between dates takes no
        // extra width. A single day goes to the middle, which also avoids dividing by n - 1 = 0.
        const double x = n == 1 ? kLeft + w / 2.0 : kLeft + w * (double(i) / double(n - 1));
        // Screen y grows downwards, so the height is taken off the bottom edge. With h = 200 and
        // yMax = 90, 45 WPM lands at 24 + 200 - 100 = 124, and an accuracy of 95 at 24 + 200 - 190
        // = 34.
        const double wpmY = kTop + h - std::clamp(day.avgNetWpm / yMax, 0.0, 1.0) * h;
        const double accY = kTop + h - std::clamp(day.avgAccuracy / 100.0, 0.0, 1.0) * h;
        plotPoints.append({day, QPointF(x, wpmY), QPointF(x, accY)});
    }
}

QPainterPath ProgressChartWidget::curveThrough(QPointF PlotPoint::*marker) const
{
    QVector<QPointF> points;
    points.reserve(plotPoints.size());
    for (const PlotPoint &point : plotPoints)
        points.append(point.*marker);
    return splineThrough(points);
}

QPainterPath ProgressChartWidget::speedCurve() const
{
    return curveThrough(&PlotPoint::wpmPos);
}

QPainterPath ProgressChartWidget::accuracyCurve() const
{
    return curveThrough(&PlotPoint::accPos);
}

namespace {

// The labels of one axis share one font: the given one, made smaller only as
// far as needed for the widest label to fit its box whole (a right-aligned
// number wider than its box would lose its first digits past the widget's
// edge).
void fit_whole(QVector<ProgressChartWidget::AxisLabel> &labels, QFont font)
{
    const auto widest = [&labels](const QFont &candidate) {
        const QFontMetricsF metrics(candidate);
        qreal width = 0;
        for (const ProgressChartWidget::AxisLabel &label : labels)
            width = std::max(width, metrics.horizontalAdvance(label.text));
        return width;
    };
    // The first label's box is the measure for all, so the list must not be empty and its boxes
    // must be equally wide. The font must be sized in points, as sizedFont makes it.
    const qreal room = labels.first().rect.width();
    const qreal needed = widest(font);
    if (needed > room)
        font.setPointSizeF(font.pointSizeF() * room / needed);
    // Glyph widths do not shrink exactly with the size.
    while (widest(font) > room && font.pointSizeF() > 1)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    for (ProgressChartWidget::AxisLabel &label : labels)
        label.font = font;
}

} // namespace

QVector<ProgressChartWidget::AxisLabel> ProgressChartWidget::axisLabels() const
{
    const QRect plot = plotRect();
    const int w = plot.width();
    const int h = plot.height();
    QVector<AxisLabel> speed;
    QVector<AxisLabel> accuracy;
    // Five labels at the quarters of the axis, placed by the same formula as the grid lines in
    // paintEvent, each box 16 high and centred on its line. The numbers are rounded but the places
    // are not: a top of 90 reads 0, 23, 45, 68, 90.
    for (int k = 0; k <= 4; ++k) {
        const double f = k / 4.0;
        const double y = kTop + h - f * h;
        speed.append({QString::number(qRound(yMin + (yMax - yMin) * f)), QRectF(0, y - 8, 42, 16),
                      Qt::AlignRight | Qt::AlignVCenter, QFont()});
        accuracy.append({QStringLiteral("%1%").arg(qRound(f * 100)), QRectF(kLeft + w + 6, y - 8, 40, 16),
                         Qt::AlignLeft | Qt::AlignVCenter, QFont()});
    }
    fit_whole(speed, sizedFont(font(), 8));
    fit_whole(accuracy, sizedFont(font(), 8));
    return speed + accuracy;
}

int ProgressChartWidget::hitTestIndex(const QPoint &pos) const
{
    int best = -1;
    // Starting from the radius makes it the limit as well: a marker exactly 10 pixels away still
    // counts, and with none that near the answer stays -1.
    double bestDistance = kHitRadius;
    for (int i = 0; i < plotPoints.size(); ++i) {
        const PlotPoint &point = plotPoints.at(i);
        const double distance = std::min(std::hypot(pos.x() - point.wpmPos.x(), pos.y() - point.wpmPos.y()),
                                         std::hypot(pos.x() - point.accPos.x(), pos.y() - point.accPos.y()));
        // "<=" lets the later of two equally near days win.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

QString ProgressChartWidget::toolTipFor(const TypingDailyAggregate &day)
{
    return QStringLiteral("Date: %1\nSpeed: %2 WPM\nAccuracy: %3%")
        .arg(day.date.toString(Qt::ISODate))
        .arg(day.avgNetWpm, 0, 'f', 1)
        .arg(day.avgAccuracy, 0, 'f', 1);
}

void ProgressChartWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int index = hitTestIndex(event->localPos().toPoint());
    // Repaints only when another day, or none, comes under the pointer; the tool tip is renewed on
    // every move.
    if (index != hoverIndex) {
        hoverIndex = index;
        update();
    }
    if (index >= 0)
        QToolTip::showText(event->globalPos(), toolTipFor(plotPoints.at(index).day), this);
    else
        QToolTip::hideText();
    QWidget::mouseMoveEvent(event);
}

void ProgressChartWidget::leaveEvent(QEvent *event)
{
    hoverIndex = -1;
    QToolTip::hideText();
    update();
    QWidget::leaveEvent(event);
}

void ProgressChartWidget::setHistoryState(const TypingHistoryRead &read)
{
    historyWaiting = false;
    historyUnreadable = read.unreadable;
    historyBusy = read.busy;
    historyLockBlocked = read.lockBlocked;
    historyHolder = read.busyHolder;
    historyFailure = read.failure;
    update();
}

// Leaves what the last read found as it is, so ending the wait this way brings back that read's
// notice.
void ProgressChartWidget::setWaiting(bool waiting)
{
    historyWaiting = waiting;
    update();
}

// Only one state is told, the first that holds of waiting, lock blocked, busy and unreadable, even
// if several flags are set.
QString ProgressChartWidget::stateText() const
{
    // Each said in Hindi too, as the program's other notices of the history.
    const QString progress = QStringLiteral("My\u00a0Progress"); // the page's name on one line
    QString text;
    if (historyWaiting)
        return QStringLiteral(
                   "Reading your typing history…\nIf another program or another copy of Keyloom is "
                   "using it, %1 shows your results as soon as it is free.\n\nआपकी टाइपिंग हिस्ट्री "
                   "पढ़ी जा रही है… अगर कोई और प्रोग्राम या Keyloom की कोई और कॉपी उसका उपयोग कर रही "
                   "है, तो हिस्ट्री खाली होते ही %1 आपके परिणाम दिखाएगा।")
            .arg(progress);
    // The busy text fills its places in a single arg call, so a percent sign in the holder's words
    // is not taken for another place.
    if (historyLockBlocked)
        text = QStringLiteral("Saving your typing history is blocked: something other than Keyloom's lock "
                              "file stands where its lock belongs.\nRemove it, and Keyloom makes a new one "
                              "by itself:\n%1\n\nआपकी टाइपिंग हिस्ट्री सहेजना रुका हुआ है: जहाँ Keyloom हिस्ट्री "
                              "की लॉक फ़ाइल रखता है वहाँ कुछ और रखा है। उसे हटा दें; Keyloom नई लॉक फ़ाइल अपने आप "
                              "बना लेगा।")
                   .arg(QDir::toNativeSeparators(
                       HistoryFileLock::lockPathFor(TypingSessionStore::historyFilePath())));
    else if (historyBusy)
        text = QStringLiteral("Your typing history is in use by %1.\n%2 shows your results as soon as it is "
                              "free; to free it, close %3.\n\n%4। हिस्ट्री खाली होते ही %2 आपके परिणाम "
                              "दिखाएगा; उसे खाली करने के लिए %5 बंद करें।")
                   .arg(historyHolder.words(), progress, historyHolder.whatToClose(),
                        historyHolder.usesTheHistoryInHindi(), historyHolder.whatToCloseInHindi());
    else if (historyUnreadable)
        text = QStringLiteral("Your typing history could not be read.\nThe history file was left as it "
                              "is.\n\nआपकी टाइपिंग हिस्ट्री पढ़ी नहीं जा सकी। हिस्ट्री की फ़ाइल जैसी थी वैसी ही "
                              "छोड़ दी गई है।");
    else
        return QString();
    // Reached only with a blocked, busy or unreadable history; a failure that comes with none of
    // these flags, or during a wait, is not told.
    if (!historyFailure.isEmpty())
        text += QStringLiteral("\nWhat went wrong: ") + historyFailure;
    return text;
}

QString ProgressChartWidget::emptyStateText() const
{
    const QString state = stateText();
    return state.isEmpty() ? QStringLiteral("No typing sessions yet.\nComplete a test to see your progress.")
                           : state;
}

QString ProgressChartWidget::shownNotice() const
{
    // The same choice as in paintEvent, which draws one of these two texts; the two must stay in
    // step.
    return plotPoints.isEmpty() ? emptyStateText() : stateText();
}

void ProgressChartWidget::paintNoticeOverDays(QPainter &painter, const QString &text) const
{
    const QRect plot = plotRect();
    const QRect room = plot.adjusted(12, 8, -12, -8);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    QFont font = sizedFont(this->font(), 10);
    QRect needed = QFontMetrics(font).boundingRect(room.adjusted(8, 6, -8, -6), flags, text);
    // Smaller only as far as needed for the whole text to fit.
    while (needed.height() > room.height() - 12 && font.pointSizeF() > 6) {
        // Measured again after each half point, since a smaller font also wraps differently. From
        // 10 points it goes no lower than 6.
        font.setPointSizeF(font.pointSizeF() - 0.5);
        needed = QFontMetrics(font).boundingRect(room.adjusted(8, 6, -8, -6), flags, text);
    }
    const QRect box(room.left(), room.top(), room.width(), needed.height() + 12);
    painter.setPen(QPen(QColor(QStringLiteral("#9CA3AF")), 1));
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(kAxisText);
    painter.setFont(font);
    painter.drawText(box.adjusted(8, 6, -8, -6), flags, text);
}

void ProgressChartWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuildGeometry();
}

void ProgressChartWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(QStringLiteral("#FFFFFF")));

    const QRect plot = plotRect();
    const int w = plot.width();
    const int h = plot.height();
    painter.setPen(QPen(kGridGray, 1));
    for (int k = 0; k <= 4; ++k) {
        const double y = kTop + h - k / 4.0 * h;
        painter.drawLine(QPointF(kLeft, y), QPointF(kLeft + w, y));
    }
    painter.setPen(kAxisText);
    for (const AxisLabel &label : axisLabels()) {
        painter.setFont(label.font);
        painter.drawText(label.rect, label.alignment, label.text);
    }
    painter.setPen(QPen(QColor(QStringLiteral("#9CA3AF")), 1.2));
    // No fill, or the frame would paint over the grid lines. The curves rely on this too: with a
    // brush set, drawPath would fill the area between a curve and the line joining its ends, so
    // they are drawn before the markers set one.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    if (plotPoints.isEmpty()) {
        painter.setPen(kAxisText);
        painter.setFont(sizedFont(font(), 11));
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, emptyStateText());
        return;
    }

    painter.setPen(QPen(kWpmBlue, 2.4));
    painter.drawPath(speedCurve());
    painter.setPen(QPen(kAccGreen, 2.4));
    painter.drawPath(accuracyCurve());

    const int n = plotPoints.size();
    painter.setFont(sizedFont(font(), 8));
    for (int i = 0; i < n; ++i) {
        const PlotPoint &point = plotPoints.at(i);
        const double radius = (i == hoverIndex ? 10.0 : 7.0) / 2.0;
        // Set anew for each day, because a date label leaves its text pen behind, which would
        // outline the next markers.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kWpmBlue);
        painter.drawEllipse(point.wpmPos, radius, radius);
        painter.setBrush(kAccGreen);
        painter.drawEllipse(point.accPos, radius, radius);
        if (progressChartLabelsDay(i, n)) {
            painter.setPen(kAxisText);
            // The C locale gives English month names whatever the system's language.
            painter.drawText(QRectF(point.wpmPos.x() - 28, kTop + h + 6, 56, 20),
                             Qt::AlignHCenter | Qt::AlignTop,
                             QLocale::c().toString(point.day.date, QStringLiteral("dd MMM")));
        }
    }

    painter.setPen(kAxisText);
    painter.setBrush(kWpmBlue);
    painter.drawEllipse(QRectF(52, 6, 8, 8));
    painter.drawText(QPointF(64, 14), QStringLiteral("Net WPM"));
    painter.setBrush(kAccGreen);
    painter.drawEllipse(QRectF(144, 6, 8, 8));
    painter.drawText(QPointF(156, 14), QStringLiteral("Accuracy %"));

    // Days an earlier read found, while the history is waited for or cannot
    // be read now: said over them.
    const QString state = stateText();
    if (!state.isEmpty())
        paintNoticeOverDays(painter, state);
}
