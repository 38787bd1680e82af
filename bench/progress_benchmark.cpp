// The My Progress page on a full year of history: 365 days with 20 finished
// tests each (7300 rows). Three figures:
//  - the store's aggregate query for the 365-day range (thread-pool side);
//  - painting the chart with 365 days (GUI side);
//  - the student's wait: from the "365 Days" click to the chart painted with
//    the new data (query on the pool, hand-back through the watcher, paint);
//  - one result appended to a history of the program's own layout that has
//    grown to 50 MB (years of results), in a history folder of its own;
//  - the results kept beside the history while it was busy: one call that
//    adds some of 5,000 waiting, and a later append with none waiting.
// Run build/bin/keyloom_progress_bench by hand; offscreen unless a display is set.
#include "home/history_file_lock.h"
#include "home/my_progress_page.h"
#include "home/progress_chart_widget.h"
#include "home/typing_session_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDays = 365;
constexpr int kSessionsPerDay = 20;

QString databasePath(const QTemporaryDir &home)
{
    return home.path() + QStringLiteral("/Keyloom/progress/typing_sessions.sqlite");
}

// One append through the store makes the schema; the rest go in one transaction.
bool fillHistory(const QTemporaryDir &home)
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    if (!TypingSessionStore::appendSession(0, today, 60, 30, 95, QStringLiteral("English"),
                                           QStringLiteral("offline")))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fill"));
        db.setDatabaseName(databasePath(home));
        if (!db.open())
            return false;
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                           "language, mode, net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int d = 0; d < kDays; ++d) {
            const QDate date = today.addDays(-d);
            for (int s = (d == 0 ? 1 : 0); s < kSessionsPerDay; ++s) {
                insert.addBindValue(QDateTime(date, QTime(8, s), Qt::UTC).toSecsSinceEpoch());
                insert.addBindValue(date.toString(Qt::ISODate));
                insert.addBindValue(600.0);
                insert.addBindValue(s % 2 ? QStringLiteral("Hindi") : QStringLiteral("English"));
                insert.addBindValue(QStringLiteral("offline"));
                insert.addBindValue(20.0 + (d * 7 + s) % 30);
                insert.addBindValue(85.0 + (d + s) % 15);
                if (!insert.exec())
                    return false;
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    return true;
}

double p99(const std::vector<double> &values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(sorted.size() * 0.99))];
}

void BM_LoadDailyAggregates365(benchmark::State &state)
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    int days = 0;
    for (auto _ : state) {
        const auto result = TypingSessionStore::loadDailyAggregates(today.addDays(-(kDays - 1)), today);
        days = result.size();
        benchmark::DoNotOptimize(days);
    }
    state.counters["days"] = days;
}

void BM_PaintChart365(benchmark::State &state)
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    ProgressChartWidget chart;
    chart.resize(1300, 560);
    chart.setDailyPoints(TypingSessionStore::loadDailyAggregates(today.addDays(-(kDays - 1)), today));
    chart.show();
    QApplication::processEvents();
    for (auto _ : state)
        chart.repaint();
    state.counters["days"] = chart.points().size();
}

void BM_ClickToPaintedChart365(benchmark::State &state)
{
    MyProgressPage page;
    page.resize(1340, 640);
    page.show();
    QSignalSpy applied(&page, &MyProgressPage::historyApplied);
    applied.wait(5000);
    QPushButton *year = nullptr;
    for (QPushButton *button : page.rangeButtons())
        if (button->text() == QLatin1String("365 Days"))
            year = button;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        year->click();
        applied.wait(5000);
        page.chartWidget()->repaint();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["days"] = page.chartWidget()->points().size();
}

// Fills a history of our layout with old results (before the year above)
// until its file takes `bytes`.
bool fillHistoryTo(const QString &path, qint64 bytes)
{
    const QDate first(2000, 1, 1);
    if (!TypingSessionStore::appendSession(0, first, 60, 30, 95, QStringLiteral("English"),
                                           QStringLiteral("offline")))
        return false;
    bool filled = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_grow"));
        db.setDatabaseName(path);
        filled = db.open();
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO typing_session (taken_at_utc, taken_date_utc, duration_sec, "
                           "language, mode, net_wpm, accuracy_pct) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int row = 1; filled && QFileInfo(path).size() < bytes;) {
            db.transaction();
            for (const int end = row + 50000; filled && row < end; ++row) {
                const QDate date = first.addDays(row / 100);
                insert.addBindValue(QDateTime(date, QTime(8, 0), Qt::UTC).toSecsSinceEpoch() + row % 100);
                insert.addBindValue(date.toString(Qt::ISODate));
                insert.addBindValue(600.0);
                insert.addBindValue(row % 2 ? QStringLiteral("Hindi") : QStringLiteral("English"));
                insert.addBindValue(QStringLiteral("offline"));
                insert.addBindValue(20.0 + row % 30);
                insert.addBindValue(85.0 + row % 15);
                filled = insert.exec();
            }
            filled = db.commit() && filled;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_grow"));
    return filled;
}

// Bytes this process has handed to write() ("wchar") or taken from read()
// ("rchar") so far, the page cache's too.
double bytes_moved(const QByteArray &counter)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith(counter + ':'))
            return line.mid(counter.size() + 1).trimmed().toDouble();
    }
    return 0;
}

