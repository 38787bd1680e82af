#pragma once

#include <string>

// The full file name of the running executable (stands in for the module file
// name of the process); empty when it cannot be read.
std::string KeyloomModuleFileName();

// The folder of the running executable (the folder of /proc/self/exe), known
// before any application object exists; empty when it cannot be read.
std::string KeyloomProgramFolder();
