#pragma once

// The process at the other end of a connected local socket.

// True when it is stopped (by a stop signal, or held by a debugger): it
// takes what is sent into its socket's queue and never acts on it. False
// when it runs, or when it cannot be told.
bool KeyloomLocalSocketPeerIsStopped(int socketFd);
