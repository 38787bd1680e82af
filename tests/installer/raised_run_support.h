#pragma once

// What the tests of raised runs of the built MentraUpdater share: the
// environment pkexec gives it, and a home folder and account database of a
// test's own for the student, where a raised run hands its log.
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <pwd.h>
#include <unistd.h>

namespace installer_test {

// The environment pkexec starts the installer in for `student`: no more than
// PKEXEC_UID naming them.
inline QProcessEnvironment raisedFor(const passwd *student)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PKEXEC_UID"), QString::number(student->pw_uid));
    return env;
}

// A home folder of the user `uid`'s own in `root` (root/home), and an
// account database naming it, written to root/passwd: a raised run started
// withAccounts(root, ...) for that user hands its log there. Empty when
// either cannot be made.
inline QString homeInAccounts(const QString &root, uid_t uid, gid_t gid)
{
    const QString home = root + QStringLiteral("/home");
    if (!QDir().mkpath(home) || ::chown(QFile::encodeName(home).constData(), uid, gid) != 0)
        return {};
    QByteArray out;
    for (const QByteArray &line : readFile(QStringLiteral("/etc/passwd")).split('\n')) {
        QList<QByteArray> fields = line.split(':');
        if (fields.size() == 7 && fields[2] == QByteArray::number(uid))
            fields[5] = QFile::encodeName(home);
        if (!line.isEmpty())
            out += fields.join(':') + '\n';
    }
    return writeFile(root + QStringLiteral("/passwd"), out) ? home : QString();
}

// The arguments of `unshare` that run `installer` with `arguments` in a
// mount namespace of its own, with the account database of homeInAccounts
// in `root` bound in.
inline QStringList withAccounts(const QString &root, const QString &installer, const QStringList &arguments)
{
    const QString bindAndRun = QStringLiteral("mount --bind \"$0\" /etc/passwd && exec \"$@\"");
    return QStringList{QStringLiteral("--mount"),
                       QStringLiteral("--propagation=private"),
                       QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       bindAndRun,
                       root + QStringLiteral("/passwd"),
                       installer} +
           arguments;
}

} // namespace installer_test
