#include "app/single_instance_guard.h"

#include "foundation/forensic_ota_trace.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/local_socket_name.h"
#include "platform/regular_file.h"
#include "platform/shared_segment.h"
#include "platform/socket_peer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the server's socket lies, and what the segment's name is made of: a
// private folder in the product's data folder, whose history, profile and
// lock every copy on that data shares. Not the runtime or temporary folder:
// two starts of the same user may be given different ones (or none), and
// would then each open a window on the same data. The folder is checked
// without following a link: anything in its place that is no folder of this
// user's (a link, a file, another user's folder) is moved aside, and only a
// folder of ours is made private. The data folder above it as its links
// resolve, so that two spellings of one data folder make one name.
QString single_instance_folder()
{
    const QString product =
        QString::fromStdString(KeyloomKnownFolderLocalAppData()) + QStringLiteral("/Keyloom");
    const QString folder = product + QStringLiteral("/single_instance");
    QDir().mkpath(product);
    const int fd = KeyloomOpenPrivateFolder(QFile::encodeName(folder).toStdString(), true);
    if (fd < 0)
        return QDir::cleanPath(folder);
    ::close(fd);
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(folder) : resolved;
}

QString with_user_id(const char *name)
{
    return QStringLiteral("%1/%2.%3")
        .arg(single_instance_folder(), QString::fromLatin1(name))
        .arg(static_cast<qulonglong>(::getuid()));
}

// A copy still starting is waited for this long, at most, before a start
// that finds its segment taken takes it for one that does not answer.
constexpr int kNoCopyRetries = 10;
constexpr int kNoCopyRetryMs = 150;

// Listens for raise requests under the server's name. What stands in the
// socket's place and is no socket (a folder, a file) is moved aside; a socket
// left by a copy that is gone, or that does not answer, is removed. Null
// when listening fails.
QLocalServer *listen_for_raise_requests()
{
    const QString socketPath = with_user_id(kSingleInstanceServerName);
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(socketPath).constData(), &st) == 0 && !S_ISSOCK(st.st_mode))
        KeyloomMoveFileAside(socketPath);
    const QString name = single_instance_server_name();
    QLocalServer::removeServer(name);
    auto *server = new QLocalServer(QCoreApplication::instance());
    // Only this user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (server->listen(name))
        return server;
    delete server;
    return nullptr;
}

void bring_to_front(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    else if (!window->isVisible())
        window->showMaximized();
    window->raise();
    window->activateWindow();
    if (QWindow *handle = window->windowHandle())
        handle->requestActivate();
}

} // namespace

QString single_instance_unanswered_notice()
{
    return QStringLiteral("Keyloom seems to be running already, but that copy does not answer, so this one "
                          "started on its own.\n\nIf you find another Keyloom window, close one of the two.");
}

QString single_instance_shared_key()
{
    return with_user_id(kSingleInstanceSharedKey);
}

QString single_instance_server_name()
{
    return KeyloomLocalSocketName(with_user_id(kSingleInstanceServerName));
}

RaiseRequest notifyRunningInstanceToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(single_instance_server_name(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(750))
        return socket.error() == QLocalSocket::SocketTimeoutError ? RaiseRequest::NoAnswer
                                                                  : RaiseRequest::NoCopy;
    // A stopped copy's socket still takes the request into its queue.
    if (KeyloomLocalSocketPeerIsStopped(int(socket.socketDescriptor())))
        return RaiseRequest::NoAnswer;
    const qint64 length = qstrlen(kSingleInstanceRaiseMessage);
    if (socket.write(kSingleInstanceRaiseMessage, length) != length)
        return RaiseRequest::NoAnswer;
    socket.flush();
    socket.waitForBytesWritten(750);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    return RaiseRequest::Delivered;
}

SingleInstanceGuard acquire_single_instance()
{
    SingleInstanceGuard guard;
    auto segment = std::make_unique<KeyloomSharedSegment>(single_instance_shared_key());
    const KeyloomSharedSegment::Claim claim = segment->claim();
    if (claim == KeyloomSharedSegment::Claim::Held) {
        guard.segment = segment.release();
        guard.firstInstance = true;
        guard.server = listen_for_raise_requests();
        return guard;
    }
    if (claim == KeyloomSharedSegment::Claim::Unavailable) {
        // No segment could be had (none could be made, or another user's
        // stands under the key): that is not another copy running.
        const QByteArray detail =
            (segment->errorString() + QStringLiteral(" key=") + segment->name()).toUtf8();
        forensicOtaLog("single_instance", "guard_unavailable", detail.constData(), -1, 0, 0, nullptr,
                       nullptr);
    }
    // A copy that holds the segment may be starting still, its server not yet
    // listening: it is given a moment.
    const bool held = claim == KeyloomSharedSegment::Claim::HeldElsewhere;
    RaiseRequest request = notifyRunningInstanceToRaise();
    for (int retry = 0; held && request == RaiseRequest::NoCopy && retry < kNoCopyRetries; ++retry) {
        QThread::msleep(kNoCopyRetryMs);
        request = notifyRunningInstanceToRaise();
    }
    if (request == RaiseRequest::Delivered)
        return guard;
    // Nothing takes the request: this start is the one copy from now on, and
    // listens in place of what does not answer.
    guard.firstInstance = true;
    if (held || request == RaiseRequest::NoAnswer) {
        guard.notice = single_instance_unanswered_notice();
        forensicOtaLog("single_instance", "running_copy_unanswered",
                       request == RaiseRequest::NoCopy ? "no server" : "no answer", -1, 0, 0, nullptr,
                       nullptr);
    }
    guard.server = listen_for_raise_requests();
    return guard;
}

void connect_single_instance_raise_handler(QLocalServer *server, QWidget *window)
{
    if (!server)
        return;
    QPointer<QWidget> target(window);
    auto serve = [server, target] {
        while (server->hasPendingConnections()) {
            QLocalSocket *socket = server->nextPendingConnection();
            if (!socket)
                break;
            if (socket->bytesAvailable() <= 0)
                socket->waitForReadyRead(200);
            socket->readAll();
            socket->disconnectFromServer();
            socket->deleteLater();
            bring_to_front(target);
        }
    };
    // Requests that arrived before this wait in the queue and are served
    // with the next one.
    QObject::connect(server, &QLocalServer::newConnection, server, serve);
}
