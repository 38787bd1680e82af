#include "platform/data_protection.h"

#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/regular_file.h"
#include "platform/write_all.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using keyloom_data_protection::kIvSize;
using keyloom_data_protection::kKeySize;
using keyloom_data_protection::kTagSize;

const char kProductFolder[] = "Keyloom";
const char kKeyFolder[] = "protect";
const char kKeyFile[] = "user.key";

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key is wiped however the caller leaves.
struct UserKey
{
    unsigned char bytes[kKeySize] = {};
    ~UserKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The entropy is length-prefixed so that no split of entropy and machine id
// can stand for another.
QByteArray additional_data(const QByteArray &machineId, const QByteArray &entropy)
{
    QByteArray aad;
    const quint32 n = static_cast<quint32>(entropy.size());
    aad.append(static_cast<char>((n >> 24) & 0xFF));
    aad.append(static_cast<char>((n >> 16) & 0xFF));
    aad.append(static_cast<char>((n >> 8) & 0xFF));
    aad.append(static_cast<char>(n & 0xFF));
    aad.append(entropy);
    aad.append(machineId);
    return aad;
}

std::string product_folder()
{
    const std::string base = KeyloomKnownFolderLocalAppData();
    return base.empty() ? std::string() : base + '/' + kProductFolder;
}

bool read_exactly(int fd, unsigned char *out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Where a key, or key folder, that cannot be used stays because every backup
// name beside it is taken: its path, for the student to clear old backups.
void note_backup_names_taken(int folderFd, const std::string &folder, const char *name, std::string *stuck)
{
    if (stuck && KeyloomBackupNamesTaken(folderFd, name))
        *stuck = folder + '/' + name;
}

// Opens the key folder, never through a link, made private before the key
// in it is used. When a key may be made, a folder that cannot be used as it
// stands (a link, a file, another user's) is moved aside and made anew;
// *renewed then tells that the key it may have held is gone, *stuck where it
// stays with every backup name taken.
int open_key_folder(bool mayCreate, bool *renewed, std::string *stuck)
{
    const std::string product = product_folder();
    if (product.empty())
        return -1;
    if (mayCreate)
        ::mkdir(product.c_str(), 0700);
    const int fd = KeyloomOpenPrivateFolder(product + '/' + kKeyFolder, mayCreate, renewed);
    if (fd < 0 && mayCreate) {
        const FileDescriptor productFd(::open(product.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (productFd.get() >= 0)
            note_backup_names_taken(productFd.get(), product, kKeyFolder, stuck);
    }
    return fd;
}

enum class KeyFile {
    Read,    // the key was read
    Missing, // nothing stands at the key's name
    Foreign, // a file of another user: never read as the key
    Damaged, // anything else of this user: empty, short, long, a FIFO, a folder, a link, unreadable
};

// A key file counts only as a regular file of ours holding exactly the key.
KeyFile read_key_file(int folderFd, UserKey *key)
{
    struct stat st
    {
    };
    if (::fstatat(folderFd, kKeyFile, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? KeyFile::Missing : KeyFile::Damaged;
    if (st.st_uid != ::geteuid())
        return KeyFile::Foreign;
    // A key of ours that we cannot read is ours to read again (its mode is
    // set below in any case).
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IRUSR) == 0)
        ::fchmodat(folderFd, kKeyFile, 0600, 0);
    // O_NONBLOCK: a FIFO in the key's place must not hold the open for ever;
    // it is refused below like anything that is not a regular file.
    const FileDescriptor fd(::openat(folderFd, kKeyFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? KeyFile::Missing : KeyFile::Damaged;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != kKeySize)
        return KeyFile::Damaged;
    if (st.st_uid != ::geteuid())
        return KeyFile::Foreign;
    if ((st.st_mode & 07777) != 0600 && ::fchmod(fd.get(), 0600) != 0)
        return KeyFile::Damaged;
    return read_exactly(fd.get(), key->bytes, kKeySize) ? KeyFile::Read : KeyFile::Damaged;
}

// The new key is written completely under a private name and then linked to
// its final name, which fails when the name exists: the key is made once, and
// no reader ever sees a half-written key.
bool create_key_file(int folderFd)
{
    UserKey fresh;
    if (RAND_bytes(fresh.bytes, kKeySize) != 1)
        return false;
    const std::string tmpName = std::string(kKeyFile) + '.' + std::to_string(::getpid()) + ".new";
    ::unlinkat(folderFd, tmpName.c_str(), 0); // left by a process that died here
    bool written = false;
    {
        const FileDescriptor fd(
            ::openat(folderFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            return false;
        written = KeyloomWriteAll(fd.get(), fresh.bytes, kKeySize) && ::fsync(fd.get()) == 0;
    }
    bool linked = false;
    if (written)
        linked = ::linkat(folderFd, tmpName.c_str(), folderFd, kKeyFile, 0) == 0 || errno == EEXIST;
    ::unlinkat(folderFd, tmpName.c_str(), 0);
    if (linked)
        ::fsync(folderFd);
    return linked;
}

// The key, made when missing and renewed when it cannot be used (only when a
// key may be made); *renewed tells that a key, or the folder that held it,
// was set aside, *stuck what stays because every backup name is taken.
bool load_user_key(UserKey *key, bool mayCreate, bool *renewed = nullptr, std::string *stuck = nullptr)
{
    const FileDescriptor folder(open_key_folder(mayCreate, renewed, stuck));
    if (folder.get() < 0)
        return false;
    const KeyFile found = read_key_file(folder.get(), key);
    if (found == KeyFile::Read)
        return true;
    if (!mayCreate)
        return false;
    // A damaged key, or another user's, opens nothing of this user's: it is
    // kept aside (never opened), and a new key lets the program seal again
    // (what the old one sealed is lost either way).
    if (found != KeyFile::Missing) {
        if (!KeyloomMoveEntryAside(folder.get(), kKeyFile)) {
            note_backup_names_taken(folder.get(), product_folder() + '/' + kKeyFolder, kKeyFile, stuck);
            return false;
        }
        if (renewed)
            *renewed = true;
    }
    if (!create_key_file(folder.get()))
        return false;
    // Read back whichever key won, ours or a concurrent process's.
    return read_key_file(folder.get(), key) == KeyFile::Read;
}

QByteArray read_trimmed(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(256).trimmed();
}

} // namespace

namespace keyloom_data_protection {

QByteArray machineId()
{
    QByteArray id = read_trimmed("/etc/machine-id");
    if (id.isEmpty())
        id = read_trimmed("/var/lib/dbus/machine-id");
    return id;
}

bool seal(const unsigned char *key, const QByteArray &machineId, const QByteArray &entropy,
          const QByteArray &plain, QByteArray *blob)
{
    if (blob == nullptr)
        return false;
    blob->clear();
    if (key == nullptr)
        return false;
    QByteArray out(kIvSize + plain.size() + kTagSize, '\0');
    auto *iv = reinterpret_cast<unsigned char *>(out.data());
    unsigned char *body = iv + kIvSize;
    if (RAND_bytes(iv, kIvSize) != 1)
        return false;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const QByteArray aad = additional_data(machineId, entropy);
    int n = 0;
    int total = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char *>(aad.constData()),
                          aad.size()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &n, reinterpret_cast<const unsigned char *>(plain.constData()),
                          plain.size()) != 1)
        return false;
    total = n;
    if (EVP_EncryptFinal_ex(ctx.get(), body + total, &n) != 1)
        return false;
    total += n;
    if (total != plain.size() ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + total) != 1)
        return false;
    *blob = out;
    return true;
}

bool open(const unsigned char *key, const QByteArray &machineId, const QByteArray &entropy,
          const QByteArray &blob, QByteArray *plain)
{
    if (plain == nullptr)
        return false;
    plain->clear();
    if (key == nullptr || blob.size() < kIvSize + kTagSize)
        return false;
    const auto *iv = reinterpret_cast<const unsigned char *>(blob.constData());
    const unsigned char *body = iv + kIvSize;
    const int bodySize = blob.size() - kIvSize - kTagSize;
    // The tag control takes a non-const buffer.
    unsigned char tag[kTagSize];
    std::copy(body + bodySize, body + bodySize + kTagSize, tag);
    QByteArray out(bodySize, '\0');
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const QByteArray aad = additional_data(machineId, entropy);
    int n = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char *>(aad.constData()),
                          aad.size()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), outBytes, &n, body, bodySize) != 1)
        return false;
    int total = n;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), outBytes + total, &n) != 1) {
        OPENSSL_cleanse(out.data(), static_cast<size_t>(out.size()));
        return false;
    }
    total += n;
    out.truncate(total);
    *plain = out;
    return true;
}

} // namespace keyloom_data_protection

