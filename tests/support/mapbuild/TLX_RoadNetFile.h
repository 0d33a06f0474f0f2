// Writes a road network sub-file ("TALVEX NET") as the engine's link readers read it: the
// header, the F1 link section (byte records with their prefix bytes below them), the F2 link
// record section (bit-packed records), the link location table of either format and the link
// node-block index. Every record starts at a multiple of 2^shift from its section's start;
// a link's offset is that distance >> shift. Block numbers of the node-block index are plain
// values here (the routing graph that they number is written elsewhere).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tlx::mapbuild::net {

using Bytes = std::vector<uint8_t>;

// A line reference: the line index in its subdivision and the subdivision number.
struct LineRef_t {
  uint16_t subdivision = 1;
  uint8_t index = 0;
};

struct F1Name_t {
  uint32_t label = 0;             // 22 bits
  std::optional<uint32_t> netId;  // written after the name with bit 22 (24 bits)
};

struct F1Link_t {
  std::vector<F1Name_t> names{{1, {}}};  // 1 to 4
  std::optional<uint8_t> nameInfo;       // the name-selector byte (none: record flags bit 2)
  // The extension byte below the record (written when any of these is set).
  bool flagA = false;
  std::optional<std::vector<uint8_t>> classes;  // a 4-bit class per named name
  uint8_t langWidth = 0;                        // 0, 2, 4 or 6 bits per named name
  std::vector<uint8_t> langs;
  bool flagB = false, flagC = false, hasAdr = false, wideAdr = false, hasNodes = false;
  bool wideCounts = false;  // 16-bit level counts
  uint32_t roadLength = 0;  // in units of 256 semicircles (24 bits)
  std::vector<std::vector<LineRef_t>> levels{{}};  // line references per level index, 1 entry at least
  Bytes tail;  // what follows the line references (address data, node pointer)
};

struct F2Name_t {
  uint32_t label = 0;  // 22 bits
  bool bit22 = false;
};

struct F2Link_t {
  std::vector<F2Name_t> names;  // empty: the record flags' names bit is clear
  bool flagD = false, flagA = false, wideAdr = false, dirBit = false;
  std::optional<Bytes> address;  // the address block's bytes (after its length)
  // The second flags byte is written when any of these is set.
  std::optional<std::vector<uint8_t>> classes;  // one per name entry (1 for an unnamed link)
  uint8_t langWidth = 0;                        // 0, 2, 4 or 6
  std::vector<uint8_t> langs;
  std::optional<uint32_t> moreLink;
  std::optional<Bytes> signRecords, signTexts;
  uint8_t guidanceKind = 0;  // 0 to 3
  Bytes guidance;            // bytes written where the guidance data start
  // Bytes written directly below the record: the link's geometry record and split lists
  // in file order (TLX_LinkGeometry.h).
  Bytes geometry;
};

struct F1Location_t {
  uint32_t link = 0;  // 22 bits
  uint8_t name = 0;   // 2 bits
};

// Values as stored (the indexes 1-based, 0 none).
struct F2Location_t {
  uint8_t name = 0;
  uint32_t link = 0;
  uint32_t zip = 0, city = 0;
};

struct Net_t {
  uint16_t headerLength = 100;  // at least 100 for every table; shorter headers stop early
  uint32_t netFlags = 0;        // at 55
  uint8_t adrFormat = 0;        // 0 none, else written as byte 53 = 1, byte 54 = adrFormat - 5
  uint8_t f1Shift = 0;
  std::vector<F1Link_t> f1;
  uint8_t f2Shift = 0;
  std::vector<F2Link_t> f2;  // non-empty makes the sub-file F2
  uint16_t f1LocationRecordSize = 3;
  std::vector<F1Location_t> f1Locations;
  // The F2 table's widths follow from the F2 section and the tile's postal-code and city
  // counts (bit lengths; 0 leaves the field out).
  uint32_t zipCount = 0, cityCount = 0;
  std::vector<F2Location_t> f2Locations;
  // The node-block index: one sorted key a routing-graph block.
  std::vector<uint32_t> blockKeys;
  uint8_t blockKeyBytes = 3;
  uint16_t blockRecordSize = 4;
  // Where the sub-file starts in the file that holds it (section offsets count from there).
  uint32_t base = 0;
};

struct NetFile_t {
  Bytes bytes;
  std::vector<uint32_t> f1Offsets, f2Offsets;  // the links' offsets, in order
  uint32_t f1RecordPos0 = 0;                   // sub-file position of the first F1 record
};

// The link-offset width of the F2 location table: 1 + floor(log2(units)), 1 below 2 units.
uint32_t F2LinkBits(uint32_t sectionLength, uint8_t shift);
uint32_t BitLength(uint32_t n);
NetFile_t BuildNetFile(Net_t const& net);

}  // namespace tlx::mapbuild::net

namespace tlx::mapbuild::net {
// Small network sub-files for seeds and benchmarks: F1 links with prefix bytes and address
// data, and F2 links with every optional block, a location table and a node-block index.
std::vector<Net_t> SampleNets();
}  // namespace tlx::mapbuild::net
