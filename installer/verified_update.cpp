#include "installer/verified_update.h"

#include "installer/installer_log.h"
#include "installer/payload_copy.h"
#include "installer/update_signature_check.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

const char *const kTag = "VerifyUpdate";
constexpr char kPrivatePrefix[] = "KeyloomUpdate-";
constexpr char kPrivateLockName[] = "KeyloomUpdate.lock";
constexpr char kArchiveName[] = "update.zip";
constexpr char kSignatureName[] = "update.zip.sig";
constexpr char kPayloadName[] = "payload";
constexpr std::size_t kChunk = 64 * 1024;

UpdateCheck refused(UpdateRefusal refusal, const std::string &path, const std::string &reason)
{
    LogLine(kTag, "refused path=[" + path + "] " + reason);
    return {refusal, path, reason};
}

// The private folder in `base` could not take the update: a write, a file or
// a folder there failed with `error` (a Win32 code).
UpdateCheck cannotWrite(const std::string &base, unsigned error)
{
    UpdateCheck check = refused(UpdateRefusal::CannotWrite, base, FormatWinError(error));
    check.error = error;
    return check;
}

UpdateCheck cannotWrite(const std::string &base)
{
    return cannotWrite(base, win32ErrorFromErrno(errno));
}

std::string kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISDIR(mode))
        return "a folder";
    return "not a regular file";
}

// A folder of the installer's own user that nobody else can write, not a link.
bool ownedPrivately(const std::string &path)
{
    struct stat st
    {
    };
    return !path.empty() && path.front() == '/' && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// Where the private folder is made: the student's runtime or cache folder
// when the installer runs as the student; with raised rights only the cache
// folder of the raised user's own home (the student's folders and variables
// are not trusted then).
std::string privateBase(const InvokingUser &user)
{
    std::vector<std::string> candidates;
    if (!user.raised) {
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
            if (const char *value = std::getenv(name); value && *value == '/')
                candidates.emplace_back(value);
    }
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
        const std::string cache = JoinPath(pw->pw_dir, ".cache");
        if (ownedPrivately(pw->pw_dir) || ownedPrivately(cache))
            ::mkdir(cache.c_str(), 0700);
        candidates.push_back(cache);
    }
    for (const std::string &candidate : candidates)
        if (ownedPrivately(candidate))
            return candidate;
    return {};
}

// How long a run waits for another run's making or sweeping of private
// folders, which touches nothing the student names.
constexpr std::uint32_t kPrivateFoldersLockWaitMs = 5000;

// The lock under which private folders are made and swept, held until the
// returned file is closed; invalid when it cannot be taken in time.
UniqueFd lockPrivateBase(const std::string &base)
{
    const UniqueFd baseFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    UniqueFd lock(baseFd.valid() ? ::openat(baseFd.get(), kPrivateLockName,
                                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600)
                                 : -1);
    struct stat st
    {
    };
    if (!lock.valid() || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        !lockExclusive(lock.get(), scaledMs(kPrivateFoldersLockWaitMs)))
        return UniqueFd();
    return lock;
}

