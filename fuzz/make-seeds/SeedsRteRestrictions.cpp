// Seeds of the restriction target: builder graphs whose first nodes carry restriction
// records of every type the route calculation judges (one-way rules, closures, access
// restrictions, toll booths and toll lanes, speed and transport restrictions, lanes,
// markings, zones), with date and time modifiers, and block- and graph-level area speeds
// and zones; with and without trailing flags, whole and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_RestrictionRecords.h"
#include "TLX_RoadGraph.h"

namespace tlx::fuzz {

namespace rte_restrictions_seeds {

namespace road = mapbuild::road;

// Builds small road graphs laden with restriction records and turns them into seed bytes. Step
// makes a record over one link of a chain, taking link a to join nodes a and a + 1, so in the
// six-node chain that Sample lays out a may be 0 to 4. Sample fills in the fields each type needs
// and hangs further records on the block and on the whole graph. RteRestrictionsSeeds then encodes
// both variants of that graph, and a plain builder grid, with BuildNod.
road::Restriction_t Step(uint32_t a, uint8_t type, uint8_t subtype = 0) {
  road::Restriction_t r;
  r.type = type;
  r.subtype = subtype;
  r.nodes = {a, a + 1};
  r.links = {a};
  return r;
}

// The two variants differ by more than the flag: with trailing set, two more records follow the
// thirteen common ones.
road::Graph_t Sample(bool trailing) {
  road::Graph_t g;
  for (uint32_t i = 0; i < 6; ++i) g.nodes.push_back({0x10000000, static_cast<int32_t>(0x08000000 + i * 0x4000), {}});
  for (uint32_t i = 0; i + 1 < 6; ++i) {
    road::Link_t k;
    k.from = i;
    k.to = i + 1;
    k.netId = 10 + 3 * i;
    k.speedCat = static_cast<uint8_t>(3 + i % 5);
    k.fromHeading = 64;
    k.toHeading = 192;
    // Rounds down to a multiple of 256 and adds one more step, so the length is never zero and
    // always exceeds the model length: 1000 gives 1024, and 1024 gives 1280.
    k.length = road::ModelLength(g.nodes[i], g.nodes[i + 1]) / 256 * 256 + 256;
    g.links.push_back(k);
  }
  g.nodesPerBlock = 32;
  g.trailingFlags = trailing;
  mapbuild::DateTimeMod_t morning;
  morning.window = mapbuild::DateTimeMod_t::kTimes;
  morning.startMin = 420;
  morning.endMin = 540;
  mapbuild::DateTimeMod_t summer;
  summer.kind = 8;
  summer.from = 5;
  summer.to = 9;
  // Takes the record by value and returns the copy with both modifiers, replacing its list; 420 to
  // 540 minutes is 7:00 to 9:00.
  auto timed = [&](road::Restriction_t r) {
    r.mods = {morning, summer};
    return r;
  };
  road::Restriction_t oneway = timed(Step(0, 3, 1));
  road::Restriction_t closure = Step(0, 5);
  road::Restriction_t access = Step(1, 6, 1);
  access.access = 0x2BF;
  // Spans two links through node 1, so it is filled in by hand: Step covers a single link.
  road::Restriction_t booth;
  booth.type = 0;
  booth.nodes = {0, 1, 2};
  booth.links = {0, 1};
  road::Restriction_t lane = timed(Step(1, 4, 10));
  road::Restriction_t speed = Step(0, 8, 0);
  speed.attr = 8;
  road::Restriction_t timedSpeed = timed(Step(2, 8, 1));
  timedSpeed.attr = 0x2C;  // 60 mph
  timedSpeed.bothWays = true;
  road::Restriction_t height = Step(2, 17);
  height.attr = 0x10;
  // 0x0800C000 is the longitude of node 3 (0x08000000 + 3 * 0x4000), the far end of link 2; the
  // tunnel's 0x08010000 is likewise node 4, the end of link 3.
  height.payload = road::EncodeTransportInfo({0, 0, 0x10000000, 0x0800C000, true, true, 380});
  road::Restriction_t truckSpeed = Step(3, 17);
  truckSpeed.attr = 0x19;
  truckSpeed.payload = road::EncodeTransportInfo({9, 0, 0, 0, true, true, 60});
  road::Restriction_t tunnel = Step(3, 17);
  tunnel.attr = 0x15;
  tunnel.payload = road::EncodeTransportInfo({5, 16, 0x10000000, 0x08010000, true, false, 13});
  road::Restriction_t lanes = Step(3, 26);
  lanes.payload = {0x0E};
  road::Bytes const cons = road::EncodeLaneConnections(2, {{1, 2}, {2, 3}, {3, 3}, {4, 4}});
  // The connections must follow the leading byte already in the payload; the area record below is
  // put together the same way.
  lanes.payload.insert(lanes.payload.end(), cons.begin(), cons.end());
  road::Restriction_t area = Step(4, 19);
  area.attr = 1;
  area.payload = {12};
  road::Bytes const mods = road::EncodeTransMods({{0, 350, 2, false}, {1, 75, 1, true}});
  area.payload.insert(area.payload.end(), mods.begin(), mods.end());
  road::Restriction_t zone = Step(4, 28);
  zone.attr = 1;
  g.restrictions = {oneway, closure, access, booth, lane, speed, timedSpeed, height, truckSpeed, tunnel, lanes, area, zone};
  if (trailing) {
    road::Restriction_t marks = Step(4, 29);
    marks.payload = {0x03, 'L', 'S', 'R'};
    road::Restriction_t toll = timed(Step(2, 10, 0));
    toll.attr = 0x6;  // a fee-database record: subtype 6 carries a 32-bit value
    toll.payload = {9, 0, 0, 0};
    g.restrictions.push_back(marks);
    g.restrictions.push_back(toll);
  }
  road::HighRestriction_t blockArea;
  blockArea.type = 19;
  blockArea.attr = 0x1E;
  blockArea.payload = {16};
  road::HighRestriction_t blockZone;
  blockZone.type = 28;
  blockZone.mods = {morning};
  // Six nodes fit in one block of 32, so block 0 is the one to carry these.
  g.blockRestrictions[0] = {blockArea, blockZone};
  // Keeps the type and attr of the block's area record and changes just the payload.
  road::HighRestriction_t fileArea = blockArea;
  fileArea.payload = {0x2B};
  road::HighRestriction_t fileZone;
  fileZone.type = 28;
  fileZone.attr = 1;
  g.fileRestrictions = {fileArea, fileZone};
  return g;
}

}  // namespace rte_restrictions_seeds

Seeds_t RteRestrictionsSeeds() {
  namespace road = mapbuild::road;
  Seeds_t seeds;
  for (bool trailing : {false, true}) {
    road::Bytes const bytes = road::BuildNod(rte_restrictions_seeds::Sample(trailing)).nod;
    std::string const name = trailing ? "trailing" : "plain";
    seeds.emplace_back(name, SeedBytes_t(bytes.begin(), bytes.end()));
    // Keeps the first three quarters, rounded down: 1001 bytes leave 750.
    seeds.emplace_back(name + "-cut",
                       SeedBytes_t(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 3 / 4)));
  }
  road::Bytes const grid = road::BuildNod(road::GridGraph(5, 4, 7)).nod;
  seeds.emplace_back("grid", SeedBytes_t(grid.begin(), grid.end()));
  return seeds;
}

}  // namespace tlx::fuzz
