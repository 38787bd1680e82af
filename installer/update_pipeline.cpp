/*
 * Runs one update from its first checks to the copy, and builds the texts shown when it is
 * refused. RunVerifiedUpdate has the archive verified and unpacked into a private folder, hands
 * that folder to RunUpdatePipeline and removes it afterwards. RunUpdatePipeline keeps a fixed
 * order: check the entries, pin and lock the installation, stop its processes, repair what a
 * killed run left, find the payload root, copy, then commit or roll back. A refusal travels back
 * as an exit code and a message in PipelineResult. The two reason functions answer with an empty
 * string when they have no objection; the pipeline does not call them itself.
 */
#include "installer/update_pipeline.h"

#include "installer/backup_restore.h"
#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/payload_copy.h"
#include "installer/process_stop.h"
#include "installer/updater_names.h"
#include "installer/verified_update.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// Held as std::string so that the messages below can join them to literals with +.
const std::string kUpdater = kUpdaterProgramName;
const std::string kMain = kMainProgramName;

// unsafeTargetReason compares these with the whole canonical path, so /opt itself is refused while
// /opt/app passes this list. A folder below an entry needs an entry of its own, as /usr/lib has
// beside /usr.
const char *const kSystemFolders[] = {
    "/bin",       "/boot",          "/dev",           "/etc",      "/home",      "/lib",
    "/lib32",     "/lib64",         "/libx32",        "/media",    "/mnt",       "/opt",
    "/proc",      "/root",          "/run",           "/sbin",     "/srv",       "/sys",
    "/tmp",       "/usr",           "/usr/bin",       "/usr/lib",  "/usr/lib64", "/usr/libexec",
    "/usr/local", "/usr/local/bin", "/usr/local/lib", "/usr/sbin", "/usr/share", "/usr/local/share",
    "/var",       "/var/lib",       "/var/tmp",       "/snap",
};

} // namespace

std::string usageMessage()
{
    return "Usage: " + kUpdater +
           " <sourceDir> <targetDir> <mainExeName> <updateArchive>\n"
           "<sourceDir>: the folder the program unpacked the update into; it must exist, and is named in "
           "messages only.\n"
           "<updateArchive>: the signed update archive, its signature beside it as <updateArchive>.sig; "
           "the installer installs only what it unpacks from it itself.\n"
           "Error: missing command-line arguments.";
}

std::string emptyArgumentMessage()
{
    return "Error: empty source, target, or exe name argument.";
}

std::string sourceNotFoundMessage(const std::string &sourceDir)
{
    return "Error: Source Path Not Found:\n" + sourceDir;
}

std::string targetNotFoundMessage(const std::string &targetDir)
{
    return "Error: Target install directory not found:\n" + targetDir;
}

std::string couldNotStopMessage(const std::vector<std::string> &running)
{
    std::string names;
    // The separator goes before each name but the first, so "a" and "b" become "a, b" with nothing
    // to trim at the end.
    for (const std::string &name : running)
        names += (names.empty() ? "" : ", ") + name;
    // With no names to show, the text falls back to the main program or some other process, so the
    // sentence never ends in a blank.
    const std::string still = names.empty() ? kMain + ",\nor another process from the install folder"
                                            : names + " (from the install folder)";
    return "Error: Could not stop running processes within 30 seconds.\nStill running: " + still +
           ".\nClose them manually and retry.";
}

std::string payloadNotFoundMessage(const std::string &sourceDir, const std::string &mainExeName)
{
    return "Error: Source Path Not Found \u2014 could not locate payload.\nSearched recursively under:\n" +
           sourceDir + "\n\nExpected file: " + mainExeName;
}

// `error` is a Win32 code, since FormatWinError turns it into text; an errno has to be converted
// before it comes here.
std::string copyFailedMessage(const std::string &failedPath, unsigned error, const std::string &payloadRoot,
                              const std::string &targetDir)
{
    return "Error: Access Denied / copy failed on file (after 5 retries + rename fallback):\n" + failedPath +
           "\n\n" + FormatWinError(error) + "\n\nSource payload:\n" + payloadRoot + "\nTarget:\n" +
           targetDir + "\n\nTip: " + kUpdater +
           " requires administrator rights when the installation folder is not writable. "
           "If Win32 error 1224 (user-mapped section), close " +
           kMain + ", then retry.";
}

