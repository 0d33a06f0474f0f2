// Line queries over built tiles: classic records (one-way bit, road-network labels),
// extended lines, the road-reference groups (bytes assembled by hand and by the builder),
// filters and boxes, and the flat-earth helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MDB_Lines.h"
#include "MDB_Nearest.h"
#include "TLX_MapLabels.h"
#include "TLX_MapLines.h"
#include "TLX_MapTileFolder.h"

namespace unt_lines_test {

using namespace tlx::mapbuild;

// widths 0x19 (4, 8 and 4 bits), base 7, counts one-byte 2, ten-bit 3, two-byte 1 (stored
// minus one: 1, 2, 0 -> 0x0021), references 0x10 0x11, then 0x0120, then 10, 20, 1023.
Bytes const kGroup = {0x19, 0x19, 0x07, 0x21, 0x00, 0x10, 0x11, 0x20, 0x01,
                      0x0A,        // 10 in bits 0-9
                      0x50,        // 20 in bits 10-19: 0x50 = 20 << 2
                      0xF0, 0x3F};  // 1023 in bits 20-29

Tile_t LineTile() {
  Tile_t t = FullTile("LINES", {{0, false, 24, 2}});
  t.year = 2005;
  t.mapNumber = 0x1122;
  t.nodLinkTableSize = 200, t.nodLinkRecordSize = 2;  // 100 links: one-byte bases
  Subdivision_t a;
  a.halfWidth = a.halfHeight = 0x1000;
  a.lines = {LineFeature(0x47, 5, {{0, 0}, {10, 10}}), LineFeature(0x02, 0xC00033, {{-20, -20}, {-10, 0}}),
             LineFeature(0x06, 9, {{0x800, 0x800}, {0x810, 0x800}})};
  a.extLines = {LineFeature(0x10, 12, {{5, 5}, {6, 7}}, 3)};
  Subdivision_t b;
  b.lon = 0x4000;
  b.halfWidth = b.halfHeight = 0x800;
  b.lines = {LineFeature(0x01, 8, {{0, 0}, {1, 1}})};
  b.roadRefs = kGroup;
  t.subdivisions = {a, b};
  return t;
}

struct Got_t {
  uint16_t type;
  uint8_t subtype, oneway;
  uint32_t lbl, net_off, lctn;
  bool operator==(Got_t const& o) const {
    return type == o.type && subtype == o.subtype && oneway == o.oneway && lbl == o.lbl && net_off == o.net_off &&
           lctn == o.lctn;
  }
};

std::ostream& operator<<(std::ostream& os, Got_t const& g) {
  return os << std::hex << "type 0x" << g.type << "/" << int{g.subtype} << " oneway " << int{g.oneway} << " lbl 0x"
            << g.lbl << " net 0x" << g.net_off << " at 0x" << g.lctn;
}

std::vector<Got_t> Walk(MDB_work_area_tag_type& area, unsigned* last) {
  std::vector<Got_t> out;
  MDB_uline_type l;
  unsigned s = MDB_get_1st_line(&area, &l, 2, nullptr);
  while (s == MDB_OK) {
    out.push_back({l.ual.type, l.ual.subtype, l.oneway, l.ual.lbl, l.net_off, l.ual.lctn});
    s = MDB_get_nxt_line(&area, &l, 2, nullptr);
  }
  *last = s;
  return out;
}

TEST(UntLines, ClassicAndExtendedLinesAndRoadReferences) {
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(LineTile())), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  a.srch_bbox = {0x100 * 256, 0x100 * 256, -0x100 * 256, -0x100 * 256};
  unsigned last = 0;
  std::vector<Got_t> const want = {{7, 0, 1, 5, 0xFFFFFFFF, 0x10001},
                                   // label bit 23 names a road: its offset, no label (bit 22 too)
                                   {2, 0, 0, 0xFFFFFFFF, 0x33 | 0x400000, 0x10002},
                                   {0x50, 3, 0, 12, 0xFFFFFFFF, 0x18001}};
  std::vector<Got_t> got = Walk(a, &last);
  EXPECT_EQ(last, MDB_NONE);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], want[0]);
  EXPECT_EQ(got[1].net_off, 0x33u);
  EXPECT_EQ(got[1].lbl, 0xFFFFFFFFu);
  EXPECT_EQ(got[2], want[2]);
  // An inclusive filter keeps its type only.
  a.line_filter.make_inclusive();
  a.line_filter.insert(mpl::FilterElement_t(2, 0));
  got = Walk(a, &last);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, 2);
  a.line_filter = mpl::Filter_t(mpl::Filter_t::Exclusive);
  // A box meeting no subdivision gives nothing.
  a.srch_bbox = {-0x7000 * 256, 0x100, -0x7100 * 256, 0};
  EXPECT_TRUE(Walk(a, &last).empty());
  EXPECT_EQ(last, MDB_NONE);
  // The second subdivision: its classic line, then a road reference, which needs the road
  // network's link records.
  a.srch_bbox = {0x100 * 256, 0x4100 * 256, -0x100 * 256, 0x3F00 * 256};
  got = Walk(a, &last);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].lctn, 0x20001u);
  EXPECT_EQ(last, MDB_FAIL);
}

