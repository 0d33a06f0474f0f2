// The area walk over built single- and multi-level tiles: which areas a query returns, in
// which order and with which vertices, through type filters, the exclusion box, boxes
// across 180 degrees and region content masks. The expected areas come from a plain model
// of the tile description: a subdivision is visited when its box and its ancestors' boxes
// meet the search box, and an area is returned when its own box does.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MDB_Areas.h"
#include "MDB_FeatureLists.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Points.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

struct Got_t {
  uint16_t type;
  uint8_t subtype;
  std::vector<scposn_type> pnts;
  bool operator==(Got_t const& o) const {
    return type == o.type && subtype == o.subtype && pnts.size() == o.pnts.size() &&
           std::equal(pnts.begin(), pnts.end(), o.pnts.begin(),
                      [](scposn_type a, scposn_type b) { return a.lat == b.lat && a.lon == b.lon; });
  }
};

std::ostream& operator<<(std::ostream& os, Got_t const& g) {
  os << "type 0x" << std::hex << g.type << " subtype " << std::dec << int{g.subtype} << " [";
  for (scposn_type const& p : g.pnts) os << " (" << p.lat << "," << p.lon << ")";
  return os << " ]";
}

// A square of the given half size around a point, level units relative to the centre.
std::vector<Delta_t> Square(int32_t lon, int32_t lat, int32_t half) {
  return {{lon - half, lat - half}, {lon + half, lat - half}, {lon + half, lat + half}, {lon - half, lat + half}};
}

Feature_t Area(uint8_t type, std::vector<Delta_t> points, uint8_t subtype = 0) {
  Feature_t f;
  f.type = type;
  f.subtype = subtype;
  f.points = std::move(points);
  return f;
}

Subdivision_t Sub(int32_t lon, int32_t lat, uint16_t half, int parent = -1) {
  Subdivision_t s;
  s.lon = lon, s.lat = lat, s.halfWidth = half, s.halfHeight = half, s.parent = parent;
  return s;
}

Tile_t AreaTile(std::vector<Level_t> levels, std::vector<Subdivision_t> subs) {
  Tile_t t = FullTile("AREAS", levels);
  t.year = 2005;
  t.treHeaderLength = 188;
  t.rgnHeaderLength = 125;
  t.mapNumber = 0x1234;  // a map id of 0 would mean no map is open
  t.subdivisions = std::move(subs);
  return t;
}

int Bits(Tile_t const& t, int depth) {
  std::vector<Level_t> levels = t.levels;
  std::sort(levels.begin(), levels.end(), [](Level_t const& a, Level_t const& b) { return a.number > b.number; });
  return levels[static_cast<std::size_t>(depth)].bits;
}

int Depth(Tile_t const& t, std::size_t i) {
  int d = 0;
  for (int p = t.subdivisions[i].parent; p >= 0; p = t.subdivisions[static_cast<std::size_t>(p)].parent) ++d;
  return d;
}

scposn_type Abs(Subdivision_t const& s, Delta_t d, int bits) {
  return {static_cast<int32_t>((static_cast<uint32_t>(s.lat) << 8) + (static_cast<uint32_t>(d.lat) << (32 - bits))),
          static_cast<int32_t>((static_cast<uint32_t>(s.lon) << 8) + (static_cast<uint32_t>(d.lon) << (32 - bits)))};
}

MDB_bbox_type BoxOf(std::vector<scposn_type> const& p) {
  MDB_bbox_type b{p[0].lat, p[0].lon, p[0].lat, p[0].lon};
  for (scposn_type const& v : p) {
    b.north = std::max(b.north, v.lat), b.south = std::min(b.south, v.lat);
    b.east = std::max(b.east, v.lon), b.west = std::min(b.west, v.lon);
  }
  return b;
}

MDB_bbox_type SubBox(Subdivision_t const& s, int bits) {
  int64_t const unit = int64_t{1} << (32 - bits);
  int64_t const hw = (s.halfWidth ? s.halfWidth : 0x8000) * unit, hh = (s.halfHeight ? s.halfHeight : 0x8000) * unit;
  int64_t const lat = int64_t{s.lat} * 256, lon = int64_t{s.lon} * 256;
  return {static_cast<int32_t>(lat + hh), static_cast<int32_t>(lon + hw), static_cast<int32_t>(lat - hh),
          static_cast<int32_t>(lon - hw)};
}

