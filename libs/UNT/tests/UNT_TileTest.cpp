// Opening map tiles built by the test map builder, loose and in a ".TMP" container, with
// golden sub-files assembled by hand from the header tables, and damaged tiles.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "MDB_MapInfo.h"
#include "MDB_Tile.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

// Hand-assembled TRE sub-files. Tile GOLD: created 2000-05-06 07:08, outline north and east
// 0x100000, south and west -0x100000 (24-bit), one level 0 of 24 bits with one subdivision.
// Header length 116: no map number; the level table follows the header, then the one
// 14-byte subdivision record and the four bytes of its data's end.
Bytes const kGoldTre116 = {
    0x74, 0x00,                                                  // 0: header length 116
    'T', 'A', 'L', 'V', 'E', 'X', ' ', 'T', 'R', 'E',            // 2: tag
    0x01, 0x00,                                                  // 12: format 1
    0xD0, 0x07, 0x05, 0x06, 0x07, 0x08, 0x00,                    // 14: 2000, May 6, 07:08
    0x00, 0x00, 0x10, 0x00, 0x00, 0x10,                          // 21: north, east
    0x00, 0x00, 0xF0, 0x00, 0x00, 0xF0,                          // 27: south, west
    0x74, 0x00, 0x00, 0x00,                                      // 33: level table at 116
    0x04, 0x00, 0x00, 0x00,                                      // 37: 4 bytes
    0x78, 0x00, 0x00, 0x00,                                      // 41: subdivisions at 120
    0, 0, 0, 0,                                                  // 45
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 49: no copyright table ...
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 69: ... display word 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 89: map flags 0, no type
    0, 0, 0, 0, 0, 0, 0,                                         // 109: lists; ends at 116
    0x00, 0x18, 0x01, 0x00,                                      // 116: level 0, 24 bits, 1
    0x00, 0x00, 0x00, 0x00,                                      // 120: RGN data offset 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // 124: centre lon, lat 0
    0xFF, 0xFF,                                                  // 130: half-width 0x7FFF, last
    0xFF, 0x7F,                                                  // 132: half-height 0x7FFF
    0x00, 0x00, 0x00, 0x00,                                      // 134: end of the data
};

// The same tile with a header of 117 bytes: byte 116 is the only byte of the map number
// inside the header (0x2A); everything after it moves on by one.
Bytes GoldTre117() {
  Bytes b = kGoldTre116;
  b[0] = 0x75;
  b[33] = 0x75;
  b[41] = 0x79;
  b.insert(b.begin() + 116, 0x2A);
  return b;
}

Tile_t GoldTile(uint16_t treLength) {
  Tile_t tile;
  tile.name = "GOLD";
  tile.year = 2000, tile.month = 5, tile.day = 6, tile.hour = 7, tile.minute = 8;
  tile.north = 0x100000, tile.east = 0x100000, tile.south = -0x100000, tile.west = -0x100000;
  tile.levels = {{0, false, 24, 1}};
  tile.treHeaderLength = treLength;
  tile.mapNumber = 0x2A;
  return tile;
}

// RGN of 29 bytes: feature data right after the header, empty.
Bytes const kGoldRgn29 = {0x1D, 0x00, 'T', 'A', 'L', 'V', 'E', 'X', ' ', 'R', 'G', 'N', 0x01, 0x00,
                          0,    0,    0,   0,   0,   0,   0,   0x1D, 0x00, 0x00, 0x00, 0, 0, 0, 0};

TEST(MdbTileGolden, BuilderWritesTheHandAssembledTre) {
  EXPECT_EQ(kGoldTre116, Build(GoldTile(116)).SubFile(".TRE"));
  EXPECT_EQ(GoldTre117(), Build(GoldTile(117)).SubFile(".TRE"));
  EXPECT_EQ(kGoldRgn29, Build(GoldTile(116)).SubFile(".RGN"));
}

