#pragma once

#include <cstdint>

// The thread's last error, kept in Windows error codes so that callers and
// trace lines read the same values on every platform.

constexpr std::uint32_t kKeyloomErrorSuccess = 0;
constexpr std::uint32_t kKeyloomErrorFileNotFound = 2;
constexpr std::uint32_t kKeyloomErrorPathNotFound = 3;
constexpr std::uint32_t kKeyloomErrorAccessDenied = 5;
constexpr std::uint32_t kKeyloomErrorNotEnoughMemory = 8;
constexpr std::uint32_t kKeyloomErrorWriteProtect = 19;
constexpr std::uint32_t kKeyloomErrorWriteFault = 29;
constexpr std::uint32_t kKeyloomErrorSharingViolation = 32;
constexpr std::uint32_t kKeyloomErrorInvalidParameter = 87;
constexpr std::uint32_t kKeyloomErrorDiskFull = 112;
constexpr std::uint32_t kKeyloomErrorAlreadyExists = 183;
constexpr std::uint32_t kKeyloomErrorFilenameTooLong = 206;
constexpr std::uint32_t kKeyloomErrorDirectory = 267;

// Codes with this bit carry an errno value that has no Windows counterpart
// (the "customer" bit of Windows error codes, so they never collide).
constexpr std::uint32_t kKeyloomErrnoCodeBit = 0x20000000u;

std::uint32_t KeyloomGetLastError();
void KeyloomSetLastError(std::uint32_t code);

// The Windows code for an errno value.
std::uint32_t KeyloomWindowsErrorFromErrno(int err);

// Sets the last error from an errno value; returns the code set.
std::uint32_t KeyloomSetLastErrorFromErrno(int err);
