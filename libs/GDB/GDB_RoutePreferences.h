// Route preferences: the routing settings of a route or of an activity profile (which
// road kinds to avoid, whether legs are auto-routed, what the calculation optimises, the
// vehicle, custom road speeds, the elevation mode and a truck's dimensions and load).
//
// RoutePreferencesIntf_t is the abstract form; the activity profiles implement it over the
// settings store, RoutePreferences_t as a plain value that a route carries when it is not
// bound to a profile. RoutePreferences_t also translates between the old five-step road
// preference (RoadPref_t) and the individual avoid flags that replaced it.
//
// Stream form of RoutePreferences_t (v = data version; 109 and later):
//   six bools: toll roads, unpaved roads, U-turns, carpool lanes, ferries, seasonal closures
//   bool UseAutoroute, i32 CalcType, u8 VehicleType
//   i32 road preference (RoadPrefsFromAvoids)                            v <= 149
//   five doubles: custom speeds of categories 0 to 4
//   u32 legacy area count, u32 legacy road count (written as 0)
//   legacy values i32 0, double 0, i32 0, u32 0                          v >= 112
//   eight bools: interstates, major highways, state highways, residential roads,
//     climbing paths, cable cars, roundabouts, narrow roads; u8 ElevationType   v >= 150
//   five doubles: height, length, width, weight, weight per axle;
//     u8 trailers, u8 hazmat type, u8 truck type                         v >= 177
#pragma once

#include <cstdint>
#include <vector>

#include "GEO_Box.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class RoutePreferencesIntf_t {
 public:
  // What the route calculation optimises (the GPX route extension writes these names).
  enum CalcType_t : int32_t { FasterTime = 0, ShorterDistance = 1, CurvyRoads = 2 };
  // How the calculation treats climbs.
  enum ElevationType_t : int32_t { Standard = 0, MinimizeAscent = 1 };
  // The five road-speed categories, 0 to 4.
  enum CustomSpeedCat_t : int32_t {};
  // Codes of the activity profiles: vehicle 0 to 18, hazardous material, truck kind.
  enum VehicleType_t : int32_t {};
  enum HazmatType_t : int32_t {};
  enum TruckType_t : int32_t {};
  // The old combined road preference, -2 (prefer highways) to 2 (avoid them most).
  enum RoadPref_t : int32_t {};
  // A preference by number, as the activity profiles' rules on what a user may change
  // name them: 0 to 13 the avoidances in the order of the getters, 14 the calculation,
  // 15 the custom speeds, 16 the vehicle, 17 the elevation mode.
  enum Property_t : int32_t {};

  static constexpr int gcCustomSpeedCategories = 5;

  virtual ~RoutePreferencesIntf_t() = default;

  virtual bool AvoidTollRoads() const = 0;
  virtual void AvoidTollRoads(bool value) = 0;
  virtual bool AvoidUnpavedRoads() const = 0;
  virtual void AvoidUnpavedRoads(bool value) = 0;
  virtual bool AvoidUTurns() const = 0;
  virtual void AvoidUTurns(bool value) = 0;
  virtual bool AvoidCarpoolLanes() const = 0;
  virtual void AvoidCarpoolLanes(bool value) = 0;
  virtual bool AvoidFerries() const = 0;
  virtual void AvoidFerries(bool value) = 0;
  virtual bool AvoidSeasonalClosures() const = 0;
  virtual void AvoidSeasonalClosures(bool value) = 0;
  virtual bool AvoidInterstates() const = 0;
  virtual void AvoidInterstates(bool value) = 0;
  virtual bool AvoidMajorHighways() const = 0;
  virtual void AvoidMajorHighways(bool value) = 0;
  virtual bool AvoidStateHighways() const = 0;
  virtual void AvoidStateHighways(bool value) = 0;
  virtual bool AvoidResidentialRoads() const = 0;
  virtual void AvoidResidentialRoads(bool value) = 0;
  virtual bool AvoidClimbingPaths() const = 0;
  virtual void AvoidClimbingPaths(bool value) = 0;
  virtual bool AvoidCableCars() const = 0;
  virtual void AvoidCableCars(bool value) = 0;
  virtual bool AvoidRoundabouts() const = 0;
  virtual void AvoidRoundabouts(bool value) = 0;
  virtual bool AvoidNarrowRoads() const = 0;
  virtual void AvoidNarrowRoads(bool value) = 0;
  // Legs are computed by the automatic router (false: straight legs).
  virtual bool UseAutoroute() const = 0;
  virtual void UseAutoroute(bool value) = 0;
  virtual CalcType_t CalcType() const = 0;
  virtual void CalcType(CalcType_t value) = 0;
  virtual double CustomSpeed(CustomSpeedCat_t category) const = 0;
  virtual void CustomSpeed(CustomSpeedCat_t category, double const& value) = 0;
  virtual VehicleType_t VehicleType() const = 0;
  virtual void VehicleType(VehicleType_t value) = 0;
  virtual ElevationType_t ElevationType() const = 0;
  virtual void ElevationType(ElevationType_t value) = 0;
  virtual double Height() const = 0;
  virtual void Height(double const& value) = 0;
  virtual double Length() const = 0;
  virtual void Length(double const& value) = 0;
  virtual double Width() const = 0;
  virtual void Width(double const& value) = 0;
  virtual double Weight() const = 0;
  virtual void Weight(double const& value) = 0;
  virtual double WeightPerAxle() const = 0;
  virtual void WeightPerAxle(double const& value) = 0;
  virtual unsigned char NumberOfTrailers() const = 0;
  virtual void NumberOfTrailers(unsigned char const& value) = 0;
  virtual HazmatType_t HazmatType() const = 0;
  virtual void HazmatType(HazmatType_t const& value) = 0;
  virtual TruckType_t TruckType() const = 0;
  virtual void TruckType(TruckType_t const& value) = 0;
  // Areas the router keeps out of the route.
  virtual std::vector<geo::Box_t> AvoidAreaBoundingBoxes() const = 0;

 protected:
  RoutePreferencesIntf_t() = default;
  RoutePreferencesIntf_t(RoutePreferencesIntf_t const&) = default;
  RoutePreferencesIntf_t& operator=(RoutePreferencesIntf_t const&) = default;
};

