// The intersection search of one built tile: first-format links of MAIN ST and ASH ST with
// their lines and a street-sorted link list. A shared vertex gives one result, a crossing
// without one only on request, ramps never, a road carrying both names never crosses
// itself; postal codes of the outer link's address data set the match key. The same over a
// routing graph's links with the caller's link cache, and the naming of a crossing's spot
// from a link's address segments.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_Intersections.h"
#include "MDB_Lines.h"
#include "MDB_MdrIntersections.h"
#include "MDB_NetLinks.h"
#include "MDB_Search.h"
#include "TLX_MapRoads.h"
#include "TLX_MapTileFolder.h"
#include "UNT_AddressBits.h"

namespace unt_intersection_search_test {

using namespace tlx::mapbuild;

class UntIntersectionSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    CrossingStreets_t const streets = CrossingStreetsTile();
    ash = streets.ash, main = streets.main;
    links = streets.net.f1Offsets;
    Built_t built = Build(streets.tile);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, streets.net.bytes);
    ASSERT_EQ(MDB_OK, folder.Open(built));
    folder.Area().lbl_recs[2].cnt = 10, folder.Area().lbl_recs[6].cnt = 10;
  }

  // The vertex of the link's line (line index from 1) in semicircles.
  scposn_type Vertex(uint8_t line, size_t v) {
    MDB_uline_type l;
    MDB_init_line(&l, 0x10000 | line);
    EXPECT_EQ(MDB_OK, MDB_get_line(&folder.Area(), &l, 0x7FFF, nullptr));
    return v < l.ual.pnts.size() ? l.ual.pnts[v] : scposn_type{};
  }

  struct Run_t {
    unsigned status;
    std::vector<MDB_iinfo_type> found;
  };
  Run_t Search(MDB_dsrd_int_type const& d, uint32_t capacity) {
    std::vector<MDB_iinfo_type> r(capacity & 0xFF);
    MDB_uline_type l1, l2;
    unsigned const s = MDB_intrsctn_srch(&folder.Area(), &d, &l1, &l2, 0x7FFF, r.data(), capacity, nullptr, 0);
    std::vector<MDB_iinfo_type> kept;
    for (MDB_iinfo_type const& e : r)
      if (e.key != 0xFF) kept.push_back(e);
    return {s, kept};
  }

  TileFolder_t folder;
  std::vector<uint32_t> links;
  uint32_t ash = 0, main = 0;
};

TEST_F(UntIntersectionSearch, SharedVerticesOnly) {
  MDB_dsrd_int_type const d{main, ash, nullptr, 0, 0xFFFFFFFF, 0};
  Run_t const r = Search(d, 8);
  ASSERT_EQ(MDB_OK, r.status);
  // Link 1 meets MAIN ST's two links; the ramp, the crossing without a shared vertex and
  // the road carrying both names give nothing.
  ASSERT_EQ(2u, r.found.size());
  scposn_type const centre = Vertex(1, 1), north = Vertex(6, 1);
  ASSERT_EQ(centre.lat, Vertex(2, 1).lat);
  for (MDB_iinfo_type const& f : r.found) {
    EXPECT_EQ(7, f.key);  // nothing asked beyond the streets
    // ASH ST has more links: it is the outer street, reported first.
    EXPECT_EQ(links[1], f.lnk1);
    EXPECT_EQ(ash, f.lbl1);
    EXPECT_EQ(main, f.lbl2);
    EXPECT_EQ(10, f.dir1);
    EXPECT_EQ(10, f.dir2);
    EXPECT_EQ(7u, f.pcode);  // from the outer link's address data
  }
  std::vector<uint32_t> inner;
  for (MDB_iinfo_type const& f : r.found) {
    inner.push_back(f.lnk2);
    bool const at_centre = f.posn.lat == centre.lat && f.posn.lon == centre.lon;
    bool const at_north = f.posn.lat == north.lat && f.posn.lon == north.lon;
    EXPECT_TRUE(at_centre || at_north) << f.posn.lat << " " << f.posn.lon;
    EXPECT_EQ(at_centre ? links[0] : links[5], f.lnk2);
  }
  EXPECT_NE(inner[0], inner[1]);
}

