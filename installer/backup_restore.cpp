#include "installer/backup_restore.h"

#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/payload_copy.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Removes a kept entry of the private folder, or the private folder itself
// while it is one (never a link put in its place).
bool removeBackup(const std::string &backupFolder, const std::string &path)
{
    std::string name;
    const UniqueFd parent = openInPrivateFolder(backupFolder, path, &name);
    if (!parent.valid())
        return errno == ENOENT;
    struct stat st
    {
    };
    if (path == backupFolder && ::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return removeTreeAt(parent.get(), name, path);
}

// Why a kept entry is not put back; empty when it may be.
struct BackupRefusal
{
    std::string reason;
    bool mount = false; // a mount point in a kept folder: put back once it is unmounted
};

// Why the kept folder `path`, open as `folderFd`, may not be put back for
// what lies in it: each entry, at any depth, is held to what its top is
// held to; a mount point in it is never crossed, and refused. Looked at
// where they stand, never opened but folders: a FIFO never blocks.
BackupRefusal untrustedInKeptFolder(int folderFd, const std::string &path)
{
    std::vector<std::string> names;
    if (!namesInFolder(folderFd, names))
        return {"[" + path + "] cannot be listed (" + FormatWinError(win32ErrorFromErrno(errno)) + ")"};
    for (const std::string &name : names) {
        const std::string inner = JoinPath(path, name);
        struct stat st
        {
        };
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return {"[" + inner + "] in it cannot be examined"};
        const BackupRefusal mount{"a mount point lies in it at [" + inner + "], and none is ever crossed",
                                  true};
        if (crossesMount(folderFd, folderFd, name))
            return mount;
        const UniqueFd sub = S_ISDIR(st.st_mode) ? openFolderNoFollow(folderFd, name) : UniqueFd();
        if (sub.valid() && crossesMount(folderFd, sub.get(), "")) // mounted meanwhile
            return mount;
        const std::string refusal = untrustedEntryInKeptFolder(st);
        if (!refusal.empty())
            return {"[" + inner + "] in it: " + refusal};
        if (S_ISDIR(st.st_mode) && !sub.valid())
            return {"[" + inner + "] in it cannot be opened"};
        BackupRefusal below = sub.valid() ? untrustedInKeptFolder(sub.get(), inner) : BackupRefusal();
        if (!below.reason.empty())
            return below;
    }
    return {};
}

// What the administrator does about a backup left as it is (`refusal`),
// which the repair would otherwise leave at every run.
std::string stepFor(const BackupRefusal &refusal, const CopyJournal &journal,
                    const CopyJournal::Replaced &entry)
{
    if (refusal.mount)
        return "unmount it, and the next repair puts the backup back";
    return "if it is what stood there, an administrator moves it to [" + entry.path +
           "] by hand, in place of what stands there now, and the next repair ends the interrupted run; "
           "if not, they remove [" +
           journal.backupFolder + "] and install Keyloom again";
}

} // namespace

