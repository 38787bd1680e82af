// The My Progress page and its chart: axis, labels, ranges, geometry, hover,
// the profile prompt, the newest-load rule and the real history end to end.
#include "home/history_file_lock.h"
#include "home/my_progress_page.h"
#include "home/pending_history_retry.h"
#include "home/progress_chart_widget.h"
#include "home/typing_session_store.h"
#include "online/online_student_profile.h"
#include "tests/support/history_as_nobody.h"
#include "tests/support/history_rows.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadPool>
#include <QtTest>

#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace {

TypingDailyAggregate day(const QDate &date, double wpm, double accuracy, int sessions = 1)
{
    TypingDailyAggregate a;
    a.date = date;
    a.avgNetWpm = wpm;
    a.avgAccuracy = accuracy;
    a.sessionCount = sessions;
    return a;
}

QPushButton *rangeButton(MyProgressPage &page, const QString &label)
{
    for (QPushButton *button : page.rangeButtons())
        if (button->text() == label)
            return button;
    return nullptr;
}

// The history file's bytes, or a mark for a folder in its place.
QByteArray historyState(const QString &path)
{
    if (QFileInfo(path).isDir())
        return "a folder";
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The real page at 1024 x 600, shown once it has charted the history; null
// when it never did.
std::unique_ptr<MyProgressPage> shownPage()
{
    auto page = std::make_unique<MyProgressPage>();
    QSignalSpy applied(page.get(), &MyProgressPage::historyApplied);
    page->resize(1024, 600);
    page->show();
    return applied.wait(30000) ? std::move(page) : nullptr;
}

// The same, charting the days given as the history's.
std::unique_ptr<MyProgressPage> pageCharting(const QVector<TypingDailyAggregate> &days)
{
    MyProgressPage::setHistoryLoader([days](const QDate &, const QDate &) {
        TypingHistoryRead read;
        read.days = days;
        return read;
    });
    return shownPage();
}

// A result kept beside the history, as an append keeps one the history
// cannot take (here: while another process holds it).
bool keepResult(const QDateTime &at, double netWpm)
{
    const QString lock = HistoryFileLock::lockPathFor(TypingSessionStore::historyFilePath());
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        return false;
    HistoryFileLock::setLongestWait(std::chrono::milliseconds(0));
    const TypingHistoryWrite write = TypingSessionStore::writeSession(at.toSecsSinceEpoch(), at.date(), 60,
                                                                      netWpm, 90, "English", "offline");
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    ::close(fd);
    return write.pending;
}

bool waitForIdlePool()
{
    return QThreadPool::globalInstance()->waitForDone(30000);
}

} // namespace

class TestMyProgressPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void speedAxisTop_data();
    void speedAxisTop();
    void dateLabelsOfThirtyDays();
    void rangeEndsToday();
    void geometryOfNoneOneAndTwoDays();
    void hoverFindsTheNearestDay();
    void profilePrompt_data();
    void profilePrompt();
    void onlyTheNewestLoadApplies();
    void pageChartsTheRealHistory();
    void historyHeldElsewhereIsSaidBusy();
    void olderChartStaysWithAWordWhileTheHistoryIsBusy();
    void blockedLockIsSaidBeforeAnyHistory();
    void resultKeptByAnotherCopyIsShownWhileOpen();
    void blockedLockIsSaidWithWhatToRemove();
    void pageSaysItWaitsWhileItsReadWaits();
    void keptResultsAddedMeanwhileAreShown();
    void openingThePageAddsKeptResults();
    void rowsTheChartCannotDrawAreLeftOut();
    void historyInAReadOnlyFolderIsCharted_data();
    void historyInAReadOnlyFolderIsCharted();
    void walHistoryIsChartedWithoutWritingIt();
    void unreadableHistoryIsSaidAndLeftAlone_data();
    void unreadableHistoryIsSaidAndLeftAlone();
    void curvesStayWithinThePlot();
    void axisLabelsStayWhole();

private:
    QTemporaryDir m_home;
};

void TestMyProgressPage::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

void TestMyProgressPage::cleanup()
{
    QVERIFY(waitForIdlePool());
    MyProgressPage::setHistoryLoader({});
    PendingHistoryRetry::setInterval(std::chrono::seconds(10));
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    QDir(m_home.path() + "/Keyloom").removeRecursively();
}

void TestMyProgressPage::speedAxisTop_data()
{
    QTest::addColumn<double>("best");
    QTest::addColumn<double>("top");
    QTest::newRow("43.2") << 43.2 << 60.0;
    QTest::newRow("20") << 20.0 << 40.0;
    QTest::newRow("50 exactly") << 50.0 << 60.0;
    QTest::newRow("negative") << -5.0 << 40.0;
    QTest::newRow("fast") << 101.0 << 120.0;
}

