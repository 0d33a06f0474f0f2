// Heights and depths from the elevation models of built products: the product's flag, the
// view-cache form (which opens a tile only for the lookup), the map-cache form (which
// keeps it), the base map last, water levels of coverage areas, and missing maps giving no
// value rather than an error. An installed source replaces the product's maps.
#include <gtest/gtest.h>

#include <stdexcept>

#include "GEO_Position.h"
#include "MAP_DemElevation.h"
#include "MAP_MapCache.h"
#include "MPL_MapCaching.h"
#include "TLX_MapDrawFixture.h"

namespace map_dem_elevation_test {

using namespace tlx::mapbuild;
using namespace tlx::mapbuild::drawfixture;

std::vector<int32_t> Flat(int32_t height) { return std::vector<int32_t>(kDemSamples * kDemSamples, height); }

// Columns of -12 m and -13 m in turn.
std::vector<int32_t> Striped() {
  std::vector<int32_t> heights;
  for (uint32_t row = 0; row < kDemSamples; ++row) {
    for (uint32_t col = 0; col < kDemSamples; ++col) heights.push_back(col % 2 ? -13 : -12);
  }
  return heights;
}

// Tile 1: 100 m; tile 2: -12 and -13 m under water at 5 m (west half); tile 3: 3 m under
// water at 2 m (west half); tile 4: no elevation model.
std::vector<DemTileSpec_t> Tiles() {
  return {{1, Flat(100), std::nullopt}, {2, Striped(), 5}, {3, Flat(3), 2}, {4, std::nullopt, std::nullopt}};
}

ProductHeader_t WithDem(bool dem) {
  ProductHeader_t header;
  header.hasDem = dem;
  return header;
}

std::optional<double> Value(glo::Optional_t<double> const& v) {
  return v.IsKnown() ? std::optional<double>(v.Value()) : std::nullopt;
}

// Half a sample step east of the tile's western edge, on the middle row: between a column
// of -12 m and one of -13 m in tile 2.
geo::Position_t BetweenColumns(uint32_t tile) { return InTile(tile, 0.5 / (kDemSamples - 1), 0.5); }

TEST(MapDemElevation, AProductWithoutTheFlagHasNoHeights) {
  DrawProduct_t p(0x00420001, Tiles(), WithDem(false));
  p.LoadBoxes(1, 4);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  cache.Configure(p.product, 24);
  mpl::MapCaching_t caching(p.factory, 40);
  for (uint32_t tile = 1; tile <= 3; ++tile) {
    EXPECT_FALSE(map::GetDemElevation(InTile(tile), p.product, cache).IsKnown()) << tile;
    EXPECT_FALSE(map::GetDemElevation(InTile(tile), p.product, caching).IsKnown()) << tile;
    EXPECT_FALSE(map::GetDemDepth(BetweenColumns(tile), p.product, cache).IsKnown()) << tile;
  }
}

TEST(MapDemElevation, TheViewCacheFormOpensATileOnlyForTheLookup) {
  DrawProduct_t p(0x00420002, Tiles(), WithDem(true));
  p.LoadBoxes(1, 1);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  cache.Configure(p.product, 24);
  EXPECT_EQ(Value(map::GetDemElevation(InTile(1), p.product, cache)), 100.0);
  EXPECT_EQ(Value(map::GetDemElevation(InTile(3), p.product, cache)), 3.0);
  EXPECT_FALSE(cache.Caching().find_region(3) != cache.Caching().end());
  EXPECT_EQ(Value(map::GetDemElevation(BetweenColumns(2), p.product, cache)), -12.5);
  // Tile 4 has no model, nor has the base map (tile 1's image) there.
  EXPECT_FALSE(map::GetDemElevation(InTile(4), p.product, cache).IsKnown());
  // From the cache's maps alone, else the base map of this thread's factory.
  EXPECT_EQ(Value(map::GetDemElevationFromMapCache(InTile(1), p.product, cache)), 100.0);
  EXPECT_FALSE(map::GetDemElevationFromMapCache(InTile(3), p.product, cache).IsKnown());
}

TEST(MapDemElevation, TheMapCacheFormKeepsWhatItOpens) {
  DrawProduct_t p(0x00420003, Tiles(), WithDem(true));
  mpl::MapCaching_t caching(p.factory, 40);
  EXPECT_EQ(Value(map::GetDemElevation(InTile(3), p.product, caching)), 3.0);
  auto const kept = caching.find_region(3);
  ASSERT_NE(kept, caching.end());
  mpl::MapReference_t const* const reference = *kept;
  EXPECT_EQ(Value(map::GetDemElevation(InTile(3, 0.9, 0.1), p.product, caching)), 3.0);
  EXPECT_EQ(*caching.find_region(3), reference);
  EXPECT_FALSE(map::GetDemElevation(InTile(4), p.product, caching).IsKnown());
}

TEST(MapDemElevation, DepthIsTheWaterLevelOverTheGround) {
  DrawProduct_t p(0x00420004, Tiles(), WithDem(true));
  p.LoadBoxes(1, 4);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  cache.Configure(p.product, 24);
  EXPECT_EQ(Value(map::GetDemDepth(BetweenColumns(2), p.product, cache)), 17.5);
  // 2 m of water over ground at 3 m: no depth below 0.
  EXPECT_EQ(Value(map::GetDemDepth(BetweenColumns(3), p.product, cache)), 0.0);
  // In the eastern half the nearest coverage area does not hold the position.
  EXPECT_FALSE(map::GetDemDepth(InTile(2, 0.75), p.product, cache).IsKnown());
  // No coverage area at all.
  EXPECT_FALSE(map::GetDemDepth(InTile(1), p.product, cache).IsKnown());
}

TEST(MapDemElevation, AMissingMapGivesNoValue) {
  DrawProduct_t p(0x00420005, Tiles(), WithDem(true));
  p.LoadBoxes(1, 1);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  cache.Configure(p.product, 24);
  mpl::MapCaching_t caching(p.factory, 40);
  p.RemoveMap(3);
  EXPECT_NO_THROW(EXPECT_FALSE(map::GetDemElevation(InTile(3), p.product, cache).IsKnown()));
  EXPECT_NO_THROW(EXPECT_FALSE(map::GetDemElevation(InTile(3), p.product, caching).IsKnown()));
  EXPECT_NO_THROW(EXPECT_FALSE(map::GetDemDepth(BetweenColumns(3), p.product, cache).IsKnown()));
}

class Source_t : public map::DemElevationSourceIntf_t {
 public:
  glo::Optional_t<double> Elevation(geo::Position_t const& position, tdb::Product_t const&,
                                    map::MapCache_t const&) override {
    ++mCalls;
    if (mFail) throw std::runtime_error("map unreadable");
    return glo::Optional_t<double>(static_cast<double>(position.Lat()));
  }
  int mCalls = 0;
  bool mFail = false;
};

TEST(MapDemElevation, AnInstalledSourceAnswersForProductsWithTheFlag) {
  DrawProduct_t p(0x00420006, Tiles(), WithDem(true));
  tdb::Product_t const flat(L"Flat", 1, 1, tdb::Version_t(), tdb::eDataFormatDefault, tdb::eCard, tdb::eMapSeries2,
                           geo::Box_t(), geo::Box_t(), false, false, false, 1252, L"", L"", 32, tdb::Copyright_t(),
                           nullptr);
  map::MapCache_t cache(p.factory, map::MapCache_t::eTileCaching);
  Source_t source;
  map::InstallDemElevationSource(&source);
  geo::Position_t const position(1234, 5);
  EXPECT_EQ(Value(map::GetDemElevation(position, p.product, cache)), 1234.0);
  EXPECT_FALSE(map::GetDemElevation(position, flat, cache).IsKnown());
  EXPECT_EQ(source.mCalls, 1);
  source.mFail = true;
  EXPECT_FALSE(map::GetDemElevation(position, p.product, cache).IsKnown());
  map::InstallDemElevationSource(nullptr);
  EXPECT_EQ(Value(map::GetDemElevation(InTile(1), p.product, cache)), 100.0);
}

}  // namespace map_dem_elevation_test
