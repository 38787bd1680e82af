/*
 * Finds the folder of an unpacked update that holds the main program and copies that tree over an
 * installation, working on the destination through open folder descriptors. CopyTreeWithRetries
 * stops the program, runs CopyTreeOnce and repeats on failure. Below it, copyTree enters a folder,
 * records a coming change in the CopyJournal, keeps the old entry as a backup and renames a
 * finished copy into place. The record has to come before the change, or an interrupted run would
 * leave a change the journal does not know. All attempts share one journal, so a retry does not
 * back up a file that is already new.
 */
#include "installer/payload_copy.h"

#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/process_stop.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty unless setCopyFaultInjector fills it; copyTree tests it before calling, so an ordinary run
// skips it.
std::function<unsigned(const std::string &)> g_copyFaultInjector;

// Changes only the bytes A to Z, so the result does not depend on the locale and the bytes of a
// UTF-8 name outside ASCII stay as they are.
std::string lowerAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Writes `source` into a new file in the run's private folder, flushes it and
// renames it over the entry `name` of the open folder `folderFd` (logged as
// `destination`); a running program keeps its old file until it exits.
unsigned writeReplacement(const std::string &source, int folderFd, const std::string &name,
                          const std::string &destination, const std::string &privateFolder)
{
    // Never waits on what is not a file: a FIFO or a device opened for
    // reading could block the copy for good, with the program stopped.
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0)
        return win32ErrorFromErrno(errno);
    // The type is checked on the open descriptor, not on the path, so the file examined here is
    // the same one that is read below even if the path changes in between.
    struct stat st
    {
    };
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return kWin32AccessDenied;
    }
    const std::string temp = JoinPath(privateFolder, kReplacementFileName);
    std::string tempName;
    const UniqueFd tempFolder = openInPrivateFolder(privateFolder, temp, &tempName);
    fileOperation("CreateReplacement", temp);
    int out = -1;
    // A leftover from an attempt that was cut short is removed first, because O_EXCL refuses an
    // existing name. O_EXCL in turn guarantees that the descriptor belongs to a file made just
    // now, not to something already lying there.
    if (tempFolder.valid()) {
        ::unlinkat(tempFolder.get(), tempName.c_str(), 0);
        out = ::openat(tempFolder.get(), tempName.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    }
    if (out < 0) {
        // Saved before the close below, which may overwrite errno.
        const int saved = errno;
        ::close(in);
        return win32ErrorFromErrno(saved);
    }
    unsigned error = 0;
    char buffer[65536];
    fileOperation("WriteReplacement", temp);
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof(buffer));
        if (got == 0)
            break;
        // An interrupted read is repeated; another failure ends the loop with the error set, which
        // skips the flush and the rename below, so a partial copy never reaches the destination.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = win32ErrorFromErrno(errno);
            break;
        }
        error = writeAll(out, buffer, static_cast<std::size_t>(got));
        if (error)
            break;
    }
    ::close(in);
    // The mode given at creation is cut by the umask: a source of 0755 under a umask of 0077 would
    // come out as 0700. Setting it again restores 0755. The 0777 mask leaves out the setuid,
    // setgid and sticky bits.
    if (!error && ::fchmod(out, st.st_mode & 0777) != 0)
        error = win32ErrorFromErrno(errno);
    if (!error)
        fileOperation("FlushReplacement", temp);
    // Flushed before the rename, so that after a power loss the destination name does not stand
    // for a file whose contents were never written out.
    if (!error && ::fsync(out) != 0)
        error = win32ErrorFromErrno(errno);
    // The descriptor is closed whatever happened before, but a close error counts only when there
    // is no earlier one, so the first cause is what gets reported.
    if (::close(out) != 0 && !error)
        error = win32ErrorFromErrno(errno);
    if (!error)
        fileOperation("MoveReplacement", destination);
    // The rename swaps the entry in one step: another program opening the name gets the whole old
    // file or the whole new one. It works only within one filesystem, which is why the temporary
    // file is written inside the installation and not in a general temporary folder.
    if (!error && ::renameat(tempFolder.get(), tempName.c_str(), folderFd, name.c_str()) != 0)
        error = win32ErrorFromErrno(errno);
    if (error)
        ::unlinkat(tempFolder.get(), tempName.c_str(), 0);
    return error;
}

