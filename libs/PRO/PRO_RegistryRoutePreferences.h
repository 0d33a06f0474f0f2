// The route preferences of one activity profile, kept value by value below the profile's
// routing key in the settings store, with the profile's named avoided areas.
//
// Stored values (raw bytes; enumerations as 4-byte signed integers, flags as one byte):
//   "AvoidTollRoads" ... "AvoidNarrowRoads", "UseAutoroute"    1 byte each
//   "CalcType" 4, "VehicleType" 1, "CustomSpeed1" ... "CustomSpeed5" 8 each,
//   "ElevationType" 4, "Height", "Length", "Width", "WeightTons", "WeightPerAxle" 8 each,
//   "NumberOfTrailers" 1, "HazardType" 4, "TruckType" 4
//   "AreaAvoidances\<name>": "North", "South", "East", "West", 4-byte semicircles
// An older form's "RoadsPref" (4 bytes, -2 to 2) is turned into avoidance flags and removed
// (one that is not data is removed alone).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"
#include "GEO_Box.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace pro {

class RegistryRoutePreferences_t : public gdb::RoutePreferencesIntf_t {
 public:
  // Avoided areas by name, ordered by plain code-point comparison.
  using AreaAvoidances_t = std::map<std::wstring, geo::Box_t>;

  // Binds every value under `key` (the profile's routing key) with the defaults of the
  // activity, writing the missing ones; repairs stored values out of range, carries an
  // old road preference over and loads the avoided areas. Errors of the store pass on.
  RegistryRoutePreferences_t(win::RegKey_t const& key, ProfileVehicleType_t vehicle);
  // A copy writes to the same stored entries and does not read the store again.
  RegistryRoutePreferences_t(RegistryRoutePreferences_t const&) = default;
  RegistryRoutePreferences_t(RegistryRoutePreferences_t&&) = default;
  ~RegistryRoutePreferences_t() override;

  // Getters answer from memory; setters write to the store at once and check nothing.
  bool AvoidTollRoads() const override { return mAvoidTollRoads.Get(); }
  void AvoidTollRoads(bool value) override { mAvoidTollRoads.Set(value); }
  bool AvoidUnpavedRoads() const override { return mAvoidUnpavedRoads.Get(); }
  void AvoidUnpavedRoads(bool value) override { mAvoidUnpavedRoads.Set(value); }
  bool AvoidUTurns() const override { return mAvoidUTurns.Get(); }
  void AvoidUTurns(bool value) override { mAvoidUTurns.Set(value); }
  bool AvoidCarpoolLanes() const override { return mAvoidCarpoolLanes.Get(); }
  void AvoidCarpoolLanes(bool value) override { mAvoidCarpoolLanes.Set(value); }
  bool AvoidFerries() const override { return mAvoidFerries.Get(); }
  void AvoidFerries(bool value) override { mAvoidFerries.Set(value); }
  bool AvoidSeasonalClosures() const override { return mAvoidSeasonalClosures.Get(); }
  void AvoidSeasonalClosures(bool value) override { mAvoidSeasonalClosures.Set(value); }
  bool AvoidInterstates() const override { return mAvoidInterstates.Get(); }
  void AvoidInterstates(bool value) override { mAvoidInterstates.Set(value); }
  bool AvoidMajorHighways() const override { return mAvoidMajorHighways.Get(); }
  void AvoidMajorHighways(bool value) override { mAvoidMajorHighways.Set(value); }
  bool AvoidStateHighways() const override { return mAvoidStateHighways.Get(); }
  void AvoidStateHighways(bool value) override { mAvoidStateHighways.Set(value); }
  bool AvoidResidentialRoads() const override { return mAvoidResidentialRoads.Get(); }
  void AvoidResidentialRoads(bool value) override { mAvoidResidentialRoads.Set(value); }
  bool AvoidClimbingPaths() const override { return mAvoidClimbingPaths.Get(); }
  void AvoidClimbingPaths(bool value) override { mAvoidClimbingPaths.Set(value); }
  bool AvoidCableCars() const override { return mAvoidCableCars.Get(); }
  void AvoidCableCars(bool value) override { mAvoidCableCars.Set(value); }
  bool AvoidRoundabouts() const override { return mAvoidRoundabouts.Get(); }
  void AvoidRoundabouts(bool value) override { mAvoidRoundabouts.Set(value); }
  bool AvoidNarrowRoads() const override { return mAvoidNarrowRoads.Get(); }
  void AvoidNarrowRoads(bool value) override { mAvoidNarrowRoads.Set(value); }
  bool UseAutoroute() const override { return mUseAutoroute.Get(); }
  void UseAutoroute(bool value) override { mUseAutoroute.Set(value); }
  CalcType_t CalcType() const override { return mCalcType.Get(); }
  void CalcType(CalcType_t value) override { mCalcType.Set(value); }
  // Categories 0 to 4 are "CustomSpeed1" to "CustomSpeed5"; another category is a broken
  // precondition.
  double CustomSpeed(CustomSpeedCat_t category) const override;
  void CustomSpeed(CustomSpeedCat_t category, double const& value) override;
  // Stored in one byte: the setter keeps the low 8 bits.
  VehicleType_t VehicleType() const override { return VehicleType_t(mVehicleType.Get()); }
  void VehicleType(VehicleType_t value) override { mVehicleType.Set(static_cast<unsigned char>(value)); }
  ElevationType_t ElevationType() const override { return mElevationType.Get(); }
  void ElevationType(ElevationType_t value) override { mElevationType.Set(value); }
  double Height() const override { return mHeight.Get(); }
  void Height(double const& value) override { mHeight.Set(value); }
  double Length() const override { return mLength.Get(); }
  void Length(double const& value) override { mLength.Set(value); }
  double Width() const override { return mWidth.Get(); }
  void Width(double const& value) override { mWidth.Set(value); }
  double Weight() const override { return mWeight.Get(); }
  void Weight(double const& value) override { mWeight.Set(value); }
  double WeightPerAxle() const override { return mWeightPerAxle.Get(); }
  void WeightPerAxle(double const& value) override { mWeightPerAxle.Set(value); }
  unsigned char NumberOfTrailers() const override { return mNumberOfTrailers.Get(); }
  void NumberOfTrailers(unsigned char const& value) override { mNumberOfTrailers.Set(value); }
  HazmatType_t HazmatType() const override { return mHazmatType.Get(); }
  void HazmatType(HazmatType_t const& value) override { mHazmatType.Set(value); }
  TruckType_t TruckType() const override { return mTruckType.Get(); }
  void TruckType(TruckType_t const& value) override { mTruckType.Set(value); }
  // The boxes of the avoided areas in ascending order of their names.
  std::vector<geo::Box_t> AvoidAreaBoundingBoxes() const override;