void TestMyProgressPage::speedAxisTop()
{
    QFETCH(double, best);
    QFETCH(double, top);
    QCOMPARE(progressChartYMax(best), top);
}

void TestMyProgressPage::dateLabelsOfThirtyDays()
{
    QList<int> labelled;
    for (int i = 0; i < 30; ++i)
        if (progressChartLabelsDay(i, 30))
            labelled.append(i);
    QCOMPARE(labelled, QList<int>({0, 5, 10, 15, 20, 25, 29}));
    for (int i = 0; i < 11; ++i)
        QVERIFY(progressChartLabelsDay(i, 11));
    QVERIFY(!progressChartLabelsDay(1, 12));
    // A year: every 60th day, but day 360 would print over the last day's label.
    QList<int> year;
    for (int i = 0; i < 365; ++i)
        if (progressChartLabelsDay(i, 365))
            year.append(i);
    QCOMPARE(year, QList<int>({0, 60, 120, 180, 240, 300, 364}));
}

void TestMyProgressPage::rangeEndsToday()
{
    const auto week = progressRangeEndingOn(QDate(2026, 3, 10), 7);
    QCOMPARE(week.first, QDate(2026, 3, 4));
    QCOMPARE(week.second, QDate(2026, 3, 10));
    const auto year = progressRangeEndingOn(QDate(2026, 3, 10), 365);
    QCOMPARE(year.first.daysTo(year.second), 364);
}

void TestMyProgressPage::geometryOfNoneOneAndTwoDays()
{
    ProgressChartWidget chart;
    chart.resize(696, 360); // plot 48,24 600x300
    QCOMPARE(chart.plotRect(), QRect(48, 24, 600, 300));
    chart.setDailyPoints({});
    QVERIFY(chart.plot().isEmpty());
    QCOMPARE(chart.axisMax(), 80.0);

    chart.setDailyPoints({day(QDate(2026, 3, 1), 30, 150)});
    QCOMPARE(chart.plot().size(), 1);
    QCOMPARE(chart.plot().at(0).wpmPos, QPointF(348, 24 + 300 - 300 * 30.0 / 40.0));
    QCOMPARE(chart.plot().at(0).accPos, QPointF(348, 24)); // above 100 % sits on the top edge

    chart.setDailyPoints({day(QDate(2026, 3, 1), 43.2, 50), day(QDate(2026, 3, 9), 10, -3)});
    QCOMPARE(chart.axisMax(), 60.0);
    QCOMPARE(chart.plot().at(0).wpmPos.x(), 48.0);
    QCOMPARE(chart.plot().at(1).wpmPos.x(), 648.0);
    QCOMPARE(chart.plot().at(1).accPos.y(), 324.0); // below 0 % sits on the bottom edge

    const QPainterPath straight = ProgressChartWidget::splineThrough({QPointF(0, 0), QPointF(10, 5)});
    QCOMPARE(straight.elementCount(), 2);
    QCOMPARE(ProgressChartWidget::splineThrough({QPointF(1, 1)}).elementCount(), 1);
    const QPainterPath curve =
        ProgressChartWidget::splineThrough({QPointF(0, 0), QPointF(10, 10), QPointF(20, 0)});
    QCOMPARE(curve.elementCount(), 1 + 2 * 3);
    QCOMPARE(curve.currentPosition(), QPointF(20, 0));
    QCOMPARE(QPointF(curve.elementAt(1)), QPointF(10.0 / 6, 10.0 / 6)); // B + (C - A) / 6 with A = B
}

