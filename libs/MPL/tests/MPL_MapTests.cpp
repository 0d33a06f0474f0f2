// mpl::Map_t and mpl::MapWorkArea_t over tiles built by the test map builder: opening,
// metadata, the search boxes, sharing between copies, and the closing of every file of a
// tile exactly once (through a maps database whose files count their opening and closing).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "FIL_CachedReadFile.h"
#include "GEO_Box.h"
#include "MDB_Areas.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "MPL_MapWorkArea.h"
#include "TLX_MapTileFolder.h"
#include "WIN_Encoding.h"

namespace mpl_map_tests {

using namespace tlx::mapbuild;

// Opened and closed files, by path.
std::map<std::wstring, int>& Opened() {
  static std::map<std::wstring, int> counts;
  return counts;
}
std::map<std::wstring, int>& Closed() {
  static std::map<std::wstring, int> counts;
  return counts;
}

class CountingFile_t : public fil::CachedReadFile_t {
 public:
  explicit CountingFile_t(std::wstring const& path) : fil::CachedReadFile_t(path, 12UL), mPath(path) { ++Opened()[path]; }
  ~CountingFile_t() override { ++Closed()[mPath]; }
  CountingFile_t* CloneForRead() const override { return new CountingFile_t(mPath); }

 private:
  std::wstring mPath;
};

class CountingDatabase_t : public mpl::MapsDatabaseBundle_t {
 public:
  using mpl::MapsDatabaseBundle_t::MapsDatabaseBundle_t;
  glo::AutoPtr<fil::FileIntf_t> OpenFile(std::wstring const& name) const override {
    return glo::AutoPtr<fil::FileIntf_t>(new CountingFile_t(Path() + name));
  }
};

Tile_t MapTile(std::string const& name = "TIMEZONE") {
  Tile_t t = FullTile(name, {{0, false, 24, 1}, {1, false, 20, 1}});
  t.year = 2005;
  t.mapNumber = 0x4242;
  t.mapFlags = 0x00050001;  // series 5, combinable
  t.scale = 1000;
  Subdivision_t top, child;
  child.parent = 0;
  Feature_t zone;
  zone.type = 0x0D;
  zone.points = {{0, 0}, {8, 0}, {8, 8}};
  child.extAreas = {zone};
  t.subdivisions = {top, child};
  return t;
}

struct Placed_t {
  TileFolder_t folder;
  mpl::MapsDatabase_t database;
  explicit Placed_t(Tile_t const& tile, bool counting = false) {
    folder.Place(Build(tile));
    std::wstring const path = folder.PathOf("");
    database = counting ? mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new CountingDatabase_t(path)))
                        : mpl::MapsDatabase_t(glo::SmartPtr_t<mpl::MapsDatabaseIntf_t const>(new mpl::MapsDatabaseBundle_t(path)));
  }
};

TEST(MplMap, ADefaultMapIsClosed) {
  mpl::Map_t map;
  EXPECT_EQ(map.ProductId(), 0u);
  EXPECT_EQ(map.Locale(), win::AsciiEncoding());
  EXPECT_DEATH((void)map.Id(), "");
  EXPECT_DEATH((void)map.Name(), "");
  EXPECT_DEATH((void)map.Info(), "");
  EXPECT_DEATH((void)map.Extents(), "");
  EXPECT_DEATH((void)map.CopyrightLabels(), "");
  // Setters do nothing on a closed map.
  map.BoundingBox(geo::Box_t());
  map.Resolution(24);
}

