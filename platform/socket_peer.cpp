#include "platform/socket_peer.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/socket.h>

bool KeyloomLocalSocketPeerIsStopped(int socketFd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (socketFd < 0 || ::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return false;
    // "pid (name) state ...": the name may hold anything, so the state is
    // read after its last closing parenthesis.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(peer.pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.read(4096);
    const int end = line.lastIndexOf(')');
    if (end < 0 || end + 2 >= line.size())
        return false;
    const char state = line.at(end + 2);
    return state == 'T' || state == 't';
}