std::string KeyloomDataProtectionKeyPath()
{
    const std::string product = product_folder();
    return product.empty() ? std::string() : product + '/' + kKeyFolder + '/' + kKeyFile;
}

bool KeyloomProtectForCurrentUser(const QByteArray &plain, const QByteArray &entropy, QByteArray *blob)
{
    if (blob == nullptr)
        return false;
    blob->clear();
    UserKey key;
    if (!load_user_key(&key, true))
        return false;
    return keyloom_data_protection::seal(key.bytes, keyloom_data_protection::machineId(), entropy, plain,
                                         blob);
}

KeyloomProtectionKeyCheck KeyloomRenewDamagedProtectionKey(std::string *stuckEntry)
{
    UserKey key;
    bool renewed = false;
    std::string stuck;
    if (!load_user_key(&key, true, &renewed, &stuck)) {
        if (stuck.empty())
            return KeyloomProtectionKeyCheck::Failed;
        if (stuckEntry)
            *stuckEntry = stuck;
        return KeyloomProtectionKeyCheck::BackupNamesTaken;
    }
    return renewed ? KeyloomProtectionKeyCheck::Renewed : KeyloomProtectionKeyCheck::Unchanged;
}

bool KeyloomUnprotectForCurrentUser(const QByteArray &blob, const QByteArray &entropy, QByteArray *plain)
{
    if (plain == nullptr)
        return false;
    plain->clear();
    UserKey key;
    if (!load_user_key(&key, false))
        return false;
    return keyloom_data_protection::open(key.bytes, keyloom_data_protection::machineId(), entropy, blob,
                                         plain);
}
