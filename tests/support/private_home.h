#pragma once

#include <QString>

// The one home isolator of the tests: points HOME and the XDG data, config,
// state, cache and runtime folders at fresh folders under `root`, each named
// after its variable (root/XDG_DATA_HOME, ...; the runtime folder private to
// the user, as the system makes it), and makes the program an installed
// copy, so that a test never reads or writes the user's own settings,
// history, profile or data-protection key. Call it before any of the
// program's code runs: QSettings takes its folder once, at its first use.
// False when a folder could not be made.
bool use_private_home(const QString &root);
