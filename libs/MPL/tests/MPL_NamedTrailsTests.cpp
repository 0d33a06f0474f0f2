// Named-trail databases of a family, written by sqlite3 through the test map builder: the
// thread's manager (one open file, registered once, closed at thread end), the searches by
// box, by name (hostile names bound, never run), segments, information and icons, and the
// segment lists carried over a thread stack.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Utf.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "MDB_SqlFile.h"
#include "MDB_SqlFileSystem.h"
#include "MPL_NamedTrails.h"
#include "MPL_ProductFixture.h"
#include "TDB_Family.h"
#include "TDB_ProductDir.h"
#include "THR_Stack.h"
#include "TLX_NamedTrails.h"
#include "TLX_NamedTrailsFamily.h"
#include "TLX_TestFolder.h"

namespace mpl_named_trails_test {

using tlx::mapbuild::NamedTrail_t;
using tlx::mapbuild::TrailSeg_t;

// The upper 16 bits are the family id, which the fixture takes with >> 16: 0x31 for this product
// and 0x32 for the bare one.
constexpr uint32_t kTrailProduct = 0x00310001;
constexpr uint32_t kBareProduct = 0x00320001;

// A segment ends 100 units on in both directions, at node link + 1. Links numbered in a row and
// placed 100 apart therefore join up: link 30 runs from 1000 to 1100, where link 31 starts.
TrailSeg_t Seg(uint32_t link, int32_t lat, int32_t lon) { return {7, link, link, link + 1, lat, lon, lat + 100, lon + 100}; }

// The trails differ in what the tests need: 3 has an icon, 5 has none, and 9 has no description
// and lies far from every box searched.
std::vector<NamedTrail_t> SampleTrails() {
  NamedTrail_t ridge{3, "Upper Ridge Loop", "Along the ridge", 2, 0xFF0000, {0x89, 'P', 'N', 'G', 1, 2}, {}};
  ridge.segs = {Seg(30, 1000, 1000), Seg(31, 1100, 1100), Seg(32, 1200, 1200)};
  NamedTrail_t lake{5, "Lake Path", "Round the lake", 1, 0x00FF00, {}, {Seg(50, 5000, 5000), Seg(51, 5100, 5100)}};
  NamedTrail_t far{9, "Far Away Track", "", 3, 0, {}, {Seg(90, 900000, 900000)}};
  return {ridge, lake, far};
}

// Arguments come as south, west, north, east, but the box is built from its north-east corner
// first and its south-west corner second.
geo::Box_t Box(int32_t south, int32_t west, int32_t north, int32_t east) {
  return geo::Box_t(geo::Position_t(geo::Semicircle_t(north), geo::Semicircle_t(east)),
                    geo::Position_t(geo::Semicircle_t(south), geo::Semicircle_t(west)));
}

// Two families in the product directory: one with a named-trails file, one without.
struct TrailFamilies_t {
  tlx::test::TempFolder_t folder{"mpl_trails_"};
  mpl_product_fixture::Products_t products{{}};
  mpl_product_fixture::Installed_t trailMaps{kTrailProduct, 1};
  mpl_product_fixture::Installed_t bareMaps{kBareProduct, 1};
  // Built from folder, so it has to be declared after it: members are initialized in the order of
  // declaration.
  std::string path = (folder.Path() / "trails.db").string();

