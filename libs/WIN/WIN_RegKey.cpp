#include "WIN_RegKey.h"

#include "BASE_System.h"
#include "WIN_RegistryStore.h"

namespace win {

namespace {
// The settings errors carry fixed source positions of this module, so that their texts and
// log lines stay the same whatever the layout of the build.
constexpr const char* kRegKeySource = "libs/WIN/mac/WIN_RegKey";
}  // namespace

RegException_t::RegException_t(const char* file, uint16_t line, const std::wstring& name)
    : glo::Exception_t(file, line, L"Reg name: '" + name + L"'; ") {}

RegError_t::RegError_t(const char* file, uint16_t line, const std::wstring& name)
    : RegException_t(file, line, name) {}

RegKey_t::RegKey_t(int32_t root, std::wstring path) : mRoot(root), mPath(std::move(path)) {}

RegKey_t::RegKey_t(const RegKey_t& parent, const std::wstring& name)
    : mRoot(parent.mRoot), mPath(name.empty() ? parent.mPath : parent.mPath + L"\\" + name) {}

RegKey_t::RegKey_t(const RegKey_t& parent, int index)
    : mRoot(parent.mRoot), mPath(parent.mPath + L"\\" + parent.SubKeyName(index)) {}

bool RegKey_t::ValueExists(const std::wstring& name) const {
  return RegistryUtils::KeyExists(mRoot, mPath.c_str(), name.c_str());
}

bool RegKey_t::SubKeyExists(const std::wstring& name) const {
  return RegistryUtils::PathExists(mRoot, (mPath + L"\\" + name).c_str());
}

int RegKey_t::ValueCount() const { return RegistryUtils::ValueCount(mRoot, mPath.c_str()); }
int RegKey_t::SubKeyCount() const { return RegistryUtils::SubKeyCount(mRoot, mPath.c_str()); }

std::wstring RegKey_t::ValueName(int index) const {
  TXString name;
  if (!RegistryUtils::ValueName(mRoot, mPath.c_str(), index, name)) throw RegException_t(kRegKeySource, 246, mPath);
  return name.ToWString();
}

std::wstring RegKey_t::SubKeyName(int index) const {
  TXString name;
  if (!RegistryUtils::SubKeyName(mRoot, mPath.c_str(), index, name)) throw RegException_t(kRegKeySource, 326, mPath);
  return name.ToWString();
}

void RegKey_t::GetBinaryValue(const std::wstring& name, void* buffer, uint32_t size) const {
  if (RegistryUtils::GetRegistryValue(mRoot, mPath.c_str(), name.c_str(), buffer, size) == 0)
    throw RegError_t(kRegKeySource, 263, name);
}

void RegKey_t::SetBinaryValue(const std::wstring& name, const void* buffer, uint32_t size) const {
  RegistryUtils::SetRegistryValue(mRoot, mPath.c_str(), name.c_str(), buffer, size);
}

void RegKey_t::Delete(const std::wstring& name) const {
  RegistryUtils::RemoveRegistryKeyAndValue(mRoot, mPath.c_str(), name.c_str());
}

void RegKey_t::DeleteSubKey(const std::wstring& name) const {
  RegistryUtils::RemoveTerminlNodeOfPath(mRoot, (mPath + L"\\" + name).c_str());
}

void RegKey_t::DeleteSubKey(int index) const { DeleteSubKey(SubKeyName(index)); }

// ---------------------------------------------------------------------------------------

const RegKey_t& CurrentUserKey() {
  static const RegKey_t key(1, L"HKEY_CURRENT_USER");
  return key;
}

const RegKey_t& LocalMachineKey() {
  static const RegKey_t key(2, L"HKEY_LOCAL_MACHINE");
  return key;
}

const RegKey_t& TalvexCurrentUserKey() {
  // The root of the current-user key; the path is not below that key's path.
  static const RegKey_t key(CurrentUserKey().Root(), L"Software\\Talvex");
  return key;
}

const RegKey_t& TalvexLocalMachineKey() {
  static const RegKey_t key(LocalMachineKey(), L"Software\\Talvex");
  return key;
}

const RegKey_t& CommonCurrentUserKey() {
  static const RegKey_t key(TalvexCurrentUserKey(), L"Common");
  return key;
}

const RegKey_t& SettingsKey() {
  static const RegKey_t key(RegKey_t(TalvexCurrentUserKey(), L""), L"Settings");
  return key;
}

const RegKey_t& DataKey() {
  static const RegKey_t key(RegKey_t(TalvexCurrentUserKey(), L""), L"Data");
  return key;
}

const RegKey_t& SharedSettingsKey() {
  static const RegKey_t key(RegKey_t(TalvexCurrentUserKey(), L""), L"SharedSettings");
  return key;
}

bool TalvexCurrentUserKeyExists() { return RegistryUtils::PathExists(1, L"Software\\Talvex"); }

bool TalvexLocalMachineKeyExists() { return RegistryUtils::PathExists(2, L"Software\\Talvex"); }

bool AppLocalMachineKeyExists() {
  const std::wstring path = L"Software\\Talvex\\" + base::system::AppMetaData().InternalName();
  return RegistryUtils::PathExists(2, path.c_str());
}

}  // namespace win
