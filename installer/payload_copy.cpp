#include "installer/payload_copy.h"

#include "installer/installer_log.h"
#include "installer/installer_platform.h"
#include "installer/process_stop.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <ftw.h>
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

void syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
                                      : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

// Writes `source` into a new file in the run's private folder, flushes it and
// renames it over `destination`; a running program keeps its old file until it
// exits.
unsigned writeReplacement(const std::string &source, const std::string &destination,
                          const std::string &privateFolder)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return win32ErrorFromErrno(errno);
    struct stat st
    {
    };
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return kWin32AccessDenied;
    }
    const std::string temp = JoinPath(privateFolder, "new");
    ::unlink(temp.c_str());
    const int out =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        return win32ErrorFromErrno(saved);
    }
    unsigned error = 0;
    char buffer[65536];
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
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = win32ErrorFromErrno(errno);
                break;
            }
            done += put;
        }
        if (error)
            break;
    }
    ::close(in);
    if (!error && ::fchmod(out, st.st_mode & 0777) != 0)
        error = win32ErrorFromErrno(errno);
    if (!error && ::fsync(out) != 0)
        error = win32ErrorFromErrno(errno);
    if (::close(out) != 0 && !error)
        error = win32ErrorFromErrno(errno);
    if (!error && ::rename(temp.c_str(), destination.c_str()) != 0)
        error = win32ErrorFromErrno(errno);
    if (error)
        ::unlink(temp.c_str());
    return error;
}

// The run's private folder: a fresh hidden folder at the top of the installation
// whose name the payload does not carry, so that nothing the payload brings can
// ever land on a backup or a backup on it.
unsigned ensureBackupFolder(CopyJournal &journal)
{
    if (!journal.backupFolder.empty())
        return 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string folder = JoinPath(journal.installRoot, ".mentra-backup-XXXXXX");
        if (!::mkdtemp(folder.data()))
            return win32ErrorFromErrno(errno);
        if (!pathExists(JoinPath(journal.payloadRoot, fileNameOf(folder)))) {
            journal.backupFolder = folder;
            LogLine("FileOp", "BackupFolder path=[" + folder + "]");
            return 0;
        }
        ::rmdir(folder.c_str());
    }
    return kWin32AlreadyExists;
}

// Keeps the entry about to be replaced in the private folder: a file under a
// second name (so the installation never lacks it meanwhile), a folder moved.
unsigned keepBackup(const std::string &destination, const std::string &backupPath)
{
    if (::link(destination.c_str(), backupPath.c_str()) == 0)
        return 0;
    if (::rename(destination.c_str(), backupPath.c_str()) == 0)
        return 0;
    return win32ErrorFromErrno(errno);
}

int removeTreeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
    return (type == FTW_DP ? ::rmdir(path) : ::unlink(path)) == 0 ? 0 : -1;
}

// Removes a kept entry: a file, or a folder with everything in it (links are
// removed as links, other file systems are not entered).
bool removeBackup(const std::string &path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.c_str()) == 0;
    return ::nftw(path.c_str(), removeTreeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

CopyTreeResult copyTree(const std::string &source, const std::string &destination, CopyJournal &journal)
{
    CopyTreeResult result;
    const bool existed = pathExists(destination);
    unsigned error = 0;
    if (!EnsureDirectory(destination, &error)) {
        result = {false, destination, error};
        LogLine("FileOp", "EnsureDirectory FAILED API=CreateDirectoryW/EnsureDirectory path=[" + destination +
                              "] " + FormatWinError(error));
        return result;
    }
    if (!existed && !journal.knows(destination))
        journal.createdFolders.push_back(destination);

    std::vector<DirEntry> entries;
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
            return {false, s, 1921};
        }
        if (S_ISDIR(st.st_mode)) {
            CopyTreeResult inner = copyTree(s, d, journal);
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
        if (const unsigned folderError = ensureBackupFolder(journal)) {
            LogLine("FileOp",
                    "BackupFolder FAILED in=[" + journal.installRoot + "] " + FormatWinError(folderError));
            return {false, d, folderError};
        }
        if (!journal.knows(d)) {
            if (pathExists(d)) {
                const std::string backup =
                    JoinPath(journal.backupFolder, std::to_string(journal.replaced.size()));
                const unsigned keepError = keepBackup(d, backup);
                LogLine("FileOp",
                        "KeepBackup from=[" + d + "] to=[" + backup + "] return=" +
                            (keepError ? "FALSE " + FormatWinError(keepError) : std::string("TRUE")));
                if (keepError)
                    return {false, d, keepError};
                journal.replaced.push_back({d, backup});
            } else {
                journal.createdFiles.push_back(d);
            }
        }
        error = writeReplacement(s, d, journal.backupFolder);
        if (error) {
            LogLine("FileOp", "CopyFileW source=[" + s + "] destination=[" + d + "] return=FALSE " +
                                  FormatWinError(error));
            return {false, d, error};
        }
        LogLine("FileOp", "CopyFileW source=[" + s + "] destination=[" + d + "] return=TRUE");
    }
    syncFolder(destination);
    return result;
}

} // namespace

