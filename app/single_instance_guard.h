#pragma once

#include <QString>

class QLocalServer;
class QSharedMemory;
class QWidget;

// One running copy per user: the first instance holds a one-byte shared
// memory segment and listens on a local server; a later start tells it to
// come to the front ("RAISE\n") and ends.

inline constexpr char kSingleInstanceSharedKey[] = "Vantrel.SingleInstance.SharedMem.v1";
inline constexpr char kSingleInstanceServerName[] = "Vantrel.SingleInstance.LocalServer.v1";
inline constexpr char kSingleInstanceRaiseMessage[] = "RAISE\n";

// Both names carry the user id: machine-wide names would tell a second user
// that the program already runs, and let him raise the first user's window.
// Both lie in the user's runtime folder ($XDG_RUNTIME_DIR), else in a private
// folder of the user's cache, never in the temporary folder: the segment's
// native key is the path of its key file, the server name a socket path.
QString single_instance_shared_key();
QString single_instance_server_name();

struct SingleInstanceGuard
{
    QSharedMemory *segment = nullptr; // owned by the caller (held until main ends)
    QLocalServer *server = nullptr;   // child of the application object; null when listening failed
    bool firstInstance = false;
};

// The guard step of start-up. A second instance has notified the first one
// (or tried to) when firstInstance is false.
SingleInstanceGuard acquire_single_instance();

// Sends the raise request to the running instance; true when all bytes were
// written.
bool notifyRunningInstanceToRaise();

// Serves every pending raise request by bringing the window to the front.
void connect_single_instance_raise_handler(QLocalServer *server, QWidget *window);
