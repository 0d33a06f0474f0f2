// The activity-profile manager of the geodata fuzz targets: the fourteen built-in
// profiles, current profile 0. Routes read or converted from files look their profiles up
// here.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"

namespace tlx::fuzz::gdb_profiles {

class Profile_t : public pro::ProfileIntf_t {
 public:
  explicit Profile_t(int id) : mId(id) {}
  int Id() const override { return mId; }
  std::wstring ProfileName() const override { return L"Profile " + std::to_wstring(mId); }
  std::wstring ImageName() const override { return std::wstring(); }
  // The id doubles as the vehicle type by a plain cast, so profile 3 reports the type whose value
  // is 3.
  pro::ProfileVehicleType_t TransportationMethod() const override { return pro::ProfileVehicleType_t(mId); }
  gdb::RoutePreferencesIntf_t& Preferences() override { return mPreferences; }

 private:
  int mId;
  gdb::RoutePreferences_t mPreferences;
};

class ProfileManager_t : public pro::ProfileManagerIntf_t {
 public:
  ProfileManager_t() {
    // Both bounds are included; the second id is the constructor argument that builds the profile
    // inside its map node.
    for (int id = pro::gcFirstBuiltInProfile; id <= pro::gcLastBuiltInProfile; ++id) mProfiles.emplace(id, id);
  }
  bool ProfileExists(int id) const override { return mProfiles.count(id) != 0; }
  pro::ProfileIntf_t& Profile(int id) override {
    auto found = mProfiles.find(id);
    // An unknown id throws rather than adding an entry, so the set of profiles stays as
    // constructed.
    if (found == mProfiles.end()) BASE_THROW(base::except::OutOfRange_t, L"no such profile");
    return found->second;
  }
  std::vector<int> ProfileIds() const override {
    std::vector<int> ids;
    for (auto const& entry : mProfiles) ids.push_back(entry.first);
    return ids;
  }
  // Id 0 gets the global preferences, a separate object from those Profile(0) would hold; other
  // ids go through Profile and throw when unknown.
  gdb::RoutePreferencesIntf_t& Preferences(int id) override { return id == 0 ? mGlobal : Profile(id).Preferences(); }
  int CreateProfile(std::wstring const&, std::wstring const&, pro::ProfileVehicleType_t) override { return 0; }
  int CurrentProfile() const override { return 0; }
  // The new id is ignored, so CurrentProfile() keeps returning 0.
  void CurrentProfile(int) override {}

 private:
  std::map<int, Profile_t> mProfiles;
  gdb::RoutePreferences_t mGlobal;
};

// The manager is installed by address, hence the static; repeated calls install the same object,
// with any preference changes kept.
inline void InstallProfiles() {
  static ProfileManager_t manager;
  pro::InstallProfileManager(&manager);
}

}  // namespace tlx::fuzz::gdb_profiles
