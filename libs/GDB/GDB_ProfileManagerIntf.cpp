/*
 * Keeps the pointer to the installed profile manager and holds the profile rules that need only
 * the interface. The pointer is stored with release and loaded with acquire order, so a thread
 * that sees a manager also sees what was written to it before its installation. Nothing here owns
 * the manager.
 */
#include "GDB_ProfileManagerIntf.h"

#include <atomic>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "WIN_RegKey.h"

namespace pro {

namespace gdb_profile_manager_intf {
// Installed once at start-up, read from the threads that read routes.
std::atomic<ProfileManagerIntf_t*> gInstalled{nullptr};
}  // namespace gdb_profile_manager_intf

ProfileManagerIntf_t& ProfileManager() {
  // Loaded once, so the pointer that is checked is also the one returned, even if another is
  // installed meanwhile.
  ProfileManagerIntf_t* manager = gdb_profile_manager_intf::gInstalled.load(std::memory_order_acquire);
  BASE_ASSERT(manager != nullptr);
  return *manager;
}

ProfileManagerIntf_t* InstalledProfileManager() {
  return gdb_profile_manager_intf::gInstalled.load(std::memory_order_acquire);
}

win::RegKey_t ProfileIntf_t::SubKey(std::wstring const& name) const {
  int const id = Id();
  bool const builtIn = id >= gcFirstBuiltInProfile && id <= gcLastBuiltInProfile;
  win::RegKey_t const profiles(builtIn ? win::SettingsKey() : win::DataKey(), L"Profiles");
  return win::RegKey_t(win::RegKey_t(profiles, std::to_wstring(id)), name);
}

// The handle is not null although its use count is 0, and it does not prolong the object's life. A
// manager that can drop preferences has to override this.
std::shared_ptr<gdb::RoutePreferencesIntf_t> ProfileManagerIntf_t::SharedPreferences(int id) {
  // An aliasing handle that owns nothing.
  return std::shared_ptr<gdb::RoutePreferencesIntf_t>(std::shared_ptr<void>(), &Preferences(id));
}

void InstallProfileManager(ProfileManagerIntf_t* manager) {
  gdb_profile_manager_intf::gInstalled.store(manager, std::memory_order_release);
}

void GetProfileIdFromVehicleType(gdb::RoutePreferencesIntf_t::VehicleType_t const& type, int& profile) {
  int const value = static_cast<int>(type);
  if ((value >= 0 && value <= 3) || (value >= 7 && value <= 9)) {
    profile = 1;
  } else if (value == 4) {
    profile = 3;
  } else if (value == 5) {
    profile = 4;
  } else if (value == 6) {
    profile = 5;
  } else if (value == 10) {
    profile = 2;
  } else if (value >= 11 && value <= 18) {
    // A shift by 4: 11 gives 7 and 18 gives 14, the last built-in id.
    profile = value - 4;
  } else {
    profile = 0;
  }
}

void FixProfileSettingsOnUpgrade(glo::Optional_t<base::system::Version_t> const& version) {
  if (!version.IsKnown() || !(version.Value() < base::system::Version_t(4, 4, 0, 0))) return;
  // Loaded directly because ProfileManager() would assert when none is installed.
  ProfileManagerIntf_t* manager = gdb_profile_manager_intf::gInstalled.load(std::memory_order_acquire);
  // Without a profile manager there are no profile settings to repair.
  if (manager == nullptr || !manager->ProfileExists(8)) return;
  gdb::RoutePreferencesIntf_t& preferences = manager->Preferences(8);
  if (preferences.AvoidClimbingPaths()) preferences.AvoidClimbingPaths(false);
}

}  // namespace pro
