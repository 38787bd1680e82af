#pragma once

#include <QString>

class KeyloomSharedSegment;
class QLocalServer;
class QWidget;

// One running copy per user and data folder: the first instance holds a
// one-byte shared memory segment and listens on a local server; a later start
// on the same data tells it to come to the front ("RAISE\n") and ends. A
// start that finds the segment taken but no copy that takes the request (none
// listens, or the one that does is stopped) says so and starts as the one
// copy, listening from then on. When no segment can be had at all the
// program starts unguarded but listening (and the trace log says so).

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
    QString notice; // what the student is told once the window shows; empty when all went as usual
};

// The notice of a start that found another copy's guard but no copy that
// answers behind it, and so started on its own.
QString single_instance_unanswered_notice();

// The guard step of start-up. A second instance has brought the first one
// to the front when firstInstance is false.
SingleInstanceGuard acquire_single_instance();

// What a raise request met.
enum class RaiseRequest {
    Delivered, // a running copy took it
    NoCopy,    // nothing listens under the server's name
    NoAnswer,  // a copy listens but would never act on it (it is stopped, or does not take the bytes)
};

// Sends the raise request to the running instance.
RaiseRequest notifyRunningInstanceToRaise();

// Serves every pending raise request by bringing the window to the front.
void connect_single_instance_raise_handler(QLocalServer *server, QWidget *window);
