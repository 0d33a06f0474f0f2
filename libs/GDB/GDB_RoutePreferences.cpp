#include "GDB_RoutePreferences.h"

#include <algorithm>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_String.h"
#include "GDB_Versioned.h"
#include "GEO_BoxWithAlt.h"
#include "GEO_PolylineWithAlt.h"
#include "GEO_PositionWithAlt.h"

namespace gdb {

namespace gdb_route_preferences {

// Route preferences are stored from this data version on.
constexpr unsigned short kFirstVersion = 109;
// The old combined road preference is stored up to this version; the individual
// road-kind flags and the elevation mode from the next one on.
constexpr unsigned short kLastRoadPrefVersion = 149;
constexpr unsigned short kFirstAvoidFlagsVersion = 150;
// Four legacy values (always zero) follow the legacy lists from this version on.
constexpr unsigned short kFirstLegacyValuesVersion = 112;
// The truck dimensions and codes from this version on.
constexpr unsigned short kFirstTruckVersion = 177;

// A custom speed may exceed the other side's by less than this and still compare equal.
constexpr double kSpeedTolerance = 1.3;

using RoadPref_t = RoutePreferencesIntf_t::RoadPref_t;

// The five road-kind flags that the old road preference stood for.
struct RoadKinds_t {
  bool interstates;
  bool majorHighways;
  bool stateHighways;
  bool residential;
  bool unpaved;
  bool operator==(RoadKinds_t const&) const = default;
};

struct RoadPrefRow_t {
  int32_t value;
  RoadKinds_t kinds;
};

// Road preference 0 stands for no road kind avoided; every other value for one of these.
constexpr RoadPrefRow_t kRoadPrefs[] = {
    {-2, {true, true, true, false, false}},
    {-1, {true, false, false, false, false}},
    {1, {false, false, false, false, true}},
    {2, {false, false, false, true, true}},
};

// Reads and drops one entry of the legacy list of avoided areas.
void SkipLegacyArea(doc::Input_t& in) {
  String_t name;
  name.Read(in);
  geo::BoxWithAlt_t box;
  in >> box;
}

// Reads and drops one entry of the legacy list of avoided roads.
void SkipLegacyRoad(doc::Input_t& in) {
  bin::istream& s = in.Stream();
  String_t name;
  name.Read(in);
  uint32_t id = 0;
  s >> id;
  geo::PositionWithAlt_t from;
  geo::PositionWithAlt_t to;
  in >> from >> to;
  geo::PolylineWithAlt_t line;
  in >> line;
  uint32_t groups = 0;
  s >> groups;
  for (uint32_t i = 0; i < groups && s.good(); ++i) {
    uint32_t values[4];
    s >> values[0] >> values[1] >> values[2] >> values[3];
  }
}

// Reads a u32 count and skips that many entries, stopping at the first failure. Each
// entry takes at least one byte, so a false count ends with the data.
template <class Skip_t>
void SkipLegacyList(doc::Input_t& in, Skip_t skip) {
  bin::istream& s = in.Stream();
  uint32_t count = 0;
  s >> count;
  for (uint32_t i = 0; i < count && s.good(); ++i) skip(in);
}

}  // namespace gdb_route_preferences

RoutePreferences_t::RoutePreferences_t(bool avoidTollRoads, bool avoidUnpavedRoads, bool avoidUTurns,
                                       bool avoidCarpoolLanes, bool avoidFerries, bool avoidSeasonalClosures,
                                       bool avoidInterstates, bool avoidMajorHighways, bool avoidStateHighways,
                                       bool avoidResidentialRoads, bool avoidClimbingPaths, bool avoidCableCars,
                                       bool avoidRoundabouts, bool avoidNarrowRoads, bool useAutoroute,
                                       CalcType_t calcType, VehicleType_t vehicleType, double customSpeed0,
                                       double customSpeed1, double customSpeed2, double customSpeed3,
                                       double customSpeed4, ElevationType_t elevationType, double height,
                                       double length, double width, double weight, double weightPerAxle,
                                       unsigned char numberOfTrailers, HazmatType_t hazmatType,
                                       TruckType_t truckType)
    : mAvoidTollRoads(avoidTollRoads),
      mAvoidUnpavedRoads(avoidUnpavedRoads),
      mAvoidUTurns(avoidUTurns),
      mAvoidCarpoolLanes(avoidCarpoolLanes),
      mAvoidFerries(avoidFerries),
      mAvoidSeasonalClosures(avoidSeasonalClosures),
      mAvoidInterstates(avoidInterstates),
      mAvoidMajorHighways(avoidMajorHighways),
      mAvoidStateHighways(avoidStateHighways),
      mAvoidResidentialRoads(avoidResidentialRoads),
      mAvoidClimbingPaths(avoidClimbingPaths),
      mAvoidCableCars(avoidCableCars),
      mAvoidRoundabouts(avoidRoundabouts),
      mAvoidNarrowRoads(avoidNarrowRoads),
      mUseAutoroute(useAutoroute),
      mCalcType(calcType),
      mVehicleType(vehicleType),
      mCustomSpeeds{customSpeed0, customSpeed1, customSpeed2, customSpeed3, customSpeed4},
      mElevationType(elevationType),
      mHeight(height),
      mLength(length),
      mWidth(width),
      mWeight(weight),
      mWeightPerAxle(weightPerAxle),
      mNumberOfTrailers(numberOfTrailers),
      mHazmatType(hazmatType),
      mTruckType(truckType) {}

RoutePreferences_t::RoutePreferences_t(RoutePreferencesIntf_t const& other) {
  // Through the getters, in their declared order.
  mAvoidTollRoads = other.AvoidTollRoads();
  mAvoidUnpavedRoads = other.AvoidUnpavedRoads();
  mAvoidUTurns = other.AvoidUTurns();
  mAvoidCarpoolLanes = other.AvoidCarpoolLanes();
  mAvoidFerries = other.AvoidFerries();
  mAvoidSeasonalClosures = other.AvoidSeasonalClosures();
  mAvoidInterstates = other.AvoidInterstates();
  mAvoidMajorHighways = other.AvoidMajorHighways();
  mAvoidStateHighways = other.AvoidStateHighways();
  mAvoidResidentialRoads = other.AvoidResidentialRoads();
  mAvoidClimbingPaths = other.AvoidClimbingPaths();
  mAvoidCableCars = other.AvoidCableCars();
  mAvoidRoundabouts = other.AvoidRoundabouts();
  mAvoidNarrowRoads = other.AvoidNarrowRoads();
  mUseAutoroute = other.UseAutoroute();
  mCalcType = other.CalcType();
  for (int i = 0; i < gcCustomSpeedCategories; ++i) mCustomSpeeds[i] = other.CustomSpeed(CustomSpeedCat_t(i));
  mVehicleType = other.VehicleType();
  mElevationType = other.ElevationType();
  mHeight = other.Height();
  mLength = other.Length();
  mWidth = other.Width();
  mWeight = other.Weight();
  mWeightPerAxle = other.WeightPerAxle();
  mNumberOfTrailers = other.NumberOfTrailers();
  mHazmatType = other.HazmatType();
  mTruckType = other.TruckType();
}

double RoutePreferences_t::CustomSpeed(CustomSpeedCat_t category) const {
  BASE_ASSERT(category >= 0 && category < gcCustomSpeedCategories);
  return mCustomSpeeds[category];
}

void RoutePreferences_t::CustomSpeed(CustomSpeedCat_t category, double const& value) {
  BASE_ASSERT(category >= 0 && category < gcCustomSpeedCategories);
  mCustomSpeeds[category] = value;
}

bool RoutePreferences_t::Equals(RoutePreferencesIntf_t const& o) const {
  using namespace gdb_route_preferences;
  if (mAvoidTollRoads != o.AvoidTollRoads() || mAvoidUnpavedRoads != o.AvoidUnpavedRoads() ||
      mAvoidUTurns != o.AvoidUTurns() || mAvoidCarpoolLanes != o.AvoidCarpoolLanes() ||
      mAvoidFerries != o.AvoidFerries() || mAvoidSeasonalClosures != o.AvoidSeasonalClosures() ||
      mAvoidInterstates != o.AvoidInterstates() || mAvoidMajorHighways != o.AvoidMajorHighways() ||
      mAvoidStateHighways != o.AvoidStateHighways() || mAvoidResidentialRoads != o.AvoidResidentialRoads() ||
      mAvoidClimbingPaths != o.AvoidClimbingPaths() || mAvoidCableCars != o.AvoidCableCars() ||
      mAvoidRoundabouts != o.AvoidRoundabouts() || mAvoidNarrowRoads != o.AvoidNarrowRoads() ||
      mUseAutoroute != o.UseAutoroute() || mCalcType != o.CalcType() || mVehicleType != o.VehicleType()) {
    return false;
  }
  // The signed difference: a lower speed on this side always passes.
  for (int i = 0; i < gcCustomSpeedCategories; ++i) {
    if (!(mCustomSpeeds[i] - o.CustomSpeed(CustomSpeedCat_t(i)) < kSpeedTolerance)) return false;
  }
  return mElevationType == o.ElevationType() && mHeight == o.Height() && mLength == o.Length() &&
         mWidth == o.Width() && mWeight == o.Weight() && mWeightPerAxle == o.WeightPerAxle() &&
         mNumberOfTrailers == o.NumberOfTrailers() && mHazmatType == o.HazmatType() && mTruckType == o.TruckType();
}

void RoutePreferences_t::MigrateAvoidsFromRoadPrefs(RoadPref_t value) {
  using namespace gdb_route_preferences;
  RoadKinds_t kinds{false, false, false, false, false};
  for (RoadPrefRow_t const& row : kRoadPrefs) {
    if (row.value == value) kinds = row.kinds;
  }
  mAvoidInterstates = kinds.interstates;
  mAvoidMajorHighways = kinds.majorHighways;
  mAvoidStateHighways = kinds.stateHighways;
  mAvoidResidentialRoads = kinds.residential;
  mAvoidUnpavedRoads = kinds.unpaved;
}

RoutePreferencesIntf_t::RoadPref_t RoutePreferences_t::RoadPrefsFromAvoids() const {
  using namespace gdb_route_preferences;
  const RoadKinds_t kinds{mAvoidInterstates, mAvoidMajorHighways, mAvoidStateHighways, mAvoidResidentialRoads,
                          mAvoidUnpavedRoads};
  for (RoadPrefRow_t const& row : kRoadPrefs) {
    if (row.kinds == kinds) return RoadPref_t(row.value);
  }
  return RoadPref_t(0);
}

void RoutePreferences_t::Read(doc::Input_t& in) {
  using namespace gdb_route_preferences;
  const unsigned short version = DataVersion(in);
  if (version < kFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, version, kFirstVersion,
               L"Route preferences are stored from data version 1.09 on.");
  }
  bin::istream& s = in.Stream();
  RoutePreferences_t fresh;
  s >> fresh.mAvoidTollRoads >> fresh.mAvoidUnpavedRoads >> fresh.mAvoidUTurns >> fresh.mAvoidCarpoolLanes >>
      fresh.mAvoidFerries >> fresh.mAvoidSeasonalClosures >> fresh.mUseAutoroute;
  int32_t calcType = 0;
  uint8_t vehicleType = 0;
  s >> calcType >> vehicleType;
  fresh.mCalcType = CalcType_t(calcType);
  fresh.mVehicleType = VehicleType_t(vehicleType);
  int32_t roadPref = 0;
  if (version <= kLastRoadPrefVersion) {
    s >> roadPref;
    roadPref = std::clamp(roadPref, int32_t{-2}, int32_t{2});
  }
  for (double& speed : fresh.mCustomSpeeds) s >> speed;
  SkipLegacyList(in, SkipLegacyArea);
  SkipLegacyList(in, SkipLegacyRoad);
  if (version >= kFirstLegacyValuesVersion) {
    int32_t first = 0;
    double second = 0;
    int32_t third = 0;
    uint32_t fourth = 0;
    s >> first >> second >> third >> fourth;
  }
  uint8_t elevationType = 0;
  if (version >= kFirstAvoidFlagsVersion) {
    s >> fresh.mAvoidInterstates >> fresh.mAvoidMajorHighways >> fresh.mAvoidStateHighways >>
        fresh.mAvoidResidentialRoads >> fresh.mAvoidClimbingPaths >> fresh.mAvoidCableCars >>
        fresh.mAvoidRoundabouts >> fresh.mAvoidNarrowRoads >> elevationType;
    fresh.mElevationType = ElevationType_t(elevationType);
  } else {
    fresh.MigrateAvoidsFromRoadPrefs(RoadPref_t(roadPref));
  }
  if (version >= kFirstTruckVersion) {
    s >> fresh.mHeight >> fresh.mLength >> fresh.mWidth >> fresh.mWeight >> fresh.mWeightPerAxle;
    uint8_t hazmatType = 0;
    uint8_t truckType = 0;
    s >> fresh.mNumberOfTrailers >> hazmatType >> truckType;
    fresh.mHazmatType = HazmatType_t(hazmatType);
    fresh.mTruckType = TruckType_t(truckType);
  }
  // Codes the calculation and the route file writers could not name.
  if (calcType < FasterTime || calcType > CurvyRoads || elevationType > MinimizeAscent) {
    s.setstate(bin::ios::errorbit);
  }
  CommitIfGood(in, *this, std::move(fresh));
}

