// Second-format road links drawn from their geometry records: builder tiles whose links
// carry known shapes read back line by line, forwards and reversed, through the link
// readers; the drawing cursor's walk across blocks, the feature filter and node marks; and
// records assembled by hand from the record layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "MDB_AddressLinkCache.h"
#include "MDB_LinkGeometry.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadLinks.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapTileFolder.h"

namespace unt_link_geometry_test {

using namespace tlx::mapbuild;
using Points = std::vector<std::pair<int32_t, int32_t>>;

constexpr uint32_t kNone = 0xFFFFFFFFu;

Points Of(std::vector<scposn_type> const& v) {
  Points out;
  for (scposn_type const& p : v) out.emplace_back(p.lat, p.lon);
  return out;
}

class UntLinkGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    linkgeo::SampleRoad(&mNodes, &mLinks);
    mRoad = linkgeo::BuildRoadTile(mNodes, mLinks);
    Built_t built = Build(mRoad.tile);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, mRoad.net);
    ASSERT_EQ(MDB_OK, mFolder.Open(built));
    ASSERT_NE(0u, mFolder.Area().nod.f2_node_len);
    mFolder.Area().cur_lvl = mFolder.Area().min_lvl;
  }
  MDB_work_area_tag_type& Area() { return mFolder.Area(); }

  // The lines of link i in walking order through the link readers.
  std::vector<Points> Walk(uint32_t i, uint8_t rev, unsigned* end) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mRoad.netIds[i];
    EXPECT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &h, rev, nullptr, 0));
    std::vector<Points> lines;
    MDB_uline_type l;
    unsigned s = MDB_get_lnk_1st_line(&Area(), &h, &l, 0x7FFF);
    for (int guard = 0; s == MDB_OK && guard < 20; ++guard) {
      lines.push_back(Of(l.ual.pnts));
      s = MDB_get_lnk_next_line(&Area(), &h, &l, 0x7FFF);
    }
    *end = s;
    return lines;
  }
  Points Expected(uint32_t i, uint32_t line) {
    Points out;
    for (linkgeo::Point_t const& p : linkgeo::ExpectedLine(mLinks[i], mNodes, line)) out.emplace_back(p.lat, p.lon);
    return out;
  }

  std::vector<road::Node_t> mNodes;
  std::vector<linkgeo::Link_t> mLinks;
  linkgeo::RoadTile_t mRoad;
  TileFolder_t mFolder;
};


TEST_F(UntLinkGeometry, EveryLinkReadsBackAsItsModelForwardsAndReversed) {
  for (uint32_t i = 0; i < mLinks.size(); ++i) {
    uint32_t const n = static_cast<uint32_t>(mLinks[i].lines.size());
    for (uint8_t rev : {0, 1}) {
      unsigned end = 0;
      auto const lines = Walk(i, rev, &end);
      EXPECT_EQ(MDB_NONE, end) << i;
      ASSERT_EQ(n, lines.size()) << "link " << i << " rev " << int{rev};
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t const stored = rev ? n - 1 - k : k;
        EXPECT_EQ(Expected(i, stored), lines[k]) << "link " << i << " rev " << int{rev} << " line " << stored;
      }
    }
  }
}

TEST_F(UntLinkGeometry, TheCursorWalksALinkAcrossBlocks) {
  // Link 3 runs from node 5 (block 0) to node 9 (block 1).
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = mRoad.netIds[3];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &h, 0, nullptr, 0));
  uint32_t blk = kNone;
  ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&Area(), h.lnk_ofs, &blk));
  EXPECT_EQ(0u, blk);
  uint16_t ndx = 0, cnt = 0;
  ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&Area(), h.lnk_ofs, blk, &ndx, &cnt));
  EXPECT_EQ(3u, cnt);
  mdb_rte_adj_draw_wa_type d;
  ASSERT_EQ(MDB_OK, mdb_init_lnk_draw_frmt2(&Area(), blk, static_cast<uint8_t>(ndx), &d));
  uint32_t const first_blk = d.blk.blk_id;
  Points seen{{d.node.rnd_posn.lat, d.node.rnd_posn.lon}};
  unsigned s = MDB_OK;
  while ((s = mdb_get_next_lnk_node_frmt2(&d)) == MDB_OK) seen.emplace_back(d.node.rnd_posn.lat, d.node.rnd_posn.lon);
  EXPECT_EQ(MDB_NONE, s);
  Points want;
  for (uint32_t node : mLinks[3].nodes) want.emplace_back(mNodes[node].lat, mNodes[node].lon);
  EXPECT_EQ(want, seen);
  // The last nodes lie in the next block, whose header the cursor now holds.
  EXPECT_NE(first_blk, d.blk.blk_id);
  // An id between two stored ids gives the smaller one's index.
  uint16_t below = 0;
  ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&Area(), h.lnk_ofs + 1, blk, &below, nullptr));
  EXPECT_EQ(ndx, below);
}