// Plain overlap of boxes that do not cross 180 degrees (the model's tiles keep to that).
bool Meets(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.south <= b.north && b.south <= a.north && a.west <= b.east && b.west <= a.east;
}

// The model: the areas of the subdivisions at the depth whose chain of boxes meets the
// search box, classic then extended, in file order, whose types pass.
std::vector<Got_t> Model(Tile_t const& t, int depth, MDB_bbox_type const& search, bool (*pass)(uint16_t, uint8_t)) {
  std::vector<std::size_t> order;
  // Numbering as the builder does: level by level, children in their parents' order.
  std::vector<std::size_t> level;
  for (std::size_t i = 0; i < t.subdivisions.size(); ++i)
    if (t.subdivisions[i].parent < 0) level.push_back(i);
  for (int d = 0; d < depth; ++d) {
    std::vector<std::size_t> next;
    for (std::size_t p : level)
      for (std::size_t i = 0; i < t.subdivisions.size(); ++i)
        if (t.subdivisions[i].parent == static_cast<int>(p)) next.push_back(i);
    level = next;
  }
  std::vector<Got_t> out;
  int const bits = Bits(t, depth);
  for (std::size_t i : level) {
    bool visible = true;
    for (int p = static_cast<int>(i); p >= 0; p = t.subdivisions[static_cast<std::size_t>(p)].parent)
      visible = visible && Meets(SubBox(t.subdivisions[static_cast<std::size_t>(p)], Bits(t, Depth(t, static_cast<std::size_t>(p)))), search);
    if (!visible) continue;
    Subdivision_t const& s = t.subdivisions[i];
    for (int ext = 0; ext < 2; ++ext) {
      for (Feature_t const& f : ext ? s.extAreas : s.areas) {
        Got_t g{static_cast<uint16_t>(ext ? 0x80 + f.type : f.type), static_cast<uint8_t>(ext ? f.subtype : 0), {}};
        for (Delta_t d : f.points) g.pnts.push_back(Abs(s, d, bits));
        if (pass(g.type, g.subtype) && Meets(BoxOf(g.pnts), search)) out.push_back(g);
      }
    }
  }
  return out;
}

std::vector<Got_t> Walk(MDB_work_area_tag_type& a, unsigned* last = nullptr) {
  mdb_ual_type_tag r;
  MDB_aux_info_tag_type aux;
  std::vector<Got_t> out;
  unsigned s = MDB_get_1st_area(&a, &r, 257, &aux);
  while (s == MDB_OK) {
    out.push_back({r.type, r.subtype, r.pnts});
    s = MDB_get_nxt_area(&a, &r, 257, &aux);
  }
  if (last) *last = s;
  EXPECT_TRUE(s == MDB_NONE || last != nullptr) << "walk ended with " << s;
  return out;
}

// The same query read subdivision by subdivision: the kept records whose boxes pass the box
// test. Counts the records the filter refused.
std::vector<Got_t> BySubdivision(MDB_work_area_tag_type& a, int* refused = nullptr) {
  std::vector<Got_t> out;
  MDB_dbl_bbox_type const boxes{a.srch_bbox, a.excl_bbox};
  mdb_ual_type_tag r;
  unsigned s = MDB_get_1st_area_rgn(&a);
  for (; s == MDB_OK; s = MDB_get_nxt_area_rgn(&a)) {
    uint8_t kept = 0;
    unsigned t = MDB_get_rgn_area(&a, &r, 257, nullptr, &kept);
    for (; t == MDB_OK; t = MDB_get_rgn_area(&a, &r, 257, nullptr, &kept)) {
      if (!kept && refused != nullptr) ++*refused;
      if (kept && mdb_bbox_in_search_bbox(&r.bbox, &boxes)) out.push_back({r.type, r.subtype, r.pnts});
    }
    EXPECT_EQ(t, MDB_NONE);
  }
  EXPECT_EQ(s, MDB_NONE);
  return out;
}

