#include "platform/crash_handler.h"

#include "platform/process_info.h"
#include "platform/signal_safe_text.h"
#include "platform/write_all.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

// Clang links a sanitizer's runtime into the program itself, and its own
// pthread_create, which tells the sanitizer about each thread, is the one ours
// would replace: there ours steps aside, and the sanitizer gives every thread
// its alternate signal stack. (GCC's runtime is a shared library, which ours
// reaches as the next pthread_create.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KEYLOOM_SANITIZER_OWNS_PTHREAD_CREATE 1
#endif
#endif

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};
constexpr int kMaxFrames = 64;
constexpr size_t kAltStackSize = 64 * 1024;

std::atomic<KeyloomCrashFilter> g_filter{nullptr};
std::atomic<long> g_utc_offset_seconds{0};

const char *signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "?";
    }
}

void on_fatal_signal(int sig, siginfo_t *info, void *)
{
    const int savedErrno = errno;
    KeyloomCrashInfo crash;
    crash.signalNumber = sig;
    if (info != nullptr) {
        crash.signalCode = info->si_code;
        crash.address = info->si_addr;
    }
    crash.threadId = KeyloomCurrentThreadId();
    if (KeyloomCrashFilter filter = g_filter.load())
        filter(crash);
    errno = savedErrno;
    // The handler was reset to the default action on entry; the signal stays
    // blocked until we return and then ends the process, also when it came
    // from raise() or kill() rather than from a faulting instruction.
    ::raise(sig);
}

// --- alternate signal stacks ------------------------------------------------
//
// A stack overflow can be recorded only on a stack of its own, and the kernel
// keeps the alternate stack per thread. Every thread that the program starts
// goes through pthread_create below, which gives it one before its own code
// runs; the thread that arms the handlers gets one there.

size_t alt_stack_size()
{
    const long minimum = ::sysconf(_SC_SIGSTKSZ);
    return minimum > static_cast<long>(kAltStackSize) ? static_cast<size_t>(minimum) : kAltStackSize;
}

// The calling thread's alternate stack, with a guard page below it, freed
// when the thread ends (also through pthread_exit).
class ThreadAltStack
{
public:
    ThreadAltStack() = default;
    ThreadAltStack(const ThreadAltStack &) = delete;
    ThreadAltStack &operator=(const ThreadAltStack &) = delete;

    ~ThreadAltStack()
    {
        if (m_mapping == nullptr)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_mapping, m_mappingSize);
    }

    void arm()
    {
        if (m_mapping != nullptr)
            return;
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
            return; // one set up by someone else stays
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t size = (alt_stack_size() + page - 1) / page * page;
        void *mapping = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            return;
        ::mprotect(mapping, page, PROT_NONE); // an overflow inside the handler faults, not corrupts
        stack_t alt{};
        alt.ss_sp = static_cast<char *>(mapping) + page;
        alt.ss_size = size;
        if (::sigaltstack(&alt, nullptr) != 0) {
            ::munmap(mapping, size + page);
            return;
        }
        m_mapping = mapping;
        m_mappingSize = size + page;
    }

private:
    void *m_mapping = nullptr;
    size_t m_mappingSize = 0;
};

thread_local ThreadAltStack t_alt_stack;

#ifndef KEYLOOM_SANITIZER_OWNS_PTHREAD_CREATE
struct ThreadStart
{
    void *(*routine)(void *);
    void *argument;
};

void *start_with_alt_stack(void *raw)
{
    const ThreadStart start = *static_cast<ThreadStart *>(raw);
    delete static_cast<ThreadStart *>(raw);
    KeyloomArmCrashStackForCurrentThread();
    return start.routine(start.argument);
}

using PthreadCreate = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

PthreadCreate system_pthread_create()
{
    static const auto kCreate = reinterpret_cast<PthreadCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
    return kCreate;
}
#endif

void copy_file_to(const char *path, int fd)
{
    const int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !KeyloomWriteAll(fd, buffer, static_cast<size_t>(n)))
            break;
    }
    ::close(in);
}

} // namespace

void KeyloomSetUnhandledCrashFilter(KeyloomCrashFilter filter)
{
    g_filter.store(filter);

    // The first backtrace() loads the unwinder, which allocates: do it now,
    // never for the first time inside a handler.
    void *probe[1];
    (void)::backtrace(probe, 1);

    const time_t now = ::time(nullptr);
    tm local{};
    if (::localtime_r(&now, &local) != nullptr)
        g_utc_offset_seconds.store(local.tm_gmtoff);

    KeyloomArmCrashStackForCurrentThread();

    struct sigaction action
    {
    };
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals)
        ::sigaction(sig, &action, nullptr);
}

void KeyloomArmCrashStackForCurrentThread()
{
    t_alt_stack.arm();
}

#ifndef KEYLOOM_SANITIZER_OWNS_PTHREAD_CREATE
// Stands in for the C library's pthread_create for the whole program (Qt's
// threads and the thread pool's included): the new thread first gets its
// alternate signal stack, then runs its own start routine.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *),
                              void *argument)
{
    const PthreadCreate create = system_pthread_create();
    if (create == nullptr)
        return EAGAIN;
    auto *start = new (std::nothrow) ThreadStart{routine, argument};
    if (start == nullptr)
        return create(thread, attr, routine, argument);
    const int result = create(thread, attr, start_with_alt_stack, start);
    if (result != 0)
        delete start;
    return result;
}
#endif

bool KeyloomWriteCrashRecord(int fd, const KeyloomCrashInfo &info)
{
    char header[512];
    KeyloomSignalSafeText line(header, sizeof header);
    line.text("Keyloom crash record\n")
        .text("signal=")
        .decimal(static_cast<unsigned>(info.signalNumber))
        .text(" (")
        .text(signal_name(info.signalNumber))
        .text(") code=");
    if (info.signalCode < 0)
        line.text("-").decimal(static_cast<unsigned long long>(-static_cast<long long>(info.signalCode)));
    else
        line.decimal(static_cast<unsigned long long>(info.signalCode));
    line.text("\naddress=0x")
        .hex(reinterpret_cast<unsigned long long>(info.address), static_cast<int>(sizeof(void *) * 2))
        .text("\npid=")
        .decimal(KeyloomCurrentProcessId())
        .text(" tid=")
        .decimal(info.threadId)
        .text("\n\nbacktrace:\n");
    if (!KeyloomWriteAll(fd, line.data(), line.size()))
        return false;

    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);

    const char kMapsTitle[] = "\nmemory map:\n";
    KeyloomWriteAll(fd, kMapsTitle, sizeof kMapsTitle - 1);
    copy_file_to("/proc/self/maps", fd);
    return true;
}

KeyloomCivilTime KeyloomCrashLocalTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return KeyloomCivilFromUnixSeconds(static_cast<long long>(now.tv_sec) + g_utc_offset_seconds.load());
}

KeyloomCivilTime KeyloomCivilFromUnixSeconds(long long seconds)
{
    // Days-to-civil after Howard Hinnant's algorithm.
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    KeyloomCivilTime t;
    t.year = static_cast<unsigned>(year);
    t.month = static_cast<unsigned>(month);
    t.day = static_cast<unsigned>(day);
    t.hour = static_cast<unsigned>(rest / 3600);
    t.minute = static_cast<unsigned>(rest % 3600 / 60);
    t.second = static_cast<unsigned>(rest % 60);
    return t;
}
