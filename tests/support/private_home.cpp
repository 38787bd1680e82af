/*
 * Redirects the per-user folders by changing environment variables, which child processes started
 * later inherit as well.
 */
#include "tests/support/private_home.h"

#include <QDir>
#include <QFile>

bool use_private_home(const QString &root)
{
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR"}) {
        const QString dir = QDir(root).filePath(QString::fromLatin1(name));
        if (!QDir().mkpath(dir))
            return false;
        qputenv(name, QFile::encodeName(dir));
    }
    const QString runtime = QDir(root).filePath(QStringLiteral("XDG_RUNTIME_DIR"));
    // mkpath() leaves the mode to the umask, while a runtime folder must be open to its owner
    // alone (0700).
    if (!QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    qunsetenv("KEYLOOM_PORTABLE");
    qputenv("KEYLOOM_INSTALLED", "1");
    return true;
}
