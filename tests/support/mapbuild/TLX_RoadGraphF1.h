// A first-format routing graph (".NOD") with byte-packed adjacency lists, packed by hand
// from the format's rules: one block of three nodes, the first with a list of four entries
// that between them use every length coding, both heading modes' nibble sharing, a
// continuation and an external neighbour. For the node-access tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace tlx::mapbuild::road {

struct F1Graph_t {
  // Switches for variants: no entry marked last (the list runs into the following bytes),
  // one heading byte per entry instead of nibbles, and the graph's extra field per entry
  // (0 to 3).
  bool neverLast = false;
  bool byteHeadings = false;
  uint8_t extraField = 0;
  // The ids of the three link records (empty: the sample's own), so that a test can give the
  // links the positions of its network file's links.
  std::vector<uint32_t> ownLinkIds;
  // Rush-hour categories of the three link records (first in bits 0-2, second in bits 3-5;
  // empty: none). When given, the graph announces rush-hour data (flags bit 14) and its link
  // records grow by that byte, placed one past the fifth (flags bit 2).
  std::vector<uint8_t> rushHour;
  // Filled by SampleF1Graph from the layout.
  std::vector<uint32_t> nodeIds;  // three nodes
  std::vector<uint32_t> linkIds;  // by link index
  uint32_t externalId = 0;
  uint32_t listEnd = 0;  // file offset after the first node's list
  uint8_t nodeFlags0 = 0;
};

F1Graph_t SampleF1Graph();
// The sub-file, 127-byte header and 38-byte extended header first; fills the layout fields.
std::vector<uint8_t> BuildF1Nod(F1Graph_t& g);

}  // namespace tlx::mapbuild::road
