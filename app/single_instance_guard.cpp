#include "app/single_instance_guard.h"

#include "foundation/forensic_ota_trace.h"
#include "platform/known_folders.h"
#include "platform/local_socket_name.h"
#include "platform/shared_segment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

#include <unistd.h>

namespace {

// Where the server's socket lies, and what the segment's name is made of: a
// private folder in the product's data folder, whose history, profile and
// lock every copy on that data shares. Not the runtime or temporary folder:
// two starts of the same user may be given different ones (or none), and
// would then each open a window on the same data. The folder as its links
// resolve, so that two spellings of one data folder make one name.
QString single_instance_folder()
{
    const QString folder =
        QString::fromStdString(KeyloomKnownFolderLocalAppData()) + QStringLiteral("/Keyloom/single_instance");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(folder) : resolved;
}

QString with_user_id(const char *name)
{
    return QStringLiteral("%1/%2.%3")
        .arg(single_instance_folder(), QString::fromLatin1(name))
        .arg(static_cast<qulonglong>(::getuid()));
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

QString single_instance_shared_key()
{
    return with_user_id(kSingleInstanceSharedKey);
}

QString single_instance_server_name()
{
    return KeyloomLocalSocketName(with_user_id(kSingleInstanceServerName));
}

bool notifyRunningInstanceToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(single_instance_server_name(), QIODevice::ReadWrite);
    if (!socket.waitForConnected(750))
        return false;
    const qint64 length = qstrlen(kSingleInstanceRaiseMessage);
    if (socket.write(kSingleInstanceRaiseMessage, length) != length)
        return false;
    socket.flush();
    socket.waitForBytesWritten(750);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(500);
    return true;
}

SingleInstanceGuard acquire_single_instance()
{
    SingleInstanceGuard guard;
    auto segment = std::make_unique<KeyloomSharedSegment>(single_instance_shared_key());
    switch (segment->claim()) {
    case KeyloomSharedSegment::Claim::Held:
        guard.segment = segment.release();
        break;
    case KeyloomSharedSegment::Claim::HeldElsewhere:
        notifyRunningInstanceToRaise();
        return guard;
    case KeyloomSharedSegment::Claim::Unavailable: {
        // No guard could be set up (no segment could be made, or another
        // user's stands under the key): that is not another copy running.
        // The program starts unguarded.
        const QByteArray detail =
            (segment->errorString() + QStringLiteral(" key=") + segment->name()).toUtf8();
        forensicOtaLog("single_instance", "guard_unavailable", detail.constData(), -1, 0, 0, nullptr,
                       nullptr);
        guard.firstInstance = true;
        return guard;
    }
    }
    guard.firstInstance = true;
    const QString name = single_instance_server_name();
    QLocalServer::removeServer(name);
    auto *server = new QLocalServer(QCoreApplication::instance());
    // Only this user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (server->listen(name)) {
        guard.server = server;
    } else {
        delete server;
    }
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
