/*
 * Writes diagnostic lines to an append-only trace file and, on a crash, a crash record in a
 * subfolder. Normal callers go through forensicOtaLog, which formats the line on the stack and
 * writes it under g_log_mu; the probe, file-call and scope helpers build its arguments. The crash
 * path starts in forensic_unhandled_filter and works with fixed path buffers and a try-lock,
 * sharing the descriptor in g_log. It is active only after forensicOtaInstallCrashHandlers. Trace
 * lines depend on the file-diagnostics flag, the crash record does not.
 */
#include "foundation/forensic_ota_trace.h"

#include "foundation/logging_toggles.h"
#include "platform/crash_handler.h"
#include "platform/known_folders.h"
#include "platform/last_error.h"
#include "platform/process_info.h"
#include "platform/regular_file.h"
#include "platform/signal_safe_text.h"
#include "platform/write_all.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kProductFolder[] = "Keyloom";
constexpr char kTraceFileName[] = "forensic_ota_trace.log";
constexpr char kDumpFolderName[] = "forensic_dumps";
constexpr char kUnnamed[] = "unnamed";
constexpr size_t kLineCapacity = 2048;
constexpr size_t kThreadNameCapacity = 64;
constexpr size_t kCrashPathCapacity = 4096;

// Serialises every append and the lazy open. A plain POSIX mutex: the crash
// handlers may only try it, and trying a locked one answers at once, even
// when this very thread holds it.
pthread_mutex_t g_log_mu = PTHREAD_MUTEX_INITIALIZER;
// Descriptor of the trace file, -1 until the first successful open and then kept. Atomic because a
// crash handler that fails to get the lock reads it anyway.
std::atomic<int> g_log{-1};
thread_local char g_tls_thread_name[kThreadNameCapacity] = "unnamed";
std::atomic<std::uint64_t> g_atomic_attempt{0};
std::atomic<bool> g_handlers_installed{false};

// Paths for the crash handlers, fixed when they are armed: a handler may not
// allocate.
char g_crash_trace_dir[kCrashPathCapacity] = ".";
char g_crash_trace_file[kCrashPathCapacity] = "./forensic_ota_trace.log";
char g_crash_dump_dir[kCrashPathCapacity] = "./forensic_dumps";

class LogLock
{
public:
    LogLock() { pthread_mutex_lock(&g_log_mu); }
    ~LogLock() { pthread_mutex_unlock(&g_log_mu); }
    LogLock(const LogLock &) = delete;
    LogLock &operator=(const LogLock &) = delete;
};

// Falls back to the current directory when no base folder is known, so the result is never empty
// and "/name" can be appended to it.
std::string forensic_dir()
{
    const std::string base = KeyloomKnownFolderLocalAppData();
    return base.empty() ? std::string(".") : base + '/' + kProductFolder;
}

// The caller holds g_log_mu.
void write_raw_line_unlocked(const char *line, size_t size)
{
    if (!keyloomSecurityFileDiagEnabled())
        return;
    // The file is opened by the first line written with the flag on. mkdir may fail because the
    // folder is already there, so only the open decides whether the line is dropped.
    int fd = g_log.load();
    if (fd < 0) {
        const std::string folder = forensic_dir();
        ::mkdir(folder.c_str(), 0700);
        fd = KeyloomOpenRegularForAppend((folder + '/' + kTraceFileName).c_str());
        if (fd < 0)
            return; // dropped; the next line tries again
        g_log.store(fd);
    }
    (void)KeyloomWriteAll(fd, line, size);
    ::fsync(fd);
}

void write_locked(const char *line, size_t size)
{
    LogLock lock;
    write_raw_line_unlocked(line, size);
}

// Passing a null pointer to %s is undefined, so optional text fields go through here.
const char *or_dash(const char *text)
{
    return (text != nullptr) ? text : "-";
}

