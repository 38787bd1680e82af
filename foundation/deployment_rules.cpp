/*
 * Decides between portable and installed by asking the probes in turn until one answers true, with
 * two text tests for folders and forcing values.
 */
#include "foundation/deployment_rules.h"

bool keyloom_decide_portable(const DeploymentProbes &p)
{
    if (p.forcedPortable())
        return true;
    // Asked second, so portable wins when both are forced; the two markers below are ordered
    // likewise.
    if (p.forcedInstalled())
        return false;
    if (p.programFolderUnknown())
        return true;
    if (p.portableMarker())
        return true;
    if (p.installedMarker())
        return false;
    if (p.registryInstalled())
        return false;
    if (p.folderLooksInstalled())
        return false;
    return true;
}

bool keyloom_folder_text_looks_installed(const std::string &lowerSlashed)
{
    // Tested in this order; the folder carries no trailing separator, so a
    // program directly in "c:/program files" matches none of them.
    static const char *const kInstalledFragments[] = {
        "/program files/",
        "/program files (x86)/",
        "/programdata/",
        "/appdata/local/programs/",
    };
    // "d:/program files/app" matches the first fragment; "d:/apps/program files" matches none.
    for (const char *fragment : kInstalledFragments) {
        if (lowerSlashed.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

bool keyloom_forcing_value_is_true(const std::string &value)
{
    if (value == "1")
        return true;
    if (value.size() != 4)
        return false;
    static const char kTrue[] = "true";
    for (size_t i = 0; i < 4; ++i) {
        char c = value[i];
        // Folds ASCII letters only, independent of the locale: "TrUe" passes, while "true "
        // already failed on its length.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kTrue[i])
            return false;
    }
    return true;
}
