// The finishing of a test as the student waits for it:
//  - finish to dashboard: a ten-minute test (700-word passage, 600 words
//    typed with mistakes) from Submit to the result dashboard on screen:
//    the evaluation on its worker thread, the result back through the event
//    loop, the debug-log entry, the session meta, the history task started
//    and the dashboard built, shown maximised and laid out;
//  - the same without the evaluation (a result already at hand): what the
//    dashboard adds to the evaluation;
//  - one history append into a database of a few hundred rows.
// Run under a display (xvfb-run) for figures of the real window system;
// without one it uses the offscreen platform.
#include "app/evaluation_worker.h"
#include "app/result_dashboard.h"
#include "app/test_finish.h"
#include "app/typing_debug_log.h"
#include "bench_texts.h"
#include "engine/typing_engine_ui.h"
#include "foundation/ui/keyloom_fonts.h"
#include "home/typing_session_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct FinishedTest
{
    QString reference;
    QString typed;
};

FinishedTest ten_minute_test(BenchScript script)
{
    const BenchCase c = make_typed_case(script, 700, 600, 7);
    return {QString::fromStdString(c.reference), QString::fromStdString(c.typed)};
}

QString language_of(BenchScript script)
{
    return script == BenchScript::English ? QStringLiteral("english") : QStringLiteral("hindi");
}

// Builds the dashboard, shows it maximised and waits until it is on screen
// and laid out; then closes it.
void show_dashboard(const ResultDashboardInput &input)
{
    std::unique_ptr<QDialog> dialog(create_result_dashboard(nullptr, input));
    show_result_dashboard(dialog.get(), nullptr);
    if (!QTest::qWaitForWindowExposed(dialog.get(), 5000))
        qFatal("the dashboard did not appear");
    QCoreApplication::processEvents();
    dialog->close();
}

ResultDashboardInput dashboard_input(const QString &language, const QVariantHash &result,
                                     const QVariantList &rows, const QVariantHash &meta,
                                     const HybridSsotMetrics &metrics)
{
    ResultDashboardInput input;
    input.result = result;
    input.rows = rows;
    input.testDurationSeconds = 600;
    input.elapsedSeconds = 600;
    input.sessionMeta = meta;
    input.metrics = metrics;
    input.sessionLanguage = language;
    input.preferredResultMethodTab = QStringLiteral("SSC");
    return input;
}

void BM_FinishToDashboard(benchmark::State &state, BenchScript script)
{
    const FinishedTest test = ten_minute_test(script);
    const QString language = language_of(script);
    for (auto _ : state) {
        auto *worker = new EvaluationWorker(test.reference, test.typed, 10.0, 600.0, nullptr,
                                            evaluation_language_for(language));
        QEventLoop loop;
        QVariantHash result;
        QVariantList rows;
        QObject::connect(
            worker, &EvaluationWorker::finished_signal, &loop,
            [&](const QVariantHash &r, const QVariantList &d, double) {
                result = r;
                rows = d;
                loop.quit();
            },
            Qt::QueuedConnection);
        worker->start();
        loop.exec();
        worker->wait();
        delete worker;

        append_typing_debug_log_entry(QStringLiteral("Bench (#1)"), test.typed,
                                      build_evaluated_tagged_plain_for_debug_log(rows));
        const HybridSsotMetrics metrics = finished_test_metrics(rows, test.typed, language);
        const QVariantHash meta =
            build_result_session_meta(result, metrics, 600, language, false, QStringLiteral("SSC"));
        start_typing_session_history_append(
            build_typing_session_history_row(QDateTime::currentDateTimeUtc(), metrics, 600, language, false));
        show_dashboard(dashboard_input(language, result, rows, meta, metrics));
    }
    QThreadPool::globalInstance()->waitForDone();
    state.counters["typed_bytes"] = test.typed.toUtf8().size();
}

void BM_DashboardOnly(benchmark::State &state, BenchScript script)
{
    const FinishedTest test = ten_minute_test(script);
    const QString language = language_of(script);
    const TypingEvaluationResult r = TypingEngineUI::evaluate(
        test.reference.toStdString(), test.typed.toStdString(), 10.0, evaluation_language_for(language));
    const HybridSsotMetrics metrics = finished_test_metrics(r.rows, test.typed, language);
    const QVariantHash meta = build_result_session_meta(r.metrics, metrics, 600, language, false, "SSC");
    const ResultDashboardInput input = dashboard_input(language, r.metrics, r.rows, meta, metrics);
    for (auto _ : state)
        show_dashboard(input);
    state.counters["rows"] = r.rows.size();
}

void BM_HistoryAppend(benchmark::State &state)
{
    const QDate today = QDateTime::currentDateTimeUtc().date();
    static bool filled = false;
    if (!filled) {
        for (int i = 0; i < 300; ++i)
            TypingSessionStore::appendSession(i, today.addDays(-i / 3), 600, 30, 95, "English", "offline");
        filled = true;
    }
    static qint64 at = 1000000;
    for (auto _ : state) {
        if (!TypingSessionStore::appendSession(++at, today, 600, 32.5, 96.4, QStringLiteral("English"),
                                               QStringLiteral("offline")))
            state.SkipWithError("append failed");
    }
}

// The run at the 99th percentile of single runs.
double p99(const std::vector<double> &runs)
{
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    const size_t at = static_cast<size_t>(std::ceil(0.99 * sorted.size()));
    return sorted[std::min(sorted.size(), std::max<size_t>(at, 1)) - 1];
}

} // namespace

BENCHMARK_CAPTURE(BM_FinishToDashboard, english_700_ref_600_typed, BenchScript::English)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_FinishToDashboard, devanagari_700_ref_600_typed, BenchScript::Devanagari)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_DashboardOnly, english_700_ref_600_typed, BenchScript::English)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_DashboardOnly, devanagari_700_ref_600_typed, BenchScript::Devanagari)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_HistoryAppend)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(200)
    ->ComputeStatistics("p99", p99)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    // History and logs go to a scratch folder, never the user's.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);
    keyloom_load_embedded_fonts_once();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
