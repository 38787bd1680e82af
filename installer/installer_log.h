#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The installer's only durable record: one line per event in MentraUpdater.log,
// rewritten on every run, each line written and flushed to disk on its own.

struct InvokingUser;

// Opens (truncating) the log in the invoking user's data folder; when that fails,
// in the user's runtime folder, else the user's cache folder; otherwise logging
// stays off. With raised rights only the user's home folder is trusted. Returns
// the file's path. Only a regular file is used, opened without following a
// link or waiting; anything else at the name counts as a log that cannot be
// opened. `append` keeps what an earlier run wrote (a repair after a killed
// run keeps that run's record).
//
// With raised rights nothing is opened in the student's folder while the
// run lasts (a folder there may stop answering, and a write to a regular
// file then waits for good, whatever the flags): the lines are kept in
// memory, and closeInstallerLog, called once the installation's lock is let
// go, hands them over in a child with the student's rights alone, given up
// (killed) after a time limit. Returns the file's path, empty then.
std::string openInstallerLog(const InvokingUser &user, bool append = false);
void closeInstallerLog();
bool installerLogIsOpen();

void LogLine(const char *tag, const std::string &text);

// Test seam: called before the log's file is opened or written, where that happens.
void setLogWriteHook(std::function<void()> hook);

// The line header "[yyyy-mm-dd hh:mm:ss.mmm] [tid=N] [tag] ", cut to 159 bytes.
std::string formatLogHeader(int year, int month, int day, int hour, int minute, int second, int millis,
                            unsigned long tid, const char *tag);

// The Win32 error codes the installer reports, from the errno values of the calls beneath.
unsigned win32ErrorFromErrno(int error);

// "Win32 error N", followed by ": " and the error's text when one is known.
std::string FormatWinError(unsigned error);

inline constexpr unsigned kWin32FileNotFound = 2;
inline constexpr unsigned kWin32AccessDenied = 5;
inline constexpr unsigned kWin32SharingViolation = 32;
inline constexpr unsigned kWin32LockViolation = 33;
inline constexpr unsigned kWin32DiskFull = 112; // no space, no inode or no quota left
inline constexpr unsigned kWin32AlreadyExists = 183;
inline constexpr unsigned kWin32Cancelled = 1223;
inline constexpr unsigned kWin32UserMappedSection = 1224;
inline constexpr unsigned kWin32InternalError = 1359;
inline constexpr unsigned kWin32CantResolveFileName = 1921; // a link where none may be
