#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

// Points every per-user folder (data, config, cache, runtime, home) into
// root before the application object exists, so that the profile files, the
// dashboard settings and the data-protection key of a test never touch the
// user's own. Qt reads these variables once, at first use.
inline void online_test_isolate_home(const QString &root)
{
    const QDir base(root);
    for (const char *name : {"home", "data", "config", "cache", "runtime", "state"})
        base.mkpath(QString::fromLatin1(name));
    qputenv("HOME", base.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_HOME", base.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", base.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", base.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", base.filePath(QStringLiteral("runtime")).toUtf8());
    qputenv("XDG_STATE_HOME", base.filePath(QStringLiteral("state")).toUtf8());
    QFile::setPermissions(base.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