void RoutePreferences_t::Write(doc::Output_t& out) const {
  using namespace gdb_route_preferences;
  const unsigned short version = DataVersion(out);
  BASE_ASSERT(version >= kFirstVersion);
  bin::ostream& s = out.Stream();
  s << mAvoidTollRoads << mAvoidUnpavedRoads << mAvoidUTurns << mAvoidCarpoolLanes << mAvoidFerries
    << mAvoidSeasonalClosures << mUseAutoroute << static_cast<int32_t>(mCalcType)
    << static_cast<uint8_t>(mVehicleType);
  if (version <= kLastRoadPrefVersion) s << static_cast<int32_t>(RoadPrefsFromAvoids());
  for (double speed : mCustomSpeeds) s << speed;
  s << uint32_t{0} << uint32_t{0};
  if (version >= kFirstLegacyValuesVersion) s << int32_t{0} << 0.0 << int32_t{0} << uint32_t{0};
  if (version >= kFirstAvoidFlagsVersion) {
    s << mAvoidInterstates << mAvoidMajorHighways << mAvoidStateHighways << mAvoidResidentialRoads
      << mAvoidClimbingPaths << mAvoidCableCars << mAvoidRoundabouts << mAvoidNarrowRoads
      << static_cast<uint8_t>(mElevationType);
  }
  if (version >= kFirstTruckVersion) {
    s << mHeight << mLength << mWidth << mWeight << mWeightPerAxle << mNumberOfTrailers
      << static_cast<uint8_t>(mHazmatType) << static_cast<uint8_t>(mTruckType);
  }
}

}  // namespace gdb