void TestMyProgressPage::hoverFindsTheNearestDay()
{
    ProgressChartWidget chart;
    chart.resize(696, 360);
    chart.setDailyPoints({day(QDate(2026, 3, 1), 20, 80), day(QDate(2026, 3, 2), 30.24, 97.04)});
    const QPointF speed = chart.plot().at(1).wpmPos;
    QCOMPARE(chart.hitTestIndex(speed.toPoint() + QPoint(3, 4)), 1);
    QCOMPARE(chart.hitTestIndex(QPoint(348, 200)), -1);
    QCOMPARE(chart.hitTestIndex(chart.plot().at(0).accPos.toPoint()), 0);

    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTest::mouseMove(&chart, speed.toPoint());
    QTRY_COMPARE(chart.highlighted(), 1);
    QCOMPARE(ProgressChartWidget::toolTipFor(chart.plot().at(1).day),
             QStringLiteral("Date: 2026-03-02\nSpeed: 30.2 WPM\nAccuracy: 97.0%"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    QCOMPARE(chart.highlighted(), -1);
}

void TestMyProgressPage::profilePrompt_data()
{
    QTest::addColumn<QString>("dashboardName");
    QTest::addColumn<QString>("dashboardMobile");
    QTest::addColumn<bool>("fileLoads");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("fileMobile");
    QTest::addColumn<bool>("prompt");

    QTest::newRow("guest name in lower case, mobile stored") << "student (guest)"
                                                             << "9876543210" << false << ""
                                                             << "" << true;
    QTest::newRow("name, no mobile, no profile file") << "Asha"
                                                      << "" << false << ""
                                                      << "" << true;
    QTest::newRow("name and mobile") << " Asha "
                                     << "9876543210" << false << ""
                                     << "" << false;
    QTest::newRow("no name anywhere") << "  "
                                      << "9876543210" << false << ""
                                      << "" << true;
    QTest::newRow("name and mobile from the profile file") << ""
                                                           << "" << true << "ASHA"
                                                           << "9876543210" << false;
    QTest::newRow("file name, file without mobile") << ""
                                                    << "" << true << "ASHA"
                                                    << " " << true;
    QTest::newRow("dashboard name, file mobile") << "Asha"
                                                 << "" << true << "OTHER"
                                                 << "9876543210" << false;
    // A stored number that breaks the rule asks for correction.
    QTest::newRow("name, mobile of 11 digits") << "Asha"
                                               << "09876543210" << false << ""
                                               << "" << true;
    QTest::newRow("file name, file mobile of 5 digits") << ""
                                                        << "" << true << "ASHA"
                                                        << "12345" << true;
}

void TestMyProgressPage::profilePrompt()
{
    QFETCH(QString, dashboardName);
    QFETCH(QString, dashboardMobile);
    QFETCH(bool, fileLoads);
    QFETCH(QString, fileName);
    QFETCH(QString, fileMobile);
    QFETCH(bool, prompt);
    bool mobileAsked = false;
    const bool answer = progressProfilePromptNeeded([&] { return dashboardName; },
                                                    [&] {
                                                        mobileAsked = true;
                                                        return dashboardMobile;
                                                    },
                                                    [&](OnlineStudentProfile *out) {
                                                        if (!fileLoads)
                                                            return false;
                                                        out->name = fileName;
                                                        out->mobile = fileMobile;
                                                        return true;
                                                    });
    QCOMPARE(answer, prompt);
    if (dashboardName.trimmed().compare("student (guest)", Qt::CaseInsensitive) == 0)
        QVERIFY(!mobileAsked); // the name already decided
}

void TestMyProgressPage::onlyTheNewestLoadApplies()
{
    QSemaphore releaseWeek;
    const QDate today = QDateTime::currentDateTimeUtc().date();
    MyProgressPage::setHistoryLoader([&releaseWeek, today](const QDate &from, const QDate &to) {
        const int span = int(from.daysTo(to)) + 1;
        if (span == 7)
            releaseWeek.acquire(); // the week's load finishes last
        TypingHistoryRead read;
        read.days = {day(to, span, 90)};
        return read;
    });
    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    QVERIFY(applied.wait(30000)); // the first 30-day load
    QCOMPARE(page.chartWidget()->points().at(0).avgNetWpm, 30.0);

    rangeButton(page, "7 Days")->click();
    rangeButton(page, "90 Days")->click();
    QCOMPARE(page.selectedDays(), 90);
    QVERIFY(applied.wait(30000));
    QCOMPARE(page.chartWidget()->points().at(0).avgNetWpm, 90.0);
    QCOMPARE(page.chartWidget()->points().at(0).date, today);

    releaseWeek.release();
    QVERIFY(waitForIdlePool());
    // The week's result, handed back once its load ended, is taken up now.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(applied.count(), 2);
    QCOMPARE(page.chartWidget()->points().at(0).avgNetWpm, 90.0);
    QVERIFY(rangeButton(page, "90 Days")->styleSheet().contains("#33383D"));
    QVERIFY(rangeButton(page, "7 Days")->styleSheet().contains("#E5E7EB"));
}

void TestMyProgressPage::pageChartsTheRealHistory()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate today = now.date();
    QVERIFY(TypingSessionStore::appendSession(now.toSecsSinceEpoch() - 60, today, 300, 31.5, 94, "English",
                                              "offline"));
    QVERIFY(
        TypingSessionStore::appendSession(now.toSecsSinceEpoch(), today, 600, 40.5, 98, "Hindi", "offline"));
    // A wrong clock: a day far ahead and one far back stay off the chart.
    QVERIFY(TypingSessionStore::appendSession(0, today.addYears(3), 60, 99, 99, "English", "offline"));
    QVERIFY(TypingSessionStore::appendSession(0, today.addYears(-3), 60, 99, 99, "English", "offline"));

    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    page.resize(1000, 600);
    page.show();
    QVERIFY(applied.wait(30000));
    const auto &points = page.chartWidget()->points();
    QCOMPARE(points.size(), 1);
    QCOMPARE(points.at(0).date, today);
    QCOMPARE(points.at(0).sessionCount, 2);
    QCOMPARE(points.at(0).avgNetWpm, 36.0);
    QCOMPARE(points.at(0).avgAccuracy, 96.0);
    QCOMPARE(page.chartWidget()->axisMax(), 50.0);

    page.onPageActivated();
    QVERIFY(applied.wait(30000));
    QCOMPARE(page.chartWidget()->points().size(), 1);
}

// While another process of ours holds the history past the wait, the page
// says it is busy and why, in the system's words, and shows no days; once
// it is let go, the page reads it again by itself and charts them.
void TestMyProgressPage::historyHeldElsewhereIsSaidBusy()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    QVERIFY(TypingSessionStore::appendSession(1, today, 300, 31.5, 94, "English", "offline"));
    const QString lock = HistoryFileLock::lockPathFor(TypingSessionStore::historyFilePath());
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX), 0);
    HistoryFileLock::setLongestWait(std::chrono::milliseconds(200));
    PendingHistoryRetry::setInterval(std::chrono::milliseconds(50));
    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    QVERIFY(applied.wait(30000));
    QVERIFY(page.chartWidget()->points().isEmpty());
    const QString text = page.chartWidget()->shownNotice();
    QVERIFY2(text.startsWith("Your typing history is in use by another copy of Keyloom.\n"),
             qPrintable(text));
    QVERIFY2(text.endsWith("typing_sessions.sqlite.lock for 0.2\u00a0s: Resource temporarily unavailable"),
             qPrintable(text));

    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(page.chartWidget()->points().size(), 1, 30000);
    HistoryFileLock::setLongestWait(std::chrono::seconds(30));
    QCOMPARE(page.chartWidget()->shownNotice(), QString());
}

