#pragma once

#include <cstdint>
#include <string>

// Writes a primary and a backup file so that each holds, at any moment,
// either its complete old or its complete new content. Each file's bytes go
// to "<path>.tmp", are flushed to the disk and then replace the file in one
// move; the primary is replaced first. Missing folders are created.
//
// True when both files now hold the new bytes. On false the thread's last
// error (platform/last_error.h) tells why: 87 for missing data, else the code
// of the call that failed. A failed backup move leaves the new primary beside
// the old backup. No temporary file is left behind on any failure.
bool KeyloomAtomicWritePairWin32DoubleStore(const std::wstring &primaryPath, const void *primaryData,
                                            std::uint64_t primaryLength, const std::wstring &backupPath,
                                            const void *backupData, std::uint64_t backupLength);
