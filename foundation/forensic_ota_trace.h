#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct KeyloomCivilTime;

// Diagnostic trace log and crash records.
//
// Trace lines go to <per-user data>/Keyloom/forensic_ota_trace.log, one line
// per event, flushed line by line, and only while file diagnostics are on
// (KL_SECURITY_FILE_DIAG, asked for every line). Crash records go to the
// forensic_dumps folder beside it whatever the flag says. The folder does not
// depend on the deployment mode.

// Null texts are printed as "-".
void forensicOtaLog(const char *fn, const char *event, const char *detail, long long durationUs,
                    int returnValue, std::uint32_t error, const char *prev, const char *curr);

// Names the calling thread in its trace lines (at most 63 bytes; null gives "unnamed").
void forensicOtaSetThreadName(const char *name);

std::uint64_t forensicOtaBumpAtomicAttempt();
std::uint64_t forensicOtaAtomicAttemptNumber();

// One stage outcome of the atomic pair writer.
void forensicOtaLogAtomicProbe(const char *stage, const wchar_t *path, bool ok, std::uint32_t error,
                               long long durationUs, std::uint64_t attempt);

// One file-system call; either path may be null.
void forensicOtaLogWin32Io(const char *api, const wchar_t *pathA, const wchar_t *pathB, int success,
                           std::uint32_t error, long long durationUs, const char *extra);

// Traces "enter" when made and "exit" when it goes out of scope.
class ForensicOtaScope
{
public:
    ForensicOtaScope(const char *functionName, const char *detail);
    ~ForensicOtaScope();
    ForensicOtaScope(const ForensicOtaScope &) = delete;
    ForensicOtaScope &operator=(const ForensicOtaScope &) = delete;

    void setReturn(int returnValue, std::uint32_t error);

private:
    const char *m_functionName;
    const char *m_detail;
    std::uint64_t m_startUs;
    int m_returnValue = -999999;
    std::uint32_t m_error = 0;
};

// Arms the crash handlers once per process; later calls do nothing.
void forensicOtaInstallCrashHandlers();

// The folders, as the next line or crash would use them.
std::string forensicOtaTraceFolder();
std::string forensicOtaTraceFilePath();

namespace forensic_ota_rules {

// "<dumpFolder>/crash_YYYYMMDD_HHMMSS_<pid>.dmp"; async-signal-safe. False when
// the name does not fit.
bool dumpFilePath(char *out, std::size_t capacity, const char *dumpFolder, const KeyloomCivilTime &localTime,
                  unsigned long processId);

} // namespace forensic_ota_rules