// A read that waits, or finds the history busy, while an older chart
// shows keeps the chart and says over it that it waits; once the history
// is free, the chart is read again by itself and the word goes.
void TestMyProgressPage::olderChartStaysWithAWordWhileTheHistoryIsBusy()
{
    QSemaphore release;
    const auto freed = qScopeGuard([&release] {
        release.release(100);
        waitForIdlePool();
    });
    const QDate today = QDateTime::currentDateTimeUtc().date();
    QAtomicInt phase = 0; // 0: days, 1: waits, then busy, 2: days again
    MyProgressPage::setHistoryLoader([&](const QDate &, const QDate &) {
        TypingHistoryRead read;
        if (phase.loadAcquire() == 1) {
            release.acquire();
            read.busy = true;
            read.failure = QStringLiteral("held for 30\u00a0s");
            return read;
        }
        read.days = {day(today, 30, 90)};
        return read;
    });
    PendingHistoryRetry::setInterval(std::chrono::milliseconds(50));
    std::unique_ptr<MyProgressPage> page = shownPage();
    QVERIFY(page);
    ProgressChartWidget *chart = page->chartWidget();
    QCOMPARE(chart->shownNotice(), QString());

    phase.storeRelease(1);
    // What the chart shows as each load is applied (the page may read
    // again by itself before the test looks).
    QStringList notices;
    QVector<int> days;
    connect(page.get(), &MyProgressPage::historyApplied, this, [&] {
        notices << chart->shownNotice();
        days << chart->points().size();
    });
    QSignalSpy applied(page.get(), &MyProgressPage::historyApplied);
    page->onPageActivated();
    QCOMPARE(chart->points().size(), 1);
    QVERIFY2(chart->shownNotice().startsWith("Reading your typing history…\n"),
             qPrintable(chart->shownNotice()));
    release.release();
    QVERIFY(applied.wait(30000));
    QCOMPARE(days.first(), 1);
    QVERIFY2(notices.first().startsWith("Your typing history is in use by "), qPrintable(notices.first()));

    phase.storeRelease(2);
    release.release(10);
    QTRY_COMPARE_WITH_TIMEOUT(chart->shownNotice(), QString(), 30000);
    QCOMPARE(chart->points().size(), 1);
}

