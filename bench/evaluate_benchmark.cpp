// Time and memory of one evaluation (TypingEngineUI::evaluate) on passages of
// the size of a ten-minute exam, and on the shapes whose cost once depended on
// where the mistakes fall (one word left out near the stop, a garbled block),
// up to 2,800 passage words, English and Hindi typed in Kruti Dev; then by the
// passage's length, 100 to 3,200 words. Two
// measurements:
//  - cold: the first evaluation of each case in a fresh child process, as
//    after the program starts (nothing mapped or cached yet):
//    wall and processor time (user + system, which counts page faults
//    however loaded the machine is) and the page faults of the evaluation,
//    and the peak resident memory of that child;
//  - warm: Google Benchmark repeats each case in one process (the word
//    table's arena and the reference index kept from the call before), with
//    fair scoring (".../fair") and without (".../plain");
//    the counter peak_heap_KiB is the heap growth during one call.
// "--evaluate-once NAME" evaluates one case once and does nothing else, for
// instruction counts under callgrind (--toggle-collect='TypingEngineUI::evaluate*').
#include "bench_texts.h"

#include "engine/typing_engine_ui.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long long> g_heap_bytes{0};
std::atomic<long long> g_heap_peak{0};

void note_allocation(void *p)
{
    if (p == nullptr)
        return;
    const long long now = g_heap_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = g_heap_peak.load();
    while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
    }
}

struct NamedCase
{
    std::string name;
    std::function<BenchCase()> make;
    // Devanagari passages are evaluated as the program evaluates a Hindi test.
    EvaluationLanguage language = EvaluationLanguage::English;
};

std::string shape_name(const char *script, int referenceWords, int typedWords, const std::string &shape)
{
    return std::string(script) + "_" + std::to_string(referenceWords) + "_ref_" + std::to_string(typedWords) +
           "_typed" + shape;
}

const std::vector<NamedCase> &bench_cases()
{
    static const std::vector<NamedCase> cases = [] {
        std::vector<NamedCase> list = {
            {"english_700_ref_600_typed", [] { return make_typed_case(BenchScript::English, 700, 600, 7); }},
            {"english_1400_ref_1200_typed",
             [] { return make_typed_case(BenchScript::English, 1400, 1200, 7); }},
            {"devanagari_700_ref_600_typed",
             [] { return make_typed_case(BenchScript::Devanagari, 700, 600, 7); }, EvaluationLanguage::Hindi},
            {"devanagari_1400_ref_1200_typed",
             [] { return make_typed_case(BenchScript::Devanagari, 1400, 1200, 7); },
             EvaluationLanguage::Hindi},
            {"garbage_700_ref_600_typed", [] { return make_garbage_case(700, 600, 7); }},
            {"empty_typed_700_ref",
             [] {
                 return BenchCase{make_typed_case(BenchScript::English, 700, 0, 7).reference, {}};
             }},
        };
        const struct
        {
            const char *name;
            BenchScript script;
            EvaluationLanguage language;
        } scripts[] = {{"english", BenchScript::English, EvaluationLanguage::English},
                       {"kruti", BenchScript::KrutiDev, EvaluationLanguage::Hindi}};
        for (const auto &s : scripts) {
            const BenchScript script = s.script;
            list.push_back({shape_name(s.name, 700, 600, "_slips"),
                            [script] { return make_slips_case(script, 700, 600, 7); }, s.language});
            for (int back : {0, 60, 190, 300})
                list.push_back(
                    {shape_name(s.name, 700, 600, "_omission_" + std::to_string(back) + "_from_end"),
                     [script, back] { return make_omission_case(script, 700, 600, back, 7); }, s.language});
            for (int block : {150, 190})
                list.push_back(
                    {shape_name(s.name, 700, 600, "_garbled_" + std::to_string(block)),
                     [script, block] { return make_garbled_block_case(script, 700, 600, block, 7); },
                     s.language});
            list.push_back({shape_name(s.name, 2800, 2400, ""),
                            [script] { return make_typed_case(script, 2800, 2400, 7); }, s.language});
        }
        // The fair path's cost by the passage's length: the first case's
        // mistakes typed to nine tenths, and compounds typed with a space
        // for the hyphen.
        for (const auto &s : scripts) {
            const BenchScript script = s.script;
            for (int words : {100, 400, 1600, 3200})
                list.push_back({shape_name(s.name, words, words * 9 / 10, ""),
                                [script, words] { return make_typed_case(script, words, words * 9 / 10, 7); },
                                s.language});
            for (int words : {100, 400})
                list.push_back({shape_name(s.name, words, words, "_wrong_last_words"),
                                [script, words] { return make_wrong_last_words_case(script, words, 7); },
                                s.language});
            // The stop read at the very end: two wrong last words, and a word
            // added before a slipped last word.
            for (int words : {100, 400}) {
                list.push_back({shape_name(s.name, words, words, "_two_wrong_last_words"),
                                [script, words] { return make_wrong_last_words_case(script, words, 7, 2); },
                                s.language});
                list.push_back(
                    {shape_name(s.name, words, words + 1, "_added_before_slipped_last"),
                     [script, words] { return make_added_before_slipped_last_case(script, words, 7); },
                     s.language});
            }
            // The same at the very end with a word joined by a hyphen among
            // the last words.
            for (int words : {100, 400}) {
                list.push_back(
                    {shape_name(s.name, words, words, "_wrong_last_words_hyphen"),
                     [script, words] { return make_wrong_last_words_case(script, words, 7, 3, true); },
                     s.language});
                list.push_back(
                    {shape_name(s.name, words, words, "_two_wrong_last_words_hyphen"),
                     [script, words] { return make_wrong_last_words_case(script, words, 7, 2, true); },
                     s.language});
                list.push_back(
                    {shape_name(s.name, words, words + 1, "_added_before_slipped_last_hyphen"),
                     [script, words] { return make_added_before_slipped_last_case(script, words, 7, true); },
                     s.language});
            }
            for (int words : {1600, 3200})
                list.push_back(
                    {shape_name(s.name, words, words * 9 / 10, "_compounds"),
                     [script, words] { return make_compounds_case(script, words, words * 9 / 10, 7); },
                     s.language});
        }
        // Long garbage: 5,000 random letter strings typed for a 5,600-word
        // passage, the typist stopped before its end: the stop is read over
        // all of them.
        list.push_back({"garbage_5600_ref_5000_typed", [] { return make_garbage_case(5600, 5000, 7); }});
        return list;
    }();
    return cases;
}