MDB_bbox_type At(int32_t lat24, int32_t lon24) { return {lat24 * 256, lon24 * 256, lat24 * 256, lon24 * 256}; }

// One level; three subdivisions, the first two overlapping, with classic and extended
// areas of several types.
Tile_t OneLevel() {
  std::vector<Subdivision_t> subs = {Sub(0, 0, 0x1000), Sub(0x800, 0x800, 0x1000), Sub(0x4000, 0, 0x800)};
  subs[0].areas = {Area(0x0D, Square(0, 0, 0x200)), Area(0x0D, Square(0x800, 0x800, 0x100))};
  subs[0].extAreas = {Area(0x0D, Square(0x100, 0x100, 0x200)), Area(0x0D, Square(-0x800, 0, 0x100)),
                      Area(0x1D, Square(0, 0, 0x400)), Area(0x0D, Square(0x80, 0x80, 0x300), 4)};
  subs[1].extAreas = {Area(0x0D, Square(-0x700, -0x700, 0x200)), Area(0x0D, Square(0x400, 0x400, 0x100))};
  subs[1].areas = {Area(0x0E, Square(-0x800, -0x800, 0x300))};
  subs[2].extAreas = {Area(0x0D, Square(0, 0, 0x200))};
  return AreaTile({{0, false, 24, 3}}, subs);
}

TEST(UntAreaWalk, InclusiveFilterAtAPointGivesTheAreasContainingItInOrder) {
  Tile_t const tile = OneLevel();
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  a.area_filter.make_inclusive();
  a.area_filter.insert(mpl::FilterElement_t(0x8D, {0, 4}));
  int refused = 0;
  for (auto [lat, lon] : {std::pair{0x100, 0x100}, {0x0, 0x0}, {0x180, 0x180}, {0x4000, 0x100}, {0x100, 0x4000}}) {
    a.srch_bbox = At(lat, lon);
    std::vector<Got_t> const want = Model(tile, 0, a.srch_bbox, [](uint16_t t, uint8_t) { return t == 0x8D; });
    EXPECT_EQ(Walk(a), want) << "point " << lat << "," << lon;
    // Read subdivision by subdivision, the same areas; the filter refuses the 0x1D area.
    EXPECT_EQ(BySubdivision(a, &refused), want) << "point " << lat << "," << lon;
  }
  EXPECT_GT(refused, 0);
  // The first point lies in two areas of the first subdivision and one of the second.
  a.srch_bbox = At(0x100, 0x100);
  EXPECT_EQ(Walk(a).size(), 3u);
}

// The query on five random levels read subdivision by subdivision gives the query's areas,
// over the world and at points.
TEST(UntAreaWalk, TheQueryBySubdivisionGivesTheQuerysAreas) {
  TileFolder_t random;
  ASSERT_EQ(random.Open(Build(RandomAreaTile(400, 5, 20, 3))), MDB_OK);
  MDB_work_area_tag_type& b = random.Area();
  std::vector<Got_t> const all = Walk(b);
  ASSERT_GT(all.size(), 300u);
  EXPECT_EQ(BySubdivision(b), all);
  for (std::size_t k = 0; k < all.size(); k += 37) {
    b.srch_bbox = BoxOf(all[k].pnts);
    b.srch_bbox.north = b.srch_bbox.south;
    b.srch_bbox.east = b.srch_bbox.west;
    std::vector<Got_t> const want = Walk(b);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(BySubdivision(b), want) << k;
  }
}

TEST(UntAreaWalk, ClassicBeforeExtendedSubdivisionBySubdivisionInFileOrder) {
  Tile_t const tile = OneLevel();
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  std::vector<Got_t> const got = Walk(a);
  std::vector<Got_t> const want = Model(tile, 0, kMdbWorldBbox, [](uint16_t, uint8_t) { return true; });
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got, want);
}

TEST(UntAreaWalk, AnAreaStoredInThreeSubdivisionsComesThreeTimes) {
  // The same polygon, 24-bit (0x100..0x300 square around 0x200,0x200), in three subdivisions.
  std::vector<Subdivision_t> subs = {Sub(0, 0, 0x800), Sub(0x400, 0, 0x800), Sub(0, 0x400, 0x800)};
  for (Subdivision_t& s : subs) s.extAreas = {Area(0x0D, Square(0x200 - s.lon, 0x200 - s.lat, 0x100))};
  Tile_t const tile = AreaTile({{0, false, 24, 3}}, subs);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  a.srch_bbox = At(0x200, 0x200);
  std::vector<Got_t> const got = Walk(a);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[1], got[2]);
}

