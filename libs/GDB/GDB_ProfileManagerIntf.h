// The activity profiles as the geodata items see them: routes keep the id of a profile,
// ask whether it exists, take its route preferences, and the routing-mode upgrade
// creates profiles and makes one current.
//
// The profile manager itself belongs to the automatic-routing layer, which sits above
// this library (its preferences build on gdb::RoutePreferences_t), so this library holds
// only the interface: the program installs its manager with InstallProfileManager, and
// pro::ProfileManager() hands it out. Tests install a fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GDB_RoutePreferences.h"
#include "GLO_Optional.h"

namespace base::system {
class Version_t;
}

namespace gdb {
class RoutePreferencesIntf_t;
}

namespace win {
class RegKey_t;
}

namespace pro {

// The activity of a profile. 1 to 14 are also the ids of the built-in profiles.
enum ProfileVehicleType_t : int32_t {
  Unknown = 0,
  Automotive = 1,
  Motorcycling = 2,
  Walking = 3,
  Bicycling = 4,
  Trucking = 5,
  Direct = 6,
  Hiking = 7,
  Mountaineering = 8,
  TourCycling = 9,
  MountainBiking = 10,
  ATV = 11,
  DirtBiking = 12,
  RV = 13,
  OffRoading = 14,
};

// Built-in profile ids run from 1 to 14; 6 routes in straight lines.
inline constexpr int gcFirstBuiltInProfile = 1;
inline constexpr int gcLastBuiltInProfile = 14;
inline constexpr int gcDirectProfile = 6;

class ProfileIntf_t {
 public:
  virtual ~ProfileIntf_t() = default;
  virtual int Id() const = 0;
  virtual std::wstring ProfileName() const = 0;
  // The neutral name of a built-in image, or the path of the profile's own image file.
  virtual std::wstring ImageName() const = 0;
  virtual ProfileVehicleType_t TransportationMethod() const = 0;
  virtual gdb::RoutePreferencesIntf_t& Preferences() = 0;
  // The child key of the profile's settings key where other parts keep per-profile
  // settings (the map's display features, say); nothing is created. The profile's key is
  // the id below "Profiles" of the settings key for the built-in profiles, of the data key
  // for the others.
  virtual win::RegKey_t SubKey(std::wstring const& name) const;
};

class ProfileManagerIntf_t {
 public:
  virtual ~ProfileManagerIntf_t() = default;

  virtual bool ProfileExists(int id) const = 0;
  // A missing id throws base::except::OutOfRange_t.
  virtual ProfileIntf_t& Profile(int id) = 0;
  // Every profile id, ascending.
  virtual std::vector<int> ProfileIds() const = 0;
  // The route preferences of a profile; id 0 stands for the global ones. A missing id
  // other than 0 throws base::except::OutOfRange_t.
  virtual gdb::RoutePreferencesIntf_t& Preferences(int id) = 0;
  // The same preferences as a shared handle, for a thread other than the manager's (the
  // automatic routing's worker): the manager cannot end the object's life while a
  // calculation holds it, even when the profile is removed meanwhile. The default hands
  // out the object of Preferences without owning it, for managers that never drop one.
  virtual std::shared_ptr<gdb::RoutePreferencesIntf_t> SharedPreferences(int id);
  // Creates a custom profile and returns its id.
  virtual int CreateProfile(std::wstring const& name, std::wstring const& image, ProfileVehicleType_t type) = 0;
  // The id of the current profile (0: none), as the settings hold it.
  virtual int CurrentProfile() const = 0;
  // Makes a profile the current one.
  virtual void CurrentProfile(int id) = 0;

 protected:
  ProfileManagerIntf_t() = default;
  ProfileManagerIntf_t(ProfileManagerIntf_t const&) = default;
  ProfileManagerIntf_t& operator=(ProfileManagerIntf_t const&) = default;
};

// The process-wide profile manager. Asking before one is installed is a broken
// precondition of the program (base::except::Assert_t).
ProfileManagerIntf_t& ProfileManager();
// The installed manager, or null when none is installed.
ProfileManagerIntf_t* InstalledProfileManager();
// Installs the process-wide manager (null removes it); the caller keeps ownership and
// installs it before any route is read.
void InstallProfileManager(ProfileManagerIntf_t* manager);

// The built-in profile that stands for a route vehicle type: 0 to 3 and 7 to 9 give 1, 4
// gives 3, 5 gives 4, 6 gives 5, 10 gives 2, 11 to 18 give 7 to 14; any other value 0.
// Always sets the profile.
void GetProfileIdFromVehicleType(gdb::RoutePreferencesIntf_t::VehicleType_t const& type, int& profile);

// Data of a program older than 4.4 (the version of the data set migrated from) had the
// climbing-path avoidance of profile 8 on by mistake: switches it off in the manager's
// preferences of profile 8. Nothing for an unset version or one of 4.4.0.0 or later, or
// without an installed manager or profile 8.
void FixProfileSettingsOnUpgrade(glo::Optional_t<base::system::Version_t> const& version);

}  // namespace pro
