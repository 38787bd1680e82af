/*
 * Works out on whose behalf the run acts and gives it clocks, path helpers and folder access
 * through open descriptors. The pin is process-wide state: while one lasts, openInstallationFolder
 * answers its path with duplicates of one open folder, and openParentInside walks down from there
 * a name at a time. Failures travel in two ways: the functions returning UniqueFd leave the reason
 * in errno, to be read before another call changes it, while the path-based folder helpers and
 * writeAll turn it into a Win32 code.
 */
#include "installer/installer_platform.h"

#include "installer/installer_log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// `uid` is written only on success, so a caller can try one variable after another with the same
// target.
bool parseUid(const char *text, uid_t &uid)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    // strtoul reports overflow through errno alone, so an older value must be cleared first.
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // "1000x" stops at the x and is refused. "-1" wraps to the largest unsigned long and fails the
    // upper limit, so the uid_t value -1, which the setres calls read as "leave unchanged", cannot
    // come out of here.
    if (errno != 0 || *end != '\0' || value > 0x7fffffffUL)
        return false;
    uid = static_cast<uid_t>(value);
    return true;
}

} // namespace

InvokingUser currentInvokingUser()
{
    InvokingUser user;
    user.uid = getuid();
    user.gid = getgid();
    uid_t fromEnv = 0;
    // pkexec and sudo start the installer as root, real uid and all. Started
    // by anyone else (a setuid installer) the variables are the starter's
    // own writing: the asking user is then the real one.
    if (getuid() == 0 &&
        (parseUid(std::getenv("PKEXEC_UID"), fromEnv) || parseUid(std::getenv("SUDO_UID"), fromEnv)))
        user.uid = fromEnv;
    // Root's rights are raised whoever started the run: its checks never
    // depend on a variable the starter may leave out.
    user.raised = geteuid() == 0 || geteuid() != user.uid;
    // Must follow the choice of `uid`: under sudo from uid 1000, the group taken from getgid is
    // replaced here by that account's own. Without an account, the process's group stays and name
    // and home remain empty.
    if (const passwd *pw = getpwuid(user.uid)) {
        user.name = pw->pw_name ? pw->pw_name : "";
        user.home = pw->pw_dir ? pw->pw_dir : "";
        user.gid = pw->pw_gid;
        user.hasAccount = true;
    }
    // HOME is the starter's to set, so it may replace the account's home only when no rights were
    // gained.
    if (!user.raised) {
        if (const char *home = std::getenv("HOME"); home && *home)
            user.home = home;
    }
    return user;
}

std::string userNameOf(uid_t uid)
{
    if (const passwd *pw = getpwuid(uid); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return "user " + std::to_string(uid);
}

double pauseTimeScale()
{
    const char *text = std::getenv("MENTRA_UPDATER_TIME_SCALE");
    if (!text || !*text)
        return 1.0;
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    // Written as !(value >= 0.0) so that a NaN, which fails every comparison, is refused too. Zero
    // is allowed and removes the pauses; unusable text means full length.
    if (end == text || *end != '\0' || !(value >= 0.0) || value > 1.0)
        return 1.0;
    return value;
}

std::uint32_t scaledMs(std::uint32_t ms)
{
    // Read once, at the first call; changing the variable later in the run has no effect. The
    // scale never exceeds 1, so the product fits in 32 bits. Fractions are dropped: at 0.25, 1000
    // becomes 250 and 3 becomes 0.
    static const double scale = pauseTimeScale();
    return static_cast<std::uint32_t>(ms * scale);
}

void pauseMs(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(scaledMs(ms)));
}

// Counts from an arbitrary start and ignores changes to the wall clock, so it serves for deadlines
// and differences, not for dates.
std::uint64_t tickMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool logOnlyMode()
{
    const char *text = std::getenv("MENTRA_UPDATER_LOG_ONLY");
    return text && std::string(text) == "1";
}

