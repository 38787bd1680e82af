#include "tests/support/private_home.h"

#include <QDir>

bool use_private_home(const QString &root)
{
    for (const char *name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString dir = QDir(root).filePath(QString::fromLatin1(name));
        if (!QDir().mkpath(dir))
            return false;
        qputenv(name, dir.toUtf8());
    }
    qunsetenv("KEYLOOM_PORTABLE");
    qputenv("KEYLOOM_INSTALLED", "1");
    return true;
}
