#include "home/ota_update_staging.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kStagingPrefix[] = "update-";

// The folder exists, is no link, belongs to this user and only this user may enter it.
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Makes the base folder (0700) when missing; closes it when it is our own
// folder but open to others. Never touches a link or another user's folder.
void ensurePrivateBase(const QString &base)
{
    const QByteArray nativeBase = QFile::encodeName(base);
    struct stat info;
    if (::lstat(nativeBase.constData(), &info) != 0) {
        QDir().mkpath(QFileInfo(base).path());
        ::mkdir(nativeBase.constData(), 0700);
    } else if (S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) != 0) {
        // Our own folder left open by a loose umask: close it first.
        ::chmod(nativeBase.constData(), 0700);
    }
}

} // namespace

QString otaStagingBaseFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        return QString();
    return QDir::cleanPath(base) + QStringLiteral("/KeyloomOta");
}

std::unique_ptr<QTemporaryDir> makeOtaStagingRoot(QString *error)
{
    const QString base = otaStagingBaseFolder();
    if (base.isEmpty()) {
        *error = QStringLiteral("no runtime or cache folder is known");
        return nullptr;
    }
    ensurePrivateBase(base);
    if (!isPrivateFolder(base)) {
        *error = QStringLiteral("%1 is not a private folder of this user").arg(base);
        return nullptr;
    }
    auto staging = std::make_unique<QTemporaryDir>(base + QLatin1Char('/') + QLatin1String(kStagingPrefix) +
                                                   QStringLiteral("XXXXXX"));
    if (!staging->isValid() || !isPrivateFolder(staging->path())) {
        *error = QStringLiteral("cannot create a folder in %1").arg(base);
        return nullptr;
    }
    staging->setAutoRemove(false);
    return staging;
}

void removeStaleOtaStagingFolders()
{
    const QString base = otaStagingBaseFolder();
    if (base.isEmpty())
        return;
    ensurePrivateBase(base);
    if (!isPrivateFolder(base))
        return;
    const QStringList names =
        QDir(base).entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                             QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names)
        KeyloomEraseFolderTree(QFile::encodeName(base + QLatin1Char('/') + name).toStdString());
}