TEST_F(UntIntersectionSearch, CrossingsWithoutASharedVertexOnRequest) {
  MDB_dsrd_int_type const d{main, ash, nullptr, 0, 0xFFFFFFFF, 0};
  Run_t const r = Search(d, 0x80000008u);
  ASSERT_EQ(MDB_OK, r.status);
  // Link 2 now crosses both MAIN ST links between their vertices; the ramp still never.
  ASSERT_EQ(4u, r.found.size());
  int crossing = 0;
  for (MDB_iinfo_type const& f : r.found) {
    if (f.lnk1 != links[2]) continue;
    ++crossing;
    EXPECT_EQ(Vertex(3, 0).lon, f.posn.lon);
    EXPECT_EQ(0, f.posn.lon % 256);
  }
  EXPECT_EQ(2, crossing);
  // A postal code asked for leaves out link 2 (postal code 8); one slot keeps one result.
  MDB_dsrd_int_type const zip{main, ash, nullptr, 0, 7, 0};
  Run_t const two = Search(zip, 0x80000008u);
  ASSERT_EQ(MDB_OK, two.status);
  ASSERT_EQ(2u, two.found.size());
  for (MDB_iinfo_type const& f : two.found) {
    EXPECT_EQ(links[1], f.lnk1);
    EXPECT_EQ(7, f.key);  // the postal code matches: bit 3 clear
  }
  Run_t const one = Search(zip, 0x80000001u);
  ASSERT_EQ(1u, one.found.size());
}

TEST_F(UntIntersectionSearch, UnknownStreetsAndStops) {
  // A label that names no street of the list: nothing found.
  MDB_dsrd_int_type const none{main, 0, nullptr, 0, 0xFFFFFFFF, 0};
  Run_t const r = Search(none, 4);
  EXPECT_TRUE(r.found.empty());
  // A progress callback that says stop ends the search with 4.
  MDB_set_srch_prg_cb(
      &folder.Area(), [](uint8_t, uint8_t, void*) -> uint8_t { return 0; }, nullptr);
  MDB_dsrd_int_type const d{main, ash, nullptr, 0, 0xFFFFFFFF, 0};
  EXPECT_EQ(MDB_STOPPED, Search(d, 4).status);
  MDB_set_srch_prg_cb(&folder.Area(), nullptr, nullptr);
}

// A second-format routing graph: MAIN ST (link 0) and ASH ST (link 1) meet at a node; an
// ASH ST ramp (link 2) ends at MAIN ST's east node; a road named both (link 3) lies apart.
TEST(UntIntersectionSearchGraph, NodesCacheAndRamps) {
  CrossingGraph_t const road = CrossingStreetsGraphTile();
  uint32_t const ash = road.ash, main = road.main;
  Built_t built = Build(road.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, road.net);
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(built));
  ASSERT_NE(0u, folder.Area().nod.f2_node_len);
  MDB_dsrd_int_type const d{main, ash, nullptr, 0, 0xFFFFFFFF, 0};
  for (uint32_t cache_size : {0u, 40u}) {
    SCOPED_TRACE(cache_size);
    MDB_iinfo_type r[4];
    uint8_t cache[40];
    MDB_uline_type l1, l2;
    ASSERT_EQ(MDB_OK, MDB_intrsctn_srch(&folder.Area(), &d, &l1, &l2, 0x7FFF, r, 4, cache_size ? cache : nullptr,
                                        cache_size));
    EXPECT_EQ(7, r[0].key);
    EXPECT_EQ(0xFF, r[1].key);  // the ramp and the road with both names give nothing
    EXPECT_EQ(road.links[1], r[0].lnk1);
    EXPECT_EQ(road.links[0], r[0].lnk2);
    EXPECT_EQ(road.nodes[1].first, r[0].posn.lat);
    EXPECT_EQ(road.nodes[1].second, r[0].posn.lon);
    EXPECT_EQ(ash, r[0].lbl1);
    EXPECT_EQ(main, r[0].lbl2);
    if (cache_size == 0) continue;
    // Two whole entries: MAIN ST's links, each passed and boxed; link 0's box holds its line.
    EXPECT_EQ(3, cache[12]);
    EXPECT_EQ(0, cache[14] | cache[15] << 8);
    EXPECT_EQ(1, cache[16 + 12] & 1);
    int32_t const north = static_cast<int32_t>((cache[0] | cache[1] << 8 | cache[2] << 16) << 8) >> 8;
    EXPECT_EQ(road.nodes[0].first >> 8, north);
  }
}

