#pragma once

#include <functional>
#include <string>

// The rule order of the portable/installed decision, shared by the two forms
// of the decision, which differ only in how each rule is tested. Each probe
// is asked only when every earlier rule left the decision open.
struct DeploymentProbes
{
    std::function<bool()> forcedPortable;       // KEYLOOM_PORTABLE is true
    std::function<bool()> forcedInstalled;      // KEYLOOM_INSTALLED is true
    std::function<bool()> programFolderUnknown; // no program folder
    std::function<bool()> portableMarker;       // "portable.mode" beside the program
    std::function<bool()> installedMarker;      // "installed.mode" beside the program
    std::function<bool()> registryInstalled;    // the installation flag is set
    std::function<bool()> folderLooksInstalled; // the program folder is an installation folder
};

// True = portable.
bool keyloom_decide_portable(const DeploymentProbes &probes);

// Rule 7 on a folder already lower-cased with forward slashes.
bool keyloom_folder_text_looks_installed(const std::string &lowerSlashed);

// A forcing variable is true for exactly "1" or "true" in any letter case.
bool keyloom_forcing_value_is_true(const std::string &value);