TEST(UntLines, RoadReferenceGroups) {
  // The builder writes the smallest widths (three ten-bit references: a 4-bit count), the
  // same counts bytes otherwise.
  Bytes narrow = kGroup;
  narrow[1] = 0x15;
  EXPECT_EQ(EncodeRoadRefGroup(7, 1, {0x10, 0x11}, {0x0120}, {10, 20, 1023}), narrow);
  TileFolder_t folder;
  Tile_t t = LineTile();
  t.subdivisions[1].roadRefs.insert(t.subdivisions[1].roadRefs.end(), kGroup.begin(), kGroup.end());
  Bytes const second = EncodeRoadRefGroup(9, 1, {0x33}, {}, {});
  t.subdivisions[1].roadRefs.insert(t.subdivisions[1].roadRefs.end(), second.begin(), second.end());
  ASSERT_EQ(folder.Open(Build(t)), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  MDB_uline_type l;
  MDB_init_line(&l, (2u << 16) | 1);
  ASSERT_EQ(MDB_get_line(&a, &l, 2, nullptr), 0u);  // loads the subdivision
  ASSERT_EQ(get_first_road_ref(&a, 0), 0u);
  EXPECT_EQ(a.rref_n1, 2);
  EXPECT_EQ(a.rref_n10, 3);
  EXPECT_EQ(a.rref_n2, 1);
  EXPECT_EQ(a.rref_base, 7u);
  struct Case {
    uint32_t number;
    uint8_t lo, hi;
  };
  for (Case const& c : {Case{1, 0x10, 0}, Case{2, 0x11, 0}, Case{3, 0x20, 1}, Case{4, 10, 1}, Case{5, 20, 1},
                        Case{6, 0xFF, 4}, Case{7, 0x10, 0}, Case{13, 0x33, 0}}) {
    ASSERT_EQ(mdb_get_road_ref(&a, c.number), 0u) << c.number;
    EXPECT_EQ(a.rref_lo, c.lo) << c.number;
    EXPECT_EQ(a.rref_hi, c.hi) << c.number;
  }
  EXPECT_EQ(a.rref_base, 9u);
  EXPECT_EQ(mdb_get_road_ref(&a, 14), 3u);
  EXPECT_EQ(mdb_get_road_ref(&a, 0), 3u);
  // Reading on walks across the groups.
  ASSERT_EQ(mdb_get_road_ref(&a, 1), 0u);
  for (int i = 2; i <= 13; ++i) ASSERT_EQ(get_next_road_ref(&a), 0u) << i;
  EXPECT_EQ(a.rref_lo, 0x33);
  EXPECT_EQ(get_next_road_ref(&a), 3u);
  // Road references made into lines need the road network.
  MDB_init_line(&l, (2u << 16) | kMdbLctnRoadRef | 1);
  EXPECT_EQ(MDB_get_line(&a, &l, 2, nullptr), 1u);
  MDB_init_line(&l, (2u << 16) | kMdbLctnRoadRef | kMdbLctnExt | 1);
  EXPECT_EQ(MDB_get_line(&a, &l, 2, nullptr), 1u);
}

// A subdivision may hold more than 256 groups, and a group more than 256 references: the
// reading walks on to the last reference and then ends, and a reference past the 256th of
// its group keeps its own kind (here the two-byte ones after 200 one-byte ones).
TEST(UntLines, ManyGroupsAndLongGroups) {
  std::vector<uint8_t> one(200);
  std::vector<uint16_t> two(100);
  for (std::size_t i = 0; i < one.size(); ++i) one[i] = static_cast<uint8_t>(i);
  for (std::size_t i = 0; i < two.size(); ++i) two[i] = static_cast<uint16_t>(0x0300 + i);
  Tile_t t = LineTile();
  t.subdivisions[1].roadRefs = EncodeRoadRefGroup(7, 1, one, two, {});
  for (uint32_t g = 0; g < 300; ++g) {
    Bytes const group = EncodeRoadRefGroup(g % 100, 1, {static_cast<uint8_t>(g)}, {}, {});
    t.subdivisions[1].roadRefs.insert(t.subdivisions[1].roadRefs.end(), group.begin(), group.end());
  }
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t)), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  for (bool heads : {true, false}) {
    bool const was = mdb_set_road_ref_heads(heads);
    MDB_uline_type l;
    MDB_init_line(&l, (2u << 16) | 1);
    ASSERT_EQ(MDB_get_line(&a, &l, 2, nullptr), 0u);
    struct Case {
      uint32_t number;
      uint8_t lo, hi;
    };
    for (Case const& c : {Case{200, 199, 0}, Case{201, 0x00, 3}, Case{257, 56, 3}, Case{300, 99, 3},
                          Case{301, 0, 0}, Case{600, 43, 0}}) {
      ASSERT_EQ(mdb_get_road_ref(&a, c.number), 0u) << c.number << " heads " << heads;
      EXPECT_EQ(a.rref_lo, c.lo) << c.number << " heads " << heads;
      EXPECT_EQ(a.rref_hi, c.hi) << c.number << " heads " << heads;
    }
    EXPECT_EQ(mdb_get_road_ref(&a, 601), 3u);
    ASSERT_EQ(mdb_get_road_ref(&a, 1), 0u);
    uint32_t read = 1;
    unsigned s = MDB_OK;
    while (read < 1000 && (s = get_next_road_ref(&a)) == MDB_OK) {
      ++read;
      if (read == 260) {
        EXPECT_EQ(a.rref_hi, 3) << "heads " << heads;
      }
    }
    EXPECT_EQ(s, MDB_NONE) << "heads " << heads;
    EXPECT_EQ(read, 600u) << "heads " << heads;
    mdb_set_road_ref_heads(was);
  }
}

