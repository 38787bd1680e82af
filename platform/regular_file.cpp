#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio> // renameat2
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

namespace {

// "<name>.corrupt.bak", then "<name>.corrupt.1.bak", "<name>.corrupt.2.bak", ...
std::string backup_name(const std::string &name, int number)
{
    return name + (number == 0 ? std::string(".corrupt.bak") : ".corrupt." + std::to_string(number) + ".bak");
}

// Renames `from` to `to` in the folder only while nothing stands at `to`;
// false with errno EEXIST when something does. What stands there is never
// replaced, even when it appears between a look and the move.
bool rename_without_replacing(int folderFd, const char *from, const char *to)
{
    if (::renameat2(folderFd, from, folderFd, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse to replace: a second hard link, which
    // is never made over an existing name, then the old name goes. A link is
    // linked as a link, and nothing is opened.
    struct stat st
    {
    };
    if (::fstatat(folderFd, from, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        if (::linkat(folderFd, from, folderFd, to, 0) != 0)
            return false;
        ::unlinkat(folderFd, from, 0);
        return true;
    }
    // A folder cannot be linked; a plain rename never replaces a file or a
    // folder that holds anything, so at worst an empty folder made at that
    // very moment would be lost.
    if (::fstatat(folderFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    if (::renameat(folderFd, from, folderFd, to) == 0)
        return true;
    // Something that cannot be replaced was made there meanwhile: taken.
    if (errno == ENOTEMPTY || errno == ENOTDIR || errno == EISDIR)
        errno = EEXIST;
    return false;
}

} // namespace

bool KeyloomMoveEntryAside(int folderFd, const std::string &name, std::string *asideName)
{
    for (int number = 0; number < kKeyloomBackupNames; ++number) {
        const std::string backup = backup_name(name, number);
        // A plain rename, which never opens what it moves (a FIFO would wait).
        if (rename_without_replacing(folderFd, name.c_str(), backup.c_str())) {
            if (asideName)
                *asideName = backup;
            return true;
        }
        // Taken (by anything, even an empty folder, which is kept too): the next name.
        if (errno != EEXIST)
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

bool KeyloomRenameWithoutReplacing(const QString &from, const QString &to)
{
    return rename_without_replacing(AT_FDCWD, QFile::encodeName(from).constData(),
                                    QFile::encodeName(to).constData());
}

bool KeyloomBackupNamesTaken(int folderFd, const std::string &name)
{
    for (int number = 0; number < kKeyloomBackupNames; ++number) {
        struct stat st
        {
        };
        if (::fstatat(folderFd, backup_name(name, number).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
    }
    return true;
}

QString KeyloomBackupNamesText()
{
    return QStringLiteral(
               "the names ending in \".corrupt.bak\" and \".corrupt.1.bak\" to \".corrupt.%1.bak\"")
        .arg(kKeyloomBackupNames - 1);
}

bool KeyloomBackupNamesTaken(const QString &path)
{
    const QFileInfo info(path);
    const int folder =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool taken = KeyloomBackupNamesTaken(folder, QFile::encodeName(info.fileName()).toStdString());
    ::close(folder);
    return taken;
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
