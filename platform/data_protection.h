#pragma once

#include <QByteArray>
#include <string>

// Stand-in for the Windows Data Protection API in its current-user scope.
//
// Data are sealed with AES-256-GCM under a random 32-byte key that belongs
// to the user: <per-user data>/Keyloom/protect/user.key (folder 0700, file
// 0600, made once). A key file or folder of this user with another mode is
// set back to 0600 / 0700 before the key is used; one that another user owns
// is refused and left alone. A damaged key (anything else of this user in its
// place: empty, short, long, a FIFO, a folder, a link) opens nothing; sealing
// moves it aside to "user.key.corrupt.bak" and makes a new key, so that what
// is sealed from then on is kept (what the old key sealed is lost). The key lies
// outside the portable session folder, so purging a portable copy never loses
// it. The caller's entropy and the machine id are bound as additional data, so
// a blob opens only for the same user (key), on the same machine, with the
// same entropy.
//
// Blob: IV (12 bytes) | cipher text | tag (16 bytes).

// Seals plain for the current user. Creates the key on first use. On false
// the blob is empty.
bool KeyloomProtectForCurrentUser(const QByteArray &plain, const QByteArray &entropy, QByteArray *blob);

// Opens a blob of KeyloomProtectForCurrentUser. Never creates the key: with
// no key there is nothing it could open. On false the output is empty.
bool KeyloomUnprotectForCurrentUser(const QByteArray &blob, const QByteArray &entropy, QByteArray *plain);

// The key file's path; empty when no per-user data folder can be found.
std::string KeyloomDataProtectionKeyPath();

enum class KeyloomProtectionKeyCheck {
    Unchanged, // usable, not made yet (made on first use), or another user's (left alone)
    Renewed, // was damaged: moved aside and made anew
    Failed,  // damaged, and no new key could be made
};

// The program's start: a damaged key is renewed before anything is sealed,
// so that the student can be told that what it protected must be redone.
KeyloomProtectionKeyCheck KeyloomRenewDamagedProtectionKey();

// The sealing itself, apart from the key file, so that a blob from another
// machine can be shown to fail.
namespace keyloom_data_protection {

constexpr int kKeySize = 32;
constexpr int kIvSize = 12;
constexpr int kTagSize = 16;

// The contents of /etc/machine-id (else /var/lib/dbus/machine-id), trimmed;
// empty when neither can be read.
QByteArray machineId();

bool seal(const unsigned char *key, const QByteArray &machineId, const QByteArray &entropy,
          const QByteArray &plain, QByteArray *blob);
bool open(const unsigned char *key, const QByteArray &machineId, const QByteArray &entropy,
          const QByteArray &blob, QByteArray *plain);

} // namespace keyloom_data_protection
