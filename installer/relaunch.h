#pragma once

#include <string>

struct InvokingUser;

// Starts the updated main program from the installation folder, as the invoking
// user (never with the installer's raised rights), without waiting for it.
// On failure `errorOut` receives a Win32 error code.
bool LaunchMainApp(const std::string &targetDir, const std::string &exeName, const InvokingUser &user,
                   unsigned &errorOut);