// A group whose widths are all 0 holds no reference: reading on passes over it.
TEST(UntLines, EmptyGroupIsPassedOver) {
  Tile_t t = LineTile();
  Bytes refs = EncodeRoadRefGroup(7, 1, {0x21}, {}, {});
  for (Bytes const& g : {EncodeRoadRefGroup(8, 1, {}, {}, {}), EncodeRoadRefGroup(9, 1, {0x42}, {}, {})})
    refs.insert(refs.end(), g.begin(), g.end());
  t.subdivisions[1].roadRefs = refs;
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(Build(t)), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  MDB_uline_type l;
  MDB_init_line(&l, (2u << 16) | 1);
  ASSERT_EQ(MDB_get_line(&a, &l, 2, nullptr), 0u);
  ASSERT_EQ(mdb_get_road_ref(&a, 1), 0u);
  ASSERT_EQ(get_next_road_ref(&a), 0u);
  EXPECT_EQ(a.rref_lo, 0x42);
  EXPECT_EQ(a.rref_base, 9u);
  EXPECT_EQ(get_next_road_ref(&a), MDB_NONE);
  ASSERT_EQ(mdb_get_road_ref(&a, 2), 0u);
  EXPECT_EQ(a.rref_lo, 0x42);
}

TEST(UntLines, MalformedGroups) {
  struct Case {
    Bytes group;
    uint32_t links;
    unsigned status;
  };
  for (Case const& c : {Case{{0x01}, 100, 1u},                            // a group length of 0
                        Case{{0x05, 0x3F, 0x01}, 100, 1u},                // header longer than the group
                        Case{kGroup, 0, 1u}, Case{kGroup, 100, 0u}}) {  // a network without links
    Tile_t t = LineTile();
    t.subdivisions[1].roadRefs = c.group;
    t.nodLinkTableSize = c.links, t.nodLinkRecordSize = 1;
    TileFolder_t folder;
    ASSERT_EQ(folder.Open(Build(t)), 0u);
    MDB_uline_type l;
    MDB_init_line(&l, (2u << 16) | 1);
    ASSERT_EQ(MDB_get_line(&folder.Area(), &l, 2, nullptr), 0u);
    EXPECT_EQ(get_first_road_ref(&folder.Area(), 0), c.status);
  }
}

TEST(UntLines, FlatEarthHelpers) {
  EXPECT_EQ(mdb_seglen(static_cast<int32_t>(0x80000000u), 0, 0x7FFFFFFF), 0x7FFFFFFEu);
  EXPECT_EQ(mdb_seglen(3, 4, static_cast<int32_t>(0x80000000u)), 5u);
  scposn_type const a{0, 0}, b{100, 100}, left{100, 0}, right{0, 100};
  EXPECT_EQ(mdb_get_side(&a, &b, &left), 0);
  EXPECT_EQ(mdb_get_side(&a, &b, &right), 1);
  EXPECT_EQ(mdb_get_side(&a, &b, &b), 1);
  scposn_type const p{0, 0}, q{400, 300};
  EXPECT_NEAR(MDB_flat_dist(&p, &q), 500u, 1u);
  MDB_bbox_type const box{100, 100, -300, -400};
  EXPECT_NEAR(MDB_max_dst_to_bbx(&p, &box), 500u, 1u);  // inside: the farthest corner
  scposn_type const south{-1000, 0};
  EXPECT_NEAR(MDB_max_dst_to_bbx(&south, &box), static_cast<uint32_t>(std::sqrt(1100.0 * 1100 + 400 * 400)), 1u);
}

}  // namespace unt_lines_test
