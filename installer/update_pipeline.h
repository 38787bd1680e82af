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
std::string lockUnavailableMessage(const std::string &targetDir);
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
// is checked to be a file or a folder before anything is stopped.
PipelineResult RunUpdatePipeline(const std::string &sourceDir, const std::string &targetDir,
                                 const std::string &mainExeName, const InvokingUser &user);

// The run of a handed update: the signed archive `archivePath` (its signature
// beside it as "<archive>.sig") is copied into the installer's private folder,
// verified against the built-in key and unpacked there (verified_update.h)
// before anything is stopped or changed; the payload is then installed from
// that folder, never from `sourceDir`, the folder the program unpacked (named
// in the messages). The private folder is removed at the end.
PipelineResult RunVerifiedUpdate(const std::string &sourceDir, const std::string &archivePath,
                                 const std::string &targetDir, const std::string &mainExeName,
                                 const InvokingUser &user, const std::string &publicKeyBase64);
