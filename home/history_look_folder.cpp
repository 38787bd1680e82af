#include "home/history_look_folder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrefix[] = ".typing_sessions-look-";

// Opens the folder `name` of the open folder `parentFd`, never through a link.
int open_folder(int parentFd, const char *name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes the regular files (and links, as links) directly in the open
// folder; true when nothing else was in it. An entry on another file system
// (a mount) is left.
bool remove_files_in(int folderFd)
{
    struct stat folder
    {
    };
    if (::fstat(folderFd, &folder) != 0)
        return false;
    const int listFd = ::dup(folderFd);
    DIR *list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    bool emptied = true;
    while (const dirent *entry = ::readdir(list)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat st
        {
        };
        const bool file = ::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                          (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_dev == folder.st_dev;
        if (!file || ::unlinkat(folderFd, entry->d_name, 0) != 0)
            emptied = false;
    }
    ::closedir(list);
    return emptied;
}

} // namespace

HistoryLookFolder::HistoryLookFolder(const QString &parent)
{
    // The lock is taken only once the folder is made, so a run clearing
    // left folders may take one first and remove it: then another is made.
    for (int attempt = 0; attempt < 10 && m_fd < 0; ++attempt) {
        QByteArray name = QFile::encodeName(parent) + '/' + kPrefix + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const int fd = open_folder(AT_FDCWD, name.constData());
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_fd = fd;
            m_path = QFile::decodeName(name);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    if (m_fd < 0 && m_error.isEmpty())
        m_error = QStringLiteral("the folder for the copy was taken away while it was made");
}

HistoryLookFolder::~HistoryLookFolder()
{
    if (m_fd < 0)
        return;
    if (remove_files_in(m_fd))
        ::rmdir(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

void HistoryLookFolder::removeLeftFolders(const QString &parent)
{
    const int parentFd = open_folder(AT_FDCWD, QFile::encodeName(parent).constData());
    if (parentFd < 0)
        return;
    const int listFd = ::dup(parentFd);
    DIR *list = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!list) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(parentFd);
        return;
    }
    while (const dirent *entry = ::readdir(list)) {
        if (std::strncmp(entry->d_name, kPrefix, sizeof kPrefix - 1) != 0)
            continue;
        const int fd = open_folder(parentFd, entry->d_name);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        // Held by a running copy, or another user's: not ours to remove.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            remove_files_in(fd))
            ::unlinkat(parentFd, entry->d_name, AT_REMOVEDIR);
        ::close(fd);
    }
    ::closedir(list);
    ::close(parentFd);
}
