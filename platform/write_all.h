#pragma once

#include <cstddef>

// Writes all of data to fd: a short write goes on with the rest, and a write
// cut short by a signal (EINTR) is tried again. False when a write fails or
// writes nothing. Async-signal-safe (no allocation, no lock), so the crash
// handler and the trace log write through it as well.
bool KeyloomWriteAll(int fd, const void *data, std::size_t size);
