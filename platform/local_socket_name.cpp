#include "platform/local_socket_name.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool fits_socket_address(const QString &path)
{
    return static_cast<std::size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

} // namespace

QString KeyloomLocalSocketName(const QString &socketPath)
{
    if (fits_socket_address(socketPath))
        return socketPath;
    const QFileInfo info(socketPath);
    const QString folder = info.absolutePath();
    // One descriptor per folder, kept until the process ends: the server's
    // name must lead to its socket for as long as the server lives.
    static QMutex lock;
    static QHash<QString, int> heldFolders;
    QMutexLocker locker(&lock);
    int fd = heldFolders.value(folder, -1);
    if (fd < 0) {
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return socketPath;
        heldFolders.insert(folder, fd);
    }
    const QString shortName = QStringLiteral("/proc/self/fd/%1/%2").arg(fd).arg(info.fileName());
    return fits_socket_address(shortName) ? shortName : socketPath;
}
