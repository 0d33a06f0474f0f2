// The side-file host functions over the calling thread's map factory, with a side-file list
// the test supplies (three built side files, one with a bad tag, and a name that opens
// nothing), the engine's side-file work area through them, and the label values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "MDB_SideFiles.h"
#include "MPL_LabelValues.h"
#include "MPL_MapFactory.h"
#include "MPL_SidFiles.h"
#include "TDB_Family.h"
#include "TLX_SideFileList.h"
#include "TLX_SideFiles.h"
#include "TLX_TestFolder.h"

namespace mpl_sid_files_tests {

using namespace tlx::mapbuild;

// Listed_t calls this before its side files are built and opened by path; every fixture calls it
// again, and the repeat is left to RegisterMassStorageOnce.
void RegisterMassStorage() { RegisterMassStorageOnce(); }

tdb::Family_t FamilyOf(std::vector<std::wstring> const& files) { return SideFileFamily(files); }

struct Listed_t {
  tlx::test::TempFolder_t folder{"mpl_sid_"};
  // Declared after the folder, so it is destroyed first; the manager reached through it is gone
  // from this fixture before the folder is.
  mpl::MapFactory_t factory = mpl::MapFactory();
  Listed_t() {
    RegisterMassStorage();
    SideFile_t f0, f1, f2;
    f1.key = 2;
    f1.badTag = true;
    f2.copyright = "Second";
    std::vector<std::wstring> const names = {folder.MakeFile("F0.SID", BuildSideFile(f0)),
                                             folder.MakeFile("F1.SID", BuildSideFile(f1)), folder.PathOf("NONE.SID"),
                                             folder.MakeFile("F2.SID", BuildSideFile(f2))};
    Manager().LoadFileList(FamilyOf(names));
  }
  // Runs before the members are destroyed, so the manager swaps to an empty list while the folder
  // and its files still exist, and the next test on this thread doesn't inherit this one's list.
  ~Listed_t() { Manager().LoadFileList(FamilyOf({})); }
  mpl::SidFileManager_t& Manager() { return mpl::MapFactoryImpl(factory).SideFiles(); }
};

TEST(MplSidFiles, IterationByKey) {
  Listed_t listed;
  EXPECT_EQ(listed.Manager().Count(), 3u) << "the name that opens nothing is skipped";
  // Starts at 7 so that the zero after the init call is seen to come from that call.
  uint32_t handle = 7;
  MDB_sid_init_hndl(&handle);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(MDB_sid_iterate_first(1, &handle), 0u);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(MDB_sid_iterate_next(1, &handle), 0u);
  EXPECT_EQ(handle, 2u);
  // Status 3 means no further file of the key, and the handle stays at the last match (2) instead
  // of moving past the end.
  EXPECT_EQ(MDB_sid_iterate_next(1, &handle), 3u);
  EXPECT_EQ(handle, 2u);
  handle = 0;
  EXPECT_EQ(MDB_sid_iterate_first(2, &handle), 3u) << "the file of key 2 has a bad tag";
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(MDB_sid_hndls_equal(2, 2), 1u);
  EXPECT_EQ(MDB_sid_hndls_equal(2, 0), 0u);
  EXPECT_EQ(MDB_premium_pnt_addr_supported(), 1u);
}

TEST(MplSidFiles, OpeningAndClosing) {
  Listed_t listed;
  mdb_file_type file = nullptr;
  // Handle 1 is listed but has the bad tag, handle 3 is one past the last of the three. Both give
  // status 1 and leave the caller's pointer null.
  EXPECT_EQ(mdb_sid_open(1, &file), 1u);
  EXPECT_EQ(mdb_sid_open(3, &file), 1u);
  EXPECT_EQ(file, nullptr);
  ASSERT_EQ(mdb_sid_open(0, &file), 0u);
  mdb_file_type again = nullptr;
  // A second open of the same handle hands back the same file pointer. Opens are not counted, so
  // the single close below ends both.
  ASSERT_EQ(mdb_sid_open(0, &again), 0u);
  EXPECT_EQ(again, file);
  EXPECT_TRUE(listed.Manager().IsOpen(file));
  MDB_sid_wa wa;
  wa.file = file;
  EXPECT_EQ(mdb_sid_close(nullptr, &wa), 0u);
  EXPECT_FALSE(listed.Manager().IsOpen(file)) << "one close forgets a file opened twice";
  // The engine's work area through the host: the second file of key 1.
  MDB_sid_init_wa(&wa);
  // The work area's own handle drives the iteration: the first call leaves it at 0, the next moves
  // it to 2, which is then opened.
  ASSERT_EQ(MDB_sid_iterate_first(1, &wa.hndl), 0u);
  ASSERT_EQ(MDB_sid_iterate_next(1, &wa.hndl), 0u);
  ASSERT_EQ(MDB_sid_open_wa(wa.hndl, &wa), 0u);
  EXPECT_EQ(wa.hndl, 2u);
  EXPECT_TRUE(listed.Manager().IsOpen(wa.file));
  char* text = nullptr;
  ASSERT_EQ(MDB_sid_get_copyright_str(&wa, &text), 0u);
  EXPECT_STREQ(text, "Second");
  std::free(text);
  // Closing the work area nulls its file pointer, so the pointer is copied first to ask the
  // manager about it afterwards.
  mdb_file_type const held = wa.file;
  EXPECT_EQ(MDB_sid_close_wa(&wa), 0u);
  EXPECT_FALSE(listed.Manager().IsOpen(held));
  EXPECT_EQ(wa.file, nullptr);
  EXPECT_EQ(wa.copyright_pos, 0u);
  EXPECT_EQ(MDB_sid_open_wa(1, &wa), 1u);
}

TEST(MplSidFiles, HeldSideFilesAnswerAsTheThreadsFactory) {
  // Collects the handles, not the keys, of the files under key 1 by walking until a nonzero
  // status. With the fixture's list that is 0, then 2, then status 3.
  auto keys_of_one = [] {
    std::vector<unsigned> out;
    uint32_t handle = 0;
    for (unsigned s = MDB_sid_iterate_first(1, &handle); s == 0; s = MDB_sid_iterate_next(1, &handle))
      out.push_back(handle);
    return out;
  };
  {
    Listed_t listed;
    std::vector<unsigned> const plain = keys_of_one();
    ASSERT_EQ(plain, (std::vector<unsigned>{0, 2}));
    // Declared after the fixture, so this hold ends before the fixture's destructor empties the
    // list.
    mpl::HeldSideFiles_t const held;
    EXPECT_EQ(keys_of_one(), plain);
    {
      mpl::HeldSideFiles_t const inner;
      EXPECT_EQ(keys_of_one(), plain);
    }
    EXPECT_EQ(keys_of_one(), plain) << "the outer hold stays after the inner one ends";
    // Opening and closing under a hold must reach the same manager that the fixture sees, not a
    // separate one.
    mdb_file_type file = nullptr;
    ASSERT_EQ(mdb_sid_open(2, &file), 0u);
    EXPECT_TRUE(listed.Manager().IsOpen(file));
    MDB_sid_wa wa;
    wa.file = file;
    EXPECT_EQ(mdb_sid_close(nullptr, &wa), 0u);
    EXPECT_FALSE(listed.Manager().IsOpen(file));
    // A list loaded while held is the one the lookups see.
    listed.Manager().LoadFileList(FamilyOf({}));
    EXPECT_TRUE(keys_of_one().empty());
  }
  // Both released: the thread's factory is made afresh, without a list.
  EXPECT_TRUE(keys_of_one().empty());
}

TEST(MplSidFiles, WithoutAListNothingIsFound) {
  // A factory exists here but no list was loaded: iteration ends at once with status 3, and even
  // handle 0 can't be opened.
  mpl::MapFactory_t const factory = mpl::MapFactory();
  uint32_t handle = 0;
  EXPECT_EQ(MDB_sid_iterate_first(1, &handle), 3u);
  mdb_file_type file = nullptr;
  EXPECT_EQ(mdb_sid_open(0, &file), 1u);
}

// Leading blanks are skipped and text after the number is ignored, but a number after other text
// doesn't count. A foot is 0.3048 m, so "12.5 ft" gives 12.5 * 0.3048 = 3.81. Depth and elevation
// read a label alike, sign included.
TEST(MplLabelValues, NumbersAtTheLabelsStartInFeet) {
  struct Case_t {
    std::wstring label;
    bool set;
    double metres;
  };
  for (Case_t const& c : {Case_t{L"  10", true, 3.048}, Case_t{L"12.5 ft", true, 3.81}, Case_t{L"-2", true, -0.6096},
                          Case_t{L"abc", false, 0}, Case_t{L"", false, 0}, Case_t{L"ft 12", false, 0}}) {
    SCOPED_TRACE(std::string(c.label.begin(), c.label.end()));
    glo::Optional_t<double> const depth = mpl::GetDepthFromLabel(c.label);
    glo::Optional_t<double> const height = mpl::GetElevationFromLabel(c.label);
    ASSERT_EQ(depth.IsKnown(), c.set);
    ASSERT_EQ(height.IsKnown(), c.set);
    // An unset result has no value to read, so the numbers are compared only for labels that gave
    // one.
    if (c.set) {
      EXPECT_NEAR(depth.Value(), c.metres, 1e-9);
      EXPECT_NEAR(height.Value(), c.metres, 1e-9);
    }
  }
}

}  // namespace mpl_sid_files_tests
