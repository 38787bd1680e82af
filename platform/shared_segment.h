#pragma once

#include <QString>

// A one-byte System V shared-memory segment, held for as long as its object
// lives. Its key is derived from a name (a hash of it), never from a file's
// inode as ftok() derives one: two names share a key only by a 32-bit hash
// collision, not because their key files happen to share an inode's low
// bits. Only segments of this user count.
class KeyloomSharedSegment
{
public:
    enum class Claim {
        Held,          // made by this object, and held until it is destroyed
        HeldElsewhere, // a live process of this user holds a segment under the key
        Unavailable,   // none could be made, or another user's stands under the key (errorString)
    };

    explicit KeyloomSharedSegment(const QString &name);
    ~KeyloomSharedSegment(); // a held segment is removed
    KeyloomSharedSegment(const KeyloomSharedSegment &) = delete;
    KeyloomSharedSegment &operator=(const KeyloomSharedSegment &) = delete;

    // Makes and holds the segment. A segment nobody holds any more under the
    // key (its holder crashed) is removed first.
    Claim claim();

    const QString &name() const { return m_name; }
    QString errorString() const { return m_error; }

    // The key of a name: the first four bytes of its SHA-256, never
    // IPC_PRIVATE.
    static int keyForName(const QString &name);

private:
    QString m_name;
    QString m_error;
    int m_id = -1;
    void *m_address = nullptr;
};