std::string relaunchFailedMessage(const std::string &exePath, unsigned error)
{
    return "Error: Update files were copied, but relaunch failed.\nTarget exe:\n" + exePath + "\n\n" +
           FormatWinError(error);
}

std::string unsafeTargetMessage(const std::string &targetDir, const std::string &reason)
{
    return "Error: Refusing to install into this folder:\n" + targetDir + "\n\n" + reason;
}

std::string unsafeLayoutMessage(const std::string &targetDir, const std::string &reason)
{
    // The full stop after `reason` is added here, so the reason must come without one.
    // unsafeTargetMessage adds none and shows its reason as it stands.
    return "Error: Refusing to install with administrator rights into this folder:\n" + targetDir + "\n\n" +
           reason + ".\n\nThe installation folder, every folder above it and " + kUpdater +
           " must belong to root and be writable by no one else. Nothing was stopped or changed.";
}

std::string installationBusyMessage(const std::string &targetDir)
{
    return "Error: Another update is being installed into this folder:\n" + targetDir +
           "\n\nNothing was stopped or changed. Wait until it has finished, then retry.";
}

std::string lockUnavailableMessage(const std::string &targetDir, bool blocked, unsigned error)
{
    // The lock's full path is shown because the blocked case asks the user to remove what stands
    // there.
    const std::string lock = "Error: The installation's lock could not be taken:\n" +
                             JoinPath(targetDir, kInstallationLockName) + "\n\n";
    // When something blocks the name, `error` is left out of the text: the remedy is to remove
    // that entry, and a system error would add nothing to it.
    if (blocked)
        return lock + "Nothing was stopped or changed. Remove what stands at that name, then retry.";
    return lock + FormatWinError(error) + "\n\nNothing was stopped or changed.";
}

std::string noSpaceMessage(const std::string &folder, InstallationLeft left)
{
    // The outcome must match what really happened to the installation, so the caller decides
    // `left` only after any rollback has ended. The advice to free space follows in all three
    // cases.
    const char *outcome = left == InstallationLeft::Untouched
                              ? "The update was not installed. Nothing was stopped or changed."
                          : left == InstallationLeft::AsItWas
                              ? "The update was not installed, and the installation is as it was."
                              : "The update was not installed; what it changed is put back by the next run.";
    return "Error: There is not enough space on the disk that holds this folder:\n" + folder + "\n\n" +
           outcome + " Free some space on that disk, then retry.";
}

std::string privateFolderMessage(const std::string &folder, const std::string &reason)
{
    return "Error: The update was not installed: the installer cannot write it into its folder:\n" + folder +
           "\n\n" + reason + "\n\nNothing was stopped or changed.";
}

std::string updateNotVerifiedMessage(const std::string &path, const std::string &reason)
{
    return "Error: The update was not installed: it could not be verified as the one Keyloom's publisher "
           "signed.\n" +
           path + "\n\n" + reason + "\n\nNothing was changed. Download the update again and retry.";
}

std::string unsafePayloadMessage(const std::string &path, const std::string &reason)
{
    return "Error: The update was not installed: it holds something that is not a plain file or folder.\n" +
           path + "\n\n" + reason + "\n\nNothing was changed. Download the update again and retry.";
}

std::string fatalMessage(bool standardException)
{
    return standardException ? kUpdater + " fatal error (exception). See " + kUpdater + ".log."
                             : kUpdater + " fatal error (unknown exception). See " + kUpdater + ".log.";
}

