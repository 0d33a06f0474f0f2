/*
 * Keeps the chosen workspace folder and the one in use before it as two settings values, and
 * converts paths between absolute form and a form relative to the workspace. Changing the folder
 * first records the old one, which the conversion to relative form falls back on when nothing is
 * chosen. Going back to absolute form puts the current folder in front by plain concatenation,
 * adding no separator, and turns backslashes into slashes. Converting there and back can thus
 * rebase an old path onto the current workspace.
 */
#include "WIN_Workspace.h"

#include <algorithm>
#include <cwctype>
#include <mutex>

#include "BASE_System.h"
#include "WIN_DebugServer.h"
#include "WIN_Folders.h"
#include "WIN_RegValue.h"

namespace win {

namespace {

// The two settings values are built on first use and kept for the run; one lock keeps
// threads that convert paths apart from a change of workspace.
std::recursive_mutex& WorkspaceLock() {
  static std::recursive_mutex lock;
  return lock;
}

RegValue_t<std::wstring>& ApplicationWorkspaceValue() {
  static RegValue_t<std::wstring> value(SettingsKey(), L"ApplicationWorkspace");
  return value;
}

RegValue_t<std::wstring>& LastApplicationWorkspaceValue() {
  static RegValue_t<std::wstring> value(SettingsKey(), L"LastApplicationWorkspace");
  return value;
}

bool IsBlank(const std::wstring& text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswspace(c) != 0; });
}

std::wstring DefaultWorkspace() { return AppDataPath(base::system::AppMetaData().ProductName()); }

std::wstring Slashes(std::wstring path) {
  std::replace(path.begin(), path.end(), L'\\', L'/');
  return path;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// EnsureRelativePath of what follows the first occurrence of part, when there is one.
bool AfterFirst(const std::wstring& path, const std::wstring& part, std::wstring& out) {
  const size_t at = path.find(part);
  if (at == std::wstring::npos) return false;
  out = EnsureRelativePath(path.substr(at + part.size()));
  return true;
}

}  // namespace

glo::Optional_t<std::wstring> ApplicationWorkspace() {
  std::lock_guard<std::recursive_mutex> guard(WorkspaceLock());
  const RegValue_t<std::wstring>& value = ApplicationWorkspaceValue();
  if (!value.IsSet() || IsBlank(value.Get())) return glo::Optional_t<std::wstring>();
  return glo::Optional_t<std::wstring>(value.Get());
}

std::wstring AppWorkspace() {
  const glo::Optional_t<std::wstring> chosen = ApplicationWorkspace();
  return chosen.IsKnown() ? chosen.Value() : DefaultWorkspace();
}

void SetAppWorkspace(const std::wstring& folder) {
  {
    std::lock_guard<std::recursive_mutex> guard(WorkspaceLock());
    // Recorded before the overwrite below, since AppWorkspace would afterwards return the new
    // folder. That call takes the lock again through ApplicationWorkspace, so the mutex has to be
    // recursive.
    LastApplicationWorkspaceValue().Set(AppWorkspace());
    ApplicationWorkspaceValue().Set(folder);
  }
  DebugServer().PrintStr((L"After setting RegValue ApplicationWorkspace to " + folder + L"\n").c_str());
}

void UseDefaultAppWorkspace() {
  std::lock_guard<std::recursive_mutex> guard(WorkspaceLock());
  RegValue_t<std::wstring>& chosen = ApplicationWorkspaceValue();
  // With no folder set, the recorded last one stays as it is.
  if (!chosen.IsSet()) return;
  LastApplicationWorkspaceValue().Set(chosen.Get());
  chosen.SetToDefault();
}

std::wstring EnsureRelativePath(const std::wstring& path) {
  // Drops one leading separator at most: "//a" becomes "/a".
  if (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) return path.substr(1);
  return path;
}

namespace wsp {

std::wstring RelativeToAbsolutePath(const std::wstring& path) {
  const std::wstring workspace = AppWorkspace();
  if (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) {
    // Folders of the workspace written with a leading separator.
    for (const wchar_t* folder : {L"JnxFiles", L"KmlOverlays", L"GeotaggedPhotos"}) {
      // Position 1 means directly after the separator: "/JnxFiles/a" goes into the workspace,
      // while "/home/JnxFiles/a" is returned unchanged as absolute.
      if (path.find(folder) == 1) return Slashes(workspace + path);
    }
    return path;
  }
  if (path.size() >= 2 && std::iswalpha(path[0]) && path[0] < 0x80 && path[1] == L':') return path;

  std::wstring candidate = workspace + path;
  const base::system::Version_t& version = base::system::AppMetaData().Version();
  const std::wstring databaseFolder =
      L"Database/" + std::to_wstring(version.Major()) + L"." + std::to_wstring(version.Minor()) + L"/";
  if (StartsWith(path, L"Database") && !StartsWith(path, databaseFolder)) {
    // A database of another program version: the same file in this version's folder.
    const size_t slash = path.find(L'/', 10);
    // Index 10 lies past "Database/", so the slash found ends the version folder: under version
    // 2.9, "Database/2.8/x.db" becomes "Database/2.9/x.db" in the workspace. Without a further
    // slash, as in "Database/x.db", the path keeps its own folder.
    if (slash != std::wstring::npos) candidate = workspace + databaseFolder + path.substr(slash + 1);
  }
  return Slashes(candidate);
}

std::wstring AbsoluteToRelativePath(const std::wstring& path) {
  std::wstring relative;
  const glo::Optional_t<std::wstring> chosen = ApplicationWorkspace();
  if (chosen.IsKnown() && !path.empty()) {
    // When the chosen folder does not occur in the path, the path comes back unchanged; the last
    // and default folders are not tried.
    if (AfterFirst(path, chosen.Value(), relative)) return relative;
  } else {
    std::wstring last;
    {
      std::lock_guard<std::recursive_mutex> guard(WorkspaceLock());
      const RegValue_t<std::wstring>& value = LastApplicationWorkspaceValue();
      if (value.IsSet()) last = value.Get();
    }
    // A recorded last folder likewise rules out the default folder and the product name, which
    // serve a non-empty path only when it is unset or blank.
    if (!last.empty() && !IsBlank(last) && !path.empty()) {
      if (AfterFirst(path, last, relative)) return relative;
    } else if (AfterFirst(path, DefaultWorkspace(), relative)) {
      return relative;
    } else if (AfterFirst(path, base::system::AppMetaData().ProductName(), relative)) {
      return relative;
    }
  }
  return path;
}

std::wstring ToWorkspaceAbsolutePath(const std::wstring& path) {
  return RelativeToAbsolutePath(AbsoluteToRelativePath(path));
}

}  // namespace wsp

}  // namespace win
