#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// The installer's own small platform layer: who started it, clocks and pauses,
// and the path and folder helpers the pipeline needs. Plain C++ and POSIX.

// The student on whose behalf the installer runs: PKEXEC_UID, else SUDO_UID,
// when root started the run (a real uid of 0), else the real user. `raised`
// tells that the installer runs with root's rights (or another's): every
// such run holds itself to the raised rules, whoever started it. Root's own
// run (a root shell, su, a management tool, with neither variable) is raised
// with root as its user, for whom the program is never started (noOneAsked).
struct InvokingUser
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
    bool raised = false;
    bool hasAccount = false; // the account database knows `uid`: `gid`, `name` and `home` are theirs
    bool noOneAsked() const { return raised && uid == 0; }
};
InvokingUser currentInvokingUser();

// The name of the user `uid` as the administrator knows it; "user <uid>"
// when the account database has none.
std::string userNameOf(uid_t uid);

// Fixed pauses and time limits are multiplied by MENTRA_UPDATER_TIME_SCALE
// (a number from 0 to 1) so that tests can run the pipeline quickly.
double pauseTimeScale();
std::uint32_t scaledMs(std::uint32_t ms);
void pauseMs(std::uint32_t ms); // scaled
std::uint64_t tickMs();         // monotonic

// MENTRA_UPDATER_LOG_ONLY=1: no windows; alerts go to the log only.
bool logOnlyMode();

bool isDirectory(const std::string &path);
bool isRegularFile(const std::string &path); // an existing entry that is not a folder
bool pathExists(const std::string &path);

// `second` when `first` is empty, `first` when `second` is empty, else joined by one "/".
std::string JoinPath(const std::string &first, const std::string &second);
// True when the folder exists afterwards; creates missing parents. On failure
// `error` receives the Win32 code.
bool EnsureDirectory(const std::string &folder, unsigned *error = nullptr);

// Writes all of data to fd: a short write goes on with the rest, a write cut
// short by a signal (EINTR) is tried again. 0, or the Win32 code of the write
// that failed.
unsigned writeAll(int fd, const char *data, std::size_t size);

struct DirEntry
{
    std::string name;
    bool isDir = false; // folders and links to folders
};
// Entries of a folder without "." and "..", sorted by name; false with a Win32
// code in `error` when the folder cannot be listed.
bool listDirectory(const std::string &folder, std::vector<DirEntry> &entries, unsigned *error = nullptr);

// An open file descriptor, closed with its owner.
class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The names in the open folder `folderFd` without "." and "..", sorted; false
// when it cannot be listed.
bool namesInFolder(int folderFd, std::vector<std::string> &names);

// Takes an exclusive lock (flock) on the open file `fd`, held until it is
// closed. A lock another holds is tried again for at most `waitMs`; 0
// gives up at once. Never waits longer: a holder that keeps it
// must not hold up the run for good.
bool lockExclusive(int fd, std::uint32_t waitMs);

// Inside the installation nothing is reached through a symbolic link: its
// folders are opened one name at a time from the installation folder, each
// without following a link, and the entries in them are named relative to
// the open folder. A link swapped in meanwhile is then refused, never followed.

// The folder `name` in the open folder `parentFd`; invalid with errno ELOOP
// (a link), ENOTDIR (no folder) or another error.
UniqueFd openFolderNoFollow(int parentFd, const std::string &name);
// The folder that holds `path`, a path below `root`, reached from `root` (as
// openInstallationFolder opens it) without following a link on the way;
// `name` receives the last part of `path`. Invalid with errno set when it
// cannot be reached so.
UniqueFd openParentInside(const std::string &root, const std::string &path, std::string *name);

// The absolute folder `path` opened one name at a time from "/", never
// following a link; invalid with errno set (ELOOP for a link on the way).
UniqueFd openFolderWithoutLinks(const std::string &path);

// The installation a run works in, opened once when the run begins: while
// the pin lasts, every step reaches the installation folder (and all in it)
// from that open folder, so a path swapped meanwhile, for a link or another
// folder, leads nowhere else. `withoutLinks` opens it with
// openFolderWithoutLinks (a raised run, whose path is the system's own);
// otherwise by its path as given. One pin at a time: a pin made while
// another lasts changes nothing.
class InstallationPin
{
public:
    InstallationPin(const std::string &path, bool withoutLinks);
    // The installation folder `path`, opened already (`folder`).
    InstallationPin(const std::string &path, UniqueFd folder);
    ~InstallationPin();
    InstallationPin(const InstallationPin &) = delete;
    InstallationPin &operator=(const InstallationPin &) = delete;

private:
    void hold(const std::string &path, UniqueFd folder);
    bool m_holds = false;
};
// The folder `path`: a new descriptor of the pinned installation when `path`
// names it (invalid when its pin could not open it), else opened by its path.
UniqueFd openInstallationFolder(const std::string &path);
// Whether `path` names the pinned installation: it is reached only through
// its pin, and never made again by its path.
bool isPinnedInstallation(const std::string &path);

// The folder with symbolic links and "." / ".." resolved; empty when it does not exist.
std::string canonicalPath(const std::string &path);
std::string fileNameOf(const std::string &path);
std::string selfExecutablePath();
