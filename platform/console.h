#pragma once

// Stands in for FreeConsole plus reopening the standard streams on "NUL":
// a Linux process has no console to detach from, so standard output and
// standard error are reopened on /dev/null.
void KeyloomDetachConsole();
