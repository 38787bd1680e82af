#pragma once

#include <string>

// With raised rights the installer runs only from an installation no one but
// root can change: the program asks pkexec only for such a one, and the
// installer holds itself to the same rule, since an administrator may start
// it (pkexec, sudo) in any layout a student set up.

// Why the layout of `image`, the installer's own file, is not root's alone;
// empty when it is. The file a regular file, not a link, and it and every
// folder above it (the installation folder and each folder up to "/") owned
// by root and writable by neither group nor others. The text names the first
// path that fails.
std::string raisedLayoutRefusal(const std::string &image);
