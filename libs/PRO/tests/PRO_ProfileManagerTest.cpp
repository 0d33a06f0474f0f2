// The profile manager on the settings store: start-up on a fresh and on a used store,
// created, renamed, hidden and removed profiles with what listeners hear, images, the
// avoided areas, the errors of missing ids and the upgrade repair of profile 8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GEO_Box.h"
#include "PRO_ProfileUtilities.h"
#include "PRO_RoutePreferenceDefaults.h"
#include "PRO_TestStore.h"
#include "TLX_TestFolder.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"

namespace pro_profile_manager_test {

using protest::DataProfile;
using protest::RecordingListener_t;
using protest::SettingsProfile;
using protest::StartedManager_t;
using protest::StoredByte;
using protest::StoredInt32;
using protest::StoredText;
using Heard_t = std::vector<std::string>;

class ProManager : public protest::ProfileStoreTest {};
// googletest runs suites whose names end in DeathTest ahead of the others, before other tests can
// leave threads behind.
class ProManagerDeathTest : public protest::ProfileStoreTest {};

// The arguments are the north-east corner followed by the south-west corner, so Box(5, 5, 1, 1)
// reaches from 1 to 5 both ways.
geo::Box_t Box(int north, int east, int south, int west) {
  return geo::Box_t(geo::Position_t(north, east), geo::Position_t(south, west));
}

// This key sits among the numbered profile keys under Profiles, so a scan of the subkeys there
// meets one whose name is not an id.
win::RegKey_t CurrentKey() { return win::RegKey_t(win::SettingsKey(), L"Profiles\\CurrentProfile"); }

TEST_F(ProManager, AFreshStoreGetsTheFourteenBuiltInProfiles) {
  StartedManager_t manager;
  // Entry id - 1 belongs to profile id: Direct is the sixth entry and so profile 6. A built-in
  // profile's id equals its activity value, which is why the loop can cast one to the other.
  wchar_t const* const neutral[] = {L"Automotive", L"Motorcycling", L"Walking", L"Bicycling", L"Trucking",
                                    L"Direct", L"Hiking", L"Mountaineering", L"Tour Cycling", L"Mountain Biking",
                                    L"ATV", L"Dirt Biking", L"RV", L"Off Roading"};
  for (int id = 1; id <= 14; ++id) {
    SCOPED_TRACE(id);
    win::RegKey_t const key = SettingsProfile(id);
    std::wstring const display = manager->ProfileString(pro::ProfileVehicleType_t(id));
    EXPECT_EQ(StoredText(key, L"ProfileName"), display);
    EXPECT_EQ(StoredText(key, L"ImageName"), neutral[id - 1]);
    EXPECT_EQ(StoredInt32(key, L"TransportationMethod"), id);
    EXPECT_EQ(StoredByte(key, L"IsHidden"), 0);
    // The start-up repair made every profile's preferences, with its activity's defaults.
    EXPECT_EQ(StoredByte(win::RegKey_t(key, L"Routing"), L"VehicleType"),
              pro::DefaultRoutePreferences(pro::ProfileVehicleType_t(id)).VehicleType());
  }
  // Display names come from string table "pro"; the neutral ones are fixed.
  EXPECT_EQ(manager->ProfileString(pro::Direct), win::ResourceString(L"pro", L"IDS_PRO_PROFILEDIRECT"));
  // The equality above would also hold if both sides gave back the resource's own name, so this
  // asks for a real text.
  EXPECT_NE(manager->ProfileString(pro::Direct), L"IDS_PRO_PROFILEDIRECT");
  EXPECT_EQ(manager->ProfileStringNeutral(pro::MountainBiking), L"Mountain Biking");
  EXPECT_EQ(manager->ProfileIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // On a fresh store no profile is chosen: the current id is 0, and that 0 is written to the store
  // too.
  EXPECT_EQ(manager->CurrentProfile(), 0);
  EXPECT_EQ(StoredInt32(CurrentKey(), L""), 0);
  // Built-in profiles live under the settings key. The data key stays empty until a profile is
  // created.
  EXPECT_EQ(win::RegKey_t(win::DataKey(), L"Profiles").SubKeyCount(), 0);
}

TEST_F(ProManager, BuiltInNamesReturnAtTheNextStartAndRemovedCurrentIdsBecomeZero) {
  int custom = 0;
  {
    // The inner block ends this manager, so the next one starts on the store as it was left here.
    StartedManager_t manager;
    manager->RenameProfile(7, L"Forest walks");
    EXPECT_EQ(manager->Profile(7).ProfileName.Get(), L"Forest walks");
    custom = manager->CreateProfile(L"Mine", L"Hiking", pro::Hiking);
    manager->RenameProfile(custom, L"Still mine");
    manager->CurrentProfile(custom);
  }
  {
    StartedManager_t manager;
    // Start-up writes the display name of a built-in profile again, so "Forest walks" is gone,
    // while the created profile keeps the name it was given.
    EXPECT_EQ(manager->Profile(7).ProfileName.Get(), manager->ProfileString(pro::Hiking));
    EXPECT_EQ(manager->Profile(7).ImageName.Get(), L"Hiking");
    EXPECT_EQ(manager->Profile(custom).ProfileName.Get(), L"Still mine");
    EXPECT_EQ(manager->CurrentProfile(), custom);
    // Removing the current profile is allowed here because the built-in ones are still visible.
    // With no other visible profile it is a broken precondition.
    manager->RemoveProfile(custom);
  }
  // The stored current id names the removed profile until the next start.
  protest::PutInt32(CurrentKey(), L"", custom);
  // This start finds a current id without a profile, takes 0 instead and also corrects the stored
  // value.
  StartedManager_t manager;
  EXPECT_EQ(manager->CurrentProfile(), 0);
  EXPECT_EQ(StoredInt32(CurrentKey(), L""), 0);
}

TEST_F(ProManager, MissingIdsThrowOutOfRangeWithTheirTextsAndChangeNothing) {
  StartedManager_t manager;
  try {
    // 999 lies between the built-in ids 1 to 14 and 1000, the first id handed out to a created
    // profile, so nothing in this store has it.
    manager->Profile(999);
    ADD_FAILURE() << "no error";
  } catch (base::except::OutOfRange_t const& error) {
    EXPECT_EQ(error.Message(), L"Profile 999 does not exist");
  }
  // The const overload is a separate function and has to throw as well; 15 is the first id past
  // the built-in ones.
  pro::ProfileManager_t const& constManager = *manager;
  EXPECT_THROW(constManager.Profile(15), base::except::OutOfRange_t);
  EXPECT_THROW(manager->Preferences(999), base::except::OutOfRange_t);
  // Each row holds a call that must fail and its complete text. The texts are compared character
  // for character, so even a changed full stop fails the row.
  struct Case_t {
    std::function<void()> call;
    wchar_t const* text;
  };
  Case_t const cases[] = {
      {[&] { manager->RenameProfile(999, L"x"); }, L"Renaming invalid profile id"},
      {[&] { manager->ChangeProfileImage(999, L"/x.png"); }, L"Changing the image of an invalid profile id"},
      {[&] { manager->RemoveProfile(999); }, L"Removing invalid profile id"},
      {[&] { manager->HideProfile(999); }, L"Hiding invalid profile id"},
      {[&] { manager->RestoreProfile(999); }, L"Restoring invalid profile id."},
      {[&] { manager->ResetProfile(999); }, L"Resetting invalid profile id."},
      {[&] { manager->AddAreaAvoidance(999, L"a", Box(2, 2, 1, 1)); }, L"Adding area avoidance to invalid profile id"},
      {[&] { manager->DeleteAreaAvoidance(999, L"a"); }, L"Removing area avoidance from invalid profile id"},
      {[&] { manager->HideAreaAvoidances(999); }, L"Hiding area avoidances for invalid profile id"},
      {[&] { manager->ShowAreaAvoidances(999); }, L"Show area avoidances for invalid profile id."},
      {[&] { manager->AreaAvoidancesForProfile(999); },
       L"Getting area avoidances for profile with invalid registy preferences."},
  };
  // The listener joins before the calls run, so a notification sent ahead of the id check would
  // show up in its list.
  RecordingListener_t listener;
  manager->AddListener(&listener);
  for (Case_t const& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << base::string::ToUtf8(c.text);
    } catch (base::except::OutOfRange_t const& error) {
      EXPECT_EQ(error.Message(), c.text);
    }
  }
  EXPECT_TRUE(listener.heard.empty());
  // Opening a profile's key for a missing id could create it as a side effect, and the next start
  // would then take 999 for a profile.
  EXPECT_FALSE(win::RegKey_t(win::DataKey(), L"Profiles").SubKeyExists(L"999"));
  manager->RemoveListener(&listener);
}

// Reads the new profile's name the moment it hears of it.
class ReadingListener_t : public RecordingListener_t {
 public:
  // Calling back into the manager from a notification works only if the record is complete and the
  // manager can be used at that moment, so this listener checks both.
  explicit ReadingListener_t(pro::ProfileManager_t& manager) : mManager(manager) {}
  void ProfileAdded(int id) override { heard.push_back(base::string::ToUtf8(mManager.Profile(id).ProfileName.Get())); }

