/*
 * Reads the root file system's id and formats it as fixed-width text.
 */
#include "platform/volume_info.h"

#include <cstdio>
#include <sys/statvfs.h>

std::string KeyloomSystemVolumeSerialHex()
{
    struct statvfs info;
    if (statvfs("/", &info) != 0)
        return {};
    // Eight digits and the NUL; the mask below keeps a wider id within them.
    char text[9];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(info.f_fsid & 0xFFFFFFFFul));
    return text;
}
