// The pieces of the per-tile intersection search on hand-made records: the crossings of two
// road lines with routing-node counting, proper crossings only on request and the one-way
// directions; the match key; the result array (one entry per crossing point, sorted by key);
// one road carrying both names; the sort form of labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MDB_Intersections.h"
#include "MDB_LineCrossings.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"

namespace unt_intersections_test {

scposn_type At(int32_t lat24, int32_t lon24) { return {lat24 * 256, lon24 * 256}; }

// A road line of the link over 24-bit vertices {lat, lon}; nodes lists the vertices that
// carry the routing-node bit.
MDB_uline_type Road(uint32_t link, std::vector<std::pair<int32_t, int32_t>> const& vertices, bool oneway = false,
                    std::vector<int> const& nodes = {}) {
  MDB_uline_type l;
  MDB_init_line(&l, 0x10001);
  l.net_off = link;
  l.oneway = oneway ? 1 : 0;
  l.ual.type = 4;
  for (auto const& [lat, lon] : vertices) l.ual.pnts.push_back(At(lat, lon));
  for (int n : nodes) l.ual.pnts[static_cast<std::size_t>(n)].lat |= 1;
  return l;
}

TEST(UntIntersectionLines, CrossingsNodesAndDirections) {
  // Line 1 runs east through (0, 0) and (0, 100), nodes at its vertices 0 and 2; line 2
  // runs north through both points.
  MDB_uline_type const one = Road(0x10, {{0, -100}, {0, 0}, {0, 100}, {0, 200}}, true, {0, 2});
  MDB_uline_type const two = Road(0x20, {{-100, 0}, {0, 0}, {50, 50}, {0, 100}});
  MDB_iinfo_type found;
  mdb_clear_iinfo(&found, 1);
  mdb_int_lines_type state{&one, &two, 0, &found};
  int32_t nodes = 0;
  uint8_t at_node = 9;
  uint16_t cursor = 0;
  ASSERT_EQ(1, check_lines_for_int(&state, &nodes, &at_node, &cursor));
  EXPECT_EQ(0, found.posn.lat);
  EXPECT_EQ(0, found.posn.lon);
  EXPECT_EQ(0x10u, found.lnk1);
  EXPECT_EQ(0x20u, found.lnk2);
  EXPECT_EQ(4, found.dir1);  // one-way, the segment ending at the vertex runs east
  EXPECT_EQ(10, found.dir2);
  EXPECT_EQ(1, nodes);
  EXPECT_EQ(0, at_node);
  EXPECT_EQ(2, cursor);
  ASSERT_EQ(1, check_lines_for_int(&state, &nodes, &at_node, &cursor));
  EXPECT_EQ(At(0, 100).lon, found.posn.lon);
  EXPECT_EQ(0, found.posn.lat);  // line 2's vertex, without the node bit
  EXPECT_EQ(2, nodes);
  EXPECT_EQ(1, at_node);
  EXPECT_EQ(0, check_lines_for_int(&state, &nodes, &at_node, &cursor));

  // A one-way line meeting at its first vertex takes its first segment's direction.
  MDB_uline_type const north = Road(0x30, {{0, 0}, {100, 0}}, true);
  MDB_uline_type const east = Road(0x40, {{0, -50}, {0, 0}, {0, 50}});
  state = {&north, &east, 0, &found};
  nodes = 0, cursor = 0;
  ASSERT_EQ(1, check_lines_for_int(&state, &nodes, &at_node, &cursor));
  EXPECT_EQ(2, found.dir1);
}

TEST(UntIntersectionLines, ProperCrossingsOnlyWhenAllowed) {
  MDB_uline_type const one = Road(0x10, {{0, -100}, {0, 100}});
  MDB_uline_type const two = Road(0x20, {{-100, 10}, {100, 10}});
  MDB_iinfo_type found;
  mdb_clear_iinfo(&found, 1);
  mdb_int_lines_type state{&one, &two, 0, &found};
  int32_t nodes = 0;
  uint8_t at_node = 0;
  uint16_t cursor = 0;
  EXPECT_EQ(0, check_lines_for_int(&state, &nodes, &at_node, &cursor));
  state.segments = 1;
  cursor = 0;
  ASSERT_EQ(1, check_lines_for_int(&state, &nodes, &at_node, &cursor));
  EXPECT_EQ(0, found.posn.lat);
  EXPECT_EQ(10 * 256, found.posn.lon);
}

MDB_iinfo_type Found(int32_t lat, uint32_t lbl1 = 1, uint32_t lbl2 = 2, uint32_t city = 7) {
  MDB_iinfo_type f;
  mdb_clear_iinfo(&f, 1);
  f.posn = At(lat, 0);
  f.lbl1 = lbl1, f.lbl2 = lbl2, f.city = city, f.state = 3, f.country = 4, f.pcode = 99;
  return f;
}

TEST(UntIntersectionKey, BitsPerMismatch) {
  MDB_csc_type const city{7, 1}, otherCity{8, 1}, state{3, 2}, country{4, 3}, wrongKind{7, 3};
  struct Case_t {
    uint8_t exact;
    std::vector<MDB_csc_type> cscs;
    uint32_t pcode;
    MDB_iinfo_type found;
    uint8_t key;
  };
  Case_t const cases[] = {
      {0, {}, 0xFFFFFFFF, Found(0), 7},                   // nothing asked: every key is 7
      {3, {city}, 99, Found(0), 0},                       // exact in everything
      {1, {city}, 99, Found(0, 5), 3},                    // the first street's label differs
      {3, {state}, 99, Found(0, 1, 5), 1},                // the second's
      {3, {otherCity, country}, 99, Found(0), 0},         // one locality of several matches
      {3, {otherCity, wrongKind}, 99, Found(0), 4},       // a city id compared as a country
      {3, {state}, 98, Found(0), 8},                      // the postal code differs
      {3, {city}, 99, Found(0, 2, 1), 0},                 // reported second street first
      {3, {city}, 99, Found(0, 2, 5), 2},                 // so: the first street's label differs
  };
  for (Case_t const& c : cases) {
    MDB_dsrd_int_type const desired{1, 2, c.cscs.empty() ? nullptr : c.cscs.data(), static_cast<uint32_t>(c.cscs.size()),
                                    c.pcode, c.exact};
    EXPECT_EQ(c.key, dtrmn_int_skey(&desired, &c.found)) << int(c.exact) << " " << c.cscs.size();
  }
}

std::vector<std::pair<int32_t, int>> Kept(MDB_iinfo_type const* r, int n) {
  std::vector<std::pair<int32_t, int>> out;
  for (int i = 0; i < n && r[i].key != 0xFF; ++i) out.emplace_back(r[i].posn.lat / 256, r[i].key);
  return out;
}

void Insert(MDB_iinfo_type* r, int32_t lat, uint8_t key) {
  MDB_iinfo_type const f = Found(lat);
  insert_iinfo(r, 3, &f, key);
}

TEST(UntIntersectionResults, OneEntryPerCrossingSortedByKey) {
  MDB_iinfo_type r[3];
  mdb_clear_iinfo(r, 3);
  Insert(r, 1, 5);
  Insert(r, 2, 3);
  Insert(r, 3, 5);  // behind the equal key
  EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{2, 3}, {1, 5}, {3, 5}}), Kept(r, 3));
  // The same crossing through another pair of links: a worse or equal key is dropped, a
  // better one replaces the entry.
  Insert(r, 1, 6);
  Insert(r, 1, 5);
  EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{2, 3}, {1, 5}, {3, 5}}), Kept(r, 3));
  Insert(r, 3, 0);
  EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{3, 0}, {2, 3}, {1, 5}}), Kept(r, 3));
  // A full array drops its last entry; a key behind all of them is not kept.
  Insert(r, 4, 1);
  EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{3, 0}, {4, 1}, {2, 3}}), Kept(r, 3));
  Insert(r, 5, 7);
  EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{3, 0}, {4, 1}, {2, 3}}), Kept(r, 3));
  // Replacing an entry leaves an empty slot at the end before the new one goes in.
  Insert(r, 4, 0);
  EXPECT_EQ((std::vector<std::pair<int32_t, int>>{{3, 0}, {4, 0}, {2, 3}}), Kept(r, 3));
}