  // Stores the box under "AreaAvoidances\<name>" (each edge written only when missing)
  // and adds it unless the name is there already, so a taken name changes nothing. An
  // empty box throws base::except::OutOfRange_t before anything is written; a name that
  // is empty or holds a key separator ("\" or "/") throws base::except::IllegalArgument_t,
  // since the store would take it for a path.
  void AddAreaAvoidance(std::wstring const& name, geo::Box_t const& box);
  // Removes the avoided area of that name from the store and the map; a name that does
  // not exist is no error.
  void DeleteAreaAvoidance(std::wstring const& name);
  AreaAvoidances_t const& AreaAvoidances() const { return mAreaAvoidances; }

 private:
  // Binds the values with the defaults taken from `defaults`.
  RegistryRoutePreferences_t(win::RegKey_t const& key, RoutePreferencesIntf_t const& defaults);
  void Repair();
  void MigrateRoadPreference(win::RegKey_t const& key);
  void LoadAreaAvoidances();

  win::RegValue_t<bool> mAvoidTollRoads;
  win::RegValue_t<bool> mAvoidUnpavedRoads;
  win::RegValue_t<bool> mAvoidUTurns;
  win::RegValue_t<bool> mAvoidCarpoolLanes;
  win::RegValue_t<bool> mAvoidFerries;
  win::RegValue_t<bool> mAvoidSeasonalClosures;
  win::RegValue_t<bool> mAvoidInterstates;
  win::RegValue_t<bool> mAvoidMajorHighways;
  win::RegValue_t<bool> mAvoidStateHighways;
  win::RegValue_t<bool> mAvoidResidentialRoads;
  win::RegValue_t<bool> mAvoidClimbingPaths;
  win::RegValue_t<bool> mAvoidCableCars;
  win::RegValue_t<bool> mAvoidRoundabouts;
  win::RegValue_t<bool> mAvoidNarrowRoads;
  win::RegValue_t<bool> mUseAutoroute;
  win::RegValue_t<CalcType_t> mCalcType;
  win::RegValue_t<unsigned char> mVehicleType;
  win::RegValue_t<double> mCustomSpeeds[gcCustomSpeedCategories];
  win::RegValue_t<ElevationType_t> mElevationType;
  win::RegValue_t<double> mHeight;
  win::RegValue_t<double> mLength;
  win::RegValue_t<double> mWidth;
  win::RegValue_t<double> mWeight;
  win::RegValue_t<double> mWeightPerAxle;
  win::RegValue_t<unsigned char> mNumberOfTrailers;
  win::RegValue_t<HazmatType_t> mHazmatType;
  win::RegValue_t<TruckType_t> mTruckType;
  win::RegKey_t mAreaAvoidancesKey;
  AreaAvoidances_t mAreaAvoidances;
};

}  // namespace pro
