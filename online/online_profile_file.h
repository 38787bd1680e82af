#pragma once

#include <QJsonObject>
#include <QString>

// The online profile file profile.json as one JSON object, shared by the
// profile store and the profile facade.
//
// The file is replaced atomically (QSaveFile) with mode 0600 in a folder of
// mode 0700, and the bearer token never lies in it in clear: writers hand
// the object with a clear "auth_token" member, and the file receives it
// sealed for the current user under "auth_token_sealed". Readers get the
// clear "auth_token" back. A file that holds a clear token (written by an
// older version) is read as such; its next write seals it.

// Path of profile.json; its folder is created first.
QString onlineProfileFilePath();

// The ephemeral root of a portable copy: a per-user folder of mode 0700
// ($XDG_RUNTIME_DIR, else the user's cache folder) followed by
// "Keyloom/portable_profile_session"; never a fixed name in a shared folder.
QString onlineEphemeralProfileRoot();

// The file's object; *opened is false when the file could not be read. A
// damaged file, or one whose top level is not an object, reads as empty; so
// does anything but a regular file of at most 1 MiB (read without waiting).
// A sealed token that cannot be opened (another user or machine) reads as
// absent.
QJsonObject onlineProfileReadObject(bool *opened = nullptr);

// True when the file holds the token in clear; in any form.
bool onlineProfileFileHoldsClearToken();
bool onlineProfileFileHoldsAnyToken();

// Replaces the file's content with the object, sealing its token. A damaged
// file is first kept aside as "profile.json.corrupt.bak". False when the
// token cannot be sealed, the file would be larger than its readers accept
// (so that what is stored always reads back), the damaged file cannot be
// kept aside or the file cannot be written; the old file then stays as it was.
bool onlineProfileWriteObject(const QJsonObject &object);
