#pragma once

#include <QObject>

#include <functional>

// Dialogs asked for while the program starts wait for the hand-off from the
// splash to the main window. Until then the splash stays on top of every
// window and no main event loop runs: a dialog would open hidden under the
// splash, and a quit asked for inside it would end only the dialog's own
// loop, leaving the program running once the main loop starts.

// Start-up begins: from now on dialogs are held.
void holdDialogsDuringStartup();

// The main window has taken over from the splash and the main loop is about
// to run: each held dialog is posted to the event loop, in the order asked.
void releaseDialogsHeldDuringStartup();

// Runs show at once, unless start-up holds dialogs; then it runs after the
// release; dropped when context is destroyed first (or is null).
void showWhenStartupAllows(QObject *context, std::function<void()> show);
