#pragma once

#include <QString>

class KeyloomSharedSegment;
class QLocalServer;
class QWidget;

// One running copy per user and data folder: the first instance holds a
// one-byte shared memory segment and listens on a local server; a later start
// on the same data tells it to come to the front ("RAISE\n") and ends. When
// the guard cannot be set up the program starts unguarded (and the trace log
// says so).

inline constexpr char kSingleInstanceSharedKey[] = "Vantrel.SingleInstance.SharedMem.v1";
inline constexpr char kSingleInstanceServerName[] = "Vantrel.SingleInstance.LocalServer.v1";
inline constexpr char kSingleInstanceRaiseMessage[] = "RAISE\n";

// Both names carry the user id: machine-wide names would tell a second user
// that the program already runs, and let him raise the first user's window.
// Both are paths in a private folder of the product's data folder
// ("<data>/Keyloom/single_instance"), so that every start on that data meets
// them whatever runtime or temporary folder it was given, and a start on
// other data does not: the segment's key is derived from its name's text
// (no file is made for it), the server's socket lies at the other path (a
// path past a socket address's limit is reached through the folder, held
// open: KeyloomLocalSocketName).
QString single_instance_shared_key();
QString single_instance_server_name();

struct SingleInstanceGuard
{
    KeyloomSharedSegment *segment = nullptr; // owned by the caller (held until main ends)
    QLocalServer *server = nullptr;          // child of the application object; null when listening failed
    bool firstInstance = false;              // also when no guard could be set up (segment null)
};

// The guard step of start-up. A second instance has notified the first one
// (or tried to) when firstInstance is false.
SingleInstanceGuard acquire_single_instance();

// Sends the raise request to the running instance; true when all bytes were
// written.
bool notifyRunningInstanceToRaise();

// Serves every pending raise request by bringing the window to the front.
void connect_single_instance_raise_handler(QLocalServer *server, QWidget *window);
