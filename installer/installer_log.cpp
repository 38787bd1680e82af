#include "installer/installer_log.h"

#include "installer/installer_platform.h"
#include "installer/updater_names.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int g_logFile = -1;
std::function<void()> g_logWriteHook;

// Creates the folder chain and opens the log there. The file lies in the
// student's folder, so whatever stands at its name is the student's to choose:
// it is opened without following a link and without waiting (a FIFO with no
// reader would hold the run at its start), and used only when it is a regular
// file. A new run empties it through the open file, never by its name.
int openLogIn(const std::string &folder, const std::string &file, bool append)
{
    std::string partial;
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t slash = folder.find('/', start);
        partial = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
        if (!partial.empty())
            ::mkdir(partial.c_str(), 0700);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    const int fd = ::open(
        file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!append && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A raised run keeps its lines here and hands them to the student's log only
// at its end, after the installation's lock is let go: the student's folder
// may stop answering (a stalled user mount), and a write to a regular file
// waits for it whatever the flags. Past the cap, lines are counted, not kept.
struct DeferredLog
{
    bool active = false;
    bool append = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<std::string> folders; // tried in order
    std::string lines;
    std::size_t dropped = 0;
};
DeferredLog g_deferred;
constexpr std::size_t kDeferredLogCapBytes = 16 * 1024 * 1024;
// How long the hand-over may take before it is given up (not scaled: it is
// a limit on the student's file system, not a pause of the run).
constexpr std::uint64_t kLogHandOverMs = 2000;

std::string logFileIn(const std::string &folder)
{
    return JoinPath(folder, std::string(kUpdaterProgramName) + ".log");
}

// Writes the kept lines into the student's log in a child with the student's
// rights alone, waited for a bounded time: a file system that never answers
// holds up only the child, which is killed.
void handOverDeferredLog()
{
    DeferredLog log = std::move(g_deferred);
    g_deferred = DeferredLog();
    if (log.dropped > 0)
        log.lines += "[" + std::to_string(log.dropped) + " more lines were not kept]\n";
    std::vector<std::string> files; // made before the fork, as little as possible after it
    for (const std::string &folder : log.folders)
        files.push_back(logFileIn(folder));
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        // Nothing of the run goes with it: no lock, no open folder.
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(log.gid, log.gid, log.gid) != 0 ||
             ::setresuid(log.uid, log.uid, log.uid) != 0))
            ::_exit(1);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (g_logWriteHook)
                g_logWriteHook();
            const int fd = openLogIn(log.folders[i], files[i], log.append);
            if (fd < 0)
                continue;
            const bool written = writeAll(fd, log.lines.data(), log.lines.size()) == 0 && ::fsync(fd) == 0;
            ::_exit(written ? 0 : 1);
        }
        ::_exit(1);
    }
    const std::uint64_t deadline = tickMs() + kLogHandOverMs;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (tickMs() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, WNOHANG);
            return;
        }
        ::usleep(5000);
    }
}

} // namespace

