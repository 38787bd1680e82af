#include "installer/raised_layout.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Why `path` (of the file type `type`) is not root's alone; empty when it is.
std::string notRoots(const std::string &path, mode_t type)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return path + " cannot be examined (" + std::strerror(errno) + ")";
    if (S_ISLNK(st.st_mode))
        return path + " is a link";
    if ((st.st_mode & S_IFMT) != type)
        return path + (type == S_IFDIR ? " is not a folder" : " is not a regular file");
    if (st.st_uid != 0)
        return path + " belongs to user " + std::to_string(st.st_uid) + ", not to root";
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path + " may be written by other users";
    return {};
}

} // namespace

std::string raisedLayoutRefusal(const std::string &image)
{
    if (image.empty() || image.front() != '/')
        return "the installer's own file cannot be told";
    std::string refusal = notRoots(image, S_IFREG);
    // Each step up is one name less; the path is the system's own, without "." or "..".
    for (std::string path = image; refusal.empty() && path != "/";) {
        const std::size_t slash = path.find_last_of('/');
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
        refusal = notRoots(path, S_IFDIR);
    }
    return refusal;
}