// Keeps the entry about to be replaced in the private folder: a file under a
// second name (so the installation never lacks it meanwhile), a folder moved.
unsigned keepBackup(int folderFd, const std::string &name, const std::string &destination,
                    const std::string &backupFolder, const std::string &backupPath)
{
    fileOperation("KeepBackup", destination);
    std::string backupName;
    const UniqueFd backups = openInPrivateFolder(backupFolder, backupPath, &backupName);
    if (!backups.valid())
        return win32ErrorFromErrno(errno);
    // A hard link leaves the old file reachable under its own name until the rename in
    // writeReplacement. Linux refuses hard links to folders, and some filesystems have none at
    // all; those cases fall through to the move below.
    if (::linkat(folderFd, name.c_str(), backups.get(), backupName.c_str(), 0) == 0)
        return 0;
    // After a move the name is vacant until the new file arrives. For a folder this is also
    // necessary, since a file cannot be renamed over a folder.
    if (::renameat(folderFd, name.c_str(), backups.get(), backupName.c_str()) == 0)
        return 0;
    return win32ErrorFromErrno(errno);
}

// Returns false so that removeTreeAt can pass it straight on: the entry counts as not removed, and
// the folders above it are then kept too.
bool leftMountPoint(const std::string &path)
{
    LogLine("RemoveTree", "left a mount point in place path=[" + path + "]");
    return false;
}

} // namespace