class RoutePreferences_t : public RoutePreferencesIntf_t {
 public:
  // Every flag false, every code and number 0.
  RoutePreferences_t() = default;
  // The fifteen flags in the order of the getters (toll roads to UseAutoroute), then
  // the calculation, the vehicle, the five custom speeds, the elevation mode, height,
  // length, width, weight, weight per axle, trailers, hazmat type and truck type.
  RoutePreferences_t(bool avoidTollRoads, bool avoidUnpavedRoads, bool avoidUTurns, bool avoidCarpoolLanes,
                     bool avoidFerries, bool avoidSeasonalClosures, bool avoidInterstates, bool avoidMajorHighways,
                     bool avoidStateHighways, bool avoidResidentialRoads, bool avoidClimbingPaths,
                     bool avoidCableCars, bool avoidRoundabouts, bool avoidNarrowRoads, bool useAutoroute,
                     CalcType_t calcType, VehicleType_t vehicleType, double customSpeed0, double customSpeed1,
                     double customSpeed2, double customSpeed3, double customSpeed4, ElevationType_t elevationType,
                     double height, double length, double width, double weight, double weightPerAxle,
                     unsigned char numberOfTrailers, HazmatType_t hazmatType, TruckType_t truckType);
  // Every value of `other`, read through its getters.
  explicit RoutePreferences_t(RoutePreferencesIntf_t const& other);
  RoutePreferences_t(RoutePreferences_t const&) = default;
  RoutePreferences_t& operator=(RoutePreferences_t const&) = default;

