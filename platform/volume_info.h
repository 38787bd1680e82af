#pragma once

#include <string>

// Serial number of the system volume, standing in for GetVolumeInformationW
// on "C:\": the file-system id of "/" (statvfs f_fsid), its low 32 bits as
// eight upper-case hexadecimal digits. Empty when the query fails.
std::string KeyloomSystemVolumeSerialHex();
