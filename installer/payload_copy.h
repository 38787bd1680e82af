#pragma once

#include <functional>
#include <string>
#include <vector>

struct StopScope;

// Finding the folder of the unpacked update that holds the main program, and
// copying it over the installation with retries. Every replaced entry is kept
// until the whole copy has succeeded, so that a copy that fails for good puts the
// old installation back exactly as it was. The kept entries and the files being
// written lie in one private folder of the run inside the installation, whose
// name the payload does not carry: no payload name can meet a backup's.

struct CopyTreeResult
{
    bool ok = true;
    std::string failedPath;
    unsigned error = 0;
};

// What one run changed in the installation, kept across its copy attempts.
struct CopyJournal
{
    struct Replaced
    {
        std::string path;
        std::string backupPath; // a file, or a folder the payload replaced by a file
    };
    std::string installRoot;        // the destination of the run's first pass
    std::string payloadRoot;        // its source
    std::string backupFolder;       // the run's private folder; made when first needed
    std::vector<Replaced> replaced; // in the order they were replaced
    std::vector<std::string> createdFiles;
    std::vector<std::string> createdFolders;

    bool knows(const std::string &path) const;
};

inline constexpr int kPayloadSearchMaxDepth = 12;

std::string FindPayloadRoot(const std::string &root, const std::string &mainExeName, int maxDepth);
// `sourceDir` itself when it holds the main program, else the search's result.
std::string DeterminePayloadRoot(const std::string &sourceDir, const std::string &mainExeName);

CopyTreeResult CopyTreeOnce(const std::string &source, const std::string &destination, CopyJournal &journal);
CopyTreeResult CopyTreeWithRetries(const std::string &source, const std::string &destination,
                                   const std::string &mainExeName, const StopScope &scope,
                                   CopyJournal &journal);

// Puts every replaced entry back and removes what the run added; newest first.
void rollbackCopy(CopyJournal &journal);
// Deletes every kept entry and the private folder after a successful copy.
void commitCopy(CopyJournal &journal);

// Test seam: called before each file is written with its destination; a non-zero
// Win32 code fails that file as if the write had failed with it.
void setCopyFaultInjector(std::function<unsigned(const std::string &destination)> injector);