  TrailFamilies_t() {
    // The file is written before the family that names it is registered. EXPECT is used because
    // the ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(tlx::mapbuild::WriteNamedTrailsFile(path, SampleTrails()));
    std::wstring const wide = base::string::FromUtf8(path);
    tdb::ProductDir().AddProduct(tdb::Family_t(kTrailProduct >> 16, L"Trails", tdb::eBundle, tdb::eLocalFileSystem,
                                               {}, {}, {}, {}, tlx::mapbuild::NamedTrailsFamilyFiles(wide)),
                                 trailMaps.product);
    // The same family call with an empty last argument, the place where the other family passes
    // its trails file.
    tdb::ProductDir().AddProduct(
        tdb::Family_t(kBareProduct >> 16, L"Bare", tdb::eBundle, tdb::eLocalFileSystem, {}, {}, {}, {}, {}),
        bareMaps.product);
  }
  ~TrailFamilies_t() {
    // The manager belongs to the thread and would keep the file open after the fixture. It is
    // closed first, while the folder still exists, and the products leave the directory while
    // their Installed_t members still live.
    mpl::NamedTrailDbManager().Close();
    tdb::ProductDir().RemoveProduct(kBareProduct);
    tdb::ProductDir().RemoveProduct(kTrailProduct);
  }
};

std::wstring Wide(std::string const& s) { return base::string::FromUtf8(s); }

TEST(MplNamedTrails, ManagerKeepsOneOpenFileRegisteredOnce) {
  tlx::test::TempFolder_t folder("mpl_trails_");
  std::string const a = (folder.Path() / "a.db").string(), b = (folder.Path() / "b.db").string();
  ASSERT_TRUE(tlx::mapbuild::WriteNamedTrailsFile(a, SampleTrails(), "PART-A"));
  ASSERT_TRUE(tlx::mapbuild::WriteNamedTrailsFile(b, SampleTrails(), "PART-B"));
  mpl::NamedTrailDbManager_t& manager = mpl::NamedTrailDbManager();
  // Holds only if no earlier test on this thread left a file open, which is why the fixture closes
  // the manager when it ends.
  EXPECT_EQ(manager.DbPartNumber(), L"");
  manager.Open(Wide(a));
  // Keeping a reference allows the identity check below and, once b is open, shows that the
  // manager closes the old file itself and does not wait for the last reference to go.
  std::shared_ptr<mdb::SqlFile_t> const first = manager.File();
  ASSERT_TRUE(first);
  manager.Open(Wide(a));
  // Opening the same path again keeps the same object and adds no second registration.
  EXPECT_EQ(manager.File(), first);
  EXPECT_EQ(manager.Registry().GetNumFiles(), 1u);
  EXPECT_EQ(manager.DbPartNumber(), L"PART-A");
  uint32_t count = 0;
  // Asks the engine's C interface, which must agree with the registry about what is open on this
  // thread.
  SQL_get_num_db_by_class(kMdbNamedTrailClass, &count);
  EXPECT_EQ(count, 1u);

  manager.Open(Wide(b));
  EXPECT_FALSE(first->IsOpen());
  EXPECT_EQ(manager.Registry().GetNumFiles(), 1u);
  EXPECT_EQ(manager.Registry().FileAtPath(a), nullptr);
  EXPECT_NE(manager.Registry().FileAtPath(b), nullptr);
  EXPECT_EQ(manager.DbPartNumber(), L"PART-B");

  // A missing file closes the open one and leaves none.
  manager.Open(Wide((folder.Path() / "missing.db").string()));
  // A failed open does not fall back to b: the old file is gone from the registry as well.
  EXPECT_FALSE(manager.File());
  EXPECT_EQ(manager.Registry().GetNumFiles(), 0u);

  // A file that is no database opens (SQLite reads lazily) but is no named-trail database.
  std::wstring const junk = folder.MakeFile("junk.db", tlx::test::Bytes(4096, 0x5A));
  manager.Open(junk);
  SQL_get_num_db_by_class(kMdbNamedTrailClass, &count);
  EXPECT_EQ(count, 0u);
  manager.Close();
  EXPECT_EQ(manager.Registry().GetNumFiles(), 0u);
}

TEST(MplNamedTrails, FamilyWithoutTrailsFileGivesEmptyResults) {
  TrailFamilies_t f;
  // Filled beforehand to show that a failed call leaves the caller's bytes alone.
  std::vector<uint8_t> icon{1, 2, 3};
  EXPECT_FALSE(mpl::NamedTrailSearch().OpenTrailDb(kBareProduct));
  EXPECT_FALSE(mpl::NamedTrailSearch().OpenTrailDb(0x00990001));  // unknown family
  EXPECT_TRUE(mpl::NamedTrailSearch().FindTrails(kBareProduct, Box(0, 0, 10000, 10000), 10).empty());
  EXPECT_FALSE(mpl::NamedTrailSearch().GetTrailIcon(kBareProduct, 3, icon));
  EXPECT_EQ(icon, (std::vector<uint8_t>{1, 2, 3}));
  MDB_trail_type info;
  EXPECT_FALSE(mpl::NamedTrailSearch().GetTrailInfo(kBareProduct, 3, info));
}

TEST(MplNamedTrails, SearchesByBoxNameAndKey) {
  TrailFamilies_t f;
  mpl::NamedTrailSearch_t const& search = mpl::NamedTrailSearch();
  // Nearest first from the box's centre; the far trail lies outside.
  std::vector<uint32_t> const near = search.FindTrails(kTrailProduct, Box(0, 0, 8000, 8000), 10);
  // The centre is (4000, 4000). Lake Path starts at 5000, 1000 away on each axis, while the ridge
  // ends at 1300, 2700 away, so 5 comes before 3.
  EXPECT_EQ(near, (std::vector<uint32_t>{5, 3}));
  // Both trails lie inside this box, so the single result comes from the limit.
  EXPECT_EQ(search.FindTrails(kTrailProduct, Box(0, 0, 6000, 6000), 1).size(), 1u);
  EXPECT_TRUE(search.FindTrails(kTrailProduct, Box(-900, -900, -500, -500), 10).empty());

  // The box is a single point far from the ridge, so it does not restrict a search by name. The
  // text matches inside "Upper Ridge Loop" and without regard to case.
  EXPECT_EQ(search.FindTrailsByName(kTrailProduct, Box(0, 0, 0, 0), L"ridge lo", 10), (std::vector<uint32_t>{3}));
  // The percent sign acts as a wildcard: "a", anything, "h" fits "Lake Path" alone, and no name
  // contains the three characters as they stand.
  EXPECT_EQ(search.FindTrailsByName(kTrailProduct, Box(0, 0, 0, 0), L"a%h", 10), (std::vector<uint32_t>{5}));
  // Put into the statement as text, the last of these would make its condition true for every
  // trail. Bound as a value, each is just a name that no trail has.
  for (std::wstring hostile : {L"'", L"\"", L"; DROP TABLE trails; --", L"' OR 1=1 --"}) {
    EXPECT_TRUE(search.FindTrailsByName(kTrailProduct, Box(0, 0, 0, 0), hostile, 10).empty()) << base::string::ToUtf8(hostile);
  }
  // Closed before the file is read from outside the manager. The count of 3 shows that the DROP
  // TABLE text removed nothing.
  mpl::NamedTrailDbManager().Close();
  EXPECT_EQ(tlx::mapbuild::QuerySqlite(f.path, "SELECT COUNT(*) FROM trails;"), "3\n");

  MDB_trail_type info;
  // Works straight after the Close above: a search opens the family's file again when it needs it.
  ASSERT_TRUE(search.GetTrailInfo(kTrailProduct, 3, info));
  EXPECT_EQ(info.id, 3u);
  EXPECT_EQ(info.difficulty, 2u);
  EXPECT_EQ(info.colour, 0xFF0000u);
  EXPECT_STREQ(info.name, "Upper Ridge Loop");
  EXPECT_STREQ(info.description, "Along the ridge");
  // True says that the database could be asked, not that the trail exists. An unknown id shows as
  // id 0 and an empty name, and info still held trail 3 before, so the call must have cleared it.
  ASSERT_TRUE(search.GetTrailInfo(kTrailProduct, 77, info));
  EXPECT_EQ(info.id, 0u);
  EXPECT_STREQ(info.name, "");

  std::vector<uint8_t> icon;
  ASSERT_TRUE(search.GetTrailIcon(kTrailProduct, 3, icon));
  EXPECT_EQ(icon, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2}));
  std::vector<uint8_t> kept{9};
  // Here false means a trail without an icon, and as with a missing database the output is left
  // untouched.
  EXPECT_FALSE(search.GetTrailIcon(kTrailProduct, 5, kept));
  EXPECT_EQ(kept, std::vector<uint8_t>{9});

  mpl::TrailSegments_t const segs = search.FindTrailSegments(kTrailProduct, 3);
  ASSERT_EQ(segs.size(), 3u);
  // The segments come back in the order written: for i = 2, link 32 starts at 1200 and ends at
  // 1300.
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(segs[i].link_id, 30 + i);
    EXPECT_EQ(segs[i].trail_id, 3u);
    EXPECT_EQ(segs[i].org_lat, static_cast<int32_t>(1000 + 100 * i));
    EXPECT_EQ(segs[i].dst_lon, static_cast<int32_t>(1100 + 100 * i));
  }
  EXPECT_TRUE(search.FindTrailSegments(kTrailProduct, 77).empty());
}