TEST_F(UntLinkGeometry, FilteredLinksCannotBeOpened) {
  mpl::Filter_t only(7, 7, mpl::Filter_t::Inclusive);
  Area().active_filter = &only;
  mdb_rte_adj_draw_wa_type d;
  EXPECT_EQ(MDB_NONE, mdb_init_lnk_draw_frmt2(&Area(), 0, 0, &d));
  Area().active_filter = nullptr;
  EXPECT_EQ(MDB_OK, mdb_init_lnk_draw_frmt2(&Area(), 0, 0, &d));
}

TEST_F(UntLinkGeometry, NodePositionsMarkTheMiddleNodes) {
  // Link 2: nodes 2, 3, 4, 5; three node steps marked with opts 0x8003 as far as 3 points.
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = mRoad.netIds[2];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &h, 0, nullptr, 0));
  uint32_t blk = kNone;
  uint16_t ndx = 0;
  ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&Area(), h.lnk_ofs, &blk));
  ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&Area(), h.lnk_ofs, blk, &ndx, nullptr));
  mdb_rte_adj_draw_wa_type d;
  ASSERT_EQ(MDB_OK, mdb_init_lnk_draw_frmt2(&Area(), blk, static_cast<uint8_t>(ndx), &d));
  MDB_uline_type l;
  MDB_init_line(&l, 0);
  ASSERT_EQ(MDB_OK, get_node_geometry(&d, 2, &l, 0x8003, 1, nullptr));
  ASSERT_EQ(3u, l.ual.pnts.size());
  EXPECT_EQ(0, l.ual.pnts[0].lat & 1);
  EXPECT_EQ(1, l.ual.pnts[1].lat & 1);
  EXPECT_EQ(0, l.ual.pnts[2].lat & 1);
  EXPECT_EQ(mNodes[3].lon, l.ual.pnts[1].lon);
  // Options asking for the link fields only: the whole world.
  Area().draw_blk = blk, Area().draw_lnk = static_cast<uint8_t>(ndx), Area().draw_line = 0;
  ASSERT_EQ(MDB_OK, mdb_fetch_link_geo_feature_frmt2(&Area(), &l, 1, nullptr));
  EXPECT_TRUE(l.ual.pnts.empty());
  EXPECT_EQ(0x40000000, l.ual.bbox.north);
  EXPECT_EQ(h.lnk_ofs, l.net_off);
  // A line beyond the link, and a level above the lowest without level records.
  Area().draw_line = 3;
  EXPECT_EQ(MDB_NONE, mdb_fetch_link_geo_feature_frmt2(&Area(), &l, 0x7FFF, nullptr));
}

}  // namespace unt_link_geometry_test

namespace unt_link_geometry_test {

// Bits written most significant first into bytes, in the order the reader takes them.
Bytes ReadingOrder(std::string const& bits) {
  Bytes out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] = static_cast<uint8_t>(out[i / 8] | 0x80u >> (i % 8));
  return out;
}

TEST(UntLinkGeometryGolden, AdjacencyCountTables) {
  struct Case {
    char const* bits;  // the table in reading order
    unsigned status;
    uint8_t n, w, flag;
    std::vector<uint16_t> entries;
  } const cases[] = {
      // 0b0101: three lines, 6-bit entries with the shape flag at bit 5.
      {"0101" "100011" "000010", MDB_OK, 3, 6, 5, {0x23, 0x02}},
      // 0b0111: 10-bit entries.
      {"0111" "1000000001" "0000000101", MDB_OK, 3, 10, 9, {0x201, 0x005}},
      // 0b1100: the count byte follows (2 lines, one 4-bit entry); a count of 1 has none.
      {"1100" "00000010" "1001", MDB_OK, 2, 4, 3, {9}},
      {"1100" "00000001", MDB_OK, 1, 4, 3, {}},
      // A count byte of 0 is a damaged record.
      {"1100" "00000000", MDB_FAIL, 0, 0, 0, {}},
  };
  for (Case const& c : cases) {
    Bytes const reading = ReadingOrder(c.bits);
    Bytes net(100 + reading.size(), 0);
    net[0] = 100;
    std::memcpy(net.data() + 2, "TALVEX NET", 10);
    net[12] = 1;
    std::copy(reading.rbegin(), reading.rend(), net.begin() + 100);
    Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
    Built_t built = Build(t);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, net);
    TileFolder_t folder;
    ASSERT_EQ(MDB_OK, folder.Open(built));
    uint16_t entries[254] = {};
    uint8_t flag = 0, n = 0, w = 0;
    unsigned const s = mdb_rte_get_adj_cnts(folder.Area().net_file, static_cast<uint32_t>(net.size() - 1), entries,
                                            &flag, &n, &w);
    EXPECT_EQ(c.status, s) << c.bits;
    if (s != MDB_OK) continue;
    EXPECT_EQ(c.n, n) << c.bits;
    EXPECT_EQ(c.w, w) << c.bits;
    EXPECT_EQ(c.flag, flag) << c.bits;
    EXPECT_EQ(c.entries, std::vector<uint16_t>(entries, entries + c.entries.size())) << c.bits;
  }
}

