// The activity profile manager: the fourteen built-in profiles, the custom ones, which
// profile is current, the route preferences of every profile and the profiles' avoided
// areas, all kept in the settings store and written through at once.
//
// Ids and where they are stored (keys joined with "\"):
//   0            no profile; global route preferences   settings key, "Routing"
//   1 to 14      the built-in profiles (id = activity)   settings key, "Profiles\<id>"
//   16 to 999    custom profiles of older versions       data key, "Profiles\<id>"
//   1000 and up  custom profiles made by CreateProfile   data key, "Profiles\<id>"
// The current id is the unnamed value of the settings key's "Profiles\CurrentProfile".
// A removed custom profile's id is handed out again once it is the largest, and its key
// is deleted: a route that still holds the id then reads the new profile.
//
// Threads: the manager is used on one thread (the program's main thread), which makes
// every change and hears every notification; listeners are called on it outside the
// manager's lock. Other threads (the automatic routing's worker) may call ProfileExists,
// ProfileIds, CurrentProfile and SharedPreferences at any time: one lock guards the
// profiles, the preference cache and the name tables. References that Profile,
// Profiles, Preferences and AreaAvoidancesForProfile hand out are for the manager's thread.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GDB_ProfileManagerIntf.h"
#include "GEO_Box.h"
#include "PRO_Profile.h"
#include "PRO_ProfileListener.h"
#include "PRO_RegistryRoutePreferences.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace pro {

class ProfileManager_t : public ProfileManagerIntf_t {
 public:
  using Profiles_t = std::map<int, Profile_t>;
  using AreaAvoidances_t = RegistryRoutePreferences_t::AreaAvoidances_t;
  // The migration's detected profiles (copies of their records) and its (old id, new id)
  // pairs.
  using DetectedProfiles_t = std::map<int, Profile_t>;
  using MigratedPairs_t = std::set<std::pair<int, int>>;

  // Start-up: loads the built-in profiles (their names in the current language), the
  // custom ones, carries older custom profiles over, repairs the stored preferences and
  // checks the current id (see the .cpp). Errors of the store pass to the caller.
  ProfileManager_t();
  ~ProfileManager_t() override;
  ProfileManager_t(ProfileManager_t const&) = delete;
  ProfileManager_t& operator=(ProfileManager_t const&) = delete;

  // ---- Queries ----
  bool ProfileExists(int id) const override;
  // A missing id throws base::except::OutOfRange_t "Profile <id> does not exist".
  Profile_t& Profile(int id) override;
  Profile_t const& Profile(int id) const;
  Profiles_t const& Profiles() const;
  std::vector<int> ProfileIds() const override;
  int CurrentProfile() const override;
  // The localised display name and the neutral name (also the built-in image's name) of
  // an activity 0 to 14.
  std::wstring const& ProfileString(ProfileVehicleType_t type) const;
  std::wstring const& ProfileStringNeutral(ProfileVehicleType_t type) const;
  // The display order of the built-in profiles.
  std::vector<int> const& ProfileSortOrder() const;
  // The first visible profile of the display order, else the first visible one from id
  // 16 up, else -1.
  int GetFirstValidProfile() const;
  // The cached preferences of a profile (made on the first request with the profile's
  // activity at that time); 0 gives the global ones. They stay at one address until
  // RemoveProfile of the profile.
  gdb::RoutePreferencesIntf_t& Preferences(int id) override;
  std::shared_ptr<gdb::RoutePreferencesIntf_t> SharedPreferences(int id) override;
  // Copies the avoidances, automatic routing, calculation, custom speeds, vehicle and
  // elevation mode; not the truck settings nor the avoided areas.
  static void MigratePreferences(gdb::RoutePreferencesIntf_t const& from, gdb::RoutePreferencesIntf_t& to);

  // ---- Changes ----
  // Stores the id and raises CurrentProfileChanged when it differs from the current one;
  // the id need not exist.
  void CurrentProfile(int id) override;
  // A new custom profile with the next free id (1000 at least); raises ProfileAdded once
  // it can be read.
  int CreateProfile(std::wstring const& name, std::wstring const& image, ProfileVehicleType_t type) override;
  // A built-in profile takes its built-in name again at the next start.
  void RenameProfile(int id, std::wstring const& name);
  // For a custom profile (1000 and up): copies the image file into the activity images'
  // folder (under a free name when its own is taken), deletes the profile's previous own
  // image and names the copy. A missing source or a failed copy changes nothing.
  void ChangeProfileImage(int id, std::wstring const& imagePath);
  // Deletes a custom profile (1000 and up) from the store and the map; any profile loses
  // its cached preferences and stops being current. Raises ProfileRemoved.
  void RemoveProfile(int id);
  void HideProfile(int id);
  void RestoreProfile(int id);
  // The activity's default preferences, written into the profile's.
  void ResetProfile(int id);

