#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"

// Deployment mode and data folders, native form. Paths are wide strings as
// on Windows; on Linux they hold '/'-separated paths and are handed to the
// system as UTF-8.

bool KeyloomIsPortableDeploymentWin32();

std::wstring KeyloomPortableSessionRootDirWin32();
std::wstring KeyloomLocalAppDataDirWin32();
std::wstring KeyloomPublicDocumentsDirWin32();
std::wstring KeyloomOtaStatePathWin32();
std::wstring KeyloomOtaStateBackupPathWin32();
std::wstring KeyloomLocalDataFileWin32(const std::wstring &fileName);

void KeyloomPurgePortableSessionStateWin32();

std::wstring KeyloomPathJoinWin32(const std::wstring &first, const std::wstring &second);
bool KeyloomEnsureDirectoryWin32(const std::wstring &path);
bool KeyloomEnsureParentDirectoryWin32(const std::wstring &filePath);

std::string KeyloomWideToUtf8Win32(const std::wstring &text);

// The path rules as pure functions, so that they can be checked with either
// separator; the functions above apply them with the native one.
namespace keyloom_path_rules {

#ifdef _WIN32
constexpr wchar_t kNativeSeparator = L'\\';
#else
constexpr wchar_t kNativeSeparator = L'/';
#endif

std::wstring join(const std::wstring &first, const std::wstring &second, wchar_t separator);

// Tries the drive root, every prefix before a separator that is longer than
// two characters, then the whole path; true when the last creation made the
// folder or found one there.
bool ensure_directory(const std::wstring &path,
                      const std::function<KeyloomCreateFolderResult(const std::wstring &)> &create);

// The folder part of a file path (before its last separator of either kind);
// false when the path has none.
bool parent_folder(const std::wstring &filePath, std::wstring *folder);

// Rule 7 of the native form: ASCII letters lower-cased, backslashes as slashes.
bool folder_looks_installed(const std::wstring &folder);

} // namespace keyloom_path_rules