// A hand-made shape record in place of the builder's record of link 1 (one line, no length
// field: the record starts at the byte below the link's record).
TEST_F(UntLinkGeometry, HandRecordSignModesAndMarks) {
  // Small length 0x18: 3 bytes, 2 spare bits. Data: no marker, no lead-in, end bits;
  // longitude mode 0 (a sign bit), latitude mode -1; one point (longitude 3 negative, then
  // latitude 5, negated without a sign bit), its end bit, and the end pair (0, 0).
  std::string const data = std::string("001") + "0" + "11" + "10000010" "1" + "10000100" + "1" + "0" "0";
  ASSERT_EQ(26u, data.size());
  Bytes reading = {0x18};
  Bytes const body = ReadingOrder(data.substr(2));
  reading.insert(reading.end(), body.begin(), body.end());
  uint32_t const f2 = mRoad.net[67] | mRoad.net[68] << 8 | mRoad.net[69] << 16 | uint32_t{mRoad.net[70]} << 24;
  uint32_t const top = f2 + mRoad.netIds[1] - 1;
  for (size_t i = 0; i < reading.size(); ++i) mRoad.net[top - i] = reading[i];
  Built_t built = Build(mRoad.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, mRoad.net);
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  Area().cur_lvl = Area().min_lvl;
  unsigned end = 0;
  auto lines = Walk(1, 0, &end);
  ASSERT_EQ(1u, lines.size());
  road::Node_t const a = mNodes[1], b = mNodes[2];
  EXPECT_EQ((Points{{a.lat, a.lon}, {a.lat - 5 * 256, a.lon - 3 * 256}, {b.lat, b.lon}}), lines[0]);
  // The one line of a single-line link is read at every level; a link of several lines
  // without level records has none above the lowest.
  Area().cur_lvl = static_cast<uint8_t>(Area().min_lvl + 1);
  for (uint32_t i : {1u, 2u}) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mRoad.netIds[i];
    uint32_t blk = kNone;
    uint16_t ndx = 0;
    ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&Area(), h.lnk_ofs, &blk));
    ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&Area(), h.lnk_ofs, blk, &ndx, nullptr));
    Area().draw_blk = blk, Area().draw_lnk = static_cast<uint8_t>(ndx), Area().draw_line = 0;
    MDB_uline_type l;
    EXPECT_EQ(i == 1 ? MDB_OK : MDB_NONE, mdb_fetch_link_geo_feature_frmt2(&Area(), &l, 0x7FFF, nullptr)) << i;
    if (i == 1) { EXPECT_EQ(3u, l.ual.pnts.size()); }
  }
  Area().cur_lvl = Area().min_lvl;

  // Marks (opts bit 15): marked shape points and the nodes but the first are odd; the last
  // point of a line that is not the link's last stays marked.
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = mRoad.netIds[3];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &h, 0, nullptr, 0));
  MDB_uline_type l;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_1st_line(&Area(), &h, &l, 0x80FF));
  std::vector<int> odd;
  for (scposn_type const& p : l.ual.pnts) odd.push_back(p.lat & 1);
  EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 1}), odd);
}

}  // namespace unt_link_geometry_test

