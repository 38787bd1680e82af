#pragma once

#include <QString>

// A name under which QLocalServer listens and QLocalSocket connects for a
// socket at the given absolute path. A path that fits a socket address
// (107 bytes) is its own name. A longer one would fail to listen and to
// connect: its folder is then held open for the rest of the process and the
// socket reached through "/proc/self/fd/<folder>/<file name>". The socket
// still lies in that folder, so every process that asks for the same path
// meets the same socket, and only those who may enter the folder reach it.
QString KeyloomLocalSocketName(const QString &socketPath);
