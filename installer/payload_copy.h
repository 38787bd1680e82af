#pragma once

#include "installer/copy_journal.h"

#include <functional>
#include <string>

struct StopScope;

// Finding the folder of the unpacked update that holds the main program, and
// copying it over the installation with retries. Every replaced entry is kept
// until the whole copy has succeeded, so that a copy that fails for good puts the
// old installation back exactly as it was, and so does the next run after one
// that was killed (copy_journal.h, backup_restore.h). The kept entries and
// the files being written lie in one private folder of the run inside the
// installation, whose name the payload does not carry: no payload name can
// meet a backup's.

struct CopyTreeResult
{
    bool ok = true;
    std::string failedPath;
    unsigned error = 0;
};

inline constexpr int kPayloadSearchMaxDepth = 12;

std::string FindPayloadRoot(const std::string &root, const std::string &mainExeName, int maxDepth);
// `sourceDir` itself when it holds the main program, else the search's result.
std::string DeterminePayloadRoot(const std::string &sourceDir, const std::string &mainExeName);

// The first entry of the installation that is a symbolic link where the
// payload puts a file or folder (folders the payload shares with it are
// searched, links never followed); empty when there is none. Logged.
std::string FindLinkInInstallation(const std::string &source, const std::string &destination);

// The first entry under `root` (itself included) that is neither a regular
// file nor a folder: a link, FIFO, socket or device, or an entry that cannot
// be looked at; empty when there is none. Links are not followed and nothing
// is opened for reading, so a FIFO never blocks the check. Logged.
std::string FindEntryNotFileOrFolder(const std::string &root);

// True when `name` in the folder `dirFd` ("" for `dirFd` itself) does not lie
// on the mount of the open folder `parentFd`: the root of a mount, on
// another mount, or on another device. What cannot be told counts as one.
bool crossesMount(int parentFd, int dirFd, const std::string &name);

// Removes the entry `name` of the open folder `parentFd` (`path` names it in
// the log): a file, or a folder with everything in it; links are removed as
// links. A mount point is never entered nor removed, whatever its device
// number (a bind mount shares the one of the folder it is mounted in): it
// stays with its folders, and is logged.
bool removeTreeAt(int parentFd, const std::string &name, const std::string &path);

CopyTreeResult CopyTreeOnce(const std::string &source, const std::string &destination, CopyJournal &journal);
CopyTreeResult CopyTreeWithRetries(const std::string &source, const std::string &destination,
                                   const std::string &mainExeName, const StopScope &scope,
                                   CopyJournal &journal);

// Test seam: called before each file is written with its destination; a non-zero
// Win32 code fails that file as if the write had failed with it.
void setCopyFaultInjector(std::function<unsigned(const std::string &destination)> injector);