namespace unt_link_geometry_test {

TEST_F(UntLinkGeometry, LinkActivities) {
  // Without activity data in the graph's header: 3.
  MDB_rte_link_activity_info_type act;
  EXPECT_EQ(MDB_NONE, MDB_rte_get_link_activities(&Area(), mRoad.netIds[0], &act));
  // Link 2 (block 0) gets modifiers of kinds 4 and 10 and a marker of kind 5.
  road::Graph_t& g = *mRoad.tile.roadGraph;
  g.vehModKinds = 1u << 4 | 1u << 10;
  g.actKinds = 1u << 5;
  g.vehMods[mRoad.netIds[2]] = {0b010, 0b001};
  g.actMarks[mRoad.netIds[2]] = {0b100};
  Built_t built = Build(mRoad.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, mRoad.net);
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  ASSERT_EQ(MDB_OK, MDB_rte_get_link_activities(&Area(), mRoad.netIds[2], &act));
  EXPECT_EQ((std::vector<uint8_t>{1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1}), std::vector<uint8_t>(act.veh_ok, act.veh_ok + 11));
  EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}), std::vector<uint8_t>(act.act_ok, act.act_ok + 11));
  // A link of the same block without entries, and a link of a block without tables: all 0.
  for (uint32_t i : {1u, 5u}) {
    ASSERT_EQ(MDB_OK, MDB_rte_get_link_activities(&Area(), mRoad.netIds[i], &act)) << i;
    EXPECT_EQ(std::vector<uint8_t>(11, 0), std::vector<uint8_t>(act.veh_ok, act.veh_ok + 11)) << i;
    EXPECT_EQ(std::vector<uint8_t>(11, 0), std::vector<uint8_t>(act.act_ok, act.act_ok + 11)) << i;
  }
  // The links still read back with the longer records.
  unsigned end = 0;
  auto const lines = Walk(2, 0, &end);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(Expected(2, 1), lines[1]);
}

}  // namespace unt_link_geometry_test

namespace unt_link_geometry_test {

// The segment points of every link: its first point, its routing nodes once each, its
// marked shape points and, after points past its last node, the last point.
TEST_F(UntLinkGeometry, TheNodeWalkerYieldsTheSegmentPoints) {
  std::vector<uint32_t> const ids = road::BuildNod(*mRoad.tile.roadGraph).nodeIds;
  for (uint32_t i = 0; i < mLinks.size(); ++i) {
    linkgeo::Link_t const& L = mLinks[i];
    std::vector<uint32_t> want;
    if (L.lines[0].leadIn) want.push_back(kNone);
    size_t const n = L.nodes.size();
    uint32_t line = 0, first = 0;
    for (size_t j = 0; j < n; ++j) {
      while (line + 1 < L.lines.size() && j >= first + L.lines[line].steps) first += L.lines[line++].steps;
      want.push_back(ids[L.nodes[j]]);
      // The points after node j belong to its line, or are the lead-in of the next one.
      bool const lead = line + 1 < L.lines.size() && L.lines[line + 1].leadIn && j + 1 == first + L.lines[line].steps;
      bool const marker = L.lines[lead ? line + 1 : line].marker;
      for (linkgeo::Point_t const& p : L.between[j + 1])
        if (p.mark && marker) want.push_back(kNone);
    }
    if (!L.between[n].empty() && !L.between[n].back().mark) want.push_back(kNone);
    mdb_lnk_node_sws_type it;
    it.hdr.lnk_ofs = mRoad.netIds[i];
    ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &it.hdr, 0, nullptr, 0));
    std::vector<uint32_t> got;
    uint32_t node = 0;
    unsigned s = mdb_rte_get_1st_node_frmt2(&Area(), &it, &node);
    for (int guard = 0; s == MDB_OK && guard < 100; ++guard) {
      got.push_back(node);
      s = mdb_rte_get_nxt_node_frmt2(&Area(), &it, &node);
    }
    EXPECT_EQ(MDB_NONE, s) << i;
    EXPECT_EQ(want, got) << "link " << i;
    EXPECT_EQ(MDB_NONE, mdb_rte_get_nxt_node_frmt2(&Area(), &it, &node));
  }
}

}  // namespace unt_link_geometry_test

namespace unt_link_geometry_test {

// Road references of a subdivision name lines of a link: the group's base is the node
// block, a reference's low byte the link index and its high part the line index.
TEST_F(UntLinkGeometry, RoadReferencesNameLinkLines) {
  uint32_t blk = kNone;
  uint16_t ndx = 0;
  ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&Area(), mRoad.netIds[2], &blk));
  ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&Area(), mRoad.netIds[2], blk, &ndx, nullptr));
  Subdivision_t sub;
  sub.halfWidth = sub.halfHeight = 0x1000;
  auto const lo = static_cast<uint8_t>(ndx);
  sub.roadRefs = EncodeRoadRefGroup(blk, 1, {lo}, {static_cast<uint16_t>(lo | 2u << 8)}, {lo});
  mRoad.tile.subdivisions = {sub};
  Built_t built = Build(mRoad.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, mRoad.net);
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  struct Case {
    uint32_t ref, line;
  } const cases[] = {{1, 0}, {2, 2}, {3, 1}};
  for (Case const& c : cases) {
    uint32_t const id = (1u << 16) | kMdbLctnRoadRef | c.ref;
    MDB_uline_type l;
    MDB_init_line(&l, id);
    ASSERT_EQ(MDB_OK, MDB_get_line(&Area(), &l, 0x7FFF, nullptr)) << c.ref;
    EXPECT_EQ(Expected(2, c.line), Of(l.ual.pnts)) << c.ref;
    EXPECT_EQ(id, l.ual.lctn);
    EXPECT_EQ(mRoad.netIds[2], l.net_off);
    // The position of the road line within its link.
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mRoad.netIds[2];
    ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &h, 0, nullptr, 0));
    uint32_t index = 99;
    ASSERT_EQ(MDB_OK, MDB_line_2_lnk_feat_ndx(&Area(), &h, id, &index));
    EXPECT_EQ(c.line, index);
  }
}

