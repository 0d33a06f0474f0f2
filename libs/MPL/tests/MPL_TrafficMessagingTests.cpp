// The traffic messaging object: open and closed states, the folder it opens from (kept as
// given, non-ASCII characters and all), and missing or refused files as fil::FileNotFound_t
// carrying the path.
#include <gtest/gtest.h>

#include <filesystem>

#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "MDB_TrfFile.h"
#include "MPL_TrafficMessaging.h"
#include "TLX_TestFolder.h"
#include "TLX_TrfFile.h"

namespace mpl_traffic_messaging_tests {

namespace trf = tlx::mapbuild::trf;

TEST(TrafficMessaging, OpensFromAFolderWithNonAsciiCharacters) {
  tlx::test::TempFolder_t folder("mpl_trf_");
  std::string const sub = "K\xC3\xA4rten";
  std::filesystem::create_directory(folder.Path() / sub);
  trf::Bytes const bytes = trf::SampleFiles()[0];
  folder.MakeFile(sub + "/TRAFFIC.TRF", tlx::test::Bytes(bytes.begin(), bytes.end()));
  std::wstring const path = folder.PathOf(sub + "/TRAFFIC.TRF");

  mpl::TrafficMessaging_t traffic;
  EXPECT_FALSE(traffic.IsOpen());
  traffic.Open(path);
  EXPECT_TRUE(traffic.IsOpen());
  EXPECT_EQ(traffic.Folder(), folder.PathOf(sub) + L"/");
  EXPECT_EQ(traffic.WorkArea().country_count, 2);
  trf_cntry_tbl_rec_type rec;
  TRF_wa_type wa = traffic.WorkArea();
  EXPECT_EQ(trf_get_cntry_rec(&wa, &rec), MDB_OK);
  EXPECT_EQ(rec.extended_country_code, 0xE1);
  EXPECT_EQ(traffic.Close(), MDB_OK);
  EXPECT_FALSE(traffic.IsOpen());

  mpl::TrafficMessaging_t opened(path);
  EXPECT_TRUE(opened.IsOpen());
}

TEST(TrafficMessaging, FailuresRaiseFileNotFoundWithThePath) {
  tlx::test::TempFolder_t folder("mpl_trf_");
  std::wstring const missing = folder.PathOf("NONE.TRF");
  try {
    mpl::TrafficMessaging_t traffic(missing);
    FAIL() << "no exception";
  } catch (fil::FileNotFound_t const& e) {
    EXPECT_EQ(e.Path(), missing);
  }
  // A file name outside ASCII names no file for the engine, even when it exists.
  trf::Bytes const bytes = trf::SampleFiles()[0];
  std::wstring const named = folder.MakeFile("Verkehr\xC3\xA4.TRF", tlx::test::Bytes(bytes.begin(), bytes.end()));
  mpl::TrafficMessaging_t traffic;
  EXPECT_THROW(traffic.Open(named), fil::FileNotFound_t);
  EXPECT_FALSE(traffic.IsOpen());
  // A refused version.
  trf::File_t f;
  f.version = 3;
  trf::Bytes const refused = trf::Build(f);
  std::wstring const old = folder.MakeFile("OLD.TRF", tlx::test::Bytes(refused.begin(), refused.end()));
  EXPECT_THROW(traffic.Open(old), fil::FileNotFound_t);
  EXPECT_FALSE(traffic.IsOpen());
}

}  // namespace mpl_traffic_messaging_tests