// Times one append a iteration into the history of `home` (its data
// folder for the span), with what each append read and wrote.
void appendInto(benchmark::State &state, const QTemporaryDir &home, bool ready)
{
    const QByteArray yearHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (!ready) {
        state.SkipWithError("could not fill the history");
        qputenv("XDG_DATA_HOME", yearHome);
        return;
    }
    const QDate today = QDateTime::currentDateTimeUtc().date();
    static qint64 at = QDateTime::currentSecsSinceEpoch();
    const double writtenBefore = bytes_moved("wchar");
    const double readBefore = bytes_moved("rchar");
    for (auto _ : state) {
        if (!TypingSessionStore::appendSession(++at, today, 600, 32.5, 96.4, QStringLiteral("English"),
                                               QStringLiteral("offline")))
            state.SkipWithError("append failed");
    }
    state.counters["MB"] = QFileInfo(databasePath(home)).size() / 1e6;
    state.counters["MB_written"] = (bytes_moved("wchar") - writtenBefore) / 1e6 / state.iterations();
    state.counters["MB_read"] = (bytes_moved("rchar") - readBefore) / 1e6 / state.iterations();
    qputenv("XDG_DATA_HOME", yearHome);
}

// A history filled afresh for each repetition: the first append of a run.
void BM_AppendTo50MBHistory(benchmark::State &state)
{
    QTemporaryDir home;
    const QByteArray yearHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const bool filled = fillHistoryTo(databasePath(home), 50 * 1000 * 1000);
    qputenv("XDG_DATA_HOME", yearHome);
    appendInto(state, home, filled);
}

// The same history appended to again and again by one run, as the program
// does once a test: filled once (and appended to once), then one append a
// repetition.
void BM_AppendAgainTo50MBHistory(benchmark::State &state)
{
    static QTemporaryDir home;
    static bool filled = [] {
        const QByteArray yearHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        const bool made =
            fillHistoryTo(databasePath(home), 50 * 1000 * 1000) &&
            TypingSessionStore::appendSession(1, QDate(2001, 1, 1), 600, 32.5, 96.4,
                                              QStringLiteral("English"), QStringLiteral("offline"));
        qputenv("XDG_DATA_HOME", yearHome);
        return made;
    }();
    appendInto(state, home, filled);
}

// The calls measured, each under a name of its own, so that callgrind can
// count them alone (--toggle-collect='*measured_*').
Q_NEVER_INLINE TypingHistoryPending measured_add_kept()
{
    return TypingSessionStore::addPendingResults();
}

bool append_at(qint64 at)
{
    const QDate day = QDateTime::fromSecsSinceEpoch(at, Qt::UTC).date();
    return TypingSessionStore::appendSession(at, day, 600, 32.5, 96.4, QStringLiteral("English"),
                                             QStringLiteral("offline"));
}

Q_NEVER_INLINE bool measured_append(qint64 at)
{
    return append_at(at);
}

// The year's history in a folder of its own with 5,000 results kept beside
// it, each kept by the store as a finished test's is while another process
// holds the history's lock; then one call adds the oldest of them (a
// bounded number a call), as each try of the program does while results
// wait. A folder afresh a repetition.
void BM_AddFromFiveThousandKept(benchmark::State &state)
{
    const QByteArray yearHome = qgetenv("XDG_DATA_HOME");
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        bool ready = fillHistory(home);
        {
            const QByteArray lock = QFile::encodeName(databasePath(home) + QStringLiteral(".lock"));
            const int held = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ready = ready && held >= 0 && ::flock(held, LOCK_EX) == 0;
            HistoryFileLock::setLongestWait(std::chrono::milliseconds(0));
            const qint64 first = QDateTime::currentSecsSinceEpoch() - 5000;
            for (int i = 0; ready && i < 5000; ++i)
                ready = TypingSessionStore::writeSession(first + i, QDateTime::currentDateTimeUtc().date(),
                                                         600, 30, 95, QStringLiteral("English"),
                                                         QStringLiteral("offline"))
                            .pending;
            HistoryFileLock::setLongestWait(std::chrono::seconds(30));
            if (held >= 0)
                ::close(held);
        }
        if (!ready) {
            state.SkipWithError("could not keep 5,000 results");
            break;
        }
        state.ResumeTiming();
        const TypingHistoryPending added = measured_add_kept();
        state.counters["added"] = added.added;
        state.counters["left"] = added.left;
    }
    qputenv("XDG_DATA_HOME", yearHome);
}

// One append a repetition to the year's history with nothing kept, after
// one that checked it: a later append of a run.
void BM_AppendAgainNothingKept(benchmark::State &state)
{
    static qint64 at = QDateTime::currentSecsSinceEpoch();
    static const bool checked = append_at(++at);
    if (!checked)
        state.SkipWithError("the first append failed");
    for (auto _ : state) {
        if (!measured_append(++at))
            state.SkipWithError("append failed");
    }
}

void addStatistics(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(100)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p99", p99);
}

// An append fills a 50 MB history first: 30 single runs, wall time.
void addAppendStatistics(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(30)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p99", p99);
}

} // namespace

BENCHMARK(BM_LoadDailyAggregates365)->Apply(addStatistics);
BENCHMARK(BM_PaintChart365)->Apply(addStatistics);
BENCHMARK(BM_ClickToPaintedChart365)->UseManualTime()->Apply(addStatistics);
BENCHMARK(BM_AppendTo50MBHistory)->Apply(addAppendStatistics);
BENCHMARK(BM_AppendAgainTo50MBHistory)->Apply(addAppendStatistics);
BENCHMARK(BM_AddFromFiveThousandKept)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AppendAgainNothingKept)->Apply(addStatistics);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    if (!fillHistory(home)) {
        fprintf(stderr, "could not fill the history database\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
