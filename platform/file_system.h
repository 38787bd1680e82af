#pragma once

#include <string>

// Folder and file services behind the path helpers (UTF-8 paths).

enum class KeyloomCreateFolderResult { Created, AlreadyExists, Failed };

// Creates one folder (mode 0700). AlreadyExists means a folder is already
// there; anything else in the way is a failure.
KeyloomCreateFolderResult KeyloomCreateFolder(const std::string &path);

// True when the path exists and is not a folder (a link is judged by its target).
bool KeyloomPathIsNonFolder(const std::string &path);

// Opens the folder at the absolute path (its parent is the caller's to make) as a
// private folder of this user, mode 0700, never through a link: a folder of
// ours open to others is made private through its descriptor, so that the
// mode change lands on exactly that folder. When mayCreate, a missing folder
// is made, and whatever stands there and is no folder of ours (a link,
// whatever it leads to; a file; another user's folder) is moved aside as it
// stands (KeyloomMoveEntryAside) for a fresh folder; *renewed then tells that
// what it held is gone. A folder of ours that fails to open otherwise is left
// as it is. A descriptor (O_RDONLY | O_DIRECTORY) for the caller to close, or -1.
int KeyloomOpenPrivateFolder(const std::string &path, bool mayCreate, bool *renewed = nullptr);

// Erases a folder tree. Symbolic links are removed as links and never
// followed, every mount point inside (another file system or a bind mount of
// the same one) is left alone, read-only entries are erased too, and failures
// are skipped. When the folder cannot be listed,
// nothing is erased; the folder itself is removed last (when it is empty).
void KeyloomEraseFolderTree(const std::string &path);
