#include "installer/payload_copy.h"

#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/process_stop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<unsigned(const std::string &)> g_copyFaultInjector;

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
    if (tempFolder.valid()) {
        ::unlinkat(tempFolder.get(), tempName.c_str(), 0);
        out = ::openat(tempFolder.get(), tempName.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    }
    if (out < 0) {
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
    if (!error && ::fchmod(out, st.st_mode & 0777) != 0)
        error = win32ErrorFromErrno(errno);
    if (!error)
        fileOperation("FlushReplacement", temp);
    if (!error && ::fsync(out) != 0)
        error = win32ErrorFromErrno(errno);
    if (::close(out) != 0 && !error)
        error = win32ErrorFromErrno(errno);
    if (!error)
        fileOperation("MoveReplacement", destination);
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
    if (::linkat(folderFd, name.c_str(), backups.get(), backupName.c_str(), 0) == 0)
        return 0;
    if (::renameat(folderFd, name.c_str(), backups.get(), backupName.c_str()) == 0)
        return 0;
    return win32ErrorFromErrno(errno);
}

// True when `name` in the folder `dirFd` ("" for `dirFd` itself) does not lie
// on the mount of the open folder `parentFd`: the root of a mount, on
// another mount, or on another device. What cannot be told counts as one.
bool crossesMount(int parentFd, int dirFd, const std::string &name)
{
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
    struct statx parent
    {
    };
    struct statx entry
    {
    };
    if (::statx(parentFd, "", flags | AT_EMPTY_PATH, STATX_MNT_ID, &parent) != 0 ||
        ::statx(dirFd, name.c_str(), flags | (name.empty() ? AT_EMPTY_PATH : 0), STATX_MNT_ID, &entry) != 0)
        return true;
    if ((entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    if ((parent.stx_mask & entry.stx_mask & STATX_MNT_ID) && parent.stx_mnt_id != entry.stx_mnt_id)
        return true;
    return parent.stx_dev_major != entry.stx_dev_major || parent.stx_dev_minor != entry.stx_dev_minor;
}

bool leftMountPoint(const std::string &path)
{
    LogLine("RemoveTree", "left a mount point in place path=[" + path + "]");
    return false;
}

} // namespace

bool removeTreeAt(int parentFd, const std::string &name, const std::string &path)
{
    struct stat st
    {
    };
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (crossesMount(parentFd, parentFd, name))
        return leftMountPoint(path);
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parentFd, name.c_str(), 0) == 0;
    const UniqueFd folder = openFolderNoFollow(parentFd, name);
    if (folder.valid() && crossesMount(parentFd, folder.get(), "")) // mounted meanwhile
        return leftMountPoint(path);
    std::vector<std::string> names;
    if (!folder.valid() || !namesInFolder(folder.get(), names))
        return false;
    bool removed = true;
    for (const std::string &inner : names)
        removed = removeTreeAt(folder.get(), inner, JoinPath(path, inner)) && removed;
    return removed && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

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

CopyTreeResult refusedLink(const std::string &path)
{
    LogLine("FileOp", "Refused link in installation path=[" + path + "]");
    return {false, path, kWin32CantResolveFileName};
}

// What lies at `name` in the open folder, the entry itself when it is a link.
bool entryAt(int folderFd, const std::string &name, struct stat *st)
{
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
        if (!made)
            error = errno == ENOTDIR ? kWin32AlreadyExists : win32ErrorFromErrno(errno);
    }
    if (!made) {
        LogLine("FileOp", "EnsureDirectory FAILED API=CreateDirectoryW/EnsureDirectory path=[" + destination +
                              "] " + FormatWinError(error));
        return {false, destination, error};
    }
    if (adds)
        journal.createdFolders.push_back(destination);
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
        if (::lstat(s.c_str(), &st) != 0) {
            return {false, s, win32ErrorFromErrno(errno)};
        }
        if (S_ISLNK(st.st_mode)) {
            // The payload carries no links; one here could pull files from elsewhere.
            LogLine("FileOp", "Refused link in payload path=[" + s + "]");
            return {false, s, kWin32CantResolveFileName};
        }
        if (S_ISDIR(st.st_mode)) {
            CopyTreeResult inner = copyTree(s, d, folder.get(), journal);
            if (!inner.ok)
                return inner;
            continue;
        }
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
        if (!journal.knows(d)) {
            if (exists) {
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
    return result;
}

} // namespace

void setCopyFaultInjector(std::function<unsigned(const std::string &)> injector)
{
    g_copyFaultInjector = std::move(injector);
}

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
        const auto [folder, depth] = queue.front();
        queue.pop_front();
        LogLine(tag, "VISIT dir=[" + folder + "] depth=" + std::to_string(depth));
        if (depth >= maxDepth) {
            LogLine(tag, "skip depth>=maxDepth dir=[" + folder + "]");
            continue;
        }
        std::vector<DirEntry> entries;
        unsigned error = 0;
        if (!listDirectory(folder, entries, &error)) {
            LogLine(tag, "FindFirstFileW FAILED dir=[" + folder + "] " + FormatWinError(error));
            continue;
        }
        for (const DirEntry &entry : entries) {
            const std::string lower = lowerAscii(entry.name);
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
    const UniqueFd rootFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!rootFd.valid())
        return root;
    // Each entry is looked at where it stands (fstatat without following a
    // link), never opened: looking cannot block.
    std::function<std::string(int, const std::string &)> search = [&](int folderFd, const std::string &path) {
        std::vector<std::string> names;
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
    if (journal.installRoot.empty()) {
        journal.installRoot = destination;
        journal.payloadRoot = source;
    }
    CopyTreeResult result;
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
    for (int attempt = 1; attempt <= 5; ++attempt) {
        LogLine(tag, "attempt=" + std::to_string(attempt) + "/5");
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
        if (attempt == 5) {
            LogLine(tag, "all_attempts_failed");
            break;
        }
        const unsigned coolDown =
            (result.error == kWin32UserMappedSection || result.error == kWin32SharingViolation) ? 2500 : 1000;
        LogLine(tag, "coolDownMs=" + std::to_string(coolDown));
        pauseMs(coolDown);
    }
    return result;
}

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
