#include "platform/file_system.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

KeyloomCreateFolderResult KeyloomCreateFolder(const std::string &path)
{
    if (::mkdir(path.c_str(), 0700) == 0)
        return KeyloomCreateFolderResult::Created;
    if (errno == EEXIST) {
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return KeyloomCreateFolderResult::AlreadyExists;
    }
    return KeyloomCreateFolderResult::Failed;
}

bool KeyloomPathIsNonFolder(const std::string &path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

// Erases the contents of the open folder dirFd (consumed), staying on device.
void erase_contents(int dirFd, dev_t device)
{
    DIR *dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st
        {
        };
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (st.st_dev != device)
                continue; // a mount point: never reach into another file system
            // Owner write and search bits so that a read-only folder can be emptied.
            ::fchmodat(dirFd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0);
            const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                erase_contents(child, device);
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            // Files, links (as links) and anything else: unlinking needs no
            // write bit on the entry itself on Linux.
            ::unlinkat(dirFd, name.c_str(), 0);
        }
    }
    ::closedir(dir);
}

} // namespace

void KeyloomEraseFolderTree(const std::string &path)
{
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    erase_contents(fd, st.st_dev);
    ::rmdir(path.c_str());
}
