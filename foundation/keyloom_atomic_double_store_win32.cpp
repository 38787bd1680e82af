/*
 * Replaces two files as a pair while tracing each file-system call. Both temporary files are
 * written, flushed and closed before either final name is touched, so a full disk on the second
 * one still leaves the old pair in place. The moves then follow, primary first. The thread's last
 * error ties the helpers together: they report through it, the trace lines read it, and the
 * clean-up puts it back so that the caller sees the original cause.
 */
#include "foundation/keyloom_atomic_double_store_win32.h"

#include "foundation/forensic_ota_trace.h"
#include "foundation/keyloom_paths_win32.h"
#include "platform/atomic_file.h"
#include "platform/last_error.h"
#include "platform/process_info.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <cstdio>

namespace {

constexpr char kFunctionName[] = "KeyloomAtomicWritePairWin32DoubleStore";
constexpr char kPrimarySlot[] = "primary";
constexpr char kBackupSlot[] = "backup";
constexpr wchar_t kTmpSuffix[] = L".tmp";
// The largest count one write call is given (the largest signed 32-bit value).
constexpr std::uint64_t kMaxWriteChunk = 0x7FFFFFFF;

// The unsigned difference is turned into a signed one, so a clock that has gone back gives a small
// negative duration: start 1000 and now 400 yield -600, not a huge number.
long long micros_since(std::uint64_t startUs)
{
    return static_cast<long long>(KeyloomSystemTimeMicros() - startUs);
}

std::string stage_name(const char *slot, const char *suffix)
{
    return std::string(slot) + suffix;
}

// Reads the thread's last error, so it has to be asked right after the call that failed, before
// another call can replace the code. Success is always 0, whatever stale code the thread still
// holds.
std::uint32_t error_of(bool ok)
{
    return ok ? 0 : KeyloomGetLastError();
}

// Writes one stage outcome to both the trace and the Qt log. The error code is fetched here, not
// passed in, so whatever runs between the failure and this call must leave the last error alone.
// It is read first because the logging below may change it.
void log_atomic_probe(const std::string &stage, const std::wstring &path, bool ok, long long durationUs)
{
    const std::uint32_t error = ok ? 0 : KeyloomGetLastError();
    forensicOtaLogAtomicProbe(stage.c_str(), path.c_str(), ok, error, durationUs,
                              forensicOtaAtomicAttemptNumber());
    const QString qStage = QString::fromStdString(stage);
    const QString qPath = QString::fromStdWString(path);
    if (ok)
        qInfo().noquote() << QStringLiteral("[ATOMIC_WRITE_PROBE] stage=%1 path=%2 ok=1").arg(qStage, qPath);
    else
        qWarning().noquote() << QStringLiteral("[ATOMIC_WRITE_PROBE] stage=%1 path=%2 ok=0 last_error=%3")
                                    .arg(qStage, qPath)
                                    .arg(error);
}

// Deletes a temporary file for a clean-up, keeping the last error of the
// failure that caused it: the caller must see why the write failed, not
// whether the clean-up found a file.
void delete_tmp(const std::wstring &tmpPath, const char *stage)
{
    // Saved before anything else runs, since the deletion sets a code of its own.
    const std::uint32_t cause = KeyloomGetLastError();
    const std::uint64_t start = KeyloomSystemTimeMicros();
    const bool ok = KeyloomDeleteFile(KeyloomWideToUtf8Win32(tmpPath));
    forensicOtaLogWin32Io("DeleteFileW", tmpPath.c_str(), nullptr, ok ? 1 : 0, error_of(ok),
                          micros_since(start), stage);
    // Put back only after the trace line above, which has to report the code of the deletion
    // itself.
    KeyloomSetLastError(cause);
}

// The temporary file complete, flushed and closed; never deleted here.
bool write_one_tmp(const std::wstring &tmpPath, const unsigned char *data, std::uint64_t length,
                   const char *slot)
{
    // begin times the whole file for the probes, while start is reset before each single call for
    // its own trace line.
    const std::uint64_t begin = KeyloomSystemTimeMicros();
    std::uint64_t start = begin;
    const int fd = KeyloomCreateFreshFileForWriting(KeyloomWideToUtf8Win32(tmpPath));
    forensicOtaLogWin32Io("CreateFileW", tmpPath.c_str(), nullptr, fd >= 0 ? 1 : 0, error_of(fd >= 0),
                          micros_since(start), slot);
    if (fd < 0) {
        log_atomic_probe(stage_name(slot, "_tmp_create_failed"), tmpPath, false, micros_since(begin));
        return false;
    }

    // A length of 0 skips the loop and gives an empty file that is still flushed and moved like
    // any other.
    std::uint64_t remaining = length;
    while (remaining > 0) {
        // The count passed to a write is 32 bits wide, so larger data goes in pieces. With full
        // writes, 5368709120 bytes go as 2147483647, 2147483647 and 1073741826.
        const auto chunk = static_cast<std::uint32_t>(std::min(remaining, kMaxWriteChunk));
        std::uint32_t written = 0;
        start = KeyloomSystemTimeMicros();
        const bool ok = KeyloomWriteFile(fd, data, chunk, &written);
        forensicOtaLogWin32Io("WriteFile", tmpPath.c_str(), nullptr, ok ? 1 : 0, error_of(ok),
                              micros_since(start), slot);
        if (!ok || written == 0) {
            if (ok)
                KeyloomSetLastError(kKeyloomErrorWriteFault); // nothing written would loop for ever
            KeyloomCloseFile(fd);
            log_atomic_probe(stage_name(slot, "_tmp_write_failed"), tmpPath, false, micros_since(begin));
            return false;
        }
        // Advances by what was really written, not by the chunk asked for, so a short write goes
        // on from the right byte.
        data += written;
        remaining -= written;
    }

    // The bytes must be on the disk before the move gives them the final name; otherwise a power
    // loss could leave that name on incomplete content.
    start = KeyloomSystemTimeMicros();
    const bool flushed = KeyloomFlushFileBuffers(fd);
    forensicOtaLogWin32Io("FlushFileBuffers", tmpPath.c_str(), nullptr, flushed ? 1 : 0, error_of(flushed),
                          micros_since(start), slot);
    // Closed before the flush result is looked at, so that both outcomes release the descriptor
    // and the file is no longer open when it is moved.
    KeyloomCloseFile(fd);
    if (!flushed) {
        log_atomic_probe(stage_name(slot, "_tmp_flush_failed"), tmpPath, false, micros_since(begin));
        return false;
    }
    log_atomic_probe(stage_name(slot, "_tmp_create_ok"), tmpPath, true, micros_since(begin));
    return true;
}

// Sets *durationUs on success and failure alike, as the caller logs it in either case. The stage
// text is built from the slot: "primary" gives "primary_tmp_to_primary".
bool move_tmp(const std::wstring &tmpPath, const std::wstring &finalPath, const char *slot,
              long long *durationUs)
{
    const std::uint64_t start = KeyloomSystemTimeMicros();
    const bool ok =
        KeyloomMoveFileReplacing(KeyloomWideToUtf8Win32(tmpPath), KeyloomWideToUtf8Win32(finalPath));
    *durationUs = micros_since(start);
    const std::string stage = std::string(slot) + "_tmp_to_" + slot;
    forensicOtaLogWin32Io("MoveFileExW", tmpPath.c_str(), finalPath.c_str(), ok ? 1 : 0, error_of(ok),
                          *durationUs, stage.c_str());
    return ok;
}

} // namespace