const double kMinutes = 10.0;

// What one cold evaluation cost.
struct ColdRun
{
    double wallMs = -1;
    double cpuMs = 0; // user + system of the evaluation
    long faults = 0;  // minor page faults of the evaluation
    long maxRssKiB = 0;
};

double cpu_ms(const rusage &u)
{
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// One evaluation in a forked child.
bool run_cold(const NamedCase &benchCase, ColdRun *run)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fds[0]);
        const BenchCase input = benchCase.make();
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const auto start = std::chrono::steady_clock::now();
        const TypingEvaluationResult result =
            TypingEngineUI::evaluate(input.reference, input.typed, kMinutes, benchCase.language);
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        ColdRun measured;
        measured.wallMs = result.metrics.isEmpty() ? -1.0 : elapsed.count();
        measured.cpuMs = cpu_ms(after) - cpu_ms(before);
        measured.faults = after.ru_minflt - before.ru_minflt;
        const ssize_t written = write(fds[1], &measured, sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(fds[1]);
    ColdRun measured;
    const ssize_t got = read(fds[0], &measured, sizeof measured);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || got != static_cast<ssize_t>(sizeof measured) ||
        measured.wallMs < 0)
        return false;
    measured.maxRssKiB = usage.ru_maxrss;
    *run = measured;
    return true;
}

double median_of(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void print_cold_table()
{
    std::printf("Cold evaluations (fresh process each, %g minutes, median of 5), %u logical cores\n",
                kMinutes, std::thread::hardware_concurrency());
    std::printf("%-48s %10s %10s %10s %8s %12s\n", "case", "typed B", "ms", "CPU ms", "faults",
                "max RSS KiB");
    std::vector<double> medians;
    for (const NamedCase &benchCase : bench_cases()) {
        std::vector<double> times;
        std::vector<double> cpu;
        std::vector<double> faults;
        long rss = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            ColdRun run;
            if (!run_cold(benchCase, &run)) {
                std::printf("%-48s failed\n", benchCase.name.c_str());
                break;
            }
            times.push_back(run.wallMs);
            cpu.push_back(run.cpuMs);
            faults.push_back(static_cast<double>(run.faults));
            rss = std::max(rss, run.maxRssKiB);
        }
        const double median = median_of(times);
        medians.push_back(median);
        std::printf("%-48s %10zu %10.2f %10.2f %8.0f %12ld\n", benchCase.name.c_str(),
                    benchCase.make().typed.size(), median, median_of(cpu), median_of(faults), rss);
    }
    if (medians.size() >= 4 && medians[0] > 0 && medians[2] > 0)
        std::printf("ratio 1200/600 words: english %.2f, devanagari %.2f\n\n", medians[1] / medians[0],
                    medians[3] / medians[2]);
}

void bm_evaluate(benchmark::State &state, const NamedCase *benchCase, bool fair)
{
    setenv("KL_FAIR_SCORING", fair ? "1" : "0", 1);
    const BenchCase input = benchCase->make();
    long long heapPeak = 0;
    for (auto _ : state) {
        const long long before = g_heap_bytes.load();
        g_heap_peak.store(before);
        TypingEvaluationResult result =
            TypingEngineUI::evaluate(input.reference, input.typed, kMinutes, benchCase->language);
        benchmark::DoNotOptimize(result);
        heapPeak = std::max(heapPeak, g_heap_peak.load() - before);
    }
    state.counters["peak_heap_KiB"] = static_cast<double>(heapPeak) / 1024.0;
    state.counters["typed_bytes"] = static_cast<double>(input.typed.size());
}

} // namespace

void *operator new(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    note_allocation(p);
    return p;
}

void operator delete(void *p) noexcept
{
    if (p == nullptr)
        return;
    g_heap_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    operator delete(p);
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--evaluate-once") == 0) {
        for (const NamedCase &benchCase : bench_cases()) {
            if (benchCase.name != argv[2])
                continue;
            const BenchCase input = benchCase.make();
            return TypingEngineUI::evaluate(input.reference, input.typed, kMinutes, benchCase.language)
                           .metrics.isEmpty()
                       ? 1
                       : 0;
        }
        std::fprintf(stderr, "no case %s\n", argv[2]);
        return 2;
    }
    print_cold_table();
    for (const NamedCase &benchCase : bench_cases()) {
        for (const bool fair : {true, false})
            benchmark::RegisterBenchmark((benchCase.name + (fair ? "/fair" : "/plain")).c_str(), bm_evaluate,
                                         &benchCase, fair)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unsetenv("KL_FAIR_SCORING"); // the default path again
    return 0;
}