// Something at the lock's name before any history: the first test's result
// was kept, and the page says that saving is blocked and what to remove
// (not that there are no sessions yet); nothing is made meanwhile.
void TestMyProgressPage::blockedLockIsSaidBeforeAnyHistory()
{
    const QString history = TypingSessionStore::historyFilePath();
    const QString lock = HistoryFileLock::lockPathFor(history);
    QVERIFY(QDir().mkpath(lock));
    std::unique_ptr<MyProgressPage> page = shownPage();
    QVERIFY(page);
    const QString text = page->chartWidget()->shownNotice();
    QVERIFY2(text.startsWith("Saving your typing history is blocked: something other than Keyloom's lock "
                             "file stands where its lock belongs.\nRemove it, and Keyloom makes a new one "
                             "by itself:\n" +
                             lock + "\n"),
             qPrintable(text));
    QVERIFY(!QFileInfo::exists(history));
    QVERIFY(QDir(lock).removeRecursively());
}

// A result another copy of Keyloom kept beside the history (here: kept
// while the history was held, by no call of the page's) is added and shown
// while the page is open, without its being opened again.
void TestMyProgressPage::resultKeptByAnotherCopyIsShownWhileOpen()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVERIFY(TypingSessionStore::appendSession(now.toSecsSinceEpoch(), now.date(), 60, 30, 90, "English",
                                              "offline"));
    std::unique_ptr<MyProgressPage> page = shownPage();
    QVERIFY(page);
    QVERIFY(waitForIdlePool());
    QCoreApplication::processEvents();
    QVERIFY(!page->pendingHistoryRetry()->isActive());
    QVERIFY(keepResult(now, 50));
    QTRY_COMPARE_WITH_TIMEOUT(page->chartWidget()->points().at(0).sessionCount, 2, 30000);
    QCOMPARE(page->chartWidget()->points().at(0).avgNetWpm, 40.0);
}

// A folder at the lock's place blocks the history, which is sound: the page
// says that saving is blocked and what to remove, not that the history could
// not be read.
void TestMyProgressPage::blockedLockIsSaidWithWhatToRemove()
{
    QVERIFY(TypingSessionStore::appendSession(1, QDateTime::currentDateTimeUtc().date(), 300, 31.5, 94,
                                              "English", "offline"));
    const QString lock = HistoryFileLock::lockPathFor(TypingSessionStore::historyFilePath());
    QVERIFY(QFile::remove(lock));
    QVERIFY(QDir().mkpath(lock));
    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    QVERIFY(applied.wait(30000));
    QVERIFY(QDir(lock).removeRecursively());
    const QString text = page.chartWidget()->emptyStateText();
    QVERIFY2(text.startsWith("Saving your typing history is blocked: something other than Keyloom's lock "
                             "file stands where its lock belongs.\nRemove it, and Keyloom makes a new one "
                             "by itself:\n" +
                             lock +
                             "\n\nआपकी टाइपिंग हिस्ट्री सहेजना रुका हुआ है: जहाँ Keyloom हिस्ट्री की लॉक फ़ाइल रखता है "
                             "वहाँ कुछ और रखा है। उसे हटा दें; Keyloom नई लॉक फ़ाइल अपने आप बना लेगा।\nWhat went "
                             "wrong: typing_sessions.sqlite.lock is not a regular file"),
             qPrintable(text));
}

// While its read waits (another copy holds the history), the page says that
// it is reading the history, not that there are no sessions yet; once the
// read returns, the chart shows what it found.
void TestMyProgressPage::pageSaysItWaitsWhileItsReadWaits()
{
    QSemaphore release;
    // However the test ends, no read stays waiting on the semaphore.
    const auto freed = qScopeGuard([&release] {
        release.release(100);
        waitForIdlePool();
    });
    const QDate today = QDateTime::currentDateTimeUtc().date();
    MyProgressPage::setHistoryLoader([&release, today](const QDate &, const QDate &) {
        release.acquire();
        TypingHistoryRead read;
        read.days = {day(today, 30, 90)};
        return read;
    });
    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    QVERIFY(page.chartWidget()->points().isEmpty());
    const QString waiting = page.chartWidget()->emptyStateText();
    QVERIFY2(waiting.startsWith("Reading your typing history…\n"), qPrintable(waiting));
    QVERIFY2(waiting.contains("आपकी टाइपिंग हिस्ट्री पढ़ी जा रही है"), qPrintable(waiting));
    release.release();
    QVERIFY(applied.wait(30000));
    QCOMPARE(page.chartWidget()->points().size(), 1);
    // A read that finds nothing says so once it is back.
    MyProgressPage::setHistoryLoader([&release](const QDate &, const QDate &) {
        release.acquire();
        return TypingHistoryRead();
    });
    page.onPageActivated();
    release.release();
    QVERIFY(applied.wait(30000));
    QCOMPARE(page.chartWidget()->emptyStateText(),
             QStringLiteral("No typing sessions yet.\nComplete a test to see your progress."));
}

