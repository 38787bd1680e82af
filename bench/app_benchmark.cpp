// The desktop program's two costs a student feels:
//  - start-up: from the start of a fresh process to the main window shown
//    (and to the first exercise on the page), with the resident memory then;
//    each run is a child process doing the program's start-up steps;
//  - one keystroke in the typing pane with 600 words typed against a
//    700-word passage (canonical form, word count, live session, the
//    highlight refresh and the paint of the typing pane and the reference
//    highlight that follows), English and Hindi (Kruti Dev), Word+Error mode;
//  - Submit to the result dashboard painted, the same ten-minute test: the
//    evaluation on its worker, the hand-back, the debug log, the history
//    task, the dashboard built, shown and its first paint done; the first
//    test after start-up is measured apart, each in a fresh child process.
// Run under a display (xvfb-run) for figures of the real window system;
// without one it uses the offscreen platform.
#include "app/main_window.h"
#include "app/program_startup.h"
#include "app/runtime_profile.h"
#include "app/startup_splash.h"
#include "engine/display/hindi_font_family.h"
#include "engine/text/typing_text_sanitize.h"
#include "engine/text/typing_token_utils.h"
#include "foundation/exercise_catalog.h"
#include "foundation/keyloom_paths_win32.h"
#include "foundation/ui/keyloom_fonts.h"
#include "online/exam_details_widget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

long long monotonic_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Processor time of this process so far (user and system), which the load
// of other programs on the machine does not inflate as it does wall time.
double cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long resident_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

// The child: the program's start-up steps, timed from the parent's spawn.
int startup_child(int argc, char **argv, long long spawnNs)
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none"); // as the program does
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    std::vector<std::pair<const char *, long long>> steps;
    auto step = [&steps](const char *name) { steps.emplace_back(name, monotonic_ns()); };
    step("main");
    QApplication app(argc, argv);
    step("application");
    if (qEnvironmentVariableIsSet("KEYLOOM_BENCH_FONTDB")) {
        QFontDatabase database;
        database.families();
        step("font_database");
    }
    auto splash = std::make_unique<StartupSplash>();
    step("splash_built");
    splash->showCentered();
    step("splash_shown");
    keyloom_load_embedded_fonts_once();
    set_hindi_font_family_provider(&app_font_hindi);
    step("fonts");
    QString sheet;
    if (read_application_style_sheet(QCoreApplication::applicationDirPath(), &sheet))
        app.setStyleSheet(sheet);
    step("style_sheet");
    MainWindow window(QStringLiteral("english"), runtime_profile_for_processors(QThread::idealThreadCount()));
    step("window_built");
    window.showMaximized();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    splash->finishAndHandoff(&window);
    if (!QTest::qWaitForWindowExposed(&window, 5000))
        return 1;
    const long long shownNs = monotonic_ns();
    const double shownCpuMs = cpu_ms();
    if (!QTest::qWaitFor([&] { return window.startupReady(); }, 5000))
        return 1;
    const long long readyNs = monotonic_ns();
    std::printf("%.3f %.3f %ld %.3f\n", (shownNs - spawnNs) / 1e6, (readyNs - spawnNs) / 1e6, resident_kib(),
                shownCpuMs);
    if (qEnvironmentVariableIsSet("KEYLOOM_BENCH_STEPS")) {
        for (const auto &entry : steps)
            std::fprintf(stderr, "%s %.1f\n", entry.first, (entry.second - spawnNs) / 1e6);
    }
    std::fflush(stdout);
    return 0;
}

void report_startup(const QString &program)
{
    std::vector<double> shown, ready, rss, cpu;
    constexpr int kRuns = 15;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        const long long spawn = monotonic_ns();
        child.start(program, {QStringLiteral("--startup-child"), QString::number(spawn)});
        if (!child.waitForFinished(20000) || child.exitCode() != 0) {
            std::fprintf(stderr, "start-up run %d failed\n", run);
            continue;
        }
        if (qEnvironmentVariableIsSet("KEYLOOM_BENCH_STEPS"))
            std::fputs(child.readAllStandardError().constData(), stderr);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 4)
            continue;
        cpu.push_back(parts[3].toDouble());
        shown.push_back(parts[0].toDouble());
        ready.push_back(parts[1].toDouble());
        rss.push_back(parts[2].toDouble() / 1024.0);
    }
    std::printf("start-up over %zu runs: window shown median %.1f ms p99 %.1f ms; first exercise on the page "
                "median %.1f ms p99 %.1f ms; resident memory median %.1f MiB max %.1f MiB\n",
                shown.size(), percentile(shown, 0.5), percentile(shown, 0.99), percentile(ready, 0.5),
                percentile(ready, 0.99), percentile(rss, 0.5), percentile(rss, 1.0));
    std::printf("processor time of the start-up to the window shown: median %.1f ms p99 %.1f ms\n",
                percentile(cpu, 0.5), percentile(cpu, 0.99));
}

