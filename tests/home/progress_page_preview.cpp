// Shows the My Progress page over a made-up history in a temporary folder,
// for looking at it on a real display:
//   progress_page_preview DAYS [RANGE]
// DAYS days ending today get 20 tests each; RANGE (default the smallest range
// that holds them) is clicked; the pointer then rests on the middle day so
// that its tool tip shows.
#include "home/my_progress_page.h"
#include "home/progress_chart_widget.h"
#include "home/typing_session_store.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const int days = app.arguments().value(1, "7").toInt();
    int range = app.arguments().value(2).toInt();
    if (range <= 0)
        range = days <= 7 ? 7 : days <= 30 ? 30 : days <= 60 ? 60 : days <= 90 ? 90 : days <= 180 ? 180 : 365;

    const QDate today = QDateTime::currentDateTimeUtc().date();
    for (int d = 0; d < days; ++d) {
        const QDate date = today.addDays(-d);
        // A slow climb with some day-to-day wobble.
        const double wpm = 22 + 18.0 * (days - d) / std::max(1, days) + 4 * std::sin(d * 0.9);
        const double accuracy = 86 + 10.0 * (days - d) / std::max(1, days) + 2 * std::cos(d * 1.3);
        for (int s = 0; s < 20; ++s)
            TypingSessionStore::appendSession(QDateTime(date, QTime(9, s), Qt::UTC).toSecsSinceEpoch(), date,
                                              600, wpm + (s % 5) - 2, std::min(100.0, accuracy + (s % 3) - 1),
                                              QStringLiteral("English"), QStringLiteral("offline"));
    }

    MyProgressPage page;
    page.setStyleSheet(QStringLiteral("QWidget#dashContentLeft { background-color: #f4f6fa; }"));
    page.resize(1300, 640);
    page.show();
    for (QPushButton *button : page.rangeButtons())
        if (button->text() == QStringLiteral("%1 Days").arg(range))
            button->click();
    QObject::connect(&page, &MyProgressPage::historyApplied, &page, [&page] {
        QTimer::singleShot(800, &page, [&page] {
            const auto &plot = page.chartWidget()->plot();
            if (plot.isEmpty())
                return;
            const QPointF point = plot.at(plot.size() / 2).wpmPos;
            QCursor::setPos(page.chartWidget()->mapToGlobal(point.toPoint() + QPoint(1, 1)));
        });
    });
    return app.exec();
}
