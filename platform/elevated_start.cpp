/*
 * Starts a program directly or with a launcher put in front of its command line, and reports
 * failures as Windows error numbers. Both entry points settle the route with
 * KeyloomStartUsesLauncher and, for the launcher, check owners and modes before anything is
 * spawned. They then share spawn_request; where they wait, they poll the child without blocking,
 * one until the launcher's process has turned into the program, the other until the child ends. No
 * state is kept between calls.
 */
#include "platform/elevated_start.h"

#include "platform/error_words.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Any errno without a case keeps its number under bit 29: EIO (5) becomes 0x20000005 and cannot be
// mistaken for 5, access denied.
std::uint32_t errorFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return 2;
    case EACCES:
    case EPERM:
        return 5;
    case ENOMEM:
        return 8;
    default:
        return 0x20000000u | static_cast<std::uint32_t>(err);
    }
}

QString executableOf(pid_t pid)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    // readlink writes no terminating zero, so the returned length bounds the text. A failed read
    // gives an empty string, which the polling loop takes as "not the program yet".
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof(buffer) - 1);
    return length > 0 ? QString::fromLocal8Bit(buffer, static_cast<int>(length)) : QString();
}

pid_t spawn(const QStringList &command, const QString &folder, int &error)
{
    // argv will point into these arrays, so they are all filled before the first pointer is taken
    // and must live until posix_spawn returns.
    std::vector<QByteArray> text;
    for (const QString &part : command)
        text.push_back(part.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &part : text)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    const QByteArray folderText = folder.toLocal8Bit();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The change of folder happens in the child alone; with an empty folder the child inherits
    // this process's own.
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folderText.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so that the program outlives the one that started it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno, and does not search PATH.
    error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Why `path` (of the file type `type`) is not the administrator's alone; empty when it is.
QString notTheAdministrators(const QString &path, mode_t type)
{
    struct stat st
    {
    };
    // lstat examines the entry itself; stat would follow a link and the next test could never see
    // one.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1 cannot be examined (%2)").arg(path, KeyloomErrnoWords(errno));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("%1 is a link").arg(path);
    if ((st.st_mode & S_IFMT) != type)
        return (type == S_IFDIR ? QStringLiteral("%1 is not a folder")
                                : QStringLiteral("%1 is not a regular file"))
            .arg(path);
    if (st.st_uid != 0)
        return QStringLiteral("%1 belongs to user %2, not to root").arg(path).arg(st.st_uid);
    // Mode 0775 fails here on its group bit, 0755 passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("%1 may be written by other users").arg(path);
    return {};
}

// The same for `folder` and each folder above it. Each step up is one name
// less: a path with "." or ".." in it is refused rather than resolved.
QString folderChainRefusal(QString folder)
{
    // "/opt/app/" becomes "/opt/app", which cleanPath leaves unchanged; "/" alone is kept.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (!QDir::isAbsolutePath(folder) || QDir::cleanPath(folder) != folder)
        return QStringLiteral("%1 is not a plain absolute path").arg(folder);
    // For "/opt/app" this examines "/opt/app", "/opt" and "/", ending at the first refusal. The
    // absolute path required above guarantees that the climb reaches "/".
    for (QString path = folder;; path = QFileInfo(path).path()) {
        const QString refusal = notTheAdministrators(path, S_IFDIR);
        if (!refusal.isEmpty() || path == QLatin1String("/"))
            return refusal;
    }
}

pid_t spawn_request(const KeyloomElevatedStartRequest &request, bool useLauncher, int &error)
{
    QStringList command;
    if (useLauncher)
        command << request.launcher;
    command << request.program << request.arguments;
    return spawn(command, request.workingFolder, error);
}

} // namespace

// Under Automatic any failure of the access check counts as not writable, so a folder that does
// not exist also selects the launcher.
bool KeyloomStartUsesLauncher(const KeyloomElevatedStartRequest &request)
{
    // Asked for this process's effective user, the one that would write.
    if (request.elevation == KeyloomElevation::Automatic)
        return ::faccessat(AT_FDCWD, QFile::encodeName(request.writableFolder).constData(), W_OK,
                           AT_EACCESS) != 0;
    return request.elevation == KeyloomElevation::Launcher;
}

