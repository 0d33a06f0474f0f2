// Stores of older versions and damaged preferences at start-up, and the custom-preference
// migration: the store before the manager starts, and the store and notifications after.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "PRO_TestStore.h"
#include "WIN_ResourceString.h"

namespace pro_profile_migration_test {

using Intf_t = gdb::RoutePreferencesIntf_t;
using protest::DataProfile;
using protest::PutByte;
using protest::PutInt32;
using protest::PutText;
using protest::SettingsProfile;
using protest::StartedManager_t;
using protest::StoredByte;
using protest::StoredInt32;
using protest::StoredText;
using Heard_t = std::vector<std::string>;

class ProMigration : public protest::ProfileStoreTest {};

win::RegKey_t Routing(win::RegKey_t const& profile) { return win::RegKey_t(profile, L"Routing"); }

// A profile's record as an older version wrote it under `key`.
void PutOldProfile(win::RegKey_t const& key, std::wstring const& name, std::wstring const& image, bool hidden,
                   int activity) {
  PutText(key, L"ProfileName", name);
  PutText(key, L"ImageName", image);
  PutByte(key, L"IsHidden", hidden ? 1 : 0);
  // The old record says 1, so the 0 expected after the move shows that this flag is not carried
  // over.
  PutByte(key, L"IsCustom", 1);
  PutInt32(key, L"TransportationMethod", activity);
}

TEST_F(ProMigration, OldCustomProfilesMoveFromTheSettingsKeyToTheDataKey) {
  // 17 lies above the built-in ids 1 to 14, so it counts as a created profile although new ids
  // start at 1000.
  win::RegKey_t const old = SettingsProfile(17);
  PutOldProfile(old, L"Old walk", L"/images/walk.png", true, pro::Walking);
  // Changeable settings of a pedestrian, a truck setting and an avoided area.
  PutByte(Routing(old), L"AvoidTollRoads", 1);
  PutInt32(Routing(old), L"ElevationType", 1);
  // A pedestrian's calculation type is fixed, so this 0 is there to be put back to 1 by the repair
  // that runs after the move.
  protest::PutInt32(Routing(old), L"CalcType", 0);
  win::RegValue_t<double>(Routing(old), L"Height", 3.5).Set(3.5);
  // Writing one value is enough to make the area's key and the keys above it.
  PutInt32(win::RegKey_t(Routing(old), L"AreaAvoidances\\Park"), L"North", 10);
  // A built-in profile and the current id stay where they are.
  PutOldProfile(SettingsProfile(3), L"Walks", L"Boots", false, pro::Walking);
  PutInt32(win::RegKey_t(win::SettingsKey(), L"Profiles\\CurrentProfile"), L"", 17);

  StartedManager_t manager;
  win::RegKey_t const moved = DataProfile(17);
  EXPECT_EQ(StoredText(moved, L"ProfileName"), L"Old walk");
  EXPECT_EQ(StoredText(moved, L"ImageName"), L"/images/walk.png");
  EXPECT_EQ(StoredByte(moved, L"IsHidden"), 1);
  EXPECT_EQ(StoredInt32(moved, L"TransportationMethod"), pro::Walking);
  EXPECT_EQ(StoredByte(moved, L"IsCustom"), 0);
  EXPECT_EQ(StoredByte(Routing(moved), L"AvoidTollRoads"), 1);
  EXPECT_EQ(StoredInt32(Routing(moved), L"ElevationType"), 1);
  // The pedestrian's fixed calculation came back at the repair that followed.
  EXPECT_EQ(StoredInt32(Routing(moved), L"CalcType"), 1);
  // The truck setting and the avoided area are not moved: the height is back at 0.0 and the Park
  // key does not exist at the new place.
  EXPECT_EQ(protest::StoredDouble(Routing(moved), L"Height"), 0.0);
  EXPECT_FALSE(Routing(moved).SubKeyExists(L"AreaAvoidances\\Park"));
  EXPECT_EQ(manager->Profile(17).ProfileName.Get(), L"Old walk");
  EXPECT_EQ(manager->Preferences(17).ElevationType(), Intf_t::MinimizeAscent);

  win::RegKey_t const settings(win::SettingsKey(), L"Profiles");
  // The old key goes after the move. If it stayed, the next start would move it again and
  // overwrite later changes, because the settings key wins.
  EXPECT_FALSE(settings.SubKeyExists(L"17"));
  EXPECT_TRUE(settings.SubKeyExists(L"3"));
  EXPECT_EQ(StoredText(SettingsProfile(3), L"ImageName"), L"Boots");
  EXPECT_EQ(StoredInt32(win::RegKey_t(settings, L"CurrentProfile"), L""), 17);
  EXPECT_EQ(manager->CurrentProfile(), 17);
}

TEST_F(ProMigration, TheSettingsKeyWinsOverTheDataKeyForOneId) {
  // Both records use id 17 but differ in name, activity and one flag, so each check shows which
  // key the value came from.
  PutOldProfile(DataProfile(17), L"Data", L"Hiking", false, pro::Hiking);
  PutByte(Routing(DataProfile(17)), L"AvoidFerries", 1);
  PutOldProfile(SettingsProfile(17), L"Settings", L"RV", false, pro::RV);
  PutByte(Routing(SettingsProfile(17)), L"AvoidFerries", 0);
  // Not an id: passed over on both keys.
  PutOldProfile(win::RegKey_t(win::SettingsKey(), L"Profiles\\Walks"), L"Walks", L"Walking", false, 3);
  PutOldProfile(win::RegKey_t(win::DataKey(), L"Profiles\\x7"), L"x7", L"Walking", false, 3);
  // A name with leading zeros does not count as an id, although it could be read as 20.
  PutOldProfile(win::RegKey_t(win::DataKey(), L"Profiles\\0020"), L"0020", L"Walking", false, 3);

  StartedManager_t manager;
  EXPECT_EQ(StoredText(DataProfile(17), L"ProfileName"), L"Settings");
  EXPECT_EQ(StoredInt32(DataProfile(17), L"TransportationMethod"), pro::RV);
  EXPECT_EQ(StoredByte(Routing(DataProfile(17)), L"AvoidFerries"), 0);
  EXPECT_FALSE(win::RegKey_t(win::SettingsKey(), L"Profiles").SubKeyExists(L"17"));
  EXPECT_TRUE(win::RegKey_t(win::SettingsKey(), L"Profiles").SubKeyExists(L"Walks"));
  // The fourteen built-in profiles and 17 make 15, so none of the three other names became a
  // profile.
  EXPECT_EQ(manager->ProfileIds().size(), 15u);
}

TEST_F(ProMigration, StartUpResetsWhatAnActivityMayNotChange) {
  // Each row plants one value, starts a manager and reads the value back. Rows whose value stays
  // the same, such as a car's AvoidTollRoads, show that start-up leaves changeable settings alone.
  struct Case_t {
    int id;
    int activity;       // stored TransportationMethod, 0 for none
    wchar_t const* value;
    int width;
    int stored;
    int expected;
  };
  Case_t const cases[] = {
      // Profile 6 routes in straight lines whatever its stored activity says.
      {6, pro::Automotive, L"UseAutoroute", 1, 1, 0},
      {6, pro::Automotive, L"AvoidTollRoads", 1, 1, 0},
      {6, 0, L"CalcType", 4, 2, 0},
      {6, 0, L"VehicleType", 1, 5, 0},
      {6, 0, L"ElevationType", 4, 1, 0},
      // Automatic routing back to the activity's setting.
      {1, 0, L"UseAutoroute", 1, 0, 1},
      {1000, pro::Direct, L"UseAutoroute", 1, 1, 0},
      // Automotive route vehicle types take the activity's vehicle; 0 stays where it may change.
      {7, 0, L"VehicleType", 1, 8, 11},
      {7, 0, L"VehicleType", 1, 2, 11},
      {7, 0, L"VehicleType", 1, 0, 0},
      {7, 0, L"VehicleType", 1, 16, 16},
      // Fixed per vehicle: the elevation of cars, the calculation of hikers.
      {1, 0, L"ElevationType", 4, 1, 0},
      {7, 0, L"CalcType", 4, 0, 1},
      {7, 0, L"ElevationType", 4, 1, 1},
      {1, 0, L"AvoidTollRoads", 1, 1, 1},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(testing::Message() << "profile " << c.id << " value " << base::string::ToUtf8(c.value) << " "
                                    << c.stored);
    // Each row needs an empty store, or values planted by earlier rows would still be there.
    protest::ClearProfileStore();
    // Created profiles are kept under the data key and built-in ones under the settings key, so
    // the id decides where the value is planted.
    win::RegKey_t const profile = c.id >= 1000 ? DataProfile(c.id) : SettingsProfile(c.id);
    if (c.activity != 0) PutInt32(profile, L"TransportationMethod", c.activity);
    if (c.width == 1) PutByte(Routing(profile), c.value, static_cast<uint8_t>(c.stored));
    else PutInt32(Routing(profile), c.value, c.stored);
    // The repair runs while this manager starts. The manager ends with the row, before the store
    // is cleared for the next one.
    StartedManager_t manager;
    EXPECT_EQ(c.width == 1 ? StoredByte(Routing(profile), c.value) : StoredInt32(Routing(profile), c.value),
              c.expected);
  }
}

TEST_F(ProMigration, DirectHasEveryTestedPreferenceResetButKeepsItsTruckSettings) {
  win::RegKey_t const routing = Routing(SettingsProfile(6));
  for (wchar_t const* flag : {L"AvoidTollRoads", L"AvoidFerries", L"AvoidNarrowRoads", L"AvoidRoundabouts"}) {
    PutByte(routing, flag, 1);
  }
  win::RegValue_t<double>(routing, L"CustomSpeed3", 1.0).Set(1.0);
  // NaN compares unequal to every number, itself included, so this plants a damaged speed that a
  // test by equality has to handle.
  win::RegValue_t<double>(routing, L"CustomSpeed5", std::nan("")).Set(std::nan(""));
  win::RegValue_t<double>(routing, L"Width", 2.0).Set(2.0);
  StartedManager_t manager;
  gdb::RoutePreferences_t const after(manager->Preferences(6));
  gdb::RoutePreferences_t expected(pro::DefaultRoutePreferences(pro::Direct));
  // The width is the one stored value that survives, so it is set in the expected defaults before
  // the two sets are compared as a whole.
  expected.Width(2.0);
  EXPECT_TRUE(after.Equals(expected));
  // The value names count from 1, so CustomSpeed5 is category 4: 67 mph * 4.4704 = 299.5168 tenths
  // of a metre per second.
  EXPECT_EQ(protest::StoredDouble(routing, L"CustomSpeed5"), 299.5168);
}

TEST_F(ProMigration, PreferencesOfAnotherVehicleBecomeNewProfilesNamedByTheirActivity) {
  {
    StartedManager_t manager;
    // Automotive and Walking with a hiker's vehicle, Bicycling with its own.
    manager->Preferences(1).VehicleType(Intf_t::VehicleType_t(11));
    manager->Preferences(1).AvoidTollRoads(true);
    manager->Preferences(3).VehicleType(Intf_t::VehicleType_t(11));
  }
  // The foreign vehicle type 11 survives this start, because the repair replaces automotive types
  // only. That leaves it for the migration to find.
  StartedManager_t manager;
  protest::RecordingListener_t listener;
  manager->AddListener(&listener);
  manager->MigrateCustomPreferencesOfProfiles();

  // The expected name is the custom-name text with the display name of Hiking put into it, since
  // vehicle 11 belongs to that activity.
  std::wstring const name = win::ResourceString(L"pro", L"IDS_PRO_PROFILECUSTOMNAME", "", 0,
                                                manager->ProfileString(pro::Hiking));
  EXPECT_NE(name, L"IDS_PRO_PROFILECUSTOMNAME");
  EXPECT_EQ(manager->Profile(1000).ProfileName.Get(), name);
  // Both new profiles would get the same name, so the second takes a free one with a number, as
  // avoided areas do.
  EXPECT_EQ(manager->Profile(1001).ProfileName.Get(), name + L" 1");
  for (int id : {1000, 1001}) {
    EXPECT_EQ(manager->Profile(id).ImageName.Get(), L"Hiking");
    EXPECT_EQ(manager->Profile(id).TransportationMethod.Get(), pro::Hiking);
    EXPECT_EQ(manager->Preferences(id).VehicleType(), 11);
  }
  EXPECT_TRUE(manager->Preferences(1000).AvoidTollRoads());
  EXPECT_EQ(StoredByte(Routing(DataProfile(1000)), L"AvoidTollRoads"), 1);
  // Both profiles are added before either migration is told. The numbers of "migrated" are the old
  // id and then the new one.
  EXPECT_EQ(listener.heard, (Heard_t{"added 1000", "added 1001", "migrated 1 1000", "migrated 3 1001"}));
  // The old profiles keep their records and get their activity's preferences back.
  EXPECT_EQ(manager->Profile(3).ProfileName.Get(), manager->ProfileString(pro::Walking));
  EXPECT_EQ(manager->Preferences(1).VehicleType(), 0);
  // The toll setting went to profile 1000, and profile 1 is back at its activity's default.
  EXPECT_FALSE(manager->Preferences(1).AvoidTollRoads());
  EXPECT_EQ(StoredByte(Routing(SettingsProfile(3)), L"VehicleType"), 4);

  // Nothing left to migrate.
  listener.heard.clear();
  // The first run reset the old profiles to their own vehicles, so a second run finds no
  // difference and makes no copies.
  manager->MigrateCustomPreferencesOfProfiles();
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(manager->ProfileIds().back(), 1001);
  manager->RemoveListener(&listener);
}

TEST_F(ProMigration, AVehicleOfNoActivityMakesNoProfileAndIsReset) {
  StartedManager_t manager;
  // No activity has vehicle 40, so there is neither a name nor an image for a new profile.
  manager->Preferences(2).VehicleType(Intf_t::VehicleType_t(40));
  protest::RecordingListener_t listener;
  manager->AddListener(&listener);
  manager->MigrateCustomPreferencesOfProfiles();
  EXPECT_TRUE(listener.heard.empty());
  EXPECT_EQ(manager->ProfileIds().back(), 14);
  // The vehicle is still put back to 10, that of Motorcycling, and listeners are told nothing
  // about it.
  EXPECT_EQ(manager->Preferences(2).VehicleType(), 10);
  manager->RemoveListener(&listener);
}

}  // namespace pro_profile_migration_test
