#include "PRO_RoutePreferenceDefaults.h"

#include "BASE_Exception.h"

namespace pro {

namespace pro_route_preference_defaults {

using Intf_t = gdb::RoutePreferencesIntf_t;

// The values that differ between the vehicles, in the order of the set's constructor.
struct Row_t {
  bool tollRoads, unpavedRoads, uTurns, carpoolLanes, ferries, seasonalClosures, interstates, majorHighways,
      stateHighways, residentialRoads, climbingPaths, cableCars, roundabouts, narrowRoads, useAutoroute;
  int calcType;
  int vehicleType;
};

//                                   toll unpv uturn carp ferry seas inter major state resid climb cable round narrow auto calc vehicle
constexpr Row_t kAutomotive{          0,   1,   1,    1,   1,    1,   0,    0,    0,    0,    1,    1,    0,    1,     1,   0,   0};
constexpr Row_t kMotorcycle{          0,   1,   1,    1,   1,    1,   1,    1,    0,    0,    1,    1,    0,    1,     1,   0,   10};
constexpr Row_t kBicycle{             0,   1,   0,    1,   1,    1,   1,    1,    0,    0,    1,    1,    0,    1,     1,   0,   5};
constexpr Row_t kTourBicycle{         0,   0,   0,    1,   1,    1,   1,    1,    0,    0,    1,    1,    0,    1,     1,   0,   13};
constexpr Row_t kMountainBike{        0,   0,   0,    1,   1,    1,   1,    1,    0,    0,    1,    1,    0,    0,     1,   0,   14};
constexpr Row_t kPedestrian{          0,   0,   0,    1,   1,    0,   1,    0,    0,    0,    1,    1,    0,    0,     1,   1,   4};
constexpr Row_t kHiking{              0,   0,   0,    1,   1,    0,   1,    1,    0,    0,    1,    1,    0,    0,     1,   1,   11};
constexpr Row_t kMountaineering{      0,   0,   0,    1,   1,    0,   1,    1,    0,    0,    0,    1,    0,    0,     1,   1,   12};
constexpr Row_t kAtv{                 0,   0,   1,    1,   1,    1,   1,    1,    0,    0,    1,    1,    0,    1,     1,   0,   15};
constexpr Row_t kDirtBike{            0,   0,   1,    1,   1,    1,   1,    0,    0,    0,    1,    1,    0,    1,     1,   0,   16};
constexpr Row_t kTrucking{            0,   1,   1,    1,   1,    1,   0,    0,    0,    0,    1,    1,    0,    1,     1,   0,   6};
constexpr Row_t kRV{                  0,   1,   1,    1,   1,    1,   0,    0,    0,    0,    1,    1,    0,    1,     1,   0,   17};
constexpr Row_t kOffRoad{             0,   0,   1,    1,   1,    1,   1,    1,    0,    0,    1,    1,    0,    1,     1,   0,   18};
constexpr Row_t kDirect{              0,   0,   0,    0,   0,    0,   0,    0,    0,    0,    0,    0,    0,    0,     0,   0,   0};

// The whole set of a row: the default speeds, no elevation mode, no truck dimensions.
gdb::RoutePreferences_t Set(Row_t const& r) {
  auto speed = [](int category) { return DefaultProfileSpeed(Intf_t::CustomSpeedCat_t(category)); };
  return gdb::RoutePreferences_t(r.tollRoads, r.unpavedRoads, r.uTurns, r.carpoolLanes, r.ferries, r.seasonalClosures,
                                 r.interstates, r.majorHighways, r.stateHighways, r.residentialRoads, r.climbingPaths,
                                 r.cableCars, r.roundabouts, r.narrowRoads, r.useAutoroute,
                                 Intf_t::CalcType_t(r.calcType), Intf_t::VehicleType_t(r.vehicleType), speed(0),
                                 speed(1), speed(2), speed(3), speed(4), Intf_t::Standard, 0.0, 0.0, 0.0, 0.0, 0.0, 0,
                                 Intf_t::HazmatType_t(0), Intf_t::TruckType_t(0));
}

// Whole miles per hour times 4.4704, as the routing engine counts speeds.
constexpr double kSpeeds[] = {111.76, 156.464, 201.168, 259.2832, 299.5168};

}  // namespace pro_route_preference_defaults

#define PRO_DEFAULT_PREFERENCES(Class, row)                                                     \
  Class::Class() : gdb::RoutePreferences_t(pro_route_preference_defaults::Set(pro_route_preference_defaults::row)) {} \
  Class::~Class() = default;

PRO_DEFAULT_PREFERENCES(AutomotiveRoutePreferences_t, kAutomotive)
PRO_DEFAULT_PREFERENCES(MotorcycleRoutePreferences_t, kMotorcycle)
PRO_DEFAULT_PREFERENCES(BicycleRoutePreferences_t, kBicycle)
PRO_DEFAULT_PREFERENCES(TourBicycleRoutePreferences_t, kTourBicycle)
PRO_DEFAULT_PREFERENCES(MountainBikeRoutePreferences_t, kMountainBike)
PRO_DEFAULT_PREFERENCES(PedestrianRoutePreferences_t, kPedestrian)
PRO_DEFAULT_PREFERENCES(HikingRoutePreferences_t, kHiking)
PRO_DEFAULT_PREFERENCES(MountaineeringRoutePreferences_t, kMountaineering)
PRO_DEFAULT_PREFERENCES(AtvRoutePreferences_t, kAtv)
PRO_DEFAULT_PREFERENCES(DirtBikeRoutePreferences_t, kDirtBike)
PRO_DEFAULT_PREFERENCES(TruckingRoutePreferences_t, kTrucking)
PRO_DEFAULT_PREFERENCES(RVRoutePreferences_t, kRV)
PRO_DEFAULT_PREFERENCES(OffRoadRoutePreferences_t, kOffRoad)
PRO_DEFAULT_PREFERENCES(DirectRoutePreferences_t, kDirect)

#undef PRO_DEFAULT_PREFERENCES

gdb::RoutePreferencesIntf_t const& DefaultRoutePreferences(ProfileVehicleType_t type) {
  // Each set is made on its first request; function-local statics are initialised once
  // even when threads ask at the same time.
  switch (type) {
    case Motorcycling: { static MotorcycleRoutePreferences_t const s; return s; }
    case Walking: { static PedestrianRoutePreferences_t const s; return s; }
    case Bicycling: { static BicycleRoutePreferences_t const s; return s; }
    case Trucking: { static TruckingRoutePreferences_t const s; return s; }
    case Direct: { static DirectRoutePreferences_t const s; return s; }
    case Hiking: { static HikingRoutePreferences_t const s; return s; }
    case Mountaineering: { static MountaineeringRoutePreferences_t const s; return s; }
    case TourCycling: { static TourBicycleRoutePreferences_t const s; return s; }
    case MountainBiking: { static MountainBikeRoutePreferences_t const s; return s; }
    case ATV: { static AtvRoutePreferences_t const s; return s; }
    case DirtBiking: { static DirtBikeRoutePreferences_t const s; return s; }
    case RV: { static RVRoutePreferences_t const s; return s; }
    case OffRoading: { static OffRoadRoutePreferences_t const s; return s; }
    default: { static AutomotiveRoutePreferences_t const s; return s; }
  }
}

double DefaultProfileSpeed(gdb::RoutePreferencesIntf_t::CustomSpeedCat_t category) {
  BASE_ASSERT(category >= 0 && category < gdb::RoutePreferencesIntf_t::gcCustomSpeedCategories);
  return pro_route_preference_defaults::kSpeeds[category];
}

}  // namespace pro
