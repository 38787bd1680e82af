#pragma once

#include "installer/installer_platform.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

// What one run changes in the installation, kept in memory and, record by
// record, in a journal file inside the run's private folder, each record on
// the disk before the step it announces. A run killed at any moment leaves the
// journal that its next run needs to put the installation back (or, once the
// copy was complete, to finish it): see RecoverInterruptedRuns.
//
// The journal is a sequence of NUL-terminated fields: "root" and the
// installation folder, then "replace" with a replaced file's path and its
// backup, "replace-folder" the same for a folder the payload replaced by a
// file, "create" with a file the run adds, "folder" with a folder it adds,
// and "commit" once the whole copy has succeeded. A record cut short by a
// kill is ignored: its step never began.

struct CopyJournal
{
    struct Replaced
    {
        std::string path;
        std::string backupPath;
        bool folder = false; // the backup is a folder the payload replaced by a file; else a file
    };
    std::string installRoot;        // the destination of the run's first pass
    std::string payloadRoot;        // its source
    std::string backupFolder;       // the run's private folder, made with the journal
    std::vector<Replaced> replaced; // in the order they were replaced
    std::vector<std::string> createdFiles;
    std::vector<std::string> createdFolders;

    bool knows(const std::string &path) const;
};

inline constexpr char kBackupFolderPrefix[] = ".mentra-backup-";
// The file being written before it replaces its destination.
inline constexpr char kReplacementFileName[] = "new";

// A private folder or journal is acted on only when a run of this installer
// could have made it: owned by the user the installer runs as, or by root,
// and writable by neither group nor others. A raised run (root) so trusts
// root's alone, never a folder or journal a student put in the installation.
bool madeByThisInstaller(const struct stat &st);

// Why a kept entry (`st`, a link as a link) may not be put back as the
// journal records it (`folder`: a folder, else a file); empty when it may.
// It must be of that kind and not a link; run with root's rights, also
// root's and writable by neither group nor others, as its folder and
// journal are, and a file with one link (no second name of a file
// elsewhere).
std::string untrustedBackupEntry(const struct stat &st, bool folder);
// The same for an entry anywhere in a kept folder: a folder or a file.
std::string untrustedEntryInKeptFolder(const struct stat &st);

// Opens the folder that holds `path`, the private folder itself or an entry
// in it, reached from the installation folder that holds the private folder
// without following a link (a private folder swapped for one is refused);
// `name` receives the last part of `path`.
UniqueFd openInPrivateFolder(const std::string &backupFolder, const std::string &path, std::string *name);

// Makes the run's private folder (a fresh hidden folder at the top of the
// installation whose name the payload does not carry) and its journal, when
// not made yet. 0 or a Win32 code.
unsigned journalOpen(CopyJournal &journal);

// Appends one record and forces it to the disk. 0 or a Win32 code.
unsigned journalRecord(const CopyJournal &journal, std::initializer_list<std::string> fields);

// Removes the half-written replacement file and then the journal of a
// private folder: after this, a kill leaves a folder that holds only what the
// caller has not removed yet.
void journalRemove(const std::string &backupFolder);

// What the journal of a private folder tells; false with the reason when it
// cannot be used (missing, unreadable, not of this installation, naming paths
// outside it). A journal naming the path a pinned installation was pinned
// at is that installation's, wherever it now lies. `journal` receives the
// folder and the recorded steps.
bool journalRead(const std::string &backupFolder, const std::string &installRoot, CopyJournal &journal,
                 bool *committed, std::string *problem);

// True when the journal of a private folder holds no whole record: a part of
// its first one ("root" and this installation's folder), written by a run
// killed before it took any step.
bool journalCutBeforeItsFirstRecord(const std::string &backupFolder, const std::string &installRoot);

// Test seam: called before every step that changes the file system, with its
// name and path, so that a test can stop the run at any of them.
void setFileOperationHook(std::function<void(const std::string &operation, const std::string &path)> hook);
void fileOperation(const char *operation, const std::string &path);

// Forces a folder's entries to the disk.
void syncFolder(const std::string &folder);

// One run changes an installation at a time: an update, from before it stops
// anything to the end of its copy, and the repair of a killed run each hold
// this lock. It is an flock on the file kInstallationLockName inside the
// installation, which only the installation's owner (or the run's own user)
// may open: a lock on the folder itself any user could take and keep. The
// system drops it when its holder dies, so a killed run never leaves it
// taken, and a repair never mistakes a run that is still copying for a
// killed one. Its holder removes the file before it lets go, so the
// installation keeps no trace of it.
inline constexpr char kInstallationLockName[] = ".mentra-update.lock";
// How long an update waits for another run's lock before it refuses.
inline constexpr std::uint32_t kInstallationLockWaitMs = 5000;

class InstallationLock
{
public:
    enum class State {
        Held,
        Busy,        // another run held it for all of the wait
        Unavailable, // the lock file cannot be made or opened here
    };
    // Waits at most `waitMs` (scaled) for another run; 0 gives up at once.
    // Never opens the file through a link; an entry at its name that is not
    // a plain file of the installation's owner (or this run's user) is
    // replaced by one.
    InstallationLock(const std::string &installRoot, std::uint32_t waitMs);
    ~InstallationLock();
    InstallationLock(const InstallationLock &) = delete;
    InstallationLock &operator=(const InstallationLock &) = delete;
    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    // Unavailable: the errno of the failure, and whether something that is
    // not the lock stands at its name and cannot be replaced.
    int error() const { return m_error; }
    bool blocked() const { return m_blocked; }

private:
    UniqueFd m_folder;
    UniqueFd m_file;
    State m_state = State::Unavailable;
    int m_error = 0;
    bool m_blocked = false;
};