// Wide path to UTF-8: "-" for none, "?" when it is not valid Unicode.
std::string narrow_path(const wchar_t *path)
{
    if (path == nullptr || *path == L'\0')
        return "-";
    std::string out;
    for (const wchar_t *p = path; *p != L'\0'; ++p) {
        std::uint32_t cp = static_cast<std::uint32_t>(*p);
        // Only a 16-bit wchar_t carries surrogate pairs: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. Reading p[1] stays inside the string, since a pair cut short
        // finds the terminator there, which is no low surrogate and gives "?".
        if (sizeof(wchar_t) == 2 && cp >= 0xD800 && cp <= 0xDBFF) {
            const std::uint32_t low = static_cast<std::uint32_t>(p[1]);
            if (low < 0xDC00 || low > 0xDFFF)
                return "?";
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            return "?";
        }
        // The size of the code point picks the number of bytes: 0xE9 takes the second branch and
        // becomes 0xC3 0xA9.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// --- inside the crash handlers: async-signal-safe calls only ---------------

// The file-diagnostics flag, read without allocating (the flag function's
// own parse allocates). Same rule: ASCII letters folded, nothing trimmed.
bool diag_enabled_signal_safe()
{
    const char *raw = std::getenv("KL_SECURITY_FILE_DIAG");
    if (raw == nullptr)
        return false;
    // Room for five characters; the array starts zeroed, so the folded word is already terminated.
    char folded[6] = {};
    size_t n = 0;
    for (; raw[n] != '\0'; ++n) {
        if (n + 1 >= sizeof folded)
            return false; // longer than any word that switches it on
        const char c = raw[n];
        folded[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::strcmp(folded, "1") == 0 || std::strcmp(folded, "true") == 0 ||
           std::strcmp(folded, "yes") == 0 || std::strcmp(folded, "on") == 0;
}

int open_trace_file_from_handler()
{
    ::mkdir(g_crash_trace_dir, 0700);
    return KeyloomOpenRegularForAppend(g_crash_trace_file);
}

// A handler only tries the lock: its holder may be this very thread, stopped
// inside the writer. Without the lock the line still goes out as one append
// write, which never lands inside another line.
void write_line_from_handler(const KeyloomSignalSafeText &line)
{
    if (!diag_enabled_signal_safe())
        return;
    if (pthread_mutex_trylock(&g_log_mu) == 0) {
        int fd = g_log.load();
        if (fd < 0) {
            fd = open_trace_file_from_handler();
            if (fd >= 0)
                g_log.store(fd);
        }
        if (fd >= 0) {
            (void)KeyloomWriteAll(fd, line.data(), line.size());
            ::fsync(fd);
        }
        pthread_mutex_unlock(&g_log_mu);
        return;
    }
    int fd = g_log.load();
    // A descriptor opened without the lock is not stored in g_log, where it could replace one the
    // lock holder is just storing; it serves this line and is closed.
    const bool ownDescriptor = fd < 0;
    if (ownDescriptor)
        fd = open_trace_file_from_handler();
    if (fd < 0)
        return;
    (void)::write(fd, line.data(), line.size());
    if (ownDescriptor)
        ::close(fd);
}

// Counts without converting: "/", "é" and one emoji outside the BMP give 1 + 1 + 2 = 4.
unsigned utf16_length(const char *utf8)
{
    unsigned units = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8); *p != 0; ++p) {
        if ((*p & 0xC0) != 0x80)
            ++units;
        if ((*p & 0xF8) == 0xF0)
            ++units; // outside the BMP: a surrogate pair
    }
    return units;
}

// Both folders are made in turn because mkdir creates a single level. The diagnostics flag is not
// asked here; it holds back only the log line at the end.
bool write_minidump(const KeyloomCrashInfo &info)
{
    ::mkdir(g_crash_trace_dir, 0700);
    ::mkdir(g_crash_dump_dir, 0700);
    char path[kCrashPathCapacity];
    if (!forensic_ota_rules::dumpFilePath(path, sizeof path, g_crash_dump_dir, KeyloomCrashLocalTime(),
                                          KeyloomCurrentProcessId()))
        return false;
    // A second dump in the same second under the same process id truncates the first. O_NOFOLLOW
    // makes the open fail when the name is a symbolic link.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool ok = KeyloomWriteCrashRecord(fd, info);
    ::fsync(fd);
    ::close(fd);

    char buffer[512];
    KeyloomSignalSafeText line(buffer, sizeof buffer);
    line.text("[FORENSIC_OTA] event=minidump_written ok=")
        .decimal(ok ? 1 : 0)
        .text(" path_utf16_len=")
        .decimal(utf16_length(path))
        .text(" tid=")
        .decimal(KeyloomCurrentThreadId())
        .text("\r\n");
    write_line_from_handler(line);
    return ok;
}

void forensic_unhandled_filter(const KeyloomCrashInfo &info)
{
    // The signal number stands where Windows puts its exception code.
    char buffer[256];
    KeyloomSignalSafeText line(buffer, sizeof buffer);
    line.text("[FORENSIC_OTA] event=unhandled_exception code=0x")
        .hex(static_cast<unsigned>(info.signalNumber), 8)
        .text(" tid=")
        .decimal(info.threadId)
        .text("\r\n");
    // The line goes out before the dump, so with the flag on the signal is logged even if the dump
    // cannot be written.
    write_line_from_handler(line);
    write_minidump(info);
}

// A path that does not fit with its terminator is not copied; the target then keeps its default in
// the current directory rather than a cut path.
void copy_path(char *target, const std::string &path)
{
    if (path.size() < kCrashPathCapacity)
        std::memcpy(target, path.c_str(), path.size() + 1);
}

} // namespace

namespace forensic_ota_rules {

// Goes through the signal-safe text helper because write_minidump calls it inside a crash handler.
// A cut name gives false, so that no file is created under a shortened path.
bool dumpFilePath(char *out, std::size_t capacity, const char *dumpFolder, const KeyloomCivilTime &localTime,
                  unsigned long processId)
{
    KeyloomSignalSafeText name(out, capacity);
    name.text(dumpFolder)
        .text("/crash_")
        .decimal(localTime.year, 4)
        .decimal(localTime.month, 2)
        .decimal(localTime.day, 2)
        .text("_")
        .decimal(localTime.hour, 2)
        .decimal(localTime.minute, 2)
        .decimal(localTime.second, 2)
        .text("_")
        .decimal(processId)
        .text(".dmp");
    return !name.truncated();
}

} // namespace forensic_ota_rules

std::string forensicOtaTraceFolder()
{
    return forensic_dir();
}

std::string forensicOtaTraceFilePath()
{
    return forensic_dir() + '/' + kTraceFileName;
}

void forensicOtaLog(const char *fn, const char *event, const char *detail, long long durationUs,
                    int returnValue, std::uint32_t error, const char *prev, const char *curr)
{
    char line[kLineCapacity];
    const int n =
        std::snprintf(line, sizeof line,
                      "[FORENSIC_OTA] us=%llu tid=%lu tname=%s fn=%s event=%s detail=%s dur_us=%lld rv=%d "
                      "gle=%lu prev=%s curr=%s\r\n",
                      static_cast<unsigned long long>(KeyloomSystemTimeMicros()), KeyloomCurrentThreadId(),
                      g_tls_thread_name, or_dash(fn), or_dash(event), or_dash(detail), durationUs,
                      returnValue, static_cast<unsigned long>(error), or_dash(prev), or_dash(curr));
    if (n < 0)
        return;
    size_t size = static_cast<size_t>(n);
    // snprintf returns the length the whole line would have had, so 2048 or more means it was cut.
    // The text then fills 2047 bytes, and the line end goes over the last two of them.
    if (size >= sizeof line) {
        // Cut, but keep the line end so that the next line starts on its own.
        size = sizeof line - 1;
        line[size - 2] = '\r';
        line[size - 1] = '\n';
    }
    write_locked(line, size);
}

void forensicOtaSetThreadName(const char *name)
{
    // Null sets the name back to "unnamed"; a longer name is cut to 63 bytes. The buffer belongs
    // to the calling thread, so no lock is needed.
    const char *source = (name != nullptr) ? name : kUnnamed;
    size_t n = 0;
    for (; n + 1 < kThreadNameCapacity && source[n] != '\0'; ++n)
        g_tls_thread_name[n] = source[n];
    g_tls_thread_name[n] = '\0';
}

std::uint64_t forensicOtaBumpAtomicAttempt()
{
    // fetch_add answers the old value, so the first attempt is number 1, and 0 means that none was
    // started.
    return g_atomic_attempt.fetch_add(1) + 1;
}

std::uint64_t forensicOtaAtomicAttemptNumber()
{
    return g_atomic_attempt.load();
}

void forensicOtaLogAtomicProbe(const char *stage, const wchar_t *path, bool ok, std::uint32_t error,
                               long long durationUs, std::uint64_t attempt)
{
    // An overlong path is cut by snprintf, which also drops the fields after it. The string from
    // narrow_path lives until the end of the full expression, so its c_str stays valid for the
    // call.
    char detail[1024];
    std::snprintf(detail, sizeof detail, "stage=%s path=%s ok=%d err=%lu attempt=%llu", or_dash(stage),
                  narrow_path(path).c_str(), ok ? 1 : 0, static_cast<unsigned long>(error),
                  static_cast<unsigned long long>(attempt));
    forensicOtaLog("ATOMIC_WRITE_PROBE", ok ? "probe_ok" : "probe_fail", detail, durationUs, ok ? 1 : 0,
                   error, nullptr, stage);
}

// The attempt number is read, not raised, and is shared by the whole process, so the line carries
// the last number handed out to any thread.
void forensicOtaLogWin32Io(const char *api, const wchar_t *pathA, const wchar_t *pathB, int success,
                           std::uint32_t error, long long durationUs, const char *extra)
{
    char detail[1280];
    std::snprintf(detail, sizeof detail, "api=%s path_a=%s path_b=%s extra=%s attempt=%llu", or_dash(api),
                  narrow_path(pathA).c_str(), narrow_path(pathB).c_str(), or_dash(extra),
                  static_cast<unsigned long long>(forensicOtaAtomicAttemptNumber()));
    forensicOtaLog((api != nullptr) ? api : "Win32Io", "io", detail, durationUs, success, error, nullptr,
                   nullptr);
}

// The start time is taken before the enter line is written, so the duration on the exit line
// includes writing it. On the enter line -1 stands for no duration yet.
ForensicOtaScope::ForensicOtaScope(const char *functionName, const char *detail)
    : m_functionName(functionName), m_detail(detail), m_startUs(KeyloomSystemTimeMicros())
{
    forensicOtaLog(m_functionName, "enter", m_detail, -1, m_returnValue, KeyloomGetLastError(), nullptr,
                   nullptr);
}

// Runs on each normal or exceptional way out of the scope, and logs what setReturn stored last.
ForensicOtaScope::~ForensicOtaScope()
{
    const long long elapsed = static_cast<long long>(KeyloomSystemTimeMicros() - m_startUs);
    forensicOtaLog(m_functionName, "exit", m_detail, elapsed, m_returnValue, m_error, nullptr, nullptr);
}

void ForensicOtaScope::setReturn(int returnValue, std::uint32_t error)
{
    m_returnValue = returnValue;
    m_error = error;
}

void forensicOtaInstallCrashHandlers()
{
    // Only the first call goes on; later calls change neither the paths nor the filter.
    bool expected = false;
    if (!g_handlers_installed.compare_exchange_strong(expected, true))
        return;
    const std::string folder = forensic_dir();
    copy_path(g_crash_trace_dir, folder);
    copy_path(g_crash_trace_file, folder + '/' + kTraceFileName);
    copy_path(g_crash_dump_dir, folder + '/' + kDumpFolderName);
    // The paths must be in place before the filter is set, since a crash may arrive right after
    // it.
    KeyloomSetUnhandledCrashFilter(forensic_unhandled_filter);

    static const char kInstalled[] = "[FORENSIC_OTA] event=handlers_installed\r\n";
    // With the flag on this also opens the trace file, so a later handler normally finds a
    // descriptor ready. The size leaves out the terminating zero.
    write_locked(kInstalled, sizeof kInstalled - 1);
}
