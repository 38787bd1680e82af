#pragma once

#include <QByteArray>
#include <string>

// Stand-in for the Windows Data Protection API in its current-user scope.
//
// Data are sealed with AES-256-GCM under a random 32-byte key that belongs
// to the user: <per-user data>/Keyloom/protect/user.key (folder 0700, file
// 0600, made once). A key file or folder of this user with another mode is
// set back to 0600 / 0700 before the key is used. A key that cannot be used
// (anything in its place but the key: empty, short, long, a FIFO, a folder,
// a link, another user's file) opens nothing; sealing moves it aside, never
// opening it, to the first free backup name ("user.key.corrupt.bak", ...)
// and makes a new key, so that what is sealed from then on is kept (what the
// old key sealed is lost). A key folder that cannot be used (a link, a file,
// another user's) is moved aside and made anew the same way. The key lies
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
    Unchanged,        // usable (made now when there was none)
    Renewed,          // could not be used: moved aside and made anew
    BackupNamesTaken, // could not be used, and stays: every backup name beside it is taken
    Failed,           // no key can be used or made: nothing can be sealed
};

// The program's start: a key that cannot be used is renewed before anything
// is sealed, so that the student can be told that what it protected must be
// redone, or that nothing can be sealed at all. With BackupNamesTaken,
// *stuckEntry receives the path of what could not be moved aside (the key,
// or the key folder), whose folder holds the backups to clear.
KeyloomProtectionKeyCheck KeyloomRenewDamagedProtectionKey(std::string *stuckEntry = nullptr);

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
