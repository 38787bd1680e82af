/*
 * Finds what an interrupted update left in the installation folder and has the installed updater
 * put it right. The caller records the running program's path, device and inode, then passes that
 * record and a function that runs the installer to the repair. Leftover backup entries decide both
 * whether a repair starts and whether it worked. The outcome then becomes a message for the user,
 * or an empty string where there is nothing to tell.
 */
#include "home/interrupted_update_repair.h"

#include "home/updater_handoff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Follows links, so "/proc/self/exe" yields the executable itself. On failure both outputs stay
// untouched.
bool identityOf(const QString &path, dev_t *device, ino_t *inode)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

// Worded to follow "because" in the Damaged message, hence no capital and no full stop.
QString failureDetail(int code)
{
    switch (code) {
    case -1:
        return QStringLiteral("the update installer could not be run to its end");
    case kKeyloomLauncherDismissed:
    case kKeyloomLauncherNotAuthorised:
        return QStringLiteral("the administrator's permission was not given");
    default:
        return QStringLiteral("the update installer could not put everything back (it ended with code %1)")
            .arg(code);
    }
}

} // namespace

// To be taken before the repair: path and inode are compared again afterwards to see whether the
// program was replaced.
RunningProgram currentRunningProgram()
{
    RunningProgram running;
    running.path = QCoreApplication::applicationFilePath();
    // The file this process was started from, even if its name has moved on.
    identityOf(QStringLiteral("/proc/self/exe"), &running.device, &running.inode);
    return running;
}

QStringList interruptedUpdateLeftovers(const QString &appDir)
{
    return QDir(appDir).entryList({QString::fromLatin1(kInstallerBackupFolderPrefix) + QLatin1Char('*')},
                                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

InterruptedUpdateRepairResult repairInterruptedUpdate(const QString &appDir, const RunningProgram &running,
                                                      const InstallerRun &run)
{
    InterruptedUpdateRepairResult result;
    if (interruptedUpdateLeftovers(appDir).isEmpty())
        return result;
    // Absolute because the installer gets it as an argument while its working folder is this same
    // folder; a relative path could resolve differently there.
    const QString folder = QFileInfo(appDir).absoluteFilePath();
    const QString installer = installedUpdaterPath(folder);
    // Set ahead so that each early return below only has to add its detail.
    result.outcome = InterruptedUpdateRepair::Damaged;
    if (!QFileInfo(installer).isFile()) {
        result.detail = QStringLiteral("the update installer %1 is missing beside the program")
                            .arg(QString::fromLatin1(kUpdaterProgramFileName));
        return result;
    }
    KeyloomElevatedStartRequest request;
    request.program = installer;
    request.arguments = QStringList{QString::fromLatin1(kInstallerRepairOption), folder,
                                    QString::fromLatin1(kKeyloomProgramFileName)};
    request.workingFolder = folder;
    request.writableFolder = folder;
    if (KeyloomStartUsesLauncher(request)) {
        const QString refusal = KeyloomLauncherRefusal(request);
        if (!refusal.isEmpty()) {
            result.detail = QStringLiteral("you may not write the installation folder, and administrator "
                                           "rights are asked only for an installation that belongs to the "
                                           "administrator (%1)")
                                .arg(refusal);
            return result;
        }
    }
    const int code = run(request);
    // Checked before the leftovers, which may still be there because another installation is using
    // them.
    if (code == kExitInstallationBusy) {
        result.outcome = InterruptedUpdateRepair::Busy;
        return result;
    }
    // The folder decides, not the exit code: a nonzero code with no leftovers still counts as
    // repaired.
    if (!interruptedUpdateLeftovers(folder).isEmpty()) {
        result.detail = failureDetail(code);
        return result;
    }
    dev_t device = 0;
    ino_t inode = 0;
    // If the path named inode 100 at the start and names 200 now, this process runs the replaced
    // file: RepairedAnew. A path that can't be looked up gives the same.
    const bool same =
        identityOf(running.path, &device, &inode) && device == running.device && inode == running.inode;
    result.outcome = same ? InterruptedUpdateRepair::Repaired : InterruptedUpdateRepair::RepairedAnew;
    return result;
}

QString interruptedUpdateMessage(const InterruptedUpdateRepairResult &result)
{
    switch (result.outcome) {
    case InterruptedUpdateRepair::Busy:
        return QStringLiteral("An update of Keyloom is being installed right now.\n\n"
                              "Start Keyloom again when it has finished.");
    case InterruptedUpdateRepair::Damaged:
        return QStringLiteral("The installation of Keyloom is damaged: an update was interrupted and could "
                              "not be put right, because %1.\n\nPlease install Keyloom again.")
            .arg(result.detail);
    default:
        return QString();
    }
}