bool CopyJournal::knows(const std::string &path) const
{
    return std::any_of(replaced.begin(), replaced.end(), [&](const Replaced &r) { return r.path == path; }) ||
           std::find(createdFiles.begin(), createdFiles.end(), path) != createdFiles.end() ||
           std::find(createdFolders.begin(), createdFolders.end(), path) != createdFolders.end();
}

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

CopyTreeResult CopyTreeOnce(const std::string &source, const std::string &destination, CopyJournal &journal)
{
    LogLine("CopyTreeOnce", "begin src=[" + source + "] dst=[" + destination + "]");
    if (journal.installRoot.empty()) {
        journal.installRoot = destination;
        journal.payloadRoot = source;
    }
    CopyTreeResult result;
    try {
        result = copyTree(source, destination, journal);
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

void rollbackCopy(CopyJournal &journal)
{
    for (auto it = journal.replaced.rbegin(); it != journal.replaced.rend(); ++it) {
        // A folder the payload replaced by a file goes back where that file now stands.
        struct stat st
        {
        };
        if (::lstat(it->backupPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !isDirectory(it->path))
            ::unlink(it->path.c_str());
        const bool back = ::rename(it->backupPath.c_str(), it->path.c_str()) == 0;
        LogLine("Rollback",
                "restore from=[" + it->backupPath + "] to=[" + it->path + "] return=" +
                    (back ? std::string("TRUE") : "FALSE " + FormatWinError(win32ErrorFromErrno(errno))));
        syncFolder(folderOf(it->path));
    }
    for (auto it = journal.createdFiles.rbegin(); it != journal.createdFiles.rend(); ++it) {
        const bool removed = ::unlink(it->c_str()) == 0 || errno == ENOENT;
        LogLine("Rollback", "remove added file path=[" + *it + "] return=" + (removed ? "TRUE" : "FALSE"));
    }
    for (auto it = journal.createdFolders.rbegin(); it != journal.createdFolders.rend(); ++it) {
        const bool removed = ::rmdir(it->c_str()) == 0 || errno == ENOENT;
        LogLine("Rollback", "remove added folder path=[" + *it + "] return=" + (removed ? "TRUE" : "FALSE"));
    }
    // Only an empty private folder goes: a backup that could not be restored stays in it.
    if (!journal.backupFolder.empty() && ::rmdir(journal.backupFolder.c_str()) != 0 && errno != ENOENT)
        LogLine("Rollback", "private folder kept path=[" + journal.backupFolder + "] " +
                                FormatWinError(win32ErrorFromErrno(errno)));
    journal = {};
}

void commitCopy(CopyJournal &journal)
{
    for (const CopyJournal::Replaced &r : journal.replaced) {
        if (!removeBackup(r.backupPath))
            LogLine("FileOp", "Cleanup backup FAILED path=[" + r.backupPath + "] " +
                                  FormatWinError(win32ErrorFromErrno(errno)));
    }
    if (!journal.backupFolder.empty() && !removeBackup(journal.backupFolder))
        LogLine("FileOp", "Cleanup backup FAILED path=[" + journal.backupFolder + "] " +
                              FormatWinError(win32ErrorFromErrno(errno)));
    journal = {};
}
