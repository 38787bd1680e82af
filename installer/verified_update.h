#pragma once

#include "installer/installer_platform.h"
#include "installer/update_archive_limits.h"

#include <string>

// The update the installer installs is the archive the publisher signed, never
// the folder the program unpacked: the program and anything running as the
// student may change that folder at any time, also after it was checked. The
// archive and its detached signature ("<archive>.sig") are each read once,
// without following a link or waiting on a special file, into a private
// folder of the installer's own (0700, made fresh under a folder of the
// installer's user that nobody else can write); the copy is verified and then
// unpacked there, with the program's refusals: no entry leaves the folder, no
// link or special file, the caps on entries and sizes. The student's files
// are not read again.

// Each private folder ("KeyloomUpdate-" and six characters) is locked (flock)
// by its run for as long as the run lasts; the system drops the lock when the
// run ends, also when it is killed. Every run first removes the private
// folders of its user that no run holds, so a killed run's archive copy and
// payload do not stay for good. Folders are made and swept under one lock
// file beside them ("KeyloomUpdate.lock"), so a folder is never seen between
// its making and its locking.
struct VerifiedUpdate
{
    std::string folder;  // the private folder; empty until made
    std::string payload; // the unpacked archive inside it
    UniqueFd hold;       // the private folder, open and locked while the run lasts
};

enum class UpdateRefusal {
    None,
    NotVerified, // missing, unreadable, too large, or its signature does not verify
    NotAFile,    // the archive or its signature is a link, a FIFO, a socket, a device or a folder
    UnsafeEntry, // the verified archive holds an entry that may not be unpacked
    CannotWrite, // the private folder cannot take the update: its disk is full, or a write fails
};

struct UpdateCheck
{
    UpdateRefusal refusal = UpdateRefusal::None;
    std::string path;   // what was refused; for CannotWrite the folder the private folder lies in
    std::string reason; // why, fit to show
    unsigned error = 0; // CannotWrite: the Win32 code of the failed write
};

UpdateCheck prepareVerifiedUpdate(const std::string &archivePath, const InvokingUser &user,
                                  const std::string &publicKeyBase64, VerifiedUpdate &update,
                                  const UpdateArchiveLimits &limits = UpdateArchiveLimits());

// Removes the private folder and everything in it; links inside are removed as links.
void removeVerifiedUpdate(VerifiedUpdate &update);
