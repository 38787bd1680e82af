#include "platform/shared_segment.h"

#include "platform/error_words.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

void *const kNotAttached = reinterpret_cast<void *>(-1);

QString error_text(const char *step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), KeyloomErrnoWords(errno));
}

} // namespace

KeyloomSharedSegment::KeyloomSharedSegment(const QString &name) : m_name(name) {}

KeyloomSharedSegment::~KeyloomSharedSegment()
{
    if (!m_address)
        return;
    ::shmctl(m_id, IPC_RMID, nullptr);
    ::shmdt(m_address);
}

int KeyloomSharedSegment::keyForName(const QString &name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    key_t key = 0;
    std::memcpy(&key, digest.constData(), sizeof key);
    return key == IPC_PRIVATE ? 1 : key;
}

KeyloomSharedSegment::Claim KeyloomSharedSegment::claim()
{
    if (m_address)
        return Claim::Held;
    const key_t key = keyForName(m_name);
    const uid_t user = ::geteuid();
    // A few rounds: between two steps another start may make or remove the
    // segment under the same key.
    for (int round = 0; round < 8; ++round) {
        const int made = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
        if (made >= 0) {
            void *address = ::shmat(made, nullptr, 0);
            if (address == kNotAttached) {
                // Taken for a leftover and removed by another start before
                // it could be held.
                if (errno == EIDRM || errno == EINVAL)
                    continue;
                m_error = error_text("shmat");
                ::shmctl(made, IPC_RMID, nullptr);
                return Claim::Unavailable;
            }
            // Held, but perhaps removed meanwhile by another start (its key
            // then names another segment, or none).
            if (::shmget(key, 0, 0) != made) {
                ::shmdt(address);
                continue;
            }
            m_id = made;
            m_address = address;
            return Claim::Held;
        }
        if (errno != EEXIST) {
            m_error = error_text("shmget");
            return Claim::Unavailable;
        }
        const int existing = ::shmget(key, 0, 0);
        if (existing < 0) {
            if (errno == ENOENT)
                continue;
            m_error = error_text("shmget");
            return Claim::Unavailable;
        }
        struct shmid_ds state
        {
        };
        if (::shmctl(existing, IPC_STAT, &state) != 0) {
            m_error = error_text("shmctl");
            return Claim::Unavailable;
        }
        if (state.shm_perm.uid != user || state.shm_perm.cuid != user) {
            m_error = QStringLiteral("a segment of another user stands under the key");
            return Claim::Unavailable;
        }
        if (state.shm_nattch > 0)
            return Claim::HeldElsewhere;
        // Its holder is gone (crashed): the segment outlived it.
        ::shmctl(existing, IPC_RMID, nullptr);
    }
    m_error = QStringLiteral("the segment kept changing hands");
    return Claim::Unavailable;
}