// The first pass of an address search files each link in the ring of its first routing
// node's distance from the search position; later passes look at the current ring only.
TEST_F(UntLinkGeometry, AddressLinkCacheFilesALinkByItsFirstRoutingNode) {
  MDB_rte_nod_wa_type nodes{};
  ASSERT_EQ(MDB_OK, MDB_open_rte_nod_work_area(&Area(), &nodes, 0, 0));
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = mRoad.netIds[2];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &h, 0, nullptr, 0));
  uint32_t const radii[] = {1, 0xFFFFFFFFu};  // one mile (about 172,478 semicircles), then beyond
  road::Node_t const& first = mNodes[mLinks[2].nodes.front()];
  struct Case_t {
    char const* what;
    int32_t north;  // of the link's first node
    uint8_t examine;
    uint32_t ring;
  } const cases[] = {{"near", 1000, 1, 0}, {"three miles off", 3 * 172479, 0, 1}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    Mdb::AddressLinkCache cache(scposn_type{first.lat + c.north, first.lon}, true, radii, 2);
    uint8_t examine = 9;
    ASSERT_EQ(MDB_OK, MDB_addLinkToCache(&Area(), &cache, 7, h.lnk_ofs, &h, nullptr, 0, &nodes, 0, &examine));
    EXPECT_EQ(c.examine, examine);
    cache.setIsCacheFilled(true);
    cache.setSearchIteration(c.ring);
    EXPECT_TRUE(cache.checkThisIterationForLink(7, h.lnk_ofs));
    ASSERT_EQ(MDB_OK, MDB_addLinkToCache(&Area(), &cache, 7, h.lnk_ofs, &h, nullptr, 0, &nodes, 1, &examine));
    EXPECT_EQ(1, examine) << "a later pass in the link's ring";
  }
  EXPECT_EQ(0, MDB_close_rte_nod_work_area(&nodes));
}

}  // namespace unt_link_geometry_test

