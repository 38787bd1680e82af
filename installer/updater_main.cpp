/*
 * Takes an installer run from its arguments to its exit code: either an update of an installation,
 * or a repair of what interrupted runs left in it. `UpdaterMain` opens the log, picks one of the
 * two and turns an exception that reaches it into the fatal exit code. An update checks its
 * folders on the calling thread, then runs the pipeline on a second thread while the splash has
 * the first. `result` is what the two share, and the calling thread reads it only after the join.
 * The log is closed last, so alerts and other log lines have to come before that.
 */
#include "installer/updater_main.h"

#include "installer/backup_restore.h"
#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/process_stop.h"
#include "installer/raised_layout.h"
#include "installer/relaunch.h"
#include "installer/update_pipeline.h"
#include "installer/update_signing_key.h"

#include <cstring>
#include <exception>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace {

// The identity of the file this process runs.
struct stat runningImage()
{
    // Zeroed first, so a failed `stat` gives an all-zero identity, not stray stack contents.
    struct stat st
    {
    };
    ::stat("/proc/self/exe", &st);
    return st;
}

// Ends the log, so it belongs at the very end of a run: callers return its value at once.
int finishRun(int code)
{
    LogLine("Exit", "returnCode=" + std::to_string(code));
    closeInstallerLog();
    return code;
}

// Logs the reason before the alert, because the alert may stand open for long and the reason is
// then already written. `line` is a fixed number that marks the exit in the log, such as 301 for a
// missing source folder.
int earlyExit(UpdaterUi &ui, int line, int code, const std::string &reason, const std::string &message)
{
    logEarlyReturn(line, reason, code);
    Alert(ui, message);
    return finishRun(code);
}