TEST(UntAreaWalk, FiltersThatCannotMatchEndTheFirstCall) {
  Tile_t const tile = OneLevel();
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  mdb_ual_type_tag r;
  a.area_lctn = 0x12345;  // the query state is not touched
  a.area_filter.make_inclusive();
  a.area_filter.insert(mpl::FilterElement_t(0x8E, 0));
  EXPECT_EQ(MDB_get_1st_area(&a, &r, 257, nullptr), MDB_NONE);
  EXPECT_EQ(a.area_lctn, 0x12345u);
  // An exclusive filter listing every type present, with all subtypes.
  a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  for (uint16_t t : {0x0D, 0x0E, 0x8D, 0x9D}) {
    mpl::FilterElement_t e(t, 0);
    e.All();
    a.area_filter.insert(e);
  }
  EXPECT_EQ(MDB_get_1st_area(&a, &r, 257, nullptr), MDB_NONE);
  // Leaving one subtype of one type passes it.
  a.area_filter.erase(0x8D, 4);
  std::vector<Got_t> const got = Walk(a);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, 0x8D);
  EXPECT_EQ(got[0].subtype, 4);
}

TEST(UntAreaWalk, AnAreaWhollyInsideTheExclusionBoxIsNotReturned) {
  Tile_t const tile = OneLevel();
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  std::vector<Got_t> const all = Walk(a);
  // The box of the first classic area (square of 0x200 around the first centre).
  a.excl_bbox = BoxOf(all[0].pnts);
  std::vector<Got_t> const got = Walk(a);
  ASSERT_EQ(got.size(), all.size() - 1);
  EXPECT_EQ(got[0], all[1]);
  // An area that only touches the exclusion box stays.
  a.excl_bbox.north -= 1;
  EXPECT_EQ(Walk(a).size(), all.size());
}

TEST(UntAreaWalk, ABoxAcross180DegreesFindsAreasOnBothSides) {
  int32_t const k180 = 0x800000;  // 24-bit semicircles
  std::vector<Subdivision_t> subs = {Sub(k180 - 0x4000, 0, 0x1000), Sub(-k180 + 0x4000, 0, 0x1000),
                                     Sub(0, 0, 0x1000), Sub(k180 - 0x400, 0x2000, 0x1000)};
  subs[0].extAreas = {Area(0x0D, Square(0, 0, 0x100))};
  subs[1].extAreas = {Area(0x0D, Square(0, 0, 0x100))};
  subs[2].extAreas = {Area(0x0D, Square(0, 0, 0x100))};
  // This one's subdivision and area cross 180 degrees.
  subs[3].extAreas = {Area(0x0D, Square(0x400, 0, 0x100))};
  Tile_t const tile = AreaTile({{0, false, 24, 4}}, subs);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  int32_t const deg179 = static_cast<int32_t>(179.0 / 180.0 * 2147483648.0);
  a.srch_bbox = {1 << 28, -deg179, -(1 << 28), deg179};
  std::vector<Got_t> const got = Walk(a);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_GT(got[0].pnts[0].lon, deg179);
  EXPECT_LT(got[1].pnts[0].lon, -deg179);
  // The last area crosses 180: its first vertex lies west of it, its second east.
  EXPECT_EQ(got[2].pnts[0].lon, (k180 - 0x100) * 256);
  EXPECT_LT(got[2].pnts[1].lon, 0);
  // A box on the eastern hemisphere's side only still meets the crossing area.
  a.srch_bbox = {1 << 28, 0x7FFFFFFF, -(1 << 28), deg179};
  EXPECT_EQ(Walk(a).size(), 2u);
}

