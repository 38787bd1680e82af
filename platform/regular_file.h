#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Opening a stored file that may have been replaced by anything: only a
// regular file no larger than a limit is read. An open never waits (a FIFO
// in the file's place would wait for a writer for ever) and a device or a
// huge file is never read to its end. Every file the program keeps in its
// data, settings, state and log folders is opened through these.

enum class KeyloomFileRead {
    Read,       // *bytes holds the whole file
    Missing,    // nothing to open at the path (or not a path at all)
    NotRegular, // a folder, FIFO, device or socket stands there
    TooLarge,   // larger than the limit (or grew past it while being read)
    Unreadable, // there, but access is denied or the read failed
};

KeyloomFileRead KeyloomReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes);

// What KeyloomReadRegularFile would answer, without reading (Read: a regular
// file within the limit).
KeyloomFileRead KeyloomProbeRegularFile(const QString &path, qint64 maxBytes);

// True when a FIFO, device or socket stands at the path (a link is judged by
// its target); such a thing is never a file of ours, and whatever opens or
// reads it may wait or read for ever.
bool KeyloomPathIsSpecialFile(const QString &path);

// How many backup names an entry may be moved aside to.
constexpr int kKeyloomBackupNames = 1000;

// Moves the entry at the path (whatever it is, a link as a link) aside,
// without ever opening it, to the first free backup name: "<path>.corrupt.bak",
// then "<path>.corrupt.1.bak" to "<path>.corrupt.999.bak". Whatever stands
// at a backup name (an earlier backup, a folder, even an empty one) is never
// replaced or removed, even when it appears while the entry is moved.
// *aside receives the new name. False when nothing could be moved (every
// name taken, which the program's own backups never come near).
bool KeyloomMoveFileAside(const QString &path, QString *aside = nullptr);

// Renames the entry at `from` (a link as a link, never opened) to `to` only
// while nothing stands there; false when something does, or it failed.
bool KeyloomRenameWithoutReplacing(const QString &from, const QString &to);

// True when every backup name of the entry is taken (by anything), which is
// why a move aside failed; the student can free one by clearing old backups.
bool KeyloomBackupNamesTaken(const QString &path);
bool KeyloomBackupNamesTaken(int folderFd, const std::string &name);
// Those names as the student is told them, to find the backups to clear.
QString KeyloomBackupNamesText();

// The same for the entry `name` of an open folder, for callers that hold the
// folder open and never resolve its path again. *asideName receives the
// backup's name in that folder.
bool KeyloomMoveEntryAside(int folderFd, const std::string &name, std::string *asideName = nullptr);

// A special file at the path is moved aside (see above); true when one was.
bool KeyloomMoveSpecialFileAside(const QString &path);

// Opens a file for appending, creating it with mode 0600; -1 unless a
// regular file stands there. Never waits. Async-signal-safe.
int KeyloomOpenRegularForAppend(const char *path);
