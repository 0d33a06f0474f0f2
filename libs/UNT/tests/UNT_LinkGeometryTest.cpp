// Second-format road links drawn from their geometry records: builder tiles whose links
// carry known shapes read back line by line, forwards and reversed, through the link
// readers; the drawing cursor's walk across blocks, the feature filter and node marks; and
// records assembled by hand from the record layout.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_LinkGeometry.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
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
