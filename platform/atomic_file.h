#pragma once

#include <cstdint>
#include <string>

// File calls behind the atomic pair writer, standing in for CreateFileW
// (CREATE_ALWAYS), WriteFile, FlushFileBuffers, CloseHandle, MoveFileExW
// (replace existing, write through) and DeleteFileW. Paths are UTF-8. Every
// failure sets the thread's last error (platform/last_error.h).

// Creates a new file for writing (mode 0600) where no link is followed: a
// file or link left at the name is removed first, and the new file is made
// with O_EXCL | O_NOFOLLOW, so that nothing planted there is written through.
// The file's folder and every folder above it must pass
// KeyloomFolderChainIsTrusted; else access is denied. -1 on failure.
int KeyloomCreateFreshFileForWriting(const std::string &path);

// True when the folder and every folder above it belong to this user or to
// root and no other user can change their entries: no group or other write
// bit, except on a sticky folder above the folder itself (such as /tmp).
// False (last error access denied, or the lookup's error) otherwise.
bool KeyloomFolderChainIsTrusted(const std::string &folder);

// One write call; *written receives the bytes written (possibly 0).
bool KeyloomWriteFile(int fd, const void *data, std::uint32_t size, std::uint32_t *written);

// Forces the file's data and size to the disk.
bool KeyloomFlushFileBuffers(int fd);

void KeyloomCloseFile(int fd);

// Moves from over to in one step, replacing a file there, and then forces the
// new folder entry to the disk. A folder in the way is refused.
bool KeyloomMoveFileReplacing(const std::string &from, const std::string &to);

bool KeyloomDeleteFile(const std::string &path);
