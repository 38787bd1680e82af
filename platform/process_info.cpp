/*
 * Wraps Linux calls for thread id, process id and wall-clock time.
 */
#include "platform/process_info.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kFileTimeEpochOffsetSeconds = 11644473600ULL;

} // namespace

unsigned long KeyloomCurrentThreadId()
{
    // The kernel's thread id; in the main thread it equals the process id.
    return static_cast<unsigned long>(::syscall(SYS_gettid));
}

unsigned long KeyloomCurrentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

std::uint64_t KeyloomSystemTimeMicros()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds are cut, not rounded: 1999 ns adds 1 microsecond.
    return (static_cast<std::uint64_t>(now.tv_sec) + kFileTimeEpochOffsetSeconds) * 1000000ULL +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000ULL;
}
