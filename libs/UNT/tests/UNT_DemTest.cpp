// The elevation model of built tiles: the DEM header and layers, preparing a layer, nearest
// and interpolated elevations, units, missing samples, the east edge of a layer around the
// whole circle, elevation ranges, layer sets and damaged sub-files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "MDB_Dem.h"
#include "TLX_MapTileFolder.h"

namespace unt_dem_test {

using namespace tlx::mapbuild;
using dem::Dem_t;
using dem::Layer_t;

// A DEM sub-file assembled by hand from the header and layer tables: metres, one layer record
// of 60 bytes at 41, level 0, one tile 4 wide and 3 high (last width and height 4 and 3),
// record layout 0 (1-byte offset, base and maximum difference), tile table at 101, data at
// 104, west 0, north 0x100000, steps 0x1000, heights -32768 to 32767; the tile record: data
// offset 0, base 100, maximum difference 0 (all base height).
Bytes const kGoldDem = {
    0x29, 0x00, 'T', 'A', 'L', 'V', 'E', 'X', ' ', 'D', 'E', 'M',  // 0: length 41, tag
    0x01, 0x00, 0, 0, 0, 0, 0, 0, 0,                              // 12: format 1
    0x00, 0x00, 0x00, 0x00,                                       // 21: metres
    0x01, 0x00,                                                   // 25: one layer record
    0x00, 0x00, 0x00, 0x00,                                       // 27
    0x3C, 0x00,                                                   // 31: record size 60
    0x29, 0x00, 0x00, 0x00,                                       // 33: layer table at 41
    0x00, 0x00, 0x00, 0x00,                                       // 37: layer flags
    0x00,                                                         // 41: set 0
    0x00,                                                         // level 0
    0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,               // tile width 4, height 3
    0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,               // last height - 1, last width - 1
    0x00, 0x00,                                                   // error bound 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,               // columns - 1, rows - 1
    0x00, 0x00, 0x03, 0x00,                                       // layout 0, record size 3
    0x65, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00, 0x00,               // tile table 101, data 104
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,               // west 0, north 0x100000
    0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,               // steps 0x1000
    0x00, 0x80, 0xFF, 0x7F,                                       // lowest, highest height
    0x00, 0x64, 0x00,                                             // 101: tile record
};

Dem_t GoldDem() {
  Dem_t d;
  Layer_t l;
  l.tileW = 4, l.tileH = 3, l.lastW = 4, l.lastH = 3;
  dem::Tile_t t;
  t.base = 100;
  l.tiles = {t};
  d.layers = {l};
  return d;
}

class Dem_fixture : public ::testing::Test {
 protected:
  unsigned Open(Dem_t const& d, bool container = false, std::vector<Level_t> levels = {{0, false, 24, 1}}) {
    Tile_t tile;
    tile.name = "DEM";
    tile.levels = std::move(levels);
    tile.dem = d;
    mBuilt = container ? Build(tile, Container_t{}) : Build(tile);
    return folder.Open(mBuilt);
  }
  unsigned OpenBuilt(Built_t const& built) {
    mBuilt = built;
    return folder.Open(mBuilt);
  }
  // Prepares the level with a buffer of the minimum plus `extra` bytes.
  unsigned Prepare(uint8_t level = 0, uint32_t extra = 70000) {
    uint32_t const need = MDB_dem_get_min_mem_size(&A(), level);
    buffer.assign(std::size_t{need} + extra, 0xCC);
    uint32_t used = 0;
    return MDB_dem_init_read(&A(), level, buffer.data(), static_cast<uint32_t>(buffer.size()), &used);
  }
  MDB_work_area_tag_type& A() { return folder.Area(); }
  // The elevation at a position; status checked.
  int32_t At(int64_t lat, int64_t lon, bool interpolate) {
    scposn_type p{static_cast<int32_t>(lat), static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lon)))};
    int32_t e = 0;
    EXPECT_EQ(MDB_OK, MDB_dem_get_pnt(&A(), &p, interpolate ? 1 : 0, &e)) << lat << " " << lon;
    return e;
  }
  unsigned Status(int64_t lat, int64_t lon, bool interpolate) {
    scposn_type p{static_cast<int32_t>(lat), static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lon)))};
    int32_t e = 0;
    return MDB_dem_get_pnt(&A(), &p, interpolate ? 1 : 0, &e);
  }

  TileFolder_t folder;
  Built_t mBuilt;
  std::vector<uint8_t> buffer;
};

