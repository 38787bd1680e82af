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

// The pending names beside the history (not those moved aside:
// "<name>.corrupt.bak" is no longer one), in the folder's name order.
QStringList pending_names(const QString &historyPath, QDir *folder)
{
    *folder = QFileInfo(historyPath).absoluteDir();
    QStringList names = folder->entryList({pending_prefix(historyPath) + QLatin1Char('*')},
                                          QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name);
    const int prefix = pending_prefix(historyPath).size();
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [prefix](const QString &name) { return name.mid(prefix).contains(QLatin1Char('.')); }),
        names.end());
    return names;
}

} // namespace

QString keep_pending_row(const QString &historyPath, const TypingSessionRow &row, QString *keptAs,
                         int *errorNumber)
{
    int unused = 0;
    int &failed = errorNumber ? *errorNumber : unused;
    const QString folder = QFileInfo(historyPath).absolutePath();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = folder + QLatin1Char('/') + pending_prefix(historyPath) + id;
    // Hidden, and not a pending name: never taken for a pending result.
    const QString part =
        folder + QStringLiteral("/.") + pending_prefix(historyPath) + id + QStringLiteral(".part");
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

PendingBatch pending_batch(const QString &historyPath)
{
    QVector<PendingRow> found;
    QDir folder;
    for (const QString &name : pending_names(historyPath, &folder)) {
        PendingRow pending;
        pending.path = folder.filePath(name);
        struct stat st
        {
        };
        // A link at a pending name is never followed: nothing of ours is one.
        QByteArray bytes;
        const bool regular =
            ::lstat(QFile::encodeName(pending.path).constData(), &st) == 0 && S_ISREG(st.st_mode);
        const KeyloomFileRead read = regular ? KeyloomReadRegularFile(pending.path, kMostPendingBytes, &bytes)
                                             : KeyloomFileRead::NotRegular;
        if (read == KeyloomFileRead::Missing)
            continue; // added meanwhile by a call that held the lock before this one
        const bool whole = read == KeyloomFileRead::Read && decode(bytes, &pending.row);
        const QString impossible = whole ? TypingSessionStore::impossibleValue(pending.row) : QString();
        pending.readable = whole && impossible.isEmpty();
        if (!pending.readable)
            pending.failure = read == KeyloomFileRead::NotRegular   ? QStringLiteral("not a regular file")
                              : read == KeyloomFileRead::TooLarge   ? QStringLiteral("larger than a result")
                              : read == KeyloomFileRead::Unreadable ? QStringLiteral("could not be read")
                              : !whole                              ? QStringLiteral("not a whole result")
                                                                    : impossible;
        found << pending;
    }
    // Those that cannot be added first: they are only set aside.
    const auto order = [](const PendingRow &pending) {
        return pending.readable ? pending.row.takenAtUtc : std::numeric_limits<qint64>::min();
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const PendingRow &a, const PendingRow &b) { return order(a) < order(b); });
    PendingBatch batch;
    batch.beyond = std::max(0, found.size() - kMostPendingPerCall);
    found.resize(std::min(found.size(), kMostPendingPerCall));
    batch.files = found;
    return batch;
}

void remove_left_parts(const QString &historyPath)
{
    const QDir folder = QFileInfo(historyPath).absoluteDir();
    for (const QString &name :
         folder.entryList({QLatin1Char('.') + pending_prefix(historyPath) + QStringLiteral("*.part")},
                          QDir::Files | QDir::Hidden | QDir::System)) {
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

int pending_count(const QString &historyPath)
{
    QDir folder;
    return pending_names(historyPath, &folder).size();
}

} // namespace typing_history
