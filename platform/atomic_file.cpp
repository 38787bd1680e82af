#include "platform/atomic_file.h"

#include "platform/last_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool fail_with_errno()
{
    KeyloomSetLastErrorFromErrno(errno);
    return false;
}

// The rename is durable only once its folder is synced. Some file systems
// refuse fsync on a folder; the move itself has happened by then, so that
// is not a failure of the move.
void sync_parent_folder(const std::string &path)
{
    const size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string(".")
                               : cut == 0               ? "/"
                                                        : path.substr(0, cut);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

int KeyloomCreateFileForWriting(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
