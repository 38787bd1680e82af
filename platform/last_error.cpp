/*
 * Keeps one error code per thread and translates errno values into Windows codes. The two halves
 * meet in KeyloomSetLastErrorFromErrno, which translates, stores and returns the code; plain
 * translation leaves the stored code alone.
 */
#include "platform/last_error.h"

#include <cerrno>

namespace {

// One copy per thread, so a failure in one thread never overwrites the code another is about to
// read.
thread_local std::uint32_t g_last_error = kKeyloomErrorSuccess;

} // namespace

std::uint32_t KeyloomGetLastError()
{
    return g_last_error;
}

void KeyloomSetLastError(std::uint32_t code)
{
    g_last_error = code;
}

std::uint32_t KeyloomWindowsErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return kKeyloomErrorSuccess;
    case ENOENT:
        return kKeyloomErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: // Windows refuses to replace a folder with a file as access denied
        return kKeyloomErrorAccessDenied;
    case ENOMEM:
        return kKeyloomErrorNotEnoughMemory;
    case EROFS:
        return kKeyloomErrorWriteProtect;
    case EIO:
        return kKeyloomErrorWriteFault;
    case EBUSY:
    case ETXTBSY:
        return kKeyloomErrorSharingViolation;
    case EINVAL:
        return kKeyloomErrorInvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return kKeyloomErrorDiskFull;
    case EEXIST:
    case ENOTEMPTY:
        return kKeyloomErrorAlreadyExists;
    case ENAMETOOLONG:
        return kKeyloomErrorFilenameTooLong;
    case ENOTDIR:
        return kKeyloomErrorDirectory;
    default:
        // The errno stays readable in the low bits: EINTR (4) becomes 0x20000004.
        return kKeyloomErrnoCodeBit | static_cast<std::uint32_t>(err);
    }
}

// Takes the errno as an argument, so a caller can save it before cleanup calls change it.
std::uint32_t KeyloomSetLastErrorFromErrno(int err)
{
    const std::uint32_t code = KeyloomWindowsErrorFromErrno(err);
    KeyloomSetLastError(code);
    return code;
}
