#pragma once

#include <functional>

// Ends the program for the update flow: tells the application's event loops
// to exit with code 0, so that the main loop ends and the program shuts down
// normally.
void quitApplicationForUpdate();

namespace update_test_seams {

// Replaces the quit (tests record it instead of ending their event loops);
// an empty function restores it.
void setApplicationQuitHandler(std::function<void()> handler);

} // namespace update_test_seams