std::string openInstallerLog(const InvokingUser &user, bool append)
{
    closeInstallerLog();
    std::string dataHome;
    if (!user.raised) {
        if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
            dataHome = xdg;
    }
    if (dataHome.empty() && !user.home.empty())
        dataHome = JoinPath(user.home, ".local/share");

    // The fallback is the folder for private temporary data: the runtime
    // folder when one is named, else the user's cache folder. A missing
    // runtime folder is never made up: /run/user/<uid> belongs to the system.
    std::string privateTemp;
    if (!user.raised) {
        if (const char *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/')
            privateTemp = xdg;
        else if (const char *cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
            privateTemp = cache;
    }
    if (privateTemp.empty() && !user.home.empty())
        privateTemp = JoinPath(user.home, ".cache");

    std::vector<std::string> folders;
    for (const std::string &base : {dataHome, privateTemp})
        if (!base.empty())
            folders.push_back(JoinPath(base, "KeyloomOta"));
    if (user.raised) {
        // Nothing is opened in the student's folder now: see DeferredLog.
        g_deferred.active = true;
        g_deferred.append = append;
        g_deferred.uid = user.uid;
        g_deferred.gid = user.gid;
        g_deferred.folders = folders;
        return {};
    }
    for (const std::string &folder : folders) {
        g_logFile = openLogIn(folder, logFileIn(folder), append);
        if (g_logFile >= 0)
            return logFileIn(folder);
    }
    return {};
}

void setLogWriteHook(std::function<void()> hook)
{
    g_logWriteHook = std::move(hook);
}

void closeInstallerLog()
{
    if (g_deferred.active)
        handOverDeferredLog();
    if (g_logFile >= 0)
        ::close(g_logFile);
    g_logFile = -1;
}

bool installerLogIsOpen()
{
    return g_logFile >= 0 || g_deferred.active;
}

std::string formatLogHeader(int year, int month, int day, int hour, int minute, int second, int millis,
                            unsigned long tid, const char *tag)
{
    char header[160];
    std::snprintf(header, sizeof(header), "[%04u-%02u-%02u %02u:%02u:%02u.%03u] [tid=%lu] [%s] ",
                  static_cast<unsigned>(year), static_cast<unsigned>(month), static_cast<unsigned>(day),
                  static_cast<unsigned>(hour), static_cast<unsigned>(minute), static_cast<unsigned>(second),
                  static_cast<unsigned>(millis), tid, tag ? tag : "");
    return header;
}

void LogLine(const char *tag, const std::string &text)
{
    if (g_logFile < 0 && !g_deferred.active)
        return;
    timeval now{};
    ::gettimeofday(&now, nullptr);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    std::string line = formatLogHeader(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                       local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000),
                                       static_cast<unsigned long>(::syscall(SYS_gettid)), tag);
    line += text;
    line += '\n';
    if (g_deferred.active) {
        if (g_deferred.lines.size() + line.size() <= kDeferredLogCapBytes)
            g_deferred.lines += line;
        else
            ++g_deferred.dropped;
        return;
    }
    // One write and one flush to disk per line; failures lose only this line.
    // A log that would make the run wait, or whose reader went away, is let
    // go: the run goes on without it.
    if (g_logWriteHook)
        g_logWriteHook();
    if (::write(g_logFile, line.data(), line.size()) < 0 &&
        (errno == EAGAIN || errno == EWOULDBLOCK || errno == EPIPE)) {
        closeInstallerLog();
        return;
    }
    ::fsync(g_logFile);
}

unsigned win32ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
        return 8;
    case EXDEV:
        return 17;
    case EROFS:
        return 19;
    case ETXTBSY:
    case EBUSY:
        return 32;
    case EINVAL:
        return 87;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case ENOTEMPTY:
        return 145;
    case EEXIST:
        return 183;
    case ENAMETOOLONG:
        return 206;
    case EISDIR:
        return 267;
    case EIO:
        return 1117;
    case ELOOP:
        return 1921;
    default:
        return kWin32InternalError;
    }
}

std::string FormatWinError(unsigned error)
{
    const char *text = nullptr;
    switch (error) {
    case 0:
        text = "The operation completed successfully.";
        break;
    case 2:
        text = "The system cannot find the file specified.";
        break;
    case 3:
        text = "The system cannot find the path specified.";
        break;
    case 4:
        text = "The system cannot open the file.";
        break;
    case 5:
        text = "Access is denied.";
        break;
    case 8:
        text = "Not enough memory resources are available to process this command.";
        break;
    case 17:
        text = "The system cannot move the file to a different disk drive.";
        break;
    case 19:
        text = "The media is write protected.";
        break;
    case 32:
        text = "The process cannot access the file because it is being used by another process.";
        break;
    case 33:
        text = "The process cannot access the file because another process has locked a portion of the file.";
        break;
    case 87:
        text = "The parameter is incorrect.";
        break;
    case 112:
        text = "There is not enough space on the disk.";
        break;
    case 145:
        text = "The directory is not empty.";
        break;
    case 183:
        text = "Cannot create a file when that file already exists.";
        break;
    case 206:
        text = "The filename or extension is too long.";
        break;
    case 267:
        text = "The directory name is invalid.";
        break;
    case 1117:
        text = "The request could not be performed because of an I/O device error.";
        break;
    case 1223:
        text = "The operation was canceled by the user.";
        break;
    case 1224:
        text = "The requested operation cannot be performed on a file with a user-mapped section open.";
        break;
    case 1359:
        text = "An internal error occurred.";
        break;
    case 1921:
        text = "The name of the file cannot be resolved by the system.";
        break;
    default:
        break;
    }
    std::string result = "Win32 error " + std::to_string(error);
    if (text)
        result += std::string(": ") + text;
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return result;
}
