// The tile boxes of an installed product of many tiles side by side: every position inside
// a tile finds that tile, whatever its place in the row, and a search box over the whole
// row holds every tile.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "BASE_Utf.h"
#include "MPL_MapFactory.h"
#include "TLX_MapDrawFixture.h"

namespace mpl_map_factory_boxes_tests {

using namespace tlx::mapbuild;
using drawfixture::DrawProduct_t;
using drawfixture::InTile;

constexpr uint32_t kProduct = 0x4D42;
constexpr uint32_t kTiles = 200;

std::vector<DemTileSpec_t> Row(uint32_t tiles) {
  std::vector<DemTileSpec_t> specs(tiles);
  for (uint32_t n = 1; n <= tiles; ++n) specs[n - 1].regionId = n;
  return specs;
}

class MplMapFactoryBoxes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sProduct = new DrawProduct_t(kProduct, Row(kTiles), ProductHeader_t{}); }
  static void TearDownTestSuite() {
    delete sProduct;
    sProduct = nullptr;
  }
  static DrawProduct_t* sProduct;
};
DrawProduct_t* MplMapFactoryBoxes::sProduct = nullptr;

// Positions near the corners and at the centre of every tile: the index finds the tile
// itself, and a neighbour only where the base map's margin reaches over the shared edge.
TEST_F(MplMapFactoryBoxes, EveryPositionOfARowOfTwoHundredTilesFindsItsTile) {
  mpl::MapFactory_t& factory = sProduct->factory;
  ASSERT_TRUE(factory.HasBaseMap());
  struct Place {
    double east, north;
  };
  Place const places[] = {{0.5, 0.5}, {0.01, 0.01}, {0.99, 0.99}, {0.01, 0.99}, {0.99, 0.01}};
  for (uint32_t k = 1; k <= kTiles; ++k) {
    for (Place const& p : places) {
      geo::Position_t const at = InTile(k, p.east, p.north);
      mpl::SpatialBoxIndex_t found;
      factory.FindBoundingBoxes(geo::Box_t(at, at), found);
      ASSERT_EQ(found.count(k), 1u) << "tile " << k << " at " << p.east << ", " << p.north;
      EXPECT_EQ(found.size(), 1u) << "tile " << k << " at " << p.east << ", " << p.north;
      MDB_bbox_type const& box = found.find(k)->second;
      ProductRegion_t const r = DemTileRegion(k);
      EXPECT_EQ(box.west, r.west) << "tile " << k;
      EXPECT_EQ(box.east, r.east) << "tile " << k;
      EXPECT_EQ(box.north, r.north) << "tile " << k;
      EXPECT_EQ(box.south, r.south) << "tile " << k;
    }
  }
}

// The index of a search box over the whole row holds every tile; a search box over tiles
// 150 to 160 only those eleven.
TEST_F(MplMapFactoryBoxes, TheSearchBoxIndexHoldsEveryTileItMeets) {
  mpl::MapFactory_t& factory = sProduct->factory;
  sProduct->LoadBoxes(1, kTiles);
  EXPECT_EQ(factory.BoundingBoxesSearchBox(), drawfixture::TileBox(1, kTiles));
  ASSERT_EQ(factory.BoundingBoxes().size(), kTiles);
  for (uint32_t k = 1; k <= kTiles; ++k) EXPECT_EQ(factory.BoundingBoxes().count(k), 1u) << "tile " << k;

  sProduct->LoadBoxes(150, 160);
  EXPECT_EQ(factory.BoundingBoxes().size(), 11u);
  for (uint32_t k = 150; k <= 160; ++k) EXPECT_EQ(factory.BoundingBoxes().count(k), 1u) << "tile " << k;
  factory.ClearBoundingBoxes();
}

// The map at a position far along the row is that tile's map.
TEST_F(MplMapFactoryBoxes, TheMapAtAPositionFarAlongTheRowIsItsTile) {
  mpl::MapFactory_t& factory = sProduct->factory;
  for (uint32_t const k : {1u, 10u, 11u, 64u, 129u, 200u}) {
    mpl::Map_t const map = factory.OpenMapAt(InTile(k), L"", 24);
    EXPECT_EQ(map.Name(), base::string::FromUtf8(ImageName(k))) << "tile " << k;
  }
}

}  // namespace mpl_map_factory_boxes_tests

namespace mpl_map_factory_boxes_tests {

// A product of 200 tiles installed while this thread's factory still stands on a product of
// 10 tiles under the same id (as a benchmark that keeps both sizes does): the factory of the
// second product sees all its tiles, not the first product's ten.
TEST(MplMapFactoryBoxesSameId, AProductInstalledAgainUnderItsIdIsSeenWhole) {
  constexpr uint32_t kAgain = 0x4D43;
  DrawProduct_t const small(kAgain, Row(10), ProductHeader_t{});
  {
    mpl::SpatialBoxIndex_t found;
    small.factory.FindBoundingBoxes(geo::Box_t(InTile(10), InTile(10)), found);
    ASSERT_EQ(found.count(10), 1u);
  }
  DrawProduct_t large(kAgain, Row(kTiles), ProductHeader_t{});
  mpl::MapFactory_t& factory = large.factory;
  for (uint32_t const k : {1u, 10u, 11u, 100u, 200u}) {
    geo::Position_t const at = InTile(k);
    mpl::SpatialBoxIndex_t found;
    factory.FindBoundingBoxes(geo::Box_t(at, at), found);
    EXPECT_EQ(found.count(k), 1u) << "tile " << k;
  }
  large.LoadBoxes(1, kTiles);
  EXPECT_EQ(factory.BoundingBoxes().size(), kTiles);
  factory.ClearBoundingBoxes();
}

}  // namespace mpl_map_factory_boxes_tests
