// Helpers of the profile tests: an empty profile store, raw stored values written and read
// as an older version or a damaged store would have them, a listener that records what it
// hears, and a manager installed as the process-wide one for a test. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GDB_ProfileManagerIntf.h"
#include "PRO_ProfileListener.h"
#include "PRO_ProfileManager.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace protest {

// The settings store as a fresh installation has it: no profiles, no global preferences.
// (Each test program has a settings folder of its own.)
inline void ClearProfileStore() {
  win::SettingsKey().DeleteSubKey(L"Profiles");
  win::SettingsKey().DeleteSubKey(L"Routing");
  win::DataKey().DeleteSubKey(L"Profiles");
}

inline win::RegKey_t SettingsProfile(int id) { return win::RegKey_t(win::SettingsKey(), L"Profiles\\" + std::to_wstring(id)); }
inline win::RegKey_t DataProfile(int id) { return win::RegKey_t(win::DataKey(), L"Profiles\\" + std::to_wstring(id)); }

inline void PutByte(win::RegKey_t const& key, std::wstring const& name, uint8_t byte) {
  key.SetBinaryValue(name, &byte, 1);
}
inline void PutInt32(win::RegKey_t const& key, std::wstring const& name, int32_t value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  key.SetBinaryValue(name, bytes, 4);
}
inline void PutText(win::RegKey_t const& key, std::wstring const& name, std::wstring const& text) {
  win::reg_detail::Stored_t<std::wstring>::Write(key, name, text);
}

// The stored bytes of a data value; empty when there is none.
inline std::vector<uint8_t> Stored(win::RegKey_t const& key, std::wstring const& name) {
  uint8_t bytes[16] = {};
  uint32_t const length = win::reg_detail::ReadBytes(key, name, bytes, sizeof bytes);
  if (length == 0xFFFFFFFFu || length == 0 || length > sizeof bytes) return {};
  return std::vector<uint8_t>(bytes, bytes + length);
}
inline int StoredByte(win::RegKey_t const& key, std::wstring const& name) {
  std::vector<uint8_t> const bytes = Stored(key, name);
  return bytes.size() == 1 ? bytes[0] : -1000;
}
inline int64_t StoredInt32(win::RegKey_t const& key, std::wstring const& name) {
  std::vector<uint8_t> const bytes = Stored(key, name);
  if (bytes.size() != 4) return -1000000000000;
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}
inline double StoredDouble(win::RegKey_t const& key, std::wstring const& name) {
  std::vector<uint8_t> const bytes = Stored(key, name);
  if (bytes.size() != 8) return -1e300;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline std::wstring StoredText(win::RegKey_t const& key, std::wstring const& name) {
  std::optional<std::wstring> text;
  win::reg_detail::Stored_t<std::wstring>::TryRead(key, name, text);
  return text.value_or(L"<none>");
}

// Records every notification as a line of text, in order.
class RecordingListener_t : public pro::ProfileListener_t {
 public:
  void CurrentProfileChanged() override { heard.push_back("current"); }
  void ProfileAdded(int id) override { heard.push_back("added " + std::to_string(id)); }
  void ProfileRemoved(int id) override { heard.push_back("removed " + std::to_string(id)); }
  void ProfileUpdated(int id) override { heard.push_back("updated " + std::to_string(id)); }
  void ProfileMigrated(int const& oldId, int const& newId) override {
    heard.push_back("migrated " + std::to_string(oldId) + " " + std::to_string(newId));
  }
  void AreaAvoidancesHidden(int id) override { heard.push_back("hidden " + std::to_string(id)); }
  void AreaAvoidancesShown(int id) override { heard.push_back("shown " + std::to_string(id)); }

  std::vector<std::string> heard;
};

// A manager started on the store as the test left it, installed as the process-wide one
// (the records reach their preferences through it) for the test's length.
class StartedManager_t {
 public:
  StartedManager_t() : mManager(std::make_unique<pro::ProfileManager_t>()) { pro::InstallProfileManager(mManager.get()); }
  ~StartedManager_t() { pro::InstallProfileManager(nullptr); }
  StartedManager_t(StartedManager_t const&) = delete;
  StartedManager_t& operator=(StartedManager_t const&) = delete;

  pro::ProfileManager_t& operator*() { return *mManager; }
  pro::ProfileManager_t* operator->() { return mManager.get(); }

 private:
  std::unique_ptr<pro::ProfileManager_t> mManager;
};

// Every test starts on an empty store and leaves no manager installed.
class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearProfileStore(); }
  void TearDown() override {
    pro::InstallProfileManager(nullptr);
    ClearProfileStore();
  }
};

}  // namespace protest
