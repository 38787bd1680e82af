/*
 * Unpacks a ZIP held in memory into a folder and reports the outcome as signals. extract() resets
 * the flags and calls run(), which returns an empty string for success or the message to show;
 * refuse() also sets a flag, and that becomes the extra signal. run() reads the file once,
 * verifies those bytes if asked, adds up the claimed sizes in one pass and writes in a second. The
 * signature and limits are read without a lock, so they must be set before extract() starts. A
 * failure midway leaves the entries already written in place.
 */
#include "home/ota_zip_extract_worker.h"

#include "home/update_signature.h"
#include "platform/error_words.h"
#include "platform/write_all.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Returned as an ordinary error text, so a canceled run ends in finished(false, …) without
// refused().
const QString kCanceled = QStringLiteral("Update extraction canceled.");
constexpr int kStreamChunk = 64 * 1024;

using ZipArchive = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using ZipFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The error libzip last stored on the archive itself. Once an entry is open, its read errors are
// kept on the entry instead, which is why the read loop asks zip_file_strerror.
QString archiveError(zip_t *archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// Compares whole path parts, so "a/../b" fails while "notes..txt" passes.
bool isSafeRelativeZipPath(const QString &slashed)
{
    const QStringList parts = slashed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !parts.contains(QStringLiteral(".."));
}

// The entry-name rules, applied to the name with backslashes as '/'.
bool isSafeEntryName(const QString &slashed)
{
    // The colon rule also turns away drive names such as "C:/x". Backslashes must already be
    // converted: "..\x" is a single harmless-looking part until it becomes "../x".
    return !slashed.isEmpty() && !slashed.startsWith(QLatin1Char('/')) &&
           !slashed.contains(QLatin1Char(':')) && isSafeRelativeZipPath(slashed);
}

// The Unix file type stored with the entry; 0 when the archive stores none.
unsigned unixFileType(zip_t *archive, zip_uint64_t index, unsigned *mode)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    *mode = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX)
        return 0;
    *mode = (attributes >> 16) & 07777;
    // On Unix the upper 16 bits hold the file's st_mode. For example 0x81ED0000 shifts down to
    // octal 0100755: permissions 0755, type S_IFREG.
    return (attributes >> 16) & S_IFMT;
}

// Returns an empty string on success. Needed because an archive may list "a/b.txt" without any
// entry for the folder "a".
QString ensureParentDir(const QString &target)
{
    const QString parent = QFileInfo(target).absolutePath();
    if (QFileInfo(parent).isDir() || QDir().mkpath(parent))
        return QString();
    return QStringLiteral("Cannot create directory (permission / path limit):\n%1").arg(native(parent));
}

} // namespace

OtaZipExtractWorker::OtaZipExtractWorker(QObject *parent) : QObject(parent) {}

void OtaZipExtractWorker::requireSignature(const QByteArray &publicKey, const QByteArray &signature)
{
    // A flag apart from the byte arrays, so an empty key or signature still goes to verification
    // instead of skipping it. Nothing in this class clears it again.
    m_signatureRequired = true;
    m_publicKey = publicKey;
    m_signature = signature;
}

void OtaZipExtractWorker::setLimits(const OtaUpdateLimits &limits)
{
    m_limits = limits;
}

void OtaZipExtractWorker::requestCancel()
{
    cancelRequested.store(true);
}

void OtaZipExtractWorker::extract(const QString &zipPath, const QString &destDir)
{
    // Both flags start afresh, so a worker can be used again; a cancel counts only from here on.
    cancelRequested.store(false);
    m_refused = false;
    const QString error = run(zipPath, destDir);
    if (m_refused)
        emit refused();
    emit finished(error.isEmpty(), error);
}

// For failures that speak against the archive itself. Disk errors, unreadable data and a cancel
// return their text directly and leave the flag alone.
QString OtaZipExtractWorker::refuse(const QString &message)
{
    m_refused = true;
    return message;
}

