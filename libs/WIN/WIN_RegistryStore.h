// The settings store: a registry-style tree of keys (nested dictionaries) and values,
// kept in the program's user defaults under "RegistryRoot" in the persistent domain named
// by the main bundle's identifier.
//
// Key paths are backslash- (or slash-) separated; every component names the next nested
// dictionary below the root. Both roots (1 current user, 2 local machine) share one tree;
// local-machine keys keep apart only by their first component "HKEY_LOCAL_MACHINE".
// Text values are property-list strings; integers are 4 bytes of little-endian data; other
// values are data holding their bytes.
//
// Every change restarts a 1 ms timer on the main run loop, which then writes the whole tree
// back. The tree is guarded by one lock, so settings may be read and changed from any
// thread. Changes still unwritten when the process ends are written by an exit handler;
// programs also call FlushRegistryStore() when they quit.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "FND_PropertyList.h"
#include "WIN_RegistryString.h"
#include "WIN_Timer.h"

namespace win {

// Its own timer is the save timer: it derives from the callback timer and is its handler.
class MacRegistryStore_t : public CallbackTimer_t, public TimerEventIntf_t {
 public:
  MacRegistryStore_t();
  ~MacRegistryStore_t() override;
  MacRegistryStore_t(const MacRegistryStore_t&) = delete;
  MacRegistryStore_t& operator=(const MacRegistryStore_t&) = delete;

  // Asks for the tree to be written soon (1 ms after the last change, on the main run
  // loop); returns at once.
  void Save();
  // Writes the tree to user defaults now.
  void Synchronize() const;
  // The timer handler: writes the tree and stops the timer (unless another change has
  // restarted it meanwhile).
  void HandleTimeout() override;
  // Writes the tree now when a change has not been written yet.
  void Flush();
  bool HasUnwrittenChanges() const { return mDirty.load(); }

  // For the cursors: the lock over the tree and the tree itself (only with the lock held).
  std::recursive_mutex& TreeLock() const { return mTreeLock; }
  fnd::PlistDictionary_t& Tree() { return mTree; }
  void MarkChanged() { mDirty.store(true); }

 private:
  mutable std::recursive_mutex mTreeLock;
  fnd::PlistDictionary_t mTree;
  mutable std::atomic<bool> mDirty{false};

  // Serialises the starts and stops of the timer, which may come from any thread.
  std::mutex mTimerLock;
  uint64_t mSaveCount = 0;  // guarded by mTimerLock
};

// The process-wide store, created (and loaded from user defaults) on first use.
MacRegistryStore_t& MacRegistryStore();
// Writes the store now when it holds unwritten changes; programs call it when they quit.
void FlushRegistryStore();

// A short-lived cursor over the tree, built for one operation; it holds the store's lock
// for its lifetime. The root number is accepted and not used (one tree for both roots).
class CRegistry {
 public:
  explicit CRegistry(int32_t root);
  // When something changed, asks the store to save (once).
  ~CRegistry();
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  // Opens the key at path; with create, missing keys on the way are created empty. False
  // when a key on the way is missing (without create) or a component names a value.
  bool OpenKeyPath(const TXString& path, bool create);
  void CloseKeyPath();

  // True only when the entry exists and is a string; text changes only then.
  bool Read(const TXString& name, TXString& text);
  // True when the entry is a number that fits a signed 32-bit integer exactly, or data of
  // exactly 4 bytes (little-endian); value changes only then.
  bool Read(const TXString& name, int& value);
  // 0xFFFFFFFF when no key is open or the entry is missing; 0 when it is not data;
  // otherwise the data length. Bytes are copied only when buffer is given, size is not 0
  // and the length does not exceed size.
  uint32_t Read(const TXString& name, void* buffer, uint32_t size);

  // False when no key is open.
  bool Write(const TXString& name, const TXString& text);
  bool Write(const TXString& name, int value);  // 4 bytes of little-endian data
  bool Write(const TXString& name, const void* buffer, uint32_t size);
  // Removes the entry (a value or a whole sub-key); true whenever a key is open.
  bool Remove(const TXString& name);
  // Removes the last component of path from its parent key; false when path has no
  // separator or the parent is missing.
  bool RemoveTerminalNodeOfPath(const TXString& path);

  int ValueCount() const;
  int SubKeyCount() const;
  bool ValueName(int index, TXString& name) const;
  bool SubKeyName(int index, TXString& name) const;

  bool Changed() const { return mChanged; }

 private:
  bool NameAt(int index, bool subKeys, TXString& name) const;
  const fnd::PlistValue_t* Entry(const TXString& name) const;

  MacRegistryStore_t& mStore;
  std::unique_lock<std::recursive_mutex> mLock;
  fnd::PlistDictionary_t* mOpenKey = nullptr;
  bool mChanged = false;
};

// Path functions: each builds a cursor, opens a path, performs one operation.
namespace RegistryUtils {

bool PathExists(int32_t root, const wchar_t* path);
bool KeyExists(int32_t root, const wchar_t* path, const wchar_t* name);

uint32_t GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, void* buffer, uint32_t size);
bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, TXString& value);
// The text in the system encoding.
bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, std::string& value);
bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, bool& value);
bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, int& value);
bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, unsigned int& value);

void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, const TXString& value);
// Narrow text is decoded as ISO Latin-1.
void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, const std::string& value);
void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, unsigned int value);
void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, const void* buffer, uint32_t size);

void RemoveRegistryKeyAndValue(int32_t root, const wchar_t* path, const wchar_t* name);
bool RemoveTerminlNodeOfPath(int32_t root, const wchar_t* path);

int ValueCount(int32_t root, const wchar_t* path);
int SubKeyCount(int32_t root, const wchar_t* path);
bool ValueName(int32_t root, const wchar_t* path, int index, TXString& name);
bool SubKeyName(int32_t root, const wchar_t* path, int index, TXString& name);

}  // namespace RegistryUtils

}  // namespace win