// An independent bilinear estimate in floating point, rounded.
double Bilinear(double s00, double s01, double s10, double s11, double fy, double fx) {
  double const left = s00 + (s10 - s00) * fy, right = s01 + (s11 - s01) * fy;
  return left + (right - left) * fx;
}

TEST_F(Dem_fixture, HandAssembledSubFileMatchesTheBuilderAndGivesItsBaseEverywhere) {
  EXPECT_EQ(kGoldDem, dem::BuildDem(GoldDem(), 0));
  for (bool container : {false, true}) {
    ASSERT_EQ(MDB_OK, Open(GoldDem(), container)) << container;
    MDB_dem_wa_type const& d = A().dem;
    ASSERT_NE(nullptr, d.file);
    EXPECT_EQ(1, d.in_metres);
    EXPECT_EQ(9, d.dem_lvl);
    MDB_dem_layer_info_t const& l = d.layers[0][0];
    EXPECT_EQ(4, l.tile_w);
    EXPECT_EQ(3, l.tile_h);
    EXPECT_EQ(4, l.last_w);
    EXPECT_EQ(3, l.last_h);
    EXPECT_EQ(1u, l.cols);
    EXPECT_EQ(1u, l.rows);
    EXPECT_EQ(0x4000, l.east);
    EXPECT_EQ(0x100000 - 3 * 0x1000, l.south);
    EXPECT_EQ(3, l.rec_size);
    EXPECT_EQ(MDB_NONE, Status(0x100000, 0, false));  // nothing prepared yet
    ASSERT_EQ(MDB_OK, Prepare());
    // Maximum difference 0 and flags 0: the base height at every sample and between them.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(100 * 256, At(0x100000 - r * 0x1000, c * 0x1000, false));
        EXPECT_EQ(100 * 256, At(0x100000 - r * 0x1000 - 0x7FF, c * 0x1000 + 0x3FF, true));
      }
    }
    EXPECT_EQ(MDB_NONE, Status(0x100000 + 1, 0, true));  // north of the layer
    EXPECT_EQ(MDB_NONE, Status(0x100000, -1, true));     // west of it
  }
}

TEST_F(Dem_fixture, FeetAreConvertedToSixteenthsOfAMetreRoundedAsTheFormulaSays) {
  Dem_t d;
  d.unit = 1;
  Layer_t l;
  l.tileW = l.lastW = 2, l.tileH = l.lastH = 2;
  dem::Tile_t t;
  t.base = 0;
  t.maxDiff = 1000;
  t.values = {1000, 0, 0, 500};
  l.tiles = {t};
  d.layers = {l};
  ASSERT_EQ(MDB_OK, Open(d));
  EXPECT_EQ(0, A().dem.in_metres);
  ASSERT_EQ(MDB_OK, Prepare());
  EXPECT_EQ(78027, At(0x100000, 0, false));  // round(1000 x 19975 / 256)
  EXPECT_EQ(0, At(0x100000, 0x1000, false));
  EXPECT_EQ(39014, At(0x100000 - 0x1000, 0x1000, false));  // 500 ft: 39013.67
  // The conversion the formula gives for other heights: ((sign) + (h x 19975 >> 7)) >> 1.
  struct Case_t {
    int32_t feet, expected;
  };
  for (Case_t const c : {Case_t{-10, -781}, Case_t{100, 7803}, Case_t{0, 0}, Case_t{1, 78}, Case_t{-1, -79}}) {
    EXPECT_EQ(c.expected, mdb_dem_to_elevation(&A().dem, c.feet)) << c.feet;
  }
}