  bool AvoidTollRoads() const override { return mAvoidTollRoads; }
  void AvoidTollRoads(bool value) override { mAvoidTollRoads = value; }
  bool AvoidUnpavedRoads() const override { return mAvoidUnpavedRoads; }
  void AvoidUnpavedRoads(bool value) override { mAvoidUnpavedRoads = value; }
  bool AvoidUTurns() const override { return mAvoidUTurns; }
  void AvoidUTurns(bool value) override { mAvoidUTurns = value; }
  bool AvoidCarpoolLanes() const override { return mAvoidCarpoolLanes; }
  void AvoidCarpoolLanes(bool value) override { mAvoidCarpoolLanes = value; }
  bool AvoidFerries() const override { return mAvoidFerries; }
  void AvoidFerries(bool value) override { mAvoidFerries = value; }
  bool AvoidSeasonalClosures() const override { return mAvoidSeasonalClosures; }
  void AvoidSeasonalClosures(bool value) override { mAvoidSeasonalClosures = value; }
  bool AvoidInterstates() const override { return mAvoidInterstates; }
  void AvoidInterstates(bool value) override { mAvoidInterstates = value; }
  bool AvoidMajorHighways() const override { return mAvoidMajorHighways; }
  void AvoidMajorHighways(bool value) override { mAvoidMajorHighways = value; }
  bool AvoidStateHighways() const override { return mAvoidStateHighways; }
  void AvoidStateHighways(bool value) override { mAvoidStateHighways = value; }
  bool AvoidResidentialRoads() const override { return mAvoidResidentialRoads; }
  void AvoidResidentialRoads(bool value) override { mAvoidResidentialRoads = value; }
  bool AvoidClimbingPaths() const override { return mAvoidClimbingPaths; }
  void AvoidClimbingPaths(bool value) override { mAvoidClimbingPaths = value; }
  bool AvoidCableCars() const override { return mAvoidCableCars; }
  void AvoidCableCars(bool value) override { mAvoidCableCars = value; }
  bool AvoidRoundabouts() const override { return mAvoidRoundabouts; }
  void AvoidRoundabouts(bool value) override { mAvoidRoundabouts = value; }
  bool AvoidNarrowRoads() const override { return mAvoidNarrowRoads; }
  void AvoidNarrowRoads(bool value) override { mAvoidNarrowRoads = value; }
  bool UseAutoroute() const override { return mUseAutoroute; }
  void UseAutoroute(bool value) override { mUseAutoroute = value; }
  CalcType_t CalcType() const override { return mCalcType; }
  void CalcType(CalcType_t value) override { mCalcType = value; }
  // A category outside 0 to 4 is a broken precondition (base::except::Assert_t).
  double CustomSpeed(CustomSpeedCat_t category) const override;
  void CustomSpeed(CustomSpeedCat_t category, double const& value) override;
  VehicleType_t VehicleType() const override { return mVehicleType; }
  void VehicleType(VehicleType_t value) override { mVehicleType = value; }
  ElevationType_t ElevationType() const override { return mElevationType; }
  void ElevationType(ElevationType_t value) override { mElevationType = value; }
  double Height() const override { return mHeight; }
  void Height(double const& value) override { mHeight = value; }
  double Length() const override { return mLength; }
  void Length(double const& value) override { mLength = value; }
  double Width() const override { return mWidth; }
  void Width(double const& value) override { mWidth = value; }
  double Weight() const override { return mWeight; }
  void Weight(double const& value) override { mWeight = value; }
  double WeightPerAxle() const override { return mWeightPerAxle; }
  void WeightPerAxle(double const& value) override { mWeightPerAxle = value; }
  unsigned char NumberOfTrailers() const override { return mNumberOfTrailers; }
  void NumberOfTrailers(unsigned char const& value) override { mNumberOfTrailers = value; }
  HazmatType_t HazmatType() const override { return mHazmatType; }
  void HazmatType(HazmatType_t const& value) override { mHazmatType = value; }
  TruckType_t TruckType() const override { return mTruckType; }
  void TruckType(TruckType_t const& value) override { mTruckType = value; }
  // These values keep no areas: always empty.
  std::vector<geo::Box_t> AvoidAreaBoundingBoxes() const override { return {}; }

  // Every value equal, except the custom speeds: each of this object's may exceed the
  // other's by less than 1.3 (a lower speed here always passes). Avoid areas do not count.
  virtual bool Equals(RoutePreferencesIntf_t const& other) const;
  // Sets the five road-kind flags (interstates, major highways, state highways,
  // residential, unpaved) from an old road preference; the other flags stay.
  virtual void MigrateAvoidsFromRoadPrefs(RoadPref_t value);
  // The old road preference of the five road-kind flags (0 for any mixed combination).
  RoadPref_t RoadPrefsFromAvoids() const;

  // The value changes only when the whole record was read; a calculation or elevation
  // code outside its range fails the stream. A document below data version 109 throws
  // doc::InvalidVersionException_t: route preferences are not stored there.
  void Read(doc::Input_t& in);
  // Writing below data version 109 is a broken precondition.
  void Write(doc::Output_t& out) const;

 private:
  bool mAvoidTollRoads = false;
  bool mAvoidUnpavedRoads = false;
  bool mAvoidUTurns = false;
  bool mAvoidCarpoolLanes = false;
  bool mAvoidFerries = false;
  bool mAvoidSeasonalClosures = false;
  bool mAvoidInterstates = false;
  bool mAvoidMajorHighways = false;
  bool mAvoidStateHighways = false;
  bool mAvoidResidentialRoads = false;
  bool mAvoidClimbingPaths = false;
  bool mAvoidCableCars = false;
  bool mAvoidRoundabouts = false;
  bool mAvoidNarrowRoads = false;
  bool mUseAutoroute = false;
  CalcType_t mCalcType = FasterTime;
  VehicleType_t mVehicleType{};
  double mCustomSpeeds[gcCustomSpeedCategories] = {0, 0, 0, 0, 0};
  ElevationType_t mElevationType = Standard;
  double mHeight = 0;
  double mLength = 0;
  double mWidth = 0;
  double mWeight = 0;
  double mWeightPerAxle = 0;
  unsigned char mNumberOfTrailers = 0;
  HazmatType_t mHazmatType{};
  TruckType_t mTruckType{};
};

}  // namespace gdb
