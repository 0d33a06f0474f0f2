// The subdivision index's box test for a single position is the engine's box test of a
// search box at that position, for boxes of every kind: across the 180th meridian, of no
// width, of the whole circle, without latitudes, at the poles.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "MDB_MapInfo.h"
#include "MPL_SubdivisionIndex.h"

namespace mpl_subdivision_index_tests {

// Longitudes go round: a sum past 180 degrees comes back from -180.
int32_t Lon(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

TEST(MplSubdivisionIndex, ThePositionTestIsTheEnginesBoxTest) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> lat(-(1 << 30), 1 << 30);
  std::uniform_int_distribution<int32_t> lon(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_int_distribution<int32_t> small(0, 1 << 12);
  long holding = 0;
  for (int i = 0; i < 200000; ++i) {
    int32_t const a = lat(random), b = lon(random);
    MDB_bbox_type box;
    switch (kind(random)) {
      case 0:  // any box, often across 180 degrees
        box = MDB_bbox_type{lat(random), lon(random), lat(random), lon(random)};
        break;
      case 1:  // a small box around the position, its edges on it now and then
        box = MDB_bbox_type{a + small(random), Lon(int64_t{b} + small(random)), a - small(random),
                            Lon(int64_t{b} - small(random))};
        break;
      case 2:  // a box of no width at the position's longitude
        box = MDB_bbox_type{a + small(random), b, a - small(random), b};
        break;
      case 3:  // the whole circle of longitudes
        box = MDB_bbox_type{1 << 30, INT32_MAX, -(1 << 30), INT32_MIN};
        break;
      case 4:  // the empty box
        box = kMdbEmptyBbox;
        break;
      default:  // a box just across 180 degrees
        box = MDB_bbox_type{a + small(random), INT32_MIN + small(random), a - small(random), INT32_MAX - small(random)};
        break;
    }
    MDB_bbox_type const search{a, b, a, b};
    uint8_t overlap = 0;
    MDB_bbxs_ovrlp(&box, &search, &overlap);
    ASSERT_EQ(mpl::SubdivisionIndex_t::HoldsPosition(box, a, b), overlap != 0)
        << box.north << " " << box.east << " " << box.south << " " << box.west << " at " << a << " " << b;
    holding += overlap;
  }
  EXPECT_GT(holding, 20000);
}

}  // namespace mpl_subdivision_index_tests
