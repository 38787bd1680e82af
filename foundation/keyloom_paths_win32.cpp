/*
 * Decides whether the program runs portable or installed and derives its data folders from that.
 * The decision is made once per process and shared by the folder functions, which create the
 * folder they return. Portable data lives beside the program; installed data goes to a product
 * folder under the first base that known folders or the environment provide. The purge erases the
 * portable data after checks of its own. The path rules are kept apart from the system calls, and
 * the native functions wrap them.
 */
#include "foundation/keyloom_paths_win32.h"

#include "foundation/deployment_rules.h"
#include "platform/known_folders.h"
#include "platform/program_folder.h"
#include "platform/registry.h"

#include <QString>
#include <cstdlib>
#include <cwctype>

namespace {

// Windows path buffers hold 260 characters; a longer value counts as unset.
constexpr size_t kMaxPathChars = 260;

const wchar_t kPortableMarker[] = L"portable.mode";
const wchar_t kInstalledMarker[] = L"installed.mode";
const wchar_t kPortableRootName[] = L"portable_data";
const wchar_t kProductFolder[] = L"Keyloom";
const QString kInstallKey = QStringLiteral("Software\\Keyloom\\Install");
const QString kInstallValue = QStringLiteral("installed");

// HOME stands in for USERPROFILE.
const char kUserProfileVariable[] = "HOME";

// The fixed last resort of the shared folder. Windows names a public folder
// here; Linux has no such shared place, so the base stays empty and the
// product folder becomes relative, as the per-user folder does.
const wchar_t kFixedPublicDocumentsDir[] = L"";

// Qt puts replacement characters in place of malformed UTF-8, so a path with such bytes no longer
// names the same file once it is converted back.
std::wstring from_utf8(const std::string &text)
{
    return QString::fromStdString(text).toStdWString();
}

std::string to_native(const std::wstring &path)
{
    return KeyloomWideToUtf8Win32(path);
}

// Unset and too long both come back empty, which lets the callers move on to their next fallback.
// The longest accepted value has 259 characters.
std::wstring environment_path(const char *name)
{
    const char *raw = std::getenv(name);
    if (raw == nullptr)
        return {};
    const std::wstring value = from_utf8(raw);
    return value.size() >= kMaxPathChars ? std::wstring() : value;
}

// The length limit counts UTF-8 bytes here, not characters, as the value is never widened. A value
// that is too long counts as not set.
bool env_flag_is_true(const char *name)
{
    const char *raw = std::getenv(name);
    if (raw == nullptr)
        return false;
    const std::string value(raw);
    return value.size() < kMaxPathChars && keyloom_forcing_value_is_true(value);
}

// Cuts the program's path at its last separator, so "/opt/keyloom/app" gives "/opt/keyloom". Empty
// means that the folder is unknown, and callers test for it before they build paths on it.
std::wstring application_exe_dir_win32()
{
    const std::wstring exe = from_utf8(KeyloomModuleFileName());
    if (exe.empty() || exe.size() >= kMaxPathChars)
        return {};
    const size_t cut = exe.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : exe.substr(0, cut);
}

bool registry_reports_installed_deployment()
{
    // The INI stand-in has one view per hive, so there is no 32-bit retry.
    for (KeyloomRegistryHive hive : {KeyloomRegistryHive::CurrentUser, KeyloomRegistryHive::LocalMachine}) {
        const KeyloomRegistryValue value = KeyloomRegistryRead(hive, kInstallKey, kInstallValue);
        // Only a DWORD of exactly 1 counts, and one hive is enough: a 0 under the current user
        // does not cancel a 1 under the local machine.
        if (value.exists && value.isDword && value.dword == 1)
            return true;
    }
    return false;
}

// With an empty folder the join would leave the bare marker name, looked up in the working
// directory, so the purge checks for a known folder first.
bool marker_file_exists(const std::wstring &folder, const wchar_t *marker)
{
    return KeyloomPathIsNonFolder(to_native(KeyloomPathJoinWin32(folder, marker)));
}

bool portable_deployment_cached()
{
    // A local static is initialised once, even with several threads, so variables, markers or
    // registry values changed after the first call have no effect until restart. The probes must
    // not call back into this function or the folder functions that use it, as re-entering the
    // initialisation is undefined.
    static const bool kPortable = [] {
        const std::wstring exeDir = application_exe_dir_win32();
        // The probes are callables, so the decision can leave out the file and registry lookups it
        // does not need. Capturing exeDir by reference works because they are used only before
        // this lambda returns.
        DeploymentProbes probes;
        probes.forcedPortable = [] { return env_flag_is_true("KEYLOOM_PORTABLE"); };
        probes.forcedInstalled = [] { return env_flag_is_true("KEYLOOM_INSTALLED"); };
        probes.programFolderUnknown = [&] { return exeDir.empty(); };
        probes.portableMarker = [&] { return marker_file_exists(exeDir, kPortableMarker); };
        probes.installedMarker = [&] { return marker_file_exists(exeDir, kInstalledMarker); };
        probes.registryInstalled = [] { return registry_reports_installed_deployment(); };
        probes.folderLooksInstalled = [&] { return keyloom_path_rules::folder_looks_installed(exeDir); };
        return keyloom_decide_portable(probes);
    }();
    return kPortable;
}

// Checks nothing itself; the guards are in KeyloomPurgePortableSessionStateWin32.
void delete_directory_tree_win32(const std::wstring &path)
{
    KeyloomEraseFolderTree(to_native(path));
}

// The result of the creation is dropped: the path is returned even if the folder could not be
// made, and the caller finds out when it opens a file there.
std::wstring ensured(const std::wstring &folder)
{
    KeyloomEnsureDirectoryWin32(folder);
    return folder;
}

// Case is folded with towlower, which follows the C locale. Separators are not unified, so '/' and
// '\\' count as different.
bool ascii_equal_ignoring_case(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

} // namespace

namespace keyloom_path_rules {

// An empty part adds no separator, and an existing one of either kind is kept: "/data" and
// "/data/" joined with "x" both give "/data/x". A separator at the start of the second part is not
// removed.
std::wstring join(const std::wstring &first, const std::wstring &second, wchar_t separator)
{
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    const wchar_t last = first.back();
    if (last == L'\\' || last == L'/')
        return first + second;
    return first + separator + second;
}

// For "C:\\a\\b" this tries "C:\\", "C:\\a" and then the whole path; for "/srv/keyloom/data" it
// tries "/srv", "/srv/keyloom" and the whole. Results before the last are ignored, since a parent
// may exist where this process has no right to create one.
bool ensure_directory(const std::wstring &path,
                      const std::function<KeyloomCreateFolderResult(const std::wstring &)> &create)
{
    if (path.empty())
        return false;
    if (path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        create(path.substr(0, 3));
    for (size_t i = 0; i < path.size(); ++i) {
        // The index test keeps a leading separator from producing an empty prefix and "C:" from
        // being tried without its separator.
        if ((path[i] == L'\\' || path[i] == L'/') && i > 2)
            create(path.substr(0, i));
    }
    // A file in the way is a failure: only a folder at the end counts.
    return create(path) != KeyloomCreateFolderResult::Failed;
}

bool parent_folder(const std::wstring &filePath, std::wstring *folder)
{
    const size_t cut = filePath.find_last_of(L"\\/");
    if (cut == std::wstring::npos)
        return false;
    *folder = filePath.substr(0, cut);
    return true;
}

// Works on one byte per wide character, so "C:\\Program Files\\Keyloom" is compared as "c:/program
// files/keyloom".
bool folder_looks_installed(const std::wstring &folder)
{
    std::string text;
    text.reserve(folder.size());
    for (wchar_t c : folder) {
        if (c == L'\\')
            c = L'/';
        else if (c >= L'A' && c <= L'Z')
            c = c - L'A' + L'a';
        // Only the ASCII fragments can match; anything else stands as a non-matching byte.
        text.push_back(c < 0x80 ? static_cast<char>(c) : '\x80');
    }
    return keyloom_folder_text_looks_installed(text);
}

} // namespace keyloom_path_rules

bool KeyloomIsPortableDeploymentWin32()
{
    return portable_deployment_cached();
}

// Only names the folder and does not create it. Empty when installed or when the program's folder
// is unknown.
std::wstring KeyloomPortableSessionRootDirWin32()
{
    if (!portable_deployment_cached())
        return {};
    const std::wstring exeDir = application_exe_dir_win32();
    return exeDir.empty() ? std::wstring() : KeyloomPathJoinWin32(exeDir, kPortableRootName);
}

std::wstring KeyloomLocalAppDataDirWin32()
{
    if (portable_deployment_cached())
        return ensured(KeyloomPathJoinWin32(KeyloomPortableSessionRootDirWin32(), L"local"));
    // Each source is asked only if the one before gave nothing: the known folder, then
    // LOCALAPPDATA, then the home folder.
    std::wstring base = from_utf8(KeyloomKnownFolderLocalAppData());
    if (base.empty())
        base = environment_path("LOCALAPPDATA");
    if (base.empty())
        base = environment_path(kUserProfileVariable);
    return ensured(KeyloomPathJoinWin32(base, kProductFolder));
}

std::wstring KeyloomPublicDocumentsDirWin32()
{
    if (portable_deployment_cached())
        return ensured(KeyloomPathJoinWin32(KeyloomPortableSessionRootDirWin32(), L"public"));
    std::wstring base = from_utf8(KeyloomKnownFolderPublicDocuments());
    if (base.empty()) {
        const std::wstring publicDir = environment_path("PUBLIC");
        // PUBLIC names the parent of the documents folder, so "Documents" is added here:
        // "/srv/pub" ends as "/srv/pub/Documents/Keyloom".
        base = publicDir.empty() ? std::wstring(kFixedPublicDocumentsDir)
                                 : KeyloomPathJoinWin32(publicDir, L"Documents");
    }
    return ensured(KeyloomPathJoinWin32(base, kProductFolder));
}

std::wstring KeyloomOtaStatePathWin32()
{
    return KeyloomPathJoinWin32(KeyloomLocalAppDataDirWin32(), L"ota_state.bin");
}

// The backup has its own file name as well as its own folder function, so the two files stay
// distinct even if both bases are empty and both folders become the same relative one.
std::wstring KeyloomOtaStateBackupPathWin32()
{
    return KeyloomPathJoinWin32(KeyloomPublicDocumentsDirWin32(), L"ota_state_backup.bin");
}

// Asking for the path already creates the folder, though not the file.
std::wstring KeyloomLocalDataFileWin32(const std::wstring &fileName)
{
    return KeyloomPathJoinWin32(KeyloomLocalAppDataDirWin32(), fileName);
}

// The cached mode stays portable afterwards, so a later call to a folder function creates the
// erased folder again; the purge belongs after the last use of the data.
void KeyloomPurgePortableSessionStateWin32()
{
    // The registry is asked afresh: a copy forced portable while installed erases nothing.
    if (!portable_deployment_cached() || registry_reports_installed_deployment())
        return;
    const std::wstring exeDir = application_exe_dir_win32();
    // An installed marker also stops the purge, which matters when portable mode was forced or the
    // marker appeared after the mode was cached.
    if (!exeDir.empty() && marker_file_exists(exeDir, kInstalledMarker))
        return;
    const std::wstring root = KeyloomPortableSessionRootDirWin32();
    if (root.empty())
        return;
    // The tree is erased only if it is the portable folder beside the program. Should the root
    // function ever return another place, nothing is deleted.
    if (ascii_equal_ignoring_case(root, KeyloomPathJoinWin32(exeDir, kPortableRootName)))
        delete_directory_tree_win32(root);
}

std::wstring KeyloomPathJoinWin32(const std::wstring &first, const std::wstring &second)
{
    return keyloom_path_rules::join(first, second, keyloom_path_rules::kNativeSeparator);
}

bool KeyloomEnsureDirectoryWin32(const std::wstring &path)
{
    return keyloom_path_rules::ensure_directory(
        path, [](const std::wstring &folder) { return KeyloomCreateFolder(to_native(folder)); });
}

bool KeyloomEnsureParentDirectoryWin32(const std::wstring &filePath)
{
    std::wstring folder;
    // A bare file name lies in the working directory, so there is nothing to create and that
    // counts as success.
    if (!keyloom_path_rules::parent_folder(filePath, &folder))
        return true;
    return KeyloomEnsureDirectoryWin32(folder);
}

std::string KeyloomWideToUtf8Win32(const std::wstring &text)
{
    if (text.empty())
        return {};
    return QString::fromStdWString(text).toStdString();
}
