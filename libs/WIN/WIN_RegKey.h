// Settings keys as small value objects over the settings store, the well-known keys of the
// maker and the program, and the settings errors.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_Exception.h"

namespace win {

// A settings value that could not be read or named. The message is
// "Reg name: '<name>'; ".
class RegException_t : public glo::Exception_t {
 public:
  RegException_t(const char* file, uint16_t line, const std::wstring& name);
};

// A stored value of the wrong form.
class RegError_t : public RegException_t {
 public:
  RegError_t(const char* file, uint16_t line, const std::wstring& name);
};

class RegKey_t {
 public:
  // root: 1 current user, 2 local machine (carried along; the store has one tree).
  RegKey_t(int32_t root, std::wstring path);
  // The parent's path when name is empty, else the parent's path + "\" + name.
  RegKey_t(const RegKey_t& parent, const std::wstring& name);
  RegKey_t(const RegKey_t& parent, const wchar_t* name) : RegKey_t(parent, std::wstring(name ? name : L"")) {}
  // The parent's path + "\" + the parent's index-th sub-key name (throws as SubKeyName).
  RegKey_t(const RegKey_t& parent, int index);

  int32_t Root() const { return mRoot; }
  const std::wstring& Path() const { return mPath; }

  // True when an entry of that name exists, whatever its form.
  bool ValueExists(const std::wstring& name) const;
  bool SubKeyExists(const std::wstring& name) const;
  // 0 for a missing key.
  int ValueCount() const;
  int SubKeyCount() const;
  // Throw RegException_t naming the key's path when the key is missing or the index is
  // out of range.
  std::wstring ValueName(int index) const;
  std::wstring SubKeyName(int index) const;

  // The stored bytes into buffer. Throws RegError_t naming the value when the entry is not
  // data or is empty data; a missing entry, or data longer than size, copies nothing and
  // throws nothing.
  void GetBinaryValue(const std::wstring& name, void* buffer, uint32_t size) const;
  // Stores the bytes, creating the key path.
  void SetBinaryValue(const std::wstring& name, const void* buffer, uint32_t size) const;
  // Removes the entry of that name, value or sub-key.
  void Delete(const std::wstring& name) const;
  void DeleteSubKey(const std::wstring& name) const;
  void DeleteSubKey(int index) const;

 private:
  int32_t mRoot;
  std::wstring mPath;
};

// The well-known keys, each created on first use.
const RegKey_t& CurrentUserKey();         // 1, "HKEY_CURRENT_USER"
const RegKey_t& LocalMachineKey();        // 2, "HKEY_LOCAL_MACHINE"
const RegKey_t& TalvexCurrentUserKey();   // 1, "Software\Talvex"
const RegKey_t& TalvexLocalMachineKey();  // 2, "HKEY_LOCAL_MACHINE\Software\Talvex"
const RegKey_t& CommonCurrentUserKey();   // 1, "Software\Talvex\Common"
const RegKey_t& SettingsKey();            // 1, "Software\Talvex\Settings"
const RegKey_t& DataKey();                // 1, "Software\Talvex\Data"
const RegKey_t& SharedSettingsKey();      // 1, "Software\Talvex\SharedSettings"

// Whether "Software\Talvex" exists (both: the roots share one tree).
bool TalvexCurrentUserKeyExists();
bool TalvexLocalMachineKeyExists();
// Whether "Software\Talvex\<the program's internal name>" exists.
bool AppLocalMachineKeyExists();

}  // namespace win
