#include "BASE_File.h"

#include <unistd.h>

#include <climits>

#include "BASE_FileFound.h"
#include "BASE_FileManager.h"
#include "BASE_Path.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GLO_WString.h"

namespace base::file {
namespace {

using platform::ItemInfo_t;
using platform::SystemPath;

// The counter texts of numbered file names.
const std::wstring& CounterPrefix() {
  static const std::wstring text = L" (";
  return text;
}
const std::wstring& CounterSuffix() {
  static const std::wstring text = L")";
  return text;
}

// Searches the base name for a blank-like character, "(", decimal digits and ")" at its
// very end; the number when they read as a non-zero signed 32-bit number.
bool TrailingCounter(const std::wstring& base, long& number) {
  if (base.size() < 4 || base.back() != L')') return false;
  size_t pos = base.size() - 1;
  size_t digitsEnd = pos;
  while (pos > 0 && base[pos - 1] >= L'0' && base[pos - 1] <= L'9') --pos;
  const size_t digitsStart = pos;
  if (digitsStart == digitsEnd || digitsStart < 2) return false;
  if (base[digitsStart - 1] != L'(' || !glo::IsWhitespace(base[digitsStart - 2])) return false;
  long value = 0;
  for (size_t i = digitsStart; i < digitsEnd; ++i) {
    value = value * 10 + (base[i] - L'0');
    if (value > INT_MAX) return false;  // too large to be a counter: start again at 2
  }
  if (value == 0) return false;
  number = value;
  return true;
}

void Find(const std::wstring& folder, const base::containers::optional<std::wstring>& extension,
          unsigned int maxDepth, const std::set<std::wstring>& excluded, unsigned int depth,
          platform::FolderTrail_t& trail, std::list<std::wstring>& result) {
  for (FoundFile_t found(folder + L"/*"); found.IsValid(); ++found) {
    const std::wstring name = found.Name();
    if (found.IsDirectory()) {
      if (name == L"." || name == L"..") continue;
      if (excluded.count(name) != 0) continue;
      if (depth >= maxDepth) continue;
      const std::wstring sub = folder + L"/" + name + L"/";
      if (!trail.Enter(SystemPath(sub))) continue;
      std::list<std::wstring> inner;
      Find(sub, extension, maxDepth, excluded, depth + 1, trail, inner);
      trail.Leave();
      result.splice(result.begin(), inner);
    } else {
      if (extension && !base::string::NoCaseEqual(Path_t(name).Extension(), extension.value())) continue;
      result.push_back(NormalizePath(folder + L"/" + name));
    }
  }
}

// Where a copy keeps the old destination: its path followed by the date and ".bak". A
// name that would pass the system's limit for one name is shortened first, at a
// character boundary, so that a file with a long name can still be replaced.
std::string CopyBackupPath(const std::string& to) {
  const std::string suffix = platform::CurrentDateText() + ".bak";
  const size_t slash = to.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = to.substr(nameStart);
  const size_t limit = NAME_MAX;
  if (name.size() + suffix.size() > limit) {
    size_t keep = limit > suffix.size() ? limit - suffix.size() : 0;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(keep);
  }
  return to.substr(0, nameStart) + name + suffix;
}

}  // namespace

bool Exists(const std::wstring& path) {
  ItemInfo_t info;
  return platform::Stat(SystemPath(path), true, info) && !info.isDirectory;
}

bool DirectoryExists(const std::wstring& path) {
  ItemInfo_t info;
  return platform::Stat(SystemPath(path), true, info) && info.isDirectory;
}

bool Copy(const std::wstring& source, const std::wstring& destination) {
  const std::string from = SystemPath(source);
  const std::string to = SystemPath(destination);
  ItemInfo_t fromInfo;
  if (!platform::Stat(from, true, fromInfo)) return false;
  // A link at the destination (even a dangling one) is something to keep aside.
  ItemInfo_t toInfo;
  if (!platform::Stat(to, false, toInfo)) return platform::CopyItem(from, to, nullptr);
  // A file does not replace a folder: setting the folder aside and deleting the backup
  // would delete it with everything in it.
  if (toInfo.isDirectory && !fromInfo.isDirectory) return false;

  const std::string backup = CopyBackupPath(to);
  platform::RemoveItem(backup, nullptr);
  const bool moved = platform::MoveItem(to, backup, nullptr);
  const bool copied = platform::CopyItem(from, to, nullptr);
  if (!copied && moved) {
    // Put the old destination back; a copy when it cannot simply move.
    if (!platform::MoveItem(backup, to, nullptr)) platform::CopyItem(backup, to, nullptr);
  }
  platform::RemoveItem(backup, nullptr);
  return copied;
}

bool Move(const std::wstring& source, const std::wstring& destination) {
  std::string error;
  if (platform::MoveItem(SystemPath(source), SystemPath(destination), &error)) return true;
  if (!error.empty()) {
    base::system::Log(0, "Error moving file %s to %s: %s", base::string::ToUtf8(source).c_str(),
                      base::string::ToUtf8(destination).c_str(), error.c_str());
  }
  return false;
}

bool Remove(const std::wstring& path) {
  if (!Exists(path)) return true;
  std::string error;
  if (platform::RemoveItem(SystemPath(path), &error)) return true;
  if (error.empty()) return true;
  base::system::Log(0, "error occurred in base::file::Remove(): %s", error.c_str());
  return false;
}

bool RemoveDirectory(const std::wstring& path) {
  if (!DirectoryExists(path)) return true;
  std::string error;
  if (platform::RemoveItem(SystemPath(path), &error)) return true;
  if (error.empty()) return true;
  base::system::Log(0, "error occurred in base::file::Remove(): %s", error.c_str());
  return false;
}

bool CreateDirectory(const std::wstring& path) {
  if (DirectoryExists(path)) return true;
  std::string error;
  int code = 0;
  if (platform::CreateFolder(SystemPath(path), true, 0777, &code, &error)) return true;
  if (!error.empty()) {
    base::system::Log(0, "Error occured in base::file::CreateDirectoryAtPath(): %s", error.c_str());
  }
  return false;
}

void EnsureValidPath(const std::wstring& path) {
  if (Exists(path)) return;
  const Path_t parts(path);
  const std::wstring folder = parts.Prefix() + parts.Folder();
  if (folder.empty() || DirectoryExists(folder)) return;
  CreateDirectory(folder);
}

std::vector<std::wstring> EnumerateSubFolders(const std::wstring& path) {
  std::vector<std::wstring> result;
  const std::string folder = SystemPath(path);
  std::vector<std::string> names;
  std::string error;
  if (!platform::ListFolder(folder, names, &error)) {
    base::system::Log(0, "Error occured in base::file::EnumerateSubFolders: %s", error.c_str());
    return result;
  }
  for (const std::string& name : names) {
    const std::string full = platform::JoinPath(folder, name);
    ItemInfo_t info;
    if (platform::Stat(full, true, info) && info.isDirectory) result.push_back(base::string::FromUtf8(full));
  }
  return result;
}

std::list<std::wstring> RecursiveFindFile(const std::wstring& folder,
                                          const base::containers::optional<std::wstring>& extension,
                                          unsigned int maxDepth,
                                          const std::set<std::wstring>& excludedFolders) {
  std::list<std::wstring> result;
  platform::FolderTrail_t trail;
  trail.Enter(SystemPath(folder));
  Find(folder, extension, maxDepth, excludedFolders, 1, trail, result);
  return result;
}

std::wstring UniqueFileName(const std::wstring& name, const std::wstring& folder) {
  std::wstring candidate = name;
  while (Exists(folder + L"/" + candidate)) candidate = IncrementFileName(candidate);
  return candidate;
}

std::wstring IncrementFileName(const std::wstring& name) {
  const Path_t parts(name);
  std::wstring base = parts.BaseName();
  long current = 0;
  long next = 2;
  if (TrailingCounter(base, current)) {
    const std::wstring counter = CounterPrefix() + std::to_wstring(current) + CounterSuffix();
    base.erase(base.size() - std::min(counter.size(), base.size()));
    next = current + 1;
  }
  return base + CounterPrefix() + std::to_wstring(next) + CounterSuffix() + parts.Extension();
}

bool IsFilePathAccessible(const std::string& path, int mode) {
  return !path.empty() && ::access(path.c_str(), mode) == 0;
}

}  // namespace base::file
