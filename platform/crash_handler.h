#pragma once

// Fatal-signal handling in place of the unhandled-exception filter and the
// minidump writer. The crash record is a text file written with
// async-signal-safe calls only.

struct KeyloomCrashInfo
{
    int signalNumber = 0;
    int signalCode = 0;            // si_code: how the signal came about
    const void *address = nullptr; // si_addr: the faulting address
    unsigned long threadId = 0;
};

// Runs inside the signal handler: async-signal-safe calls only.
using KeyloomCrashFilter = void (*)(const KeyloomCrashInfo &info);

// Arms the filter for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGSYS
// (uncaught C++ exceptions, pure virtual calls and run-time checks end in
// abort). Every thread has an alternate signal stack, so that a stack
// overflow on any of them is recorded too: the calling thread gets one here,
// and every thread the program starts gets its own before its code runs (this
// layer wraps pthread_create for the whole program). After the filter returns
// the signal takes its default action, which ends the process. Call once,
// from one thread.
void KeyloomSetUnhandledCrashFilter(KeyloomCrashFilter filter);

// Gives the calling thread an alternate signal stack, freed when the thread
// ends; does nothing when it has one. Threads started through pthread_create
// need no call.
void KeyloomArmCrashStackForCurrentThread();

// Writes the crash record (signal, code, faulting address, process and thread,
// backtrace, memory map) to fd; false when the header could not be written.
bool KeyloomWriteCrashRecord(int fd, const KeyloomCrashInfo &info);

struct KeyloomCivilTime
{
    unsigned year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
};

// The local time, async-signal-safe: the offset from UTC is the one taken
// when the filter was armed (a daylight-saving change after that is not seen).
KeyloomCivilTime KeyloomCrashLocalTime();

// Calendar fields of a count of seconds since 1970-01-01 (proleptic Gregorian).
KeyloomCivilTime KeyloomCivilFromUnixSeconds(long long seconds);
