#pragma once

#include "installer/updater_exit_codes.h"
#include "platform/elevated_start.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>

// An update installer run that was killed leaves the installation mixed (new
// files beside old ones) with its private backup folder beside the program.
// The program's start finds such a folder and has the installer's repair run
// ("MentraUpdater --recover <folder> Keyloom") put the installation back, or
// finish it, before any window opens. The installer shares no code with the
// program: the folder's prefix and the option below are what the two agree
// on, and the installer's exit codes (a header of values only).

inline constexpr char kInstallerBackupFolderPrefix[] = ".mentra-backup-";
inline constexpr char kInstallerRepairOption[] = "--recover";

enum class InterruptedUpdateRepair {
    NotNeeded,    // nothing of a killed run lies in the folder
    Repaired,     // put right; the program file is still the one that runs
    RepairedAnew, // put right, and the program file is no longer the one that runs
    Busy,         // an installer run is changing the installation right now
    Damaged,      // leftovers stay: `detail` says why
};

struct InterruptedUpdateRepairResult
{
    InterruptedUpdateRepair outcome = InterruptedUpdateRepair::NotNeeded;
    QString detail;
};

// The running program: its file and that file's identity when it started.
struct RunningProgram
{
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
};
RunningProgram currentRunningProgram();

// What a killed run left beside the program: the names of its backup folders.
QStringList interruptedUpdateLeftovers(const QString &appDir);

// Runs the installer as KeyloomRunElevatedWin32 runs a program (the request
// carries program, arguments and folders); its exit code or -1. Tests
// replace it.
using InstallerRun = std::function<int(const KeyloomElevatedStartRequest &request)>;

// Has the installer in appDir put right what killed runs left there, and
// says how that ended. Nothing is run when nothing is left.
InterruptedUpdateRepairResult repairInterruptedUpdate(const QString &appDir, const RunningProgram &running,
                                                      const InstallerRun &run = KeyloomRunElevatedWin32);

// The sentence the student reads for a repair that did not end well (Busy,
// Damaged); empty for the others.
QString interruptedUpdateMessage(const InterruptedUpdateRepairResult &result);