// A result kept beside the history and added in the background while the
// page is open is shown at once: the page reads the history again.
void TestMyProgressPage::keptResultsAddedMeanwhileAreShown()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVERIFY(TypingSessionStore::appendSession(now.toSecsSinceEpoch(), now.date(), 60, 30, 90, "English",
                                              "offline"));
    PendingHistoryRetry retry;
    std::unique_ptr<MyProgressPage> page = shownPage();
    QVERIFY(page);
    page->setPendingHistoryRetry(&retry);
    QCOMPARE(page->chartWidget()->points().at(0).sessionCount, 1);
    QVERIFY(keepResult(now, 40));
    QSignalSpy applied(page.get(), &MyProgressPage::historyApplied);
    retry.tryNow();
    QVERIFY(applied.wait(30000));
    QCOMPARE(page->chartWidget()->points().at(0).sessionCount, 2);
    QCOMPARE(page->chartWidget()->points().at(0).avgNetWpm, 35.0);
}

// Opening the page adds the results kept beside the history, and shows
// them, without a test taken.
void TestMyProgressPage::openingThePageAddsKeptResults()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVERIFY(TypingSessionStore::appendSession(now.toSecsSinceEpoch(), now.date(), 60, 30, 90, "English",
                                              "offline"));
    std::unique_ptr<MyProgressPage> page = shownPage();
    QVERIFY(page);
    QVERIFY(keepResult(now, 50));
    QSignalSpy tried(page->pendingHistoryRetry(), &PendingHistoryRetry::tried);
    page->onPageActivated();
    QVERIFY(tried.wait(30000));
    QCOMPARE(tried.first().first().value<TypingHistoryPending>().added, 1);
    QTRY_COMPARE_WITH_TIMEOUT(page->chartWidget()->points().at(0).sessionCount, 2, 30000);
    QCOMPARE(page->chartWidget()->points().at(0).avgNetWpm, 40.0);
}

// Rows of speeds no test reaches, of infinities, and of a day followed by
// junk: the chart shows the days it can read, each once, on an axis of
// whole numbers, as if those rows were not there.
void TestMyProgressPage::rowsTheChartCannotDrawAreLeftOut()
{
    const double inf = std::numeric_limits<double>::infinity();
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const QDate yesterday = today.addDays(-1);
    QVERIFY(TypingSessionStore::appendSession(0, yesterday, 60, 40, 100, "English", "offline"));
    QVERIFY(TypingSessionStore::appendSession(0, today, 60, 30, 90, "English", "offline"));
    const QString history = TypingSessionStore::historyFilePath();
    const QString day = today.toString(Qt::ISODate);
    QVERIFY(insertRawHistoryRow(history, day, 1e308, 95));
    QVERIFY(insertRawHistoryRow(history, day, inf, 95));
    QVERIFY(insertRawHistoryRow(history, day, -inf, 95));
    QVERIFY(insertRawHistoryRow(history, day, 35, -inf));
    QVERIFY(insertRawHistoryRow(history, yesterday.toString(Qt::ISODate) + "junk", 60, 80));

    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    page.resize(1000, 600);
    page.show();
    QVERIFY(applied.wait(30000));
    ProgressChartWidget *chart = page.chartWidget();
    QCOMPARE(chart->points().size(), 2);
    QCOMPARE(chart->points().at(0).date, yesterday);
    QCOMPARE(chart->points().at(0).sessionCount, 1);
    QCOMPARE(chart->points().at(0).avgNetWpm, 40.0);
    QCOMPARE(chart->points().at(1).date, today);
    QCOMPARE(chart->points().at(1).sessionCount, 1);
    QCOMPARE(chart->points().at(1).avgNetWpm, 30.0);
    QCOMPARE(chart->points().at(1).avgAccuracy, 90.0);
    QCOMPARE(chart->axisMax(), 50.0);
    const QRectF plot(chart->plotRect());
    for (const ProgressChartWidget::PlotPoint &point : chart->plot())
        QVERIFY(plot.contains(point.wpmPos) && plot.contains(point.accPos));
}

void TestMyProgressPage::historyInAReadOnlyFolderIsCharted_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::newRow("write-ahead log") << "WAL";
    QTest::newRow("rollback journal") << "DELETE";
}

