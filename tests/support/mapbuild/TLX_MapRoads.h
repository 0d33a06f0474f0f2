// Road lines for the crossing and intersection tests: classic lines that name a
// road-network link, one-way or two-way, and a one-level tile holding them. Test support
// only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "TLX_LinkGeometry.h"
#include "TLX_MapBuilder.h"
#include "TLX_RoadNetFile.h"

namespace tlx::mapbuild {

// A classic road line of the type (ramps are 8 and 9) on the link: its label field carries
// the link (bit 23 set), its type byte the one-way bit 6. Vertices in level units.
Feature_t RoadFeature(uint8_t type, uint32_t link, std::vector<Delta_t> points, bool oneway = false);

// A tile "ROADS" of one 24-bit level and one subdivision of half-width 0x1000 around (0, 0)
// holding the lines in order.
Tile_t RoadTile(std::vector<Feature_t> lines);

// Two streets that cross, for the intersection search: first-format links named ASH ST and
// MAIN ST with one line each, their address data (postal code 7, link 2 8) and the
// street-sorted link list (ASH ST's links, then MAIN ST's). Link 0 MAIN ST runs east through
// (0, 0); link 1 ASH ST runs north through it, sharing that vertex, on to link 5 (MAIN ST
// again, at lat 30); link 2 ASH ST crosses both MAIN ST links between their vertices; link 3
// is an ASH ST ramp (type 8) ending at MAIN ST's last vertex; link 4 is one road carrying
// both names, away from the others. Line i + 1 belongs to link i; the network sub-file is
// patched in after the tile is built. extraMain further MAIN ST links (lines 7 and on), far
// east of the others, make MAIN ST the street with more links.
struct CrossingStreets_t {
  Tile_t tile;
  net::NetFile_t net;
  uint32_t ash = 0, main = 0;  // the street labels
};
CrossingStreets_t CrossingStreetsTile(uint32_t extraMain = 0);

// The same streets over a second-format routing graph (nodes at multiples of 0x4000 around
// (0x10000000, 0x08000000)): MAIN ST (link 0) and ASH ST (link 1) meet at node 1; an ASH ST
// ramp (link 2, type 8) ends at MAIN ST's east node 2; link 3 carries both names, apart.
// nodes holds the graph's node positions, links each link's offset.
struct CrossingGraph_t {
  Tile_t tile;
  std::vector<uint8_t> net;
  std::vector<uint32_t> links;
  std::vector<std::pair<int32_t, int32_t>> nodes;  // lat, lon
  uint32_t ash = 0, main = 0;
};
CrossingGraph_t CrossingStreetsGraphTile();

// Roads for tying route points to the network: second-format links over a routing graph
// around (0x10000000, 0x08000000) (22.5 degrees north), one subdivision naming them by road
// references. MAIN ST (link 0) runs east over nodes 0, 1 and 2 (0x4000 apart); ASH ST
// (link 1) 0x300 north of it; a second MAIN ST (link 2) 0x100 south; ELM ST (link 3),
// one-way east, 0x10000 north; OAK ST (link 4), closed to every road vehicle, 0x20000 north;
// PINE ST (link 5), open, 0x400 north of OAK ST; BAY ST (link 6), 0x30000 north, whose
// guidance data mark its first segment as one where the side of the road counts (attribute
// 0x20). built holds the tile with its network.
struct RouteEndRoads_t {
  Built_t built;
  linkgeo::RoadTile_t road;
  std::vector<road::Node_t> nodes;
  uint32_t main = 0;
};
RouteEndRoads_t RouteEndRoadsTile();

// A junction of four two-way links around (22.5 N, 11.25 E) for the next-sign search: link
// 0 (WEST RD) arrives from the west at the junction J, 0x4000 away; link 1 (WEST RD) goes
// straight on east; link 2 (NORTH) turns north, link 3 (CITY) south. Link 2's sign record
// names a sign standing at signPoint on link 0 (or on link 1 when nameArriving is false);
// with texts, link 0's sign texts hold at key 0 a record of group 0 (the number 0x12A and
// the label "A7") and group 1 ("NORTH", "CITY"). turn rotates the whole junction about the
// start of link 0 by that many degrees anticlockwise on the ground.
struct SignJunction_t {
  Built_t built;
  linkgeo::RoadTile_t road;
};
SignJunction_t SignJunctionTile(uint16_t signPoint, bool withTexts, bool nameArriving = true, double turn = 0);

}  // namespace tlx::mapbuild
