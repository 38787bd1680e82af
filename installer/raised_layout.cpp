/*
 * Turns the path a run was started by into an absolute one and walks it from "/" down, one
 * descriptor at a time, stopping at the first entry that other users could change. startedPath
 * supplies the path; openRaisedInstallation splits it, opens each folder relative to the one
 * before, and passes every opened entry to notRoots. An empty refusal string means "go on"
 * throughout, so the first non-empty one ends the walk and becomes the result.
 */
#include "installer/raised_layout.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Why `path`, whose entry is `st` (a link as a link) and should be of the
// file type `type`, is not root's alone; empty when it is.
std::string notRoots(const struct stat &st, const std::string &path, mode_t type)
{
    // Tested before the file type, so that a link is reported as a link and not as a wrong type.
    if (S_ISLNK(st.st_mode))
        return path + " is a link";
    if ((st.st_mode & S_IFMT) != type)
        return path + (type == S_IFDIR ? " is not a folder" : " is not a regular file");
    if (st.st_uid != 0)
        return path + " belongs to " + userNameOf(st.st_uid) + ", not to root";
    // Mode 0755 passes; 0775 and 1777 are refused, as the sticky bit makes no exception.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path + " may be written by other users";
    return {};
}

std::string cannotBeExamined(const std::string &path, int error)
{
    return path + " cannot be examined (" + std::strerror(error) + ")";
}

// The same for the open file `fd`.
std::string notRoots(int fd, const std::string &path, mode_t type)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return cannotBeExamined(path, errno);
    return notRoots(st, path, type);
}

// Why the entry `name` of the open folder `folderFd` could not be opened as
// a folder without following a link.
std::string whyNotOpened(int folderFd, const std::string &name, const std::string &path, int error)
{
    // Looks at the entry again only to word the refusal; if nothing is wrong with it by then, the
    // error of the failed open is reported.
    struct stat st
    {
    };
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return cannotBeExamined(path, errno);
    const std::string refusal = notRoots(st, path, S_IFDIR);
    return refusal.empty() ? cannotBeExamined(path, error) : refusal;
}

// Works on the text alone, without the disk: "/opt/./a/../b/" gives "opt", "b", and ".." at the
// top is dropped.
std::vector<std::string> partsOf(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string> &parts, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += "/" + parts[i];
    return path.empty() ? std::string("/") : path;
}

} // namespace

std::string startedPath(const char *argv0)
{
    const std::string given = argv0 ? argv0 : "";
    if (given.find('/') == std::string::npos)
        return selfExecutablePath();
    std::string path = given;
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof(cwd)))
            return selfExecutablePath();
        path = JoinPath(cwd, path);
    }
    const std::vector<std::string> parts = partsOf(path);
    return joined(parts, parts.size());
}

RaisedInstallation openRaisedInstallation(const std::string &installer, const struct stat &running)
{
    RaisedInstallation result;
    const std::vector<std::string> parts = partsOf(installer);
    // Past this check there is at least one part, which parts.size() - 1 and parts.back() below
    // rely on.
    if (installer.empty() || installer.front() != '/' || parts.empty()) {
        result.refusal = "the installer's own file cannot be told";
        return result;
    }
    result.folder = joined(parts, parts.size() - 1);
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        result.refusal = cannotBeExamined("/", errno);
        return result;
    }
    result.refusal = notRoots(folder.get(), "/", S_IFDIR);
    // The last part is the file, so the loop leaves it out: for "/opt/app/setup" it opens "opt"
    // and "app".
    for (std::size_t i = 0; result.refusal.empty() && i + 1 < parts.size(); ++i) {
        const std::string path = joined(parts, i + 1);
        UniqueFd inner = openFolderNoFollow(folder.get(), parts[i]);
        if (!inner.valid()) {
            result.refusal = whyNotOpened(folder.get(), parts[i], path, errno);
            break;
        }
        // The parent is replaced only once the child has been opened relative to it.
        folder = std::move(inner);
        result.refusal = notRoots(folder.get(), path, S_IFDIR);
    }
    if (!result.refusal.empty())
        return result;
    // The file itself, a link as a link: opened for its identity only.
    const UniqueFd file(::openat(folder.get(), parts.back().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st
    {
    };
    if (!file.valid() || ::fstat(file.get(), &st) != 0) {
        result.refusal = cannotBeExamined(installer, errno);
        return result;
    }
    result.refusal = notRoots(st, installer, S_IFREG);
    // Device and inode together identify a file, so another file put at the same path is refused.
    if (result.refusal.empty() && (st.st_dev != running.st_dev || st.st_ino != running.st_ino))
        result.refusal = installer + " is not the installer that runs";
    if (result.refusal.empty())
        result.pinned = std::move(folder);
    return result;
}
