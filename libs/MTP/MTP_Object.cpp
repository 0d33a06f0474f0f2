#include "MTP_Object.h"

#include "BASE_Utf.h"
#include "FIL_File.h"
#include "MTP_Constants.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"

namespace mtp {

std::wstring Object_t::FileSystemKey() const { return PathToKey(Path()); }
bool Object_t::IsFolder() const { return format == gcMtpObjFmtAssociation || storage != 0; }
bool Object_t::IsInternalStorage() const { return storage != 0 && storageType == gcMtpStorageTypeFixedRam; }
bool Object_t::FolderNeedsScanned() const { return IsFolder() && scanned == 0; }

std::wstring PathToKey(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  std::wstring key = win::BackslashFreePath(win::NormalizePath(path));
  if (!key.empty() && key.back() == L'/') key.pop_back();
  // ASCII letters only: every other character stays exact.
  for (wchar_t& c : key) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return key;
}

std::wstring SafePathComponent(const std::wstring& name) {
  std::wstring safe = name;
  for (wchar_t& c : safe) {
    if (c == L'/' || c == L'\\' || c == L'\0') c = L'_';
  }
  if (safe.empty() || safe == L"." || safe == L"..") safe = L"_" + safe;
  return safe;
}

void CreateDummyFile(const Object_t& object) {
  if (object.IsFolder()) {
    win::EnsureValidPath(object.Path() + L"/");
    return;
  }
  win::EnsureValidPath(object.parentPath + L"/");
  fil::File_t file(object.Path(), fil::FileIntf_t::eOpenForAppend);
  file.Close();
}

bool KeyToHandle(const std::wstring& key, uint32_t& handle) {
  if (key.empty() || key.size() > 10) return false;
  uint64_t value = 0;
  for (wchar_t c : key) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
  }
  if (value > 0xFFFFFFFFull) return false;
  handle = static_cast<uint32_t>(value);
  return true;
}

}  // namespace mtp