QString KeyloomLauncherRefusal(const KeyloomElevatedStartRequest &request)
{
    QString refusal = notTheAdministrators(request.program, S_IFREG);
    if (refusal.isEmpty())
        refusal = folderChainRefusal(QFileInfo(request.program).path());
    // The program's folders are checked in any case; an empty writable folder adds nothing to
    // check.
    if (refusal.isEmpty() && !request.writableFolder.isEmpty())
        refusal = folderChainRefusal(request.writableFolder);
    return refusal;
}

KeyloomElevatedStartResult KeyloomStartElevatedWin32(const KeyloomElevatedStartRequest &request)
{
    KeyloomElevatedStartResult result;
    const bool useLauncher = KeyloomStartUsesLauncher(request);
    // Set before the checks, so a refused start is also reported as elevated.
    result.elevated = useLauncher;
    if (useLauncher) {
        result.refusal = KeyloomLauncherRefusal(request);
        if (!result.refusal.isEmpty()) {
            result.error = 5;
            return result;
        }
    }

    int error = 0;
    const pid_t pid = spawn_request(request, useLauncher, error);
    if (pid < 0) {
        result.error = errorFromErrno(error);
        return result;
    }
    // For a direct start a successful spawn is enough, and the child is not waited for.
    if (!useLauncher) {
        result.started = true;
        return result;
    }

    // The launcher asks for consent and then becomes the program; until then it may
    // end with its own codes for a dismissed or refused request.
    const QString program = QFileInfo(request.program).canonicalFilePath();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child runs. Its end is tested before /proc is read, so a
        // program that finished between two polls still counts as started.
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == kKeyloomLauncherDismissed)
                result.error = kKeyloomErrorCancelled;
            else if (WIFEXITED(status) && WEXITSTATUS(status) == kKeyloomLauncherNotAuthorised)
                result.error = 5;
            else
                result.started = true; // the program ran and has already finished
            return result;
        }
        QString running = executableOf(pid);
        // Linux adds this suffix when the running file has been unlinked, for example replaced by
        // an update.
        running.remove(QStringLiteral(" (deleted)"));
        // exec keeps the process id, so the same pid shows first the launcher and then the
        // program. The canonical path is empty for a missing file and must not match an unreadable
        // link.
        if (!program.isEmpty() && running == program) {
            result.started = true;
            return result;
        }
        // Running out of time ends only the waiting: the child is not killed.
        if (waited.elapsed() > request.consentTimeoutMs) {
            result.error = kKeyloomErrorTimeout;
            return result;
        }
        QThread::msleep(25);
    }
}

int KeyloomRunElevatedWin32(const KeyloomElevatedStartRequest &request)
{
    const bool useLauncher = KeyloomStartUsesLauncher(request);
    if (useLauncher && !KeyloomLauncherRefusal(request).isEmpty())
        return -1;
    int error = 0;
    const pid_t pid = spawn_request(request, useLauncher, error);
    if (pid < 0)
        return -1;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // An interrupted call is tried again after the pause; any other failure means there is no
        // child left to wait for.
        if (done < 0 && errno != EINTR)
            return -1;
        if (waited.elapsed() > request.consentTimeoutMs)
            return -1;
        QThread::msleep(10);
    }
}

QString KeyloomErrorMessageTextWin32(std::uint32_t code)
{
    switch (code) {
    case 2:
        return QStringLiteral("The system cannot find the file specified.");
    case 5:
        return QStringLiteral("Access is denied.");
    case 8:
        return QStringLiteral("Not enough memory resources are available to process this command.");
    case kKeyloomErrorCancelled:
        return QStringLiteral("The operation was canceled by the user.");
    case kKeyloomErrorTimeout:
        return QStringLiteral("This operation returned because the timeout period expired.");
    // Errno values marked by errorFromErrno end up here, without a text.
    default:
        return {};
    }
}