TEST(MdbTileGolden, BuilderWritesTheHandAssembledContainerHeader) {
  Built_t const built = Build(GoldTile(116), Container_t{});
  Bytes const container = built.ContainerBytes();
  // 53 bytes: length, format 1 at 12, flags 0 at 21, then TRE at 53, RGN at 53 + 138 = 191,
  // LBL at 191 + 29 = 220, no NET, NOD, DEM or MAR.
  Bytes const header = {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x35, 0, 0, 0, 0xBF, 0, 0, 0, 0xDC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_GE(container.size(), header.size());
  EXPECT_EQ(header, Bytes(container.begin(), container.begin() + 53));
  // Offsets inside the packed sub-files count from the container's start: the RGN's data
  // starts after its own header, at 191 + 29.
  EXPECT_EQ(0xDC, container[191 + 21]);
  EXPECT_EQ(0x00, container[191 + 22]);
  // The TRE's level table lies at 53 + 116.
  EXPECT_EQ(53 + 116, container[53 + 33]);
}

// Levels 0, 1 and 2 with 64, 16 and 4 subdivisions, outline 0x1000 by 0x2000 (24-bit):
// the subdivision table as the record layout gives it, written out here on its own.
Bytes HandSubdivisions() {
  Bytes out;
  auto put = [&out](uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  struct Level_t {
    int count, shift, perParent, firstChild, children;
  } const levels[] = {{4, 4, 4, 5, 16}, {16, 2, 4, 21, 64}, {64, 0, 4, 0, 0}};
  for (Level_t const& l : levels) {
    for (int k = 0; k < l.count; ++k) {
      put(0, 4);                                        // data offset 0, no sections
      put(0, 3);                                        // centre longitude 0
      put(0, 3);                                        // centre latitude 0
      bool const last = (k + 1) % l.perParent == 0;
      put((0x2000u >> l.shift) | (last ? 0x8000u : 0), 2);  // half-width in level units
      put(0x1000u >> l.shift, 2);                       // half-height
      if (l.children) put(l.firstChild + 4 * k, 2);      // first child
    }
  }
  put(0, 4);
  return out;
}

Tile_t ThreeLevels(std::string const& name) {
  Tile_t tile = FullTile(name, {{0, false, 24, 64}, {1, false, 22, 16}, {2, false, 20, 4}});
  tile.north = 0x1000, tile.south = -0x1000, tile.east = 0x2000, tile.west = -0x2000;
  return tile;
}

TEST(MdbTileGolden, BuilderWritesTheHandAssembledSubdivisions) {
  Built_t const built = Build(ThreeLevels("LVLS"));
  Bytes const& tre = built.SubFile(".TRE");
  Bytes const levels = {0x00, 24, 64, 0, 0x01, 22, 16, 0, 0x02, 20, 4, 0};
  ASSERT_GE(tre.size(), 188u + 12);
  EXPECT_EQ(levels, Bytes(tre.begin() + 188, tre.begin() + 200));
  Bytes const subdivisions = HandSubdivisions();
  ASSERT_GE(tre.size(), 200 + subdivisions.size());
  EXPECT_EQ(subdivisions, Bytes(tre.begin() + 200, tre.begin() + 200 + static_cast<long>(subdivisions.size())));
  EXPECT_NE(std::string::npos, built.Listing().find(".TRE 0x0029 subdivision offset = 200"));
}

class MdbTileOpen : public ::testing::TestWithParam<bool> {
 protected:
  // Built loose or in a container, as the test runs.
  Built_t Make(Tile_t const& tile, Container_t const& container = Container_t{}) {
    return GetParam() ? Build(tile, container) : Build(tile);
  }
  TileFolder_t folder;
};

TEST_P(MdbTileOpen, LevelsNumberTheirSubdivisionsFromTheTop) {
  Tile_t tile = ThreeLevels("LVLS");
  tile.levels[1].inherited = true;
  ASSERT_EQ(MDB_OK, folder.Open(Make(tile)));
  MDB_work_area_tag_type const& a = folder.Area();
  EXPECT_EQ(21, a.lvl_first_subdiv[0]);
  EXPECT_EQ(5, a.lvl_first_subdiv[1]);
  EXPECT_EQ(1, a.lvl_first_subdiv[2]);
  EXPECT_EQ(0, a.lvl_first_subdiv[3]);
  EXPECT_EQ(84, a.subdiv_cnt);
  EXPECT_EQ(0xFFFF & ~0x5, a.inherited_lvls);
  EXPECT_EQ(0, a.min_lvl);
  EXPECT_EQ(2, a.max_lvl);
  EXPECT_EQ(0, a.cur_lvl);
  EXPECT_EQ(22, a.lvl_bits[1]);
  EXPECT_EQ(0x1000 << 8, a.bounds.north);
  EXPECT_EQ(-0x2000 * 256, a.bounds.west);
  EXPECT_TRUE(a.nod.file != nullptr && a.nod.file2 != nullptr);
  EXPECT_TRUE(a.net_file != nullptr && a.net_file2 != nullptr);
  EXPECT_EQ(nullptr, a.dem.file);  // a DEM whose header reader answers 3
  EXPECT_EQ(1252, a.code_page);
  EXPECT_EQ((1 << 30), a.srch_bbox.north);
  EXPECT_EQ(-(1 << 30) - 1, a.excl_bbox.north);
}

struct MapIdCase_t {
  char const* name;
  uint16_t treLength;
  uint8_t month, day, hour, minute;
  uint32_t mapNumber;
  uint32_t id;
};

TEST_P(MdbTileOpen, MapIdFromNumberNameOrTimeStamp) {
  MapIdCase_t const cases[] = {
      {"AB:I001234", 116, 5, 6, 7, 8, 0, 0x40000 | 1234},    // May: month bits 0x40000
      // Eight digits make a name of 12 characters, which the engine keeps to 10.
      {"AB:I00001234", 116, 5, 6, 7, 8, 0, 0x40000 | 12},
      {"AB:I001234", 117, 5, 6, 7, 8, 0x12345657, 0x57},     // only byte 116 is in the header
      {"AB:I001234", 120, 5, 6, 7, 8, 0x12345657, 0x02345657},
      {"I0001234", 116, 3, 4, 5, 6, 0, 28370},               // no colon: the time stamp
      {"MAP", 116, 1, 1, 0, 0, 0, 0xFFFF},
      {"X:1F", 116, 1, 1, 0, 0, 0, 0x40000 | 0x1F},          // hexadecimal
      {"X:", 116, 1, 1, 0, 0, 0, 0x40000},
  };
  for (MapIdCase_t const& c : cases) {
    Tile_t tile;
    tile.name = c.name;
    tile.treHeaderLength = c.treLength;
    tile.month = c.month, tile.day = c.day, tile.hour = c.hour, tile.minute = c.minute;
    tile.mapNumber = c.mapNumber;
    ASSERT_EQ(MDB_OK, folder.Open(Make(tile))) << c.name << " " << c.treLength;
    EXPECT_EQ(c.id, folder.Area().map_id) << c.name << " " << c.treLength;
  }
}

TEST_P(MdbTileOpen, OutlineAndOptionalSubFiles) {
  Tile_t tile = FullTile("OPT", {{0, false, 24, 1}});
  tile.treHeaderLength = 199;  // holds the resolution table
  tile.east = tile.west = 0x10;
  tile.netHeaderLength = 29;
  tile.family = 0x1234;
  tile.resolutions = {21};
  ASSERT_EQ(MDB_OK, folder.Open(Make(tile)));
  MDB_work_area_tag_type const& a = folder.Area();
  EXPECT_EQ(0x10 * 256 - 1, a.bounds.east);
  EXPECT_EQ(0x10 * 256, a.bounds.west);
  EXPECT_NE(nullptr, a.net_file);
  EXPECT_EQ(29, a.net.hdr_len);
  EXPECT_EQ(0u, a.net.lnk_ofs);
  EXPECT_EQ(0u, a.net.flags);
  EXPECT_EQ(0x1234, a.map_family);
  EXPECT_EQ(24, a.lvl_bits[0]);
  EXPECT_EQ(21, a.lvl_use_bits[0]);
}

TEST_P(MdbTileOpen, UnmarkedRestrictionFamiliesWithARoutingGraph) {
  // Family, routing graph, the restriction flag bits the open leaves.
  struct Case_t {
    uint16_t family;
    bool nod;
    uint8_t flags;
  } const cases[] = {{2388, true, 0x06}, {3095, true, 0x06}, {3079, true, 0}, {0x1234, true, 0}, {2388, false, 0}};
  for (Case_t const& c : cases) {
    Tile_t tile = ThreeLevels("UNMK");
    tile.family = c.family;
    if (!c.nod) tile.nodHeaderLength = 0;
    ASSERT_EQ(MDB_OK, folder.Open(Make(tile))) << c.family;
    EXPECT_EQ(c.nod, folder.Area().nod.file != nullptr) << c.family;
    EXPECT_EQ(c.flags, folder.Area().nod.restr_flags) << c.family << " " << c.nod;
  }
}

TEST_P(MdbTileOpen, HeaderTablesOfTheSampleTile) {
  Tile_t const tile = SampleTiles().front();
  ASSERT_EQ(MDB_OK, folder.Open(Make(tile)));
  MDB_work_area_tag_type const& a = folder.Area();
  EXPECT_EQ(0x0102, a.map_family);
  EXPECT_EQ(23, a.lvl_use_bits[0]);
  EXPECT_EQ(22, a.lvl_use_bits[1]);  // a resolution record of 0 keeps the level's bits
  EXPECT_EQ(19, a.lvl_use_bits[2]);
  EXPECT_EQ(20, a.ext_ofs_last);
  EXPECT_EQ(13, a.ext_ofs_rec_sz);
  EXPECT_EQ(a.subdiv_cnt + 1 - 20, a.ext_ofs_first_subdiv);
  EXPECT_EQ(2, a.ext_line_types.cnt);
  EXPECT_EQ(3, a.ext_area_types.cnt);
  EXPECT_EQ(a.ext_line_types.ofs + 2 * 4, a.ext_area_types.ofs);
  EXPECT_EQ(a.ext_area_types.ofs + 3 * 4, a.ext_point_types.ofs);
  EXPECT_EQ(2, a.line_types.cnt);
  EXPECT_EQ(1u, a.rgn_flags & 1);
  EXPECT_EQ(130, a.rgn_ext.len);
  EXPECT_EQ(9u, a.rgn_ext.v48);
  EXPECT_EQ(1, a.rgn_ext.cnt44);
  EXPECT_EQ(2u, a.lbl_recs[2].cnt);    // cities
  EXPECT_EQ(2u, a.lbl_recs[3].cnt);    // point-of-interest index
  EXPECT_EQ(1u, a.lbl_recs[28].flags);  // the time-zone records at 422: no daylight-saving dates
  EXPECT_EQ(0u, a.lbl_recs[28].sz);
  EXPECT_EQ(2, a.lbl_flags & 2);
  EXPECT_EQ(9, a.lbl_coding);
  EXPECT_EQ(a.lbl_hdr_ofs + 660u, a.lbl_data_ofs);
  EXPECT_EQ(1u, a.lbl_data_sz);
  EXPECT_EQ(127, a.nod.hdr_len);
  EXPECT_EQ(1023, a.nod.ext_26);  // no extension
  EXPECT_EQ(0xFFu, a.nod.cached_ids[0]);
  EXPECT_EQ(255, a.net.lvl_map[3]);
  EXPECT_EQ(2, a.net.lvl_map[2]);
}

TEST_P(MdbTileOpen, RefusedTilesLeaveNothingOpen) {
  struct Case_t {
    char const* what;
    void (*change)(Tile_t&);
    unsigned status;
  };
  Case_t const cases[] = {
      {"level number 9", [](Tile_t& t) { t.levels = {{9, false, 24, 1}}; }, MDB_FAIL},
      {"ten levels", [](Tile_t& t) { t.levels.assign(10, Level_t{0, false, 24, 1}); }, MDB_FAIL},
      {"2001 with a short header", [](Tile_t& t) { t.year = 2001, t.treHeaderLength = 170; }, MDB_FAIL},
      {"routing with a short header", [](Tile_t& t) { t.treHeaderLength = 170; }, MDB_FAIL},
      {"TRE format 3", [](Tile_t& t) { t.treFormat = 3; }, MDB_FAIL},
      {"RGN extended header after 125+", [](Tile_t& t) { t.rgnHeaderLength = 126, t.rgnFlags = 1; }, MDB_FAIL},
      {"DEM samples in an unknown unit", [](Tile_t& t) { t.demFlags = 2; }, MDB_OK},
      {"sort file named", [](Tile_t&) {}, MDB_FAIL},
  };
  for (Case_t const& c : cases) {
    Tile_t tile = FullTile("BAD", {{0, false, 24, 1}});
    c.change(tile);
    unsigned const status = folder.Open(Make(tile), std::string(c.what) == "sort file named" ? "SORT" : nullptr);
    EXPECT_EQ(c.status, status) << c.what;
    if (status != MDB_OK) {
      EXPECT_TRUE(folder.AllClosed()) << c.what;
      EXPECT_EQ(0u, folder.Area().map_id) << c.what;
    }
    MDB_close(&folder.Area());
    EXPECT_TRUE(folder.AllClosed()) << c.what;
  }
  // A missing RGN sub-file.
  Built_t built = Make(FullTile("BAD", {{0, false, 24, 1}}));
  if (!built.IsContainer()) {
    built.Remove(".RGN");
    EXPECT_EQ(MDB_FAIL, folder.Open(built));
    EXPECT_TRUE(folder.AllClosed());
  }
  // A wrong DEM tag is a broken tile, unlike a DEM without usable data.
  built = Make(FullTile("BAD", {{0, false, 24, 1}}));
  built.Patch(".DEM", 2, {'X'});
  EXPECT_EQ(MDB_FAIL, folder.Open(built));
  EXPECT_TRUE(folder.AllClosed());
}

TEST_P(MdbTileOpen, ReopeningClosesTheFirstTile) {
  ASSERT_EQ(MDB_OK, folder.Open(Make(ThreeLevels("ONE"))));
  MDB_user_hndl_type_struct* host = folder.Host();
  ASSERT_EQ(MDB_OK, MDB_open(&folder.Area(), "ONE", nullptr, host));
  EXPECT_EQ(MDB_OK, MDB_close(&folder.Area()));
  EXPECT_EQ(MDB_FAIL, MDB_close(&folder.Area()));
  EXPECT_TRUE(folder.AllClosed());
}

INSTANTIATE_TEST_SUITE_P(LooseAndContainer, MdbTileOpen, ::testing::Bool(),
                         [](auto const& info) { return info.param ? "Container" : "Loose"; });

TEST(MdbTileContainer, HeaderFlagsAndLength) {
  TileFolder_t folder;
  Tile_t const tile = FullTile("BOX", {{0, false, 24, 1}});
  for (uint32_t flags : {2u, 4u}) {
    EXPECT_EQ(MDB_FAIL, folder.Open(Build(tile, Container_t{53, 1, flags}))) << flags;
    EXPECT_TRUE(folder.AllClosed());
  }
  EXPECT_EQ(MDB_OK, folder.Open(Build(tile, Container_t{53, 1, 1})));
  EXPECT_EQ(MDB_FAIL, folder.Open(Build(tile, Container_t{53, 2, 0})));
  // 41 bytes hold the NET position but not the NOD one.
  ASSERT_EQ(MDB_OK, folder.Open(Build(tile, Container_t{41, 1, 0})));
  EXPECT_EQ(nullptr, folder.Area().nod.file);
  EXPECT_NE(nullptr, folder.Area().net_file);
  EXPECT_EQ(MDB_FAIL, folder.Open(Build(tile, Container_t{28, 1, 0})));
}

// Every built tile with a byte changed at a header offset, or a sub-file cut short, opens
// with a status or opens and closes cleanly; the sanitizers watch every read.
TEST(MdbTileDamage, DamagedTilesFailCleanly) {
  TileFolder_t folder;
  struct Spot_t {
    char const* ext;
    uint32_t offset;
  };
  Spot_t const spots[] = {{".TRE", 0}, {".TRE", 1}, {".TRE", 12}, {".TRE", 33}, {".TRE", 36}, {".TRE", 37},
                          {".TRE", 41}, {".TRE", 44}, {".TRE", 57}, {".TRE", 116}, {".TRE", 174}, {".TRE", 177},
                          {".TRE", 178}, {".TRE", 182}, {".TRE", 188}, {".TRE", 191}, {".TRE", 196}, {".RGN", 0},
                          {".RGN", 1}, {".RGN", 124}, {".RGN", 121}, {".LBL", 0}, {".LBL", 1}, {".LBL", 12},
                          {".NET", 1}, {".NOD", 1}, {".NOD", 48}, {".DEM", 1}, {".DEM", 21}};
  std::mt19937 random(17);
  int opened = 0, refused = 0;
  for (bool container : {false, true}) {
    Tile_t tile = ThreeLevels("DMG");
    tile.family = 7;
    tile.resolutions = {20, 0};
    tile.copyrights = {5};
    tile.rgnFlags = 1;
    Built_t const original = container ? Build(tile, Container_t{}) : Build(tile);
    auto attempt = [&](Built_t const& built) {
      unsigned const status = folder.Open(built);
      EXPECT_LE(status, 4u);
      if (status == MDB_OK) {
        ++opened;
        MDB_map_info_tag_type info;
        uint32_t ids[4];
        MDB_get_map_info(&folder.Area(), &info, 4, ids);
      } else {
        ++refused;
        EXPECT_TRUE(folder.AllClosed());
      }
      MDB_close(&folder.Area());
      EXPECT_TRUE(folder.AllClosed());
    };
    for (Spot_t const& spot : spots) {
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x7F}}) {
        Built_t damaged = original;
        damaged.Patch(spot.ext, spot.offset, {value});
        attempt(damaged);
      }
    }
    for (auto const& [ext, bytes] : original.SubFiles()) {
      for (uint32_t size : {0u, 1u, 2u, 13u, 14u, 20u, 30u, 40u, 100u, 140u, 188u, 200u, 300u}) {
        if (size >= bytes.size()) continue;
        Built_t cut = original;
        cut.Truncate(ext, size);
        attempt(cut);
      }
    }
    for (int round = 0; round < 150; ++round) {
      Built_t damaged = original;
      for (int flips = 0; flips < 3; ++flips) {
        auto const& files = damaged.SubFiles();
        auto it = files.begin();
        std::advance(it, random() % files.size());
        uint32_t const at = static_cast<uint32_t>(random() % it->second.size());
        damaged.Patch(it->first, at, {static_cast<uint8_t>(random())});
      }
      attempt(damaged);
    }
  }
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