TEST(UntIntersectionLinks, OneRoadCarryingBothNames) {
  MDB_ulnk_hdr_type a, b, c;
  a.names[0].lbl_ofs = 11, a.names[1].lbl_ofs = 22;  // MAIN and HWY 6
  b.names[0].lbl_ofs = 22, b.names[2].lbl_ofs = 11;  // the same road, names swapped
  c.names[0].lbl_ofs = 22;                          // HWY 6 alone
  EXPECT_TRUE(lnks_have_mtch_lbls(&a, &b, 0, 0));
  EXPECT_TRUE(lnks_have_mtch_lbls(&b, &a, 0, 0));
  EXPECT_FALSE(lnks_have_mtch_lbls(&a, &c, 0, 0));  // c does not carry MAIN
  EXPECT_FALSE(lnks_have_mtch_lbls(&c, &a, 0, 0));
  EXPECT_TRUE(lnks_have_mtch_lbls(&a, &c, 1, 0));   // both as HWY 6
}

TEST(UntIntersectionLabels, SortForm) {
  struct Case_t {
    std::string in;
    std::string out;
  };
  for (Case_t const& c : {Case_t{std::string("\x02") + "95", "95U"}, Case_t{std::string("\x01") + "70", "70I"},
                          Case_t{std::string("\x06") + "7", "7O"}, Case_t{std::string("\x09") + "12", "12 "},
                          Case_t{"MAIN\x1dST", "MAIN ST"}, Case_t{"ELM", "ELM"}}) {
    std::string text = c.in;
    mdb_lbl2sortkey(nullptr, text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(c.out, text);
  }
}

}  // namespace unt_intersections_test