// A 3 x 3 raster with one sample without height (row 1, column 0): between four samples the
// result is that of the nearest; with the missing one nearest, there is none.
TEST_F(Dem_fixture, InterpolationTakesItsNoDataRuleFromTheNearestSample) {
  std::vector<int32_t> h = {10, 20, 30, dem::kNoHeight, 50, 60, 70, 80, 90};
  Dem_t d;
  d.layers = {dem::RasterLayer(h, 3, 3, 3, 3, 0)};
  ASSERT_EQ(1, d.layers[0].tiles[0].flags);
  ASSERT_EQ(MDB_OK, Open(d));
  ASSERT_EQ(MDB_OK, Prepare());
  int64_t const n = 0x100000, s = 0x1000;
  // Exactly on samples: their heights (fractions 0).
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      int32_t const want = h[r * 3 + c] == dem::kNoHeight ? kMdbNoElevation : h[r * 3 + c] * 256;
      EXPECT_EQ(want, At(n - r * s, c * s, true)) << r << " " << c;
      EXPECT_EQ(want, At(n - r * s, c * s, false)) << r << " " << c;
    }
  }
  // Three quarters down, a quarter across from (0, 0): (1, 0) is nearest and has none.
  EXPECT_EQ(kMdbNoElevation, At(n - 3 * s / 4, s / 4, true));
  // A quarter down and across: (0, 0) is nearest; the missing sample takes its value 10.
  EXPECT_NEAR(256 * Bilinear(10, 20, 10, 50, 0.25, 0.25), At(n - s / 4, s / 4, true), 1.0);
  // Among four samples with heights.
  EXPECT_NEAR(256 * Bilinear(50, 60, 80, 90, 0.5, 0.375), At(n - s - s / 2, s + 3 * s / 8, true), 1.0);
  EXPECT_EQ(kMdbNoElevation, At(n - s - s / 4, 0, false));  // nearest sample is the missing one
}

// A layer spanning the whole circle: 16 columns of 2^28 in two tile columns. On the east edge
// (2^31 - 1) the right-hand neighbour is column 0 of the row's first tile.
TEST_F(Dem_fixture, EastEdgeOfALayerAroundTheCircleUsesTheFirstTileOfTheRow) {
  std::vector<int32_t> h(16 * 4);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 16; ++c) h[r * 16 + c] = c == 0 ? 3000 + r : 100 + r * 16 + c;
  }
  Layer_t l = dem::RasterLayer(h, 16, 4, 8, 2, 0);
  l.west = INT32_MIN;
  l.lonStep = 1 << 28;
  l.north = 1 << 29;
  l.latStep = 1 << 26;
  Dem_t d;
  d.layers = {l};
  ASSERT_EQ(MDB_OK, Open(d));
  ASSERT_EQ(INT32_MAX, A().dem.layers[0][0].east);
  ASSERT_EQ(MDB_OK, Prepare());
  double const fx = 65535.0 / 65536.0;
  for (int r = 0; r < 3; ++r) {
    double const want = 256 * Bilinear(h[r * 16 + 15], h[r * 16], 0, 0, 0, fx);
    EXPECT_NEAR(want, At((1 << 29) - int64_t{r} * (1 << 26), INT32_MAX, true), 1.0) << r;
  }
  // West of the west edge does not exist here: the circle continues.
  EXPECT_EQ(256 * h[0], At(1 << 29, INT32_MIN, true));
  // In a layer that stops short of the circle the east edge takes the last column's samples.
  l.west = 0;
  l.lonStep = 0x1000;
  d.layers = {l};
  ASSERT_EQ(MDB_OK, Open(d));
  ASSERT_EQ(MDB_OK, Prepare());
  EXPECT_EQ(256 * h[16 + 15], At((1 << 29) - (1 << 26), 16 * 0x1000, true));
  EXPECT_EQ(256 * h[16 + 15], At((1 << 29) - (1 << 26), 16 * 0x1000, false));
  // And the south edge the last row's.
  EXPECT_EQ(256 * h[3 * 16 + 4], At((1 << 29) - 4 * (1 << 26), 4 * 0x1000, true));
}

