#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Stopping every process that still runs from the installation folder before
// its files are replaced. Only processes of the invoking user whose program
// lies under the installation folder are ever watched or stopped.

struct StopScope
{
    std::string targetDir; // canonical installation folder
    uid_t uid = 0;         // the invoking user
    pid_t selfPid = 0;
    std::string selfImage; // never stopped nor counted: the installer's own file
    // Tick times (tickMs) set by beginStop; 0 before. Every wait and pause
    // of every pass and round ends by `deadline`, and the stop by name's one
    // grace period ends at `graceEnds`: a copy found after it is killed at once.
    std::uint64_t deadline = 0;
    std::uint64_t graceEnds = 0;
};
StopScope makeStopScope(const std::string &targetDir, uid_t uid);
// Begins the stop's one time limit (the kill loop's 30 s, scaled) and its
// one grace period (8 s, scaled), whatever the student starts meanwhile.
void beginStop(StopScope &scope);

struct ProcessEntry
{
    pid_t pid = 0;
    pid_t parentPid = 0;
    uid_t uid = 0;
    std::string image; // the program's path; empty when unreadable
    std::string name;  // the program's file name
};
// Every process of /proc whose program can be read. False when /proc cannot be listed.
bool snapshotProcesses(std::vector<ProcessEntry> &entries);

std::string NormalizePathForCompare(const std::string &path);
bool PathIsUnderDirectory(const std::string &path, const std::string &folder);

inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitTimeout = 258;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;
// A process a stop waits for: its pid, its open pidfd, and whether it has ended.
struct StoppingProcess
{
    pid_t pid = 0;
    int pidfd = -1;
    bool ended = false;
};
// Waits once, with one deadline for the whole set, until every process in it
// has ended; marks those that did. kWaitObject0 when all ended. Logs a begin
// and an end line per process, each end line with that process's own result
// and the shared elapsed time. The wait ends at `endsBy` (a tick time) when
// that comes first; 0 sets no such end.
std::uint32_t WaitForProcessesLogged(std::vector<StoppingProcess> &set, std::uint32_t timeoutMs,
                                     const char *tag, std::uint64_t endsBy = 0);

bool ProcessRunning(const std::string &name, const StopScope &scope);
// Waits once, for the whole set of copies of that name, for them to end by
// themselves, then terminates (SIGKILL) those left and waits once more.
void KillProcessesByName(const std::string &name, const StopScope &scope);
void TaskkillForce(const std::string &name, const StopScope &scope);
void ForceKillMainApp(const StopScope &scope);
std::vector<std::string> CollectKnownCompanionExeNames(const std::string &mainExeName);
void AggressiveTerminateTargets(const std::string &mainExeName, const StopScope &scope);
// Terminates every process under the folder, then waits once for them all.
void KillProcessesRunningFromDirectory(const StopScope &scope);
// Whether a process the stop would stop still runs; `running` (when given)
// receives the names of those that do, each once.
bool AnyTargetProcessAlive(const std::string &mainExeName, const StopScope &scope,
                           std::vector<std::string> *running = nullptr);

// Pipeline steps: the passive wait for the main program, and the kill loop,
// which ends by the stop's deadline (beginStop; begun here when it was not).
// On failure `running` receives the names of what still runs.
void GracefulExitWait(const std::string &mainExeName, const StopScope &scope);
bool WaitAndKillLoop(const std::string &mainExeName, StopScope &scope,
                     std::vector<std::string> *running = nullptr);
