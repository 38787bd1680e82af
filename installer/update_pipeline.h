#pragma once

#include <string>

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

enum UpdaterExitCode {
    kExitSuccess = 0,
    kExitMissingArguments = 1,
    kExitEmptyArgument = 2,
    kExitSourceNotFound = 3,
    kExitTargetNotFound = 4,
    kExitCouldNotStop = 5,
    kExitPayloadNotFound = 6,
    kExitCopyFailed = 7,
    kExitRelaunchFailed = 8,
    kExitUnsafeTarget = 9,
    // The repair of killed runs (updater_main.h): another run holds the
    // installation, or a killed run's leftovers could not all be put right.
    kExitInstallationBusy = 10,
    kExitRepairIncomplete = 11,
    kExitFatal = 99,
};

std::string usageMessage();
std::string emptyArgumentMessage();
std::string sourceNotFoundMessage(const std::string &sourceDir);
std::string targetNotFoundMessage(const std::string &targetDir);
std::string couldNotStopMessage();
std::string payloadNotFoundMessage(const std::string &sourceDir, const std::string &mainExeName);
std::string copyFailedMessage(const std::string &failedPath, unsigned error, const std::string &payloadRoot,
                              const std::string &targetDir);
std::string relaunchFailedMessage(const std::string &exePath, unsigned error);
std::string unsafeTargetMessage(const std::string &targetDir, const std::string &reason);
std::string fatalMessage(bool standardException);

// Empty when the folder may receive an update; otherwise why not. A target must be
// an absolute folder that already holds the main program and is neither the root,
// a home folder nor a system folder.
std::string unsafeTargetReason(const std::string &targetDir, const std::string &mainExeName);

void logEarlyReturn(int line, const std::string &text);

PipelineResult RunUpdatePipeline(const std::string &sourceDir, const std::string &targetDir,
                                 const std::string &mainExeName, const InvokingUser &user);
