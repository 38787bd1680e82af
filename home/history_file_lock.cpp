#include "home/history_file_lock.h"

#include "platform/error_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long long> g_longestWaitMs{30000};
std::atomic<long long> g_longestHandOverMs{1000};

// Every wait of this process for the lock: each is woken when its lock is
// taken, and all of them at once when the process ends its waits.
std::mutex g_waits;
std::condition_variable g_waitsChanged;
bool g_waitsEnded = false; // guarded by g_waits

bool waits_ended()
{
    std::lock_guard<std::mutex> lock(g_waits);
    return g_waitsEnded;
}

// When this process last let the lock go (Clock's count): a process that
// comes back for the lock soon after lets those that waited meanwhile take
// it first.
std::atomic<Clock::rep> g_releasedAt{0};

// A process that waits for the lock says so by a shared record lock on the
// lock file's first byte (an open-file-description lock, which flock does
// not see), so that a process that has just let the lock go knows to leave
// it to them.
bool set_waiting(int fd, bool waiting)
{
    struct flock record
    {
    };
    record.l_type = waiting ? F_RDLCK : F_UNLCK;
    record.l_whence = SEEK_SET;
    record.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &record) == 0;
}

bool someone_waits(int fd)
{
    struct flock record
    {
    };
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    record.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &record) == 0 && record.l_type != F_UNLCK;
}

