/*
 * Finds and stops the processes that run from an installation folder, so that its files can be
 * replaced. A StopScope carries the folder, the user, the installer's own identity and the time
 * limits; makeStopScope fills in the former and beginStop the limits. Each stop takes a fresh list
 * from /proc, filters it by scope, opens a pidfd per process, checks it is still the listed one
 * and signals through that descriptor. WaitAndKillLoop is the outermost call: it repeats
 * AggressiveTerminateTargets until nothing is left or the deadline passes. Several functions give
 * up quietly when the list cannot be read.
 */
#include "installer/process_stop.h"

#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/updater_names.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint32_t kGracefulWaitMs = 11999;
constexpr std::uint32_t kGracefulPollMs = 250;
// Counted from the same moment as the 30000 ms limit of the whole stop, so at least 22000 ms
// remain for forced stops once the grace period is over.
constexpr std::uint32_t kByNameGraceMs = 8000;
// An upper bound for one wait; waitAfterTerminate also passes the deadline, which can shorten it.
constexpr std::uint32_t kAfterTerminateMs = 15000;
constexpr std::uint32_t kKillLoopLimitMs = 30000;

// The fixed stop list, whatever the command line says.
const char *const kMustDie[] = {kMainProgramName};

// Called through syscall(): this C library's header declares them without C linkage.
int pidfdOpen(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfdSendSignal(int pidfd, int signal)
{
    // With no siginfo given, the kernel fills in the sender's details as it does for kill().
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

std::string readImage(pid_t pid)
{
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink adds no terminating zero and returns the length, so the string below is built from
    // that length. Failure and an empty target both give an empty image, which snapshotProcesses
    // leaves out.
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return {};
    std::string image(buffer, static_cast<std::size_t>(length));
    // A program whose file was replaced while it runs still counts as that file.
    const std::string deleted = " (deleted)";
    // The kernel adds this suffix to the link: "/opt/app/tool (deleted)" becomes "/opt/app/tool"
    // again. Without the cut, a program whose file the copy has just replaced would no longer
    // match by name.
    if (image.size() > deleted.size() &&
        image.compare(image.size() - deleted.size(), deleted.size(), deleted) == 0)
        image.resize(image.size() - deleted.size());
    return image;
}

pid_t readParentPid(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself contain spaces and parentheses, so the
    // last one is taken. In "42 (a) b) S 7" the text after it is " S 7", which gives the state S
    // and the parent 7.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return parent;
}

// Shared by the stops by name and by folder: not this process, the same user, a known image, and
// that image inside the target folder. A program of the same name installed elsewhere is therefore
// left alone.
bool inScope(const ProcessEntry &entry, const StopScope &scope)
{
    return entry.pid != scope.selfPid && entry.uid == scope.uid && !entry.image.empty() &&
           PathIsUnderDirectory(entry.image, scope.targetDir);
}

// What the stop by folder stops and the check after it counts: the
// installer's own file is neither (a student's stopped copy of the
// installed installer must not keep the update from its end).
bool folderTarget(const ProcessEntry &entry, const StopScope &scope)
{
    // The stops by name use inScope without this exception; it applies to the stop by folder and
    // to AnyTargetProcessAlive.
    return inScope(entry, scope) &&
           NormalizePathForCompare(entry.image) != NormalizePathForCompare(scope.selfImage);
}

// A deadline of 0 means that no limit has been set, so time is never up.
bool timeIsUp(const StopScope &scope)
{
    return scope.deadline != 0 && tickMs() >= scope.deadline;
}

// A pause of the stop (`ms` scaled), cut short at its deadline.
void pauseWithin(std::uint32_t ms, const StopScope &scope)
{
    std::uint64_t limit = scaledMs(ms);
    if (scope.deadline != 0) {
        const std::uint64_t now = tickMs();
        // With 600 ms left, a pause of 2000 ms lasts 600. The comparison comes first because the
        // values are unsigned: subtracting past the deadline would give a huge pause instead of
        // none.
        limit = now >= scope.deadline ? 0 : std::min(limit, scope.deadline - now);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(limit));
}

// After opening the handle the process is pinned: check that it is still the one we listed.
bool stillSameProcess(const ProcessEntry &entry)
{
    struct stat st
    {
    };
    const std::string folder = "/proc/" + std::to_string(entry.pid);
    // Owner and image must both match the listed ones. If the number now belongs to another
    // program or user, the process is not touched.
    return ::stat(folder.c_str(), &st) == 0 && st.st_uid == entry.uid && readImage(entry.pid) == entry.image;
}

int openProcess(const ProcessEntry &entry, unsigned &error)
{
    // The descriptor is opened before the check, and the order matters: a pidfd stays with one
    // process even when its number is given out again, so what the check confirms is still true
    // when the signal is sent. On success the caller owns the descriptor and must close it.
    const int fd = pidfdOpen(entry.pid);
    if (fd < 0) {
        error = win32ErrorFromErrno(errno);
        return -1;
    }
    if (!stillSameProcess(entry)) {
        ::close(fd);
        error = 87;
        return -1;
    }
    return fd;
}

// True means that the signal was sent, not that the process has ended, so callers that need the
// end wait on the descriptor afterwards.
bool terminateProcess(int pidfd, unsigned &error)
{
    if (pidfdSendSignal(pidfd, SIGKILL) == 0)
        return true;
    error = win32ErrorFromErrno(errno);
    return false;
}

// The wait for terminated processes, within the stop's time limit: past
// it, none.
void waitAfterTerminate(std::vector<StoppingProcess> &set, const char *tag, const StopScope &scope)
{
    if (timeIsUp(scope))
        LogLine(tag, "the stop's time limit has passed: not waited for");
    else
        WaitForProcessesLogged(set, kAfterTerminateMs, tag, scope.deadline);
}

// The processes one stop opened, closed with it.
struct OpenedSet
{
    // This list holds plain descriptor numbers, while fds owns them. The numbers, and copies of
    // these entries, are valid only as long as the OpenedSet lives.
    std::vector<StoppingProcess> set;
    std::vector<UniqueFd> fds;
    void add(pid_t pid, int pidfd)
    {
        fds.emplace_back(pidfd);
        set.push_back({pid, pidfd, false});
    }
};

std::string lowerAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

void beginStop(StopScope &scope)
{
    // Both limits are taken from one reading of the clock, so they keep their distance from each
    // other.
    const std::uint64_t now = tickMs();
    scope.deadline = now + scaledMs(kKillLoopLimitMs);
    scope.graceEnds = now + scaledMs(kByNameGraceMs);
}

StopScope makeStopScope(const std::string &targetDir, uid_t uid)
{
    StopScope scope;
    // The exe links in /proc show resolved paths, so the folder is resolved as well; a path
    // leading through a link would otherwise match no process. If it cannot be resolved, the given
    // path is used as it is.
    const std::string canonical = canonicalPath(targetDir);
    scope.targetDir = canonical.empty() ? targetDir : canonical;
    scope.uid = uid;
    scope.selfPid = ::getpid();
    scope.selfImage = selfExecutablePath();
    return scope;
}

bool snapshotProcesses(std::vector<ProcessEntry> &entries)
{
    entries.clear();
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" or "meminfo" are not numbers and are skipped; the whole name must
        // be digits for it to be a process.
        if (*end != '\0' || pid <= 0)
            continue;
        ProcessEntry process;
        process.pid = static_cast<pid_t>(pid);
        struct stat st
        {
        };
        // The owner of the process folder serves as the user of the process. A process that ended
        // since the listing fails here and is left out.
        if (::stat(("/proc/" + std::string(entry->d_name)).c_str(), &st) != 0)
            continue;
        process.uid = st.st_uid;
        process.image = readImage(process.pid);
        if (process.image.empty())
            continue; // kernel threads, exited processes, other users' processes
        // The name comes from the file being run, not from the name a process can give itself.
        process.name = fileNameOf(process.image);
        process.parentPid = readParentPid(process.pid);
        entries.push_back(std::move(process));
    }
    ::closedir(proc);
    return true;
}

std::string NormalizePathForCompare(const std::string &path)
{
    // Linux paths are case-sensitive, so only separators are normalised.
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    // The root folder "/" shrinks to an empty string, which PathIsUnderDirectory answers with
    // false, so a scope of "/" matches nothing.
    while (!normal.empty() && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool PathIsUnderDirectory(const std::string &path, const std::string &folder)
{
    const std::string p = NormalizePathForCompare(path);
    const std::string f = NormalizePathForCompare(folder);
    if (p.empty() || f.empty())
        return false;
    if (p == f)
        return true;
    // The character after the prefix must be a separator. For the folder "/opt/app",
    // "/opt/app/bin/tool" matches, but "/opt/app2/tool" has a 2 at that place and does not.
    return f.size() < p.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

// Waits until all processes in the set have ended, the timeout has run out or endsBy is reached,
// whichever comes first, and marks those that ended. An empty set returns kWaitObject0 at once.
// The descriptors must stay open during the call.
std::uint32_t WaitForProcessesLogged(std::vector<StoppingProcess> &set, std::uint32_t timeoutMs,
                                     const char *tag, std::uint64_t endsBy)
{
    // Logged per process as a wait of its own; the wait itself is one.
    const std::string timeout = " timeoutMs=" + std::to_string(timeoutMs);
    for (const StoppingProcess &process : set)
        LogLine(tag, "begin PID=" + std::to_string(process.pid) + timeout +
                         " handle=" + std::to_string(static_cast<std::uint64_t>(process.pidfd)));
    const std::uint64_t start = tickMs();
    std::uint32_t limit = scaledMs(timeoutMs);
    // An endsBy of 0 sets no further limit. With a timeout of 15000 ms and an endsBy 4000 ms away,
    // the wait lasts at most 4000; an endsBy already past gives 0.
    if (endsBy != 0)
        limit =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, endsBy > start ? endsBy - start : 0));
    std::uint32_t result = kWaitTimeout;
    unsigned error = 0;
    for (;;) {
        // Built anew each round from the processes still running. A pidfd stays readable once its
        // process has ended, so leaving it in would make poll return at once every time.
        std::vector<pollfd> waiting;
        for (const StoppingProcess &process : set)
            if (!process.ended)
                waiting.push_back({process.pidfd, POLLIN, 0});
        if (waiting.empty()) {
            result = kWaitObject0;
            break;
        }
        const std::uint64_t elapsed = tickMs() - start;
        if (elapsed >= limit) {
            result = kWaitTimeout;
            break;
        }
        const int ready = ::poll(waiting.data(), waiting.size(), static_cast<int>(limit - elapsed));
        // A signal only interrupts the poll; the next round works out the remaining time again, so
        // the total wait does not grow.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            error = win32ErrorFromErrno(errno);
            result = kWaitFailed;
            break;
        }
        for (const pollfd &fd : waiting)
            if (fd.revents != 0)
                for (StoppingProcess &process : set)
                    if (process.pidfd == fd.fd)
                        process.ended = true;
    }
    const std::string elapsed = std::to_string(tickMs() - start);
    for (const StoppingProcess &process : set) {
        // A process that ended is logged as such even when the wait as a whole timed out because
        // of another one.
        const std::uint32_t own = process.ended ? kWaitObject0 : result;
        std::string line = "end PID=" + std::to_string(process.pid) + timeout +
                           " result=" + std::to_string(own) +
                           " (WAIT_OBJECT_0=0 WAIT_TIMEOUT=258 WAIT_FAILED=0xFFFFFFFF) elapsedMs=" + elapsed;
        if (own == kWaitFailed)
            line += " " + FormatWinError(error);
        LogLine(tag, line);
    }
    return result;
}

bool ProcessRunning(const std::string &name, const StopScope &scope)
{
    std::vector<ProcessEntry> entries;
    if (!snapshotProcesses(entries)) {
        LogLine("ProcessEnumeration", "CreateToolhelp32Snapshot FAILED API=CreateToolhelp32Snapshot "
                                      "return=INVALID_HANDLE_VALUE " +
                                          FormatWinError(win32ErrorFromErrno(errno)));
        return false;
    }
    LogLine("ProcessEnumeration", "begin exeName=" + name);
    bool found = false;
    for (const ProcessEntry &entry : entries) {
        if (entry.name != name || !inScope(entry, scope))
            continue;
        LogLine("ProcessEnumeration", "FOUND name=" + entry.name + " PID=" + std::to_string(entry.pid) +
                                          " parentPID=" + std::to_string(entry.parentPid));
        found = true;
    }
    LogLine("ProcessEnumeration", "end exeName=" + name + " anyFound=" + (found ? "true" : "false"));
    return found;
}

// First waits, without sending anything, for matching processes to leave by themselves, then kills
// those that remain and waits for them too.
void KillProcessesByName(const std::string &name, const StopScope &scope)
{
    const char *tag = "KillProcessesByName";
    LogLine(tag, "begin name=" + name);
    std::vector<ProcessEntry> entries;
    if (!snapshotProcesses(entries)) {
        LogLine(tag, "CreateToolhelp32Snapshot FAILED " + FormatWinError(win32ErrorFromErrno(errno)));
        return;
    }
    // The copies share one grace period to end by themselves: copies kept
    // alive (or stopped) do not each add their own.
    OpenedSet opened;
    for (const ProcessEntry &entry : entries) {
        if (entry.name != name || !inScope(entry, scope))
            continue;
        const std::string pid = std::to_string(entry.pid);
        LogLine(tag, "OpenProcess target name=" + entry.name + " PID=" + pid);
        unsigned error = 0;
        // All are opened before the wait begins, so the processes killed afterwards are the ones
        // checked here, even if a number is reused during the grace period.
        const int fd = openProcess(entry, error);
        if (fd < 0) {
            LogLine(tag, "OpenProcess FAILED PID=" + pid + " " + FormatWinError(error));
            continue;
        }
        opened.add(entry.pid, fd);
    }
    if (!opened.set.empty()) {
        // One grace period for the whole stop: a copy started meanwhile gets none.
        if (scope.graceEnds == 0 || tickMs() < scope.graceEnds)
            WaitForProcessesLogged(opened.set, kByNameGraceMs, "WaitForSingleObject_GracefulExit",
                                   scope.graceEnds);
        else
            LogLine(tag, "the stop's grace period has passed: no wait to exit by itself");
        // These are copies that share the descriptors of opened, which therefore has to live until
        // the last wait is done.
        std::vector<StoppingProcess> terminated;
        for (const StoppingProcess &process : opened.set) {
            const std::string pid = std::to_string(process.pid);
            if (process.ended) {
                LogLine(tag, "PID=" + pid + " exited gracefully (no TerminateProcess)");
                continue;
            }
            unsigned error = 0;
            if (terminateProcess(process.pidfd, error))
                LogLine(tag, "TerminateProcess PID=" + pid + " return=TRUE");
            else
                LogLine(tag, "TerminateProcess PID=" + pid + " return=FALSE " + FormatWinError(error));
            // Added whether or not the signal could be sent, because the process may be ending
            // anyway and the wait records that.
            terminated.push_back(process);
        }
        if (!terminated.empty())
            waitAfterTerminate(terminated, "WaitForSingleObject_Terminate", scope);
    }
    LogLine(tag, "end name=" + name);
}

void TaskkillForce(const std::string &name, const StopScope &scope)
{
    // The forced stop by name, done directly: no shell and no kill tool.
    LogLine("TaskkillForce", "exeName=" + name + " (no /T)");
    std::vector<ProcessEntry> entries;
    if (!snapshotProcesses(entries))
        return;
    // No grace period and no wait for the end: the signal is sent and the descriptor closed.
    // Callers that need to know the outcome look again with ProcessRunning or
    // AnyTargetProcessAlive.
    for (const ProcessEntry &entry : entries) {
        if (entry.name != name || !inScope(entry, scope))
            continue;
        unsigned error = 0;
        const int fd = openProcess(entry, error);
        if (fd < 0)
            continue;
        const bool killed = terminateProcess(fd, error);
        LogLine("TaskkillForce", "pidfd_send_signal SIGKILL PID=" + std::to_string(entry.pid) +
                                     " return=" + (killed ? "TRUE" : "FALSE " + FormatWinError(error)));
        ::close(fd);
    }
}

void ForceKillMainApp(const StopScope &scope)
{
    LogLine("ForceKillMainApp", "begin native Toolhelp terminate");
    // Up to three passes, because something may start the program again between the kill and the
    // check. Even with the deadline already past, one pass is made.
    for (int pass = 1; pass <= 3; ++pass) {
        for (const char *name : kMustDie)
            KillProcessesByName(name, scope);
        // Catches copies started while KillProcessesByName was waiting, which its list could not
        // contain.
        for (const char *name : kMustDie)
            TaskkillForce(name, scope);
        bool anyRunning = false;
        for (const char *name : kMustDie) {
            if (ProcessRunning(name, scope)) {
                anyRunning = true;
                break;
            }
        }
        if (!anyRunning || timeIsUp(scope))
            break;
        pauseWithin(400, scope);
    }
    LogLine("ForceKillMainApp", "end");
}

std::vector<std::string> CollectKnownCompanionExeNames(const std::string &mainExeName)
{
    std::vector<std::string> names;
    // An empty name is left out, so the result may be empty and callers then match nothing by
    // name.
    if (!mainExeName.empty())
        names.push_back(mainExeName);
    return names;
}

// Works from narrow to wide: the fixed program first, then each program name found at the top of
// the installation, and finally whatever else runs from inside it.
void AggressiveTerminateTargets(const std::string &mainExeName, const StopScope &scope)
{
    LogLine("AggressiveTerminateTargets",
            "begin mainExeName=" + mainExeName + " targetDir=[" + scope.targetDir + "]");
    ForceKillMainApp(scope);
    std::vector<std::string> names = CollectKnownCompanionExeNames(mainExeName);
    // The program files at the installation's top, seen through its pin.
    const UniqueFd folder = openInstallationFolder(scope.targetDir);
    std::vector<std::string> entries;
    // If the folder cannot be opened or listed, the stop goes on with the main program's name
    // alone, and the stop by folder still follows.
    if (folder.valid() && namesInFolder(folder.get(), entries)) {
        const std::string self = lowerAscii(kUpdaterProgramName);
        for (const std::string &entry : entries) {
            struct stat st
            {
            };
            // Keeps what is not a folder and has at least one execute bit: 0755 passes, while 0644
            // has none and is skipped. The installer's own program name is left out as well.
            if (::fstatat(folder.get(), entry.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode) ||
                (st.st_mode & 0111) == 0 || lowerAscii(entry) == self)
                continue;
            // Avoids handling a name twice, which would repeat the listing and the waits for it.
            if (std::none_of(names.begin(), names.end(),
                             [&](const std::string &n) { return lowerAscii(n) == lowerAscii(entry); }))
                names.push_back(entry);
        }
    }
    // The immediate kill goes first, so that the stop by name after it has few processes left to
    // grant a grace period.
    for (const std::string &name : names)
        TaskkillForce(name, scope);
    for (const std::string &name : names)
        KillProcessesByName(name, scope);
    // Last, because it goes by path and not by name: it also reaches programs in subfolders and
    // those whose names are not in the list.
    KillProcessesRunningFromDirectory(scope);
    LogLine("AggressiveTerminateTargets", "end");
}

void KillProcessesRunningFromDirectory(const StopScope &scope)
{
    const char *tag = "KillProcessesRunningFromDirectory";
    LogLine(tag, "begin targetDir=[" + scope.targetDir + "]");
    std::vector<ProcessEntry> entries;
    if (!snapshotProcesses(entries)) {
        LogLine(tag, "CreateToolhelp32Snapshot FAILED " + FormatWinError(win32ErrorFromErrno(errno)));
        return;
    }
    OpenedSet opened;
    for (const ProcessEntry &entry : entries) {
        // Uses folderTarget, so another running copy of the installer's own file is spared here.
        if (!folderTarget(entry, scope))
            continue;
        unsigned error = 0;
        const int fd = openProcess(entry, error);
        if (fd < 0)
            continue;
        LogLine(tag, "TerminateProcess name=" + entry.name + " PID=" + std::to_string(entry.pid) +
                         " image=[" + entry.image + "]");
        if (terminateProcess(fd, error))
            LogLine(tag, "TerminateProcess return=TRUE");
        else
            LogLine(tag, "TerminateProcess return=FALSE " + FormatWinError(error));
        // The OpenedSet takes over the descriptor, so it is not closed in this loop and stays
        // usable for the shared wait below.
        opened.add(entry.pid, fd);
    }
    // One wait for all that were terminated.
    if (!opened.set.empty())
        waitAfterTerminate(opened.set, "WaitForSingleObject_DirKill", scope);
    LogLine(tag, "end");
}

// Without running, the first hit settles the answer. With it, the whole list is gone through and
// each program name is added once, so the caller can report what is left.
bool AnyTargetProcessAlive(const std::string &mainExeName, const StopScope &scope,
                           std::vector<std::string> *running)
{
    // When names are being collected, a hit here does not end the call; the loop then serves for
    // the log lines that ProcessRunning writes.
    for (const std::string &name : CollectKnownCompanionExeNames(mainExeName))
        if (ProcessRunning(name, scope) && !running)
            return true;
    std::vector<ProcessEntry> entries;
    if (!snapshotProcesses(entries))
        return false;
    bool alive = false;
    for (const ProcessEntry &entry : entries) {
        if (!folderTarget(entry, scope))
            continue;
        alive = true;
        if (!running)
            break;
        if (std::find(running->begin(), running->end(), entry.name) == running->end())
            running->push_back(entry.name);
    }
    return alive;
}

void GracefulExitWait(const std::string &mainExeName, const StopScope &scope)
{
    LogLine("RunUpdatePipeline", std::string("graceful_exit_wait begin (") + kMainProgramName + ")");
    const std::uint64_t start = tickMs();
    // Sends no signal, it only looks. Unscaled, looks at 0, 250 and so on up to 11750 ms fit
    // within the limit of 11999, so there are at most 48 of them.
    while (tickMs() - start <= scaledMs(kGracefulWaitMs)) {
        std::vector<ProcessEntry> entries;
        const bool listed = snapshotProcesses(entries);
        // Goes by two names, the fixed one and the one passed in; other programs in the folder do
        // not prolong this wait.
        const bool running =
            listed && std::any_of(entries.begin(), entries.end(), [&](const ProcessEntry &e) {
                return inScope(e, scope) &&
                       (e.name == kMainProgramName || (!mainExeName.empty() && e.name == mainExeName));
            });
        if (!running) {
            LogLine("RunUpdatePipeline", "graceful_exit_wait: Keyloom already exited");
            break;
        }
        pauseMs(kGracefulPollMs);
    }
    LogLine("RunUpdatePipeline", "graceful_exit_wait end");
}

// Returns true once nothing from the folder has been seen running in two checks in a row. On
// false, the names still running are handed over in running when it is given.
bool WaitAndKillLoop(const std::string &mainExeName, StopScope &scope, std::vector<std::string> *running)
{
    LogLine("WaitAndKillLoop", "begin mainExeName=" + mainExeName + " targetDir=[" + scope.targetDir +
                                   "] timeoutMs=" + std::to_string(kKillLoopLimitMs));
    // A deadline that is already set is kept, so a second call with the same scope continues the
    // earlier limit and does not get a new one.
    if (scope.deadline == 0)
        beginStop(scope);
    // Every wait and pause within ends by the stop's deadline, so the
    // limit holds however often the student starts the program again.
    for (;;) {
        AggressiveTerminateTargets(mainExeName, scope);
        if (!AnyTargetProcessAlive(mainExeName, scope)) {
            LogLine("WaitAndKillLoop", "Sleep(2000) lock-release settle begin");
            // The pause lies between two checks: a program started again within it is seen by the
            // second, and the loop goes round once more. Near the deadline the pause gets shorter.
            pauseWithin(2000, scope);
            LogLine("WaitAndKillLoop", "Sleep(2000) lock-release settle end");
            if (!AnyTargetProcessAlive(mainExeName, scope)) {
                LogLine("WaitAndKillLoop", "return=true all targets stopped");
                return true;
            }
        }
        // Tested after the work, so at least one full stop is tried even when the deadline has
        // already passed.
        if (timeIsUp(scope))
            break;
        pauseWithin(500, scope);
    }
    std::vector<std::string> names;
    // Lists the processes afresh, so the log and the caller get the names running now, not those
    // seen at the start of the round.
    AnyTargetProcessAlive(mainExeName, scope, &names);
    std::string list;
    for (const std::string &name : names)
        list += (list.empty() ? "" : ", ") + name;
    LogLine("WaitAndKillLoop", "return=false timeout exceeded still_running=[" + list + "]");
    if (running)
        *running = names;
    return false;
}
