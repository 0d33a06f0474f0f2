// The test map builder's writer of routing graphs (".NOD", tag "TALVEX NOD") from an
// in-memory road model: nodes with positions and optional elevations, two-node links with
// a network id, class values, one-way bits and the headings and lengths of both ends. The
// writer is the inverse of the engine's graph readers; its invariants are written down in
// ROAD-GRAPH-WRITER.md beside it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TLX_TimeModifiers.h"

namespace tlx::mapbuild::road {

using Bytes = std::vector<uint8_t>;

struct Node_t {
  // Semicircles (2^31 to 180 degrees); multiples of 16.
  int32_t lat = 0, lon = 0;
  std::optional<int16_t> elevation;  // kind 0
  // The extension's second flag byte (0: none); bits 1-3 name a signalled junction.
  uint8_t xbyte2 = 0;
};

// A transit access record of the graph's access section, written in the widths of
// Graph_t::accessLayout (bits 0-1: bytes of the offset from the road, 0 to 3; bits 2-3: bytes
// of the distance along the link, less one).
struct AccessRecord_t {
  uint8_t flags = 0;     // bit 0 along a link, bit 1 side, bits 2-3 direction, bits 4-5 offset exponent
  uint32_t node = 0;     // model node; written as its id
  uint8_t link = 0;      // the index in that node's block of the link that carries the access
  uint32_t offRoad = 0;  // metres
  uint32_t along = 0;    // metres
  int32_t lat = 0, lon = 0;
};

// A link from one node to another. The forward adjacency lies at `from`, the backward one
// at `to`. Lengths in distance units (2^32 to the equator), multiples of 256.
struct Link_t {
  uint32_t from = 0, to = 0;
  uint32_t netId = 0;  // the link's offset in the network sub-file
  uint8_t type = 1;    // link type, 1 to 63
  uint8_t level = 0;   // 0 to 7
  uint8_t speedCat = 0;
  bool oneWay = false;
  uint8_t fromHeading = 0;  // leaving `from` towards `to`
  uint8_t toHeading = 0;    // leaving `to` towards `from`
  uint32_t length = 0;
  // The forward entry's first-forward marker, which a link drawn from its geometry record
  // reads as "shape points follow this node".
  bool shapeAfter = true;
  // Second format: the link's vehicle-kind access mask (10 bits plus the extra access bits;
  // 0 none), kept in its block's table of masks that the link record refers to by number.
  uint16_t access = 0;
  // Head bits 9-11 of the link's records: one line without a table, shape records,
  // generalised level records. Model links that share a netId are the consecutive
  // stretches of one network link (the lowest-numbered one starts it) and share its
  // records and these bits.
  uint8_t geoFlags = 0;
  // The link's toll flag (bit 7 of its record's head bits).
  bool toll = false;
  // The link's split-list bit: split lists lie below its geometry record. A block with such
  // a link gives each of its link records one optional bit (the block's optional-bit mask
  // 0x80).
  bool splitInfo = false;
  // The link's priority bit (attribute bit 29): a block with such a link gives each of its
  // link records one more optional bit (the block's second optional-bit mask 0x04).
  bool priority = false;
  // The level its two adjacency entries carry (default: the link's level): a link of a
  // higher level may reach nodes of a lower one, whose entries a search at the link's level
  // passes over where a secondary entry goes on beyond them.
  std::optional<uint8_t> entryLevel = std::nullopt;
};

// A link-level restriction over a path of nodes of one block (2 to 32; the first node's
// record names it) and the links between them, with optional date and time modifiers.
// Types 0 to 14, or 16 to 31 (written as nibble 15 and the type - 16). Types with a
// payload (transport information, lane data, speeds, tolls, markings) carry it ready-made
// (TLX_RestrictionRecords.h); the writer places it behind the modifiers.
struct Restriction_t {
  uint8_t type = 3;
  uint8_t subtype = 0;  // types below 15
  std::vector<uint32_t> nodes;  // model nodes
  std::vector<uint32_t> links;  // model links, one fewer
  std::vector<DateTimeMod_t> mods;
  uint16_t attr = 0;              // the record's attribute bits 4 and up (6 bits)
  bool bothWays = false;          // header bit 12: stored once for both directions
  std::optional<uint16_t> access;  // the vehicle-kind word the reader delivers (10 bits)
  Bytes payload;
  uint8_t trailing = 0;  // trailing flags byte, in graphs with trailing flags
  std::vector<uint32_t> alsoListedAt;  // further model nodes (same block) whose lists name it
};

// A block-level or graph-file-level restriction: type, attribute bits 4 and up (12 bits),
// vehicle kinds, modifiers and a payload of its own length.
struct HighRestriction_t {
  uint8_t type = 28;
  uint8_t subtype = 0;
  uint16_t attr = 0;
  std::optional<uint16_t> access;
  std::vector<DateTimeMod_t> mods;
  Bytes payload;
};

// A secondary adjacency: in the list of model node `at`, right after its entry over model
// link `link` (and after the secondary entries over it given before), one more entry in the
// same sense along the same network link that reaches the farther model node `far`. Its
// stored length adds on to the entry's before it (0: the link's length stands for it); its
// level defaults to the link's.
struct Continuation_t {
  uint32_t at = 0, link = 0, far = 0;
  uint32_t length = 0;
  std::optional<uint8_t> level = std::nullopt;
};

struct Graph_t {
  std::vector<Node_t> nodes;
  std::vector<Link_t> links;
  std::vector<Continuation_t> continuations;
  std::vector<Restriction_t> restrictions;
  uint8_t format = 2;  // 1 writes blocks, nodes and link records only (no adjacency lists)
  uint32_t nodesPerBlock = 16;
  uint8_t nodeShift = 0;
  uint8_t blkShift = 2;
  uint8_t blkTblWidth = 3;  // bytes per block location entry, 1 to 4
  // Second format: a network link's record in the block of its start node carries a
  // block-relative id and the start node's distance back from the block header (ids below
  // 2^17), so that the link can be walked from its record.
  bool relativeIds = false;
  // Vehicle modifiers and activity markers: for a network link (by netId), one value per
  // vehicle kind of the kinds mask, in the mask's order; each block with such links carries
  // a table of them, and the extended header announces activity data (flags bit 1).
  uint16_t vehModKinds = 0, actKinds = 0;
  uint8_t vehModBits = 8, actBits = 8;
  std::map<uint32_t, std::vector<uint32_t>> vehMods, actMarks;
  // Restrictions beyond plain link-level records: trailing flags bytes in every block
  // (the block extension's bit 1), block-level records by block number, graph-file-level
  // records, further graph flags (ORed into nod_flags) and the supported vehicle kinds.
  bool trailingFlags = false;
  std::map<uint32_t, std::vector<HighRestriction_t>> blockRestrictions;
  std::vector<HighRestriction_t> fileRestrictions;
  uint32_t nodFlags = 0;
  uint16_t accessMask = 0x3FF;
  // Rush-hour categories (two 3-bit values) of network links by netId (second format): when
  // any is given, the header announces rush-hour data (flags bit 14) and every link record
  // carries the six bits after its id (0 for links without).
  std::map<uint32_t, std::pair<uint8_t, uint8_t>> rushHour;
  // Transit access records: when any is given, the extended header names the access section
  // (behind the block location table) with its record size and layout.
  std::vector<AccessRecord_t> accessRecords;
  // By model node: the indices into accessRecords of the accesses standing on it (written in
  // the node's extension).
  std::map<uint32_t, std::vector<uint32_t>> nodeAccesses;
  uint16_t accessLayout = 0x5;
  uint16_t accessRecordSize = 0;  // 0: the records' own size
};

// The written sub-file and where the model's parts ended up.
struct Written_t {
  Bytes nod;
  std::vector<uint32_t> nodeIds;   // by model node
  std::vector<uint32_t> blockIds;  // by model node
  std::vector<uint32_t> blockOf;   // block number (table index) by model node
};

// The ".NOD" sub-file; base is its position in the file that holds it (offsets in the
// header count from that file's start).
Written_t BuildNod(Graph_t const& graph, uint32_t base = 0);

// A grid of w x h nodes with links between neighbours; reproducible.
Graph_t GridGraph(uint32_t w, uint32_t h, uint32_t seed);
// A random planar network: nodes scattered over a square, each joined to its nearest
// neighbours without crossings; reproducible.
Graph_t RandomPlanarGraph(uint32_t count, uint32_t seed);
// A w x h grid of one speed category (4) for route searches: nodes 0x4000 apart with a little
// jitter, links east and north 1 to 8 length units of 256 longer than the straight line;
// every one_way_in-th link on average one-way (0: none); blocks of nodes_per_block nodes.
Graph_t WeightedGridGraph(uint32_t w, uint32_t h, uint32_t seed, uint32_t one_way_in, uint32_t nodes_per_block);

// A w x h grid (node y * w + x, 0x4000 semicircles apart, one speed category, two-way)
// whose rows are level-1 roads of network links two stretches long, from each even column
// to the next, each stretch's entries at level 0: at a span's west node a secondary entry
// goes on over its first stretch to its east node, so that a search at level 1 passes the
// odd column's node without a junction of its path. Columns are single links, level 1 at
// even columns and level 0 at odd ones. Lengths 1 to 4 units of 256 above the straight
// line; blocks of nodes_per_block nodes; reproducible.
Graph_t ExpressGridGraph(uint32_t w, uint32_t h, uint32_t seed, uint32_t nodes_per_block);

// The model's heading of the step from a to b (256 steps a turn, clockwise from north) and
// its flat length in distance units, computed in floating point.
uint8_t ModelHeading(Node_t const& a, Node_t const& b);
uint32_t ModelLength(Node_t const& a, Node_t const& b);

}  // namespace tlx::mapbuild::road
