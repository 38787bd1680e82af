#include "platform/elevated_start.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <climits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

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
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof(buffer) - 1);
    return length > 0 ? QString::fromLocal8Bit(buffer, static_cast<int>(length)) : QString();
}

pid_t spawn(const QStringList &command, const QString &folder, int &error)
{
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
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folderText.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so that the program outlives the one that started it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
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

bool KeyloomStartUsesLauncher(const KeyloomElevatedStartRequest &request)
{
    if (request.elevation == KeyloomElevation::Automatic)
        return ::access(QFile::encodeName(request.writableFolder).constData(), W_OK) != 0;
    return request.elevation == KeyloomElevation::Launcher;
}

KeyloomElevatedStartResult KeyloomStartElevatedWin32(const KeyloomElevatedStartRequest &request)
{
    KeyloomElevatedStartResult result;
    const bool useLauncher = KeyloomStartUsesLauncher(request);
    result.elevated = useLauncher;

    int error = 0;
    const pid_t pid = spawn_request(request, useLauncher, error);
    if (pid < 0) {
        result.error = errorFromErrno(error);
        return result;
    }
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
        running.remove(QStringLiteral(" (deleted)"));
        if (!program.isEmpty() && running == program) {
            result.started = true;
            return result;
        }
        if (waited.elapsed() > request.consentTimeoutMs) {
            result.error = kKeyloomErrorTimeout;
            return result;
        }
        QThread::msleep(25);
    }
}

int KeyloomRunElevatedWin32(const KeyloomElevatedStartRequest &request)
{
    int error = 0;
    const pid_t pid = spawn_request(request, KeyloomStartUsesLauncher(request), error);
    if (pid < 0)
        return -1;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    default:
        return {};
    }
}
