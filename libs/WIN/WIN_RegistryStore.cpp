#include "WIN_RegistryStore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "BASE_Utf.h"
#include "FND_UserDefaults.h"
#include "WIN_Encoding.h"
#include "WIN_Folders.h"

namespace win {

namespace {

constexpr char kRegistryRootKey[] = "RegistryRoot";
constexpr uint32_t kNoEntry = 0xFFFFFFFFu;

std::string Key(const TXString& name) { return base::string::ToUtf8(name.ToWString()); }

void FlushAtExit() { FlushRegistryStore(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The store

MacRegistryStore_t::MacRegistryStore_t() {
  SetHandler(this);
  // Read once now, so the identifier exists before the exit handler that writes the tree
  // is registered, and is therefore still there when that handler runs.
  (void)MainBundleIdentifier();
  // The ordinary search over the defaults domains; the copy is the tree from now on.
  if (auto root = fnd::UserDefaults_t::Standard().DictionaryForKey(kRegistryRootKey)) mTree = std::move(*root);
}

MacRegistryStore_t::~MacRegistryStore_t() {
  // Only the timer is released (by the base); pending changes are written by Flush().
  SetHandler(nullptr);
}

void MacRegistryStore_t::Save() {
  std::lock_guard<std::mutex> lock(mTimerLock);
  ++mSaveCount;
  // The timer runs on the main run loop (common modes) whichever thread saves.
  Stop();
  Start(1);
}

void MacRegistryStore_t::Synchronize() const {
  std::lock_guard<std::recursive_mutex> lock(mTreeLock);
  fnd::UserDefaults_t& defaults = fnd::UserDefaults_t::Standard();
  // The domain named by the main bundle's identifier, which a program may replace
  // (MainBundleIdentifier(id)); the defaults' own domain when there is no identifier.
  std::string domainName = base::string::ToUtf8(MainBundleIdentifier());
  if (domainName.empty()) domainName = defaults.ApplicationDomain();
  fnd::PlistDictionary_t domain = defaults.PersistentDomainForName(domainName).value_or(fnd::PlistDictionary_t());
  domain.insert_or_assign(kRegistryRootKey, fnd::PlistValue_t::Dictionary(mTree));
  // Cleared under the tree lock: every change made so far is in this write.
  mDirty.store(false);
  defaults.SetPersistentDomain(domain, domainName);
}

void MacRegistryStore_t::HandleTimeout() {
  uint64_t seen;
  {
    std::lock_guard<std::mutex> lock(mTimerLock);
    seen = mSaveCount;
  }
  Synchronize();
  std::lock_guard<std::mutex> lock(mTimerLock);
  // A change saved while the tree was being written restarted the timer: keep it, so
  // that change is written as well.
  if (seen == mSaveCount) Stop();
}

void MacRegistryStore_t::Flush() {
  if (mDirty.load()) Synchronize();
}

MacRegistryStore_t& MacRegistryStore() {
  // Never destroyed: worker threads and exit handlers may still reach it while the
  // process ends. The exit handler (registered after the user defaults exist, so it runs
  // before theirs) writes what is still unwritten.
  static MacRegistryStore_t* const sStore = [] {
    auto* store = new MacRegistryStore_t();
    std::atexit(FlushAtExit);
    return store;
  }();
  return *sStore;
}

void FlushRegistryStore() { MacRegistryStore().Flush(); }

// ---------------------------------------------------------------------------------------
// The cursor

CRegistry::CRegistry(int32_t /*root*/) : mStore(MacRegistryStore()), mLock(mStore.TreeLock()) {}

CRegistry::~CRegistry() {
  if (!mChanged) return;
  mStore.MarkChanged();
  mOpenKey = nullptr;
  mLock.unlock();
  mStore.Save();
}

bool CRegistry::OpenKeyPath(const TXString& path, bool create) {
  mOpenKey = nullptr;
  TXString rest(path);
  rest.Replace(TXString("\\"), TXString("/"));
  fnd::PlistDictionary_t* current = &mStore.Tree();
  for (;;) {
    if (rest.IsEmpty() || rest == TXString("/")) {
      mOpenKey = current;
      return true;
    }
    const int slash = rest.Find(TXString("/"));
    const TXString component = slash < 0 ? rest : rest.Left(slash);
    rest = slash < 0 ? TXString() : rest.Mid(slash + 1);
    const std::string key = Key(component);
    auto found = current->find(key);
    if (found == current->end()) {
      if (!create) return false;
      found = current->emplace(key, fnd::PlistValue_t::Dictionary()).first;
    }
    // A component that names a value is never used as a key, and the value is kept.
    current = found->second.GetDictionary();
    if (!current) return false;
  }
}

void CRegistry::CloseKeyPath() { mOpenKey = nullptr; }

const fnd::PlistValue_t* CRegistry::Entry(const TXString& name) const {
  if (!mOpenKey) return nullptr;
  auto found = mOpenKey->find(Key(name));
  return found == mOpenKey->end() ? nullptr : &found->second;
}

bool CRegistry::Read(const TXString& name, TXString& text) {
  const fnd::PlistValue_t* entry = Entry(name);
  if (!entry || !entry->GetString()) return false;
  text = TXString(base::string::FromUtf8(*entry->GetString()));
  return true;
}

bool CRegistry::Read(const TXString& name, int& value) {
  const fnd::PlistValue_t* entry = Entry(name);
  if (!entry) return false;
  if (const int64_t* i = entry->GetInteger()) {
    if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int>(*i);
    return true;
  }
  if (const double* d = entry->GetReal()) {
    if (!(*d >= std::numeric_limits<int32_t>::min() && *d <= std::numeric_limits<int32_t>::max()) ||
        std::trunc(*d) != *d)
      return false;
    value = static_cast<int>(*d);
    return true;
  }
  if (const fnd::PlistData_t* data = entry->GetData()) {
    if (data->size() != 4) return false;
    const uint32_t u = static_cast<uint32_t>((*data)[0]) | static_cast<uint32_t>((*data)[1]) << 8 |
                       static_cast<uint32_t>((*data)[2]) << 16 | static_cast<uint32_t>((*data)[3]) << 24;
    value = static_cast<int>(u);
    return true;
  }
  return false;
}

uint32_t CRegistry::Read(const TXString& name, void* buffer, uint32_t size) {
  const fnd::PlistValue_t* entry = Entry(name);
  if (!entry) return kNoEntry;
  const fnd::PlistData_t* data = entry->GetData();
  if (!data) return 0;
  const auto length = static_cast<uint32_t>(data->size());
  if (buffer && size != 0 && length <= size && length > 0) std::memcpy(buffer, data->data(), length);
  return length;
}

bool CRegistry::Write(const TXString& name, const TXString& text) {
  if (!mOpenKey) return false;
  mOpenKey->insert_or_assign(Key(name), fnd::PlistValue_t::String(Key(text)));
  mChanged = true;
  return true;
}

bool CRegistry::Write(const TXString& name, int value) {
  const auto u = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                            static_cast<uint8_t>(u >> 24)};
  return Write(name, bytes, 4);
}

bool CRegistry::Write(const TXString& name, const void* buffer, uint32_t size) {
  if (!mOpenKey || (!buffer && size != 0)) return false;
  mOpenKey->insert_or_assign(Key(name), fnd::PlistValue_t::Data(buffer, size));
  mChanged = true;
  return true;
}

bool CRegistry::Remove(const TXString& name) {
  if (!mOpenKey) return false;
  mOpenKey->erase(Key(name));
  mChanged = true;
  return true;
}

bool CRegistry::RemoveTerminalNodeOfPath(const TXString& path) {
  TXString p(path);
  p.Replace(TXString("\\"), TXString("/"));
  p.TrimRight(TXString("/"));
  const int slash = p.ReverseFind(TXString("/"));
  if (slash < 0) return false;
  if (!OpenKeyPath(p.Left(slash), false)) return false;
  Remove(p.Mid(slash + 1));
  return true;
}

int CRegistry::ValueCount() const {
  if (!mOpenKey) return 0;
  int n = 0;
  for (const auto& entry : *mOpenKey) n += entry.second.GetDictionary() ? 0 : 1;
  return n;
}

int CRegistry::SubKeyCount() const {
  if (!mOpenKey) return 0;
  int n = 0;
  for (const auto& entry : *mOpenKey) n += entry.second.GetDictionary() ? 1 : 0;
  return n;
}

bool CRegistry::NameAt(int index, bool subKeys, TXString& name) const {
  if (!mOpenKey || index < 0) return false;
  for (const auto& [key, value] : *mOpenKey) {
    if ((value.GetDictionary() != nullptr) != subKeys) continue;
    if (index-- == 0) {
      name = TXString(base::string::FromUtf8(key));
      return true;
    }
  }
  return false;
}

bool CRegistry::ValueName(int index, TXString& name) const { return NameAt(index, false, name); }
bool CRegistry::SubKeyName(int index, TXString& name) const { return NameAt(index, true, name); }

// ---------------------------------------------------------------------------------------
// Path functions

namespace RegistryUtils {

namespace {
TXString Text(const wchar_t* text) { return TXString(text ? text : L""); }
}  // namespace

bool PathExists(int32_t root, const wchar_t* path) {
  CRegistry reg(root);
  return reg.OpenKeyPath(Text(path), false);
}

bool KeyExists(int32_t root, const wchar_t* path, const wchar_t* name) {
  return GetRegistryValue(root, path, name, nullptr, 0) != kNoEntry;
}

uint32_t GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, void* buffer, uint32_t size) {
  CRegistry reg(root);
  if (!reg.OpenKeyPath(Text(path), false)) return kNoEntry;
  return reg.Read(Text(name), buffer, size);
}

bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, TXString& value) {
  CRegistry reg(root);
  return reg.OpenKeyPath(Text(path), false) && reg.Read(Text(name), value);
}

bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, std::string& value) {
  TXString text;
  if (!GetRegistryValue(root, path, name, text)) return false;
  value = win::ToNarrow(text.ToWString(), win::SystemEncoding());
  return true;
}

bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, bool& value) {
  int i = 0;
  if (!GetRegistryValue(root, path, name, i)) return false;
  value = i != 0;
  return true;
}

bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, int& value) {
  CRegistry reg(root);
  return reg.OpenKeyPath(Text(path), false) && reg.Read(Text(name), value);
}

bool GetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, unsigned int& value) {
  int i = 0;
  if (!GetRegistryValue(root, path, name, i)) return false;
  value = static_cast<unsigned int>(i);
  return true;
}

void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, const TXString& value) {
  CRegistry reg(root);
  if (reg.OpenKeyPath(Text(path), true)) reg.Write(Text(name), value);
}

void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, const std::string& value) {
  SetRegistryValue(root, path, name, TXString(value));
}

void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, unsigned int value) {
  CRegistry reg(root);
  if (reg.OpenKeyPath(Text(path), true)) reg.Write(Text(name), static_cast<int>(value));
}

void SetRegistryValue(int32_t root, const wchar_t* path, const wchar_t* name, const void* buffer, uint32_t size) {
  CRegistry reg(root);
  if (reg.OpenKeyPath(Text(path), true)) reg.Write(Text(name), buffer, size);
}

void RemoveRegistryKeyAndValue(int32_t root, const wchar_t* path, const wchar_t* name) {
  CRegistry reg(root);
  if (reg.OpenKeyPath(Text(path), false)) reg.Remove(Text(name));
}

bool RemoveTerminlNodeOfPath(int32_t root, const wchar_t* path) {
  CRegistry reg(root);
  return reg.RemoveTerminalNodeOfPath(Text(path));
}

int ValueCount(int32_t root, const wchar_t* path) {
  CRegistry reg(root);
  return reg.OpenKeyPath(Text(path), false) ? reg.ValueCount() : 0;
}

int SubKeyCount(int32_t root, const wchar_t* path) {
  CRegistry reg(root);
  return reg.OpenKeyPath(Text(path), false) ? reg.SubKeyCount() : 0;
}

bool ValueName(int32_t root, const wchar_t* path, int index, TXString& name) {
  CRegistry reg(root);
  return reg.OpenKeyPath(Text(path), false) && reg.ValueName(index, name);
}

bool SubKeyName(int32_t root, const wchar_t* path, int index, TXString& name) {
  CRegistry reg(root);
  return reg.OpenKeyPath(Text(path), false) && reg.SubKeyName(index, name);
}

}  // namespace RegistryUtils

}  // namespace win