// A passage of exactly `words` words from the shipped exercises of a language.
QString passage_of(const QString &language, int words)
{
    ExerciseCatalog catalog;
    catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), QString());
    const TypingTextPolicy policy = typing_text_policy_for_language(language);
    QStringList all;
    while (all.size() < words) {
        for (const ExerciseMeta &meta : catalog.entriesForLanguage(language)) {
            const std::optional<QString> body = catalog.loadContent(meta.id);
            if (body)
                all += typing_words_split(typing_text_canonicalize(*body, policy));
        }
    }
    return typing_join_words(all.mid(0, words));
}

// The typed text: the first words of the passage with a slip every 25 words.
QString typed_from(const QString &passage, int words)
{
    QStringList list = typing_words_split(passage).mid(0, words);
    for (int i = 7; i < list.size(); i += 25)
        list[i] = list[i].mid(1) + list[i].left(1);
    return typing_join_words(list) + QLatin1Char(' ');
}

struct KeystrokeFixture
{
    std::unique_ptr<MainWindow> window;
    QTextEdit *pane = nullptr;
};

KeystrokeFixture make_fixture(const QString &language, const QString &userDir)
{
    // The 700-word passage becomes a student's own exercise, so that the
    // window loads it the way it loads any exercise.
    ExerciseCatalog catalog;
    catalog.load(MainWindow::resource_path(QStringLiteral("exercises")), userDir);
    const QString passage = passage_of(language, 700);
    const std::optional<QString> id =
        catalog.appendUserExercise(userDir, language, QStringLiteral("Benchmark 700 words"), passage);
    if (!id)
        qFatal("cannot add the benchmark passage: %s", qPrintable(catalog.lastError));
    KeystrokeFixture fixture;
    fixture.window =
        std::make_unique<MainWindow>(language, runtime_profile_for_processors(QThread::idealThreadCount()));
    MainWindow &w = *fixture.window;
    w.resize(1366, 768);
    w.show();
    if (!QTest::qWaitFor([&] { return w.startupReady(); }, 60000))
        qFatal("the window did not finish its start-up");
    // The typing page on screen, as a student reaches it: an exam card, then
    // Start on the exam details page in the passage's language.
    w.on_dashboard_start_typing_test_requested(QStringLiteral("SSC"), QStringLiteral("SSC CGL"));
    if (language == QLatin1String("hindi"))
        w.examDetailsPage()->findChild<QPushButton *>(QStringLiteral("examDetailsLanguageHindi"))->click();
    w.examDetailsPage()->findChild<QPushButton *>(QStringLiteral("examDetailsStartButton"))->click();
    auto *selector = w.findChild<QComboBox *>(QStringLiteral("exerciseSelector"));
    selector->setCurrentIndex(selector->findData(id.value_or(QString())));
    if (!QTest::qWaitFor([&] { return w.exerciseTitle() == QLatin1String("Benchmark 700 words"); }, 60000))
        qFatal("the benchmark passage did not load");
    for (QRadioButton *radio : w.findChildren<QRadioButton *>()) {
        if (radio->text() == QLatin1String("Word+Error"))
            radio->click();
        if (radio->text() == QLatin1String("Full"))
            radio->click();
    }
    fixture.pane = w.findChild<QTextEdit *>(QStringLiteral("typingInputPane"));
    if (!fixture.pane->isVisible())
        qFatal("the typing pane is not on screen");
    fixture.pane->setFocus();
    fixture.pane->setPlainText(typed_from(w.referenceText(), 600));
    QTextCursor cursor = fixture.pane->textCursor();
    cursor.movePosition(QTextCursor::End);
    fixture.pane->setTextCursor(cursor);
    w.runPendingHighlightRefresh();
    return fixture;
}

QString g_userDir;

