#pragma once

// Small helpers shared by the installer tests: files, folder snapshots and stand-ins.

#include "installer/backup_restore.h"
#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/payload_copy.h"
#include "tests/support/test_files.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace installer_test {

using ::readFile;
using ::writeFile;

// The user running the test as the student of a run the in-process tests
// make of the installer's parts: not raised, whoever runs the tests (a test
// of a raised run says so).
inline InvokingUser runningUser()
{
    InvokingUser user = currentInvokingUser();
    user.raised = false;
    if (const char *home = std::getenv("HOME"); home && *home)
        user.home = home;
    return user;
}

// The in-process tests' setting: the fixed pauses shrink by `timeScale`, a
// hundredfold unless said (set before the first pause is measured), the
// invoking user is the one running the test, and the log is opened in
// `dataFolder`. Gives the log's path.
inline QString startInProcessRun(const QString &dataFolder, const char *timeScale = "0.01")
{
    qputenv("MENTRA_UPDATER_TIME_SCALE", timeScale);
    qputenv("XDG_DATA_HOME", dataFolder.toUtf8());
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_UID");
    return QString::fromStdString(openInstallerLog(runningUser()));
}

// A temporary folder for runs with raised rights, which the installer makes
// only in a layout no one but root may change: as root it lies right under
// "/" (never under /tmp, which anyone may write), 0755, readable by the
// student; otherwise in the usual temporary folder.
class RootOnlyTemporaryDir : public QTemporaryDir
{
public:
    RootOnlyTemporaryDir()
        : QTemporaryDir(::geteuid() == 0
                            ? QStringLiteral("/keyloom-installer-test-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/keyloom-installer-test-XXXXXX"))
    {
        ::chmod(QFile::encodeName(path()).constData(), 0755);
    }
};

// Every entry under `root` with its kind, permissions and content, for
// byte-for-byte comparisons. A FIFO, socket or device is never opened.
inline QMap<QString, QByteArray> snapshotTree(const QString &root)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = QDir(root).relativeFilePath(path);
        const QByteArray mode = QByteArray::number(static_cast<int>(info.permissions()), 16);
        struct stat st
        {
        };
        const bool special = ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
                             !S_ISREG(st.st_mode);
        tree.insert(key, info.isDir() ? "dir " + mode
                         : special    ? "special " + mode
                                      : "file " + mode + " " + readFile(path));
    }
    return tree;
}

// A copy of the program `source` that anyone may run; `marker` bytes appended make copies tell apart.
inline bool copyStandinFrom(const QString &source, const QString &destination, const QByteArray &marker = {})
{
    QByteArray bytes = readFile(source);
    if (bytes.isEmpty())
        return false;
    bytes += marker;
    if (!writeFile(destination, bytes))
        return false;
    return QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
}

// A copy of the stand-in program.
inline bool copyStandin(const QString &destination, const QByteArray &marker = {})
{
    return copyStandinFrom(QStringLiteral(INSTALLER_STANDIN_BINARY), destination, marker);
}

// The environment that keeps a started stand-in running, as the program
// would, until it is killed.
inline QProcessEnvironment runningStandinEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STANDIN_SLEEP_MS"), QStringLiteral("600000"));
    return env;
}

// Runs `body` in a child process and gives its exit status, or -1 when it
// had not ended after `timeoutMs` (it hung; it is killed).
inline int exitOfChild(const std::function<int()> &body, int timeoutMs = 60000)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -2;
    if (child == 0)
        ::_exit(body());
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (timer.elapsed() > timeoutMs) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        QThread::msleep(20);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// Puts a special file of `kind` ("fifo", "socket" or "device", a character
// device like /dev/zero) at `path`; false when it cannot be made here.
inline bool makeSpecialFile(const QString &kind, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QFile::remove(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QLatin1String("device"))
        return ::mknod(name.constData(), S_IFCHR | 0644, makedev(1, 5)) == 0; // as /dev/zero
    if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= int(sizeof(address.sun_path)))
            return false;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd); // the socket file stays
        return bound;
    }
    return false;
}

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// An installation and an update of it that between them change every kind
// of entry: the program and a file replaced, a file added in new folders, a
// folder replaced by a file, a file in a kept folder replaced, and a file
// the update does not name.
inline bool writeUpdateFixture(const QString &installation, const QString &payload)
{
    const QString program = installation + QStringLiteral("/Keyloom");
    return writeFile(program, "old program") &&
           QFile::setPermissions(program,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther) &&
           writeFile(installation + QStringLiteral("/a.txt"), "old a") &&
           writeFile(installation + QStringLiteral("/sub/b.txt"), "old b") &&
           writeFile(installation + QStringLiteral("/plugins/a.so"), "old plugin") &&
           writeFile(installation + QStringLiteral("/keep.txt"), "not in the payload") &&
           writeFile(payload + QStringLiteral("/Keyloom"), "new program") &&
           writeFile(payload + QStringLiteral("/a.txt"), "new a") &&
           writeFile(payload + QStringLiteral("/newdir/deeper/c.txt"), "new c") &&
           writeFile(payload + QStringLiteral("/plugins"), "a file in the folder's place") &&
           writeFile(payload + QStringLiteral("/sub/b.txt"), "new b") &&
           writeFile(payload + QStringLiteral("/z.txt"), "new z");
}