std::string unsafeTargetReason(const std::string &targetDir, const std::string &mainExeName)
{
    // The checks on the bare text come first. front() is reached only when the string is not
    // empty.
    if (targetDir.empty() || targetDir.front() != '/')
        return "The installation folder must be an absolute path.";
    // The name is later looked up relative to the open folder. A slash or ".." in it would lead
    // that lookup out of the folder, so "../other" is refused here.
    if (mainExeName.find('/') != std::string::npos || mainExeName == "." || mainExeName == "..")
        return "The program name must be a plain file name.";
    const std::string canonical = canonicalPath(targetDir);
    // Must stand before the comparisons below: a home folder that does not resolve either would
    // give an empty string too, and two empty strings would count as a match.
    if (canonical.empty())
        return "The installation folder cannot be resolved.";
    if (canonical == "/")
        return "The installation folder is the root folder.";
    for (const char *system : kSystemFolders)
        if (canonical == system)
            return "The installation folder is a system folder.";
    // Walks the whole account database from its start, so the home folders of service accounts
    // count as well as the invoking user's. Each is resolved before comparing, so a home reached
    // through a link is still recognised.
    setpwent();
    while (const passwd *pw = getpwent()) {
        if (pw->pw_dir && canonical == canonicalPath(pw->pw_dir)) {
            // The early return has to close the database itself, as the endpwent after the loop is
            // not reached.
            endpwent();
            return "The installation folder is a home folder.";
        }
    }
    endpwent();
    // A pinned installation is looked at through its pin, never by its path again.
    const UniqueFd folder = openInstallationFolder(isPinnedInstallation(targetDir) ? targetDir : canonical);
    struct stat st
    {
    };
    // The lookup goes through the open folder, so it concerns the folder that was opened even if
    // the path is swapped meanwhile. Flags 0 follow a link, so the kind tested is that of what the
    // name leads to; a folder of that name does not count as the program.
    if (!folder.valid() || ::fstatat(folder.get(), mainExeName.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode))
        return "The installation folder does not hold " + mainExeName + ".";
    return {};
}

std::string foreignInstallationReason(const std::string &targetDir, const std::string &mainExeName,
                                      const std::string &ownFolder)
{
    // The name is compared exactly, and before the folder, so a call with both wrong reports the
    // name.
    if (mainExeName != kMain)
        return "Run with administrator rights, the installer stops and starts only " + kMain + ", not " +
               mainExeName + ".";
    // Only `targetDir` is resolved here, so `ownFolder` must already be canonical or the two never
    // match. An empty `ownFolder` is refused first, because a target that cannot be resolved would
    // otherwise equal it.
    if (ownFolder.empty() || canonicalPath(targetDir) != ownFolder)
        return "Run with administrator rights, the installer installs only into the folder it stands in:\n" +
               ownFolder;
    return {};
}

// `line` is a fixed tag chosen by the caller, such as 501 for processes that would not stop. Keep
// each one distinct, so that a log entry still points to a single return.
void logEarlyReturn(int line, const std::string &reason, int code)
{
    LogLine("EarlyReturn",
            "line=" + std::to_string(line) + " " + reason + " returnCode=" + std::to_string(code));
}