 private:
  pro::ProfileManager_t& mManager;
};

TEST_F(ProManager, CreatedIdsFollowTheLargestAndARemovedLargestIdIsHandedOutAgain) {
  {
    StartedManager_t manager;
    EXPECT_EQ(manager->CreateProfile(L"First", L"Hiking", pro::Hiking), 1000);
  }
  // This leaves a record for 1003 in the store between two runs, with 1001 and 1002 unused. The
  // next id is the largest plus one, 1004, and the gap is not filled.
  pro::Profile_t const planted(win::RegKey_t(win::DataKey(), L"Profiles"), 1003);
  StartedManager_t manager;
  EXPECT_EQ(manager->ProfileIds().back(), 1003);
  ReadingListener_t listener(*manager);
  manager->AddListener(&listener);
  // A listener added twice is still told once: the list below holds a single "Dunes".
  manager->AddListener(&listener);
  int const id = manager->CreateProfile(L"Dunes", L"/images/dunes.png", pro::OffRoading);
  EXPECT_EQ(id, 1004);
  EXPECT_EQ(listener.heard, Heard_t{"Dunes"});
  win::RegKey_t const key = DataProfile(id);
  EXPECT_EQ(StoredText(key, L"ProfileName"), L"Dunes");
  EXPECT_EQ(StoredText(key, L"ImageName"), L"/images/dunes.png");
  EXPECT_EQ(StoredInt32(key, L"TransportationMethod"), pro::OffRoading);
  // An image path given at creation does not set this flag. ChangeProfileImage does, when it
  // copies an image for a created profile.
  EXPECT_EQ(StoredByte(key, L"IsCustom"), 0);
  EXPECT_EQ(StoredByte(key, L"IsHidden"), 0);

  // A route that kept 1004 reads whatever profile gets the id next.
  manager->RemoveProfile(id);
  EXPECT_FALSE(win::RegKey_t(win::DataKey(), L"Profiles").SubKeyExists(L"1004"));
  // With 1004 removed the largest id is 1003 again, so the same number comes back, now with the
  // new profile's activity.
  EXPECT_EQ(manager->CreateProfile(L"Other", L"RV", pro::RV), 1004);
  EXPECT_EQ(manager->Profile(1004).TransportationMethod.Get(), pro::RV);
  manager->RemoveListener(&listener);
  // Removing a listener that is no longer registered does nothing, and one removal was enough to
  // undo both additions: "Unheard" is missing from the list.
  manager->RemoveListener(&listener);
  manager->CreateProfile(L"Unheard", L"RV", pro::RV);
  EXPECT_EQ(listener.heard, (Heard_t{"Dunes", "removed 1004", "Other"}));
}

TEST_F(ProManager, RemovingABuiltInProfileOnlyDropsItsCachedPreferences) {
  StartedManager_t manager;
  RecordingListener_t listener;
  manager->AddListener(&listener);
  // Holding this pointer keeps the old object alive and its address taken, so the later comparison
  // of addresses cannot match by reuse of freed memory.
  std::shared_ptr<gdb::RoutePreferencesIntf_t> const held = manager->SharedPreferences(7);
  EXPECT_EQ(&manager->Preferences(7), held.get());
  manager->RemoveProfile(7);
  EXPECT_TRUE(manager->ProfileExists(7));
  EXPECT_TRUE(win::RegKey_t(win::SettingsKey(), L"Profiles").SubKeyExists(L"7"));
  // The held object outlives its cache entry; the next request makes a new one.
  EXPECT_NE(&manager->Preferences(7), held.get());
  EXPECT_EQ(held->VehicleType(), 11);
  // Listeners hear of a removal although the profile's record stays in the store.
  EXPECT_EQ(listener.heard, Heard_t{"removed 7"});
  manager->RemoveListener(&listener);
}

TEST_F(ProManager, HidingTheCurrentProfileMovesTheCurrentIdToTheFirstVisibleOne) {
  StartedManager_t manager;
  RecordingListener_t listener;
  manager->AddListener(&listener);
  manager->CurrentProfile(7);
  // Choosing the profile that is already current tells nobody, so a single "current" is expected.
  manager->CurrentProfile(7);
  EXPECT_EQ(listener.heard, Heard_t{"current"});
  manager->HideProfile(7);
  EXPECT_EQ(manager->CurrentProfile(), 1);
  EXPECT_EQ(StoredByte(SettingsProfile(7), L"IsHidden"), 1);
  // The current id moves before the removal is told, so a listener that hears "removed 7" already
  // finds a visible profile as the current one.
  EXPECT_EQ(listener.heard, (Heard_t{"current", "current", "removed 7"}));
  // Automotive hidden too: the next visible one of the display order.
  manager->HideProfile(1);
  EXPECT_EQ(manager->CurrentProfile(), 2);
  // Profile 5 is not the current one, so hiding it leaves the first visible profile at 2.
  manager->HideProfile(5);
  EXPECT_EQ(manager->GetFirstValidProfile(), 2);
  listener.heard.clear();
  manager->RestoreProfile(7);
  // Hiding is told as a removal and restoring as an addition, so a listener that keeps a list of
  // visible profiles needs no further event.
  EXPECT_EQ(listener.heard, Heard_t{"added 7"});
  EXPECT_EQ(manager->GetFirstValidProfile(), 2);
  manager->RemoveListener(&listener);
}

TEST_F(ProManager, TheLastVisibleProfileHiddenStaysCurrentAndIsShownAtTheNextStart) {
  {
    StartedManager_t manager;
    int const custom = manager->CreateProfile(L"Mine", L"Walking", pro::Walking);
    // The new profile becomes current before the others are hidden, so none of those calls has to
    // move the current id.
    manager->CurrentProfile(custom);
    for (int id : manager->ProfileIds()) {
      if (id != custom) manager->HideProfile(id);
    }
    EXPECT_EQ(manager->GetFirstValidProfile(), custom);
    manager->HideProfile(custom);
    // Hiding needs a visible profile to move the current id to. With none left the id stays, and
    // the search for a visible profile gives -1.
    EXPECT_EQ(manager->CurrentProfile(), custom);
    EXPECT_EQ(manager->GetFirstValidProfile(), -1);
  }
  StartedManager_t manager;
  EXPECT_EQ(manager->CurrentProfile(), 1000);
  // Start-up shows the current profile again but leaves profile 1 hidden, so at least one visible
  // profile exists afterwards.
  EXPECT_FALSE(manager->Profile(1000).IsHidden.Get());
  EXPECT_TRUE(manager->Profile(1).IsHidden.Get());
}

TEST_F(ProManager, ImagesAreCopiedUnderFreeNamesAndThePreviousOwnImageIsDeleted) {
  tlx::test::TempFolder_t folder;
  // Both sources are named Dunes.png but lie in different folders, so the second copy meets a name
  // that is already taken.
  std::wstring const first = folder.MakeTextFile("a/Dunes.png", "first");
  std::wstring const second = folder.MakeTextFile("b/Dunes.png", "second");
  std::wstring const& images = pro::ActivityImagesFilePath();
  // A copy left by an earlier run would push the first image to another name and break the exact
  // comparison below.
  win::RemoveFile(images + L"Dunes.png");

  StartedManager_t manager;
  RecordingListener_t listener;
  manager->AddListener(&listener);
  int const id = manager->CreateProfile(L"Dunes", L"Off Roading", pro::OffRoading);
  listener.heard.clear();
  // Built-in profiles and missing files: nothing happens, nothing is heard.
  manager->ChangeProfileImage(5, first);
  manager->ChangeProfileImage(id, first + L".missing");
  EXPECT_EQ(manager->Profile(5).ImageName.Get(), L"Trucking");
  EXPECT_EQ(manager->Profile(id).ImageName.Get(), L"Off Roading");
  EXPECT_TRUE(listener.heard.empty());

  manager->ChangeProfileImage(id, first);
  std::wstring const copied = manager->Profile(id).ImageName.Get();
  EXPECT_EQ(copied, images + L"Dunes.png");
  EXPECT_TRUE(manager->Profile(id).IsCustom.Get());
  // The new file is copied while the old copy still holds the name Dunes.png, so it gets another
  // name. The old copy is deleted after that, so the profile is not left without an image in
  // between.
  manager->ChangeProfileImage(id, second);
  std::wstring const renamed = manager->Profile(id).ImageName.Get();
  EXPECT_NE(renamed, copied);
  // Finding the folder at position 0 with rfind(images, 0) is a test for "starts with": the
  // renamed copy is still in the images' folder.
  EXPECT_EQ(renamed.rfind(images, 0), 0u);
  EXPECT_FALSE(win::FileExists(copied));
  EXPECT_EQ(folder.ReadTextFile(base::string::ToUtf8(renamed)), "second");
  EXPECT_EQ(StoredText(DataProfile(id), L"ImageName"), renamed);
  EXPECT_EQ(listener.heard, (Heard_t{"updated " + std::to_string(id), "updated " + std::to_string(id)}));

  // A stored own image outside the images' folder is not the profile's file to delete.
  manager->Profile(id).ImageName.Set(first);
  manager->ChangeProfileImage(id, second);
  EXPECT_TRUE(win::FileExists(first));
  // The images' folder is not part of the temporary folder, so its copies are deleted by hand. The
  // earlier copy also remains, because the record no longer named it when the image changed.
  win::RemoveFile(manager->Profile(id).ImageName.Get());
  win::RemoveFile(renamed);
  manager->RemoveListener(&listener);
}

TEST_F(ProManager, ResetGivesBackTheActivityDefaults) {
  StartedManager_t manager;
  manager->Preferences(3).AvoidTollRoads(true);
  // The speed is in tenths of a metre per second, so 5.0 is about 1.1 mph and far from the
  // default.
  manager->Preferences(3).CustomSpeed(gdb::RoutePreferencesIntf_t::CustomSpeedCat_t(0), 5.0);
  manager->Preferences(3).Height(2.5);
  manager->ResetProfile(3);
  gdb::RoutePreferencesIntf_t const& p = manager->Preferences(3);
  EXPECT_FALSE(p.AvoidTollRoads());
  // The default of category 0 is 25 mph: 25 * 0.44704 = 11.176 metres per second, which is 111.76
  // in tenths.
  EXPECT_EQ(p.CustomSpeed(gdb::RoutePreferencesIntf_t::CustomSpeedCat_t(0)), 111.76);
  // The truck settings are not part of the copy.
  EXPECT_EQ(p.Height(), 2.5);
  // The reset writes through to the store, so the defaults also hold after the next start.
  EXPECT_EQ(StoredByte(win::RegKey_t(SettingsProfile(3), L"Routing"), L"AvoidTollRoads"), 0);
}

TEST_F(ProManager, AvoidedAreasTakeFreeNamesAndAreCountedOverTheCache) {
  StartedManager_t manager;
  RecordingListener_t listener;
  manager->AddListener(&listener);
  int const id = manager->CreateProfile(L"Rides", L"Bicycling", pro::Bicycling);
  // Not cached yet: nothing is stored, the name comes back and listeners still hear.
  EXPECT_EQ(manager->AddAreaAvoidance(id, L"Town", Box(5, 5, 1, 1)), L"Town");
  win::RegKey_t const areas(DataProfile(id), L"Routing\\AreaAvoidances");
  EXPECT_EQ(areas.SubKeyCount(), 0);
  // An existing profile whose preferences are not cached is a broken precondition here, while a
  // missing id throws OutOfRange_t.
  EXPECT_DEATH(manager->AreaAvoidancesForProfile(id), "");
  // The call is made for its effect: it puts the profile's preferences into the cache, and from
  // then on added areas are stored.
  manager->Preferences(id);

  std::vector<std::wstring> names;
  for (int i = 0; i < 3; ++i) names.push_back(manager->AddAreaAvoidance(id, L"Town", Box(5 + i, 5, 1, 1)));
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Town", L"Town 1", L"Town 2"}));
  // The number is appended to the whole name that was asked for, so a taken "Town 1" gives "Town 1
  // 1" and not "Town 3".
  EXPECT_EQ(manager->AddAreaAvoidance(id, L"Town 1", Box(9, 9, 1, 1)), L"Town 1 1");
  for (wchar_t const* name : {L"Town", L"Town 1", L"Town 2", L"Town 1 1"}) EXPECT_TRUE(areas.SubKeyExists(name));
  EXPECT_EQ(manager->AreaAvoidancesForProfile(id).size(), 4u);

  manager->AddAreaAvoidance(3, L"b", Box(3, 3, 1, 1));
  manager->AddAreaAvoidance(3, L"a", Box(2, 2, 1, 1));
  manager->AddAreaAvoidance(3, L"C", Box(4, 4, 1, 1));
  // The boxes come in the order of their names by character code, not in the order they were
  // added: "C" sorts before "a" and "b" because capitals have smaller codes.
  EXPECT_EQ(manager->Preferences(3).AvoidAreaBoundingBoxes(),
            (std::vector<geo::Box_t>{Box(4, 4, 1, 1), Box(2, 2, 1, 1), Box(3, 3, 1, 1)}));
  manager->DeleteAreaAvoidance(id, L"Town 1 1");
  // Deleting a name that does not exist is no error and changes no count, but listeners still hear
  // an update.
  manager->DeleteAreaAvoidance(id, L"Village");
  // The created profile has 4 - 1 = 3 areas left and profile 3 has 3, which makes 6.
  EXPECT_EQ(manager->AreaAvoidancesCount(), 6u);
  EXPECT_EQ(areas.SubKeyCount(), 3);

  // Removing the profile takes its areas from the store and from the count.
  manager->RemoveProfile(id);
  EXPECT_EQ(manager->AreaAvoidancesCount(), 3u);
  EXPECT_FALSE(areas.SubKeyExists(L"Town"));
  std::string const idText = std::to_string(id);
  // The created profile is updated five times by adding, including the add that stored nothing,
  // and twice by deleting, including the name that did not exist.
  EXPECT_EQ(listener.heard,
            (Heard_t{"added " + idText, "updated " + idText, "updated " + idText, "updated " + idText,
                     "updated " + idText, "updated " + idText, "updated 3", "updated 3", "updated 3",
                     "updated " + idText, "updated " + idText, "removed " + idText}));
  manager->RemoveListener(&listener);
}

TEST_F(ProManager, AvoidedAreasInTwoCachedProfilesAreCountedTogether) {
  {
    StartedManager_t manager;
    for (int i = 0; i < 3; ++i) manager->AddAreaAvoidance(4, L"Bike " + std::to_wstring(i), Box(2, 2, 1, 1));
    for (int i = 0; i < 2; ++i) manager->AddAreaAvoidance(9, L"Tour " + std::to_wstring(i), Box(2, 2, 1, 1));
  }
  // Every profile is cached at start-up (its preferences are repaired then); the global
  // preferences only when asked for.
  StartedManager_t manager;
  // The 3 areas of profile 4 and the 2 of profile 9 were read back from the store by this second
  // manager.
  EXPECT_EQ(manager->AreaAvoidancesCount(), 5u);
  EXPECT_EQ(manager->AreaAvoidancesForProfile(9).count(L"Tour 1"), 1u);
}

TEST_F(ProManager, ShowingAndHidingAvoidedAreasAlwaysWritesAndTells) {
  StartedManager_t manager;
  RecordingListener_t listener;
  manager->AddListener(&listener);
  manager->ShowAreaAvoidances(2);
  // A repeated call is told again, unlike choosing the same current profile twice.
  manager->ShowAreaAvoidances(2);
  EXPECT_EQ(StoredByte(SettingsProfile(2), L"ShowAreaAvoidances"), 1);
  manager->HideAreaAvoidances(2);
  EXPECT_EQ(StoredByte(SettingsProfile(2), L"ShowAreaAvoidances"), 0);
  EXPECT_EQ(listener.heard, (Heard_t{"shown 2", "shown 2", "hidden 2"}));
  manager->RemoveListener(&listener);
}

TEST_F(ProManager, TheGlobalPreferencesLiveUnderTheSettingsKey) {
  StartedManager_t manager;
  // Id 0 stands for the global preferences and is not in the list of profile ids, which starts at
  // 1.
  gdb::RoutePreferencesIntf_t& global = manager->Preferences(0);
  EXPECT_EQ(&global, &manager->Preferences(0));
  global.AvoidFerries(false);
  EXPECT_EQ(StoredByte(win::RegKey_t(win::SettingsKey(), L"Routing"), L"AvoidFerries"), 0);
  EXPECT_EQ(global.VehicleType(), 0);
  // Through the records, as routes reach them, and through the interface.
  EXPECT_EQ(&manager->Profile(8).Preferences(), &manager->Preferences(8));
  // The started manager is also the installed one, so code that goes through pro::ProfileManager()
  // works on the same cached objects.
  EXPECT_EQ(&pro::ProfileManager(), &*manager);
  EXPECT_EQ(&pro::ProfileManager().Profile(8), &manager->Profile(8));
}

TEST_F(ProManager, TheUpgradeRepairClearsClimbingPathsOfMountaineeringBefore44) {
  StartedManager_t manager;
  gdb::RoutePreferencesIntf_t& mountaineering = manager->Preferences(8);
  struct Case_t {
    glo::Optional_t<base::system::Version_t> version;
    bool cleared;
  };
  Case_t const cases[] = {{base::system::Version_t(4, 3, 9, 9), true},
                          {base::system::Version_t(2, 0), true},
                          {base::system::Version_t(4, 4, 0, 0), false},
                          {base::system::Version_t(5, 0), false},
                          {glo::Optional_t<base::system::Version_t>(), false}};
  for (Case_t const& c : cases) {
    // The flag is set again for each row, because an earlier row may have cleared it.
    mountaineering.AvoidClimbingPaths(true);
    pro::FixProfileSettingsOnUpgrade(c.version);
    EXPECT_EQ(mountaineering.AvoidClimbingPaths(), !c.cleared);
    EXPECT_EQ(StoredByte(win::RegKey_t(SettingsProfile(8), L"Routing"), L"AvoidClimbingPaths"), c.cleared ? 0 : 1);
  }
  // Without an installed manager the repair does nothing, although version 4.0 alone would call
  // for it. The reference stays valid because the manager itself still exists.
  pro::InstallProfileManager(nullptr);
  pro::FixProfileSettingsOnUpgrade(base::system::Version_t(4, 0));
  EXPECT_TRUE(mountaineering.AvoidClimbingPaths());
}

TEST_F(ProManager, TheProgramsManagerIsMadeOnceAndInstalled) {
  pro::ProfileManager_t& manager = pro::InstallAppProfileManager();
  EXPECT_EQ(&pro::ProfileManager(), &manager);
  // A second call hands back the same manager instead of making another, so references taken
  // earlier keep pointing at the installed one.
  EXPECT_EQ(&pro::InstallAppProfileManager(), &manager);
  EXPECT_TRUE(manager.ProfileExists(14));
}

TEST_F(ProManagerDeathTest, NullListenersAndRemovingTheLastVisibleCurrentProfileAreBrokenPreconditions) {
  StartedManager_t manager;
  // EXPECT_DEATH runs its statement in a child process, so the manager of this process is unharmed
  // and the test can go on.
  EXPECT_DEATH(manager->AddListener(nullptr), "");
  EXPECT_DEATH(manager->RemoveListener(nullptr), "");
  int const custom = manager->CreateProfile(L"Mine", L"Walking", pro::Walking);
  for (int id : manager->ProfileIds()) {
    if (id != custom) manager->HideProfile(id);
  }
  manager->CurrentProfile(custom);
  // Unlike hiding, removing cannot leave the profile current, and no visible one is left to take
  // its place.
  EXPECT_DEATH(manager->RemoveProfile(custom), "");
}

}  // namespace pro_profile_manager_test