namespace unt_link_geometry_test {

// A hand-made record with level records: a single-line link from node 18 to 19 whose line
// has generalised shapes at the two levels above the lowest.
TEST_F(UntLinkGeometry, HandRecordLevelShapes) {
  Huffman_t const d = linkgeo::DeltaTable();
  auto code = [&d](uint32_t m) {
    std::string s;
    for (uint32_t i = d.CodeLength(m); i-- > 0;) s += ((d.Code(m) >> i) & 1) ? '1' : '0';
    return s;
  };
  auto bits16 = [](uint32_t v) {
    std::string s;
    for (int i = 15; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
  };
  // A level record: a small length with 10 spare bits (the level flags, then the first 8
  // data bits), then the data bytes.
  auto record = [](std::string data, uint32_t flags) {
    uint32_t first = 0;
    for (int i = 0; i < 8; ++i) first = first << 1 | (data[i] == '1');
    data = data.substr(8);
    while (data.size() % 8) data += '0';
    uint32_t const f = first << 2 | flags, size = static_cast<uint32_t>(data.size() / 8);
    Bytes out = {static_cast<uint8_t>((f & 0x3F) << 2 | 3), static_cast<uint8_t>((size << 4 | f >> 6) & 0xFF),
                 static_cast<uint8_t>((size << 4 | f >> 6) >> 8)};
    Bytes const body = ReadingOrder(data);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // Level +1 (22 bits, unit 2^10): start (0x0102, -3), longitude mode +1, latitude mode 0,
  // one delta (4, -2), the end pair; the last record of its level.
  Bytes const a = record(bits16(0x0102) + bits16(0xFFFD) + "10" + "0" + code(4) + code(2) + "1" + code(0) + code(0), 1);
  // Level +2 (20 bits, unit 2^12): start (5, 7), both modes 0, one delta (1, -1), the end
  // pair; the last record of the whole record.
  Bytes const b = record(bits16(5) + bits16(7) + "0" + "0" + code(1) + "0" + code(1) + "1" + code(0) + code(0), 2);
  linkgeo::Link_t k;
  k.nodes = {18, 19};
  k.between.assign(3, {});
  k.singleLine = true;
  k.handLevels = true;
  k.handRecord = {static_cast<uint8_t>((a.size() + b.size()) << 1 | 1)};
  k.handRecord.insert(k.handRecord.end(), a.begin(), a.end());
  k.handRecord.insert(k.handRecord.end(), b.begin(), b.end());
  // Below it the split lists of the lowest line and of the two level records (6 spare
  // bits: lists of 4-byte entries; 7 bytes): only the second level's has a split.
  Bytes const splits = {0x0D, 7, 0, 0, 1, 0x01, 0x00, 0x11, 0x22};
  k.handRecord.insert(k.handRecord.end(), splits.begin(), splits.end());
  k.splitInfo = true;
  mLinks.push_back(k);
  mRoad = linkgeo::BuildRoadTile(mNodes, mLinks);
  Built_t built = Build(mRoad.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, mRoad.net);
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  MDB_work_area_tag_type& area = Area();
  uint8_t const low = area.min_lvl;
  area.lvl_bits[low + 1] = 22, area.lvl_bits[low + 2] = 20;
  area.rgn_lat = 0x10000000, area.rgn_lon = 0x08000000;
  uint32_t const id = mRoad.netIds.back();
  uint32_t blk = kNone;
  uint16_t ndx = 0;
  ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&area, id, &blk));
  ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&area, id, blk, &ndx, nullptr));
  uint32_t split_ref = 0;
  auto fetch = [&](uint8_t level, unsigned* status) {
    area.cur_lvl = level;
    area.draw_blk = blk, area.draw_lnk = static_cast<uint8_t>(ndx), area.draw_line = 0;
    MDB_uline_type l;
    *status = mdb_fetch_link_geo_feature_frmt2(&area, &l, 0x7FFF, nullptr);
    split_ref = l.lnk_aux;
    return Of(l.ual.pnts);
  };
  unsigned s = 0;
  int32_t const lat0 = 0x10000000, lon0 = 0x08000000;
  EXPECT_EQ((Points{{lat0 - (3 << 10), lon0 + (0x102 << 10)}, {lat0 - (5 << 10), lon0 + (0x106 << 10)}}),
            fetch(static_cast<uint8_t>(low + 1), &s));
  EXPECT_EQ(MDB_OK, s);
  EXPECT_EQ(kNone, split_ref);
  EXPECT_EQ((Points{{lat0 + (7 << 12), lon0 + (5 << 12)}, {lat0 + (6 << 12), lon0 + (6 << 12)}}),
            fetch(static_cast<uint8_t>(low + 2), &s));
  EXPECT_EQ(MDB_OK, s);
  // The third list's count byte: below the record, the split header and two empty lists.
  EXPECT_EQ((id - 1 - k.handRecord.size() + splits.size() - 4) | 1u << 27, split_ref);
  MDB_2d_split_type got[255];
  uint8_t n = 0;
  ASSERT_EQ(MDB_OK, MDB_get_2d_line_splits(&area, split_ref, got, &n));
  ASSERT_EQ(1, n);
  EXPECT_EQ(1, got[0].pnt);
  EXPECT_EQ(0x11, got[0].ratio);
  EXPECT_EQ(0x22, got[0].attr);
  fetch(static_cast<uint8_t>(low + 3), &s);
  EXPECT_EQ(MDB_NONE, s);
  // The lowest level: the node positions, the length field read past.
  EXPECT_EQ(Expected(static_cast<uint32_t>(mLinks.size() - 1), 0), fetch(low, &s));
  EXPECT_EQ(MDB_OK, s);
  EXPECT_EQ(kNone, split_ref);
  // Geometry at each level: the lowest, the first above it, the second (found by the
  // walk over the level records) and none above.
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = id;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  for (uint8_t up = 0; up < 4; ++up) {
    area.cur_lvl = static_cast<uint8_t>(low + up);
    uint8_t answer = 9;
    ASSERT_EQ(MDB_OK, MDB_lnk_has_geo_at_lvl(&area, &h, &answer));
    EXPECT_EQ(up < 3 ? 1 : 0, answer) << int{up};
  }
  // A link without level records has none above the lowest level.
  h.lnk_ofs = mRoad.netIds[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  area.cur_lvl = static_cast<uint8_t>(low + 1);
  uint8_t answer = 9;
  ASSERT_EQ(MDB_OK, MDB_lnk_has_geo_at_lvl(&area, &h, &answer));
  EXPECT_EQ(0, answer);
  area.cur_lvl = low;
}

}  // namespace unt_link_geometry_test