// Lets the processes that wait for the lock take it first: looks, every
// millisecond, until none waits any more (each has taken the lock in turn,
// or given up), at most until `until`, or until this process ends its
// waits. A waiter woken by the lock's release takes it within moments; the
// bound only keeps one that is stopped from holding everyone up.
void let_waiters_go_first(int fd, Clock::time_point until)
{
    while (someone_waits(fd) && Clock::now() < until && !waits_ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Larger than any note of ours (a path and a few numbers).
constexpr int kLongestNote = 8192;

// A wait for the lock, blocked in flock on a thread of its own so that the
// lock is taken the moment it is let go, while the caller waits no longer
// than its deadline, or than until the process ends its waits. A wait the
// caller gave up lets the lock go as soon as it gets it.
struct LockWait
{
    int fd = -1;
    bool finished = false;  // guarded by g_waits
    bool abandoned = false; // guarded by g_waits
    int error = 0;          // flock's, once finished
};

// Takes the flock on `fd` (given over to the wait) by the deadline: the
// descriptor holding it, or -1 with *error set (EWOULDBLOCK when the
// deadline passed first, ECANCELED when the process ended its waits).
int wait_for_lock(int fd, Clock::time_point deadline, int *error)
{
    auto wait = std::make_shared<LockWait>();
    wait->fd = fd;
    std::thread([wait] {
        int result;
        do
            result = ::flock(wait->fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        const int flockError = result == 0 ? 0 : errno;
        std::lock_guard<std::mutex> lock(g_waits);
        if (wait->abandoned) {
            ::close(wait->fd);
            return;
        }
        wait->error = flockError;
        wait->finished = true;
        g_waitsChanged.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(g_waits);
    if (!g_waitsChanged.wait_until(lock, deadline, [&] { return wait->finished || g_waitsEnded; }) ||
        !wait->finished) {
        wait->abandoned = true;
        *error = g_waitsEnded ? ECANCELED : EWOULDBLOCK;
        return -1;
    }
    if (wait->error != 0) {
        ::close(wait->fd);
        *error = wait->error;
        return -1;
    }
    return wait->fd;
}

// Why the file at the lock's name is not a lock file of ours alone (a
// regular file with no other name, this user's), or empty when it is. Only
// such a file is ever written: a second name of the history, or of any other
// file, would have that file cut to a note.
QString not_ours_alone(const struct stat &st, const QString &shown)
{
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 is not a regular file: %2")
            .arg(shown, KeyloomErrnoWords(S_ISDIR(st.st_mode)   ? EISDIR
                                          : S_ISLNK(st.st_mode) ? ELOOP
                                                                : EINVAL));
    if (st.st_nlink != 1)
        return QStringLiteral("%1 has other names (hard links), so it is not Keyloom's alone").arg(shown);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user of this computer").arg(shown);
    return QString();
}

// The program the process runs, as /proc tells it (one replaced since it
// started named as it was); empty when it cannot be told (the process
// gone, another user's).
QString program_of(qint64 process)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(QByteArray("/proc/" + QByteArray::number(process) + "/exe").constData(),
                                      target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return QString();
    target.resize(int(length));
    const QByteArray replaced(" (deleted)");
    if (target.endsWith(replaced))
        target.chop(replaced.size());
    return QFile::decodeName(target);
}

// Who holds the flock on the lock file (as fstat saw it): the process that
// took it, as /proc/locks tells it (its lines name the device and inode),
// and the program it runs. Unknown where no such line names a process
// whose program can be told.
HistoryFileLock::Holder holder_of(const struct stat &lockFile)
{
    using Holder = HistoryFileLock::Holder;
    Holder holder;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return holder;
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10954771 0 EOF"; a waiter's
    // line has "->" before FLOCK.
    const QByteArray file = QByteArray::number(major(lockFile.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(minor(lockFile.st_dev), 16).rightJustified(2, '0') + ':' +
                            QByteArray::number(qulonglong(lockFile.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[3] != "WRITE" || fields[5] != file)
            continue;
        const qint64 process = fields[4].toLongLong();
        const QString program = process > 0 ? program_of(process) : QString();
        if (program.isEmpty())
            return holder;
        holder.kind = program == program_of(::getpid()) ? Holder::Kind::Keyloom : Holder::Kind::OtherProgram;
        holder.program = program;
        holder.process = process;
        return holder;
    }
    return holder;
}

// One of three texts, by what held the lock.
QString by_holder(const HistoryFileLock::Holder &holder, const QString &keyloom, const QString &otherProgram,
                  const QString &unknown)
{
    switch (holder.kind) {
    case HistoryFileLock::Holder::Kind::Keyloom:
        return keyloom;
    case HistoryFileLock::Holder::Kind::OtherProgram:
        return otherProgram;
    case HistoryFileLock::Holder::Kind::Unknown:
        break;
    }
    return unknown;
}

} // namespace

QString HistoryFileLock::Holder::words() const
{
    return by_holder(*this, QStringLiteral("another copy of Keyloom"),
                     QStringLiteral("another program (%1)").arg(QDir::toNativeSeparators(program)),
                     QStringLiteral("another program or another copy of Keyloom"));
}

QString HistoryFileLock::Holder::usesTheHistoryInHindi() const
{
    return by_holder(
        *this, QStringLiteral("Keyloom की एक और कॉपी आपकी टाइपिंग हिस्ट्री का उपयोग कर रही है"),
        QStringLiteral("एक और प्रोग्राम (%1) आपकी टाइपिंग हिस्ट्री का उपयोग कर रहा है")
            .arg(QDir::toNativeSeparators(program)),
        QStringLiteral("कोई और प्रोग्राम या Keyloom की एक और कॉपी आपकी टाइपिंग हिस्ट्री का उपयोग कर रही है"));
}

QString HistoryFileLock::Holder::whatToClose() const
{
    return by_holder(*this, QStringLiteral("the other copy of Keyloom"), QStringLiteral("that program"),
                     QStringLiteral("the program that uses it"));
}

QString HistoryFileLock::Holder::whatToCloseInHindi() const
{
    return by_holder(*this, QStringLiteral("Keyloom की दूसरी कॉपी"), QStringLiteral("वह प्रोग्राम"),
                     QStringLiteral("उसका उपयोग करने वाला प्रोग्राम"));
}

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

void HistoryFileLock::setLongestHandOver(std::chrono::milliseconds handOver)
{
    g_longestHandOverMs = handOver.count();
}

void HistoryFileLock::endWaits()
{
    std::lock_guard<std::mutex> lock(g_waits);
    g_waitsEnded = true;
    g_waitsChanged.notify_all();
}

HistoryFileLock::HistoryFileLock(const QString &historyPath, Making making)
{
    const Clock::time_point deadline = Clock::now() + longestWait();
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
        m_failure = not_ours_alone(st, shown);
        return;
    }
    m_fd = ::open(name.constData(), O_RDWR | (making == Making::IfMissing ? O_CREAT : 0) | flags, 0600);
    int error = errno;
    m_writable = m_fd >= 0;
    if (m_fd < 0 && (error == EACCES || error == EPERM || error == EROFS)) {
        m_fd = ::open(name.constData(), O_RDONLY | flags); // flock needs no write access
        if (m_fd < 0 && errno != ENOENT) // else it could not be made: the first refusal says why
            error = errno;
    }
    if (m_fd < 0) {
        const bool refusedHere = error == EACCES || error == EPERM || error == EROFS;
        // A lock file we may not open in a folder we may write (another
        // user's) keeps nothing out: it blocks the history like anything
        // else in the lock's place.
        const bool blocking = refusedHere && ::lstat(name.constData(), &st) == 0 &&
                              ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(lockPath).absolutePath()),
                                          W_OK | X_OK, AT_EACCESS) == 0;
        m_state = error == ELOOP || blocking ? State::Refused
                  : refusedHere              ? State::NotPermitted
                                             : State::Failed;
        m_failure = error == ELOOP
                        ? QStringLiteral("%1 is a link, not a file of Keyloom's: %2")
                              .arg(shown, KeyloomErrnoWords(error))
                        : QStringLiteral("%1 could not be opened: %2").arg(shown, KeyloomErrnoWords(error));
        return;
    }
    // What was opened is judged (it may have been replaced since it was
    // looked at): a lock file of ours alone, or it blocks the history.
    const QString notOurs =
        ::fstat(m_fd, &st) != 0
            ? QStringLiteral("%1 could not be looked at: %2").arg(shown, KeyloomErrnoWords(errno))
            : not_ours_alone(st, shown);
    if (!notOurs.isEmpty()) {
        ::close(m_fd);
        m_fd = -1;
        m_state = State::Refused;
        m_failure = notOurs;
        return;
    }
    const struct stat lockFile = st;
    // One that has just had the lock leaves it to those that waited for it
    // meanwhile (one that comes to it anew joins them, below).
    const auto handOver = std::chrono::milliseconds(g_longestHandOverMs.load());
    if (Clock::now() < Clock::time_point(Clock::duration(g_releasedAt.load())) + handOver)
        let_waiters_go_first(m_fd, std::min(deadline, Clock::now() + handOver));
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Held;
        return;
    }
    error = errno;
    if (error == EWOULDBLOCK || error == EINTR) {
        // Said until the lock is taken, or the wait given up (its descriptor closed).
        set_waiting(m_fd, true);
        m_fd = wait_for_lock(m_fd, deadline, &error);
        if (m_fd >= 0) {
            set_waiting(m_fd, false);
            m_state = State::Held;
            return;
        }
        if (error == ECANCELED) {
            m_state = State::Busy;
            m_failure = QStringLiteral("Keyloom was closed while it waited for %1").arg(shown);
            return;
        }
        if (error == EWOULDBLOCK) {
            m_state = State::Busy;
            m_holder = holder_of(lockFile);
            // A figure and its unit on one line.
            const QString process =
                m_holder.process > 0 ? QStringLiteral(", process %1,").arg(m_holder.process) : QString();
            m_failure =
                QStringLiteral("%1 held %2 for %3\u00a0s: %4")
                    .arg(m_holder.words() + process, shown,
                         QString::number(longestWait().count() / 1000.0, 'g', 3), KeyloomErrnoWords(error));
            return;
        }
    } else {
        ::close(m_fd);
        m_fd = -1;
    }
    m_state = State::Failed;
    m_failure = QStringLiteral("%1 could not be locked: %2").arg(shown, KeyloomErrnoWords(error));
}

QByteArray HistoryFileLock::note() const
{
    if (m_state != State::Held)
        return QByteArray();
    QByteArray note(kLongestNote, Qt::Uninitialized);
    const ssize_t got = ::pread(m_fd, note.data(), size_t(note.size()), 0);
    note.resize(got > 0 ? int(got) : 0);
    return note;
}

void HistoryFileLock::leaveNote(const QByteArray &note)
{
    if (m_state != State::Held || !m_writable || note.size() > kLongestNote)
        return;
    // Still ours alone: a name given to it since must not be cut to the note.
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || !not_ours_alone(st, QString()).isEmpty())
        return;
    // Cut to nothing first: a note cut short by a failed write is no note.
    if (::ftruncate(m_fd, 0) == 0 && !note.isEmpty() &&
        ::pwrite(m_fd, note.constData(), size_t(note.size()), 0) != ssize_t(note.size()))
        (void)::ftruncate(m_fd, 0);
}

HistoryFileLock::~HistoryFileLock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // lets the flock go
    if (m_state == State::Held)
        g_releasedAt = Clock::now().time_since_epoch().count();
}
