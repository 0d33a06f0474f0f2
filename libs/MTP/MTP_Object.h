// The contents of a unit as the client sees them: objects (storages, folders, files) keyed
// by their handle in decimal text, the folder tree of one storage keyed by local path, and
// the local placeholders that mirror a storage below a folder of the computer.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace mtp {

struct Object_t {
  std::wstring key;         // handle, or storage ID, in decimal
  std::wstring name;        // file name, or storage description (made safe as a path component)
  std::wstring parentKey;   // "DEVICE" for a storage
  std::wstring parentPath;  // local path of the parent folder
  uint8_t scanned = 0;
  uint8_t makerListed = 0;
  uint16_t format = 0;
  uint8_t storage = 0;
  uint16_t storageType = 0;
  uint16_t associationType = 0;

  std::wstring Path() const { return parentPath + L"/" + name; }
  std::wstring FileSystemKey() const;
  bool IsFolder() const;
  bool IsInternalStorage() const;
  bool FolderNeedsScanned() const;
};

// From FileSystemKey() to the object, one per storage, owned by the caller.
using Tree_t = std::map<std::wstring, Object_t>;

// Normalised ("\\" to "/", no "/./" or "//"), without one trailing "/", ASCII lower case.
std::wstring PathToKey(const std::wstring& path);

// A name from the unit made safe as one component of a local path: "/", "\\" and NUL become
// "_", and an empty name, "." or ".." becomes "_" followed by it.
std::wstring SafePathComponent(const std::wstring& name);

// The local placeholder of the object: its folder, or an empty file (an existing one is kept).
void CreateDummyFile(const Object_t& object);

// The key as an unsigned 32-bit decimal number; false when it is none.
bool KeyToHandle(const std::wstring& key, uint32_t& handle);

}  // namespace mtp