// A history in a folder the student may only read (SQLite can make no log
// beside it) is charted by the real page, read as the student: every
// earlier day of the range, and the history left as it was.
void TestMyProgressPage::historyInAReadOnlyFolderIsCharted()
{
    QFETCH(QString, journalMode);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int back = 1; back <= 5; ++back)
        QVERIFY(TypingSessionStore::appendSession(now.toSecsSinceEpoch() - back * 86400,
                                                  now.date().addDays(-back), 300, 20 + back, 90 + back,
                                                  "English", "offline"));
    const QString history = TypingSessionStore::historyFilePath();
    QVERIFY(setHistoryJournalMode(history, journalMode));
    const QByteArray before = historyState(history);

    const AsNobody as(m_home.path(), QFileInfo(history).path(), 0555);
    const auto page = shownPage();
    QVERIFY(page);
    const auto &points = page->chartWidget()->points();
    QCOMPARE(points.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(points.at(i).date, now.date().addDays(i - 5));
        QCOMPARE(points.at(i).avgNetWpm, 25.0 - i);
    }
    QVERIFY(!page->chartWidget()->emptyStateText().contains("could not be read"));
    QCOMPARE(historyState(history), before);
}

// Starting the page reads a history in WAL mode whose table has a rule of
// its own, its last row only in the log a killed write left: that day is
// charted, and the history, its log and the log's index stay byte for byte
// (a connection to it would fold the log into the file and delete both).
void TestMyProgressPage::walHistoryIsChartedWithoutWritingIt()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString history = TypingSessionStore::historyFilePath();
    const QString row = QStringLiteral(
        "INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, language, mode, net_wpm, "
        "accuracy_pct) VALUES (%1, '%2', 300, 'English', 'offline', %3, 40)");
    QVERIFY(workOnHistory(history, [&](QSqlQuery &query) {
        return query.exec("CREATE TABLE typing_session ( id INTEGER PRIMARY KEY AUTOINCREMENT, taken_at_utc "
                          "INTEGER NOT NULL, taken_date_utc TEXT NOT NULL, duration_sec REAL NOT NULL, "
                          "language TEXT NOT NULL, mode TEXT NOT NULL, net_wpm REAL NOT NULL, accuracy_pct "
                          "REAL NOT NULL, CHECK (accuracy_pct <= 50))") &&
               query.exec(row.arg(now.toSecsSinceEpoch() - 2 * 86400)
                              .arg(now.date().addDays(-2).toString(Qt::ISODate))
                              .arg(20));
    }));
    QVERIFY(setHistoryJournalMode(history, "WAL"));
    QVERIFY(leaveRowOnlyInLog(
        history, m_home.path() + "/killed",
        row.arg(now.toSecsSinceEpoch() - 86400).arg(now.date().addDays(-1).toString(Qt::ISODate)).arg(30)));
    QStringList before;
    for (const char *suffix : {"", "-wal", "-shm"})
        before << QString::fromLatin1(historyState(history + suffix).toHex());

    const auto page = shownPage();
    QVERIFY(page);
    const auto &points = page->chartWidget()->points();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.at(1).date, now.date().addDays(-1));
    QCOMPARE(points.at(1).avgNetWpm, 30.0);
    QStringList after;
    for (const char *suffix : {"", "-wal", "-shm"})
        after << QString::fromLatin1(historyState(history + suffix).toHex());
    QCOMPARE(after, before);
}

void TestMyProgressPage::unreadableHistoryIsSaidAndLeftAlone_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("no history yet") << "none" << false;
    QTest::newRow("garbage") << "garbage" << true;
    QTest::newRow("cut short") << "truncated" << true;
    QTest::newRow("a folder in its place") << "folder" << true;
    QTest::newRow("another program's database") << "foreign" << true;
    QTest::newRow("a file where its folder belongs") << "blocked folder" << true;
}