TEST(MplMap, OpensTheTimeZoneMapWithItsMetadata) {
  Placed_t placed(MapTile());
  mpl::Map_t map(1, placed.database, L"TIMEZONE", L"");
  EXPECT_EQ(map.ProductId(), 1u);
  EXPECT_EQ(map.UserHandle().family_id, 0);
  EXPECT_EQ(map.Id(), 0x4242u);
  EXPECT_EQ(map.Name(), L"TIMEZONE");
  EXPECT_EQ(map.Locale(), win::EncodingFromWindowsCodePage(1252));
  EXPECT_EQ(map.Series(), 5);
  EXPECT_TRUE(map.IsBaseMap());
  EXPECT_TRUE(map.IsCombinable());
  EXPECT_EQ(map.ScaleResolution(), 195);
  EXPECT_EQ(map.MinResolution(), 20);
  EXPECT_EQ(map.MaxResolution(), 24);
  EXPECT_EQ(map.Info().map_id, 0x4242u);
  // The three filters are inclusive and empty: every type passes, and the area walk finds
  // the tile's one area.
  MDB_work_area_tag_type& wa = map.WorkArea();
  for (mpl::Filter_t const* f : {&wa.area_filter, &wa.line_filter, &wa.point_filter}) {
    EXPECT_FALSE(f->exclusive());
    EXPECT_TRUE(f->has(0x8D, 3));
  }
  mdb_ual_type_tag area;
  EXPECT_EQ(MDB_get_1st_area(&wa, &area, 257, nullptr), MDB_OK);
  EXPECT_EQ(area.type, 0x8D);
  // The product family is the product id's upper half.
  Placed_t other(MapTile("OTHER"));
  mpl::Map_t family(0x00070001, other.database, L"OTHER", L"");
  EXPECT_EQ(family.UserHandle().family_id, 7);
}

TEST(MplMap, HeaderDetails) {
  Tile_t tile = MapTile();
  tile.codePage = 0;
  tile.treHeaderLength = 70;  // no map flags: series 0
  tile.year = 2000;
  tile.subdivisions.clear();
  tile.nodHeaderLength = 0;  // a routing graph needs the long header
  Placed_t placed(tile);
  mpl::Map_t map(1, placed.database, L"TIMEZONE", L"");
  EXPECT_EQ(map.Series(), 0);
  EXPECT_FALSE(map.IsBaseMap());
  EXPECT_FALSE(map.IsCombinable());
  EXPECT_EQ(map.ScaleResolution(), 0);
  EXPECT_EQ(map.Encoding(), win::EncodingFromWindowsCodePage(1252));
  EXPECT_TRUE(map.CopyrightLabels().empty());
  // The exclusion box: set, read back, cleared by a new search box.
  geo::Box_t const box = static_cast<geo::Box_t>(MDB_bbox_type{1000, 2000, -1000, -2000});
  map.ExclusionaryBoundingBox(glo::Optional_t<geo::Box_t>(box));
  EXPECT_TRUE(map.ExclusionaryBoundingBox().IsKnown());
  map.BoundingBox(box);
  EXPECT_FALSE(map.ExclusionaryBoundingBox().IsKnown());
  EXPECT_EQ(map.WorkArea().srch_bbox.north, 1000);
}

TEST(MplMap, CopyrightLabelsAndLines) {
  Tile_t tile = MapTile();
  tile.copyrights = {0x10, 0x123456, 0x20};
  Placed_t placed(tile);
  mpl::Map_t map(1, placed.database, L"TIMEZONE", L"");
  EXPECT_EQ(map.CopyrightLabels(), (std::vector<uint32_t>{0x10, 0x123456, 0x20}));
  EXPECT_EQ(mpl::Map_t::CopyrightLine(L"\u00A9 2026 Talvex"), L"\u00A9 2026 Talvex");
  EXPECT_EQ(mpl::Map_t::CopyrightLine(L"Talvex"), L"\u00A9 Talvex");
  EXPECT_EQ(mpl::Map_t::CopyrightLine(L""), L"");
}

TEST(MplMap, AFailedOpenThrowsAndLeavesTheMapClosed) {
  Placed_t placed(MapTile());
  mpl::Map_t map;
  try {
    map.Open(1, placed.database, L"MISSING", L"");
    FAIL() << "no exception";
  } catch (mpl::MdbException_t const& e) {
    EXPECT_NE(std::wstring(e.Message()).find(L"Map: MISSING\nSort: \n"), std::wstring::npos);
  }
  EXPECT_DEATH((void)map.Id(), "");
}

