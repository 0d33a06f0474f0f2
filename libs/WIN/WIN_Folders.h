// Where things live: the per-user temporary folders, the maker's folders under the
// Application Support folders ($XDG_DATA_HOME and the folders of $XDG_DATA_DIRS), the
// program's caches folder under $XDG_CACHE_HOME, the home folder, the program's bundle
// and resources, the bundle identifier, the volume of a path and the on-disk spelling
// of a path. Wide folder paths end with "/"; platform-string results do not.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GLO_Optional.h"

namespace win {

// Domains of the Application Support folder searches.
constexpr unsigned int gcUserDomainMask = 1;
constexpr unsigned int gcLocalDomainMask = 2;
constexpr unsigned int gcNetworkDomainMask = 4;
constexpr unsigned int gcAllDomainsMask = 0xFFFF;

// The folder the maker's programs share inside every Application Support folder.
extern const char* const gcMakerFolderName;  // "Talvex"

// The current user's own temporary folder, "<$TMPDIR or /tmp>/talvex-<uid>/", created
// with mode 0700 on first use and checked to belong to the user; computed once.
std::wstring TempPath();
// TempPath() + the program's product name + "/"; every call creates the folder when it is
// missing (win::FileError_t or fil::FileWriteProtectError_t when that fails).
std::wstring AppTempPath();

// The main bundle's "CFBundleIdentifier"; the setter replaces it for later calls.
std::wstring MainBundleIdentifier();
void MainBundleIdentifier(const std::wstring& identifier);

// "<Application Support>/Talvex[/<subfolder>]" for the domains' folders; the user's
// folder outside any sandbox container comes first.
std::vector<std::string> AppSupportPaths(const std::wstring& subfolder, unsigned int domains);
std::vector<std::string> AllAppSupportPaths(const std::wstring& subfolder);
std::optional<std::string> UsersAppSupportPath(const std::wstring& subfolder);
std::optional<std::string> LocalAppSupportPath(const std::wstring& subfolder);
std::optional<std::string> NetworkAppSupportPath(const std::wstring& subfolder);
// UsersAppSupportPath(subfolder) + "/". win::FileError_t when there is none (the user has
// no home folder).
std::wstring AppDataPath(const std::wstring& subfolder);
// "<caches>/<bundle identifier>[/<subfolder>]/".
std::wstring ApplicationCachePath(const std::wstring& subfolder);
// "<home>/<subfolder>/" ("<home>/" for an empty subfolder).
std::wstring UserHomePath(const std::wstring& subfolder);
// The home folder of the user database entry + "/"; unset when there is no entry.
glo::Optional_t<std::wstring> PosixUserHomePath();

// The folder that holds the program's bundle.
std::string ApplicationFolder();
// The bundle's resources folder (no trailing "/").
std::wstring AppResourcesPath();
// The full path of a bundle resource ("name.ext"); empty when there is none.
std::wstring AppResourcePath(const std::wstring& name);
std::wstring AppResourcePathNonLocalized(const std::wstring& name);

// The name of the volume that holds path: the file-system label where it has one, else
// the last component of its mount point ("/" for the root). Nothing for no path or a
// path that cannot be resolved.
std::optional<std::string> PathVolume(const std::string* path);

// The path with every component spelled as on disk (an exact match preferred over a
// match that ignores case). Throws fil::FileNotFound_t for the first missing component.
std::wstring GetFilenameOnDisk(const std::wstring& path);

bool IsAppSandboxed();
bool IsFilePathAccessible(const std::string& path, int mode);

namespace detail {
// One Application Support folder of the platform with its domain.
struct DomainFolder_t {
  unsigned int domain;
  std::string folder;
};
// The list rule of AppSupportPaths over given folders.
std::vector<std::string> AppSupportPaths(const std::wstring& subfolder, unsigned int domains,
                                         const std::optional<std::string>& userFolderOutsideContainer,
                                         const std::vector<DomainFolder_t>& platformFolders);
}  // namespace detail

}  // namespace win
