#pragma once

#include <QString>

// Points HOME and the XDG data, config, state and cache folders at fresh
// folders under `root` and makes the program an installed copy, so that a
// test that runs the windows never reads or writes the user's own settings,
// history or profile. False when a folder could not be made.
bool use_private_home(const QString &root);