// Random terrain cut into tiles with narrower last ones: every sample comes back, and points
// between samples agree with an independent bilinear estimate; with the tile table in the
// buffer or read from the file, loose or in a container, and with an error bound.
TEST_F(Dem_fixture, RandomTerrainDecodesBackToItsSamples) {
  uint32_t const w = 45, hgt = 31;
  std::vector<int32_t> const h = dem::RandomTerrain(w, hgt, -200, 2500, 9);
  for (uint16_t near : {uint16_t{0}, uint16_t{2}}) {
    for (bool container : {false, true}) {
      for (uint32_t extra : {0u, 70000u}) {
        Dem_t d;
        d.layers = {dem::RasterLayer(h, w, hgt, 16, 12, near)};
        ASSERT_EQ(3u, d.layers[0].cols);
        ASSERT_EQ(13, d.layers[0].lastW);
        ASSERT_EQ(MDB_OK, Open(d, container));
        ASSERT_EQ(MDB_OK, Prepare(0, extra));
        EXPECT_EQ(extra != 0, A().dem.tiles != nullptr);
        int64_t const n = 0x100000, s = 0x1000;
        // Column by column, so that the tiles change often.
        for (uint32_t c = 0; c < w; ++c) {
          for (uint32_t r = 0; r < hgt; ++r) {
            int32_t const e = At(n - r * s, c * s, false);
            ASSERT_LE(std::abs(e - h[r * w + c] * 256), near * 256) << r << " " << c;
          }
        }
        if (near != 0) continue;
        std::mt19937 random(5);
        for (int i = 0; i < 400; ++i) {
          uint32_t const r = random() % (hgt - 1), c = random() % (w - 1);
          uint32_t const fy = random() % s, fx = random() % s;
          double const want = 256 * Bilinear(h[r * w + c], h[r * w + c + 1], h[(r + 1) * w + c], h[(r + 1) * w + c + 1],
                                             fy / double(s), fx / double(s));
          ASSERT_NEAR(want, At(n - r * s - fy, c * s + fx, true), 2.0) << r << " " << c;
        }
      }
    }
  }
}

// A walk along the rows reads most positions from the two held lines, with the tile's
// no-data threshold and the lines' plainness worked out once; each position read from a cold
// start (layer prepared again) takes the path that locates and converts every sample. The
// two must agree exactly: in metres, with samples without height, with heights beyond the
// layer's limits, in feet, and across flat tiles and narrower last tiles.
TEST_F(Dem_fixture, WalkAlongHeldLinesGivesWhatAColdReadGives) {
  uint32_t const w = 20, hgt = 14;
  std::vector<int32_t> terrain = dem::RandomTerrain(w, hgt, -200, 2500, 17);
  for (uint32_t r = 6; r < 12; ++r) {
    for (uint32_t c = 8; c < 16; ++c) terrain[r * w + c] = 700;  // one flat tile
  }
  std::vector<int32_t> holes = terrain;
  holes[1 * w + 3] = holes[2 * w + 4] = holes[9 * w + 17] = dem::kNoHeight;
  struct Case_t {
    char const* name;
    std::vector<int32_t> const* heights;
    uint32_t unit;
    int16_t lo, hi;
  };
  for (Case_t const& k : {Case_t{"plain metres", &terrain, 0, INT16_MIN, INT16_MAX},
                          Case_t{"no data, limits", &holes, 0, 0, 1800}, Case_t{"feet", &holes, 1, INT16_MIN, INT16_MAX}}) {
    SCOPED_TRACE(k.name);
    Dem_t d;
    d.unit = k.unit;
    d.layers = {dem::RasterLayer(*k.heights, w, hgt, 8, 6, 0)};
    d.layers[0].minHgt = k.lo;
    d.layers[0].maxHgt = k.hi;
    ASSERT_EQ(MDB_OK, Open(d));
    ASSERT_EQ(MDB_OK, Prepare());
    int64_t const n = 0x100000, s = 0x1000;
    std::vector<scposn_type> walk;
    for (uint32_t r = 0; r < hgt; ++r) {
      for (uint32_t i = 0; i < 3 * w; ++i) {
        walk.push_back({static_cast<int32_t>(n - r * s - (i * 997) % s), static_cast<int32_t>(i * s / 3 + (i * 331) % (s / 3))});
      }
    }
    std::vector<std::pair<unsigned, int32_t>> walked;
    for (scposn_type const& p : walk) {
      int32_t e = 0;
      unsigned const st = MDB_dem_get_pnt(&A(), &p, 1, &e);
      walked.emplace_back(st, e);
    }
    ASSERT_NE(UINT64_MAX, A().dem.held_row);  // the walk did use held lines
    for (std::size_t i = 0; i < walk.size(); ++i) {
      MDB_dem_clr_read(&A());
      ASSERT_EQ(MDB_OK, Prepare());
      int32_t e = 0;
      unsigned const st = MDB_dem_get_pnt(&A(), &walk[i], 1, &e);
      ASSERT_EQ(walked[i], std::make_pair(st, e)) << walk[i].lat << " " << walk[i].lon;
    }
  }
}

