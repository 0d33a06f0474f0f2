// The engine's host port over a bundle maps database.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <numeric>

#include "FIL_FileIntf.h"
#include "FND_Bundle.h"
#include "MDB_HostPort.h"
#include "MPL_HostPort.h"
#include "MPL_MapsDatabase.h"
#include "TLX_TestFolder.h"

namespace {

using tlx::test::Bytes;

class MplHostPort : public tlx::test::TempFolderTest_t {
 protected:
  MplHostPort() : TempFolderTest_t("tlx_host_port_") {
    Bytes data(26);
    std::iota(data.begin(), data.end(), 'a');
    MakeFile("DATA.BIN", data);
    MakeFile("Mixed.Tre", {1, 2, 3});
    mHost.Set(new MDB_user_hndl_type_struct);
    mHost->database =
        mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(PathOf(""))));
    mHost->folder = PathOf("");
  }
  ~MplHostPort() override {
    mdb_fclose(&mFile);
  }
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  mdb_file_type mFile = nullptr;
};

TEST_F(MplHostPort, SeekOriginsAndFailures) {
  ASSERT_EQ(MDB_OK, mdb_fopen(mHost.Get(), &mFile, "DATA.BIN"));
  EXPECT_EQ(1u, MDB_fopen_chk(mFile));
  EXPECT_EQ(26u, mdb_fseek(mFile, 0, 2));
  EXPECT_EQ(20u, mdb_fseek(mFile, 6, 2));
  EXPECT_EQ(19u, mdb_fseek(mFile, -1, 1));
  for (auto [offset, origin] : {std::pair{-5, 0}, {-5, 2}, {0, 3}, {27, 2}, {-20, 1}}) {
    EXPECT_EQ(0xFFFFFFFFu, mdb_fseek(mFile, offset, origin)) << offset << " " << origin;
    EXPECT_EQ(19u, mdb_ftell(mFile));
  }
  EXPECT_EQ(0xFFFFFFFFu, mdb_fseek(nullptr, 0, 0));
  EXPECT_EQ(0u, mdb_ftell(nullptr));
}

TEST_F(MplHostPort, ReadsContinueAndShortReadsFail) {
  ASSERT_EQ(MDB_OK, mdb_fopen(mHost.Get(), &mFile, "DATA.BIN"));
  char buffer[16] = {};
  int hooked = 0;
  mdb_ltoh_type const hook{[](void* data, void* ctx) {
                             ++*static_cast<int*>(ctx);
                             EXPECT_EQ('c', *static_cast<char*>(data));
                           },
                           &hooked};
  ASSERT_EQ(MDB_OK, mdb_fread(mFile, 2, buffer, 3, &hook));
  EXPECT_EQ(1, hooked);
  ASSERT_EQ(MDB_OK, mdb_fread(mFile, -1, buffer, 2, nullptr));
  EXPECT_EQ('f', buffer[0]);
  EXPECT_EQ('g', buffer[1]);
  EXPECT_EQ(MDB_FAIL, mdb_fread(mFile, 16, buffer, 16, &hook));
  EXPECT_EQ(std::string("qrstuvwxyz"), std::string(buffer, 10));
  EXPECT_EQ(1, hooked);
  EXPECT_EQ(MDB_FAIL, mdb_fread(nullptr, 0, buffer, 1, nullptr));
  // The page window at the position: the rest of the file, and the bytes up to the current one.
  mdb_fseek(mFile, 4, 0);
  uint8_t const* window = nullptr;
  uint32_t back = 0;
  EXPECT_EQ(22u, mdb_get_fbuf(mFile, &window, &back));
  EXPECT_EQ(5u, back);
  EXPECT_EQ('e', *window);
  EXPECT_EQ(0u, mdb_get_fbuf(nullptr, &window, nullptr));
}