// Three levels: a top subdivision with two children, each with two children. The content
// masks of the middle level lie about their subtrees, so a skipped subtree shows.
Tile_t ThreeLevels() {
  std::vector<Subdivision_t> subs = {Sub(0, 0, 0x2000), Sub(-0x1000, 0, 0x300, 0), Sub(0x1000, 0, 0x300, 0),
                                     Sub(-0x1000, -0x800, 0x800, 1), Sub(-0x1000, 0x800, 0x800, 1),
                                     Sub(0x1000, -0x800, 0x800, 2),  Sub(0x1000, 0x800, 0x800, 2)};
  for (std::size_t i = 3; i < subs.size(); ++i) {
    Feature_t zone = Area(0x0D, Square(0, 0, 0x100));
    zone.contentBit = 0;
    Feature_t other = Area(0x1D, Square(0, 0, 0x80));
    other.contentBit = 1;
    subs[i].extAreas = {zone, other};
  }
  Feature_t coarse = Area(0x0D, Square(0, 0, 0x40));
  coarse.contentBit = 0;
  subs[0].extAreas = {coarse};
  subs[2].contentMask = 0x2;  // says: no zone areas below
  Tile_t t = AreaTile({{0, false, 24, 4}, {1, false, 22, 2}, {2, false, 20, 1}}, subs);
  t.extOffsetFlags = 0x400 | 0x200;  // content masks of one byte; content bits in the lists
  return t;
}

TEST(UntAreaWalk, ASubdivisionWhoseContentMaskMissesTheFilterIsSkippedWithItsSubtree) {
  Tile_t const tile = ThreeLevels();
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  ASSERT_EQ(a.cur_lvl, 0);
  a.area_filter.make_inclusive();
  a.area_filter.insert(0x8D, 0);
  std::vector<Got_t> const got = Walk(a);
  EXPECT_EQ(a.rgn_fltr_mask, 1u);
  // Only the two grandchildren under the first child.
  std::vector<Got_t> want = Model(tile, 2, kMdbWorldBbox, [](uint16_t t, uint8_t) { return t == 0x8D; });
  ASSERT_EQ(want.size(), 4u);
  want.resize(2);
  EXPECT_EQ(got, want);
  // An exclusive filter cannot be expressed by content bits: every subtree is walked.
  a.area_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  a.area_filter.insert(0x9D, 0);
  EXPECT_EQ(Walk(a).size(), 4u);
  EXPECT_EQ(a.rgn_fltr_mask, 0u);
}

// The line and point queries take their region filter entries from their own lists'
// content bits (bits 6 and 8 of the extended-type flags), not from those of the area lists.
TEST(UntAreaWalk, LineAndPointQueriesTakeRegionFiltersFromTheirOwnLists) {
  Tile_t tile = ThreeLevels();
  for (Subdivision_t& s : tile.subdivisions) s.extAreas.clear();
  for (std::size_t i = 3; i < tile.subdivisions.size(); ++i) {
    Feature_t road = Area(0x05, {{-0x100, 0}, {0x100, 0}});
    road.contentBit = 0;
    Feature_t track = Area(0x06, {{0, -0x80}, {0, 0x80}});
    track.contentBit = 1;
    tile.subdivisions[i].lines = {road, track};
    // An extended line, so that the tile has the table that holds the content masks.
    tile.subdivisions[i].extLines = {Area(0x10, {{0, 0}, {0x40, 0x40}})};
    tile.subdivisions[i].points = {Point_t{0x2A, 0, 0x10, 0x10}, Point_t{0x2B, 0, -0x10, 0x10}};
  }
  tile.subdivisions[2].contentMask = 0x2;  // says: no roads below
  // Content masks; content bits in the classic line and point lists only.
  tile.extOffsetFlags = 0x400 | 0x40 | 0x100;
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  a.line_filter.make_inclusive();
  a.line_filter.insert(0x05, 0);
  MDB_uline_type line;
  int found = 0;
  unsigned s = MDB_get_1st_line_ex(&a, &line, 257, nullptr, nullptr);
  EXPECT_EQ(a.rgn_fltr_mask, 1u);
  for (; s == MDB_OK; s = MDB_get_nxt_line_ex(&a, &line, 257, nullptr, nullptr)) {
    EXPECT_EQ(line.ual.type, 0x05);
    ++found;
  }
  EXPECT_EQ(s, MDB_NONE);
  EXPECT_EQ(found, 2);  // the roads under the first child only
  EXPECT_EQ(a.line_flist.nfilters, 2);
  // The point query makes room for an entry per record of the classic point list.
  a.point_filter.make_inclusive();
  a.point_filter.insert(0x2A, 0);
  MDB_upnt_type point;
  EXPECT_EQ(MDB_get_1st_pnt(&a, &point, nullptr), MDB_OK);
  EXPECT_EQ(point.type, 0x2A);
  EXPECT_EQ(a.pnt_flist.fltr_capacity, 2);
}