TEST(MplMap, CopiesShareTheTileWhichClosesOnceWithTheLastCopy) {
  Opened().clear();
  Closed().clear();
  {
    Placed_t placed(MapTile(), true);
    // A sort work area of the caller's own, whose file the map clones.
    MDB_srt_wa_tag_type sort{};
    sort.file = new CountingFile_t(placed.folder.PathOf("TIMEZONE.TRE"));
    {
      mpl::Map_t first(1, placed.database, L"TIMEZONE", sort);
      EXPECT_NE(first.SortWorkArea().file, sort.file);
      // Opening closes what it does not keep (the tile's elevation file without layers).
      auto closes = [] {
        int n = 0;
        for (auto const& [path, count] : Closed()) n += count;
        return n;
      };
      int const afterOpen = closes();
      mpl::Map_t copy(first);
      mpl::Map_t assigned;
      assigned = first;
      first.Close();
      EXPECT_DEATH((void)first.Id(), "");
      EXPECT_EQ(copy.Id(), 0x4242u);
      mdb_ual_type_tag area;
      EXPECT_EQ(MDB_get_1st_area(&copy.WorkArea(), &area, 257, nullptr), MDB_OK);
      EXPECT_EQ(closes(), afterOpen) << "nothing closes while a copy holds the tile";
      copy.Close();
      EXPECT_EQ(assigned.Id(), 0x4242u);
    }
    delete sort.file;
  }
  ASSERT_FALSE(Opened().empty());
  for (auto const& [path, n] : Opened()) EXPECT_EQ(Closed()[path], n) << std::string(path.begin(), path.end());
  // The tile's sub-files and the clone of the sort file: each closed once.
  int sortCloses = 0;
  for (auto const& [path, n] : Closed())
    if (path.find(L"TIMEZONE.TRE") != std::wstring::npos) sortCloses = n;
  EXPECT_EQ(sortCloses, 3);  // the tile's TRE, the map's clone and the caller's own
}

// A sort file that can no longer be opened a second time (its card was taken out): the open
// fails, and the caller's own handle is neither closed by the map nor shared with it.
TEST(MplMap, ASortFileThatCannotBeClonedStaysTheCallers) {
  Placed_t placed(MapTile());
  std::filesystem::path const sortPath(placed.folder.PathOf("GONE.SRT"));
  { std::ofstream(sortPath) << "sort table"; }
  MDB_srt_wa_tag_type sort{};
  sort.file = new fil::CachedReadFile_t(sortPath.wstring(), 12UL);
  std::filesystem::remove(sortPath);
  {
    mpl::Map_t map;
    EXPECT_ANY_THROW(map.Open(1, placed.database, L"TIMEZONE", sort));
    EXPECT_EQ(map.SortWorkArea().file, nullptr);
  }
  char byte = 0;
  EXPECT_EQ(mdb_fread(sort.file, 0, &byte, 1, nullptr), MDB_OK);
  EXPECT_EQ(byte, 's');
  EXPECT_EQ(mdb_fclose(&sort.file), MDB_OK);
}

TEST(MplMapWorkArea, ClosesOnlyAnOpenTile) {
  Opened().clear();
  Closed().clear();
  Placed_t placed(MapTile(), true);
  std::wstring const rgnPath = placed.folder.PathOf("TIMEZONE.RGN"), trePath = placed.folder.PathOf("TIMEZONE.TRE");
  {
    // A failed open leaves map id 0: the destructor closes nothing.
    glo::SmartPtr_t<MDB_user_hndl_type_struct> host(new MDB_user_hndl_type_struct);
    host->database = placed.database;
    glo::SmartPtr_t<mpl::MapWorkArea_t> holder(new mpl::MapWorkArea_t);
    EXPECT_FALSE(holder->IsOpen());
    EXPECT_NE(MDB_open(&holder->WorkArea(), "MISSING", nullptr, host.Get()), MDB_OK);
    EXPECT_EQ(holder->WorkArea().map_id, 0u);
  }
  struct Case_t {
    uint32_t mapId;
    bool tre;
    int closes;
  };
  // Map id 0; a map id without a TRE file; both (the tile is open and closes).
  for (Case_t c : {Case_t{0, true, 0}, Case_t{5, false, 0}, Case_t{5, true, 1}}) {
    Closed().clear();
    CountingFile_t* rgn = new CountingFile_t(rgnPath);
    CountingFile_t* tre = c.tre ? new CountingFile_t(trePath) : nullptr;
    {
      glo::SmartPtr_t<mpl::MapWorkArea_t> holder(new mpl::MapWorkArea_t);
      holder->WorkArea().map_id = c.mapId;
      holder->WorkArea().rgn_file = rgn;
      holder->WorkArea().tre_file = tre;
      EXPECT_EQ(holder->IsOpen(), c.closes == 1);
    }
    EXPECT_EQ(Closed()[rgnPath], c.closes) << c.mapId << " " << c.tre;
    if (c.closes == 0) {
      delete rgn;
      delete tre;
    }
  }
}

}  // namespace mpl_map_tests
