// The profile manager's migrations and repairs: custom profiles of older versions moved to
// the data key, preferences an activity may not change reset at every start, and the
// custom-preference migration offered to the data upgrades.
#include "BASE_Exception.h"
#include "PRO_ProfileManager.h"
#include "PRO_ProfileUtilities.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "WIN_ResourceString.h"

namespace pro {

namespace pro_profile_migration {

using Intf_t = gdb::RoutePreferencesIntf_t;

// Custom profiles of older versions have ids from 16 up; the built-in ones stay.
constexpr int kFirstOldCustomId = 16;

// p takes d's value of `property` when the two differ. Two speeds differ unless they
// compare equal, so a speed that is not a number is always replaced.
void ResetWhenDifferent(Intf_t& p, Intf_t const& d, Property_t property) {
#define PRO_RESET(Name)                       \
  if (p.Name() != d.Name()) p.Name(d.Name()); \
  return
  switch (static_cast<int>(property)) {
    case gcPropAvoidTollRoads: PRO_RESET(AvoidTollRoads);
    case gcPropAvoidUnpavedRoads: PRO_RESET(AvoidUnpavedRoads);
    case gcPropAvoidUTurns: PRO_RESET(AvoidUTurns);
    case gcPropAvoidCarpoolLanes: PRO_RESET(AvoidCarpoolLanes);
    case gcPropAvoidFerries: PRO_RESET(AvoidFerries);
    case gcPropAvoidSeasonalClosures: PRO_RESET(AvoidSeasonalClosures);
    case gcPropAvoidInterstates: PRO_RESET(AvoidInterstates);
    case gcPropAvoidMajorHighways: PRO_RESET(AvoidMajorHighways);
    case gcPropAvoidStateHighways: PRO_RESET(AvoidStateHighways);
    case gcPropAvoidResidentialRoads: PRO_RESET(AvoidResidentialRoads);
    case gcPropAvoidClimbingPaths: PRO_RESET(AvoidClimbingPaths);
    case gcPropAvoidCableCars: PRO_RESET(AvoidCableCars);
    case gcPropAvoidRoundabouts: PRO_RESET(AvoidRoundabouts);
    case gcPropAvoidNarrowRoads: PRO_RESET(AvoidNarrowRoads);
    case gcPropCalcType: PRO_RESET(CalcType);
    case gcPropVehicleType: PRO_RESET(VehicleType);
    case gcPropElevationType: PRO_RESET(ElevationType);
    case gcPropCustomSpeed:
      for (int i = 0; i < Intf_t::gcCustomSpeedCategories; ++i) {
        Intf_t::CustomSpeedCat_t const category(static_cast<Intf_t::CustomSpeedCat_t>(i));
        if (!(p.CustomSpeed(category) == d.CustomSpeed(category))) p.CustomSpeed(category, d.CustomSpeed(category));
      }
      return;
    default:
      return;
  }
#undef PRO_RESET
}

// The order in which the start-up repair tests the properties: the vehicle first, since
// the rules of the others depend on it.
constexpr Property_t kRepairOrder[] = {
    gcPropVehicleType,        gcPropElevationType,         gcPropCalcType,          gcPropAvoidInterstates,
    gcPropAvoidMajorHighways, gcPropAvoidStateHighways,    gcPropAvoidResidentialRoads, gcPropAvoidUnpavedRoads,
    gcPropAvoidTollRoads,     gcPropAvoidSeasonalClosures, gcPropAvoidFerries,      gcPropAvoidCarpoolLanes,
    gcPropAvoidUTurns,        gcPropAvoidClimbingPaths,    gcPropAvoidCableCars,    gcPropAvoidRoundabouts,
    gcPropAvoidNarrowRoads,   gcPropCustomSpeed};

}  // namespace pro_profile_migration

void ProfileManager_t::MigrateOldCustomProfiles() {
  namespace here = pro_profile_migration;
  std::lock_guard<std::mutex> guard(mLock);
  std::vector<std::wstring> moved;
  int const count = mSettingsProfilesKey.SubKeyCount();
  for (int i = 0; i < count; ++i) {
    std::wstring const name = mSettingsProfilesKey.SubKeyName(i);
    int id = 0;
    if (!IdFromKeyName(name, id) || id < here::kFirstOldCustomId) continue;
    if (mProfiles.count(id) == 0) mProfiles.emplace(id, Profile_t(mDataProfilesKey, id));
    auto const found = mProfiles.find(id);
    BASE_ASSERT(found != mProfiles.end());
    Profile_t& record = found->second;
    Profile_t const old(mSettingsProfilesKey, id);
    record.IsHidden.Set(old.IsHidden.Get());
    record.ImageName.Set(old.ImageName.Get());
    record.ProfileName.Set(old.ProfileName.Get());
    record.TransportationMethod.Set(old.TransportationMethod.Get());
    // The preferences without avoided areas and truck settings.
    RegistryRoutePreferences_t const oldPreferences(old.SubKey(L"Routing"), old.TransportationMethod.Get());
    MigratePreferences(oldPreferences, *PreferencesLocked(id));
    moved.push_back(name);
  }
  // Deleted after the walk, which goes by index.
  for (std::wstring const& name : moved) mSettingsProfilesKey.DeleteSubKey(name);
}

void ProfileManager_t::FixInvalidProfiles() {
  std::lock_guard<std::mutex> guard(mLock);
  for (auto const& [id, record] : mProfiles) FixInvalidPreferences(id, *PreferencesLocked(id));
}

void ProfileManager_t::FixInvalidPreferences(int id, gdb::RoutePreferencesIntf_t& p) {
  namespace here = pro_profile_migration;
  ProfileVehicleType_t const activity = id == gcDirectProfile ? Direct : ProfileLocked(id).TransportationMethod.Get();
  gdb::RoutePreferencesIntf_t const& d = DefaultRoutePreferences(activity);
  // Route vehicle types that count as automotive take the activity's vehicle (0 stays).
  switch (static_cast<int>(p.VehicleType())) {
    case 1: case 2: case 3: case 7: case 8: case 9:
      p.VehicleType(d.VehicleType());
      break;
    default:
      break;
  }
  if (p.UseAutoroute() != d.UseAutoroute()) p.UseAutoroute(d.UseAutoroute());
  for (Property_t const property : here::kRepairOrder) {
    if (!CanChangeRoutePreferenceProperty(p, property)) here::ResetWhenDifferent(p, d, property);
  }
}

void ProfileManager_t::MigrateCustomPreferencesOfProfiles() {
  DetectedProfiles_t detected;
  MigratedPairs_t pairs;
  DetectProfilesWithCustomPreferences(detected);
  CreateCustomProfilesForProfiles(detected, pairs);
  MigrateRoutePreferencesForProfiles(pairs);
  ResetTransportPreferencesForProfiles(detected);
}

void ProfileManager_t::DetectProfilesWithCustomPreferences(DetectedProfiles_t& detected) {
  std::lock_guard<std::mutex> guard(mLock);
  for (auto const& [id, record] : mProfiles) {
    gdb::RoutePreferencesIntf_t const& own = *PreferencesLocked(id);
    if (own.VehicleType() != DefaultRoutePreferences(record.TransportationMethod.Get()).VehicleType()) {
      detected.emplace(id, record);
    }
  }
}

void ProfileManager_t::CreateCustomProfilesForProfiles(DetectedProfiles_t const& detected, MigratedPairs_t& pairs) {
  // How many profiles of each activity this run has made, for their names.
  int counters[15] = {};
  for (auto const& [oldId, record] : detected) {
    std::wstring name;
    std::wstring image;
    ProfileVehicleType_t activity = Unknown;
    {
      std::lock_guard<std::mutex> guard(mLock);
      GetProfileVehicleType(PreferencesLocked(oldId)->VehicleType(), activity);
      // A vehicle type beyond the known ones names no activity: no profile is made for
      // it, and the reset below gives the profile its activity's preferences again.
      if (activity == Unknown) continue;
      Names_t const& names = NamesLocked();
      image = names.neutral[activity];
      name = win::ResourceString(L"pro", L"IDS_PRO_PROFILECUSTOMNAME", __FILE__, __LINE__, names.display[activity]);
    }
    if (counters[activity] > 0) name += L" " + std::to_wstring(counters[activity]);
    ++counters[activity];
    int const newId = CreateProfile(name, image, activity);
    {
      std::lock_guard<std::mutex> guard(mLock);
      MigratePreferences(*PreferencesLocked(oldId), *PreferencesLocked(newId));
    }
    pairs.emplace(oldId, newId);
  }
}

void ProfileManager_t::MigrateRoutePreferencesForProfiles(MigratedPairs_t const& pairs) {
  for (auto const& [oldId, newId] : pairs) BroadcastProfileMigrated(oldId, newId);
}

void ProfileManager_t::ResetTransportPreferencesForProfiles(DetectedProfiles_t const& detected) {
  std::lock_guard<std::mutex> guard(mLock);
  for (auto const& [id, record] : detected) {
    MigratePreferences(DefaultRoutePreferences(record.TransportationMethod.Get()), *PreferencesLocked(id));
  }
}

}  // namespace pro