TEST(UntAreaWalk, ChangingTheLevelRebuildsTheTypeCache) {
  Tile_t tile = ThreeLevels();
  tile.subdivisions[0].extAreas[0].type = 0x0E;  // the top level has type 0x8E only
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  a.area_filter.make_inclusive();
  a.area_filter.insert(0x8E, 0);
  mdb_ual_type_tag r;
  // At the top level only 0x8E occurs.
  a.cur_lvl = 2;
  std::vector<Got_t> got = Walk(a);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(a.area_flist.level, 2);
  a.area_filter = mpl::Filter_t(mpl::Filter_t::Inclusive);
  a.area_filter.insert(0x9D, 0);
  // 0x9D occurs at level 0 only: absent at level 2, so the first call ends at once.
  EXPECT_EQ(MDB_get_1st_area(&a, &r, 257, nullptr), MDB_NONE);
  a.cur_lvl = 0;
  EXPECT_EQ(Walk(a).size(), 4u);
  EXPECT_EQ(a.area_flist.level, 0);
}

TEST(UntAreaWalk, RegionWalkVisitsEveryLevelDepthFirst) {
  Tile_t const tile = ThreeLevels();
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  for (uint8_t level : {0, 1, 2}) {
    a.cur_lvl = level;
    std::vector<uint16_t> seen;
    uint16_t n = 0;
    for (unsigned s = MDB_get_1st_rgn(&a, &n); s == MDB_OK; s = MDB_get_nxt_rgn(&a, &n)) seen.push_back(n);
    std::vector<uint16_t> const want = level == 2 ? std::vector<uint16_t>{1}
                                       : level == 1 ? std::vector<uint16_t>{2, 3}
                                                    : std::vector<uint16_t>{4, 5, 6, 7};
    EXPECT_EQ(seen, want) << "level " << int{level};
  }
  // A search box meeting only the second child's subtree.
  a.cur_lvl = 0;
  a.srch_bbox = At(0x800, 0x1000);
  std::vector<uint16_t> seen;
  uint16_t n = 0;
  for (unsigned s = MDB_get_1st_rgn(&a, &n); s == MDB_OK; s = MDB_get_nxt_rgn(&a, &n)) seen.push_back(n);
  EXPECT_EQ(seen, (std::vector<uint16_t>{7}));
}

TEST(UntAreaWalk, StadiumPointsFollowTheFunctionFlags) {
  Tile_t tile = OneLevel();
  tile.extPointList = {{0x0D, 0, 22, 0}, {0x05, 0, 1, 0}};
  tile.rgnFlags = 1;
  TileFolder_t folder;
  Built_t built = Build(tile);
  // The stadium flags: bit 1 at RGN extended header offset 14.
  built.Patch(".RGN", tile.rgnHeaderLength + 14, {0x02});
  ASSERT_EQ(folder.Open(built), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  uint16_t types[8], count = 0;
  uint32_t masks[8];
  ASSERT_EQ(MDB_get_pnt_flist(&a, types, 8, &count, masks, nullptr, 0, nullptr), MDB_NONE);  // no classic list
  ASSERT_EQ(count, 2);
  EXPECT_EQ(types[0], 0x105);
  EXPECT_EQ(types[1], 0x10D);
  EXPECT_EQ(masks[1], (1u << 22) | (1u << 25));
  // Too small an array.
  EXPECT_EQ(MDB_get_pnt_flist(&a, types, 1, &count, masks, nullptr, 0, nullptr), MDB_NO_ROOM);
}

}  // namespace

