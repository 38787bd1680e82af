#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The descriptor of what stands at the path, opened without waiting, and what
// it is; -1 with the answer when nothing could be opened.
int open_for_look(const QString &path, struct stat *st, KeyloomFileRead *failure)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *failure = errno == EACCES || errno == EPERM || errno == EIO ? KeyloomFileRead::Unreadable
                                                                     : KeyloomFileRead::Missing;
        return -1;
    }
    if (::fstat(fd, st) != 0) {
        ::close(fd);
        *failure = KeyloomFileRead::Unreadable;
        return -1;
    }
    return fd;
}

KeyloomFileRead judge(const struct stat &st, qint64 maxBytes)
{
    if (!S_ISREG(st.st_mode))
        return KeyloomFileRead::NotRegular;
    if (st.st_size > maxBytes)
        return KeyloomFileRead::TooLarge;
    return KeyloomFileRead::Read;
}

} // namespace

KeyloomFileRead KeyloomReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    bytes->clear();
    struct stat st
    {
    };
    KeyloomFileRead answer = KeyloomFileRead::Missing;
    const int fd = open_for_look(path, &st, &answer);
    if (fd < 0)
        return answer;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return KeyloomFileRead::Unreadable;
    }
    answer = judge(st, maxBytes);
    if (answer != KeyloomFileRead::Read)
        return answer;
    *bytes = file.read(maxBytes + 1);
    if (bytes->size() > maxBytes) {
        bytes->clear();
        return KeyloomFileRead::TooLarge;
    }
    if (file.error() != QFileDevice::NoError) {
        bytes->clear();
        return KeyloomFileRead::Unreadable;
    }
    return KeyloomFileRead::Read;
}

KeyloomFileRead KeyloomProbeRegularFile(const QString &path, qint64 maxBytes)
{
    struct stat st
    {
    };
    KeyloomFileRead answer = KeyloomFileRead::Missing;
    const int fd = open_for_look(path, &st, &answer);
    if (fd < 0)
        return answer;
    ::close(fd);
    return judge(st, maxBytes);
}

bool KeyloomPathIsSpecialFile(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

bool KeyloomMoveEntryAside(int folderFd, const std::string &name, std::string *asideName)
{
    constexpr int kBackupNames = 10;
    for (int round = 0; round <= kBackupNames; ++round) {
        // The last round comes back to the first name, to replace a file there.
        const bool replace = round == kBackupNames;
        const int number = replace ? 0 : round;
        const std::string backup = name + (number == 0 ? std::string(".corrupt.bak")
                                                       : ".corrupt." + std::to_string(number) + ".bak");
        struct stat st
        {
        };
        if (::fstatat(folderFd, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            // An empty folder holds nothing to keep; one that holds something is kept.
            if (S_ISDIR(st.st_mode) ? ::unlinkat(folderFd, backup.c_str(), AT_REMOVEDIR) != 0 : !replace)
                continue;
        } else if (errno != ENOENT) {
            continue;
        }
        // A plain rename, which never opens what it moves (a FIFO would wait).
        if (::renameat(folderFd, name.c_str(), folderFd, backup.c_str()) == 0) {
            if (asideName)
                *asideName = backup;
            return true;
        }
        // Taken meanwhile, or a folder and a file that cannot trade places: the next name.
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR && errno != ENOTDIR)
            return false;
    }
    return false;
}

bool KeyloomMoveFileAside(const QString &path, QString *aside)
{
    const QFileInfo info(path);
    const int folder =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    std::string backup;
    const bool moved =
        KeyloomMoveEntryAside(folder, QFile::encodeName(info.fileName()).toStdString(), &backup);
    ::close(folder);
    if (moved && aside)
        *aside = path.chopped(info.fileName().size()) + QFile::decodeName(backup.c_str());
    return moved;
}

bool KeyloomMoveSpecialFileAside(const QString &path)
{
    return KeyloomPathIsSpecialFile(path) && KeyloomMoveFileAside(path);
}

int KeyloomOpenRegularForAppend(const char *path)
{
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}