bool KeyloomAtomicWritePairWin32DoubleStore(const std::wstring &primaryPath, const void *primaryData,
                                            std::uint64_t primaryLength, const std::wstring &backupPath,
                                            const void *backupData, std::uint64_t backupLength)
{
    // Raised before any stage is logged, because log_atomic_probe reads the current number back
    // for its lines.
    const std::uint64_t attempt = forensicOtaBumpAtomicAttempt();
    // Its destructor traces the exit, so each return below first calls setReturn; without that the
    // exit line would show the default -999999.
    ForensicOtaScope scope(kFunctionName, "pair_atomic_commit");
    char detail[48];
    std::snprintf(detail, sizeof detail, "attempt=%llu", static_cast<unsigned long long>(attempt));
    forensicOtaLog(kFunctionName, "attempt_begin", detail, -1, -999999, 0, nullptr, nullptr);

    // A null pointer is refused even with a length of 0, and before any folder or file is touched.
    // To write an empty file, pass a valid pointer and length 0.
    if (primaryData == nullptr || backupData == nullptr) {
        KeyloomSetLastError(kKeyloomErrorInvalidParameter);
        scope.setReturn(0, kKeyloomErrorInvalidParameter);
        return false;
    }

    // A folder that cannot be made shows as a failed create below.
    KeyloomEnsureParentDirectoryWin32(primaryPath);
    KeyloomEnsureParentDirectoryWin32(backupPath);

    // The temporary file lies in the same folder as its target, which keeps the move within one
    // file system. Its name is fixed for each target, so two calls for the same path must not
    // overlap.
    const std::wstring primaryTmp = primaryPath + kTmpSuffix;
    const std::wstring backupTmp = backupPath + kTmpSuffix;
    const auto *primaryBytes = static_cast<const unsigned char *>(primaryData);
    const auto *backupBytes = static_cast<const unsigned char *>(backupData);

    if (!write_one_tmp(primaryTmp, primaryBytes, primaryLength, kPrimarySlot)) {
        delete_tmp(primaryTmp, "cleanup_primary_tmp");
        // Still the code of the failed write, because delete_tmp restores it.
        scope.setReturn(0, KeyloomGetLastError());
        return false;
    }
    if (!write_one_tmp(backupTmp, backupBytes, backupLength, kBackupSlot)) {
        delete_tmp(primaryTmp, "cleanup_primary_tmp");
        delete_tmp(backupTmp, "cleanup_backup_tmp");
        scope.setReturn(0, KeyloomGetLastError());
        return false;
    }

    long long durationUs = 0;
    // From here on final names change. If this first move fails, neither has been replaced, and
    // removing both temporary files leaves the old pair.
    if (!move_tmp(primaryTmp, primaryPath, kPrimarySlot, &durationUs)) {
        log_atomic_probe("primary_move_failed", primaryPath, false, durationUs);
        delete_tmp(primaryTmp, "cleanup_after_primary_move_fail");
        delete_tmp(backupTmp, "cleanup_after_primary_move_fail");
        scope.setReturn(0, KeyloomGetLastError());
        return false;
    }
    log_atomic_probe("primary_move_ok", primaryPath, true, durationUs);

    if (!move_tmp(backupTmp, backupPath, kBackupSlot, &durationUs)) {
        log_atomic_probe("backup_move_failed", backupPath, false, durationUs);
        // The primary's temporary file has already become the primary, so only this one is left to
        // remove.
        delete_tmp(backupTmp, "cleanup_after_backup_move_fail");
        scope.setReturn(0, KeyloomGetLastError());
        return false;
    }
    log_atomic_probe("backup_move_ok", backupPath, true, durationUs);
    scope.setReturn(1, 0);
    return true;
}
