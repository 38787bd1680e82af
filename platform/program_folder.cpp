/*
 * Finds the running executable through its /proc link and cuts the folder from that path.
 */
#include "platform/program_folder.h"

#include <limits.h>
#include <unistd.h>

std::string KeyloomModuleFileName()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink truncates silently and adds no terminator, so a full buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string KeyloomProgramFolder()
{
    const std::string exe = KeyloomModuleFileName();
    const size_t cut = exe.find_last_of('/');
    if (cut == std::string::npos)
        return {};
    return cut == 0 ? std::string("/") : exe.substr(0, cut);
}
