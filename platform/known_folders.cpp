/*
 * Resolves per-user base folders from the environment, with the password database as last resort.
 * Both folder lookups share one path: an absolute XDG value wins, otherwise a fixed suffix is
 * appended to the profile folder, and the result is created before it is returned.
 */
#include "platform/known_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string env_value(const char *name)
{
    const char *v = std::getenv(name);
    return (v != nullptr) ? std::string(v) : std::string();
}

// Creates every missing level of an absolute path with mode 0700.
void create_private_folders(const std::string &path)
{
    // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b". A level that already
    // exists fails with EEXIST and keeps its mode.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/')
            ::mkdir(path.substr(0, pos).c_str(), 0700);
    }
}

std::string known_folder(const char *xdgVariable, const char *homeRelative)
{
    std::string base = env_value(xdgVariable);
    // XDG requires an absolute path; a relative one is ignored.
    if (base.empty() || base[0] != '/') {
        const std::string home = KeyloomUserProfileDir();
        if (home.empty())
            return {};
        base = home + homeRelative;
    }
    create_private_folders(base);
    return base;
}

} // namespace

std::string KeyloomUserProfileDir()
{
    std::string home = env_value("HOME");
    // An empty HOME counts as unset.
    if (!home.empty())
        return home;
    if (const passwd *pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}

std::string KeyloomKnownFolderLocalAppData()
{
    return known_folder("XDG_DATA_HOME", "/.local/share");
}

std::string KeyloomKnownFolderPublicDocuments()
{
    return known_folder("XDG_STATE_HOME", "/.local/state");
}