namespace {

// Every area of a larger random tile is found again by a point query at its box's centre.
TEST(UntAreaWalk, EveryAreaOfARandomTileIsFoundAtItsCentre) {
  // 2,000 areas of 10 to a subdivision: grids of 15 x 15, 4 x 4 and 1 x 1 that do not nest
  // exactly.
  Tile_t const tile = RandomAreaTile(2000, 3, 10, 7);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(tile)), MDB_OK);
  MDB_work_area_tag_type& a = folder.Area();
  std::vector<Got_t> const all = Walk(a);
  ASSERT_EQ(all.size(), 2000u);
  a.area_filter.make_inclusive();
  a.area_filter.insert(0x8D, 0);
  int missed = 0;
  for (std::size_t k = 0; k < all.size(); k += 7) {
    MDB_bbox_type const b = BoxOf(all[k].pnts);
    int32_t const lat = static_cast<int32_t>((int64_t{b.north} + b.south) / 2);
    int32_t const lon = static_cast<int32_t>((int64_t{b.east} + b.west) / 2);
    a.srch_bbox = {lat, lon, lat, lon};
    std::vector<Got_t> const got = Walk(a);
    if (std::find(got.begin(), got.end(), all[k]) == got.end()) ++missed;
  }
  EXPECT_EQ(missed, 0);
}

}  // namespace

namespace {

// The walk keeps the subdivision records it decodes for as long as the tile is open: a
// work area that opens another tile, or a copy of one, walks as a fresh work area does.
TEST(UntAreaWalk, AWorkAreaReopenedOrCopiedWalksLikeAFreshOne) {
  struct Case_t {
    uint32_t areas;
    unsigned levels;
    uint32_t perSubdivision, seed;
  };
  Case_t const cases[] = {{400, 5, 20, 3}, {300, 3, 10, 7}, {50, 2, 10, 11}, {600, 4, 5, 5}};
  TileFolder_t reused;
  for (Case_t const& c : cases) {
    Tile_t const tile = RandomAreaTile(c.areas, c.levels, c.perSubdivision, c.seed);
    TileFolder_t fresh;
    ASSERT_EQ(fresh.Open(Build(tile)), MDB_OK);
    std::vector<Got_t> const want = Walk(fresh.Area());
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(reused.Open(Build(tile)), MDB_OK) << c.seed;
    MDB_work_area_tag_type& a = reused.Area();
    EXPECT_EQ(Walk(a), want) << c.seed;
    EXPECT_EQ(Walk(a), want) << c.seed;  // from the kept records
    MDB_work_area_tag_type copy;
    MDB_create_work_area(&copy);
    MDB_copy_work_area(&copy, &a);
    EXPECT_EQ(Walk(copy), want) << c.seed;
    MDB_destroy_work_area(&copy);
    EXPECT_EQ(Walk(a), want) << c.seed;
  }
}

}  // namespace

// The walks' inline box test against the engine's overlap and inside tests it stands for,
// over random boxes with the edge values of the longitude circle (wide and narrow boxes,
// boxes across 180 degrees, the invalid box).
TEST(UntAreaWalk, TheWalksBoxTestIsTheOverlapAndInsideTests) {
  int32_t const edges[] = {0, 1, -1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), static_cast<int32_t>(0xBFFFFFFFu),
                           100, -100, 0x40000000};
  uint32_t state = 99;
  auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 4; };
  auto pick = [&]() -> int32_t {
    uint32_t const r = next();
    if (r % 3 == 0) return edges[next() % 9];
    return r % 2 ? static_cast<int32_t>(next() << 4) : static_cast<int32_t>(next() % 400) - 200;
  };
  int differ = 0;
  for (int i = 0; i < 300000; ++i) {
    MDB_bbox_type const box{pick(), pick(), pick(), pick()}, search{pick(), pick(), pick(), pick()},
        exclusion{pick(), pick(), pick(), pick()};
    uint8_t overlap = 0, inside = 0;
    MDB_bbxs_ovrlp(&box, &search, &overlap);
    mdb_rgn_in_bbx(&exclusion, &box, &inside);
    MDB_dbl_bbox_type const boxes{search, exclusion};
    if ((overlap && !inside) != (mdb_bbox_in_search_bbox(&box, &boxes) != 0)) ++differ;
  }
  EXPECT_EQ(differ, 0);
}