void BM_Keystroke(benchmark::State &state, const char *language)
{
    KeystrokeFixture fixture = make_fixture(QString::fromLatin1(language), g_userDir);
    const QString keys = QStringLiteral("abcd ");
    std::vector<double> samples;
    std::vector<double> inputSamples;
    std::vector<double> paintSamples;
    const auto us = [](std::chrono::steady_clock::duration d) {
        return std::chrono::duration<double>(d).count() * 1e6;
    };
    int i = 0;
    for (auto _ : state) {
        const QChar key = keys.at(i++ % keys.size());
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClicks(fixture.pane, QString(key));
        const auto typed = std::chrono::steady_clock::now();
        fixture.window->runPendingHighlightRefresh();
        const auto refreshed = std::chrono::steady_clock::now();
        // The paint the event loop would do next: the regions the key and
        // the highlight marked dirty, painted and flushed to the window.
        QCoreApplication::sendPostedEvents(fixture.window.get(), QEvent::UpdateRequest);
        const auto end = std::chrono::steady_clock::now();
        inputSamples.push_back(us(typed - start));
        paintSamples.push_back(us(end - refreshed));
        samples.push_back(us(end - start));
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["p50_us"] = percentile(samples, 0.5);
    state.counters["p99_us"] = percentile(samples, 0.99);
    state.counters["input_p50_us"] = percentile(inputSamples, 0.5);
    state.counters["paint_p50_us"] = percentile(paintSamples, 0.5);
    state.counters["reference_words"] = typing_words_split(fixture.window->referenceText()).size();
    state.counters["reference_chars"] = fixture.window->referenceText().size();
    state.counters["typed_chars"] = fixture.window->typedText().size();
}

// The ten-minute test of the Submit benchmark: the keystroke fixture's text
// with, in addition, a word left out every 97 words and two words typed in
// swapped order every 150.
QString typed_test_from(const QString &passage)
{
    QStringList words = typing_words_split(typed_from(passage, 620));
    for (int i = 140; i + 1 < words.size(); i += 150)
        words.swapItemsAt(i, i + 1);
    for (int i = words.size() - 1; i > 0; --i) {
        if (i % 97 == 0)
            words.removeAt(i);
    }
    return typing_join_words(words.mid(0, 600)) + QLatin1Char(' ');
}

// Watches the whole application for the result dashboard's first paint and
// stops the clock once that paint pass is over; then closes the dashboard.
class DashboardPaintProbe : public QObject
{
public:
    DashboardPaintProbe() { qApp->installEventFilter(this); }
    ~DashboardPaintProbe() override { qApp->removeEventFilter(this); }

    void arm()
    {
        m_paintedNs = 0;
        m_armed = true;
    }
    long long paintedNs() const { return m_paintedNs; }
    double paintedCpuMs() const { return m_paintedCpuMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_armed || event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget *window = static_cast<QWidget *>(watched)->window();
        if (window->objectName() != QLatin1String("TypingTestResultDashboard"))
            return false;
        // The paint that counts is that of the maximised window: a window
        // manager may show it at another size first (the offscreen platform
        // does not maximise).
        const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
        if (!offscreen &&
            (!window->screen() || window->frameGeometry() != window->screen()->availableGeometry()))
            return false;
        m_armed = false;
        // A zero timer runs once the paint pass (and its flush) is over.
        QTimer::singleShot(0, this, [this, window] {
            m_paintedNs = monotonic_ns();
            m_paintedCpuMs = cpu_ms();
            if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
        });
        return false;
    }

private:
    bool m_armed = false;
    long long m_paintedNs = 0;
    double m_paintedCpuMs = 0;
};

// One Submit of the fixture's test, timed to the dashboard painted; the
// processor time of the same span through cpuMs. Leaves the page reset.
double submit_to_painted(KeystrokeFixture &fixture, DashboardPaintProbe &probe, const QString &typed,
                         double *cpuMs)
{
    MainWindow &w = *fixture.window;
    fixture.pane->setPlainText(typed);
    QTest::keyClicks(fixture.pane, QStringLiteral("a "));
    auto *submit = w.findChild<QPushButton *>(QStringLiteral("submitButton"));
    probe.arm();
    const double cpuStart = cpu_ms();
    const long long start = monotonic_ns();
    submit->click();
    if (!QTest::qWaitFor([&] { return probe.paintedNs() != 0; }, 30000))
        qFatal("the dashboard was not painted");
    *cpuMs = probe.paintedCpuMs() - cpuStart;
    const double ms = (probe.paintedNs() - start) / 1e6;
    // The dashboard has closed and the page is reset; wait for the history task.
    QThreadPool::globalInstance()->waitForDone();
    return ms;
}

// The child: start-up, the fixture, then the first Submit of this process.
int submit_child(const QString &language)
{
    KeystrokeFixture fixture = make_fixture(language, g_userDir);
    DashboardPaintProbe probe;
    const QString typed = typed_test_from(fixture.window->referenceText());
    double cpu = 0;
    const double ms = submit_to_painted(fixture, probe, typed, &cpu);
    std::printf("%.3f %.3f\n", ms, cpu);
    std::fflush(stdout);
    return 0;
}

constexpr int kSubmitRuns = 20;

void report_first_submits(const QString &program, const QString &language)
{
    std::vector<double> wall, cpu;
    for (int run = 0; run < kSubmitRuns; ++run) {
        QProcess child;
        child.start(program, {QStringLiteral("--submit-child"), language});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "first submit run %d failed: %s\n", run,
                         child.readAllStandardError().constData());
            continue;
        }
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        wall.push_back(parts[0].toDouble());
        cpu.push_back(parts[1].toDouble());
    }
    std::printf("submit to dashboard painted, %s, first test after start-up, %zu processes: median %.1f ms "
                "p99 %.1f ms; processor time median %.1f ms p99 %.1f ms\n",
                qPrintable(language), wall.size(), percentile(wall, 0.5), percentile(wall, 0.99),
                percentile(cpu, 0.5), percentile(cpu, 0.99));
}

