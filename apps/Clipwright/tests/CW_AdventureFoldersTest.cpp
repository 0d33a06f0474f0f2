// The program gives the adventure library its data folder: the adventures lie in the data
// store's folder of the running version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ADV_Adventure.h"
#include "ADV_Utilities.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_AdventureFolders.h"
#include "FND_UserDefaults.h"
#include "GCS_LoginManager.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "KC_Keychain.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

TEST(CwAdventureFolders, AdventuresLieInTheVersionFolderOfTheDataStore) {
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  const base::system::Version_t& version = base::system::AppMetaData().Version();
  const std::wstring expected = base::string::FromUtf8(data) + L"/Talvex/" + base::system::AppMetaData().ProductName() +
                                L"/Database/" + std::to_wstring(version.Major()) + L"." +
                                std::to_wstring(version.Minor()) + L"/Adventures/";
  cw::InstallAdventureProviders();
  EXPECT_EQ(adv::RootAdventuresFolderPath(), expected);
  EXPECT_EQ(adv::MapsteadAdventureBundlePath("abc"), expected + L"abc.adb/");
  adv::InstallCurrentVersionPathProvider(nullptr);
  adv::InstallAppDatabaseProvider(nullptr);
}

// In a process of its own, with private settings and an in-memory keychain holding a
// remembered account: the owner test of the adventure library knows nobody until the login
// manager is made (when launching has finished), then the remembered user.
void OwnerTestFollowsTheLoginManager(std::string const& home) {
  std::filesystem::create_directories(home);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  auto keychain = std::make_shared<kc::MemoryKeychain_t>();
  kc::SetKeychain(keychain);
  keychain->StoreGenericPassword("MyTalvex", "ALICE", "08pa55word07TOKUSER08tokpass1");
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String("alice"), "MyTalvexUserName");
  fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String("Ally"), "MyTalvexDisplayName");
  // The start-up revalidation goes nowhere: an address that carries no credentials.
  win::RegValue_t<std::wstring>(win::SettingsKey(), L"AdventureValidateTokensURL").Set(L"http://127.0.0.1:9/v");

  cw::InstallAdventureProviders();
  gdb::Track_t track;
  for (int i = 0; i < 2; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(1000 * i, 2000 * i);
    track.push_back(point);
  }
  adv::Adventure_t adventure(gdb::TrackId_t(gdb::Name_t(L"Main"), gdb::TrackType_t::Type_t(0)), track, L"", "");
  adventure.AuthorId(L"ALICE");
  const bool before = adv::IsAdventureOwnerLoggedIn(adventure);
  gcs::LoginManager();
  const bool after = adv::IsAdventureOwnerLoggedIn(adventure);
  adventure.AuthorId(L"BOB");
  const bool other = adv::IsAdventureOwnerLoggedIn(adventure);
  gcs::LoginManager().Logout();
  adventure.AuthorId(L"ALICE");
  const bool loggedOut = adv::IsAdventureOwnerLoggedIn(adventure);
  std::filesystem::remove_all(home);
  std::exit(!before && after && !other && !loggedOut ? 0 : 1);
}

TEST(CwAdventureFolders, TheOwnerTestAsksTheLoginManager) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* tmp = std::getenv("TMPDIR");
  const std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + "/cw-owner-" + std::to_string(::getpid());
  EXPECT_EXIT(OwnerTestFollowsTheLoginManager(home), testing::ExitedWithCode(0), "");
}
