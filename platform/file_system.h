#pragma once

#include <string>

// Folder and file services behind the path helpers (UTF-8 paths).

enum class KeyloomCreateFolderResult { Created, AlreadyExists, Failed };

// Creates one folder (mode 0700). AlreadyExists means a folder is already
// there; anything else in the way is a failure.
KeyloomCreateFolderResult KeyloomCreateFolder(const std::string &path);

// True when the path exists and is not a folder (a link is judged by its target).
bool KeyloomPathIsNonFolder(const std::string &path);

// Erases a folder tree. Symbolic links are removed as links and never
// followed, every mount point inside (another file system or a bind mount of
// the same one) is left alone, read-only entries are erased too, and failures
// are skipped. When the folder cannot be listed,
// nothing is erased; the folder itself is removed last (when it is empty).
void KeyloomEraseFolderTree(const std::string &path);
