#include "installer/copy_journal.h"

#include "installer/installer_log.h"
#include "installer/installer_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const std::string &, const std::string &)> g_fileOperationHook;

const char kJournalFileName[] = "journal";

// A journal lists a run's steps; one far larger is not one.
constexpr off_t kMaxJournalBytes = 64 * 1024 * 1024;

std::string journalPath(const std::string &backupFolder)
{
    return JoinPath(backupFolder, kJournalFileName);
}

// A path the journal may name: inside the folder, with no "." or ".." part
// that could lead out of it.
bool liesInside(const std::string &path, const std::string &folder)
{
    if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
        path[folder.size()] != '/')
        return false;
    std::size_t start = folder.size() + 1;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Whether `recorded`, the installation folder a journal names, is
// `installRoot`: the path an installation was pinned at names the pinned
// folder, wherever it now lies (moved meanwhile, or something else put at
// its name); otherwise the folder found at `recorded` is the one
// `installRoot` opens.
bool namesInstallation(const std::string &recorded, const std::string &installRoot)
{
    if (isPinnedInstallation(installRoot) && isPinnedInstallation(recorded))
        return true;
    const UniqueFd folder = openInstallationFolder(installRoot);
    struct stat here
    {
    };
    struct stat there
    {
    };
    return folder.valid() && ::fstat(folder.get(), &here) == 0 && ::stat(recorded.c_str(), &there) == 0 &&
           here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

bool readWhole(const std::string &backupFolder, const std::string &path, std::string *bytes)
{
    std::string name;
    const UniqueFd folder = openInPrivateFolder(backupFolder, path, &name);
    if (!folder.valid())
        return false;
    const int fd = ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && madeByThisInstaller(st) &&
              st.st_size <= kMaxJournalBytes;
    if (ok) {
        bytes->resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            if (ok)
                done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool madeByThisInstaller(const struct stat &st)
{
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// What a kept entry, and every entry in a kept folder, must be besides its
// kind when the run has root's rights.
std::string untrustedKept(const struct stat &st)
{
    // A second name of a file elsewhere: put back, it would bring that file in.
    if (::geteuid() == 0 && S_ISREG(st.st_mode) && st.st_nlink != 1)
        return "it has " + std::to_string(st.st_nlink) + " links, so it is also a file somewhere else";
    if (::geteuid() == 0 && st.st_uid != 0)
        return "it belongs to " + userNameOf(st.st_uid) + ", not to root";
    if (::geteuid() == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write it";
    return {};
}

} // namespace

std::string untrustedBackupEntry(const struct stat &st, bool folder)
{
    if (S_ISLNK(st.st_mode))
        return "it is a link";
    if (folder && !S_ISDIR(st.st_mode))
        return "the journal records a folder, and it is none";
    if (!folder && S_ISDIR(st.st_mode))
        return "the journal records a file, and it is a folder (as an older installer's journal records a "
               "folder the update replaced by a file)";
    if (!folder && !S_ISREG(st.st_mode))
        return "the journal records a file, and it is none";
    return untrustedKept(st);
}

std::string untrustedEntryInKeptFolder(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return "it is a link";
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        return "it is neither a file nor a folder";
    return untrustedKept(st);
}

UniqueFd openInPrivateFolder(const std::string &backupFolder, const std::string &path, std::string *name)
{
    const std::size_t slash = backupFolder.find_last_of('/');
    if (slash == std::string::npos) {
        errno = EINVAL;
        return UniqueFd();
    }
    return openParentInside(slash == 0 ? std::string("/") : backupFolder.substr(0, slash), path, name);
}

bool CopyJournal::knows(const std::string &path) const
{
    return std::any_of(replaced.begin(), replaced.end(), [&](const Replaced &r) { return r.path == path; }) ||
           std::find(createdFiles.begin(), createdFiles.end(), path) != createdFiles.end() ||
           std::find(createdFolders.begin(), createdFolders.end(), path) != createdFolders.end();
}

void setFileOperationHook(std::function<void(const std::string &, const std::string &)> hook)
{
    g_fileOperationHook = std::move(hook);
}

void fileOperation(const char *operation, const std::string &path)
{
    if (g_fileOperationHook)
        g_fileOperationHook(operation, path);
}

void syncFolder(const std::string &folder)
{
    const UniqueFd fd = openInstallationFolder(folder);
    if (fd.valid())
        ::fsync(fd.get());
}

namespace {

// A lock file only the installation's owner (or this run's user) can open:
// a plain file of theirs with one name.
bool ownersLockFile(const struct stat &st, uid_t owner)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && (st.st_uid == owner || st.st_uid == ::geteuid());
}

// Opens (making it when missing) the lock file in the open installation
// folder, never through a link nor a special file; invalid when it cannot,
// with the errno in `error` and `blocked` set when what stands at the name
// is not the lock and cannot be replaced.
UniqueFd openLockFile(int folderFd, uid_t owner, int *error, bool *blocked)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st
        {
        };
        if (::fstatat(folderFd, kInstallationLockName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            !ownersLockFile(st, owner)) {
            LogLine("InstallationLock",
                    "replacing an entry that is not the owner's lock file uid=" + std::to_string(st.st_uid) +
                        " mode=" + std::to_string(st.st_mode));
            if (::unlinkat(folderFd, kInstallationLockName, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
                *error = errno;
                *blocked = true;
                return UniqueFd();
            }
        }
        UniqueFd file(::openat(folderFd, kInstallationLockName,
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        if (!file.valid()) {
            if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
                continue; // swapped meanwhile: looked at again
            *error = errno;
            return file;
        }
        if (::fstat(file.get(), &st) == 0 && ownersLockFile(st, owner)) {
            if ((st.st_mode & 077) != 0 && ::fchmod(file.get(), 0600) != 0) {
                *error = errno;
                return UniqueFd();
            }
            return file;
        }
    }
    *error = EEXIST;
    *blocked = true; // swapped again and again
    return UniqueFd();
}

// True while `fd` is still the file at the lock file's name.
bool stillAtItsName(int folderFd, int fd)
{
    struct stat named
    {
    };
    struct stat open
    {
    };
    return ::fstatat(folderFd, kInstallationLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

} // namespace

InstallationLock::InstallationLock(const std::string &installRoot, std::uint32_t waitMs)
{
    m_folder = openInstallationFolder(installRoot);
    struct stat folder
    {
    };
    if (!m_folder.valid() || ::fstat(m_folder.get(), &folder) != 0) {
        m_error = errno;
        return;
    }
    const std::uint64_t deadline = tickMs() + scaledMs(waitMs);
    for (int attempt = 0; attempt < 16; ++attempt) {
        UniqueFd file = openLockFile(m_folder.get(), folder.st_uid, &m_error, &m_blocked);
        if (!file.valid())
            return;
        const std::uint64_t now = tickMs();
        if (!lockExclusive(file.get(), now >= deadline ? 0 : static_cast<std::uint32_t>(deadline - now))) {
            m_state = State::Busy;
            return;
        }
        // Its holder removed it before letting go: the lock of a file no
        // longer at the name guards nothing, so the name is opened again.
        if (stillAtItsName(m_folder.get(), file.get())) {
            m_file = std::move(file);
            m_state = State::Held;
            return;
        }
    }
    m_state = State::Busy;
}

InstallationLock::~InstallationLock()
{
    // Removed while still held, so that no run ever holds a file that is gone.
    if (held() && stillAtItsName(m_folder.get(), m_file.get()))
        ::unlinkat(m_folder.get(), kInstallationLockName, 0);
}

unsigned journalOpen(CopyJournal &journal)
{
    if (!journal.backupFolder.empty())
        return 0;
    const UniqueFd install = openInstallationFolder(journal.installRoot);
    if (!install.valid())
        return win32ErrorFromErrno(errno);
    std::random_device random;
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = kBackupFolderPrefix;
        for (int i = 0; i < 6; ++i)
            name += letters[random() % (sizeof(letters) - 1)];
        const std::string folder = JoinPath(journal.installRoot, name);
        fileOperation("MakeBackupFolder", folder);
        if (::mkdirat(install.get(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return win32ErrorFromErrno(errno);
        }
        if (pathExists(JoinPath(journal.payloadRoot, name))) {
            ::unlinkat(install.get(), name.c_str(), AT_REMOVEDIR);
            continue;
        }
        journal.backupFolder = folder;
        if (const unsigned error = journalRecord(journal, {"root", journal.installRoot})) {
            // A journal that could not be written (a full disk) goes with its
            // folder: left, it would send a whole installation to repair.
            journalRemove(folder);
            journal.backupFolder.clear();
            const bool removed = ::unlinkat(install.get(), name.c_str(), AT_REMOVEDIR) == 0;
            LogLine("FileOp", "BackupFolder journal FAILED path=[" + folder + "] " + FormatWinError(error) +
                                  (removed ? " folder removed" : " folder kept"));
            return error;
        }
        syncFolder(journal.installRoot);
        LogLine("FileOp", "BackupFolder path=[" + folder + "]");
        return 0;
    }
    return kWin32AlreadyExists;
}

unsigned journalRecord(const CopyJournal &journal, std::initializer_list<std::string> fields)
{
    std::string record;
    for (const std::string &field : fields) {
        record += field;
        record.push_back('\0');
    }
    const std::string path = journalPath(journal.backupFolder);
    fileOperation("JournalWrite", path);
    std::string name;
    const UniqueFd folder = openInPrivateFolder(journal.backupFolder, path, &name);
    if (!folder.valid())
        return win32ErrorFromErrno(errno);
    const int fd =
        ::openat(folder.get(), name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return win32ErrorFromErrno(errno);
    unsigned error = writeAll(fd, record.data(), record.size());
    if (!error && ::fsync(fd) != 0)
        error = win32ErrorFromErrno(errno);
    ::close(fd);
    return error;
}

void journalRemove(const std::string &backupFolder)
{
    const std::string replacement = JoinPath(backupFolder, kReplacementFileName);
    const std::string journal = journalPath(backupFolder);
    std::string name;
    const UniqueFd folder = openInPrivateFolder(backupFolder, journal, &name);
    fileOperation("RemoveReplacement", replacement);
    if (folder.valid())
        ::unlinkat(folder.get(), kReplacementFileName, 0);
    fileOperation("RemoveJournal", journal);
    if (folder.valid())
        ::unlinkat(folder.get(), kJournalFileName, 0);
}

bool journalCutBeforeItsFirstRecord(const std::string &backupFolder, const std::string &installRoot)
{
    std::string bytes;
    if (!readWhole(backupFolder, journalPath(backupFolder), &bytes))
        return false;
    for (const std::string &root : {installRoot, canonicalPath(installRoot)}) {
        const std::string first = std::string("root") + '\0' + root + '\0';
        if (!root.empty() && bytes.size() < first.size() && first.compare(0, bytes.size(), bytes) == 0)
            return true;
    }
    return false;
}

bool journalRead(const std::string &backupFolder, const std::string &installRoot, CopyJournal &journal,
                 bool *committed, std::string *problem)
{
    journal = {};
    *committed = false;
    std::string bytes;
    if (!readWhole(backupFolder, journalPath(backupFolder), &bytes)) {
        *problem = "no journal this installer made can be read in it";
        return false;
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(bytes.substr(start, end - start));
    // The part after the last NUL is a field cut short by a kill: its record never counted.
    if (fields.size() < 2 || fields[0] != "root" || !namesInstallation(fields[1], installRoot)) {
        *problem = "its journal is not one of this installation";
        return false;
    }
    journal.installRoot = fields[1];
    journal.backupFolder = backupFolder;
    const auto inside = [&](const std::string &path) { return liesInside(path, journal.installRoot); };
    for (std::size_t i = 2; i < fields.size();) {
        const std::string &tag = fields[i];
        const bool replace = tag == "replace" || tag == "replace-folder";
        const std::size_t arity = replace ? 2 : (tag == "create" || tag == "folder") ? 1 : 0;
        if (i + arity >= fields.size() && arity > 0)
            break; // cut short
        bool valid = true;
        if (replace) {
            const std::string &backup = fields[i + 2];
            valid = inside(fields[i + 1]) && liesInside(backup, backupFolder) &&
                    backup.find('/', backupFolder.size() + 1) == std::string::npos;
            journal.replaced.push_back({fields[i + 1], backup, tag == "replace-folder"});
        } else if (tag == "create") {
            valid = inside(fields[i + 1]);
            journal.createdFiles.push_back(fields[i + 1]);
        } else if (tag == "folder") {
            valid = inside(fields[i + 1]);
            journal.createdFolders.push_back(fields[i + 1]);
        } else if (tag == "commit") {
            *committed = true;
        } else {
            valid = false;
        }
        if (!valid) {
            *problem = "its journal names a step outside the installation";
            journal = {};
            return false;
        }
        i += 1 + arity;
    }
    return true;
}
