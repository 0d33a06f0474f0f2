#include "PRO_RegistryRoutePreferences.h"

#include <cstdint>
#include <optional>

#include "BASE_Exception.h"
#include "GEO_Position.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "PRO_StoredFlag.h"

namespace pro {

namespace pro_registry_route_preferences {

using Intf_t = gdb::RoutePreferencesIntf_t;

Intf_t::CustomSpeedCat_t Category(int i) { return Intf_t::CustomSpeedCat_t(i); }

// The name of an avoided area is one key below "AreaAvoidances": the store would take an
// empty name for that key itself and a separator for a deeper path.
bool IsKeyName(std::wstring const& name) {
  return !name.empty() && name.find_first_of(L"\\/") == std::wstring::npos;
}

}  // namespace pro_registry_route_preferences

RegistryRoutePreferences_t::RegistryRoutePreferences_t(win::RegKey_t const& key, ProfileVehicleType_t vehicle)
    : RegistryRoutePreferences_t(key, DefaultRoutePreferences(vehicle)) {}

RegistryRoutePreferences_t::RegistryRoutePreferences_t(win::RegKey_t const& key, RoutePreferencesIntf_t const& d)
    : mAvoidTollRoads(key, L"AvoidTollRoads", d.AvoidTollRoads()),
      mAvoidUnpavedRoads(key, L"AvoidUnpavedRoads", d.AvoidUnpavedRoads()),
      mAvoidUTurns(key, L"AvoidUTurns", d.AvoidUTurns()),
      mAvoidCarpoolLanes(key, L"AvoidCarpoolLanes", d.AvoidCarpoolLanes()),
      mAvoidFerries(key, L"AvoidFerries", d.AvoidFerries()),
      mAvoidSeasonalClosures(key, L"AvoidSeasonalClosures", d.AvoidSeasonalClosures()),
      mAvoidInterstates(key, L"AvoidInterstates", d.AvoidInterstates()),
      mAvoidMajorHighways(key, L"AvoidMajorHighways", d.AvoidMajorHighways()),
      mAvoidStateHighways(key, L"AvoidStateHighways", d.AvoidStateHighways()),
      mAvoidResidentialRoads(key, L"AvoidResidentialRoads", d.AvoidResidentialRoads()),
      mAvoidClimbingPaths(key, L"AvoidClimbingPaths", d.AvoidClimbingPaths()),
      mAvoidCableCars(key, L"AvoidCableCars", d.AvoidCableCars()),
      mAvoidRoundabouts(key, L"AvoidRoundabouts", d.AvoidRoundabouts()),
      mAvoidNarrowRoads(key, L"AvoidNarrowRoads", d.AvoidNarrowRoads()),
      mUseAutoroute(key, L"UseAutoroute", d.UseAutoroute()),
      mCalcType(key, L"CalcType", d.CalcType()),
      mVehicleType(key, L"VehicleType", static_cast<unsigned char>(d.VehicleType())),
      mCustomSpeeds{
          win::RegValue_t<double>(key, L"CustomSpeed1", d.CustomSpeed(pro_registry_route_preferences::Category(0))),
          win::RegValue_t<double>(key, L"CustomSpeed2", d.CustomSpeed(pro_registry_route_preferences::Category(1))),
          win::RegValue_t<double>(key, L"CustomSpeed3", d.CustomSpeed(pro_registry_route_preferences::Category(2))),
          win::RegValue_t<double>(key, L"CustomSpeed4", d.CustomSpeed(pro_registry_route_preferences::Category(3))),
          win::RegValue_t<double>(key, L"CustomSpeed5", d.CustomSpeed(pro_registry_route_preferences::Category(4)))},
      mElevationType(key, L"ElevationType", d.ElevationType()),
      mHeight(key, L"Height", d.Height()),
      mLength(key, L"Length", d.Length()),
      mWidth(key, L"Width", d.Width()),
      mWeight(key, L"WeightTons", d.Weight()),
      mWeightPerAxle(key, L"WeightPerAxle", d.WeightPerAxle()),
      mNumberOfTrailers(key, L"NumberOfTrailers", d.NumberOfTrailers()),
      mHazmatType(key, L"HazardType", d.HazmatType()),
      mTruckType(key, L"TruckType", d.TruckType()),
      mAreaAvoidancesKey(key, L"AreaAvoidances") {
  Repair();
  MigrateRoadPreference(key);
  LoadAreaAvoidances();
}

RegistryRoutePreferences_t::~RegistryRoutePreferences_t() = default;

void RegistryRoutePreferences_t::Repair() {
  for (win::RegValue_t<bool>* flag :
       {&mAvoidTollRoads, &mAvoidUnpavedRoads, &mAvoidUTurns, &mAvoidCarpoolLanes, &mAvoidFerries,
        &mAvoidSeasonalClosures, &mAvoidInterstates, &mAvoidMajorHighways, &mAvoidStateHighways,
        &mAvoidResidentialRoads, &mAvoidClimbingPaths, &mAvoidCableCars, &mAvoidRoundabouts, &mAvoidNarrowRoads,
        &mUseAutoroute}) {
    RepairStoredFlag(*flag, *flag->Default());
  }
  CalcType_t const calc = mCalcType.Get();
  if (calc < FasterTime || calc > CurvyRoads) {
    // A calculation this version cannot name: the activity's own, without automatic routing.
    mCalcType.SetToDefault();
    mUseAutoroute.Set(false);
  }
  if (mVehicleType.Get() > 18) mVehicleType.SetToDefault();
  ElevationType_t const elevation = mElevationType.Get();
  if (elevation < Standard) mElevationType.Set(Standard);
  if (elevation > MinimizeAscent) mElevationType.Set(MinimizeAscent);
}

void RegistryRoutePreferences_t::MigrateRoadPreference(win::RegKey_t const& key) {
  // Any entry of that name (this store's sub-key test does not find values).
  if (!key.ValueExists(L"RoadsPref")) return;
  // An entry that is not data (a text, or data of no bytes) holds no road preference: it
  // is dropped and the avoidance flags stay as stored, instead of its read error stopping
  // the profile's preferences (and with them the profile manager's start-up) for good.
  std::optional<RoadPref_t> old;
  if (win::reg_detail::Stored_t<RoadPref_t>::TryRead(key, L"RoadsPref", old) == win::reg_detail::ReadResult_t::kRead) {
    gdb::RoutePreferences_t roads;
    roads.MigrateAvoidsFromRoadPrefs(*old);
    mAvoidInterstates.Set(roads.AvoidInterstates());
    mAvoidMajorHighways.Set(roads.AvoidMajorHighways());
    mAvoidStateHighways.Set(roads.AvoidStateHighways());
    mAvoidResidentialRoads.Set(roads.AvoidResidentialRoads());
    mAvoidUnpavedRoads.Set(roads.AvoidUnpavedRoads());
  }
  key.Delete(L"RoadsPref");
}

void RegistryRoutePreferences_t::LoadAreaAvoidances() {
  int const count = mAreaAvoidancesKey.SubKeyCount();
  for (int i = 0; i < count; ++i) {
    std::wstring const name = mAreaAvoidancesKey.SubKeyName(i);
    win::RegKey_t const area(mAreaAvoidancesKey, name);
    win::RegValue_t<int32_t> const north(area, L"North", 0);
    win::RegValue_t<int32_t> const south(area, L"South", 0);
    win::RegValue_t<int32_t> const east(area, L"East", 0);
    win::RegValue_t<int32_t> const west(area, L"West", 0);
    try {
      mAreaAvoidances.emplace(name, geo::Box_t(geo::Position_t(north.Get(), east.Get()),
                                               geo::Position_t(south.Get(), west.Get())));
    } catch (base::except::OutOfRange_t const&) {
      // A latitude beyond a pole names no area: the entry stays in the store unused, so
      // that one damaged value does not stop the profiles from loading.
    }
  }
}

double RegistryRoutePreferences_t::CustomSpeed(CustomSpeedCat_t category) const {
  BASE_ASSERT(category >= 0 && category < gcCustomSpeedCategories);
  return mCustomSpeeds[category].Get();
}

void RegistryRoutePreferences_t::CustomSpeed(CustomSpeedCat_t category, double const& value) {
  BASE_ASSERT(category >= 0 && category < gcCustomSpeedCategories);
  mCustomSpeeds[category].Set(value);
}

std::vector<geo::Box_t> RegistryRoutePreferences_t::AvoidAreaBoundingBoxes() const {
  std::vector<geo::Box_t> boxes;
  boxes.reserve(mAreaAvoidances.size());
  for (auto const& [name, box] : mAreaAvoidances) boxes.push_back(box);
  return boxes;
}

void RegistryRoutePreferences_t::AddAreaAvoidance(std::wstring const& name, geo::Box_t const& box) {
  // The edges first: an empty box throws before anything is written.
  int32_t const north = box.North();
  int32_t const south = box.South();
  int32_t const east = box.East();
  int32_t const west = box.West();
  if (!pro_registry_route_preferences::IsKeyName(name)) {
    BASE_THROW(base::except::IllegalArgument_t, L"An area avoidance needs a name without key separators.");
  }
  win::RegKey_t const area(mAreaAvoidancesKey, name);
  win::RegValue_t<int32_t> const northValue(area, L"North", north);
  win::RegValue_t<int32_t> const southValue(area, L"South", south);
  win::RegValue_t<int32_t> const eastValue(area, L"East", east);
  win::RegValue_t<int32_t> const westValue(area, L"West", west);
  mAreaAvoidances.emplace(name, box);
}

void RegistryRoutePreferences_t::DeleteAreaAvoidance(std::wstring const& name) {
  if (!pro_registry_route_preferences::IsKeyName(name)) return;
  mAreaAvoidancesKey.DeleteSubKey(name);
  mAreaAvoidances.erase(name);
}

}  // namespace pro
