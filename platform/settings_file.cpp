/*
 * Works out a user's INI path, moves aside what QSettings could not open safely there, and tests
 * whether its lock is obtainable.
 */
#include "platform/settings_file.h"

#include "platform/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

QString KeyloomUserSettingsFilePath(const QString &organisation, const QString &application)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           organisation + QLatin1Char('/') + application + QStringLiteral(".ini");
}

bool KeyloomPrepareSettingsFile(const QString &iniPath, qint64 maxBytes)
{
    bool moved = KeyloomMoveSpecialFileAside(iniPath + QStringLiteral(".lock"));
    if (KeyloomPathIsSpecialFile(iniPath) ||
        KeyloomProbeRegularFile(iniPath, maxBytes) == KeyloomFileRead::TooLarge)
        moved = KeyloomMoveFileAside(iniPath) || moved;
    return moved;
}

bool KeyloomSettingsLockCanBeTaken(const QString &iniPath, int waitMs)
{
    // QLockFile cannot create its file in a missing folder, so the folder comes first.
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    QLockFile lock(iniPath + QStringLiteral(".lock"));
    if (!lock.tryLock(waitMs))
        return false;
    lock.unlock();
    return true;
}