bool isDirectory(const std::string &path)
{
    struct stat st
    {
    };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Follows links, as isDirectory does: a link to a file counts, a dangling link does not, and a
// FIFO or device does.
bool isRegularFile(const std::string &path)
{
    struct stat st
    {
    };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Looks at the entry itself, so a dangling link exists here although isDirectory and isRegularFile
// both deny it.
bool pathExists(const std::string &path)
{
    struct stat st
    {
    };
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string JoinPath(const std::string &first, const std::string &second)
{
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    if (first.back() == '/')
        return first + second;
    return first + "/" + second;
}

unsigned writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return win32ErrorFromErrno(errno);
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

bool EnsureDirectory(const std::string &folder, unsigned *error)
{
    if (folder.empty()) {
        if (error)
            *error = 3;
        return false;
    }
    // The deepest folder is tried first, and parents are made only on ENOENT. With only /a
    // present, /a/b/c fails, the recursion makes /a/b, and the second mkdir below makes c.
    if (::mkdir(folder.c_str(), 0755) == 0 || (errno == EEXIST && isDirectory(folder)))
        return true;
    if (errno != ENOENT) {
        if (error)
            *error = errno == EEXIST ? kWin32AlreadyExists : win32ErrorFromErrno(errno);
        return false;
    }
    const std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        if (error)
            *error = 3;
        return false;
    }
    if (!EnsureDirectory(folder.substr(0, slash), error))
        return false;
    // EEXIST is normal here: another process may have made the folder meanwhile, or `folder` ended
    // in a slash and the recursion already made it.
    if (::mkdir(folder.c_str(), 0755) == 0 || (errno == EEXIST && isDirectory(folder)))
        return true;
    if (error)
        *error = win32ErrorFromErrno(errno);
    return false;
}

bool listDirectory(const std::string &folder, std::vector<DirEntry> &entries, unsigned *error)
{
    entries.clear();
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) {
        if (error)
            *error = win32ErrorFromErrno(errno);
        return false;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back({name, isDirectory(JoinPath(folder, name))});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return true;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor it is to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool namesInFolder(int folderFd, std::vector<std::string> &names)
{
    // closedir closes the descriptor handed to fdopendir, so a duplicate is given away and the
    // caller's `folderFd` stays open.
    const int listed = ::dup(folderFd);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    ::rewinddir(dir); // a listing of the same open folder before shares its position
    while (const dirent *entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

bool lockExclusive(int fd, std::uint32_t waitMs)
{
    const std::uint64_t deadline = tickMs() + waitMs;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        // Only a lock held elsewhere or a signal is worth another try; other errors end at once.
        // The deadline is checked after the attempt, so a wait of 0 still tries once.
        if ((errno != EWOULDBLOCK && errno != EINTR) || tickMs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

UniqueFd openFolderNoFollow(int parentFd, const std::string &name)
{
    // O_NOFOLLOW guards only the last part of a path, so a name with a slash could pass through a
    // link, and ".." would climb out of the parent.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return UniqueFd();
    }
    UniqueFd folder(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st
    {
    };
    // The system says "not a folder" of a link too; a link is told apart.
    if (!folder.valid() && errno == ENOTDIR &&
        ::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        errno = ELOOP;
    return folder;
}

UniqueFd openParentInside(const std::string &root, const std::string &path, std::string *name)
{
    std::string base = root;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // The slash after the root is checked so that /opt/apple/x is not taken as lying below
    // /opt/app. A path that ends right after that slash names nothing and is refused.
    if (base.empty() || path.size() <= base.size() + 1 || path.compare(0, base.size(), base) != 0 ||
        path[base.size()] != '/') {
        errno = EINVAL;
        return UniqueFd();
    }
    UniqueFd folder = openInstallationFolder(base);
    std::size_t start = base.size() + 1;
    // For root /opt/app and path /opt/app/bin/tool, `start` is 9, "bin" is opened, and "tool" is
    // left as the name. Each folder is opened relative to the previous one, which the assignment
    // closes only afterwards.
    for (std::size_t slash; folder.valid() && (slash = path.find('/', start)) != std::string::npos;
         start = slash + 1)
        folder = openFolderNoFollow(folder.get(), path.substr(start, slash - start));
    if (!folder.valid())
        return folder;
    *name = path.substr(start);
    if (name->empty() || *name == "." || *name == "..") {
        errno = EINVAL;
        return UniqueFd();
    }
    return folder;
}

UniqueFd openFolderWithoutLinks(const std::string &path)
{
    if (path.empty() || path.front() != '/') {
        errno = EINVAL;
        return UniqueFd();
    }
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::size_t start = 1;
    while (folder.valid() && start < path.size()) {
        // Without a further slash, find gives npos, and min turns that into the path's end. Empty
        // parts are skipped, so /opt//app opens opt, then app.
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            folder = openFolderNoFollow(folder.get(), path.substr(start, slash - start));
        start = slash + 1;
    }
    return folder;
}

namespace {

std::string g_pinnedPath;
int g_pinnedFd = -1;
int g_pinnedError = 0; // why the pin could not open its folder
bool g_pinned = false;

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

InstallationPin::InstallationPin(const std::string &path, bool withoutLinks)
{
    // `m_holds` stays false here, so the destructor of this inner pin leaves the outer one in
    // place.
    if (g_pinned)
        return;
    const std::string folder = withoutTrailingSlashes(path);
    hold(folder, withoutLinks ? openFolderWithoutLinks(folder)
                              : UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

InstallationPin::InstallationPin(const std::string &path, UniqueFd folder)
{
    if (!g_pinned)
        hold(withoutTrailingSlashes(path), std::move(folder));
}

void InstallationPin::hold(const std::string &path, UniqueFd folder)
{
    // A failed open is pinned as well: later steps then get the same error instead of trying the
    // path again and perhaps finding another folder there.
    g_pinnedError = folder.valid() ? 0 : errno;
    m_holds = true;
    g_pinnedPath = path;
    // The pin keeps its own duplicate, since `folder` closes its descriptor when this call
    // returns.
    g_pinnedFd = folder.valid() ? ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0) : -1;
    g_pinned = true;
}

InstallationPin::~InstallationPin()
{
    if (!m_holds)
        return;
    if (g_pinnedFd >= 0)
        ::close(g_pinnedFd);
    g_pinnedFd = -1;
    g_pinnedPath.clear();
    g_pinned = false;
}

bool isPinnedInstallation(const std::string &path)
{
    // Compares text, without resolving links or dots: /opt/app/ matches /opt/app, but /opt/./app
    // does not.
    return g_pinned && withoutTrailingSlashes(path) == g_pinnedPath;
}

UniqueFd openInstallationFolder(const std::string &path)
{
    if (isPinnedInstallation(path)) {
        if (g_pinnedFd < 0) {
            // The stored error is 0 when the folder opened but could not be duplicated; ENOENT
            // then stands in, so that the failure still carries a reason.
            errno = g_pinnedError != 0 ? g_pinnedError : ENOENT;
            return UniqueFd();
        }
        // The caller owns and closes this duplicate. It shares the read position with the pin's
        // descriptor, which is why namesInFolder rewinds.
        return UniqueFd(::fcntl(g_pinnedFd, F_DUPFD_CLOEXEC, 0));
    }
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::string canonicalPath(const std::string &path)
{
    char buffer[PATH_MAX];
    if (path.empty() || !::realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

std::string fileNameOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    // A path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string selfExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return {};
    // readlink adds no terminating zero, so the string is built from the returned length.
    return std::string(buffer, static_cast<std::size_t>(length));
}
