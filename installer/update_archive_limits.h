#pragma once

// The caps on one update archive. The program applies the same ones when it
// downloads and unpacks (its own copy, since the installer shares no code
// with it; a test holds the two equal): a small archive must not be able to
// fill the disk or the memory.
struct UpdateArchiveLimits
{
    long long maxArchiveBytes = 1LL << 30; // the archive, verified in one piece
    long long maxEntries = 20000;          // entries of the archive
    long long maxEntryBytes = 512LL << 20; // one unpacked entry
    long long maxTotalBytes = 2LL << 30;   // all unpacked entries together
    long long maxSignatureBytes = 4096;    // the detached signature file
};
