// What a map reference reads of its map once: the chart date of a marine chart from its
// chart record, and whether the map has elevation data, with the resolution the elevation
// data was prepared for.
#include <gtest/gtest.h>

#include "MPL_MapReference.h"
#include "MPL_OpenedMap.h"
#include "MPL_ProductFixture.h"

namespace mpl_map_reference_facts_tests {

using namespace tlx::mapbuild;

// A map of the given series whose first chart record (46 bytes) holds two dates (month in
// bits 12-15, year in bits 0-11).
Tile_t ChartTile(uint8_t series, uint16_t date1, uint16_t date2) {
  Tile_t tile = FullTile("CHART", {{0, false, 24, 1}, {1, false, 22, 1}});
  tile.mapNumber = 0x4712;  // map id 0 stands for no map
  tile.mapFlags = uint32_t{series} << 16;
  Bytes record(46, 0);
  record[35] = static_cast<uint8_t>(date1), record[36] = static_cast<uint8_t>(date1 >> 8);
  record[37] = static_cast<uint8_t>(date2), record[38] = static_cast<uint8_t>(date2 >> 8);
  tile.lblTables[14] = {46, 46, 0, record};
  Subdivision_t top, child;
  child.parent = 0;
  tile.subdivisions = {top, child};
  return tile;
}

class MplMapReferenceFacts : public ::testing::Test {
 protected:
  mpl_product_fixture::Installed_t installed{0x00120001, 1};
  mpl_product_fixture::Products_t products{{installed.product}};
};

TEST_F(MplMapReferenceFacts, ChartDateOfMarineChartsOnly) {
  // March 2019 and May 2020: the later, (2020 - 1900) x 16 + 5.
  mpl_test::OpenedMap_t chart(ChartTile(18, 0x37E3, 0x57E4));
  ASSERT_EQ(chart.map.Series(), 18);
  EXPECT_EQ(mpl::MapReference_t(chart.map, 1).ChartDate(), 120 * 16 + 5);
  // The same record in a map of another series is not read.
  mpl_test::OpenedMap_t land(ChartTile(17, 0x37E3, 0x57E4));
  EXPECT_EQ(mpl::MapReference_t(land.map, 1).ChartDate(), 0);
}

TEST_F(MplMapReferenceFacts, ElevationDataIsPreparedOncePerBestResolution) {
  mpl_test::OpenedMap_t opened(ChartTile(18, 0, 0));
  mpl::MapReference_t reference(opened.map, 1);
  EXPECT_FALSE(reference.HasDem());
  EXPECT_EQ(reference.DemLevel(), 0);
  ASSERT_NE(reference.BestResolution(), 0);
  reference.InitializeDem();
  EXPECT_EQ(reference.DemLevel(), reference.BestResolution());
  // A wrapped map is never unloaded by its reference: the level stays.
  reference.Unload();
  EXPECT_TRUE(reference.Loaded());
  EXPECT_EQ(reference.DemLevel(), reference.BestResolution());
}

}  // namespace mpl_map_reference_facts_tests
