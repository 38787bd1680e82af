#include "platform/atomic_file.h"

#include "platform/last_error.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail_with_errno()
{
    KeyloomSetLastErrorFromErrno(errno);
    return false;
}

std::string folder_of(const std::string &path)
{
    const size_t cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// The rename is durable only once its folder is synced. Some file systems
// refuse fsync on a folder; the move itself has happened by then, so that
// is not a failure of the move.
void sync_parent_folder(const std::string &path)
{
    const std::string folder = folder_of(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool deny_access()
{
    KeyloomSetLastError(kKeyloomErrorAccessDenied);
    return false;
}

} // namespace

bool KeyloomFolderChainIsTrusted(const std::string &folder)
{
    // The resolved path, so that a link on the way is judged by its target.
    char resolved[PATH_MAX];
    if (::realpath(folder.empty() ? "." : folder.c_str(), resolved) == nullptr)
        return fail_with_errno();
    std::string current = resolved;
    const uid_t self = ::geteuid();
    bool first = true;
    for (;;) {
        struct stat st
        {
        };
        if (::lstat(current.c_str(), &st) != 0)
            return fail_with_errno();
        if (!S_ISDIR(st.st_mode))
            return deny_access();
        if (st.st_uid != self && st.st_uid != 0)
            return deny_access();
        // Another user who may write here could rename or replace our entries;
        // a sticky folder lets them add entries of their own only.
        const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (othersWrite && (first || (st.st_mode & S_ISVTX) == 0))
            return deny_access();
        if (current == "/")
            return true;
        current = folder_of(current);
        first = false;
    }
}

int KeyloomCreateFreshFileForWriting(const std::string &path)
{
    if (!KeyloomFolderChainIsTrusted(folder_of(path)))
        return -1;
    // A name left by an interrupted call, or planted there: removed as it is
    // (a link as a link), never opened.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        fail_with_errno();
        return -1;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        fail_with_errno();
    return fd;
}

bool KeyloomWriteFile(int fd, const void *data, std::uint32_t size, std::uint32_t *written)
{
    *written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n >= 0) {
            *written = static_cast<std::uint32_t>(n);
            return true;
        }
        if (errno != EINTR)
            return fail_with_errno();
    }
}

bool KeyloomFlushFileBuffers(int fd)
{
    return ::fsync(fd) == 0 || fail_with_errno();
}

void KeyloomCloseFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool KeyloomMoveFileReplacing(const std::string &from, const std::string &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return fail_with_errno();
    sync_parent_folder(to);
    return true;
}

bool KeyloomDeleteFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0 || fail_with_errno();
}
