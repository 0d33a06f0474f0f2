// Writes the geometry record of a second-format road link as the engine's link geometry
// reader reads it backwards from the byte below the link's network record: the record's
// length, the table of node steps per line, one shape record per line that has shape points
// (Huffman-coded deltas relative to the routing nodes), and builds small road tiles whose
// links carry known geometry: the routing graph, the network sub-file with the records and
// the Huffman table of the deltas. Test support only; invariants in LINK-GEOMETRY-WRITER.md.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "TLX_MapBuilder.h"
#include "TLX_MapLabels.h"
#include "TLX_RoadGraph.h"
#include "TLX_RoadNetFile.h"

namespace tlx::mapbuild::linkgeo {

// A shape point (semicircles, multiples of the delta unit) and its marker bit.
struct Point_t {
  int32_t lat = 0, lon = 0;
  bool mark = false;
};

struct Line_t {
  uint16_t steps = 1;     // node steps (the last line runs to the link's end)
  bool leadIn = false;    // the line starts with the points before its first node
  bool marker = false;    // every point carries a marker bit
  bool endBits = true;    // an end bit after each point (else a point count per segment)
  bool signBits = false;  // a sign bit per delta even where all deltas have one sign
};

// A network link along model nodes. between[j] holds the shape points before node j
// (between[0] only as the first line's lead-in; between[nodes.size()] the points after the
// last node).
struct Link_t {
  std::vector<uint32_t> nodes;
  std::vector<std::vector<Point_t>> between;
  std::vector<Line_t> lines{Line_t{}};
  bool singleLine = false;  // one line and no table (and no length field)
  uint8_t type = 1;
  bool oneWay = false;   // one-way along the node order
  uint16_t access = 0;   // the vehicle kinds the link is closed to (road::Link_t::access)
  uint8_t guidanceKind = 0;  // the link record's guidance data (net::F2Link_t), 0 none
  Bytes guidance;
  std::vector<net::F2Name_t> names;  // the link record's names (none: unnamed)
  std::optional<Bytes> address;      // the link's address block (after its length)
  std::optional<Bytes> signRecords, signTexts;  // the link's sign fields (net::F2Link_t)
  // A record assembled by the caller (reading order), written instead of the encoded one,
  // with its head bits: line 0 has a shape record, the record has level records.
  Bytes handRecord;
  bool handShaped = false, handLevels = false;
  // The link record's split-list bit (the split block is then part of handRecord, after
  // the record in reading order).
  bool splitInfo = false;
};

// The delta coding: magnitudes 0 to 128 of a canonical table (0 one bit, the rest 8).
Huffman_t DeltaTable();

// The record's bytes in file order, with the graph's first-forward markers of the link's
// stretches (shape points follow the stretch's first node) and whether the first line has
// a shape record. deltaShift is 32 minus the node rounding bits. Throws when the link
// cannot be written.
Bytes EncodeLinkGeometry(Link_t const& link, std::vector<road::Node_t> const& nodes, Huffman_t const& table,
                         uint32_t deltaShift, std::vector<bool>* shapeAfter, bool* firstShaped);

// The points a line of the link reads back as: its nodes and the shape points between them;
// a line whose successor has a lead-in ends before the successor's first node.
std::vector<Point_t> ExpectedLine(Link_t const& link, std::vector<road::Node_t> const& nodes, uint32_t line);

// A one-level tile (24 bits) of the links over the nodes: the routing graph (relative link
// ids) and the delta table in the tile, and the network sub-file to patch in after the
// build (links in the order of their start blocks, each with its geometry, and the
// node-block index). netIds holds each link's offset.
// roadRefs holds a road-reference section naming every line of every link (a group per
// node block: the link's place in its block, with the line number above it for later lines),
// for a subdivision through which the line queries find the links.
struct RoadTile_t {
  Tile_t tile;
  Bytes net;
  std::vector<uint32_t> netIds;
  Bytes roadRefs;
};
// streetList, when given, is the street-sorted link list: (link index, name slot) in list
// order.
RoadTile_t BuildRoadTile(std::vector<road::Node_t> const& nodes, std::vector<Link_t> const& links,
                         uint32_t nodesPerBlock = 8,
                         std::vector<std::pair<uint32_t, uint8_t>> const& streetList = {});

// An auxiliary geometry stream (most significant bit first): with a header, the sign modes
// chosen from the deltas (and no extra values), then the deltas from the start point
// (pts[0], not written) to each further point, then the pair (0, 0), which ends a stream
// with a header on any line of two points or more (without one, only past two). Deltas are multiples of 2^shift up to 128 units; a repeated point is refused
// after the second (it would end the stream).
Bytes EncodeAuxGeometry(std::vector<Point_t> const& pts, Huffman_t const& table, uint32_t shift, bool header);

// A sample of links: straight and curved, multi-line with and without shape records, lead-ins,
// trailing points, markers, counted segments and both sign modes, one link across blocks.
void SampleRoad(std::vector<road::Node_t>* nodes, std::vector<Link_t>* links);

}  // namespace tlx::mapbuild::linkgeo