// Removes the private folders in `base` that no run holds: left by runs that
// were killed. Only folders of this user, never through a link; the removal
// never follows a link nor leaves the file system.
void removeAbandonedPrivateFolders(const std::string &base)
{
    const UniqueFd baseFd(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<std::string> names;
    if (!baseFd.valid() || !namesInFolder(baseFd.get(), names))
        return;
    for (const std::string &name : names) {
        if (name.compare(0, sizeof(kPrivatePrefix) - 1, kPrivatePrefix) != 0)
            continue;
        struct stat st
        {
        };
        if (::fstatat(baseFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const std::string path = JoinPath(base, name);
        const UniqueFd folder = openFolderNoFollow(baseFd.get(), name);
        if (!folder.valid() || !lockExclusive(folder.get(), 0)) {
            LogLine(kTag, "private folder in use path=[" + path + "]");
            continue;
        }
        const bool removed = removeTreeAt(baseFd.get(), name, path);
        LogLine(kTag,
                "removed abandoned private folder=[" + path + "] return=" + (removed ? "TRUE" : "FALSE"));
    }
}

struct Mapping
{
    void *data = MAP_FAILED;
    std::size_t size = 0;
    ~Mapping()
    {
        if (data != MAP_FAILED)
            ::munmap(data, size);
    }
};

// Opens a handed file once: refused unless it is a regular file (checked
// before it is opened, so that a FIFO or socket is never waited on, and again
// on the opened file). With raised rights it is opened with the student's
// rights, so that no file the student cannot read is ever read for them.
UpdateCheck openHanded(const std::string &path, const InvokingUser &user, long long cap, UniqueFd &fd,
                       long long &size)
{
    if (user.raised) {
        ::setfsgid(user.gid);
        ::setfsuid(user.uid);
    }
    struct stat before
    {
    };
    const bool exists = ::lstat(path.c_str(), &before) == 0;
    const int lstatError = errno;
    if (exists && S_ISREG(before.st_mode))
        fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    const int openError = errno;
    if (user.raised) {
        ::setfsuid(::geteuid());
        ::setfsgid(::getegid());
    }
    if (!exists)
        return refused(UpdateRefusal::NotVerified, path,
                       lstatError == ENOENT
                           ? "The file is missing."
                           : "The file cannot be read: " + std::string(std::strerror(lstatError)));
    if (!S_ISREG(before.st_mode))
        return refused(UpdateRefusal::NotAFile, path, "It is " + kindOf(before.st_mode) + ", not a file.");
    struct stat opened
    {
    };
    if (!fd.valid())
        return refused(UpdateRefusal::NotVerified, path,
                       "The file cannot be read: " + std::string(std::strerror(openError)));
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino)
        return refused(UpdateRefusal::NotAFile, path, "It was replaced while it was opened.");
    if (opened.st_size > cap)
        return refused(UpdateRefusal::NotVerified, path,
                       "It is larger than " + std::to_string(cap) + " bytes.");
    size = opened.st_size;
    return {};
}

// Copies the open handed file into a new file of the private folder (in
// `base`), at most `cap` bytes.
UpdateCheck copyInto(int from, const std::string &path, int folderFd, const std::string &base,
                     const char *name, long long cap)
{
    const UniqueFd to(::openat(folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.valid())
        return cannotWrite(base);
    std::vector<char> buffer(kChunk);
    long long copied = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return refused(UpdateRefusal::NotVerified, path,
                           "The file cannot be read: " + std::string(std::strerror(errno)));
        }
        copied += got;
        if (copied > cap)
            return refused(UpdateRefusal::NotVerified, path,
                           "It is larger than " + std::to_string(cap) + " bytes.");
        if (const unsigned error = writeAll(to.get(), buffer.data(), static_cast<std::size_t>(got)))
            return cannotWrite(base, error);
    }
    if (::fsync(to.get()) != 0)
        return cannotWrite(base);
    return {};
}

// The parts of an entry name, the program's rules applied (backslashes read
// as '/'); false when the name is empty, absolute, names a drive, or climbs
// out with "..". No parts: the name is the update's folder itself.
bool entryParts(const std::string &name, std::vector<std::string> &parts, bool *isFolder)
{
    std::string slashed = name;
    for (char &c : slashed)
        if (c == '\\')
            c = '/';
    *isFolder = !slashed.empty() && slashed.back() == '/';
    if (slashed.empty() || slashed.front() == '/' || slashed.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= slashed.size()) {
        const std::size_t end = std::min(slashed.find('/', start), slashed.size());
        const std::string part = slashed.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return true;
}

bool isMacResourceEntry(const std::string &name)
{
    static const std::string prefix = "__macosx";
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i])
            return false;
    return true;
}

