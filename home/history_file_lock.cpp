#include "home/history_file_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<long long> g_longestWaitMs{30000};

// How often a held lock is tried again: short against the wait, long
// against a call of the store (a few milliseconds).
constexpr long long kRetryMs = 20;

QString system_words(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString HistoryFileLock::lockPathFor(const QString &historyPath)
{
    return historyPath + QStringLiteral(".lock");
}

void HistoryFileLock::setLongestWait(std::chrono::milliseconds wait)
{
    g_longestWaitMs = wait.count();
}

std::chrono::milliseconds HistoryFileLock::longestWait()
{
    return std::chrono::milliseconds(g_longestWaitMs.load());
}

HistoryFileLock::HistoryFileLock(const QString &historyPath)
{
    const QString lockPath = lockPathFor(historyPath);
    const QString shown = QFileInfo(lockPath).fileName();
    const QByteArray name = QFile::encodeName(lockPath);
    // Never through a link, never waiting on a FIFO, never a terminal of ours.
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // Looked at before it is opened: a device or FIFO is never opened at all.
    struct stat st
    {
    };
    if (::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        m_state = State::Refused;
        m_failure = QStringLiteral("%1 is not a regular file: %2")
                        .arg(shown, system_words(S_ISDIR(st.st_mode)   ? EISDIR
                                                 : S_ISLNK(st.st_mode) ? ELOOP
                                                                       : EINVAL));
        return;
    }
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0600);
    int error = errno;
    if (m_fd < 0 && (error == EACCES || error == EPERM || error == EROFS)) {
        m_fd = ::open(name.constData(), O_RDONLY | flags); // flock needs no write access
        if (m_fd < 0 && errno != ENOENT) // else it could not be made: the first refusal says why
            error = errno;
    }
    if (m_fd < 0) {
        m_state = error == ELOOP                                          ? State::Refused
                  : (error == EACCES || error == EPERM || error == EROFS) ? State::NotPermitted
                                                                          : State::Failed;
        m_failure =
            error == ELOOP
                ? QStringLiteral("%1 is a link, not a file of Keyloom's: %2").arg(shown, system_words(error))
                : QStringLiteral("%1 could not be opened: %2").arg(shown, system_words(error));
        return;
    }
    // What was opened is what was looked at (it may have been replaced meanwhile).
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(m_fd);
        m_fd = -1;
        m_state = State::Refused;
        m_failure = QStringLiteral("%1 is not a regular file: %2").arg(shown, system_words(error));
        return;
    }
    const long long waitMs = g_longestWaitMs.load();
    for (long long waited = 0;; waited += kRetryMs) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Held;
            return;
        }
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            m_state = State::Failed;
            m_failure = QStringLiteral("%1 could not be locked: %2").arg(shown, system_words(error));
            break;
        }
        if (waited >= waitMs) {
            m_state = State::Busy;
            m_failure = QStringLiteral("another copy of Keyloom held %1 for %2 s: %3")
                            .arg(shown)
                            .arg(waitMs / 1000.0, 0, 'g', 3)
                            .arg(system_words(error));
            break;
        }
        QThread::msleep(kRetryMs);
    }
    ::close(m_fd);
    m_fd = -1;
}

HistoryFileLock::~HistoryFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the flock go
}
