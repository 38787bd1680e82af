#pragma once

#include "installer/updater_exit_codes.h"

#include <string>
#include <vector>

struct InvokingUser;

// The one update a run performs: wait for the main program, stop what runs from
// the installation, find the payload and copy it over the installation.

struct PipelineResult
{
    int code = 0;
    std::string message;
    std::string targetDir;
    std::string exeName;
    bool ok = false;
};

std::string usageMessage();
std::string emptyArgumentMessage();
std::string sourceNotFoundMessage(const std::string &sourceDir);
std::string targetNotFoundMessage(const std::string &targetDir);
// Names what still runs from the installation (each name once).
std::string couldNotStopMessage(const std::vector<std::string> &running);
std::string payloadNotFoundMessage(const std::string &sourceDir, const std::string &mainExeName);
std::string copyFailedMessage(const std::string &failedPath, unsigned error, const std::string &payloadRoot,
                              const std::string &targetDir);
std::string relaunchFailedMessage(const std::string &exePath, unsigned error);
std::string unsafeTargetMessage(const std::string &targetDir, const std::string &reason);
std::string unsafeLayoutMessage(const std::string &targetDir, const std::string &reason);
std::string installationBusyMessage(const std::string &targetDir);
// The installation's lock could not be taken: something that is not the
// lock stands at its name (`blocked`), or the system's error `error`.
std::string lockUnavailableMessage(const std::string &targetDir, bool blocked, unsigned error);
// A disk with no space (or no inode) left: names the folder on it, which is
// still there, and what became of the installation.
enum class InstallationLeft {
    Untouched,     // nothing was stopped or changed
    AsItWas,       // changed, and put back as it was
    ForTheNextRun, // changed; its backups are kept for the next run to put it back
};
std::string noSpaceMessage(const std::string &folder, InstallationLeft left);
// The installer's own folder for the update cannot take it (a write failed).
std::string privateFolderMessage(const std::string &folder, const std::string &reason);
std::string updateNotVerifiedMessage(const std::string &path, const std::string &reason);
std::string unsafePayloadMessage(const std::string &path, const std::string &reason);
std::string fatalMessage(bool standardException);

// Empty when the folder may receive an update; otherwise why not. A target must be
// an absolute folder that already holds the main program and is neither the root,
// a home folder nor a system folder.
std::string unsafeTargetReason(const std::string &targetDir, const std::string &mainExeName);

// With raised rights nothing the installer changes comes from its command
// line, which the student writes: empty when `targetDir` is `ownFolder`, the
// folder the installer stands in, and `mainExeName` the main program's own
// name; otherwise why not.
std::string foreignInstallationReason(const std::string &targetDir, const std::string &mainExeName,
                                      const std::string &ownFolder);

// One "EarlyReturn" line: the return site, the reason and "returnCode=" with `code`.
void logEarlyReturn(int line, const std::string &reason, int code);

// The run from a payload folder only the installer can change: every entry
// is checked to be a file or a folder before anything is stopped. Messages
// name `shownSource` as the update's folder when given.
PipelineResult RunUpdatePipeline(const std::string &sourceDir, const std::string &targetDir,
                                 const std::string &mainExeName, const InvokingUser &user,
                                 const std::string &shownSource = {});

// The run of a handed update: the signed archive `archivePath` (its signature
// beside it as "<archive>.sig") is copied into the installer's private folder,
// verified against the built-in key and unpacked there (verified_update.h)
// before anything is stopped or changed; the payload is then installed from
// that folder, never from `sourceDir`, the folder the program unpacked (named
// in the messages). The private folder is removed at the end.
PipelineResult RunVerifiedUpdate(const std::string &sourceDir, const std::string &archivePath,
                                 const std::string &targetDir, const std::string &mainExeName,
                                 const InvokingUser &user, const std::string &publicKeyBase64);