TEST_F(MplHostPort, OpeningAndClosingSlots) {
  ASSERT_EQ(MDB_OK, mdb_fopen(mHost.Get(), &mFile, "DATA.BIN"));
  mdb_file_type const first = mFile;
  EXPECT_EQ(MDB_FAIL, mdb_fopen(mHost.Get(), &mFile, "Mixed.Tre"));
  EXPECT_EQ(first, mFile);
  EXPECT_EQ(26u, mdb_fseek(mFile, 0, 2));
  mdb_file_type other = nullptr;
  EXPECT_EQ(MDB_FAIL, mdb_fopen(mHost.Get(), &other, "MIXED.TRE"));
  EXPECT_EQ(MDB_FAIL, mdb_fopen(mHost.Get(), &other, "NONE.TRE"));
  EXPECT_EQ(MDB_FAIL, mdb_fopen(mHost.Get(), nullptr, "DATA.BIN"));
  EXPECT_EQ(nullptr, other);
  EXPECT_EQ(MDB_OK, mdb_fopen(mHost.Get(), &other, "Mixed.Tre"));
  EXPECT_EQ(MDB_OK, mdb_fclose(&other));
  EXPECT_EQ(nullptr, other);
  EXPECT_EQ(MDB_FAIL, mdb_fclose(&other));
  EXPECT_EQ(MDB_FAIL, mdb_fclose(nullptr));
  // Beside the maps: the host's folder plus the name.
  EXPECT_EQ(MDB_OK, standard_fopen(mHost.Get(), &other, "Mixed.Tre"));
  EXPECT_EQ(3u, mdb_fseek(other, 0, 2));
  mdb_fclose(&other);
  EXPECT_EQ(MDB_FAIL, standard_fopen(mHost.Get(), &other, "absent"));
  EXPECT_FALSE(mdb_is_tmp_file("A", ".TRE", mHost.Get()));
}

TEST(MplLanguage, LocalizationsToEngineCodes) {
  EXPECT_EQ(35, mpl::MdbLanguageCode("pt-BR"));
  EXPECT_EQ(35, mpl::MdbLanguageCode("pt_BR"));
  EXPECT_EQ(16, mpl::MdbLanguageCode("pt"));
  EXPECT_EQ(38, mpl::MdbLanguageCode("zh-Hans"));
  EXPECT_EQ(4, mpl::MdbLanguageCode(""));
  EXPECT_EQ(47, mpl::MdbLanguageCode("he"));
  bool found = true;
  EXPECT_EQ(4, mpl::MdbLanguageCode("en-GB", &found));
  EXPECT_FALSE(found);
  EXPECT_EQ(2, mpl::MdbLanguageCode("de-AT", &found));
  EXPECT_EQ(4, mpl::MdbLanguageCode("xx", &found));
}

// The language code is taken once per process from the main bundle's first preferred
// localization: these run alone in a process of their own (ALONE in CMakeLists.txt) and
// skip in company.
class MplLanguageAlone : public tlx::test::TempFolderTest_t {
 protected:
  MplLanguageAlone() : TempFolderTest_t("tlx_language_") {}
  void Bundle(char const* localization) {
    MakeTextFile("Info.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>\n");
    if (localization) MakeTextFile(std::string(localization) + ".lproj/mpl.strings", "");
    fnd::Bundle_t::ResetMainForTesting(mFolder.string());
  }
  ~MplLanguageAlone() override { fnd::Bundle_t::ResetMainForTesting(); }
};

TEST_F(MplLanguageAlone, PreferredLocalizationPtBr) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  Bundle("pt-BR");
  ::setenv("LANGUAGE", "pt_BR", 1);
  EXPECT_EQ(35, MDB_get_language());
  ::setenv("LANGUAGE", "", 1);
  fnd::Bundle_t::ResetMainForTesting();
  EXPECT_EQ(35, MDB_get_language());  // kept for the process
}

TEST_F(MplLanguageAlone, NoLocalizationIsEnglish) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  Bundle(nullptr);
  EXPECT_EQ(4, MDB_get_language());
}

TEST(MplUnits, EngineUnitsInMetres) {
  EXPECT_DOUBLE_EQ(3.048, mpl::MdbUnitsToMeters(10, 0));
  EXPECT_DOUBLE_EQ(0.3048, mpl::MdbUnitsToMeters(10, 1));
  EXPECT_DOUBLE_EQ(10, mpl::MdbUnitsToMeters(10, 2));
  EXPECT_DOUBLE_EQ(1, mpl::MdbUnitsToMeters(10, 3));
  EXPECT_DOUBLE_EQ(18.288, mpl::MdbUnitsToMeters(10, 4));
}

TEST(MplUnitsDeathTest, AnUnknownUnitIsABrokenPrecondition) {
  EXPECT_DEATH(mpl::MdbUnitsToMeters(10, 5), "");
}

}  // namespace