bool rollbackCopy(CopyJournal &journal)
{
    bool complete = true;
    // Every entry is reached from the installation folder without following
    // a link: a folder swapped for one since the copy is not restored through.
    std::string name;
    const auto parentOf = [&](const std::string &path) {
        return openParentInside(journal.installRoot, path, &name);
    };
    for (auto it = journal.replaced.rbegin(); it != journal.replaced.rend(); ++it) {
        std::string backupName;
        const UniqueFd backups = openInPrivateFolder(journal.backupFolder, it->backupPath, &backupName);
        struct stat st
        {
        };
        // No backup: the entry was never replaced, or was put back already.
        const bool found =
            backups.valid() && ::fstatat(backups.get(), backupName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (backups.valid() && !found && errno == ENOENT)
            continue;
        const UniqueFd parent = found ? parentOf(it->path) : UniqueFd();
        if (!parent.valid()) {
            complete = false;
            LogLine("Rollback", "restore from=[" + it->backupPath + "] to=[" + it->path + "] return=FALSE " +
                                    FormatWinError(win32ErrorFromErrno(errno)));
            continue;
        }
        // A second name of the file still in place (a kill before its
        // replacement): only the second name goes; a rename between two
        // names of one file would do nothing.
        struct stat current
        {
        };
        const bool present = ::fstatat(parent.get(), name.c_str(), &current, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISREG(st.st_mode) && present && current.st_dev == st.st_dev && current.st_ino == st.st_ino) {
            fileOperation("RemoveBackup", it->backupPath);
            ::unlinkat(backups.get(), backupName.c_str(), 0);
            continue;
        }
        // Only what this installer kept goes back, a kept folder with all in
        // it: anything else stays where it is.
        BackupRefusal distrust{untrustedBackupEntry(st, it->folder)};
        if (distrust.reason.empty() && S_ISDIR(st.st_mode)) {
            const UniqueFd kept = openFolderNoFollow(backups.get(), backupName);
            distrust = kept.valid() ? untrustedInKeptFolder(kept.get(), it->backupPath)
                                    : BackupRefusal{"it cannot be opened"};
        }
        if (!distrust.reason.empty()) {
            complete = false;
            LogLine("Rollback", "left the backup as it is from=[" + it->backupPath + "] to=[" + it->path +
                                    "]: " + distrust.reason + "; " + stepFor(distrust, journal, *it));
            continue;
        }
        // A folder the payload replaced by a file goes back where that file now stands.
        if (S_ISDIR(st.st_mode) && present && !S_ISDIR(current.st_mode)) {
            fileOperation("RemoveAddedFile", it->path);
            ::unlinkat(parent.get(), name.c_str(), 0);
        }
        fileOperation("RestoreBackup", it->path);
        const bool back = ::renameat(backups.get(), backupName.c_str(), parent.get(), name.c_str()) == 0;
        complete = complete && back;
        LogLine("Rollback",
                "restore from=[" + it->backupPath + "] to=[" + it->path + "] return=" +
                    (back ? std::string("TRUE") : "FALSE " + FormatWinError(win32ErrorFromErrno(errno))));
        ::fsync(parent.get());
    }
    // An added entry whose folder is gone is gone with it.
    const auto removeAdded = [&](const std::string &path, int flags) {
        const UniqueFd parent = parentOf(path);
        if (!parent.valid())
            return errno == ENOENT;
        return ::unlinkat(parent.get(), name.c_str(), flags) == 0 || errno == ENOENT;
    };
    for (auto it = journal.createdFiles.rbegin(); it != journal.createdFiles.rend(); ++it) {
        fileOperation("RemoveAddedFile", *it);
        const bool removed = removeAdded(*it, 0);
        complete = complete && removed;
        LogLine("Rollback", "remove added file path=[" + *it + "] return=" + (removed ? "TRUE" : "FALSE"));
    }
    for (auto it = journal.createdFolders.rbegin(); it != journal.createdFolders.rend(); ++it) {
        fileOperation("RemoveAddedFolder", *it);
        const bool removed = removeAdded(*it, AT_REMOVEDIR);
        complete = complete && removed;
        LogLine("Rollback", "remove added folder path=[" + *it + "] return=" + (removed ? "TRUE" : "FALSE"));
    }
    // The private folder goes only when everything is back: otherwise its
    // backups and journal stay for the next run to try again.
    if (!journal.backupFolder.empty()) {
        if (complete) {
            journalRemove(journal.backupFolder);
            fileOperation("RemoveBackupFolder", journal.backupFolder);
        }
        std::string folderName;
        const UniqueFd root = openInPrivateFolder(journal.backupFolder, journal.backupFolder, &folderName);
        if (!complete || !root.valid() ||
            (::unlinkat(root.get(), folderName.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)) {
            complete = false;
            LogLine("Rollback", "private folder kept path=[" + journal.backupFolder + "]");
        }
        syncFolder(journal.installRoot);
    }
    journal = {};
    return complete;
}

bool commitCopy(CopyJournal &journal)
{
    if (journal.backupFolder.empty()) {
        journal = {};
        return true;
    }
    // From here on the new installation stands: a run killed below is
    // completed by the next one, never rolled back.
    if (const unsigned error = journalRecord(journal, {"commit"}))
        LogLine("FileOp",
                "Journal commit FAILED path=[" + journal.backupFolder + "] " + FormatWinError(error));
    bool removed = true;
    for (const CopyJournal::Replaced &r : journal.replaced) {
        fileOperation("RemoveBackup", r.backupPath);
        if (!removeBackup(journal.backupFolder, r.backupPath)) {
            removed = false;
            LogLine("FileOp", "Cleanup backup FAILED path=[" + r.backupPath + "] " +
                                  FormatWinError(win32ErrorFromErrno(errno)));
        }
    }
    // A backup left keeps the journal: it tells the next run what the
    // backups are, and that run removes them.
    if (!removed) {
        LogLine("FileOp", "kept the backups that could not be removed, with the journal, path=[" +
                              journal.backupFolder +
                              "]: the lines above name what keeps them (a mount point in them is never "
                              "crossed: unmount it); the next run then removes them");
        journal = {};
        return false;
    }
    // The journal goes last: until then a kill leaves the record of the commit.
    journalRemove(journal.backupFolder);
    fileOperation("RemoveBackupFolder", journal.backupFolder);
    removed = removeBackup(journal.backupFolder, journal.backupFolder);
    if (!removed)
        LogLine("FileOp", "Cleanup backup FAILED path=[" + journal.backupFolder + "] " +
                              FormatWinError(win32ErrorFromErrno(errno)));
    syncFolder(journal.installRoot);
    journal = {};
    return removed;
}

namespace {

// A private folder no run acts on: left, it ends every repair with 11, so
// the log says what ends it.
void leftAsItIs(const std::string &folder, const std::string &why)
{
    LogLine("Recovery",
            "left the backup folder as it is path=[" + folder + "]: " + why +
                "; no run of this installer acts on it: an administrator removes it, and installs "
                "Keyloom again if the installation is not whole");
}

} // namespace

int RecoverInterruptedRuns(const std::string &installRoot, int *left)
{
    const char *tag = "Recovery";
    if (left)
        *left = 0;
    const UniqueFd install = openInstallationFolder(installRoot);
    std::vector<std::string> names;
    if (!install.valid() || !namesInFolder(install.get(), names))
        return 0;
    const auto isBackupFolder = [](const std::string &name) {
        return name.rfind(kBackupFolderPrefix, 0) == 0;
    };
    int recovered = 0;
    for (const std::string &name : names) {
        const std::string folder = JoinPath(installRoot, name);
        struct stat st
        {
        };
        if (!isBackupFolder(name) || ::fstatat(install.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode))
            continue;
        if (!madeByThisInstaller(st)) {
            leftAsItIs(folder, "it belongs to " + userNameOf(st.st_uid) +
                                   " or others may write it, so no run made it");
            continue;
        }
        CopyJournal journal;
        bool committed = false;
        std::string problem;
        if (!journalRead(folder, installRoot, journal, &committed, &problem)) {
            // Killed before its journal was begun (or while it wrote the
            // first record), or after it was done with: nothing in it but
            // maybe a half-written file.
            const UniqueFd inner = openFolderNoFollow(install.get(), name);
            std::vector<std::string> inside;
            if (inner.valid() && namesInFolder(inner.get(), inside) &&
                (inside.empty() ||
                 (inside.size() == 1 && (inside[0] == kReplacementFileName ||
                                         journalCutBeforeItsFirstRecord(folder, installRoot))))) {
                journalRemove(folder);
                fileOperation("RemoveBackupFolder", folder);
                if (::unlinkat(install.get(), name.c_str(), AT_REMOVEDIR) == 0) {
                    LogLine(tag,
                            "removed the empty backup folder of an interrupted run path=[" + folder + "]");
                    continue;
                }
            }
            leftAsItIs(folder, problem);
            continue;
        }
        if (committed && commitCopy(journal)) {
            LogLine(tag,
                    "completed an interrupted run: its copy had finished, the new installation stays and "
                    "its backups were removed path=[" +
                        folder + "]");
            ++recovered;
        } else if (committed) {
            LogLine(tag,
                    "completed an interrupted run: its copy had finished and the new installation stays; "
                    "its backups are kept, as said above path=[" +
                        folder + "]");
        } else if (rollbackCopy(journal)) {
            LogLine(tag, "restored the previous installation from the backups of an interrupted run path=[" +
                             folder + "]");
            ++recovered;
        } else {
            LogLine(tag, "could not restore everything from the backups of an interrupted run; they are kept "
                         "with its journal, and the next repair tries again after any step the lines above "
                         "name path=[" +
                             folder + "]");
        }
    }
    names.clear();
    if (left && namesInFolder(install.get(), names))
        *left = static_cast<int>(std::count_if(names.begin(), names.end(), isBackupFolder));
    return recovered;
}
