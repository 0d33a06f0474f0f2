#include "WIN_Folders.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "BASE_File.h"
#include "BASE_FileManager.h"
#include "BASE_Path.h"
#include "BASE_PrivateFolder.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "FND_Bundle.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"

namespace win {

const char* const gcMakerFolderName = "Talvex";

using base::string::FromUtf8;
using base::string::ToUtf8;

namespace win_folders {

namespace bfp = base::file::platform;

constexpr const char* kSource = "libs/WIN/mac/impl/WIN_Utilities";

std::string Home() { return base::system::UserHomeFolder(); }

std::string StripSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An absolute folder from an XDG variable, else the default below the home folder.
std::optional<std::string> XdgFolder(const char* variable, const char* belowHome) {
  if (const char* env = std::getenv(variable); env && env[0] == '/') return StripSlashes(env);
  const std::string home = Home();
  if (home.empty()) return std::nullopt;
  return StripSlashes(home + "/" + belowHome);
}

// The Application Support folders the platform names for the domains, in its order: the
// user's ($XDG_DATA_HOME as it stands, the container's inside a sandbox), then the
// system-wide ones ($XDG_DATA_DIRS). There is no network domain here.
std::vector<detail::DomainFolder_t> PlatformFolders(unsigned int domains) {
  std::vector<detail::DomainFolder_t> folders;
  if (domains & gcUserDomainMask) {
    if (auto user = XdgFolder("XDG_DATA_HOME", ".local/share")) folders.push_back({gcUserDomainMask, *user});
  }
  if (domains & gcLocalDomainMask) {
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(env && *env ? env : "/usr/local/share/:/usr/share/");
    std::string entry;
    while (std::getline(list, entry, ':')) {
      if (!entry.empty() && entry[0] == '/') folders.push_back({gcLocalDomainMask, StripSlashes(entry)});
    }
  }
  return folders;
}

std::string WithSubfolder(const std::string& folder, const std::wstring& subfolder) {
  std::string path = bfp::JoinPath(folder, gcMakerFolderName);
  if (!subfolder.empty()) path = bfp::JoinPath(path, ToUtf8(subfolder));
  return path;
}

std::optional<std::string> First(const std::vector<std::string>& list) {
  if (list.empty()) return std::nullopt;
  return list.front();
}

// The per-user folder below the shared temporary folder (see base::file::platform).
std::string MakeUserTempFolder() {
  int error = 0;
  const std::string folder = bfp::UserTempFolder(&error);
  if (folder.empty()) {
    throw FileError_t(kSource, __LINE__, FromUtf8(std::strerror(error)), FromUtf8(bfp::UserTempFolderName()));
  }
  return folder;
}

std::mutex& IdentifierLock() {
  static std::mutex lock;
  return lock;
}
std::wstring& IdentifierCache() {
  static std::wstring identifier;
  return identifier;
}

// Undoes the octal escapes of /proc/self/mountinfo and /dev/disk/by-label names.
std::string Unescape(const std::string& text, bool hexForm) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && !hexForm && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else if (text[i] == '\\' && hexForm && i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(std::strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsBelow(const std::string& path, const std::string& mountPoint) {
  if (mountPoint == "/") return true;
  return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string LabelOf(const std::string& source) {
  char device[PATH_MAX];
  if (source.empty() || source[0] != '/' || !::realpath(source.c_str(), device)) return std::string();
  std::vector<std::string> labels;
  if (!bfp::ListFolder("/dev/disk/by-label", labels, nullptr)) return std::string();
  for (const std::string& label : labels) {
    char target[PATH_MAX];
    const std::string link = "/dev/disk/by-label/" + label;
    if (::realpath(link.c_str(), target) && std::strcmp(target, device) == 0) return Unescape(label, true);
  }
  return std::string();
}

std::wstring FilenameOnDisk(const std::wstring& path, const std::vector<std::wstring>& known) {
  if (path.empty() || path == L"/") return path;
  for (const std::wstring& folder : known) {
    if (path == folder) return path;
  }
  const size_t f = path.rfind(L'/');
  std::wstring corrected;
  std::wstring candidate = path;
  if (f != std::wstring::npos) {
    corrected = FilenameOnDisk(path.substr(0, f), known);
    candidate = corrected + path.substr(f);
  }
  std::wstring folder, wanted;
  base::file::detail::SplitLastComponent(candidate, folder, wanted);
  std::wstring match;
  bool found = false;
  for (FoundFile_t entry(candidate); entry.IsValid(); ++entry) {
    if (!found || entry.Name() == wanted) match = entry.Name();
    found = true;
    if (match == wanted) break;
  }
  if (!found) throw fil::FileNotFound_t(kSource, 1871, path);
  if (f == std::wstring::npos) return match;
  if (f + 1 == path.size()) return candidate;
  return corrected + L"/" + match;
}

}  // namespace win_folders

namespace detail {

std::vector<std::string> AppSupportPaths(const std::wstring& subfolder, unsigned int domains,
                                         const std::optional<std::string>& userFolderOutsideContainer,
                                         const std::vector<DomainFolder_t>& platformFolders) {
  std::vector<std::string> list;
  auto add = [&list](const std::string& path) {
    for (const std::string& present : list) {
      if (present == path) return;
    }
    list.push_back(path);
  };
  if ((domains == gcUserDomainMask || domains == gcAllDomainsMask) && userFolderOutsideContainer) {
    add(win_folders::WithSubfolder(*userFolderOutsideContainer, subfolder));
  }
  for (const DomainFolder_t& entry : platformFolders) {
    if (domains & entry.domain) add(win_folders::WithSubfolder(entry.folder, subfolder));
  }
  return list;
}

}  // namespace detail

std::wstring TempPath() {
  static const std::wstring path = FromUtf8(win_folders::MakeUserTempFolder()) + L"/";
  return path;
}

std::wstring AppTempPath() {
  static const std::wstring path = TempPath() + base::system::AppMetaData().ProductName() + L"/";
  if (!DirectoryExists(path)) CreateDirectory(path);
  return path;
}

std::wstring MainBundleIdentifier() {
  std::lock_guard<std::mutex> guard(win_folders::IdentifierLock());
  std::wstring& cached = win_folders::IdentifierCache();
  if (cached.empty()) cached = FromUtf8(fnd::Bundle_t::Main().Identifier());
  return cached;
}

void MainBundleIdentifier(const std::wstring& identifier) {
  std::lock_guard<std::mutex> guard(win_folders::IdentifierLock());
  win_folders::IdentifierCache() = identifier;
}

std::vector<std::string> AppSupportPaths(const std::wstring& subfolder, unsigned int domains) {
  std::optional<std::string> user;
  if (domains == gcUserDomainMask || domains == gcAllDomainsMask) user = base::system::UserAppSupportPath();
  return detail::AppSupportPaths(subfolder, domains, user, win_folders::PlatformFolders(domains));
}

std::vector<std::string> AllAppSupportPaths(const std::wstring& subfolder) {
  return AppSupportPaths(subfolder, gcAllDomainsMask);
}

std::optional<std::string> UsersAppSupportPath(const std::wstring& subfolder) {
  return win_folders::First(AppSupportPaths(subfolder, gcUserDomainMask));
}

std::optional<std::string> LocalAppSupportPath(const std::wstring& subfolder) {
  return win_folders::First(AppSupportPaths(subfolder, gcLocalDomainMask));
}

std::optional<std::string> NetworkAppSupportPath(const std::wstring& subfolder) {
  return win_folders::First(AppSupportPaths(subfolder, gcNetworkDomainMask));
}

std::wstring AppDataPath(const std::wstring& subfolder) {
  // Without the user's folder the path would be the file system's root, and the program
  // would put its data there.
  const std::optional<std::string> folder = UsersAppSupportPath(subfolder);
  if (!folder) {
    throw FileError_t(win_folders::kSource, __LINE__,
                      L"The program has no folder for its data: the user has no home folder (HOME is not set and "
                      L"the user database has no entry for the user).",
                      L"");
  }
  return FromUtf8(*folder) + L"/";
}

std::wstring ApplicationCachePath(const std::wstring& subfolder) {
  std::wstring path =
      FromUtf8(win_folders::XdgFolder("XDG_CACHE_HOME", ".cache").value_or(std::string())) + L"/" +
      MainBundleIdentifier();
  if (!subfolder.empty()) path += L"/" + subfolder;
  return path + L"/";
}

std::wstring UserHomePath(const std::wstring& subfolder) {
  std::wstring path = FromUtf8(win_folders::Home()) + L"/";
  if (!subfolder.empty()) path += subfolder + L"/";
  return path;
}

glo::Optional_t<std::wstring> PosixUserHomePath() {
  passwd entry {};
  passwd* result = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result || !result->pw_dir) {
    return glo::Optional_t<std::wstring>();
  }
  return glo::wstring(result->pw_dir, SystemEncoding()) + L"/";
}

std::string ApplicationFolder() {
  const std::string bundle = win_folders::StripSlashes(fnd::Bundle_t::MainBundlePath());
  const size_t slash = bundle.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : bundle.substr(0, slash);
}

std::wstring AppResourcesPath() { return FromUtf8(fnd::Bundle_t::Main().ResourcePath()); }

std::wstring AppResourcePath(const std::wstring& name) {
  const std::string narrow = ToUtf8(name);
  const size_t dot = narrow.rfind('.');
  const std::string base = dot == std::string::npos ? narrow : narrow.substr(0, dot);
  const std::string type = dot == std::string::npos ? std::string() : narrow.substr(dot + 1);
  const auto found = fnd::Bundle_t::Main().PathForResource(base, type);
  return found ? FromUtf8(*found) : std::wstring();
}

std::wstring AppResourcePathNonLocalized(const std::wstring& name) { return AppResourcePath(name); }

std::optional<std::string> PathVolume(const std::string* path) {
  if (!path) return std::nullopt;
  char resolved[PATH_MAX];
  if (!::realpath(path->c_str(), resolved)) {
    base::system::Log(0, "Failed to get volume name for path '%s'.  Error = %s", path->c_str(),
                      win_folders::bfp::Describe(errno, *path).c_str());
    return std::nullopt;
  }
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line, best, bestSource;
  while (std::getline(mounts, line)) {
    // "<id> <parent> <major:minor> <root> <mount point> <options> ... - <type> <source> ..."
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    fields >> id >> parent >> device >> root >> mountPoint;
    mountPoint = win_folders::Unescape(mountPoint, false);
    std::string field, type, source;
    while (fields >> field && field != "-") {
    }
    fields >> type >> source;
    if (win_folders::IsBelow(resolved, mountPoint) && mountPoint.size() >= best.size()) {
      best = mountPoint;
      bestSource = win_folders::Unescape(source, false);
    }
  }
  if (best.empty()) best.assign(1, '/');
  const std::string label = win_folders::LabelOf(bestSource);
  if (!label.empty()) return label;
  if (best == "/") return best;
  return best.substr(best.rfind('/') + 1);
}

std::wstring GetFilenameOnDisk(const std::wstring& path) {
  std::vector<std::wstring> known;
  for (const std::string& folder : AllAppSupportPaths(std::wstring())) known.push_back(FromUtf8(folder));
  if (auto user = base::system::UserAppSupportPath())
    known.push_back(FromUtf8(win_folders::WithSubfolder(*user, L"")));
  known.push_back(ApplicationCachePath(L"").substr(0, ApplicationCachePath(L"").size() - 1));
  known.push_back(AppResourcesPath());
  known.push_back(FromUtf8(fnd::Bundle_t::Main().BundlePath() + "/PlugIns"));
  return win_folders::FilenameOnDisk(path, known);
}

bool IsAppSandboxed() { return base::system::IsAppSandboxed(); }

bool IsFilePathAccessible(const std::string& path, int mode) {
  return base::file::IsFilePathAccessible(path, mode);
}

}  // namespace win
