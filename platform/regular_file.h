#pragma once

#include <QByteArray>
#include <QString>

// Reading a small file that may have been replaced by anything: only a
// regular file no larger than a limit is read. The open never waits (a FIFO
// in the file's place would wait for a writer for ever) and a device or a
// huge file is never read to its end.

enum class KeyloomFileRead {
    Read,       // *bytes holds the whole file
    Missing,    // nothing to open at the path (or not a path at all)
    NotRegular, // a folder, FIFO, device or socket stands there
    TooLarge,   // larger than the limit (or grew past it while being read)
    Unreadable, // there, but access is denied or the read failed
};

KeyloomFileRead KeyloomReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes);