// Earlier results that cannot be read are not "no sessions yet": the page
// says the history could not be read, and the file stays as it was.
void TestMyProgressPage::unreadableHistoryIsSaidAndLeftAlone()
{
    QFETCH(QString, damage);
    QFETCH(bool, unreadable);
    const QString folder = m_home.path() + "/Keyloom/progress";
    const QString path = folder + "/typing_sessions.sqlite";
    QVERIFY(QDir().mkpath(folder));
    if (damage == "garbage") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    } else if (damage == "truncated") {
        const QDate today = QDateTime::currentDateTimeUtc().date();
        for (int i = 0; i < 200; ++i)
            QVERIFY(TypingSessionStore::appendSession(i, today.addDays(-(i % 20)), 60, 30 + i % 7, 95,
                                                      "English", "offline"));
        QFile file(path);
        QVERIFY(file.size() > 8192);
        QVERIFY(file.resize(8192));
    } else if (damage == "folder") {
        QVERIFY(QDir().mkpath(path + "/inside"));
    } else if (damage == "foreign") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("CREATE TABLE notes (text TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase("foreign");
    } else if (damage == "blocked folder") {
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const QByteArray before = historyState(path);

    MyProgressPage page;
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    QVERIFY(applied.wait(30000));
    QVERIFY(page.chartWidget()->points().isEmpty());
    QCOMPARE(page.chartWidget()->axisMax(), 80.0);
    const QString said = page.chartWidget()->emptyStateText();
    if (!unreadable) {
        QCOMPARE(said, QStringLiteral("No typing sessions yet.\nComplete a test to see your progress."));
    } else {
        // Followed by what went wrong, in the system's or SQLite's words.
        const QString unread =
            QStringLiteral("Your typing history could not be read.\nThe history file was left as it is.\n\n"
                           "आपकी टाइपिंग हिस्ट्री पढ़ी नहीं जा सकी। हिस्ट्री की फ़ाइल जैसी थी वैसी ही छोड़ दी गई है।");
        QVERIFY2(said.startsWith(unread + "\nWhat went wrong: "), qPrintable(said));
        const QMap<QString, QString> words{
            {"garbage", ": file is not a database"},
            {"folder", ": Is a directory"},
            {"foreign", ": another program's database, without a typing_session table"},
            {"blocked folder", ": Not a directory"}};
        QVERIFY2(said.endsWith(words.value(damage, said.right(5))), qPrintable(said));
    }

    QCOMPARE(historyState(path), before);
}

// Steep rises and falls between flat days: both curves still pass through
// every day's marker, and no part of them runs above 100 % or the top of the
// speed axis, or below 0.
void TestMyProgressPage::curvesStayWithinThePlot()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const QVector<double> speeds{0, 0, 120, 120, 0, 0, 120, 3, 110};
    const QVector<double> accuracies{100, 100, 0, 0, 100, 100, 0, 97, 2};
    QVector<TypingDailyAggregate> days;
    for (int i = 0; i < speeds.size(); ++i)
        days.append(day(today.addDays(i - speeds.size() + 1), speeds[i], accuracies[i]));
    const auto page = pageCharting(days);
    QVERIFY(page);
    const ProgressChartWidget *chart = page->chartWidget();
    QCOMPARE(chart->points().size(), speeds.size());
    const QRectF plot(chart->plotRect());
    for (const bool speed : {true, false}) {
        const QPainterPath curve = speed ? chart->speedCurve() : chart->accuracyCurve();
        QCOMPARE(curve.elementCount(), 1 + 3 * (speeds.size() - 1));
        for (int i = 0; i < speeds.size(); ++i) {
            const ProgressChartWidget::PlotPoint &point = chart->plot().at(i);
            QCOMPARE(QPointF(curve.elementAt(3 * i)), speed ? point.wpmPos : point.accPos);
        }
        for (int step = 0; step <= 2000; ++step) {
            const QPointF at = curve.pointAtPercent(step / 2000.0);
            QVERIFY2(at.y() >= plot.top() - 1e-9 && at.y() <= plot.bottom() + 1e-9,
                     qPrintable(QStringLiteral("%1 curve at (%2, %3) outside the plot %4..%5")
                                    .arg(speed ? "speed" : "accuracy")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(plot.top())
                                    .arg(plot.bottom())));
        }
    }
}

// A day as fast as a result can be read puts the speed axis at 1000010: every
// label of both axes is drawn whole, inside the widget, in a font no smaller
// than can be read, and shows the number it stands for.
void TestMyProgressPage::axisLabelsStayWhole()
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const auto page = pageCharting({day(today.addDays(-1), 40, 90), day(today, 1000000, 100)});
    QVERIFY(page);
    const ProgressChartWidget *chart = page->chartWidget();
    QCOMPARE(chart->axisMax(), 1000010.0);
    const QVector<ProgressChartWidget::AxisLabel> labels = chart->axisLabels();
    QStringList texts;
    for (const ProgressChartWidget::AxisLabel &label : labels) {
        texts << label.text;
        const QFontMetricsF metrics(label.font);
        QVERIFY2(metrics.horizontalAdvance(label.text) <= label.rect.width() + 1e-9,
                 qPrintable(label.text + " does not fit its box"));
        QVERIFY(label.rect.left() >= 0 && label.rect.right() <= chart->width());
        QVERIFY(label.font.pointSizeF() >= 6);
    }
    QCOMPARE(texts,
             QStringList({"0", "250003", "500005", "750008", "1000010", "0%", "25%", "50%", "75%", "100%"}));
}

QTEST_MAIN(TestMyProgressPage)
#include "tst_my_progress_page.moc"
