#include "home/pending_history_results.h"

#include "home/typing_history_look.h"

#include "platform/atomic_file.h"
#include "platform/error_words.h"
#include "platform/regular_file.h"
#include "platform/write_all.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace typing_history {

namespace {

// What marks a file as one pending result of ours, and its version.
const char kKind[] = "keyloom-pending-history-result";
const int kVersion = 1;
// Far above one row's few hundred bytes.
constexpr qint64 kMostPendingBytes = 64 * 1024;

QString pending_prefix(const QString &historyPath)
{
    return QFileInfo(historyPath).fileName() + QStringLiteral(".pending-");
}

// The time a kept result's name carries: its second, counted from the first
// the history stores, in a fixed number of digits, so that the names'
// order is the results' (every second a kept result can have fits).
constexpr int kTimeDigits = 12;

QString time_in_name(qint64 takenAt)
{
    return QStringLiteral("%1").arg(takenAt - kFirstStorableSecond, kTimeDigits, 10, QLatin1Char('0'));
}

// The time the rest of a pending name (after the prefix) carries; false when
// it carries none.
bool time_of_name(QStringView rest, qint64 *takenAt)
{
    if (rest.size() <= kTimeDigits || rest.at(kTimeDigits) != QLatin1Char('-'))
        return false;
    qint64 counted = 0;
    for (int i = 0; i < kTimeDigits; ++i) {
        const ushort digit = rest.at(i).unicode();
        if (digit < '0' || digit > '9')
            return false;
        counted = counted * 10 + (digit - '0');
    }
    *takenAt = kFirstStorableSecond + counted;
    return true;
}

QByteArray encode(const TypingSessionRow &row)
{
    QJsonObject object;
    object.insert(QStringLiteral("kind"), QLatin1String(kKind));
    object.insert(QStringLiteral("version"), kVersion);
    object.insert(QStringLiteral("taken_at_utc"), double(row.takenAtUtc));
    object.insert(QStringLiteral("taken_date_utc"), row.takenDateUtc.toString(Qt::ISODate));
    object.insert(QStringLiteral("duration_sec"), row.durationSec);
    object.insert(QStringLiteral("net_wpm"), row.netWpm);
    object.insert(QStringLiteral("accuracy_pct"), row.accuracyPct);
    object.insert(QStringLiteral("language"), row.language);
    object.insert(QStringLiteral("mode"), row.mode);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The row a pending file holds; false when it holds no whole row of ours.
bool decode(const QByteArray &bytes, TypingSessionRow *row)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    const auto number = [&](const char *key, double *value) {
        const QJsonValue found = object.value(QLatin1String(key));
        *value = found.toDouble();
        return found.isDouble() && std::isfinite(*value);
    };
    const auto text = [&](const char *key, QString *value) {
        const QJsonValue found = object.value(QLatin1String(key));
        *value = found.toString();
        return found.isString();
    };
    double takenAt = 0;
    QString date;
    if (object.value(QStringLiteral("kind")).toString() != QLatin1String(kKind) ||
        object.value(QStringLiteral("version")).toInt() != kVersion || !number("taken_at_utc", &takenAt) ||
        takenAt != std::floor(takenAt) || !text("taken_date_utc", &date) ||
        !number("duration_sec", &row->durationSec) || !number("net_wpm", &row->netWpm) ||
        !number("accuracy_pct", &row->accuracyPct) || !text("language", &row->language) ||
        !text("mode", &row->mode))
        return false;
    // Beyond any second the history stores, and past what converts: the row
    // keeps a second just out of bounds, which the bounds of a result refuse.
    takenAt = std::max(double(kFirstStorableSecond - 1), std::min(takenAt, double(kLastStorableSecond + 1)));
    row->takenAtUtc = qint64(takenAt);
    row->takenDateUtc = QDate::fromString(date, Qt::ISODate);
    return row->takenDateUtc.isValid();
}

// The pending names among the names in the history's folder (not those
// moved aside: "<name>.corrupt.bak" is no longer one).
QStringList pending_names(const QString &historyPath, const QStringList &names)
{
    const QString prefix = pending_prefix(historyPath);
    QStringList pending;
    for (const QString &name : names) {
        if (name.startsWith(prefix) && name.indexOf(QLatin1Char('.'), prefix.size()) < 0)
            pending << name;
    }
    return pending;
}

// Reads the pending file at pending->path into *pending; false when it is
// gone (added meanwhile by a call that held the lock before this one).
bool read_pending(PendingRow *pending)
{
    struct stat st
    {
    };
    // A link at a pending name is never followed: nothing of ours is one.
    if (::lstat(QFile::encodeName(pending->path).constData(), &st) != 0 && errno == ENOENT)
        return false;
    QByteArray bytes;
    count_kept_read();
    const KeyloomFileRead read = S_ISREG(st.st_mode)
                                     ? KeyloomReadRegularFile(pending->path, kMostPendingBytes, &bytes)
                                     : KeyloomFileRead::NotRegular;
    if (read == KeyloomFileRead::Missing)
        return false;
    const bool whole = read == KeyloomFileRead::Read && decode(bytes, &pending->row);
    const QString impossible = whole ? TypingSessionStore::impossibleValue(pending->row) : QString();
    pending->readable = whole && impossible.isEmpty();
    if (!pending->readable)
        pending->failure = read == KeyloomFileRead::NotRegular   ? QStringLiteral("not a regular file")
                           : read == KeyloomFileRead::TooLarge   ? QStringLiteral("larger than a result")
                           : read == KeyloomFileRead::Unreadable ? QStringLiteral("could not be read")
                           : !whole                              ? QStringLiteral("not a whole result")
                                                                 : impossible;
    return true;
}

} // namespace