TEST_F(Dem_fixture, ElevationRangeOfABoxCoversTheTilesUnderIt) {
  Dem_t d;
  d.unit = 1;
  Layer_t l;
  l.tileW = l.lastW = 2, l.tileH = l.lastH = 2, l.cols = 2, l.rows = 1;
  dem::Tile_t a, b;
  a.base = -10, a.maxDiff = 110, a.values = {0, 110, 5, 5};
  b.base = 40, b.maxDiff = 300, b.values = {0, 300, 5, 5};
  l.tiles = {a, b};
  d.layers = {l};
  ASSERT_EQ(MDB_OK, Open(d));
  int32_t hi = 0, lo = 0;
  MDB_bbox_type box{0x100000, 0x1000, 0x100000 - 0x1000, 0};
  EXPECT_EQ(MDB_NONE, MDB_dem_get_area_elev_range(&A(), &box, &hi, &lo));  // nothing prepared
  ASSERT_EQ(MDB_OK, Prepare());
  EXPECT_EQ(MDB_FAIL, MDB_dem_get_area_elev_range(&A(), &box, nullptr, &lo));
  ASSERT_EQ(MDB_OK, MDB_dem_get_area_elev_range(&A(), &box, &hi, &lo));
  EXPECT_EQ(7803, hi);  // 100 ft
  EXPECT_EQ(-781, lo);  // -10 ft
  box.east = 0x3000;
  ASSERT_EQ(MDB_OK, MDB_dem_get_area_elev_range(&A(), &box, &hi, &lo));
  EXPECT_EQ(mdb_dem_to_elevation(&A().dem, 340), hi);
  EXPECT_EQ(-781, lo);
  MDB_bbox_type const outside{0x200000, 0x3000, 0x180000, 0};
  EXPECT_EQ(MDB_NONE, MDB_dem_get_area_elev_range(&A(), &outside, &hi, &lo));
}