TEST(MplNamedTrails, SegmentsKeepTheirOrderOverAStack) {
  mpl::TrailSegments_t segs;
  for (uint32_t i = 0; i < 4; ++i) {
    // The number ranges of the id fields do not overlap (1 to 4, 10 to 13, 20 to 23 and so on), so
    // swapped fields would show. The negative coordinates check that signs survive.
    segs.push_back({i + 1, 10 + i, 20 + i, 30 + i, 40 + i, -1000 - int32_t(i), 2000 + int32_t(i), 3000, -(1 << 30)});
  }
  thr::Stack_t stack;
  segs.Push(stack);
  // The count sits on top: 8 bytes.
  uint64_t count = 0;
  // Copied out with memcpy because the bytes on the stack need not be aligned for a 64-bit read.
  std::memcpy(&count, stack.end() - 8, 8);
  EXPECT_EQ(count, 4u);
  mpl::TrailSegments_t back;
  // One segment is already in the list, so a size of 4 and not 5 afterwards shows that Pop
  // replaces the contents.
  back.push_back(segs[0]);
  back.Pop(stack);
  // Pop takes the count as well as the segments, leaving nothing for whoever reads the stack next.
  EXPECT_TRUE(stack.empty());
  ASSERT_EQ(back.size(), segs.size());
  // A stack gives back last what went in first, so equal indexes show that the original order was
  // restored.
  for (std::size_t i = 0; i < segs.size(); ++i) {
    EXPECT_EQ(back[i].map_id, segs[i].map_id);
    EXPECT_EQ(back[i].link_id, segs[i].link_id);
    EXPECT_EQ(back[i].trail_id, segs[i].trail_id);
    EXPECT_EQ(back[i].org_node_id, segs[i].org_node_id);
    EXPECT_EQ(back[i].dst_node_id, segs[i].dst_node_id);
    EXPECT_EQ(back[i].org_lat, segs[i].org_lat);
    EXPECT_EQ(back[i].org_lon, segs[i].org_lon);
    EXPECT_EQ(back[i].dst_lat, segs[i].dst_lat);
    EXPECT_EQ(back[i].dst_lon, segs[i].dst_lon);
  }
}