void report_later_submits(const QString &language)
{
    KeystrokeFixture fixture = make_fixture(language, g_userDir);
    DashboardPaintProbe probe;
    const QString typed = typed_test_from(fixture.window->referenceText());
    double cpuFirst = 0;
    const double first = submit_to_painted(fixture, probe, typed, &cpuFirst);
    std::vector<double> wall, cpu;
    for (int run = 0; run < kSubmitRuns; ++run) {
        double runCpu = 0;
        wall.push_back(submit_to_painted(fixture, probe, typed, &runCpu));
        cpu.push_back(runCpu);
    }
    std::printf("submit to dashboard painted, %s, tests 2 to %d of one process: median %.1f ms p99 %.1f ms; "
                "processor time median %.1f ms p99 %.1f ms (the first of this process: %.1f ms, %.1f ms "
                "processor time; %lld typed words)\n",
                qPrintable(language), kSubmitRuns + 1, percentile(wall, 0.5), percentile(wall, 0.99),
                percentile(cpu, 0.5), percentile(cpu, 0.99), first, cpuFirst,
                static_cast<long long>(typing_words_split(typed).size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--startup-child") == 0)
        return startup_child(argc, argv, std::atoll(argv[2]));

    QTemporaryDir home;
    for (const char *name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(dir);
        qputenv(name, dir.toUtf8());
    }
    qputenv("KEYLOOM_INSTALLED", "1");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // "--skip-startup" leaves out the start-up runs; "--submit-only" runs
    // only the Submit benchmark, "--keystrokes-only" only the keystrokes (for
    // profiling them).
    const auto takeFlag = [&argc, argv](const char *flag) {
        for (int i = 1; i < argc; ++i) {
            if (qstrcmp(argv[i], flag) == 0) {
                for (int j = i; j + 1 < argc; ++j)
                    argv[j] = argv[j + 1];
                --argc;
                return true;
            }
        }
        return false;
    };
    const bool skipStartup = takeFlag("--skip-startup");
    const bool submitOnly = takeFlag("--submit-only");
    const bool keystrokesOnly = takeFlag("--keystrokes-only");
    const bool submitChild = argc >= 3 && qstrcmp(argv[1], "--submit-child") == 0;
    if (!skipStartup && !submitOnly && !submitChild && !keystrokesOnly)
        report_startup(QString::fromLocal8Bit(argv[0]));

    QApplication app(argc, argv);
    keyloom_load_embedded_fonts_once();
    set_hindi_font_family_provider(&app_font_hindi);
    g_userDir = QString::fromStdString(KeyloomWideToUtf8Win32(KeyloomLocalDataFileWin32(L"user_exercises")));
    if (submitChild)
        return submit_child(QString::fromLatin1(argv[2]));
    for (const QString &language : {QStringLiteral("english"), QStringLiteral("hindi")}) {
        if (keystrokesOnly)
            break;
        report_first_submits(QCoreApplication::applicationFilePath(), language);
        report_later_submits(language);
    }
    if (submitOnly)
        return 0;
    benchmark::RegisterBenchmark("keystroke/english_600_of_700", BM_Keystroke, "english")
        ->UseManualTime()
        ->Iterations(500)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("keystroke/hindi_kruti_600_of_700", BM_Keystroke, "hindi")
        ->UseManualTime()
        ->Iterations(500)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
