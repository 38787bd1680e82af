// Shows the My Progress page over a made-up history in a temporary folder,
// for looking at it on a real display:
//   progress_page_preview DAYS [RANGE]
//   progress_page_preview damaged
//   progress_page_preview busy [DAYS]
//   progress_page_preview waiting [DAYS]
//   progress_page_preview blocked [DAYS]
// DAYS days ending today get 20 tests each; RANGE (default the smallest range
// that holds them) is clicked; the pointer then rests on the middle day so
// that its tool tip shows. "damaged" puts bytes that are no database in the
// history's place; "busy" holds the history's lock as another copy would;
// "waiting" does too, the page waiting the whole time; "blocked" puts a
// folder at the lock's name, before any history (a first test's result
// kept) unless DAYS are given. With DAYS, the page charts them first and
// is then read again while the history is held or blocked, the state said
// over the chart.
#include "home/history_file_lock.h"
#include "home/my_progress_page.h"
#include "home/progress_chart_widget.h"
#include "home/typing_session_store.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("damaged")) {
        QDir().mkpath(home.path() + QStringLiteral("/Keyloom/progress"));
        QFile file(home.path() + QStringLiteral("/Keyloom/progress/typing_sessions.sqlite"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, 'Z')) != 4096)
            return 1;
    }
    const QString state = app.arguments().value(1);
    const bool waiting = state == QLatin1String("waiting");
    const bool held = state == QLatin1String("busy") || waiting;
    const bool blocked = state == QLatin1String("blocked");
    // Holds the lock, or blocks it, as another copy or something else would.
    const auto applyState = [&] {
        const QString lock = HistoryFileLock::lockPathFor(TypingSessionStore::historyFilePath());
        if (blocked) {
            QFile::remove(lock); // the lock file an append made, when there is one
            return QDir().mkpath(lock);
        }
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return false;
        HistoryFileLock::setLongestWait(waiting ? std::chrono::milliseconds(600000)
                                                : std::chrono::milliseconds(300));
        // The waits end when the page closes.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { HistoryFileLock::endWaits(); });
        return true;
    };
    const bool stateOverDays = (held || blocked) && app.arguments().value(2).toInt() > 0;
    if (held && !stateOverDays &&
        (!applyState() || !QFile(TypingSessionStore::historyFilePath()).open(QIODevice::WriteOnly)))
        return 1;
    if (blocked && !stateOverDays && !applyState())
        return 1;
    const int days = app.arguments().value(stateOverDays ? 2 : 1, "7").toInt();
    int range = stateOverDays ? 0 : app.arguments().value(2).toInt();
    if (range <= 0)
        range = days <= 7 ? 7 : days <= 30 ? 30 : days <= 60 ? 60 : days <= 90 ? 90 : days <= 180 ? 180 : 365;

    // The store's own append makes the schema; the rest go in one transaction.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    if (days > 0 && !TypingSessionStore::appendSession(0, today.addYears(-20), 60, 0, 0,
                                                       QStringLiteral("English"), QStringLiteral("offline")))
        return 1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preview_fill"));
        db.setDatabaseName(home.path() + QStringLiteral("/Keyloom/progress/typing_sessions.sqlite"));
        if (days > 0 && db.open()) {
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare(
                QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                               "language, mode, net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (int d = 0; d < days; ++d) {
                const QDate date = today.addDays(-d);
                // A slow climb with some day-to-day wobble.
                const double wpm = 22 + 18.0 * (days - d) / std::max(1, days) + 4 * std::sin(d * 0.9);
                const double accuracy = 86 + 10.0 * (days - d) / std::max(1, days) + 2 * std::cos(d * 1.3);
                for (int s = 0; s < 20; ++s) {
                    insert.addBindValue(QDateTime(date, QTime(9, s), Qt::UTC).toSecsSinceEpoch());
                    insert.addBindValue(date.toString(Qt::ISODate));
                    insert.addBindValue(600.0);
                    insert.addBindValue(QStringLiteral("English"));
                    insert.addBindValue(QStringLiteral("offline"));
                    insert.addBindValue(wpm + (s % 5) - 2);
                    insert.addBindValue(std::min(100.0, accuracy + (s % 3) - 1));
                    insert.exec();
                }
            }
            db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("preview_fill"));

    MyProgressPage page;
    page.setStyleSheet(QStringLiteral("QWidget#dashContentLeft { background-color: #f4f6fa; }"));
    // As wide as the home screen gives it, never wider than the screen.
    page.resize(1300, 640);
    page.showMaximized();
    for (QPushButton *button : page.rangeButtons())
        if (button->text() == QStringLiteral("%1 Days").arg(range))
            button->click();
    if (stateOverDays) {
        // Once the days are charted, the state, and the page read again.
        QObject::connect(&page, &MyProgressPage::historyApplied, &page, [&] {
            static bool once = false;
            if (once)
                return;
            once = true;
            if (!applyState())
                app.exit(1);
            page.onPageActivated();
        });
        return app.exec();
    }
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
