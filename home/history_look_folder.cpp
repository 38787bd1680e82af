#include "home/history_look_folder.h"

#include "platform/error_words.h"
#include "platform/file_system.h"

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

// Opens the folder at the path, never through a link in its place.
int open_folder(const char *path)
{
    return ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

HistoryLookFolder::HistoryLookFolder(const QString &parent)
{
    // The lock is taken only once the folder is made, so a run clearing
    // left folders may take one first and remove it: then another is made.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QByteArray name = QFile::encodeName(parent) + '/' + kPrefix + "XXXXXX";
        if (!::mkdtemp(name.data())) {
            m_error = KeyloomErrnoWords(errno);
            return;
        }
        const int fd = open_folder(name.constData());
        int locked = -1;
        while (fd >= 0 && (locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::lstat(name.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_path = QFile::decodeName(name);
            break;
        }
        if (fd >= 0)
            ::close(fd);
        ::rmdir(name.constData()); // still empty, when it is still there
    }
    if (m_fd < 0 && m_error.isEmpty())
        m_error = QStringLiteral("the folder for the copy was taken away while it was made");
}

HistoryLookFolder::~HistoryLookFolder()
{
    if (m_fd < 0)
        return;
    KeyloomEraseFolderTree(QFile::encodeName(m_path).toStdString());
    ::close(m_fd);
}

QStringList folder_names(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

void HistoryLookFolder::removeLeftFolders(const QString &parent, const QStringList &names)
{
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1String(kPrefix)))
            continue;
        // Anything but a folder fails to open as one.
        const QByteArray path = QFile::encodeName(parent + QLatin1Char('/') + name);
        const int fd = open_folder(path.constData());
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        // Held by a running copy, or another user's: not ours to remove.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            KeyloomEraseFolderTree(path.toStdString());
        ::close(fd);
    }
}