QString OtaZipExtractWorker::run(const QString &zipPath, const QString &destDir)
{
    if (zipPath.trimmed().isEmpty() || destDir.trimmed().isEmpty())
        return QStringLiteral("Internal error: empty ZIP or destination path.");
    if (!QFileInfo::exists(zipPath))
        return QStringLiteral("Downloaded ZIP is missing:\n%1").arg(native(zipPath));
    if (!QDir().mkpath(destDir))
        return QStringLiteral("Cannot create extract folder (permission / path limit):\n%1")
            .arg(native(destDir));

    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Could not open update package:\n%1\n%2")
            .arg(native(zipPath), file.errorString());
    // Checked before readAll, so a file past the cap is not loaded into memory. A file of exactly
    // the cap passes.
    if (file.size() > m_limits.maxArchiveBytes)
        return refuse(QStringLiteral("Update package is too large (%1 bytes; at most %2).")
                          .arg(file.size())
                          .arg(m_limits.maxArchiveBytes));
    const QByteArray bytes = file.readAll();
    file.close();
    // readAll gives an empty array on a read error as well as for an empty file, so one message
    // covers both.
    if (bytes.isEmpty())
        return QStringLiteral("Downloaded ZIP is empty or unreadable.");

    // The very bytes that are unpacked are the ones verified.
    if (m_signatureRequired) {
        const QString refusal = verifyUpdateSignature(bytes, m_signature, m_publicKey);
        if (!refusal.isEmpty())
            return refuse(QStringLiteral("Update package signature check failed:\n%1").arg(refusal));
    }

    zip_error_t openError;
    zip_error_init(&openError);
    // The 0 tells libzip not to free the buffer; it reads from it in place. bytes must therefore
    // outlive the archive, which holds because it is declared earlier and so destroyed later.
    zip_source_t *source =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &openError);
    zip_t *opened = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &openError) : nullptr;
    // An opened archive owns its source; after a failed open the source is still ours to free. The
    // reason is copied into a QString before zip_error_fini releases the error.
    if (opened == nullptr) {
        const QString reason = QString::fromUtf8(zip_error_strerror(&openError));
        if (source != nullptr)
            zip_source_free(source);
        zip_error_fini(&openError);
        return QStringLiteral("Could not parse update package (corrupt ZIP?).\nlibzip error: %1").arg(reason);
    }
    zip_error_fini(&openError);
    const ZipArchive archive(opened, &zip_discard);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        return QStringLiteral("Update package is empty.");
    if (count > m_limits.maxEntries)
        return refuse(QStringLiteral("Update package has too many entries (%1; at most %2).")
                          .arg(count)
                          .arg(m_limits.maxEntries));
    // At the default cap of 20000 the count fits an int easily; a cap beyond the range of int
    // would break this cast.
    const int n = static_cast<int>(count);

    // Sizes from the archive's directory, before anything is written.
    qint64 claimedTotal = 0;
    for (int i = 0; i < n; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            stat.name == nullptr)
            return QStringLiteral("Failed to read ZIP entry metadata (index %1).").arg(i);
        // Without this bit the size field carries no meaning, and the caps below would be tested
        // against nothing.
        if (!(stat.valid & ZIP_STAT_SIZE))
            return QStringLiteral("Failed to read ZIP entry metadata (index %1).").arg(i);
        // Claimed sizes are unsigned 64-bit and could turn negative when cast. Anything above the
        // total cap becomes cap + 1: with the defaults, a claim of 2^63 counts as 2147483649 and
        // fails the entry cap of 536870912.
        const qint64 size =
            stat.size > zip_uint64_t(m_limits.maxTotalBytes) ? m_limits.maxTotalBytes + 1 : qint64(stat.size);
        if (size > m_limits.maxEntryBytes)
            return refuse(
                QStringLiteral("Update package entry is too large:\n%1\n(%2 bytes; at most %3 an entry)")
                    .arg(QString::fromUtf8(stat.name))
                    .arg(QString::number(stat.size))
                    .arg(m_limits.maxEntryBytes));
        claimedTotal += size;
        // Tested after each addition, so the sum cannot run far past the cap. With the defaults,
        // four entries of 512 MiB make exactly 2 GiB and pass; one more byte is refused.
        if (claimedTotal > m_limits.maxTotalBytes)
            return refuse(
                QStringLiteral("Update package is too large when unpacked (more than %1 bytes in all).")
                    .arg(m_limits.maxTotalBytes));
    }

    const QString root = QDir::cleanPath(QDir(destDir).absolutePath());
    // The closing slash matters for the prefix test below: without it, "/tmp/out" would also match
    // "/tmp/outside/x".
    const QString rootPrefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (cancelRequested.load())
        return kCanceled;

    qint64 writtenTotal = 0;
    QByteArray buffer(kStreamChunk, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || stat.name == nullptr)
            return QStringLiteral("Failed to read ZIP entry metadata (index %1).").arg(i);
        const QString name = QString::fromUtf8(stat.name);
        // Sent before the entry is handled, so i is the number of entries already done; skipped
        // ones count too.
        emit progress(i, n, name);

        // macOS metadata is passed over, not refused. Nothing is written for it, so the name and
        // type rules are not applied, though its size counted in the first pass.
        if (!name.startsWith(QLatin1String("__MACOSX"), Qt::CaseInsensitive)) {
            const QString slashed = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (!isSafeEntryName(slashed))
                return refuse(QStringLiteral("Unsafe path inside update package (blocked):\n%1").arg(name));
            unsigned mode = 0;
            const unsigned type = unixFileType(archive.get(), index, &mode);
            // Type 0 is let through, since archives made on other systems store no Unix type.
            // Refusing links here keeps an entry from planting one that a later entry would be
            // written through.
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refuse(
                    QStringLiteral("Link or special file inside update package (blocked):\n%1").arg(name));

            // Letter case matters on this file system, so the containment test respects it.
            const QString target = QDir::cleanPath(rootPrefix + slashed);
            // A second barrier behind the name rules, on the final path. The target may equal root
            // because a name like "./" cleans to the destination itself, without the closing
            // slash.
            if (!target.startsWith(rootPrefix) && target != root)
                return refuse(QStringLiteral("Path escape blocked while extracting:\n%1").arg(name));

            // Either sign is enough: without a Unix type, only the trailing slash tells a folder.
            if (slashed.endsWith(QLatin1Char('/')) || type == S_IFDIR) {
                if (!QDir().mkpath(target))
                    return QStringLiteral("Cannot create folder (UAC / path limit):\n%1").arg(native(target));
            } else {
                const QString parentError = ensureParentDir(target);
                if (!parentError.isEmpty())
                    return parentError;
                const ZipFile entry(zip_fopen_index(archive.get(), index, 0), &zip_fclose);
                if (!entry)
                    return QStringLiteral("Failed to decompress entry (corrupt ZIP?):\n%1\n%2")
                        .arg(name, archiveError(archive.get()));
                // O_NOFOLLOW: a link placed where the file goes is never written through.
                const QByteArray targetBytes = QFile::encodeName(target);
                // Only the owner's execute bit is taken from the archive: a stored 04755 creates
                // 0755, a stored 0640 creates 0644, both less the umask. O_TRUNC lets a repeated
                // name replace the earlier file.
                const int fd =
                    ::open(targetBytes.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                           (mode & S_IXUSR) ? 0755 : 0644);
                if (fd < 0)
                    return QStringLiteral("Cannot write file (permission / path limit):\n%1\n%2")
                        .arg(native(target), KeyloomErrnoWords(errno));
                // Never more than the directory claimed (checked against the caps above).
                const qint64 entryCap = qint64(stat.size);
                qint64 entryWritten = 0;
                QString streamError;
                // Errors inside the loop break out instead of returning, so that fd is closed
                // below on every path.
                for (;;) {
                    const zip_int64_t got =
                        zip_fread(entry.get(), buffer.data(), static_cast<zip_uint64_t>(kStreamChunk));
                    if (got < 0) {
                        streamError = QStringLiteral("Failed to decompress entry (corrupt ZIP?):\n%1\n%2")
                                          .arg(name, QString::fromUtf8(zip_file_strerror(entry.get())));
                        break;
                    }
                    if (got == 0)
                        break;
                    entryWritten += got;
                    writtenTotal += got;
                    // Tested before the write, so the chunk that goes over does not reach the
                    // disk. For a claim of 100000 bytes, chunks of 65536 and 34464 pass; one
                    // further byte is refused.
                    if (entryWritten > entryCap || writtenTotal > m_limits.maxTotalBytes) {
                        streamError = refuse(
                            QStringLiteral("Update package entry unpacks larger than it may:\n%1").arg(name));
                        break;
                    }
                    if (!KeyloomWriteAll(fd, buffer.constData(), static_cast<std::size_t>(got))) {
                        streamError =
                            QStringLiteral("Incomplete write (disk full?):\n%1").arg(native(target));
                        break;
                    }
                }
                // close can be the first call to report a failed write, so its result counts, but
                // it does not replace an earlier error.
                if (::close(fd) != 0 && streamError.isEmpty())
                    streamError = QStringLiteral("Incomplete write (disk full?):\n%1").arg(native(target));
                if (!streamError.isEmpty())
                    return streamError;
            }
        }
        if (i == n - 1)
            break;
        // Looked at between entries, so an entry in progress is written out in full first. The
        // last entry leaves the loop above and meets the same test after it.
        if (cancelRequested.load())
            return kCanceled;
    }
    if (cancelRequested.load())
        return kCanceled;
    emit progress(n, n, QStringLiteral("Done"));
    return QString();
}
