// The route preferences every activity starts with: one small class per vehicle over the
// in-memory preference set, one shared instance of each handed out by activity, and the
// default custom road speeds.
#pragma once

#include "GDB_ProfileManagerIntf.h"
#include "GDB_RoutePreferences.h"

namespace pro {

// Each class only fixes the values of its vehicle (see the .cpp's table); none adds
// members or operations of its own.
class AutomotiveRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  AutomotiveRoutePreferences_t();
  ~AutomotiveRoutePreferences_t() override;
};
class MotorcycleRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  MotorcycleRoutePreferences_t();
  ~MotorcycleRoutePreferences_t() override;
};
class BicycleRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  BicycleRoutePreferences_t();
  ~BicycleRoutePreferences_t() override;
};
class TourBicycleRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  TourBicycleRoutePreferences_t();
  ~TourBicycleRoutePreferences_t() override;
};
class MountainBikeRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  MountainBikeRoutePreferences_t();
  ~MountainBikeRoutePreferences_t() override;
};
class PedestrianRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  PedestrianRoutePreferences_t();
  ~PedestrianRoutePreferences_t() override;
};
class HikingRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  HikingRoutePreferences_t();
  ~HikingRoutePreferences_t() override;
};
class MountaineeringRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  MountaineeringRoutePreferences_t();
  ~MountaineeringRoutePreferences_t() override;
};
class AtvRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  AtvRoutePreferences_t();
  ~AtvRoutePreferences_t() override;
};
class DirtBikeRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  DirtBikeRoutePreferences_t();
  ~DirtBikeRoutePreferences_t() override;
};
class TruckingRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  TruckingRoutePreferences_t();
  ~TruckingRoutePreferences_t() override;
};
class RVRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  RVRoutePreferences_t();
  ~RVRoutePreferences_t() override;
};
class OffRoadRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  OffRoadRoutePreferences_t();
  ~OffRoadRoutePreferences_t() override;
};
// Straight-line routing: every avoidance clear, automatic routing off.
class DirectRoutePreferences_t : public gdb::RoutePreferences_t {
 public:
  DirectRoutePreferences_t();
  ~DirectRoutePreferences_t() override;
};

// The shared default set of an activity, made on first request (safe when threads ask at
// once) and kept until the process ends. Unknown (0), Automotive (1) and any value
// outside 0 to 14 give the Automotive set. Callers only read it.
gdb::RoutePreferencesIntf_t const& DefaultRoutePreferences(ProfileVehicleType_t type);

// The default custom speed of a road-speed category 0 to 4 in tenths of a metre per
// second (25, 35, 45, 58 and 67 mph); another category is a broken precondition.
double DefaultProfileSpeed(gdb::RoutePreferencesIntf_t::CustomSpeedCat_t category);

}  // namespace pro