int runUpdater(int argc, char **argv, UpdaterUi &ui, const InvokingUser &user)
{
    std::string commandLine;
    // Rebuilt from `argv` with each argument in quotes, so that empty arguments and spaces show.
    // Quotes inside an argument are not escaped: this is for reading, not for running again.
    for (int i = 0; i < argc; ++i)
        commandLine += (i ? " " : "") + std::string("\"") + argv[i] + "\"";
    LogLine("CommandLine", "GetCommandLineW=[" + commandLine + "]");
    LogLine("Argc", "argc=" + std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        LogLine(("Argv" + std::to_string(i)).c_str(), "argv[" + std::to_string(i) + "]=[" + argv[i] + "]");
    // The program's own name counts too: three arguments make `argc` 4, and `argv[1]` to `argv[3]`
    // may be read only past this check.
    if (argc < 4)
        return earlyExit(ui, 101, kExitMissingArguments,
                         "reason=missing_command_line_arguments argc=" + std::to_string(argc),
                         usageMessage());

    const std::string sourceDir = argv[1];
    std::string targetDir = argv[2];
    const std::string mainExeName = argv[3];
    // The signed archive the payload was unpacked from follows the three
    // arguments; its signature lies beside it.
    const std::string archivePath = argc > 4 ? argv[4] : "";
    LogLine("ArgsParsed",
            "sourceArg=[" + sourceDir + "] targetDir=[" + targetDir + "] exeName=[" + mainExeName + "]");
    LogLine("ArgsParsed", "updateArchive=[" + archivePath + "]");
    if (sourceDir.empty() || targetDir.empty() || mainExeName.empty())
        return earlyExit(ui, 201, kExitEmptyArgument, "reason=empty_source_target_or_exe_name",
                         emptyArgumentMessage());

    // False is no error, the run goes on without a window. From here until the pipeline starts,
    // each refusal closes the splash before its alert, as the splash would otherwise stay on top
    // beside it.
    const bool windowed = ui.createSplash();
    LogLine("Splash", windowed ? "shown" : "create_failed_continuing_headless");

    const bool sourceExists = isDirectory(sourceDir);
    LogLine("VerifySourcePath", "path=[" + sourceDir + "] DirExists=" + (sourceExists ? "true" : "false"));
    if (!sourceExists) {
        ui.closeSplash();
        return earlyExit(ui, 301, kExitSourceNotFound,
                         "reason=source_path_not_found path=[" + sourceDir + "]",
                         sourceNotFoundMessage(sourceDir));
    }
    const bool targetExists = isDirectory(targetDir);
    LogLine("VerifyTargetPath", "path=[" + targetDir + "] DirExists=" + (targetExists ? "true" : "false"));
    if (!targetExists) {
        ui.closeSplash();
        return earlyExit(ui, 401, kExitTargetNotFound,
                         "reason=target_install_dir_not_found path=[" + targetDir + "]",
                         targetNotFoundMessage(targetDir));
    }
    // Raised, the installation is the folder the installer stands in,
    // opened first and checked as opened: the run works in that very folder.
    std::optional<InstallationPin> raisedPin;
    if (user.raised) {
        RaisedInstallation raised = openRaisedInstallation(startedPath(argv[0]), runningImage());
        // The refusal is looked at before `raised.folder` is used as the installation to compare
        // with.
        if (!raised.refusal.empty()) {
            ui.closeSplash();
            return earlyExit(ui, 1401, kExitUnsafeLayout, "reason=unsafe_layout " + raised.refusal,
                             unsafeLayoutMessage(raised.folder, raised.refusal));
        }
        const std::string foreign = foreignInstallationReason(targetDir, mainExeName, raised.folder);
        if (!foreign.empty()) {
            ui.closeSplash();
            return earlyExit(ui, 903, kExitUnsafeTarget,
                             "reason=not_own_installation path=[" + targetDir + "] exeName=[" + mainExeName +
                                 "] own=[" + raised.folder + "]",
                             unsafeTargetMessage(targetDir, foreign));
        }
        targetDir = raised.folder; // never again through the path the student named
        // `raised` ends with this block, so what it holds open is moved into the optional declared
        // outside, which lives until the function returns.
        raisedPin.emplace(targetDir, std::move(raised.pinned));
    }
    // Everything under the target is stopped and overwritten: only a real installation qualifies.
    std::string unsafe = unsafeTargetReason(targetDir, mainExeName);
    // Only asked when the first check found nothing, so the first reason found is the one shown.
    if (unsafe.empty()) {
        // A payload inside the installation, or the other way round, would copy into itself.
        const std::string source = canonicalPath(sourceDir);
        const std::string target = canonicalPath(targetDir);
        // Tested both ways round: a payload in /opt/app/new for the target /opt/app is caught by
        // the first test, a target inside the payload folder by the second.
        if (PathIsUnderDirectory(source, target) || PathIsUnderDirectory(target, source))
            unsafe = "The update folder and the installation folder overlap.";
    }
    if (!unsafe.empty()) {
        ui.closeSplash();
        return earlyExit(ui, 901, kExitUnsafeTarget, "reason=unsafe_target path=[" + targetDir + "]",
                         unsafeTargetMessage(targetDir, unsafe));
    }

    // The installation as it is now, held until the program is started
    // again from it: a path swapped meanwhile leads nowhere else.
    const InstallationPin pin(targetDir, user.raised);
    // Written by the pipeline thread without a lock. The join is what makes it complete and
    // visible here, so nothing may read it earlier.
    PipelineResult result;
    // The lambda refers to locals of this function, so the thread has to be joined before they go.
    std::thread pipeline([&] {
        // An exception that left the thread's function would end the whole process through
        // `std::terminate`. It is turned into a failed result instead, which the common ending
        // below reports.
        try {
            result = RunVerifiedUpdate(sourceDir, archivePath, targetDir, mainExeName, user,
                                       kUpdateSigningPublicKey);
        } catch (const std::exception &e) {
            LogLine("FatalException", e.what());
            result.ok = false;
            result.code = kExitFatal;
            result.message = fatalMessage(true);
        } catch (...) {
            LogLine("FatalException", "unknown");
            result.ok = false;
            result.code = kExitFatal;
            result.message = fatalMessage(false);
        }
        // Stands after the handlers, so that the window hears of a failed run as well, and after
        // `result` is filled in.
        ui.pipelineFinished();
    });

    // Call it only after the join and with `result.ok` set. A failed start turns the good result
    // into a failed one, so the ending below shows the alert and returns kExitRelaunchFailed
    // although the update itself went through.
    const auto relaunch = [&](bool logFailure) {
        unsigned error = 0;
        if (LaunchMainApp(result.targetDir, result.exeName, user, error))
            return true;
        result.ok = false;
        result.code = kExitRelaunchFailed;
        result.message = relaunchFailedMessage(JoinPath(result.targetDir, result.exeName), error);
        if (logFailure)
            logEarlyReturn(801, "reason=relaunch_failed " + FormatWinError(error), result.code);
        return false;
    };

    bool handled = false;
    if (windowed) {
        // The callback runs on the window thread. The pipeline has little left to do once it has
        // reported, so the join is short. The program is started before the success display
        // appears, and a failed update starts nothing here.
        handled = ui.runWindowLoop([&] {
            pipeline.join();
            return result.ok && relaunch(true);
        });
    }
    if (!handled) {
        // Headless, or the splash was closed before the pipeline reported: the program
        // is still started again after a successful copy.
        if (pipeline.joinable())
            pipeline.join();
        // Here a failed start is not logged as an early return, but it still changes `result`. The
        // pause follows a successful start only.
        if (result.ok && relaunch(false))
            pauseMs(1000);
    }
    // The callback may have joined already, and joining a second time would throw, hence the test.
    if (pipeline.joinable())
        pipeline.join();

    if (result.ok) {
        LogLine("Exit", "returnCode=" + std::to_string(kExitSuccess) + " success");
        closeInstallerLog();
        return kExitSuccess;
    }
    // A failed result without a message ends without an alert.
    if (!result.message.empty())
        Alert(ui, result.message);
    LogLine("Exit", "returnCode=" + std::to_string(result.code));
    closeInstallerLog();
    // A failed run must not end with the success code: `ok` false with `code` still kExitSuccess
    // returns kExitCopyFailed.
    return result.code == kExitSuccess ? kExitCopyFailed : result.code;
}

// A function of its own so that the lock and the pin, both locals, are let go on return, before
// the caller closes the log.
int repairUnderLock(const std::string &targetDir, const InvokingUser &user)
{
    const char *tag = "Recovery";
    const InstallationPin pin(targetDir, user.raised);
    // A run under way holds the lock for as long as it copies: never waited for.
    const InstallationLock lock(targetDir, 0);
    // Busy is told apart from a lock that cannot be taken at all, because each has its own exit
    // code: another run at work is not a failed repair.
    if (lock.state() == InstallationLock::State::Busy) {
        LogLine(tag, "another run holds the installation; nothing was changed");
        return kExitInstallationBusy;
    }
    if (!lock.held()) {
        // Not another run's: the leftovers stay, and the repair ends as one that could not put them right.
        const std::string cause = lock.blocked() ? "something that is not the lock stands at its name"
                                                 : FormatWinError(win32ErrorFromErrno(lock.error()));
        LogLine(tag, "the installation's lock cannot be taken (" + cause + "); nothing was changed");
        return kExitRepairIncomplete;
    }
    // Counts the backup folders that stay behind: 0 ends as success, 1 or more as
    // kExitRepairIncomplete.
    int left = 0;
    RecoverInterruptedRuns(targetDir, &left);
    LogLine(tag, "end backup_folders_left=" + std::to_string(left));
    return left == 0 ? kExitSuccess : kExitRepairIncomplete;
}

// The option stands where an update has its source folder, so the target and the program name keep
// their places at `argv[2]` and `argv[3]`. Refusals are only logged, no alert is shown.
int runRepair(int argc, char **argv, const InvokingUser &user)
{
    const char *tag = "Recovery";
    // `argc` is tested first, as `argv[2]` and `argv[3]` may not exist. It is tested again below
    // to tell missing arguments from empty ones.
    if (argc < 4 || !*argv[2] || !*argv[3]) {
        LogLine(tag, "usage: " + std::string(kRepairOption) + " <targetDir> <mainExeName>");
        return finishRun(argc < 4 ? kExitMissingArguments : kExitEmptyArgument);
    }
    std::string targetDir = argv[2];
    const std::string mainExeName = argv[3];
    LogLine(tag, "begin targetDir=[" + targetDir + "] exeName=[" + mainExeName + "]");
    // Holds the first reason to refuse. Each later check runs only while it is empty, and the
    // repair starts only if it still is at the end.
    std::string unsafe;
    std::optional<InstallationPin> raisedPin;
    if (user.raised) {
        // As the install run: the folder the installer stands in, opened and checked as opened.
        RaisedInstallation raised = openRaisedInstallation(startedPath(argv[0]), runningImage());
        if (!raised.refusal.empty()) {
            LogLine(tag, "refused: " + raised.refusal);
            return finishRun(kExitUnsafeLayout);
        }
        unsafe = foreignInstallationReason(targetDir, mainExeName, raised.folder);
        if (unsafe.empty()) {
            targetDir = raised.folder;
            // Kept outside this block so that the folder stays held through the whole of
            // `repairUnderLock`.
            raisedPin.emplace(targetDir, std::move(raised.pinned));
        }
    }
    if (unsafe.empty())
        unsafe = isDirectory(targetDir) ? unsafeTargetReason(targetDir, mainExeName)
                                        : "The installation folder does not exist.";
    if (!unsafe.empty()) {
        LogLine(tag, "refused: " + unsafe);
        return finishRun(kExitUnsafeTarget);
    }
    // The log is handed over only after the lock is let go (installer_log.h).
    return finishRun(repairUnderLock(targetDir, user));
}

} // namespace

// Only the first argument counts: the option anywhere later leaves the run an update.
bool isRepairRun(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], kRepairOption) == 0;
}

// Blocks for as long as `showAlert` does. The line after it tells from the log whether the box was
// ever dismissed.
void Alert(UpdaterUi &ui, const std::string &text)
{
    LogLine("Alert", "about_to_MessageBoxW text=[" + text + "]");
    ui.showAlert(text);
    LogLine("Alert", "MessageBoxW returned");
}

int UpdaterMain(int argc, char **argv, UpdaterUi &ui)
{
    // The user and the kind of run come first because opening the log depends on both, and the log
    // has to be open before anything below writes to it.
    const InvokingUser user = currentInvokingUser();
    const bool repair = isRepairRun(argc, argv);
    openInstallerLog(user, repair);
    LogLine("WinMain", "entered");
    try {
        return repair ? runRepair(argc, argv, user) : runUpdater(argc, argv, ui, user);
    } catch (const std::exception &e) {
        LogLine("FatalException", e.what());
        Alert(ui, fatalMessage(true));
    } catch (...) {
        LogLine("FatalException", "unknown");
        Alert(ui, fatalMessage(false));
    }
    // Reached only from the two handlers, after their alert.
    return finishRun(kExitFatal);
}