TEST_F(Dem_fixture, LayerSetsLevelsAndBuffers) {
  Dem_t d;
  d.layerFlags = 1;
  Layer_t l = dem::RasterLayer(dem::RandomTerrain(6, 6, 0, 50, 4), 6, 6, 4, 4, 0);
  Layer_t second = l;
  second.set = 1;
  second.tiles[0].base = static_cast<int16_t>(second.tiles[0].base + 1000);
  // Level 1: the same raster in 2 x 2 tiles of 3 x 3.
  Layer_t coarse = dem::RasterLayer(dem::RandomTerrain(6, 6, 0, 50, 4), 6, 6, 3, 3, 0);
  coarse.level = 1;
  Layer_t skipped = l;
  skipped.set = 7;  // neither set: passed over
  skipped.lonStep = 0;
  d.layers = {l, second, coarse, skipped};
  ASSERT_EQ(MDB_OK, Open(d, false, {{0, false, 24, 1}, {1, false, 22, 1}}));
  EXPECT_EQ(0u, MDB_dem_get_min_mem_size(&A(), 2));
  uint32_t const need = MDB_dem_get_min_mem_size(&A(), 0);
  ASSERT_GT(need, 2u * (4 + 3) * 2);
  std::vector<uint8_t> small(need - 1);
  uint32_t used = 1;
  EXPECT_EQ(MDB_NO_ROOM, MDB_dem_init_read(&A(), 0, small.data(), need - 1, &used));
  EXPECT_EQ(9, A().dem.dem_lvl);
  EXPECT_EQ(MDB_NONE, MDB_dem_init_read(&A(), 2, small.data(), need - 1, &used));
  // The buffer need not be aligned.
  std::vector<uint8_t> odd(need + 1);
  ASSERT_EQ(MDB_OK, MDB_dem_init_read(&A(), 0, odd.data() + 1, need, &used));
  EXPECT_EQ(need, used);
  int32_t const base = At(0x100000, 0, false);
  ASSERT_EQ(MDB_OK, Prepare(1));
  EXPECT_EQ(base, At(0x100000, 0, false));
  EXPECT_EQ(MDB_OK, mdb_dem_switch_lyr_typ(&A(), 1));
  EXPECT_EQ(MDB_NONE, Status(0x100000, 0, false));  // switching forgets the prepared layer
  ASSERT_EQ(MDB_OK, Prepare(0));
  EXPECT_EQ(base + 1000 * 256, At(0x100000, 0, false));
  EXPECT_EQ(0u, MDB_dem_get_min_mem_size(&A(), 1));  // set 1 has no level 1
  EXPECT_EQ(MDB_FAIL, mdb_dem_switch_lyr_typ(&A(), 2));
  EXPECT_EQ(MDB_OK, mdb_dem_switch_lyr_typ(&A(), 0));
  ASSERT_EQ(MDB_OK, Prepare(1));
  scposn_type p{};
  EXPECT_EQ(MDB_OK, mdb_dem_raster_to_geo(&A(), 3, 2, 1, &p));  // tile row 1, column 1
  EXPECT_EQ(0x100000 - 5 * 0x1000, p.lat);
  EXPECT_EQ(4 * 0x1000, p.lon);
  EXPECT_EQ(MDB_FAIL, mdb_dem_raster_to_geo(&A(), 4, 0, 0, &p));
  MDB_dem_clr_read(&A());
  EXPECT_EQ(MDB_NONE, Status(0x100000, 0, false));
  EXPECT_EQ(MDB_NONE, mdb_dem_raster_to_geo(&A(), 0, 0, 0, &p));
  // Without the layer flag there is no second set.
  d.layerFlags = 0;
  ASSERT_EQ(MDB_OK, Open(d, false, {{0, false, 24, 1}, {1, false, 22, 1}}));
  EXPECT_EQ(MDB_NONE, mdb_dem_switch_lyr_typ(&A(), 1));
}

