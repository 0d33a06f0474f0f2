// An activity-profile manager in memory for the tests of routes and route algorithms:
// the fourteen built-in profiles (id = activity, named by the activity), custom profiles
// from id 1000 on, a current profile id and route preferences per profile. Install it
// for the length of a test with FakeProfileManager_t::Installed_t. Header-only.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"

namespace gdbtest {

class FakeProfile_t : public pro::ProfileIntf_t {
 public:
  FakeProfile_t(int id, std::wstring name, std::wstring image, pro::ProfileVehicleType_t type)
      : mId(id), mName(std::move(name)), mImage(std::move(image)), mType(type) {}
  int Id() const override { return mId; }
  std::wstring ProfileName() const override { return mName; }
  std::wstring ImageName() const override { return mImage; }
  pro::ProfileVehicleType_t TransportationMethod() const override { return mType; }
  gdb::RoutePreferencesIntf_t& Preferences() override { return mPreferences; }

  gdb::RoutePreferences_t mPreferences;

 private:
  int mId;
  std::wstring mName;
  std::wstring mImage;
  pro::ProfileVehicleType_t mType;
};

class FakeProfileManager_t : public pro::ProfileManagerIntf_t {
 public:
  static constexpr int kFirstCustomId = 1000;

  FakeProfileManager_t() {
    static wchar_t const* const kNames[] = {L"Automotive", L"Motorcycling",    L"Walking",    L"Bicycling",
                                            L"Trucking",   L"Direct",          L"Hiking",     L"Mountaineering",
                                            L"Tour Cycling", L"Mountain Biking", L"ATV",      L"Dirt Biking",
                                            L"RV",         L"Off Roading"};
    for (int id = pro::gcFirstBuiltInProfile; id <= pro::gcLastBuiltInProfile; ++id) {
      mProfiles.emplace(id, FakeProfile_t(id, kNames[id - 1], kNames[id - 1], pro::ProfileVehicleType_t(id)));
    }
  }

  // Installs the manager for its lifetime (and removes it afterwards).
  class Installed_t {
   public:
    explicit Installed_t(FakeProfileManager_t& manager) { pro::InstallProfileManager(&manager); }
    ~Installed_t() { pro::InstallProfileManager(nullptr); }
    Installed_t(Installed_t const&) = delete;
    Installed_t& operator=(Installed_t const&) = delete;
  };

  bool ProfileExists(int id) const override { return mProfiles.count(id) != 0; }
  FakeProfile_t& Profile(int id) override {
    auto found = mProfiles.find(id);
    if (found == mProfiles.end()) {
      BASE_THROW(base::except::OutOfRange_t, L"Profile " + std::to_wstring(id) + L" does not exist");
    }
    return found->second;
  }
  std::vector<int> ProfileIds() const override {
    std::vector<int> ids;
    for (auto const& entry : mProfiles) ids.push_back(entry.first);
    return ids;
  }
  gdb::RoutePreferencesIntf_t& Preferences(int id) override {
    return id == 0 ? mGlobalPreferences : Profile(id).Preferences();
  }
  int CreateProfile(std::wstring const& name, std::wstring const& image, pro::ProfileVehicleType_t type) override {
    const int id = std::max(mProfiles.rbegin()->first + 1, kFirstCustomId);
    mProfiles.emplace(id, FakeProfile_t(id, name, image, type));
    return id;
  }
  int CurrentProfile() const override { return mCurrent; }
  void CurrentProfile(int id) override { mCurrent = id; }

  // Test set-up: drop a profile as the user's removal of a custom one would.
  void Remove(int id) { mProfiles.erase(id); }

 private:
  std::map<int, FakeProfile_t> mProfiles;
  gdb::RoutePreferences_t mGlobalPreferences;
  int mCurrent = 0;
};

}  // namespace gdbtest