namespace {

// A used-up quota (EDQUOT) is treated like a full disk (ENOSPC): in both cases the user has to
// free space. The argument is an errno, not a Win32 code.
bool noSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

// Each step that refuses fills in code and message, logs and returns at once; `ok` becomes true
// only after a committed copy. Up to the lock checks a return leaves the installation and its
// processes alone, while later returns come after the stopping has begun.
PipelineResult RunUpdatePipeline(const std::string &sourceDir, const std::string &targetDir,
                                 const std::string &mainExeName, const InvokingUser &user,
                                 const std::string &shownSource)
{
    PipelineResult result;
    result.targetDir = targetDir;
    result.exeName = mainExeName;
    StopScope scope = makeStopScope(targetDir, user.uid);

    // Before anything is stopped: a FIFO or device among the files to copy
    // would block the copy for good, halfway and with the program stopped.
    const std::string special = FindEntryNotFileOrFolder(sourceDir);
    // The search returns the path of an offending entry, and an empty string means that none was
    // found.
    if (!special.empty()) {
        result.code = kExitUnsafePayload;
        result.message = unsafePayloadMessage(
            special, "It is not a regular file or folder (a link, FIFO, socket or device).");
        logEarlyReturn(1302, "reason=special_file_in_payload path=[" + special + "]", result.code);
        return result;
    }

    // The installation as it is now: a path swapped meanwhile leads the run nowhere else.
    const InstallationPin pin(targetDir, user.raised);

    // From before anything is stopped to the end of the copy no other run
    // (nor a repair started by the program) changes the installation. A run
    // that keeps it is waited for a bounded time only: then this run ends
    // with nothing stopped or changed.
    const InstallationLock lock(targetDir, kInstallationLockWaitMs);
    // The lock and the pin are locals, so they last until this function returns and also cover the
    // commit or rollback. The lock, made last, is released first.
    if (lock.state() == InstallationLock::State::Busy) {
        result.code = kExitInstallationBusy;
        result.message = installationBusyMessage(targetDir);
        logEarlyReturn(1001, "reason=installation_busy path=[" + targetDir + "]", result.code);
        return result;
    }
    // Busy has been dealt with above, so here the lock failed for another reason, such as a
    // foreign entry at its name or a full disk.
    if (!lock.held() && user.raised) {
        // Root's rights never go on unguarded: whatever stands at the lock's
        // name, another run could be changing the installation meanwhile.
        result.code = kExitInstallationBusy;
        // lock.error() is an errno: noSpace takes it as it is, but the message needs a Win32 code
        // and so converts it. Nothing has been stopped yet, hence Untouched.
        result.message = noSpace(lock.error()) ? noSpaceMessage(targetDir, InstallationLeft::Untouched)
                                               : lockUnavailableMessage(targetDir, lock.blocked(),
                                                                        win32ErrorFromErrno(lock.error()));
        logEarlyReturn(1002, "reason=installation_lock_unavailable path=[" + targetDir + "]", result.code);
        return result;
    }
    // Without raised rights the run goes on without the lock and leaves only this trace in the
    // log.
    if (!lock.held())
        LogLine("RunUpdatePipeline", "installation lock not taken path=[" + targetDir + "]");

    LogLine("Sleep", "Sleep(500) begin");
    pauseMs(500);
    LogLine("Sleep", "Sleep(500) end");

    // The program first gets the chance to end by itself. This wait stands before beginStop, so it
    // does not use up the time limit for the forced stop.
    GracefulExitWait(mainExeName, scope);
    // One time limit from here to the end of the kill loop, whatever starts meanwhile.
    beginStop(scope);
    ForceKillMainApp(scope);
    AggressiveTerminateTargets(mainExeName, scope);
    std::vector<std::string> running;
    // The loop reports failure if something still runs, and fills `running` with the names for the
    // message. The run ends here because copying over files in use is what the stop is meant to
    // prevent; no journal exists yet, so there is nothing to roll back.
    if (!WaitAndKillLoop(mainExeName, scope, &running)) {
        result.code = kExitCouldNotStop;
        result.message = couldNotStopMessage(running);
        logEarlyReturn(501, "reason=could_not_stop_running_processes", result.code);
        return result;
    }

    // A run killed before it ended left a mixed installation: put right
    // first, before this run's payload is even looked for.
    RecoverInterruptedRuns(targetDir);

    // The repair above may have taken time in which the program was started again, so it is
    // stopped once more. The pause after it must stay between this kill and the copy, to let files
    // still held be released.
    ForceKillMainApp(scope);
    LogLine("RunUpdatePipeline", "Sleep(2000) final pre-copy lock release begin");
    pauseMs(2000);
    LogLine("RunUpdatePipeline", "Sleep(2000) final pre-copy lock release end");

    // The payload may lie in a subfolder of `sourceDir`, so the folder that holds the main program
    // is searched for and becomes the root of the copy.
    const std::string payloadRoot = DeterminePayloadRoot(sourceDir, mainExeName);
    if (payloadRoot.empty()) {
        result.code = kExitPayloadNotFound;
        result.message = payloadNotFoundMessage(shownSource.empty() ? sourceDir : shownSource, mainExeName);
        logEarlyReturn(601, "reason=payload_not_found_after_search", result.code);
        return result;
    }
    LogLine("PayloadRoot", "final payloadRoot=[" + payloadRoot + "]");
    // A link where the update puts a file or folder would take the copy
    // outside the installation: refused before anything is written. (The
    // copy itself never follows one either, should one appear meanwhile.)
    const std::string link = FindLinkInInstallation(payloadRoot, targetDir);
    // This check needs `payloadRoot`, since the payload decides which names in the installation
    // matter. That is why it cannot run before the processes are stopped.
    if (!link.empty()) {
        result.code = kExitUnsafeTarget;
        result.message = unsafeTargetMessage(
            targetDir, "It holds a link where the update puts a file or folder:\n" + link);
        logEarlyReturn(902, "reason=link_in_installation path=[" + link + "]", result.code);
        return result;
    }
    // Declared outside the copy so that it outlives it: what the copy records here is what
    // commitCopy or rollbackCopy then works from. Exactly one of the two is called, depending on
    // copy.ok.
    CopyJournal journal;
    const CopyTreeResult copy = CopyTreeWithRetries(payloadRoot, targetDir, mainExeName, scope, journal);
    if (copy.ok) {
        commitCopy(journal);
        LogLine("CopyTreeWithRetries", "completed ok=true");
        result.code = 0;
        result.ok = true;
        return result;
    }
    // The rollback must come before the message, which depends on its result. With a full disk,
    // true gives AsItWas; false gives ForTheNextRun, where RecoverInterruptedRuns of the next run
    // takes over. For other errors the message does not change with it.
    const bool putBack = rollbackCopy(journal);
    result.code = kExitCopyFailed;
    result.message =
        copy.error == kWin32DiskFull
            ? noSpaceMessage(targetDir, putBack ? InstallationLeft::AsItWas : InstallationLeft::ForTheNextRun)
            : copyFailedMessage(copy.failedPath, copy.error, shownSource.empty() ? payloadRoot : shownSource,
                                targetDir);
    logEarlyReturn(701, "reason=copy_failed path=[" + copy.failedPath + "] " + FormatWinError(copy.error),
                   result.code);
    return result;
}

// Verification comes before the pipeline, so a refused update never reaches the stopping of
// processes. Each case leaves the switch with break, not return, so that the removal of the
// private folder at the end is reached.
PipelineResult RunVerifiedUpdate(const std::string &sourceDir, const std::string &archivePath,
                                 const std::string &targetDir, const std::string &mainExeName,
                                 const InvokingUser &user, const std::string &publicKeyBase64)
{
    // Owned by this function: prepareVerifiedUpdate fills it, and it must stay in place until the
    // pipeline has finished copying from update.payload.
    VerifiedUpdate update;
    const UpdateCheck check = prepareVerifiedUpdate(archivePath, user, publicKeyBase64, update);
    PipelineResult result;
    switch (check.refusal) {
    case UpdateRefusal::None:
        // The student knows the folder the program unpacked, not the private one.
        result = RunUpdatePipeline(update.payload, targetDir, mainExeName, user, sourceDir);
        break;
    // Shares its exit code with a failed copy over the installation, but here the pipeline has not
    // started. A full disk is therefore reported as Untouched, with the private folder's path
    // instead of the target's.
    case UpdateRefusal::CannotWrite:
        result.code = kExitCopyFailed;
        result.message = check.error == kWin32DiskFull
                             ? noSpaceMessage(check.path, InstallationLeft::Untouched)
                             : privateFolderMessage(check.path, check.reason);
        logEarlyReturn(702, "reason=private_folder_not_written path=[" + check.path + "] " + check.reason,
                       result.code);
        break;
    case UpdateRefusal::NotVerified:
        result.code = kExitUpdateNotVerified;
        result.message = updateNotVerifiedMessage(check.path, check.reason);
        logEarlyReturn(1201, "reason=update_not_verified path=[" + check.path + "] " + check.reason,
                       result.code);
        break;
    case UpdateRefusal::NotAFile:
    case UpdateRefusal::UnsafeEntry:
        result.code = kExitUnsafePayload;
        result.message = unsafePayloadMessage(check.path, check.reason);
        logEarlyReturn(1301, "reason=unsafe_update path=[" + check.path + "] " + check.reason, result.code);
        break;
    }
    // The refusal cases leave both fields empty, so they are set here for every outcome. The
    // pipeline has already set the same values in its own result.
    result.targetDir = targetDir;
    result.exeName = mainExeName;
    removeVerifiedUpdate(update);
    return result;
}