// Headers that fail their checks break the tile; a DEM without usable data leaves the tile
// open without it.
TEST_F(Dem_fixture, BrokenHeadersAndLayers) {
  struct Case_t {
    char const* what;
    void (*change)(Dem_t&);
    unsigned status;
    bool dem;
  };
  Case_t const cases[] = {
      {"as built", [](Dem_t&) {}, MDB_OK, true},
      {"latitude step 0", [](Dem_t& d) { d.layers[0].latStep = 0; }, MDB_FAIL, false},
      {"negative longitude step", [](Dem_t& d) { d.layers[0].lonStep = -5; }, MDB_FAIL, false},
      {"north beyond 2^30", [](Dem_t& d) { d.layers[0].north = (1 << 30) + 1; }, MDB_FAIL, false},
      {"south beyond -2^30", [](Dem_t& d) { d.layers[0].north = -(1 << 30) + 10; }, MDB_FAIL, false},
      {"level beyond the tile's", [](Dem_t& d) { d.layers[0].level = 1; }, MDB_FAIL, false},
      {"tile width 0", [](Dem_t& d) { d.layers[0].tileW = 0; }, MDB_FAIL, false},
      {"record too small for its layout", [](Dem_t& d) { d.layers[0].recordSize = 2; }, MDB_FAIL, false},
      {"unit 2", [](Dem_t& d) { d.unit = 2; }, MDB_OK, false},
      {"format 2", [](Dem_t& d) { d.format = 2; }, MDB_OK, false},
      {"no layer", [](Dem_t& d) { d.layers.clear(); }, MDB_OK, false},
      {"only a record of set 3", [](Dem_t& d) { d.layers[0].set = 3; }, MDB_OK, false},
      {"short header", [](Dem_t& d) { d.headerLength = 30; }, MDB_OK, false},
  };
  for (Case_t const& c : cases) {
    Dem_t d;
    d.layers = {dem::RasterLayer(dem::RandomTerrain(5, 5, 0, 9, 1), 5, 5, 5, 5, 0)};
    c.change(d);
    EXPECT_EQ(c.status, Open(d)) << c.what;
    if (c.status == MDB_OK) {
      EXPECT_EQ(c.dem, A().dem.file != nullptr) << c.what;
    }
  }
}

// Tiles whose coded data no encoder writes, records that point outside the file, bit widths
// beyond the decoder's and files cut short: every elevation ends with a status code, never a
// read or write outside (the sanitizers watch).
// Coded data that the file does not hold is a failed read (1), not a position outside the
// layer (3); the tiles around it still give their heights.
TEST_F(Dem_fixture, TileDataBeyondTheFileIsAFailedRead) {
  std::vector<int32_t> const h = dem::RandomTerrain(20, 20, 0, 4000, 3);
  Dem_t d;
  d.layers = {dem::RasterLayer(h, 20, 20, 8, 8, 0)};
  d.layers[0].recordLayout = 0x1F;  // 4-byte offsets, wide fields, flags
  Tile_t tile;
  tile.name = "DEM";
  tile.dem = d;
  Built_t built = Build(tile);
  Bytes const& f = built.SubFile(".DEM");
  uint32_t const table = f[41 + 1 + 31] | f[41 + 1 + 32] << 8;
  built.Patch(".DEM", table + 4 * 9, {0xF0, 0xFF, 0xFF, 0x7F});  // the middle tile's data offset
  ASSERT_EQ(MDB_OK, OpenBuilt(built));
  ASSERT_EQ(MDB_OK, Prepare());
  for (bool interpolate : {false, true}) {
    EXPECT_EQ(MDB_FAIL, Status(0x100000 - 12 * 0x1000, 12 * 0x1000, interpolate)) << interpolate;
    EXPECT_EQ(MDB_OK, Status(0x100000 - 2 * 0x1000, 2 * 0x1000, interpolate)) << interpolate;
    EXPECT_EQ(MDB_FAIL, Status(0x100000 - 12 * 0x1000, 12 * 0x1000, interpolate)) << interpolate;
  }
}