  // ---- Avoided areas ----
  // Adds the box under `name`, or under `name` followed by " 1", " 2", ... when taken,
  // and returns the name used; a profile whose preferences are not cached gets nothing.
  // Raises ProfileUpdated either way.
  std::wstring AddAreaAvoidance(int id, std::wstring const& name, geo::Box_t const& box);
  void DeleteAreaAvoidance(int id, std::wstring const& name);
  void HideAreaAvoidances(int id);
  void ShowAreaAvoidances(int id);
  // Over every cached preferences object, the global ones included.
  size_t AreaAvoidancesCount() const;
  AreaAvoidances_t const& AreaAvoidancesForProfile(int id);

  // ---- Migrations and repairs ----
  // Moves custom profiles kept under the settings key by older versions to the data key.
  void MigrateOldCustomProfiles();
  // Resets every preference a profile's activity may not change to the activity's default.
  void FixInvalidProfiles();
  // Turns preferences whose vehicle does not match the profile's activity into new custom
  // profiles, tells listeners which became which and resets the old ones.
  void MigrateCustomPreferencesOfProfiles();
  void DetectProfilesWithCustomPreferences(DetectedProfiles_t& detected);
  void CreateCustomProfilesForProfiles(DetectedProfiles_t const& detected, MigratedPairs_t& pairs);
  void MigrateRoutePreferencesForProfiles(MigratedPairs_t const& pairs);
  void ResetTransportPreferencesForProfiles(DetectedProfiles_t const& detected);

  // ---- Listeners ----
  // Adding twice keeps one entry; removing an absent one does nothing; null is a broken
  // precondition. A listener must not add or remove listeners while it is notified.
  void AddListener(ProfileListener_t* listener) const;
  void RemoveListener(ProfileListener_t* listener) const;

 private:
  using Cache_t = std::map<int, std::shared_ptr<RegistryRoutePreferences_t>>;
  struct Names_t {
    std::array<std::wstring, 15> display;
    std::array<std::wstring, 15> neutral;
  };

  // The id a sub-key of a "Profiles" key names: a decimal number above 0 as the records
  // write it (no sign, no leading zero). Other names (the current id's key
  // "CurrentProfile", names that are no number) are no profiles and are passed over.
  static bool IdFromKeyName(std::wstring const& name, int& id);
  // The *Locked operations expect mLock held by the caller.
  Profile_t& ProfileLocked(int id);
  Profile_t const& ProfileLocked(int id) const;
  std::shared_ptr<RegistryRoutePreferences_t> const& PreferencesLocked(int id);
  Names_t const& NamesLocked() const;
  int GetFirstValidProfileLocked() const;
  // True when the id changed (the caller then raises CurrentProfileChanged).
  bool CurrentProfileLocked(int id);
  int CreateProfileLocked(std::wstring const& name, std::wstring const& image, ProfileVehicleType_t type);
  void FixInvalidPreferences(int id, gdb::RoutePreferencesIntf_t& p);
  // A missing id throws base::except::OutOfRange_t with `text`.
  void RequireLocked(int id, wchar_t const* text) const;

  void Broadcast() const;
  void BroadcastProfileAdded(int id) const;
  void BroadcastProfileRemoved(int id) const;
  void BroadcastProfileUpdated(int id) const;
  void BroadcastProfileMigrated(int const& oldId, int const& newId) const;
  void BroadcastHideAreaAvoidances(int id) const;
  void BroadcastShowAreaAvoidances(int id) const;

  // Guards the current id, the profiles, the cache and the names.
  mutable std::mutex mLock;
  win::RegValue_t<int> mCurrentProfile;
  // Used on the manager's thread only.
  mutable std::set<ProfileListener_t*> mListeners;
  win::RegKey_t mSettingsProfilesKey;
  win::RegKey_t mDataProfilesKey;
  Profiles_t mProfiles;
  Cache_t mPreferences;
  mutable std::unique_ptr<Names_t> mNames;
};

// The program's profile manager, made on the first call and installed as the process-wide
// one (pro::ProfileManager()); it lives until the process ends. Tests make and install
// their own managers instead.
ProfileManager_t& InstallAppProfileManager();

}  // namespace pro
