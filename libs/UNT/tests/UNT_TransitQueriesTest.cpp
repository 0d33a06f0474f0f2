// Transit stop and line queries: the POI key conversion, the rides of a stop with their
// departures (and no file left open after the query), the reduction of a POI's rides to the
// earliest departure per stop and strand, the distinct lines of a POI's strands, strands one
// by one, and place summaries.
#include <gtest/gtest.h>

#include <filesystem>

#include "MDB_Tile.h"
#include "MDB_TransitQueries.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraph.h"
#include "UNT_TransitFileFixture.h"

namespace unt_transit_queries_test {

namespace mb = tlx::mapbuild;
namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;

std::size_t OpenFiles() {
  std::size_t n = 0;
  for (auto const& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(TransitQueries, PoiKeys) {
  uint32_t const ref = 0x1234F567;  // bits 12-15 set
  uint32_t const key = MDB_multi_poi_ref_to_key(ref);
  EXPECT_EQ(key, 0x81234567u);
  uint32_t const back = MDB_multi_key_to_poi_ref(key);
  EXPECT_EQ(back, 0x12348567u);  // bit 15 kept, bits 12-14 dropped
  EXPECT_EQ(MDB_multi_poi_ref_to_key(back), key);
  EXPECT_EQ(MDB_multi_poi_ref_to_key(0x00000ABC), 0xABCu);
}

TEST(TransitQueries, EarliestRidePerStopAndStrand) {
  auto const ride = [](uint32_t stop, uint32_t strand, int hour, int minute) {
    MDB_multi_stop_adj_type r;
    r.rideStopId = stop, r.rideStrand = strand;
    r.rideDate = date_type{12, 21, 2026};
    r.rideTime = time_type{static_cast<int16_t>(hour), static_cast<uint8_t>(minute), 0};
    return r;
  };
  MDB_multi_stop_adj_type rides[] = {ride(4, 9, 8, 40), ride(2, 9, 9, 0), ride(4, 9, 8, 10), ride(4, 3, 8, 50)};
  uint32_t const n = rte_multi_reduce_poi_adjs(rides, 4);
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(rides[0].rideStopId, 2u);
  EXPECT_EQ(rides[1].rideStrand, 3u);
  EXPECT_EQ(rides[2].rideStopId, 4u);
  EXPECT_EQ(rides[2].rideStrand, 9u);
  EXPECT_EQ(rides[2].rideTime.minute, 10);  // 08:10, not 08:40
}

class TransitStopQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    model = tt::SampleTimetable();
    // A second strand of line A over stops 1-2 and rides on it from stop 1.
    model.strands.push_back(tt::Strand_t{0, {1, 2}});
    tt::Segment_t again = model.stops[1].forward[0];
    again.strand = 2;
    model.stops[1].forward.push_back(again);
  }
  void OpenAll() {
    ASSERT_EQ(transit.Open(model, &layout), MDB_OK);
    mb::road::Graph_t g;
    for (int i = 0; i < 2; ++i) {
      mb::road::Node_t n;
      n.lat = 0x10000000, n.lon = 0x08000000 + i * 0x4000;
      g.nodes.push_back(n);
    }
    mb::road::Link_t k;
    k.from = 0, k.to = 1, k.netId = 10, k.length = mb::road::ModelLength(g.nodes[0], g.nodes[1]) / 256 * 256;
    g.links.push_back(k);
    mb::Tile_t tile;
    tile.name = "TRANSIT1";
    tile.nodHeaderLength = 127;
    mb::Built_t built = mb::Build(tile);
    built.Truncate(".NOD", 0);
    built.Patch(".NOD", 0, mb::road::BuildNod(g).nod);
    ASSERT_EQ(tiles.Open(built), MDB_OK);
  }
  TransitFolder_t transit;
  mb::TileFolder_t tiles;
  tt::File_t model;
  tt::Layout_t layout;
};

TEST_F(TransitStopQueries, RidesOfAStopLeaveNoFileOpen) {
  model.stops[4].forward.clear();  // stop 5 has no rides
  OpenAll();
  MDB_multi_stop_adj_type rides[8];
  uint32_t count = 0;
  std::size_t const before = OpenFiles();
  ASSERT_EQ(MDB_get_multi_stop_adj(&transit.wa, &tiles.Area(), 3, rides, 8, &count, nullptr, nullptr), MDB_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(rides[0].rideStopId, 4u);
  EXPECT_EQ(rides[0].rideStrand, layout.strandIds[0]);
  EXPECT_EQ(rides[0].position.lat, model.stops[3].lat);
  EXPECT_EQ(rides[1].rideStopId, 6u);
  EXPECT_EQ(OpenFiles(), before);
  // With a date and time: the departures, as dates and times.
  date_type const monday{12, 21, 2026};
  time_type const at{6, 1, 0};
  ASSERT_EQ(MDB_get_multi_stop_adj(&transit.wa, &tiles.Area(), 3, rides, 8, &count, &monday, &at), MDB_OK);
  EXPECT_EQ(rides[0].rideTime.hour, 6);
  EXPECT_EQ(rides[0].rideTime.minute, 4);
  EXPECT_EQ(rides[1].rideTime.minute, 5);
  EXPECT_EQ(rides[0].rideDate.day, 21);
  EXPECT_EQ(OpenFiles(), before);
  // Too little room, and a stop without rides: the work area is closed all the same.
  EXPECT_EQ(MDB_get_multi_stop_adj(&transit.wa, &tiles.Area(), 3, rides, 1, &count, nullptr, nullptr), MDB_NO_ROOM);
  EXPECT_EQ(MDB_get_multi_stop_adj(&transit.wa, &tiles.Area(), 5, rides, 8, &count, nullptr, nullptr), MDB_NONE);
  EXPECT_EQ(MDB_get_multi_stop_adj(&transit.wa, &tiles.Area(), 99, rides, 8, &count, nullptr, nullptr), MDB_FAIL);
  EXPECT_EQ(OpenFiles(), before);
}

TEST_F(TransitStopQueries, LinesOfRidesAndStrands) {
  OpenAll();
  // Rides on three strands (line B, line A, line A's second strand): two lines by id.
  MDB_multi_stop_adj_type rides[3];
  rides[0].rideStrand = layout.strandIds[1];
  rides[1].rideStrand = layout.strandIds[0];
  rides[2].rideStrand = layout.strandIds[2];
  MDB_multi_poi_line_type lines[4];
  uint32_t count = 0;
  ASSERT_EQ(rte_multi_lines_of_rides(&transit.wa, rides, 3, lines, 4, &count), MDB_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(lines[0].lineId, layout.lineIds[0]);
  EXPECT_EQ(lines[1].lineId, layout.lineIds[1]);
  EXPECT_LT(lines[0].lineId, lines[1].lineId);
  EXPECT_EQ(lines[0].colour[0], 0xFF);
  EXPECT_EQ(rte_multi_lines_of_rides(&transit.wa, rides, 3, lines, 1, &count), MDB_NO_ROOM);
  EXPECT_EQ(rte_multi_lines_of_rides(&transit.wa, rides, 3, lines, 0, &count), MDB_NO_ROOM);
  // Strands one by one.
  auto* strand = new MDB_multi_strand_info_type;
  uint32_t id = 99;
  ASSERT_EQ(MDB_get_first_strand(&transit.wa, &id, strand), MDB_OK);
  EXPECT_EQ(strand->strandId, 0u);
  ASSERT_EQ(strand->strandStopCount, 4);
  EXPECT_EQ(strand->stops[3].stopId, 4u);
  EXPECT_EQ(strand->stops[3].mapId, model.maps[0]);
  EXPECT_EQ(id, layout.strandIds[1]);
  int n = 1;
  while (MDB_get_next_strand(&transit.wa, &id, strand) == MDB_OK) ++n;
  EXPECT_EQ(n, 3);
  ASSERT_EQ(MDB_get_multi_link_info(layout.strandIds[1], &transit.wa, strand), MDB_OK);
  EXPECT_EQ(strand->strandLine, layout.lineIds[1]);
  delete strand;
  // Summaries.
  MDB_multi_place_info_type place;
  ASSERT_EQ(MDB_get_multi_node_info(&tiles.Area(), 1, model.maps[0], &transit.wa, &place, true), MDB_OK);
  EXPECT_EQ(place.placeKind, 0x21u);
  ASSERT_EQ(MDB_get_multi_node_info(&tiles.Area(), 2, model.maps[0], &transit.wa, &place, false), MDB_OK);
  EXPECT_EQ(place.placeKind, 0u);
  EXPECT_EQ(place.position.lon, model.stops[1].lon);
}

}  // namespace unt_transit_queries_test