// The cached box of an inner link keeps the link's whole box: ASH ST (links 2 and 3, the
// outer street) meets MAIN ST (links 0 and 1) at node 1 and, further east, at node 6, whose
// latitude lies 0x10 above a multiple of 256 and is MAIN ST link 1's northern edge and ASH
// ST link 3's southern one. Link 1's cache entry is made while link 2 is walked and decides
// for link 3; with and without a cache both crossings are found.
TEST(UntIntersectionSearchGraph, CachedBoxesKeepFineEdges) {
  constexpr int32_t kLat = 0x10000000, kLon = 0x08000000, kS = 0x4000;
  std::vector<road::Node_t> nodes(8);
  int32_t const grid[8][3] = {{0, -1, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 0, 0},
                              {0, 4, 0x10}, {0, 5, 0x10}, {0, 6, 0x10}, {1, 5, 0}};
  for (int i = 0; i < 8; ++i) nodes[i].lat = kLat + grid[i][0] * kS + grid[i][2], nodes[i].lon = kLon + grid[i][1] * kS;
  LabelSection_t labels(9);
  uint32_t const ash = labels.Add("ASH ST"), main = labels.Add("MAIN ST");
  auto link = [](std::vector<uint32_t> ns, uint32_t name) {
    linkgeo::Link_t l;
    l.nodes = std::move(ns);
    l.between.assign(l.nodes.size() + 1, {});
    l.singleLine = true;
    l.names.push_back({name, false});
    return l;
  };
  std::vector<linkgeo::Link_t> const links = {link({0, 1}, main), link({4, 5, 6}, main), link({2, 1, 3}, ash),
                                              link({5, 7}, ash)};
  linkgeo::RoadTile_t road = linkgeo::BuildRoadTile(nodes, links, 8, {{2, 0}, {3, 0}, {0, 0}, {1, 0}});
  road.tile.labelData = labels.Data();
  road.tile.year = 2006;
  road.tile.extOffsetFlags |= 4u << 11;  // four extra bits of node resolution: multiples of 16
  Built_t built = Build(road.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, road.net);
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(built));
  MDB_dsrd_int_type const d{ash, main, nullptr, 0, 0xFFFFFFFF, 0};
  for (uint32_t cache_size : {0u, 64u}) {
    SCOPED_TRACE(cache_size);
    MDB_iinfo_type r[4];
    uint8_t cache[64];
    MDB_uline_type l1, l2;
    ASSERT_EQ(MDB_OK, MDB_intrsctn_srch(&folder.Area(), &d, &l1, &l2, 0x7FFF, r, 4, cache_size ? cache : nullptr,
                                        cache_size));
    ASSERT_EQ(7, r[1].key);
    EXPECT_EQ(0xFF, r[2].key);
    EXPECT_EQ(road.netIds[2], r[0].lnk1);
    EXPECT_EQ(road.netIds[0], r[0].lnk2);
    EXPECT_EQ(road.netIds[3], r[1].lnk1);
    EXPECT_EQ(road.netIds[1], r[1].lnk2);
    EXPECT_EQ(nodes[5].lat, r[1].posn.lat);
    EXPECT_EQ(nodes[5].lon, r[1].posn.lon);
  }
}

