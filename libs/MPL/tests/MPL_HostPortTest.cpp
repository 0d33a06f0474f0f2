// The engine's host port over a bundle maps database.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <numeric>
#include <thread>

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
  // Only -1 reads on: a position of 2 GB or more (from a damaged file) reads nothing, and
  // the handle stays where it was.
  for (const int32_t beyond : {static_cast<int32_t>(0x80000000u), -2}) {
    buffer[0] = 0;
    EXPECT_EQ(MDB_FAIL, mdb_fread(mFile, beyond, buffer, 1, nullptr)) << beyond;
    EXPECT_EQ(0, buffer[0]);
  }
  ASSERT_EQ(MDB_OK, mdb_fread(mFile, -1, buffer, 1, nullptr));
  EXPECT_EQ('h', buffer[0]);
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

// What the host knows of an open file's bytes: a file reopened unchanged keeps its identity
// (through the maps database and beside the maps) while each open gets a serial of its own;
// another file, a file changed (in place with the same size, or replaced), a file changed
// too recently to be told apart by its times, and a handle the host port did not open get
// other identities.
TEST_F(MplHostPort, FileIdentitiesHoldForUnchangedFilesOnly) {
  Bytes same(26, 'z');
  MakeFile("SAME.BIN", same);
  mHost->database =
      mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(PathOf(""))));
  auto identity_of = [&](char const* name, uint64_t* serial = nullptr) {
    mdb_file_type file = nullptr;
    EXPECT_EQ(MDB_OK, mdb_fopen(mHost.Get(), &file, name));
    mdb_file_identity_type const id = mdb_file_identity(file);
    if (serial != nullptr) *serial = mdb_file_serial(file);
    mdb_fclose(&file);
    return id;
  };
  // Just written (marked as changed now, however long the fixture's set-up took): its times
  // cannot vouch for it yet, so each open stands alone.
  std::filesystem::last_write_time(std::filesystem::path(PathOf("DATA.BIN")), std::filesystem::file_time_type::clock::now());
  mdb_file_identity_type const fresh = identity_of("DATA.BIN");
  EXPECT_EQ(mdb_file_identity_type::kOpen, fresh.kind);
  EXPECT_NE(fresh, identity_of("DATA.BIN"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  uint64_t s1 = 0, s2 = 0;
  mdb_file_identity_type const data = identity_of("DATA.BIN", &s1);
  EXPECT_EQ(mdb_file_identity_type::kBytes, data.kind);
  EXPECT_EQ(26u, data.size);
  EXPECT_EQ(data, identity_of("DATA.BIN", &s2));
  EXPECT_NE(0u, s1);
  EXPECT_GT(s2, s1);
  // Two handles open at once on one file: one identity, two serials.
  ASSERT_EQ(MDB_OK, mdb_fopen(mHost.Get(), &mFile, "DATA.BIN"));
  mdb_file_type beside = nullptr;
  ASSERT_EQ(MDB_OK, standard_fopen(mHost.Get(), &beside, "DATA.BIN"));
  EXPECT_EQ(data, mdb_file_identity(mFile));
  EXPECT_EQ(data, mdb_file_identity(beside));
  EXPECT_NE(mdb_file_serial(mFile), mdb_file_serial(beside));
  mdb_fclose(&beside);
  mdb_fclose(&mFile);
  // Another file of the same size.
  mdb_file_identity_type const other = identity_of("SAME.BIN");
  EXPECT_EQ(mdb_file_identity_type::kBytes, other.kind);
  EXPECT_NE(data, other);
  // DATA.BIN rewritten with other bytes of the same size, SAME.BIN replaced by a new file.
  Bytes changed(26, 'q');
  MakeFile("DATA.BIN", changed);
  std::filesystem::remove(std::filesystem::path(PathOf("SAME.BIN")));
  MakeFile("SAME.BIN", same);
  EXPECT_NE(data, identity_of("DATA.BIN"));
  EXPECT_NE(other, identity_of("SAME.BIN"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  mdb_file_identity_type const later = identity_of("DATA.BIN");
  EXPECT_EQ(mdb_file_identity_type::kBytes, later.kind);
  EXPECT_NE(data, later);
  EXPECT_NE(other, identity_of("SAME.BIN"));
  // A handle the host port did not open: itself until any file is opened or closed.
  EXPECT_EQ(mdb_file_identity_type::kNone, mdb_file_identity(nullptr).kind);
  int anything = 0;
  auto* foreign = reinterpret_cast<mdb_file_type>(&anything);
  mdb_file_identity_type const handle = mdb_file_identity(foreign);
  EXPECT_EQ(mdb_file_identity_type::kHandle, handle.kind);
  EXPECT_EQ(handle, mdb_file_identity(foreign));
  EXPECT_EQ(0u, mdb_file_serial(foreign));
  identity_of("DATA.BIN");
  EXPECT_NE(handle, mdb_file_identity(foreign));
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