// The folder `parts[0..count)` below the open folder `rootFd`, made where missing, never through a link.
UniqueFd enterFolders(int rootFd, const std::vector<std::string> &parts, std::size_t count)
{
    UniqueFd folder(::dup(rootFd));
    for (std::size_t i = 0; i < count && folder.valid(); ++i) {
        if (::mkdirat(folder.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST)
            return UniqueFd();
        folder = openFolderNoFollow(folder.get(), parts[i]);
    }
    return folder;
}

using ZipArchive = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using ZipFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

// Unpacks the verified bytes into the open folder `payloadFd` (of the
// private folder in `base`) with the program's refusals. A write that fails
// is the folder's, not the update's.
UpdateCheck unpack(const Mapping &archiveBytes, const std::string &archivePath, int payloadFd,
                   const std::string &base, const UpdateArchiveLimits &limits)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archiveBytes.data, archiveBytes.size, 0, &error);
    zip_t *opened = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!opened) {
        const std::string reason = zip_error_strerror(&error);
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return refused(UpdateRefusal::UnsafeEntry, archivePath, "It is not a readable archive: " + reason);
    }
    zip_error_fini(&error);
    const ZipArchive archive(opened, &zip_discard);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0)
        return refused(UpdateRefusal::UnsafeEntry, archivePath, "The archive is empty.");
    if (count > limits.maxEntries)
        return refused(UpdateRefusal::UnsafeEntry, archivePath,
                       "The archive has more than " + std::to_string(limits.maxEntries) + " entries.");

    long long written = 0;
    std::vector<char> buffer(kChunk);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !stat.name ||
            !(stat.valid & ZIP_STAT_SIZE))
            return refused(UpdateRefusal::UnsafeEntry, archivePath,
                           "Entry " + std::to_string(index) + " cannot be read.");
        const std::string name = stat.name;
        if (isMacResourceEntry(name))
            continue;
        bool folderEntry = false;
        std::vector<std::string> parts;
        if (!entryParts(name, parts, &folderEntry))
            return refused(UpdateRefusal::UnsafeEntry, name, "The entry would leave the update's folder.");
        if (parts.empty())
            continue;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        unsigned type = 0;
        unsigned mode = 0;
        if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            type = (attributes >> 16) & S_IFMT;
            mode = (attributes >> 16) & 07777;
        }
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return refused(UpdateRefusal::UnsafeEntry, name, "The entry is a link or a special file.");
        if (stat.size > static_cast<zip_uint64_t>(limits.maxEntryBytes))
            return refused(UpdateRefusal::UnsafeEntry, name,
                           "The entry is larger than " + std::to_string(limits.maxEntryBytes) + " bytes.");
        folderEntry = folderEntry || type == S_IFDIR;
        const UniqueFd folder = enterFolders(payloadFd, parts, folderEntry ? parts.size() : parts.size() - 1);
        if (!folder.valid()) {
            if (errno == ELOOP || errno == ENOTDIR || errno == EEXIST)
                return refused(UpdateRefusal::UnsafeEntry, name,
                               "Its folder cannot be made: " + std::string(std::strerror(errno)));
            return cannotWrite(base);
        }
        if (folderEntry)
            continue;
        const ZipFile entry(zip_fopen_index(archive.get(), index, 0), &zip_fclose);
        if (!entry)
            return refused(UpdateRefusal::UnsafeEntry, name, "The entry cannot be unpacked.");
        const UniqueFd out(::openat(folder.get(), parts.back().c_str(),
                                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                    (mode & S_IXUSR) ? 0755 : 0644));
        if (!out.valid()) {
            if (errno == ELOOP || errno == EISDIR)
                return refused(UpdateRefusal::UnsafeEntry, name, "The entry cannot be unpacked.");
            return cannotWrite(base);
        }
        long long entryWritten = 0;
        for (;;) {
            const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (got < 0)
                return refused(UpdateRefusal::UnsafeEntry, name,
                               std::string("The entry cannot be unpacked: ") +
                                   zip_file_strerror(entry.get()));
            if (got == 0)
                break;
            entryWritten += got;
            written += got;
            // Never more than the directory claimed, nor the caps.
            if (entryWritten > static_cast<long long>(stat.size) || written > limits.maxTotalBytes)
                return refused(UpdateRefusal::UnsafeEntry, name, "The entry unpacks larger than it may.");
            if (const unsigned writeError = writeAll(out.get(), buffer.data(), static_cast<std::size_t>(got)))
                return cannotWrite(base, writeError);
        }
    }
    return {};
}

} // namespace