bool crossesMount(int parentFd, int dirFd, const std::string &name)
{
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
    struct statx parent
    {
    };
    struct statx entry
    {
    };
    // With an empty name, AT_EMPTY_PATH makes statx describe the descriptor itself instead of an
    // entry in it. If either call fails the answer is true, so removeTreeAt leaves the entry
    // alone.
    if (::statx(parentFd, "", flags | AT_EMPTY_PATH, STATX_MNT_ID, &parent) != 0 ||
        ::statx(dirFd, name.c_str(), flags | (name.empty() ? AT_EMPTY_PATH : 0), STATX_MNT_ID, &entry) != 0)
        return true;
    // The attribute bit means something only when the mask says the kernel and filesystem report
    // it, so both are tested.
    if ((entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    // Mount numbers are compared only when both calls delivered one; otherwise the fields hold no
    // usable value and the device comparison below decides.
    if ((parent.stx_mask & entry.stx_mask & STATX_MNT_ID) && parent.stx_mnt_id != entry.stx_mnt_id)
        return true;
    return parent.stx_dev_major != entry.stx_dev_major || parent.stx_dev_minor != entry.stx_dev_minor;
}

bool removeTreeAt(int parentFd, const std::string &name, const std::string &path)
{
    struct stat st
    {
    };
    // An entry that is already gone counts as removed, so a repeated cleanup succeeds. Other
    // errors count as failure.
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (crossesMount(parentFd, parentFd, name))
        return leftMountPoint(path);
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name.c_str(), 0) == 0;
    // The folder is opened once and then listed and emptied through that descriptor, so swapping
    // the name for a link afterwards cannot lead the removal elsewhere. One descriptor stays open
    // for each level of the recursion.
    const UniqueFd folder = openFolderNoFollow(parentFd, name);
    if (folder.valid() && crossesMount(parentFd, folder.get(), "")) // mounted meanwhile
        return leftMountPoint(path);
    std::vector<std::string> names;
    if (!folder.valid() || !namesInFolder(folder.get(), names))
        return false;
    bool removed = true;
    // The call stands before the && on purpose: with the operands swapped, the first failure would
    // skip the remaining entries. As it is, as much as possible is removed and the failure is
    // still remembered.
    for (const std::string &inner : names)
        removed = removeTreeAt(folder.get(), inner, JoinPath(path, inner)) && removed;
    return removed && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

namespace {

CopyTreeResult refusedLink(const std::string &path)
{
    LogLine("FileOp", "Refused link in installation path=[" + path + "]");
    return {false, path, kWin32CantResolveFileName};
}

// What lies at `name` in the open folder, the entry itself when it is a link.
bool entryAt(int folderFd, const std::string &name, struct stat *st)
{
    // False for any failure of the call, a missing entry included. A dangling link is still found,
    // because the link itself is examined and not its target.
    return ::fstatat(folderFd, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Makes the destination folder when it is missing and opens it: the
// installation folder through its pin (or, not pinned, by its path), a
// folder inside it from its open parent, never through a link. A pinned
// installation is never made again: gone from its path, it is used where
// it now lies.
CopyTreeResult enterFolder(const std::string &destination, int parentFd, CopyJournal &journal,
                           UniqueFd &folder)
{
    const std::string name = fileNameOf(destination);
    struct stat st
    {
    };
    // st is filled only on the branch with a parent descriptor, which is why the link test below
    // asks for parentFd >= 0 before reading it.
    const bool existed = parentFd < 0 ? isPinnedInstallation(destination) || pathExists(destination)
                                      : entryAt(parentFd, name, &st);
    if (existed && parentFd >= 0 && S_ISLNK(st.st_mode))
        return refusedLink(destination);
    unsigned error = 0;
    // A folder the run adds is in the journal before it exists. (The
    // installation folder itself, made when missing, comes before the
    // journal, which lies inside it.)
    const bool adds = !existed && !journal.knows(destination);
    if (adds && !journal.backupFolder.empty()) {
        if (const unsigned recordError = journalRecord(journal, {"folder", destination}))
            return {false, destination, recordError};
    }
    if (!existed)
        fileOperation("MakeFolder", destination);
    bool made = true;
    if (parentFd < 0) {
        // A pinned installation skips EnsureDirectory and is only opened below. For inner folders
        // EEXIST from mkdirat is no failure: something appeared meanwhile, and the open that
        // follows decides whether it is a usable folder.
        if (!isPinnedInstallation(destination))
            made = EnsureDirectory(destination, &error);
    } else if (!existed && ::mkdirat(parentFd, name.c_str(), 0755) != 0 && errno != EEXIST) {
        made = false;
        error = win32ErrorFromErrno(errno);
    }
    if (made) {
        folder = parentFd < 0 ? openInstallationFolder(destination) : openFolderNoFollow(parentFd, name);
        if (!folder.valid() && errno == ELOOP)
            return refusedLink(destination);
        made = folder.valid();
        // ENOTDIR means that something other than a folder holds the name, for example an
        // installed file where the payload has a folder. It is reported as already existing; a
        // file there is not replaced by a folder.
        if (!made)
            error = errno == ENOTDIR ? kWin32AlreadyExists : win32ErrorFromErrno(errno);
    }
    if (!made) {
        LogLine("FileOp", "EnsureDirectory FAILED API=CreateDirectoryW/EnsureDirectory path=[" + destination +
                              "] " + FormatWinError(error));
        return {false, destination, error};
    }
    // Listed only once the folder exists and is open, whereas the record further up was written
    // before it was made.
    if (adds)
        journal.createdFolders.push_back(destination);
    // Called after the folder is open because the journal lies inside the installation, which must
    // exist first. It runs for every folder entered, not just the top one.
    if (const unsigned folderError = journalOpen(journal)) {
        LogLine("FileOp",
                "BackupFolder FAILED in=[" + journal.installRoot + "] " + FormatWinError(folderError));
        return {false, destination, folderError};
    }
    return {};
}

// `parentFd` is the open folder that holds `destination`, or -1 for the
// installation folder itself.
CopyTreeResult copyTree(const std::string &source, const std::string &destination, int parentFd,
                        CopyJournal &journal)
{
    // Held open for the whole loop: the files below are looked up, backed up and renamed relative
    // to this descriptor, and inner folders get it as their parent.
    UniqueFd folder;
    CopyTreeResult result = enterFolder(destination, parentFd, journal, folder);
    if (!result.ok)
        return result;

    std::vector<DirEntry> entries;
    unsigned error = 0;
    if (!listDirectory(source, entries, &error)) {
        result = {false, source, error};
        LogLine("FileOp",
                "FindFirstFileW FAILED API=FindFirstFileW path=[" + source + "] " + FormatWinError(error));
        return result;
    }
    for (const DirEntry &entry : entries) {
        const std::string s = JoinPath(source, entry.name);
        const std::string d = JoinPath(destination, entry.name);
        struct stat st
        {
        };
        // lstat shows a link as a link, so it can be refused here before anything is opened
        // through it.
        if (::lstat(s.c_str(), &st) != 0) {
            return {false, s, win32ErrorFromErrno(errno)};
        }
        if (S_ISLNK(st.st_mode)) {
            // The payload carries no links; one here could pull files from elsewhere.
            LogLine("FileOp", "Refused link in payload path=[" + s + "]");
            return {false, s, kWin32CantResolveFileName};
        }
        // The folder is finished completely before the next entry, and its first failure is
        // returned unchanged, so failedPath names the exact entry, not an outer folder.
        if (S_ISDIR(st.st_mode)) {
            CopyTreeResult inner = copyTree(s, d, folder.get(), journal);
            if (!inner.ok)
                return inner;
            continue;
        }
        // Runs before the journal is touched, so an injected failure leaves no record and no
        // backup for this file.
        if (g_copyFaultInjector) {
            if (const unsigned injected = g_copyFaultInjector(d)) {
                LogLine("FileOp", "CopyFileW source=[" + s + "] destination=[" + d + "] return=FALSE " +
                                      FormatWinError(injected));
                return {false, d, injected};
            }
        }
        struct stat current
        {
        };
        const bool exists = entryAt(folder.get(), entry.name, &current);
        // Replacing a link would not write through it, but would leave the
        // installation changed in a way its owner did not make.
        if (exists && S_ISLNK(current.st_mode))
            return refusedLink(d);
        // A path the journal knows was already handled by an earlier attempt. Backing it up again
        // would store the new file as though it were the old one, so a retry goes straight to
        // writing.
        if (!journal.knows(d)) {
            if (exists) {
                // Backups are numbered by how many entries have been replaced so far: the first is
                // 0, the next 1. The number grows only after keepBackup succeeds, so a retry after
                // a failed backup uses the same one again.
                const std::string backup =
                    JoinPath(journal.backupFolder, std::to_string(journal.replaced.size()));
                const bool replacesFolder = S_ISDIR(current.st_mode);
                if (const unsigned recordError =
                        journalRecord(journal, {replacesFolder ? "replace-folder" : "replace", d, backup}))
                    return {false, d, recordError};
                const unsigned keepError =
                    keepBackup(folder.get(), entry.name, d, journal.backupFolder, backup);
                LogLine("FileOp",
                        "KeepBackup from=[" + d + "] to=[" + backup + "] return=" +
                            (keepError ? "FALSE " + FormatWinError(keepError) : std::string("TRUE")));
                if (keepError)
                    return {false, d, keepError};
                journal.replaced.push_back({d, backup, replacesFolder});
            } else {
                // With nothing to keep, the journal notes only the path as created, so that
                // undoing the copy means deleting the file.
                if (const unsigned recordError = journalRecord(journal, {"create", d}))
                    return {false, d, recordError};
                journal.createdFiles.push_back(d);
            }
        }
        error = writeReplacement(s, folder.get(), entry.name, d, journal.backupFolder);
        if (error) {
            LogLine("FileOp", "CopyFileW source=[" + s + "] destination=[" + d + "] return=FALSE " +
                                  FormatWinError(error));
            return {false, d, error};
        }
        LogLine("FileOp", "CopyFileW source=[" + s + "] destination=[" + d + "] return=TRUE");
    }
    ::fsync(folder.get());
    // Flushing the files alone would not be enough: a rename is a change to the folder, so the
    // folder was flushed as well once its entries were done.
    return result;
}

} // namespace

void setCopyFaultInjector(std::function<unsigned(const std::string &)> injector)
{
    g_copyFaultInjector = std::move(injector);
}

// Searches level by level, so the copy nearest to the root wins; on the same level the order of
// the listing decides. Returns an empty string when nothing is found.
std::string FindPayloadRoot(const std::string &root, const std::string &mainExeName, int maxDepth)
{
    const char *tag = "FindPayloadRoot";
    LogLine(tag, "START root=[" + root + "] mainExeName=[" + mainExeName +
                     "] maxDepth=" + std::to_string(maxDepth));
    if (!isDirectory(root)) {
        LogLine(tag, "return=[] reason=root_dir_missing root=[" + root + "]");
        return {};
    }
    if (isRegularFile(JoinPath(root, mainExeName))) {
        LogLine(tag, "return=[" + root + "] reason=main_exe_at_root");
        return root;
    }
    std::deque<std::pair<std::string, int>> queue{{root, 0}};
    while (!queue.empty()) {
        // Copied out, not bound by reference, because pop_front destroys the element.
        const auto [folder, depth] = queue.front();
        queue.pop_front();
        LogLine(tag, "VISIT dir=[" + folder + "] depth=" + std::to_string(depth));
        // A folder is tested for the main program while its parent is being listed, so this limit
        // stops only the listing. With maxDepth 1 the root and its direct subfolders are tested,
        // but nothing below them.
        if (depth >= maxDepth) {
            LogLine(tag, "skip depth>=maxDepth dir=[" + folder + "]");
            continue;
        }
        std::vector<DirEntry> entries;
        unsigned error = 0;
        if (!listDirectory(folder, entries, &error)) {
            LogLine(tag, "FindFirstFileW FAILED dir=[" + folder + "] " + FormatWinError(error));
            // A folder that cannot be listed is passed over; the program may still be found in
            // another branch.
            continue;
        }
        for (const DirEntry &entry : entries) {
            const std::string lower = lowerAscii(entry.name);
            // These two names are skipped in any ASCII case, together with all they contain.
            if (!entry.isDir || lower == "__macosx" || lower == ".git")
                continue;
            const std::string child = JoinPath(folder, entry.name);
            if (isRegularFile(JoinPath(child, mainExeName))) {
                LogLine(tag, "PAYLOAD_FOUND return=[" + child + "]");
                return child;
            }
            queue.emplace_back(child, depth + 1);
        }
    }
    LogLine(tag, "PAYLOAD_NOT_FOUND return=[]");
    return {};
}

std::string DeterminePayloadRoot(const std::string &sourceDir, const std::string &mainExeName)
{
    const std::string exe = JoinPath(sourceDir, mainExeName);
    const bool atRoot = isRegularFile(exe);
    LogLine("VerifyPayloadExe", "path=[" + exe + "] FileExists=" + (atRoot ? "true" : "false"));
    if (atRoot) {
        LogLine("FindPayloadRoot", "skipped recursive search; using sourceArg as payloadRoot");
        return sourceDir;
    }
    LogLine("FindPayloadRoot", "invoking recursive search");
    const std::string found = FindPayloadRoot(sourceDir, mainExeName, kPayloadSearchMaxDepth);
    LogLine("FindPayloadRoot", "return_value=[" + found + "]");
    return found;
}

namespace {

// FindLinkInInstallation in the open folder `folderFd` of the installation, `destination` naming it.
std::string findLinkIn(const std::string &source, int folderFd, const std::string &destination)
{
    std::vector<DirEntry> entries;
    // A payload folder that cannot be listed yields no link here; copyTree lists it again and
    // reports the error.
    if (!listDirectory(source, entries))
        return {};
    for (const DirEntry &entry : entries) {
        const std::string s = JoinPath(source, entry.name);
        const std::string d = JoinPath(destination, entry.name);
        struct stat st
        {
        };
        if (!entryAt(folderFd, entry.name, &st))
            continue; // nothing there yet: the update adds it
        if (S_ISLNK(st.st_mode)) {
            LogLine("CheckInstallation", "refused link path=[" + d + "]: the update puts a " +
                                             (entry.isDir ? "folder" : "file") + " there");
            return d;
        }
        struct stat payload
        {
        };
        // Goes deeper only where both sides have a folder. Where the payload has a file and the
        // installation a folder, the copy moves that folder away whole, so links inside it do not
        // matter.
        if (S_ISDIR(st.st_mode) && ::lstat(s.c_str(), &payload) == 0 && S_ISDIR(payload.st_mode)) {
            const UniqueFd inner = openFolderNoFollow(folderFd, entry.name);
            const std::string found = inner.valid() ? findLinkIn(s, inner.get(), d) : std::string();
            if (!found.empty())
                return found;
        }
    }
    return {};
}

} // namespace

std::string FindLinkInInstallation(const std::string &source, const std::string &destination)
{
    const UniqueFd installation = openInstallationFolder(destination);
    return installation.valid() ? findLinkIn(source, installation.get(), destination) : std::string();
}

std::string FindEntryNotFileOrFolder(const std::string &root)
{
    // O_NOFOLLOW and O_DIRECTORY make the open fail when the root is itself a link or a file, and
    // the root is then returned as the offending entry.
    const UniqueFd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rootFd.valid())
        return root;
    // Each entry is looked at where it stands (fstatat without following a
    // link), never opened: looking cannot block.
    std::function<std::string(int, const std::string &)> search = [&](int folderFd, const std::string &path) {
        std::vector<std::string> names;
        // A folder that cannot be read is returned like a refused entry, since nothing can be said
        // about what it holds.
        if (!namesInFolder(folderFd, names))
            return path;
        for (const std::string &name : names) {
            const std::string entryPath = JoinPath(path, name);
            struct stat st
            {
            };
            if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return entryPath;
            if (S_ISREG(st.st_mode))
                continue;
            if (!S_ISDIR(st.st_mode))
                return entryPath;
            const UniqueFd inner = openFolderNoFollow(folderFd, name);
            // An empty string means the subtree holds nothing to refuse. A folder that cannot be
            // opened gives its own path, which ends the search at every level above.
            const std::string found = inner.valid() ? search(inner.get(), entryPath) : entryPath;
            if (!found.empty())
                return found;
        }
        return std::string();
    };
    const std::string found = search(rootFd.get(), root);
    if (!found.empty())
        LogLine("CheckPayload", "refused entry that is not a file or folder path=[" + found + "]");
    return found;
}

CopyTreeResult CopyTreeOnce(const std::string &source, const std::string &destination, CopyJournal &journal)
{
    LogLine("CopyTreeOnce", "begin src=[" + source + "] dst=[" + destination + "]");
    // Only the first attempt sets the roots; later attempts with the same journal keep them along
    // with the recorded changes.
    if (journal.installRoot.empty()) {
        journal.installRoot = destination;
        journal.payloadRoot = source;
    }
    CopyTreeResult result;
    // Exceptions, such as a failed allocation, become an ordinary failed result, so the caller can
    // retry or undo. What the journal recorded up to then stays in it.
    try {
        result = copyTree(source, destination, -1, journal);
    } catch (const std::exception &e) {
        LogLine("CopyTreeOnce", e.what());
        return {false, destination, kWin32InternalError};
    } catch (...) {
        LogLine("CopyTreeOnce", "unknown exception during copy");
        return {false, destination, kWin32InternalError};
    }
    if (result.ok)
        LogLine("CopyTreeOnce", "end ok=true src=[" + source + "]");
    return result;
}

CopyTreeResult CopyTreeWithRetries(const std::string &source, const std::string &destination,
                                   const std::string &mainExeName, const StopScope &scope,
                                   CopyJournal &journal)
{
    const char *tag = "CopyTreeWithRetries";
    LogLine(tag, "begin src=[" + source + "] dst=[" + destination + "]");
    CopyTreeResult result;
    // The function itself asks for 2000 ms of pause before each of the five copies and 1000 or
    // 2500 ms between them. A run that fails throughout therefore requests between 14000 and 20000
    // ms, besides the time for stopping and copying.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        LogLine(tag, "attempt=" + std::to_string(attempt) + "/5");
        // The stop is repeated on each attempt, because the program may have been started again
        // since the last one.
        ForceKillMainApp(scope);
        AggressiveTerminateTargets(mainExeName, scope);
        LogLine(tag, "Sleep(2000) post-kill lock release begin");
        pauseMs(2000);
        LogLine(tag, "Sleep(2000) post-kill lock release end");
        result = CopyTreeOnce(source, destination, journal);
        if (result.ok) {
            LogLine(tag, "success on attempt=" + std::to_string(attempt));
            return result;
        }
        LogLine(tag, "attempt_failed attempt=" + std::to_string(attempt) + " path=[" + result.failedPath +
                         "] " + FormatWinError(result.error));
        // No cool-down follows the last attempt. The result then carries the path and error of
        // that attempt, and undoing the copy is left to the caller.
        if (attempt == 5) {
            LogLine(tag, "all_attempts_failed");
            break;
        }
        // Errors that point to a file still in use get the longer pause, giving its user more time
        // to let go.
        const unsigned coolDown =
            (result.error == kWin32UserMappedSection || result.error == kWin32SharingViolation) ? 2500 : 1000;
        LogLine(tag, "coolDownMs=" + std::to_string(coolDown));
        pauseMs(coolDown);
    }
    return result;
}
