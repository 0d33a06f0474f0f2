// The next road sign along the road over a builder tile: a road arriving at a junction of
// four links, a turn whose sign record names a sign standing along the arriving road, and
// that road's sign texts; the position tied to the road, the junction ahead and the
// condensed texts of the sign, and the cases that report no sign.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_NextRoadSign.h"
#include "MDB_RouteConfig.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadSigns.h"

namespace unt_next_road_sign_test {

using namespace tlx::mapbuild;

constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;

// West road (0) arriving at the junction J (node 1), east road (1) straight on, north turn
// (2) with the sign, south turn (3) without. The sign stands on the west road at point 0.
struct Junction_t {
  Built_t built;
  linkgeo::RoadTile_t road;
};

Junction_t BuildJunction(uint32_t signLink, uint16_t signPoint, bool withTexts) {
  std::vector<road::Node_t> nodes;
  auto node = [&nodes](int32_t dlat, int32_t dlon) {
    road::Node_t n;
    n.lat = kLat + dlat, n.lon = kLon + dlon;
    nodes.push_back(n);
    return static_cast<uint32_t>(nodes.size() - 1);
  };
  LabelSection_t labels(9);
  uint32_t const west = labels.Add("WEST RD"), a7 = labels.Add("A7"), north = labels.Add("NORTH"),
                 city = labels.Add("CITY");
  auto link = [](std::vector<uint32_t> n, uint32_t name) {
    linkgeo::Link_t l;
    l.nodes = std::move(n);
    l.between.assign(l.nodes.size() + 1, {});
    l.singleLine = true;
    l.names = {{name, false}};
    return l;
  };
  uint32_t const n0 = node(0, 0), j = node(0, 0x4000), n2 = node(0, 0x8000), n3 = node(0x4000, 0x4000),
                 n4 = node(-0x4000, 0x4000);
  std::vector<linkgeo::Link_t> links;
  links.push_back(link({n0, j}, west));
  links.push_back(link({j, n2}, west));
  links.push_back(link({j, n3}, north));
  links.push_back(link({j, n4}, city));
  signs::SignRecordField_t recs;
  recs.destCode = 1, recs.signCode = 1;
  recs.records = {{0, signPoint, 0, signLink}};
  links[2].signRecords = signs::EncodeSignRecords(recs);
  if (withTexts) {
    signs::SignTextField_t texts;
    signs::SignTextRecord_t r;
    r.groups[0] = {{0x12A, false}, {a7, true}};  // a packed number and a label
    r.groups[1] = {{north, false}, {city, false}};
    texts.entries = {{0, {r}}};
    links[0].signTexts = signs::EncodeSignTexts(texts);
  }
  Junction_t out;
  out.road = linkgeo::BuildRoadTile(nodes, links);
  Tile_t& t = out.road.tile;
  t.mapNumber = 0x1357;
  t.labelData = labels.Data();
  t.north = (kLat >> 8) + 0x1000, t.south = (kLat >> 8) - 0x1000;
  t.east = (kLon >> 8) + 0x1000, t.west = (kLon >> 8) - 0x1000;
  Subdivision_t sub;
  sub.lat = kLat >> 8, sub.lon = kLon >> 8;
  sub.halfWidth = sub.halfHeight = 0x800;
  sub.roadRefs = out.road.roadRefs;
  t.subdivisions = {sub};
  out.built = Build(t);
  out.built.Truncate(".NET", 0);
  out.built.Patch(".NET", 0, out.road.net);
  return out;
}

std::wstring Wide(char const* buf) { return std::wstring(reinterpret_cast<wchar_t const*>(buf)); }

class UntNextRoadSign : public ::testing::Test {
 protected:
  // Builds the tile twice: the sign record names the west road by its offset.
  void Open(uint16_t signPoint, bool withTexts, bool nameWest = true) {
    Junction_t const first = BuildJunction(0, signPoint, withTexts);
    mJ = BuildJunction(nameWest ? first.road.netIds[0] : first.road.netIds[1], signPoint, withTexts);
    ASSERT_EQ(first.road.netIds, mJ.road.netIds);
    ASSERT_EQ(MDB_OK, mFolder.Open(mJ.built));
    mFolder.Area().cur_lvl = mFolder.Area().min_lvl;
    MDB_init_route_config(&mCfg);
    mS.wa = &mFolder.Area();
    mS.start.cfg = &mCfg;
    mS.start.srch_limit = 1000;
    mS.start.keep_on_link = 1;
  }
  bool Next(scposn_type at, uint8_t heading, wchar_t const* sep) {
    mS.start.posn = at;
    mS.start.heading = heading;
    mS.start.use_heading = 1;
    std::memset(mS1, 0x55, sizeof mS1);
    return MDB_get_nxt_road_sign_along_road(&mS, mS1, sizeof mS1, mS2, sizeof mS2, mS3, sizeof mS3, sep, &mRamp);
  }

  Junction_t mJ;
  TileFolder_t mFolder;
  MDB_rte_cfg_type mCfg;
  MDB_rte_nxt_sign_sws_type mS;
  alignas(wchar_t) char mS1[256] = {}, mS2[256] = {}, mS3[256] = {};
  uint8_t mRamp = 7;
};

TEST_F(UntNextRoadSign, DrivingTowardsTheJunction) {
  Open(0, true);
  // Mid-way along the west road, just north of it, heading east towards J.
  ASSERT_TRUE(Next({kLat + 16, kLon + 0x2000}, 64, L", "));
  EXPECT_EQ(L"12A, A7", Wide(mS1));
  // Directions pass the case filter.
  EXPECT_EQ(L"North, City", Wide(mS2));
  EXPECT_EQ(L"", Wide(mS3));
  EXPECT_EQ(0, mRamp);
  EXPECT_EQ(mJ.road.netIds[2], mS.sign.loc.dest_lnk_id);
  // An empty separator keeps only the first text of each string.
  ASSERT_TRUE(Next({kLat + 16, kLon + 0x2000}, 64, L""));
  EXPECT_EQ(L"12A", Wide(mS1));
  EXPECT_EQ(L"North", Wide(mS2));
}

TEST_F(UntNextRoadSign, NoSignAhead) {
  // Heading west, away from the junction: the node ahead ends the road.
  Open(0, true);
  EXPECT_FALSE(Next({kLat + 16, kLon + 0x2000}, 192, L", "));
  EXPECT_EQ(L"", Wide(mS1));
  // The sign stands beyond J on the arriving road (its point 1 is J itself).
  Open(1, true);
  EXPECT_FALSE(Next({kLat + 16, kLon + 0x2000}, 64, L", "));
  // The sign stands along another road than the one arriving.
  Open(0, true, false);
  EXPECT_FALSE(Next({kLat + 16, kLon + 0x2000}, 64, L", "));
  // The sign's road holds no texts.
  Open(0, false);
  EXPECT_FALSE(Next({kLat + 16, kLon + 0x2000}, 64, L", "));
}

}  // namespace unt_next_road_sign_test