// Naming a spot from a link's address data: two segments with cities 3|3 and 4|5, postal
// codes 10|10 and 11|12, and a flagged extra city list whose second segment names city 7
// (tag 1: the main list's city of that side).
TEST(UntIntersectionSpot, MatchAddressSegmentsSidesAndLists) {
  net::NetFile_t const file = unt_address_bits::TwoSegmentAddressNet(1);
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, unt_address_bits::OpenWithNet(folder, file.bytes, {{0, false, 24, 1}}));
  MDB_work_area_tag_type& area = folder.Area();
  area.lbl_recs[2].cnt = 20, area.lbl_recs[6].cnt = 20;
  MDB_ulnk_hdr_type lnk;
  lnk.lnk_ofs = file.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &lnk, 0, nullptr, 0));
  struct Case_t {
    int32_t city;  // the wanted city, -1 none
    uint32_t pcode;
    int32_t nodes;
    uint8_t at_node;
    uint8_t matched;
    uint32_t found_city, found_pcode;
    uint8_t side2;
  } const cases[] = {
      {-1, 0xFFFFFFFF, 0, 0, 1, 3, 0xFFFFFFFF, 0},  // any city: the first side's
      {5, 0xFFFFFFFF, 1, 0, 1, 5, 0xFFFFFFFF, 1},   // the second side of segment 1
      {5, 0xFFFFFFFF, 0, 0, 0, 3, 0xFFFFFFFF, 0},   // not in segment 0
      {3, 0xFFFFFFFF, 1, 1, 1, 3, 0xFFFFFFFF, 0},   // at a node: the segment before matches first
      {3, 0xFFFFFFFF, 1, 0, 0, 4, 0xFFFFFFFF, 0},
      {7, 0xFFFFFFFF, 1, 0, 1, 4, 0xFFFFFFFF, 0},   // the extra list names the side's main city
      {-1, 12, 1, 0, 1, 4, 12, 0},                  // the second side's postal code
      {-1, 13, 1, 0, 1, 4, 12, 0},                  // no postal code matches: the city still names it
  };
  for (Case_t const& c : cases) {
    MDB_csc_type const city{static_cast<uint32_t>(c.city), 1};
    MDB_iinfo_type found;
    mdb_clear_iinfo(&found, 1);
    uint8_t matched = 9;
    ASSERT_EQ(MDB_OK, match_address(&area, &lnk, nullptr, c.city == -1 ? nullptr : &city, c.city == -1 ? 0 : 1,
                                    c.pcode, 0, c.nodes, c.at_node, &found, &matched));
    SCOPED_TRACE(testing::Message() << c.city << " " << c.pcode << " " << c.nodes << " " << int(c.at_node));
    EXPECT_EQ(c.matched, matched);
    EXPECT_EQ(c.found_city, found.city);
    EXPECT_EQ(c.found_pcode, found.pcode);
    EXPECT_EQ(c.side2, found.side2);
    EXPECT_EQ(0, found.xcity_list);
  }
  MDB_csc_type const nine{9, 1};
  MDB_iinfo_type found;
  EXPECT_EQ(MDB_NONE, mdb_match_address(&area, &lnk, nullptr, &nine, 1, 0xFFFFFFFF, 0, 1, 0, &found));
}

// Merging a second map's crossings: one that the first map found already is not listed again,
// also when the map's previous result went in behind it among the crossings of equal key.
TEST(UntMdrIntersectionMerge, ACrossingOfTwoMapsIsListedOnce) {
  auto crossing = [](int32_t lat, uint8_t key) {
    MDB_iinfo_type c{};
    c.posn = {lat, 500};
    c.lbl1 = 7, c.lbl2 = 9;
    c.key = key;
    return c;
  };
  auto lats = [](std::vector<MDB_mdr_iinfo_type> const& found) {
    std::vector<int32_t> out;
    for (MDB_mdr_iinfo_type const& f : found) {
      if (f.map != 0) out.push_back(f.iinfo.posn.lat);
    }
    return out;
  };
  std::vector<MDB_mdr_iinfo_type> found(6);
  for (MDB_mdr_iinfo_type& f : found) f.iinfo.key = 0xFF;
  MDB_iinfo_type first[] = {crossing(10, 0), crossing(20, 0), crossing(0, 0xFF)};
  mdb_mdr_merge_iinfo(found.data(), 6, 1, first, 3);
  // The second map: a crossing of its own, then map 1's first one with its labels swapped.
  MDB_iinfo_type second[] = {crossing(30, 0), crossing(10, 0), crossing(0, 0xFF)};
  std::swap(second[1].lbl1, second[1].lbl2);
  mdb_mdr_merge_iinfo(found.data(), 6, 2, second, 3);
  EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), lats(found));
  EXPECT_EQ(2u, found[2].map);
  // A duplicate met on the way ends that map's merge, as before.
  MDB_iinfo_type third[] = {crossing(20, 0), crossing(40, 0), crossing(0, 0xFF)};
  mdb_mdr_merge_iinfo(found.data(), 6, 3, third, 3);
  EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), lats(found));
}

}  // namespace unt_intersection_search_test