UpdateCheck prepareVerifiedUpdate(const std::string &archivePath, const InvokingUser &user,
                                  const std::string &publicKeyBase64, VerifiedUpdate &update,
                                  const UpdateArchiveLimits &limits)
{
    LogLine(kTag, "begin archive=[" + archivePath + "]");
    // Both handed files are opened first, before the lock below is taken:
    // while it is held nothing the student named is looked up, so a path
    // that never answers holds up this run alone, never another run.
    UniqueFd archiveFd;
    UniqueFd signatureFd;
    long long archiveSize = 0;
    long long signatureSize = 0;
    const std::string signaturePath = archivePath + ".sig";
    UpdateCheck check =
        archivePath.empty()
            ? refused(UpdateRefusal::NotVerified, archivePath, "No signed update archive was handed over.")
            : openHanded(archivePath, user, limits.maxArchiveBytes, archiveFd, archiveSize);
    if (check.refusal == UpdateRefusal::None)
        check = openHanded(signaturePath, user, limits.maxSignatureBytes, signatureFd, signatureSize);

    // Every run sweeps, also one that is refused; the lock stays taken
    // until this run's folder is made and held.
    const std::string base = privateBase(user);
    UniqueFd baseLock = base.empty() ? UniqueFd() : lockPrivateBase(base);
    if (!base.empty() && !baseLock.valid())
        LogLine(kTag, "private folders not swept: no lock in path=[" + base + "]");
    if (baseLock.valid())
        removeAbandonedPrivateFolders(base);
    if (check.refusal != UpdateRefusal::None)
        return check;

    std::string folder = JoinPath(base, std::string(kPrivatePrefix) + "XXXXXX");
    if (base.empty())
        return refused(UpdateRefusal::NotVerified, base,
                       "The installer cannot make a private folder for the update.");
    if (!::mkdtemp(folder.data()))
        return cannotWrite(base);
    update.folder = folder;
    update.hold = UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int folderFd = update.hold.get();
    struct stat st
    {
    };
    if (!update.hold.valid() || ::fstat(folderFd, &st) != 0 || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return refused(UpdateRefusal::NotVerified, folder, "The installer's private folder is not private.");
    if (!lockExclusive(folderFd, 0))
        return refused(UpdateRefusal::NotVerified, folder, "The installer cannot lock its private folder.");
    baseLock = UniqueFd(); // made and held: no other run's sweep takes it now
    LogLine(kTag, "private folder=[" + folder + "]");

    check = copyInto(archiveFd.get(), archivePath, folderFd, base, kArchiveName, limits.maxArchiveBytes);
    if (check.refusal == UpdateRefusal::None)
        check = copyInto(signatureFd.get(), signaturePath, folderFd, base, kSignatureName,
                         limits.maxSignatureBytes);
    if (check.refusal != UpdateRefusal::None)
        return check;

    // From here on only the private copies are read.
    std::string signature(static_cast<std::size_t>(limits.maxSignatureBytes), '\0');
    const UniqueFd signatureCopy(::openat(folderFd, kSignatureName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const ssize_t signatureRead =
        signatureCopy.valid() ? ::read(signatureCopy.get(), signature.data(), signature.size()) : -1;
    signature.resize(signatureRead > 0 ? static_cast<std::size_t>(signatureRead) : 0);

    const UniqueFd archiveCopy(::openat(folderFd, kArchiveName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    Mapping bytes;
    if (archiveCopy.valid() && ::fstat(archiveCopy.get(), &st) == 0 && st.st_size > 0) {
        bytes.size = static_cast<std::size_t>(st.st_size);
        bytes.data = ::mmap(nullptr, bytes.size, PROT_READ, MAP_PRIVATE, archiveCopy.get(), 0);
    }
    if (bytes.data == MAP_FAILED)
        return refused(UpdateRefusal::NotVerified, archivePath, "The archive is empty or cannot be read.");
    const std::string mismatch = checkUpdateSignature(static_cast<const unsigned char *>(bytes.data),
                                                      bytes.size, signature, publicKeyBase64);
    if (!mismatch.empty())
        return refused(UpdateRefusal::NotVerified, archivePath, mismatch);
    LogLine(kTag, "signature verified bytes=" + std::to_string(bytes.size));

    // The very bytes verified are the ones unpacked.
    if (::mkdirat(folderFd, kPayloadName, 0700) != 0)
        return cannotWrite(base);
    const UniqueFd payloadFd = openFolderNoFollow(folderFd, kPayloadName);
    if (!payloadFd.valid())
        return refused(UpdateRefusal::NotVerified, folder, "The installer cannot open its payload folder.");
    check = unpack(bytes, archivePath, payloadFd.get(), base, limits);
    if (check.refusal != UpdateRefusal::None)
        return check;
    update.payload = JoinPath(folder, kPayloadName);
    LogLine(kTag, "unpacked payload=[" + update.payload + "]");
    return {};
}

void removeVerifiedUpdate(VerifiedUpdate &update)
{
    if (update.folder.empty())
        return;
    const std::string parent = update.folder.substr(0, update.folder.rfind('/'));
    const UniqueFd parentFd(
        ::open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const bool removed =
        parentFd.valid() && removeTreeAt(parentFd.get(), fileNameOf(update.folder), update.folder);
    LogLine(kTag, "removed private folder=[" + update.folder + "] return=" + (removed ? "TRUE" : "FALSE"));
    update = VerifiedUpdate();
}