namespace unt_link_geometry_test {

// Hand-made records with split lists below them: a link of two lines of node positions
// (4-byte entries and a trailing byte) and a single-line link without a length field (3-byte
// entries). A line's split reference names its list's count byte relative to the link
// section; an empty list and a line without one give all ones.
TEST_F(UntLinkGeometry, SplitListsOfHandRecords) {
  struct Case {
    std::vector<uint32_t> nodes;
    bool single;
    Bytes record;            // reading order: geometry record, then the split block
    uint32_t lists_at;       // bytes from the record's top to the first list
    std::vector<std::vector<std::array<int, 3>>> splits;  // per line
    bool wide;
    uint8_t trailing;
  } const cases[] = {
      // Length 1, table 0b0000 (two lines, 4-bit entries) with the entry 1 step; split
      // header of 6 spare bits (lists, 4-byte entries, trailing byte) and 11 bytes; line 0
      // two splits, line 1 none; the trailing byte.
      {{19, 18, 17},
       false,
       {0x03, 0x01, 0x1D, 0x0B, 2, 0x02, 0x01, 0x40, 0x07, 0x01, 0x00, 0x80, 0x09, 0, 0x5A},
       4,
       {{{0x102, 0x40, 7}, {1, 0x80, 9}}, {}},
       true,
       0x5A},
      // No length field and no shape record: the split header (2 spare bits: lists of
      // 3-byte entries, 4 bytes) at the top; one split.
      {{19, 16}, true, {0x22, 1, 3, 0x20, 5}, 1, {{{3, 0x20, 5}}}, false, 0},
  };
  uint32_t const f2 = mRoad.net[67] | mRoad.net[68] << 8 | mRoad.net[69] << 16 | uint32_t{mRoad.net[70]} << 24;
  ASSERT_EQ(0, mRoad.net[75]);
  size_t const first = mLinks.size();
  for (Case const& c : cases) {
    linkgeo::Link_t k;
    k.nodes = c.nodes;
    k.between.assign(c.nodes.size() + 1, {});
    k.singleLine = c.single;
    k.lines.assign(c.single ? 1 : c.nodes.size() - 1, linkgeo::Line_t{});
    k.handRecord = c.record;
    k.splitInfo = true;
    mLinks.push_back(k);
  }
  mRoad = linkgeo::BuildRoadTile(mNodes, mLinks);
  Built_t built = Build(mRoad.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, mRoad.net);
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  MDB_work_area_tag_type& area = Area();
  area.cur_lvl = area.min_lvl;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Case const& c = cases[i];
    uint32_t const id = mRoad.netIds[first + i];
    uint32_t blk = kNone;
    uint16_t ndx = 0;
    ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&area, id, &blk));
    ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&area, id, blk, &ndx, nullptr));
    uint32_t list = id - 1 - c.lists_at;  // count byte of the line's list, from f2
    for (uint32_t line = 0; line < c.splits.size(); ++line) {
      area.draw_blk = blk, area.draw_lnk = static_cast<uint8_t>(ndx), area.draw_line = static_cast<uint8_t>(line);
      MDB_uline_type l;
      ASSERT_EQ(MDB_OK, mdb_fetch_link_geo_feature_frmt2(&area, &l, 0x7FFF, nullptr)) << i << " " << line;
      EXPECT_EQ(Expected(static_cast<uint32_t>(first + i), line), Of(l.ual.pnts)) << i << " " << line;
      EXPECT_EQ(c.trailing, l.split_byte) << i << " " << line;
      auto const& want = c.splits[line];
      EXPECT_EQ(want.empty() ? kNone : list | (c.wide ? 1u << 27 : 0u), l.lnk_aux) << i << " " << line;
      MDB_2d_split_type got[255];
      uint8_t n = 9;
      ASSERT_EQ(MDB_OK, MDB_get_2d_line_splits(&area, l.lnk_aux, got, &n));
      std::vector<std::array<int, 3>> seen;
      for (uint8_t s = 0; s < n; ++s) seen.push_back({got[s].pnt, got[s].ratio, got[s].attr});
      EXPECT_EQ(want, seen) << i << " " << line;
      list -= 1 + static_cast<uint32_t>(want.size()) * (c.wide ? 4 : 3);
    }
  }
  // A list that cannot be read: no splits and the read's code; missing arguments: 1.
  MDB_2d_split_type got[255];
  uint8_t n = 9;
  EXPECT_NE(MDB_OK, MDB_get_2d_line_splits(&area, static_cast<uint32_t>(mRoad.net.size() - f2 + 64), got, &n));
  EXPECT_EQ(0, n);
  EXPECT_EQ(MDB_FAIL, MDB_get_2d_line_splits(&area, 0, got, nullptr));
  EXPECT_EQ(MDB_FAIL, MDB_get_2d_line_splits(&area, 0, nullptr, &n));
}

