// The engine configuration made from route preferences: vehicles and their branch, truck
// dimensions, calculation modes, avoidances in the road and the activity branch, avoid boxes.
#include <gtest/gtest.h>

#include "ART_RouteConfig.h"
#include "GDB_RoutePreferences.h"
#include "MDB_Coordinates.h"

namespace art::routeconfigtest {

using Prefs = gdb::RoutePreferences_t;
using Vehicle = gdb::RoutePreferencesIntf_t::VehicleType_t;

// The casts let the case tables pass plain numbers, including ones such as -3 that name no
// vehicle.
Prefs Of(int vehicle, int calc = 0) {
  Prefs p;
  p.VehicleType(Vehicle(vehicle));
  p.CalcType(gdb::RoutePreferencesIntf_t::CalcType_t(calc));
  return p;
}

// The configuration keeps a pointer to the box vector's data, not a copy, so a vector passed in
// must outlive it. That is why the empty one is static and not a local. Format 0 selects the old
// form of the road classes, 1 the new one.
glo::AutoPtr<RouteConfig_t> Make(Prefs const& p, uint32_t format = 0) {
  static std::vector<MDB_bbox_type> const none;
  return RouteConfigForDataFormat(p, format, none);
}

// Several types share a kind and differ only in the sub-kind: 4, 11 and 12 all give kind 4, with
// sub-kinds 0, 1 and 2. Type 18 gives kind 11 yet keeps sub-kind 255, and the numbers 19 and -3
// fall back to kind 0.
TEST(ArtRouteConfig, VehicleTypesGiveClassOrActivity) {
  struct Case {
    int type;
    uint8_t kind;
    uint8_t subKind;  // 255: the road branch keeps the default
  } const cases[] = {{0, 0, 255},  {1, 1, 255},  {3, 3, 255},  {4, 4, 0},  {5, 5, 0},   {6, 6, 255},
                     {9, 9, 255},  {10, 10, 255}, {11, 4, 1},  {12, 4, 2}, {13, 5, 1},  {14, 5, 2},
                     {15, 11, 0}, {16, 11, 1},  {17, 6, 255}, {18, 11, 255}, {19, 0, 255}, {-3, 0, 255}};
  for (Case const& c : cases) {
    auto cfg = Make(Of(c.type));
    EXPECT_EQ(cfg->vehicle_kind, c.kind) << c.type;
    EXPECT_EQ(cfg->vehicle_subkind, c.subKind) << c.type;
    // The elevation mode shows which branch ran: 1 where the sub-kind stayed at 255, 2 where an
    // activity set it.
    EXPECT_EQ(cfg->elevation_mode, c.subKind == 255 ? 1 : 2) << c.type;
  }
}

TEST(ArtRouteConfig, TruckDimensions) {
  Prefs empty = Of(6);
  // A truck type alone does not turn the restrictions on; at least one dimension has to be set.
  EXPECT_EQ(Make(empty)->is_truck, 0);

  Prefs weightOnly = Of(17);
  weightOnly.Weight(12345.0);
  auto w = Make(weightOnly);
  EXPECT_EQ(w->is_truck, 1);
  EXPECT_EQ(w->height_cm, 1);  // never 0 once restrictions are on
  // 12345 / 100 is 123.45, and the fraction is cut off.
  EXPECT_EQ(w->weight_100kg, 123);
  EXPECT_EQ(w->length_cm, 0);

  Prefs full = Of(6);
  full.Height(4.119);
  full.Length(16.5);
  full.Width(2.55);
  full.WeightPerAxle(999.0);
  full.NumberOfTrailers(2);
  full.HazmatType(gdb::RoutePreferencesIntf_t::HazmatType_t(9));
  auto f = Make(full);
  // 4.119 m is 411.9 cm, cut to 411 and not rounded to 412.
  EXPECT_EQ(f->height_cm, 411);
  EXPECT_EQ(f->length_cm, 1650);
  EXPECT_EQ(f->width_cm, 254);  // 2.55 × 100 truncates below 255
  EXPECT_EQ(f->axle_weight_100kg, 9);
  EXPECT_EQ(f->trailers, 2);
  // The hazmat value is stored plus one, so 9 gives 10 and 1 gives 2, while 10 is out of range and
  // gives 0.
  EXPECT_EQ(f->hazmat, 10);
  full.HazmatType(gdb::RoutePreferencesIntf_t::HazmatType_t(1));
  EXPECT_EQ(Make(full)->hazmat, 2);
  full.HazmatType(gdb::RoutePreferencesIntf_t::HazmatType_t(10));
  EXPECT_EQ(Make(full)->hazmat, 0);

  // Truck values on a car profile are not applied.
  Prefs car = Of(0);
  car.Weight(9000.0);
  EXPECT_EQ(Make(car)->is_truck, 0);
}

// Calculation type 7 is unknown and behaves like 0. Vehicles 4 and 11, both kind 4, get cost model
// 0 even with calculation type 0, whereas vehicle 5 follows the calculation type as a car does.
TEST(ArtRouteConfig, CalculationModes) {
  struct Case {
    int vehicle, calc;
    uint8_t fastest, second, curvy;
  } const cases[] = {{0, 0, 1, 1, 0}, {0, 1, 0, 0, 0}, {0, 2, 0, 1, 1}, {0, 7, 1, 1, 0},
                     {4, 0, 0, 0, 0}, {11, 0, 0, 0, 0}, {5, 0, 1, 1, 0}, {1, 1, 0, 0, 0}};
  for (Case const& c : cases) {
    auto cfg = Make(Of(c.vehicle, c.calc));
    MDB_rte_cfg_type& rec = *cfg;
    EXPECT_EQ(rec.cost_model, c.fastest) << c.vehicle << "/" << c.calc;
    EXPECT_EQ(rec.shortest_penalties, c.second) << c.vehicle << "/" << c.calc;
    EXPECT_EQ(route_config::CurvyRoadsFlag(rec), c.curvy) << c.vehicle << "/" << c.calc;
  }
}

TEST(ArtRouteConfig, UnsetAvoidancesClearDefaultsOnlyOnRoads) {
  MDB_rte_cfg_type const& def = DefaultRouteConfig();
  MDB_rte_cfg_type copy = def;
  // These defaults must be nonzero, or the zeros expected below would not prove that the road
  // branch clears them.
  ASSERT_EQ(copy.narrow_level, 255);
  ASSERT_EQ(route_config::RoundaboutAvoidance(copy), 255);

  auto road = Make(Of(0));
  MDB_rte_cfg_type& r = *road;
  EXPECT_EQ(r.narrow_level, 0);
  EXPECT_EQ(route_config::RoundaboutAvoidance(r), 0);
  EXPECT_EQ(route_config::ClimbingPathAvoidance(r), 0);
  EXPECT_EQ(route_config::CableCarAvoidance(r), 0);
  EXPECT_EQ(route_config::UnpavedAvoidance(r, 0), 255);  // not set: default stays

  auto activity = Make(Of(15));  // kind 11 keeps its own narrow-road level
  MDB_rte_cfg_type& a = *activity;
  EXPECT_EQ(a.narrow_level, 255);
  EXPECT_EQ(route_config::RoundaboutAvoidance(a), 255);

  Prefs set = Of(4);
  set.AvoidNarrowRoads(true);
  set.AvoidRoundabouts(true);
  set.AvoidUnpavedRoads(true);
  set.ElevationType(gdb::RoutePreferencesIntf_t::MinimizeAscent);
  auto ped = Make(set);
  MDB_rte_cfg_type& pr = *ped;
  // The level for an avoided narrow road depends on the kind: 0xfe here, 0xff for the same
  // preferences on vehicle 5 below.
  EXPECT_EQ(pr.narrow_level, 0xfe);  // kind 4
  EXPECT_EQ(route_config::RoundaboutAvoidance(pr), 0xfe);
  // One preference sets all three unpaved entries, and also raises the unpaved factor to 20 from
  // the 1 it has when unset.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(route_config::UnpavedAvoidance(pr, i), 0xff);
  EXPECT_EQ(pr.unpaved_factor, 20);
  // Minimizing ascent replaces the mode 2 that the activity branch would otherwise leave.
  EXPECT_EQ(pr.elevation_mode, 3);
  set.VehicleType(Vehicle(5));
  EXPECT_EQ(Make(set)->narrow_level, 0xff);
}

TEST(ArtRouteConfig, RoadClassesOldAndNewForm) {
  Prefs p = Of(0);
  p.AvoidInterstates(true);
  p.AvoidResidentialRoads(true);
  auto oldForm = Make(p, 0);
  // In the old form each avoidance writes its own entry of the class table: interstates entry 3,
  // residential roads entry 0. Entry 1, which neither touches, reads 0x80.
  EXPECT_EQ(oldForm->road_class_avoid[3], 0xff);
  EXPECT_EQ(oldForm->road_class_avoid[0], 0xff);
  EXPECT_EQ(oldForm->road_class_avoid[1], 0x80);
  p.AvoidInterstates(false);
  p.AvoidMajorHighways(true);
  auto newForm = Make(p, 1);
  MDB_rte_cfg_type& n = *newForm;
  // The new form leaves entry 2 at 0x80 although major highways are avoided; the avoidance goes to
  // separate fields, read through the accessors, with 0xfe instead of 0xff. Residential avoidance
  // is still set from the first half.
  EXPECT_EQ(n.road_class_avoid[2], 0x80);
  EXPECT_EQ(route_config::NewFormMajorHighways(n), 0xfe);
  EXPECT_EQ(route_config::NewFormResidential(n), 0xfe);
}

TEST(ArtRouteConfig, FlagsSpeedsAndBoxes) {
  Prefs p = Of(0);
  // The speeds are 10.5, 20.5 up to 50.5, chosen so that each half shows the rounding: they go up
  // to 11, 21 and so on, where rounding to even would give 10 and 20.
  for (int c = 0; c < 5; ++c) p.CustomSpeed(gdb::RoutePreferencesIntf_t::CustomSpeedCat_t(c), 10.5 + c * 10);
  p.AvoidTollRoads(true);
  std::vector<MDB_bbox_type> none;
  auto cfg = RouteConfigForDataFormat(p, 0, none);
  MDB_rte_cfg_type& r = *cfg;
  // Five categories fill six entries, 2 to 7 of the table; the last category's 51 is written
  // twice.
  uint16_t const speeds[6] = {11, 21, 31, 41, 51, 51};
  for (int e = 0; e < 6; ++e) EXPECT_EQ(r.custom_speeds[2 + e], speeds[e]) << e;
  EXPECT_EQ(r.toll_factor, 2);
  EXPECT_EQ(r.unpaved_factor, 1);
  EXPECT_EQ(r.allow_uturns, 1);
  EXPECT_EQ(r.avoid_carpool, 0);
  EXPECT_EQ(r.ignore_seasonal, 1);
  EXPECT_EQ(r.timed_restr_always, 0);
  EXPECT_EQ(r.timed_restr_cost, 0u);
  EXPECT_EQ(r.map_slot_cnt, 255);
  EXPECT_EQ(route_config::FurtherFlag(r, 0), 1);
  EXPECT_EQ(route_config::FurtherFlag(r, 1), 1);
  EXPECT_EQ(r.avoid_area_cnt, 0);
  EXPECT_EQ(r.avoid_area_cost, 0xFFFFFFFFu);
  // With no boxes the pointer is null and the count 0, whatever the empty vector's own data
  // pointer is.
  EXPECT_EQ(r.avoid_areas, nullptr);

  // Avoiding seasonal closures changes three fields together: they are no longer ignored, timed
  // restrictions always apply, and their cost goes from 0 to 600.
  p.AvoidSeasonalClosures(true);
  p.AvoidUTurns(true);
  std::vector<MDB_bbox_type> boxes(3);
  auto boxed = RouteConfigForDataFormat(p, 0, boxes);
  EXPECT_EQ(boxed->allow_uturns, 0);
  EXPECT_EQ(boxed->ignore_seasonal, 0);
  EXPECT_EQ(boxed->timed_restr_always, 1);
  EXPECT_EQ(boxed->timed_restr_cost, 600u);
  EXPECT_EQ(boxed->avoid_area_cnt, 3);
  // The same address, not equal contents: resizing or destroying the vector while the
  // configuration is in use would leave the pointer dangling.
  EXPECT_EQ(boxed->avoid_areas, boxes.data());
}

}  // namespace art::routeconfigtest
