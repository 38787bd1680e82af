#include "installer/relaunch.h"

#include "installer/installer_log.h"
#include "installer/installer_platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// The environment of a program started for the student from a raised installer:
// the student's own identity and only the session variables a desktop program needs.
std::vector<std::string> studentEnvironment(const InvokingUser &user)
{
    std::vector<std::string> env = {
        "HOME=" + user.home,
        "USER=" + user.name,
        "LOGNAME=" + user.name,
        "PATH=/usr/local/bin:/usr/bin:/bin",
    };
    for (const char *name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE", "LC_ALL",
                             "DBUS_SESSION_BUS_ADDRESS"}) {
        if (const char *value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    }
    const std::string runtime = "/run/user/" + std::to_string(user.uid);
    if (isDirectory(runtime))
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
    return env;
}

// Starts the program `name` of the open folder `folderFd` (`exe` names it in
// its argument list) in that folder, never reaching it by its path again:
// with the identity of `as` when given (posix_spawn cannot change the user),
// else with the installer's own. The exec's failure comes back through a
// pipe that closes on a successful exec.
pid_t startFrom(int folderFd, const std::string &name, const std::string &exe, const InvokingUser *as,
                int &error)
{
    std::vector<std::string> envText;
    if (as) {
        envText = studentEnvironment(*as);
    } else {
        for (char **entry = environ; *entry; ++entry)
            envText.emplace_back(*entry);
    }
    std::vector<char *> envp;
    for (std::string &entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string exeCopy = exe;
    char *argv[] = {exeCopy.data(), nullptr};

    // The student's groups are looked up before the fork: the child only makes system calls.
    std::vector<gid_t> groups(64);
    int groupCount = 0;
    if (as) {
        groupCount = static_cast<int>(groups.size());
        if (::getgrouplist(as->name.c_str(), as->gid, groups.data(), &groupCount) < 0) {
            groups.resize(static_cast<std::size_t>(groupCount));
            if (::getgrouplist(as->name.c_str(), as->gid, groups.data(), &groupCount) < 0)
                groupCount = 0;
        }
        if (groupCount <= 0) {
            groups.assign(1, as->gid);
            groupCount = 1;
        }
    }

    // The installer ignores SIGPIPE; the program gets the default back.
    struct sigaction defaultPipe
    {
    };
    defaultPipe.sa_handler = SIG_DFL;
    sigemptyset(&defaultPipe.sa_mask);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return -1;
    }
    if (pid == 0) {
        int childError = 0;
        if (as && ::setgroups(static_cast<std::size_t>(groupCount), groups.data()) != 0)
            childError = errno;
        else if (as &&
                 (::setresgid(as->gid, as->gid, as->gid) != 0 || ::setresuid(as->uid, as->uid, as->uid) != 0))
            childError = errno;
        else if (::fchdir(folderFd) != 0)
            childError = errno;
        else {
            ::setsid();
            ::sigaction(SIGPIPE, &defaultPipe, nullptr);
            ::execveat(folderFd, name.c_str(), argv, envp.data(), AT_SYMLINK_NOFOLLOW);
            childError = errno;
        }
        [[maybe_unused]] const ssize_t ignored = ::write(pipeFds[1], &childError, sizeof(childError));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    int childError = 0;
    ssize_t got;
    do {
        got = ::read(pipeFds[0], &childError, sizeof(childError));
    } while (got < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    if (got == sizeof(childError)) {
        error = childError;
        return -1;
    }
    return pid;
}

} // namespace

bool LaunchMainApp(const std::string &targetDir, const std::string &exeName, const InvokingUser &user,
                   unsigned &errorOut)
{
    const std::string exe = JoinPath(targetDir, exeName);
    LogLine("Restart", "begin executable=[" + exe + "] lpDirectory=[" + targetDir + "] verb=open");
    if (user.noOneAsked()) {
        LogLine("Restart",
                "not started: no user asked for this update (neither PKEXEC_UID nor SUDO_UID names "
                "one), and " +
                    exeName + " is never started as root");
        return true;
    }
    const bool changeUser = ::geteuid() != user.uid;
    if (changeUser && !user.hasAccount) {
        // Their groups are unknown: started, it would keep the installer's.
        LogLine("Restart", "not started: " + userNameOf(user.uid) +
                               " has no account here (the account database has no entry for them), so " +
                               exeName + " is not started for them; they start it themselves");
        return true;
    }
    // The installation the run pinned: the program is reached through that
    // open folder, never by its path again.
    const UniqueFd folder = openInstallationFolder(targetDir);
    struct stat st
    {
    };
    if (!folder.valid() || ::fstatat(folder.get(), exeName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
        errorOut = kWin32FileNotFound;
        LogLine("Restart", "FAILED exe not found path=[" + exe + "] " + FormatWinError(kWin32FileNotFound));
        return false;
    }
    int error = 0;
    const pid_t pid = startFrom(folder.get(), exeName, exe, changeUser ? &user : nullptr, error);
    if (pid < 0) {
        errorOut = win32ErrorFromErrno(error);
        LogLine("Restart", "CreateProcessW return=FALSE " + FormatWinError(errorOut));
        return false;
    }
    LogLine("Restart",
            "CreateProcessW return=TRUE PID=" + std::to_string(pid) + " uid=" + std::to_string(user.uid));
    LogLine("Restart", "success via CreateProcessW");
    return true;
}
