#pragma once

#include <cstdint>

// Thread and process ids and the system clock; all async-signal-safe.

unsigned long KeyloomCurrentThreadId();
unsigned long KeyloomCurrentProcessId();

// Microseconds since 1601-01-01 UTC, the Windows file-time epoch, so that
// stored time stamps read the same on every platform.
std::uint64_t KeyloomSystemTimeMicros();
