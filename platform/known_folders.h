#pragma once

#include <string>

// Known folders. Each answer is created (mode 0700) when missing, like a
// known-folder lookup asked to create; empty when no base can be found.
//  - per-user data: $XDG_DATA_HOME, else ~/.local/share
//  - shared data: $XDG_STATE_HOME, else ~/.local/state. It stays per user on
//    purpose: a folder every user can write would let one user plant links
//    for another.
std::string KeyloomKnownFolderLocalAppData();
std::string KeyloomKnownFolderPublicDocuments();

// The user's profile folder ($HOME, else the password database entry).
std::string KeyloomUserProfileDir();