TEST(MplNamedTrails, EachThreadHasItsOwnManagerAndClosesItsFilesAtExit) {
  tlx::test::TempFolder_t folder("mpl_trails_");
  std::string const a = (folder.Path() / "a.db").string();
  ASSERT_TRUE(tlx::mapbuild::WriteNamedTrailsFile(a, SampleTrails()));
  mpl::NamedTrailDbManager_t* const mine = &mpl::NamedTrailDbManager();
  // Makes sure this thread has no file open, so that the count of 0 at the end speaks only about
  // the worker's file.
  mine->Close();
  mpl::NamedTrailDbManager_t* theirs = nullptr;
  // A weak reference watches the file without keeping it alive; a shared one would itself prevent
  // the expiry that is checked below.
  std::weak_ptr<mdb::SqlFile_t> opened;
  uint32_t seenThere = 0;
  std::thread worker([&] {
    theirs = &mpl::NamedTrailDbManager();
    // The worker never calls Close, so the release has to come from the end of the thread.
    theirs->Open(Wide(a));
    opened = theirs->File();
    SQL_get_num_db_by_class(kMdbNamedTrailClass, &seenThere);
  });
  worker.join();
  // An address comparison only; the worker's manager must not be used after the join.
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(seenThere, 1u);
  EXPECT_TRUE(opened.expired());
  // Starts at 5 so that the 0 expected below has to come from the call.
  uint32_t seenHere = 5;
  mpl::NamedTrailDbManager();
  SQL_get_num_db_by_class(kMdbNamedTrailClass, &seenHere);
  EXPECT_EQ(seenHere, 0u);
}

}  // namespace mpl_named_trails_test