// A killed run's private folder `folder` with its journal of `fields` (each
// ended by a NUL), as root's run leaves it: the folder 0700, the journal 0600.
inline bool writeJournal(const QString &folder, const QStringList &fields)
{
    QByteArray bytes;
    for (const QString &field : fields)
        bytes += QFile::encodeName(field) + '\0';
    const QString journal = folder + QStringLiteral("/journal");
    return writeFile(journal, bytes) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0 &&
           ::chmod(QFile::encodeName(journal).constData(), 0600) == 0;
}

// The part of an installer run that changes files, as the pipeline runs it:
// the copy, then its commit, or its rollback when it failed.
inline bool copyPhase(const QString &payload, const QString &installation)
{
    CopyJournal journal;
    if (CopyTreeOnce(payload.toStdString(), installation.toStdString(), journal).ok) {
        commitCopy(journal);
        return true;
    }
    rollbackCopy(journal);
    return false;
}

// copyPhase in a child process killed (SIGKILL) just before its file
// operation number `kill` (1 for the first); true when it died there.
inline bool killedCopyPhase(const QString &payload, const QString &installation, int kill)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int count = 0;
        setFileOperationHook([&](const std::string &, const std::string &) {
            if (++count == kill)
                ::raise(SIGKILL);
        });
        copyPhase(payload, installation);
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A file system mounted for a test, unmounted with its owner; `mounted` is
// false where this user may not mount.
struct TestMount
{
    TestMount(const QString &at, const char *type, const QString &source, unsigned long flags,
              const QByteArray &options = {})
        : path(at)
    {
        QDir().mkpath(at);
        mounted = ::mount(QFile::encodeName(source).constData(), QFile::encodeName(at).constData(), type,
                          flags, options.isEmpty() ? nullptr : options.constData()) == 0;
    }
    ~TestMount()
    {
        if (mounted)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;
    QString path;
    bool mounted = false;
};

// A user-space file system that answers nothing after its start: every
// lookup below `at` waits until `abort` (or the end of this object), then
// fails, as on a stalled network or user mount. `mounted` is false where
// this system offers no such file system to this user.
class StalledMount
{
public:
    explicit StalledMount(const QString &at) : m_path(at), m_buffer(1 << 20)
    {
        QDir().mkpath(at);
        m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return;
        const QByteArray options =
            "fd=" + QByteArray::number(m_fd) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
        mounted = ::mount("keyloom-stalled", QFile::encodeName(at).constData(), "fuse", MS_NOSUID | MS_NODEV,
                          options.constData()) == 0;
        mounted = mounted && answerStart();
    }
    ~StalledMount()
    {
        abort();
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    StalledMount(const StalledMount &) = delete;
    StalledMount &operator=(const StalledMount &) = delete;

    QString path() const { return m_path; }
    // True once a request (a lookup) waits for an answer that never comes.
    bool waitForRequest(int timeoutMs)
    {
        pollfd fd{m_fd, POLLIN, 0};
        return m_fd >= 0 && ::poll(&fd, 1, timeoutMs) == 1;
    }
    // Takes the next request (a lookup) and never answers it: its process
    // then waits for good, a fatal signal included, until `abort`.
    bool holdRequest(int timeoutMs)
    {
        return waitForRequest(timeoutMs) && ::read(m_fd, m_buffer.data(), m_buffer.size()) > 0;
    }
    // Ends the file system: every waiting request fails.
    void abort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool mounted = false;

private:
    // The start request is answered, so that later requests reach the device.
    bool answerStart()
    {
        if (!waitForRequest(10000))
            return false;
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got < ssize_t(sizeof(fuse_in_header) + sizeof(fuse_init_in)))
            return false;
        fuse_in_header in;
        std::memcpy(&in, m_buffer.data(), sizeof(in));
        fuse_init_in init;
        std::memcpy(&init, m_buffer.data() + sizeof(in), sizeof(init));
        if (in.opcode != FUSE_INIT)
            return false;
        struct
        {
            fuse_out_header header;
            fuse_init_out init;
        } reply{};
        reply.header.len = sizeof(reply);
        reply.header.unique = in.unique;
        reply.init.major = FUSE_KERNEL_VERSION;
        reply.init.minor = FUSE_KERNEL_MINOR_VERSION;
        reply.init.max_readahead = init.max_readahead;
        reply.init.max_write = 4096;
        reply.init.time_gran = 1;
        return ::write(m_fd, &reply, sizeof(reply)) == ssize_t(sizeof(reply));
    }

    QString m_path;
    std::vector<char> m_buffer;
    int m_fd = -1;
};

// A process of another user (`uid`, `gid`) that holds an flock on `path`,
// opened for reading as any user may, until this object ends.
class ForeignFlock
{
public:
    ForeignFlock(const QString &path, uid_t uid, gid_t gid)
    {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            const int fd = ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                                   ::setresuid(uid, uid, uid) == 0
                               ? ::open(name.constData(), O_RDONLY | O_CLOEXEC)
                               : -1;
            const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            [[maybe_unused]] const ssize_t put = ::write(ready[1], &held, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char held = 0;
        m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    ~ForeignFlock()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ForeignFlock(const ForeignFlock &) = delete;
    ForeignFlock &operator=(const ForeignFlock &) = delete;
    bool held() const { return m_held; }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

} // namespace installer_test
