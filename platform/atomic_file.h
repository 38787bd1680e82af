#pragma once

#include <cstdint>
#include <string>

// File calls behind the atomic pair writer, standing in for CreateFileW
// (CREATE_ALWAYS), WriteFile, FlushFileBuffers, CloseHandle, MoveFileExW
// (replace existing, write through) and DeleteFileW. Paths are UTF-8. Every
// failure sets the thread's last error (platform/last_error.h).

// Creates or truncates a file for writing (mode 0600); -1 on failure.
int KeyloomCreateFileForWriting(const std::string &path);

// One write call; *written receives the bytes written (possibly 0).
bool KeyloomWriteFile(int fd, const void *data, std::uint32_t size, std::uint32_t *written);

// Forces the file's data and size to the disk.
bool KeyloomFlushFileBuffers(int fd);

void KeyloomCloseFile(int fd);

// Moves from over to in one step, replacing a file there, and then forces the
// new folder entry to the disk. A folder in the way is refused.
bool KeyloomMoveFileReplacing(const std::string &from, const std::string &to);

bool KeyloomDeleteFile(const std::string &path);
