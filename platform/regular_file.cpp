#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

KeyloomFileRead KeyloomReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    bytes->clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EIO ? KeyloomFileRead::Unreadable
                                                                 : KeyloomFileRead::Missing;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return KeyloomFileRead::Unreadable;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        return KeyloomFileRead::Unreadable;
    if (!S_ISREG(st.st_mode))
        return KeyloomFileRead::NotRegular;
    if (st.st_size > maxBytes)
        return KeyloomFileRead::TooLarge;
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
