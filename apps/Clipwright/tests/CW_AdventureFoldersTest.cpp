// The program gives the adventure library its data folder: the adventures lie in the data
// store's folder of the running version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ADV_Utilities.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_AdventureFolders.h"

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
