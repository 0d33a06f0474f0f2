// A bad installation among the user's bundles: the process-wide directory leaves it out
// and keeps the others, and the program is told of it once. The scan runs once per
// process, so this test runs alone (ALONE in the library's CMakeLists.txt); in company it
// skips.
#include <gtest/gtest.h>

#include <filesystem>

#include "BASE_Utf.h"
#include "TDB_ProductDir.h"
#include "TDB_TestSupport.h"
#include "WIN_Folders.h"

namespace tdb_badinstallationtest {

namespace fs = std::filesystem;

TEST(TdbBadInstallationReport, TheProgramIsToldOnce) {
  if (testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  const std::optional<std::string> maps = win::UsersAppSupportPath(L"Maps");
  ASSERT_TRUE(maps.has_value());
  const fs::path folder(*maps);
  // The test environment's own folder, which starts empty; never a folder with bundles in.
  if (fs::exists(folder) && !fs::is_empty(folder)) GTEST_SKIP() << folder << " holds bundles already";
  fs::create_directories(folder);
  for (const char* bundle : {"Good.tmap", "BadFile.tmap"}) {
    fs::copy(fs::path(tdb_test::Fixtures()) / "installs" / bundle, folder / bundle, fs::copy_options::recursive);
  }
  tdb::SetProductReader(nullptr);
  const tdb::ProductDir_t& directory = tdb::ProductDir();
  EXPECT_EQ(directory.Products().size(), 3u);  // Good's two and the placeholder
  EXPECT_EQ(directory.Families().count(20), 1u);
  const glo::Optional_t<tdb::BadInstallationReport_t> report = tdb::TakeBadInstallationReport();
  ASSERT_TRUE(report.IsKnown());
  EXPECT_EQ(report.Value().productName, L"BadFile.tmap");
  EXPECT_EQ(report.Value().path, base::string::FromUtf8((folder / "BadFile.tmap" / "p1").string()) + L"/");
  EXPECT_FALSE(tdb::TakeBadInstallationReport().IsKnown());
  const tdb::RevealTarget_t target = tdb::BadInstallationRevealTarget(report.Value().path);
  EXPECT_EQ(target.item, base::string::FromUtf8((folder / "BadFile.tmap").string()));
  for (const char* bundle : {"Good.tmap", "BadFile.tmap"}) fs::remove_all(folder / bundle);
}

}  // namespace tdb_badinstallationtest
