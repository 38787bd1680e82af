#pragma once

// The history store's work done as the user nobody where the test runs as
// root (root may open anything and write any folder): the history's folders
// and files under `home`'s Keyloom/progress are handed to nobody for the
// span, all but the history itself when it is to stay root's (another
// user's file), and `path` (the history, a file beside it, or the progress
// folder) is given `mode` first. Run by anyone else, only the mode is given.
// Either way `path` gets its usual mode back at the end.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

class AsNobody
{
public:
    AsNobody(const QString &home, const QString &path, mode_t mode, bool historyStaysRoots = false)
        : m_home(home), m_path(path), m_usualMode(QFileInfo(path).isDir() ? 0700 : 0600)
    {
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
        if (::geteuid() != 0)
            return;
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0755) == 0);
        for (const QString &entry : entries()) {
            if (!(historyStaysRoots && entry == path))
                QVERIFY(::lchown(QFile::encodeName(entry).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        }
        QVERIFY(::setegid(nobody->pw_gid) == 0);
        QVERIFY(::seteuid(nobody->pw_uid) == 0);
        m_switched = true;
    }
    ~AsNobody()
    {
        if (m_switched) {
            (void)::seteuid(0);
            (void)::setegid(0);
            for (const QString &entry : entries())
                (void)::lchown(QFile::encodeName(entry).constData(), 0, 0);
            (void)::chmod(QFile::encodeName(m_home).constData(), 0700);
        }
        (void)::chmod(QFile::encodeName(m_path).constData(), m_usualMode);
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;

private:
    QStringList entries() const
    {
        QStringList all{m_home + "/Keyloom", m_home + "/Keyloom/progress"};
        QDirIterator it(m_home + "/Keyloom/progress", QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        return all;
    }

    QString m_home;
    QString m_path;
    mode_t m_usualMode;
    bool m_switched = false;
};
