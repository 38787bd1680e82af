#pragma once

#include "installer/installer_platform.h"

#include <string>
#include <sys/stat.h>

// With raised rights the installer runs only from an installation no one but
// root can change: the program asks pkexec only for such a one, and the
// installer holds itself to the same rule, since an administrator may start
// it (pkexec, sudo, a root shell) in any layout a student set up.

// The installation of a raised run, opened before it is checked: the folder
// of `installer` (the path the run was started by) is opened one name at a
// time from "/", never following a link, and each opened folder and the
// installer's own file are then checked through their descriptors: the file
// a regular file, not a link, and the one that runs (`running`, its
// identity), and it and every folder from the installation up to "/" owned
// by root and writable by neither group nor others. So the folder checked is
// the folder the run works in, whatever changes meanwhile.
struct RaisedInstallation
{
    std::string refusal; // why the layout is not root's alone, naming the path at fault; empty when it is
    std::string folder;  // the installation folder, as the path the run was started by names it
    UniqueFd pinned;     // that folder, open; valid when `refusal` is empty
};
RaisedInstallation openRaisedInstallation(const std::string &installer, const struct stat &running);

// The path the running installer was started by (`argv0`) as an absolute
// path without "." or "..": relative to the working folder when it names a
// folder, else (found through PATH) the file that runs.
std::string startedPath(const char *argv0);