TEST_F(Dem_fixture, DamagedTilesEndWithStatusCodes) {
  std::vector<int32_t> const h = dem::RandomTerrain(20, 20, 0, 4000, 3);
  std::mt19937 random(11);
  std::vector<dem::Tile_t> bad;
  auto coded = [](Bytes b, uint16_t maxDiff) {
    dem::Tile_t t;
    t.maxDiff = maxDiff;
    t.data = std::move(b);
    return t;
  };
  bad.push_back(coded(Bytes(300, 0x00), 4000));   // unary prefixes beyond their limit
  bad.push_back(coded(Bytes(300, 0xFF), 4000));   // runs only
  bad.push_back(coded(Bytes{}, 4000));            // no data at all
  bad.push_back(coded(Bytes(40, 0x55), 65535));   // a range beyond 16 bits
  bad.push_back(coded(Bytes(40, 0x0F), 1));       // one-bit samples
  for (int i = 0; i < 6; ++i) {
    Bytes b(1 + random() % 900);
    for (uint8_t& x : b) x = static_cast<uint8_t>(random());
    bad.push_back(coded(b, static_cast<uint16_t>(random())));
  }
  int failed = 0;
  for (dem::Tile_t const& t : bad) {
    for (int variant = 0; variant < 3; ++variant) {
      Dem_t d;
      d.layers = {dem::RasterLayer(h, 20, 20, 8, 8, variant == 2 ? 3 : 0)};
      d.layers[0].tiles[4] = t;  // the middle tile
      if (variant == 1) d.layers[0].recordLayout = 0x1F;  // 4-byte offsets, wide fields, flags
      Built_t built = Build([&] {
        Tile_t tile;
        tile.name = "DEM";
        tile.dem = d;
        return tile;
      }());
      if (variant == 1) {
        // The middle tile's data offset far beyond the file.
        Bytes const& f = built.SubFile(".DEM");
        uint32_t const table = f[41 + 1 + 31] | f[41 + 1 + 32] << 8;
        built.Patch(".DEM", table + 4 * 9, {0xF0, 0xFF, 0xFF, 0x7F});
      }
      ASSERT_EQ(MDB_OK, OpenBuilt(built));
      ASSERT_EQ(MDB_OK, Prepare());
      for (int r = 0; r < 20; ++r) {
        for (int c = 0; c < 20; ++c) {
          for (bool interpolate : {false, true}) {
            unsigned const s = Status(0x100000 - r * 0x1000 - (interpolate ? 0x800 : 0), c * 0x1000 + 0x400, interpolate);
            ASSERT_TRUE(s == MDB_OK || s == MDB_FAIL || s == MDB_NONE) << s;
            failed += s == MDB_FAIL;
          }
        }
      }
    }
  }
  EXPECT_GT(failed, 0);
  // A layer of 2^30 tile columns of 65535 samples (found by the fuzz target: the layer's
  // span no longer fits 64 bits): it opens, and its missing tiles end with statuses.
  {
    Dem_t wide;
    wide.layers = {dem::RasterLayer(h, 20, 20, 20, 20, 0)};
    wide.layers[0].lonStep = 1 << 27;
    Tile_t tile;
    tile.name = "DEM";
    tile.dem = wide;
    Built_t built = Build(tile);
    built.Patch(".DEM", 42 + 1, {0xFF, 0xFF, 0, 0});         // tile width 65535
    built.Patch(".DEM", 42 + 19, {0xFF, 0xFF, 0xFF, 0x3F});  // 2^30 columns
    ASSERT_EQ(MDB_OK, OpenBuilt(built));
    ASSERT_EQ(MDB_OK, Prepare());
    for (int64_t lon : {int64_t{0}, int64_t{1} << 30, int64_t{0x7FFFFFFF}}) {
      unsigned const s = Status(0x100000 - 0x800, lon, true);
      EXPECT_TRUE(s == MDB_OK || s == MDB_FAIL || s == MDB_NONE) << s;
    }
  }
  // The sub-file cut at every length: opening fails or elevations end with statuses.
  Dem_t d;
  d.layers = {dem::RasterLayer(h, 20, 20, 8, 8, 0)};
  Tile_t tile;
  tile.name = "DEM";
  tile.dem = d;
  Built_t const whole = Build(tile);
  std::size_t const size = whole.SubFile(".DEM").size();
  for (std::size_t cut = 0; cut < size; cut += 1 + cut / 8) {
    Built_t built = whole;
    built.Truncate(".DEM", static_cast<uint32_t>(cut));
    unsigned const s = OpenBuilt(built);
    ASSERT_LE(s, MDB_NONE);
    if (s != MDB_OK || A().dem.file == nullptr || Prepare() != MDB_OK) continue;
    for (int r = 0; r < 20; r += 3) {
      for (int c = 0; c < 20; c += 3) {
        unsigned const st = Status(0x100000 - r * 0x1000 - 0x100, c * 0x1000 + 0x100, true);
        ASSERT_TRUE(st == MDB_OK || st == MDB_FAIL || st == MDB_NONE) << st;
      }
    }
  }
}

}  // namespace unt_dem_test
