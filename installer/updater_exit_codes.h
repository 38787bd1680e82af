#pragma once

// The installer's exit codes, each stated here only. A header of values and
// nothing else: the program, which shares no code with the installer, reads
// the code of the installer's repair run from it too.
enum UpdaterExitCode {
    kExitSuccess = 0,
    kExitMissingArguments = 1,
    kExitEmptyArgument = 2,
    kExitSourceNotFound = 3,
    kExitTargetNotFound = 4,
    kExitCouldNotStop = 5,
    kExitPayloadNotFound = 6,
    // The update could not be copied: over the installation, or (before
    // anything is stopped) into the installer's own folder for it.
    kExitCopyFailed = 7,
    kExitRelaunchFailed = 8,
    kExitUnsafeTarget = 9,
    // Another run holds the installation: the repair of killed runs
    // (updater_main.h) does not wait for it; an update waits a bounded time
    // (kInstallationLockWaitMs), then ends before anything is stopped. A
    // raised update whose lock cannot be taken at all ends so too.
    kExitInstallationBusy = 10,
    // The repair: a killed run's leftovers could not all be put right, or
    // its lock could not be taken at all.
    kExitRepairIncomplete = 11,
    // The update is not the one the publisher signed (or cannot be shown to be).
    kExitUpdateNotVerified = 12,
    // What was handed over, or what the update holds, is not a plain file or
    // folder (a link, FIFO, socket or device), or an entry would leave the
    // update's folder.
    kExitUnsafePayload = 13,
    // Raised, the installer found its installation (the folder, a folder
    // above it, or the installer's own file) changeable by someone other
    // than root: nothing was stopped or changed.
    kExitUnsafeLayout = 14,
    kExitFatal = 99,
};