// Every routing node placed in a line is recorded with the index of its point, also after
// a lead-in, whose points go before the line's first node.
TEST_F(UntLinkGeometry, NodeEntriesNameTheirPoints) {
  size_t lead_ins = 0;
  for (uint32_t i = 0; i < mLinks.size(); ++i) {
    std::vector<std::pair<int32_t, int32_t>> nodes;
    for (uint32_t node : mLinks[i].nodes) nodes.emplace_back(mNodes[node].lat, mNodes[node].lon);
    uint32_t blk = kNone;
    uint16_t ndx = 0, cnt = 0;
    ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&Area(), mRoad.netIds[i], &blk));
    ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&Area(), mRoad.netIds[i], blk, &ndx, &cnt));
    for (uint32_t line = 0; line < cnt; ++line) {
      Area().draw_blk = blk, Area().draw_lnk = static_cast<uint8_t>(ndx), Area().draw_line = static_cast<uint8_t>(line);
      MDB_uline_type l;
      MDB_uline_optional_info_type info;
      MDB_uline_optional_info_init(&info);
      auto const* entries = static_cast<MDB_uline_node_entry_type const*>(MDB_uline_optional_info_set_fetch_node_info(&info));
      ASSERT_EQ(MDB_OK, mdb_fetch_link_geo_feature_frmt2(&Area(), &l, 0x7FFF, &info));
      EXPECT_EQ(1, l.node_entries);
      EXPECT_GT(info.count, 0) << i << " " << line;
      if (mLinks[i].lines[line].leadIn) ++lead_ins;
      for (uint8_t e = 0; e < info.count; ++e) {
        ASSERT_LT(entries[e].pnt, l.ual.pnts.size()) << i << " " << line;
        scposn_type const p = l.ual.pnts[entries[e].pnt];
        EXPECT_NE(nodes.end(), std::find(nodes.begin(), nodes.end(), std::make_pair(p.lat, p.lon)))
            << "link " << i << " line " << line << " entry " << int{e};
      }
      MDB_uline_optional_info_free(&info);
    }
  }
  EXPECT_GE(lead_ins, 2u);
}

}  // namespace unt_link_geometry_test

namespace unt_link_geometry_test {

// A record whose table holds a count byte of 0 (header 0b1100, then 0) has no lines: the
// line fetch answers "no such line", so that a line query passes over it; the table
// reader calls the record damaged.
TEST_F(UntLinkGeometry, ARecordOfNoLinesHasNoLines) {
  linkgeo::Link_t k;
  k.nodes = {19, 18, 17};
  k.between.assign(4, {});
  k.lines.assign(2, linkgeo::Line_t{});
  k.handRecord = {0x05, 0xC0, 0x00};  // length 2, then the table bits 1100 00000000
  mLinks.push_back(k);
  mRoad = linkgeo::BuildRoadTile(mNodes, mLinks);
  Built_t built = Build(mRoad.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, mRoad.net);
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  MDB_work_area_tag_type& area = Area();
  area.cur_lvl = area.min_lvl;
  uint32_t const id = mRoad.netIds.back();
  uint32_t blk = kNone;
  uint16_t ndx = 0;
  ASSERT_EQ(MDB_OK, mdb_find_link_node_block_ndx(&area, id, &blk));
  ASSERT_EQ(MDB_OK, mdb_get_lnk_node_info_frmt2(&area, id, blk, &ndx, nullptr));
  for (uint8_t line : {0, 1}) {
    area.draw_blk = blk, area.draw_lnk = static_cast<uint8_t>(ndx), area.draw_line = line;
    MDB_uline_type l;
    EXPECT_EQ(MDB_NONE, mdb_fetch_link_geo_feature_frmt2(&area, &l, 0x7FFF, nullptr)) << int{line};
  }
  uint32_t const f2 = mRoad.net[67] | mRoad.net[68] << 8 | mRoad.net[69] << 16 | uint32_t{mRoad.net[70]} << 24;
  uint16_t entries[254] = {};
  uint8_t flag = 0, n = 9, w = 0;
  EXPECT_EQ(MDB_FAIL, mdb_rte_get_adj_cnts(area.net_file, f2 + id - 2, entries, &flag, &n, &w));
}

}  // namespace unt_link_geometry_test
