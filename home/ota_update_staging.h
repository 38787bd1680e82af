#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Staging folders of the in-app update: private (0700) folders made by
// QTemporaryDir under "<base>/KeyloomOta", where <base> is $XDG_RUNTIME_DIR
// when set, else the user's cache folder. Never the shared temporary folder:
// another user there could swap the payload before the installer starts it.

// "<base>/KeyloomOta"; empty when no base folder can be found.
QString otaStagingBaseFolder();

// A new staging folder (not removed automatically), or null when the base
// is missing, is not a private folder of this user, or cannot be made.
std::unique_ptr<QTemporaryDir> makeOtaStagingRoot(QString *error);

// Removes the staging folders an earlier update left (links are removed as
// links, never followed). Called before a new update starts and by the
// program's start-up.
void removeStaleOtaStagingFolders();
