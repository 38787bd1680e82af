#include "platform/file_system.h"

#include "platform/regular_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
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

// Opens the entry `name` of dirFd when it is a folder of this user (never a
// link), made private when it is open to others; -1 otherwise.
int open_own_folder(int dirFd, const char *name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() ||
        ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int KeyloomOpenPrivateFolder(const std::string &path, bool mayCreate, bool *renewed)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return -1;
    const std::string name = path.substr(slash + 1);
    const int parentFd =
        ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return -1;
    if (mayCreate)
        ::mkdirat(parentFd, name.c_str(), 0700);
    int fd = open_own_folder(parentFd, name.c_str());
    struct stat st
    {
    };
    // Only what is no folder of ours is set aside.
    if (fd < 0 && mayCreate && ::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !(S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) && KeyloomMoveEntryAside(parentFd, name)) {
        if (renewed)
            *renewed = true;
        ::mkdirat(parentFd, name.c_str(), 0700);
        fd = open_own_folder(parentFd, name.c_str());
    }
    ::close(parentFd);
    return fd;
}

namespace {

// The mount a descriptor lies on. A bind mount shares the device number of
// its source, so only the mount id tells that an entry is a mount point.
// statx knows it since Linux 5.8; name_to_handle_at reports it on older
// kernels for file systems that hand out handles. Shifted by one, so that 0
// stands for unknown.
std::uint64_t mount_id_of(int fd)
{
    struct statx stx
    {
    };
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) == 0 &&
        (stx.stx_mask & STATX_MNT_ID) != 0)
        return stx.stx_mnt_id + 1;
    struct
    {
        file_handle head;
        unsigned char bytes[MAX_HANDLE_SZ];
    } handle{};
    handle.head.handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (::name_to_handle_at(fd, "", &handle.head, &mountId, AT_EMPTY_PATH) == 0)
        return static_cast<std::uint64_t>(static_cast<unsigned>(mountId)) + 1;
    return 0;
}

// Opens a sub-folder of dirFd as the folder itself, never through a link,
// makes it searchable and writable for its owner through that descriptor,
// and answers a descriptor to list it; -1 when it is not a folder of the
// same mount or cannot be opened.
int open_child_folder(int dirFd, const char *name, std::uint64_t mountId)
{
    // O_PATH needs no permission on the folder, so a folder without read or
    // search bits is reached too, and the mode change below lands on exactly
    // this folder, never on what a link put in its place would name.
    const int pathFd = ::openat(dirFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0)
        return -1;
    struct stat st
    {
    };
    int child = -1;
    if (::fstat(pathFd, &st) == 0 && S_ISDIR(st.st_mode) && mount_id_of(pathFd) == mountId) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", pathFd);
        ::chmod(self, (st.st_mode & 07777) | S_IRWXU);
        child = ::openat(pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ::close(pathFd);
    return child;
}

// Erases the contents of the open folder dirFd (consumed), staying on its mount.
void erase_contents(int dirFd, std::uint64_t mountId)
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
            // A mount point (another file system or a bind mount) is left as it is.
            const int child = open_child_folder(dirFd, name.c_str(), mountId);
            if (child < 0)
                continue;
            erase_contents(child, mountId);
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            // Files, links (as links) and anything else: unlinking needs no
            // write bit on the entry itself on Linux. A file bind-mounted here
            // cannot be unlinked (EBUSY) and keeps its content.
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
    const std::uint64_t mountId = mount_id_of(fd);
    if (::fstat(fd, &st) != 0 || mountId == 0) {
        // Without the mount id no mount point inside could be told apart.
        ::close(fd);
        return;
    }
    ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    erase_contents(fd, mountId);
    ::rmdir(path.c_str());
}
