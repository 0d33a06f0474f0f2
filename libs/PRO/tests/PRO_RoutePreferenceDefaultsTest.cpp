// The per-vehicle default preferences, the default speeds, the vehicle-type mappings, the
// rule on which preferences a user may change and the activity images' folder.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "GDB_ProfileManagerIntf.h"
#include "PRO_ProfileUtilities.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "WIN_Workspace.h"

namespace pro_route_preference_defaults_test {

using Intf_t = gdb::RoutePreferencesIntf_t;

// The activities in the column order of the table below.
constexpr pro::ProfileVehicleType_t kColumns[] = {
    pro::Automotive, pro::Motorcycling, pro::Bicycling, pro::TourCycling, pro::MountainBiking,
    pro::Walking,    pro::Hiking,       pro::Mountaineering, pro::ATV,     pro::DirtBiking,
    pro::Trucking,   pro::RV,           pro::OffRoading, pro::Direct};

// One preference across all activities. Character n of the string belongs to entry n of kColumns,
// so reordering or adding an activity means editing every row as well.
struct FlagRow_t {
  char const* name;
  // A plain function pointer is enough because the lambdas capture nothing.
  bool (*get)(Intf_t const&);
  char const* columns;  // '1' set, '0' clear, one per column
};

// Builds the name and the getter from the same token, so a failure message cannot name a different
// preference from the one that was read.
#define PRO_FLAG(Name, columns) {#Name, [](Intf_t const& p) { return p.Name(); }, columns}
// For example, AvoidUnpavedRoads has ones at positions 0, 1, 2, 10 and 11: Automotive,
// Motorcycling, Bicycling, Trucking and RV. The last column, Direct, is clear in every row,
// automatic routing included.
FlagRow_t const kFlags[] = {
    PRO_FLAG(AvoidTollRoads, "00000000000000"),        PRO_FLAG(AvoidUnpavedRoads, "11100000001100"),
    PRO_FLAG(AvoidUTurns, "11000000111110"),           PRO_FLAG(AvoidCarpoolLanes, "11111111111110"),
    PRO_FLAG(AvoidFerries, "11111111111110"),          PRO_FLAG(AvoidSeasonalClosures, "11111000111110"),
    PRO_FLAG(AvoidInterstates, "01111111110010"),      PRO_FLAG(AvoidMajorHighways, "01111011100010"),
    PRO_FLAG(AvoidStateHighways, "00000000000000"),    PRO_FLAG(AvoidResidentialRoads, "00000000000000"),
    PRO_FLAG(AvoidClimbingPaths, "11111110111110"),    PRO_FLAG(AvoidCableCars, "11111111111110"),
    PRO_FLAG(AvoidRoundabouts, "00000000000000"),      PRO_FLAG(AvoidNarrowRoads, "11110000111110"),
    PRO_FLAG(UseAutoroute, "11111111111110"),
};
#undef PRO_FLAG

TEST(ProDefaults, EachVehicleHasTheValuesOfItsColumn) {
  // This list and the next follow the same columns: position 6 is Hiking, with calculation 1 and
  // vehicle type 11. The speeds are indexed by category instead, as they are the same for every
  // activity.
  constexpr int kCalc[] = {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  constexpr int kVehicle[] = {0, 10, 5, 13, 14, 4, 11, 12, 15, 16, 6, 17, 18, 0};
  constexpr double kSpeeds[] = {111.76, 156.464, 201.168, 259.2832, 299.5168};
  for (int column = 0; column < 14; ++column) {
    Intf_t const& p = pro::DefaultRoutePreferences(kColumns[column]);
    SCOPED_TRACE("activity " + std::to_string(kColumns[column]));
    for (FlagRow_t const& row : kFlags) EXPECT_EQ(row.get(p), row.columns[column] == '1') << row.name;
    EXPECT_EQ(p.CalcType(), kCalc[column]);
    EXPECT_EQ(p.VehicleType(), kVehicle[column]);
    for (int category = 0; category < 5; ++category) {
      EXPECT_DOUBLE_EQ(p.CustomSpeed(Intf_t::CustomSpeedCat_t(category)), kSpeeds[category]);
    }
    EXPECT_EQ(p.ElevationType(), Intf_t::Standard);
    EXPECT_EQ(p.Height() + p.Length() + p.Width() + p.Weight() + p.WeightPerAxle(), 0.0);
    EXPECT_EQ(p.NumberOfTrailers(), 0);
    EXPECT_EQ(p.HazmatType(), 0);
    EXPECT_EQ(p.TruckType(), 0);
    EXPECT_TRUE(p.AvoidAreaBoundingBoxes().empty());
  }
}

// Comparing addresses shows that repeated calls return the same object. Unknown and numbers
// outside the activities, here 15 and -3, share the Automotive instance, so a caller gets usable
// preferences for them too.
TEST(ProDefaults, OneSharedInstanceOfTheRightClassPerActivity) {
  Intf_t const& automotive = pro::DefaultRoutePreferences(pro::Automotive);
  EXPECT_EQ(&pro::DefaultRoutePreferences(pro::Unknown), &automotive);
  EXPECT_EQ(&pro::DefaultRoutePreferences(pro::ProfileVehicleType_t(15)), &automotive);
  EXPECT_EQ(&pro::DefaultRoutePreferences(pro::ProfileVehicleType_t(-3)), &automotive);
  EXPECT_EQ(typeid(automotive), typeid(pro::AutomotiveRoutePreferences_t));
  EXPECT_EQ(&pro::DefaultRoutePreferences(pro::Hiking), &pro::DefaultRoutePreferences(pro::Hiking));
  struct Case_t {
    pro::ProfileVehicleType_t type;
    // A reference, because type_info cannot be copied; the objects that typeid refers to last
    // until the program ends.
    std::type_info const& cls;
  };
  Case_t const cases[] = {{pro::Motorcycling, typeid(pro::MotorcycleRoutePreferences_t)},
                          {pro::Walking, typeid(pro::PedestrianRoutePreferences_t)},
                          {pro::Bicycling, typeid(pro::BicycleRoutePreferences_t)},
                          {pro::Trucking, typeid(pro::TruckingRoutePreferences_t)},
                          {pro::Direct, typeid(pro::DirectRoutePreferences_t)},
                          {pro::Hiking, typeid(pro::HikingRoutePreferences_t)},
                          {pro::Mountaineering, typeid(pro::MountaineeringRoutePreferences_t)},
                          {pro::TourCycling, typeid(pro::TourBicycleRoutePreferences_t)},
                          {pro::MountainBiking, typeid(pro::MountainBikeRoutePreferences_t)},
                          {pro::ATV, typeid(pro::AtvRoutePreferences_t)},
                          {pro::DirtBiking, typeid(pro::DirtBikeRoutePreferences_t)},
                          {pro::RV, typeid(pro::RVRoutePreferences_t)},
                          {pro::OffRoading, typeid(pro::OffRoadRoutePreferences_t)}};
  for (Case_t const& c : cases) {
    gdb::RoutePreferencesIntf_t const& preferences = pro::DefaultRoutePreferences(c.type);
    // Applied to a reference to a polymorphic type, typeid gives the class of the actual object,
    // not of the interface.
    EXPECT_EQ(typeid(preferences), c.cls) << c.type;
  }
}

// The expected speeds are miles per hour times 4.4704: 25 gives 111.76 and 67 gives 299.5168. The
// products may be off in the last digits, hence the tolerance.
TEST(ProDefaults, SpeedsOfTheFiveCategories) {
  constexpr double kMph[] = {25, 35, 45, 58, 67};
  for (int category = 0; category < 5; ++category) {
    EXPECT_NEAR(pro::DefaultProfileSpeed(Intf_t::CustomSpeedCat_t(category)), kMph[category] * 4.4704, 1e-9);
  }
  // No tolerance here: the function must return exactly this constant.
  EXPECT_EQ(pro::DefaultProfileSpeed(Intf_t::CustomSpeedCat_t(4)), 299.5168);
}

TEST(ProDefaultsDeathTest, ASpeedCategoryOutsideZeroToFourIsABrokenPrecondition) {
  EXPECT_DEATH(pro::DefaultProfileSpeed(Intf_t::CustomSpeedCat_t(5)), "");
  EXPECT_DEATH(pro::DefaultProfileSpeed(Intf_t::CustomSpeedCat_t(-1)), "");
}

TEST(ProUtilities, VehicleTypesMapToActivitiesAndBuiltInProfiles) {
  // Route vehicle type 0 to 18 -> activity (= built-in profile id); none maps to Direct.
  constexpr int kActivity[19] = {1, 1, 1, 1, 3, 4, 5, 1, 1, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int vehicle = 0; vehicle <= 18; ++vehicle) {
    // Starting from Unknown, and from -1 for the id below, shows that both functions really write
    // their result.
    pro::ProfileVehicleType_t type = pro::Unknown;
    pro::GetProfileVehicleType(Intf_t::VehicleType_t(vehicle), type);
    int id = -1;
    pro::GetProfileIdFromVehicleType(Intf_t::VehicleType_t(vehicle), id);
    EXPECT_EQ(type, kActivity[vehicle]) << vehicle;
    EXPECT_EQ(id, kActivity[vehicle]) << vehicle;
  }
  // For a vehicle type outside 0 to 18 the two functions differ: the activity variable is left as
  // it was, here RV, while the id is set to 0. A caller must therefore give the activity a value
  // beforehand.
  for (int vehicle : {19, 255, -1}) {
    pro::ProfileVehicleType_t type = pro::RV;
    pro::GetProfileVehicleType(Intf_t::VehicleType_t(vehicle), type);
    int id = 5;
    pro::GetProfileIdFromVehicleType(Intf_t::VehicleType_t(vehicle), id);
    EXPECT_EQ(type, pro::RV) << vehicle;
    EXPECT_EQ(id, 0) << vehicle;
  }
}

// Two things decide: with automatic routing off nothing may be changed, and otherwise the vehicle
// type does. Direct has it off by default, so it refuses every property asked here.
TEST(ProUtilities, WhatAUserMayChange) {
  std::vector<pro::Property_t> all;
  for (int property = 0; property <= 17; ++property) all.push_back(pro::Property_t(property));
  // Added separately because the loop ends at 17.
  all.push_back(pro::gcPropReserved26);
  for (pro::Property_t property : all) {
    EXPECT_FALSE(pro::CanChangeRoutePreferenceProperty(pro::DefaultRoutePreferences(pro::Direct), property)) << property;
  }
  // Walking has vehicle type 4, whose row below is 1001: elevation may be changed, the calculation
  // may not. Automotive has type 0 and row 0101, the reverse.
  Intf_t const& pedestrian = pro::DefaultRoutePreferences(pro::Walking);
  EXPECT_FALSE(pro::CanChangeRoutePreferenceProperty(pedestrian, pro::gcPropCalcType));
  EXPECT_TRUE(pro::CanChangeRoutePreferenceProperty(pedestrian, pro::gcPropElevationType));
  Intf_t const& automotive = pro::DefaultRoutePreferences(pro::Automotive);
  EXPECT_FALSE(pro::CanChangeRoutePreferenceProperty(automotive, pro::gcPropElevationType));
  EXPECT_TRUE(pro::CanChangeRoutePreferenceProperty(automotive, pro::gcPropCalcType));

  // By vehicle type 0 to 19 with automatic routing on: elevation, calculation, 26, other.
  char const* const kRules[20] = {"0101", "1111", "1111", "1111", "1001", "1101", "1101", "1111", "1111", "1111",
                                  "0111", "1001", "1001", "1101", "1101", "1101", "1101", "1101", "1101", "1111"};
  // Vehicle type 10, for instance, has the row 0111: elevation is refused, the other three are
  // allowed. Type 19, one above the highest known, allows all four.
  for (int vehicle = 0; vehicle < 20; ++vehicle) {
    // A fresh object for each vehicle, so that the flag switched off at the end of one round
    // cannot reach the next.
    gdb::RoutePreferences_t p;
    p.UseAutoroute(true);
    p.VehicleType(Intf_t::VehicleType_t(vehicle));
    pro::Property_t const asked[] = {pro::gcPropElevationType, pro::gcPropCalcType, pro::gcPropReserved26,
                                     pro::gcPropAvoidFerries};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(pro::CanChangeRoutePreferenceProperty(p, asked[i]), kRules[vehicle][i] == '1')
          << "vehicle " << vehicle << " property " << asked[i];
    }
    p.UseAutoroute(false);
    // The same four questions with only the flag changed: now every answer is no, whatever the
    // vehicle type.
    for (pro::Property_t property : asked) EXPECT_FALSE(pro::CanChangeRoutePreferenceProperty(p, property));
  }
}

// Must make the process's first call: CTest runs it alone (ALONE); in company it skips.
TEST(ProUtilitiesAlone, ActivityImagesFolderFollowsTheWorkspaceOfTheFirstCall) {
  // The folder is fixed by the first call in the process, and another test might already have made
  // it. The count covers the tests selected for this run.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  // Has to come before the first request for the folder, which takes over the workspace set at
  // that moment.
  win::SetAppWorkspace(L"/data/workspace/");
  EXPECT_EQ(pro::ActivityImagesFilePath(), L"/data/workspace/ActivityImages/");
  win::SetAppWorkspace(L"/elsewhere/");
  // The later workspace has no effect, because the path was already built.
  EXPECT_EQ(pro::ActivityImagesFilePath(), L"/data/workspace/ActivityImages/");
  // Equal addresses show that callers get a reference to one lasting string, not a new one each
  // time.
  EXPECT_EQ(&pro::ActivityImagesFilePath(), &pro::ActivityImagesFilePath());
}

}  // namespace pro_route_preference_defaults_test
