#pragma once

#include <QtGlobal>

// Caps of one update, in one place: a small archive must not be able to fill
// the disk or the memory. Generous for a program of this size.
struct OtaUpdateLimits
{
    qint64 maxArchiveBytes = qint64(1) << 30; // the downloaded archive, held in memory whole
    qint64 maxEntries = 20000;                // entries of the archive
    qint64 maxEntryBytes = qint64(512) << 20; // one unpacked entry
    qint64 maxTotalBytes = qint64(2) << 30;   // all unpacked entries together
    qint64 maxSignatureBytes = 4096;          // the detached signature file
};

// The caps the update flow uses.
inline OtaUpdateLimits otaUpdateLimits()
{
    return OtaUpdateLimits();
}
