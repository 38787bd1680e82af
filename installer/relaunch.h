#pragma once

#include <string>

struct InvokingUser;

// Starts the updated main program from the installation folder (the one the
// run pinned, reached through its open folder), as the invoking user (never
// with the installer's raised rights), without waiting for it. A raised run
// no user asked for, or asked for by a user without an account entry,
// starts nothing and says so in the log. On failure `errorOut` receives a
// Win32 error code.
bool LaunchMainApp(const std::string &targetDir, const std::string &exeName, const InvokingUser &user,
                   unsigned &errorOut);
