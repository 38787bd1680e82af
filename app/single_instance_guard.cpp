#include "app/single_instance_guard.h"

#include "foundation/forensic_ota_trace.h"
#include "platform/known_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSharedMemory>
#include <QWidget>
#include <QWindow>

#include <memory>

#include <unistd.h>

namespace {

// Where the segment's key file and the server's socket lie: a private folder
// in the product's data folder, whose history, profile and lock every copy
// on that data shares. Not the runtime or temporary folder: two starts of the
// same user may be given different ones (or none), and would then each open
// a window on the same data.
QString single_instance_folder()
{
    const QString folder =
        QString::fromStdString(KeyloomKnownFolderLocalAppData()) + QStringLiteral("/Keyloom/single_instance");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString with_user_id(const char *name)
{
    return QStringLiteral("%1/%2.%3")
        .arg(single_instance_folder(), QString::fromLatin1(name))
        .arg(static_cast<qulonglong>(::getuid()));
}

// Attaching and detaching at once drops a segment whose holder is gone (a
// crashed instance) with its key file; a live holder keeps both. True when a
// segment was dropped. A fresh object each time: once its create() has
// failed, a QSharedMemory can no longer attach.
bool release_orphaned_segment(const QString &nativeKey)
{
    QSharedMemory probe;
    probe.setNativeKey(nativeKey);
    if (!probe.attach(QSharedMemory::ReadWrite))
        return false;
    probe.detach();
    return !QFile::exists(nativeKey);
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
    return with_user_id(kSingleInstanceServerName);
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
    const QString key = single_instance_shared_key();
    release_orphaned_segment(key);
    // The key is taken from the key file's inode, so a key file made anew may
    // meet the leftover segment of one deleted since (segments outlive the
    // runtime folder): each round drops one such leftover, until the segment
    // is ours or a live holder keeps it.
    for (;;) {
        auto segment = std::make_unique<QSharedMemory>();
        segment->setNativeKey(key);
        if (segment->create(1, QSharedMemory::ReadWrite)) {
            guard.segment = segment.release();
            break;
        }
        if (segment->error() != QSharedMemory::AlreadyExists) {
            // No guard could be set up (the key file cannot be made): that is
            // not another copy running. The program starts unguarded.
            const QByteArray detail = (segment->errorString() + QStringLiteral(" key=") + key).toUtf8();
            forensicOtaLog("single_instance", "guard_unavailable", detail.constData(), -1, 0, 0, nullptr,
                           nullptr);
            guard.firstInstance = true;
            return guard;
        }
        if (!release_orphaned_segment(key)) {
            notifyRunningInstanceToRaise();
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
