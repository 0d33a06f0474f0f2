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
#include "TLX_MapRoads.h"
#include "TLX_MapTileFolder.h"

namespace unt_next_road_sign_test {

using namespace tlx::mapbuild;

constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;

std::wstring Wide(char const* buf) { return std::wstring(reinterpret_cast<wchar_t const*>(buf)); }

class UntNextRoadSign : public ::testing::Test {
 protected:
  void Open(uint16_t signPoint, bool withTexts, bool nameWest = true) {
    mJ = SignJunctionTile(signPoint, withTexts, nameWest);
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

  SignJunction_t mJ;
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