QString keep_pending_row(const QString &historyPath, const TypingSessionRow &row, QString *keptAs,
                         int *errorNumber)
{
    int unused = 0;
    int &failed = errorNumber ? *errorNumber : unused;
    const QString folder = QFileInfo(historyPath).absolutePath();
    const QString name = pending_prefix(historyPath) + time_in_name(row.takenAtUtc) + QLatin1Char('-') +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = folder + QLatin1Char('/') + name;
    // Hidden, and not a pending name: never taken for a pending result.
    const QString part = folder + QStringLiteral("/.") + name + QStringLiteral(".part");
    const QByteArray partName = QFile::encodeName(part);
    const QByteArray bytes = encode(row);
    const int fd = ::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failed = errno;
        return QStringLiteral("%1 could not be made: %2").arg(part, KeyloomErrnoWords(failed));
    }
    // Locked while it is written: a part no one holds is one a killed run
    // left, which the next call removes (remove_left_parts). Where no lock
    // can be had, none of ours is removed either.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    int error = 0;
    errno = 0;
    if (!KeyloomWriteAll(fd, bytes.constData(), size_t(bytes.size())))
        error = errno != 0 ? errno : EIO; // a write that wrote nothing
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The rename is what makes the result pending, whole; the folder's entry
    // is forced to the disk with it.
    if (error == 0 &&
        !KeyloomMoveFileReplacing(partName.toStdString(), QFile::encodeName(path).toStdString()))
        error = errno;
    ::close(fd);
    if (error != 0) {
        ::unlink(partName.constData());
        failed = error;
        return QStringLiteral("%1 could not be written: %2").arg(path, KeyloomErrnoWords(error));
    }
    *keptAs = path;
    return QString();
}

PendingBatch pending_batch(const QString &historyPath, const QStringList &names)
{
    // Each pending file and where it stands in the order: by the time its
    // name carries, unread; or, for one whose name carries none, read.
    struct Candidate
    {
        QString name;
        qint64 order = 0;
        bool read = false;
        PendingRow pending; // once read
    };
    QVector<Candidate> candidates;
    const QDir folder = QFileInfo(historyPath).absoluteDir();
    const int prefix = pending_prefix(historyPath).size();
    for (const QString &name : pending_names(historyPath, names)) {
        Candidate candidate;
        candidate.name = name;
        if (!time_of_name(QStringView(name).mid(prefix), &candidate.order)) {
            candidate.pending.path = folder.filePath(name);
            if (!read_pending(&candidate.pending))
                continue;
            candidate.read = true;
            // Those that cannot be added first: they are only set aside.
            candidate.order = candidate.pending.readable ? candidate.pending.row.takenAtUtc
                                                         : std::numeric_limits<qint64>::min();
        }
        candidates << candidate;
    }
    // Only the batch is put in order (by time, then name): the rest wait.
    const auto before = [](const Candidate &a, const Candidate &b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    };
    PendingBatch batch;
    const int taken = std::min(candidates.size(), kMostPendingPerCall);
    batch.beyond = candidates.size() - taken;
    std::partial_sort(candidates.begin(), candidates.begin() + taken, candidates.end(), before);
    for (int i = 0; i < taken; ++i) {
        Candidate &candidate = candidates[i];
        if (!candidate.read) {
            candidate.pending.path = folder.filePath(candidate.name);
            if (!read_pending(&candidate.pending))
                continue;
        }
        batch.files << candidate.pending;
    }
    return batch;
}

void remove_left_parts(const QString &historyPath, const QStringList &names)
{
    const QDir folder = QFileInfo(historyPath).absoluteDir();
    const QString part = QLatin1Char('.') + pending_prefix(historyPath);
    for (const QString &name : names) {
        if (!name.startsWith(part) || !name.endsWith(QLatin1String(".part")))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        // Only a part of ours that no running copy still writes.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

int pending_count(const QString &historyPath, const QStringList &names)
{
    return pending_names(historyPath, names).size();
}

} // namespace typing_history
