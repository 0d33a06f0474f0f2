// Writes the routing attributes of first-format road links as the engine's link readers
// read them: the node pointer behind a link's line references in the network sub-file, and
// the link node records of the routing graph file (classes, the node bits of the link's
// shape points, the guidance byte with its blocks and the guidance data), appended to a
// written ".NOD" sub-file as its first-format link data. Also the guidance data of the
// three kinds, for either network format. Test support only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild::linkattr {

using Bytes = std::vector<uint8_t>;

struct NodeRecord_t {
  uint8_t speedCls = 0;  // 3 bits
  uint8_t roadCls = 0;   // 3 bits
  // The node list: the first node id, the point count and the points that are nodes.
  bool nodeList = false;
  uint32_t firstNode = 0;  // 24 bits
  uint16_t points = 0;
  std::vector<uint16_t> nodePoints;
  // The guidance byte (written when any of these is set): its kind (0 to 3), the two blocks
  // it announces (variable-size length, then the bytes) and the guidance data after them.
  uint8_t guidanceKind = 0;
  std::optional<Bytes> signBlock, secondBlock;
  Bytes guidance;
};

Bytes EncodeNodeRecord(NodeRecord_t const& rec);

// The node pointer: the byte N (offset width code 1 to 3 for 2 to 4 bytes, the usage kind
// in bits 2-4) and the offset into the first-format link data.
Bytes EncodeNodePointer(uint32_t offset, uint8_t widthCode, uint8_t usage = 0);

// Appends the records to the sub-file as its first-format link data and sets the header's
// offset (37, counted from the start of the file that holds the sub-file: base) and length
// (41). Returns each record's offset within the data.
std::vector<uint32_t> AppendLinkData(Bytes* nod, std::vector<Bytes> const& records, uint32_t base = 0);

// Guidance data. Kind 1: one byte (segment key 0-15 in the low nibble; attribute bits 0, 3,
// 4, 5 in bits 4-7). Kind 2: the key byte and the attribute byte.
Bytes GuidanceKind1(uint8_t key, uint8_t attrs);
Bytes GuidanceKind2(uint8_t key, uint8_t attrs);
// Kind 3: a table of (key, attributes) entries with keys ascending, keyBits (3 to 10) wide;
// the attribute bits present are those of the mask (header bits 6-13), stored in order; the
// entry size is the smallest of 1 to 3 bytes, or sizeByte writes 4 and a size byte;
// countField writes the entry count (1 or 2 bytes) instead of deriving it from the length.
struct Kind3Entry_t {
  uint16_t key = 0;
  uint8_t attrs = 0;
};
Bytes GuidanceKind3(std::vector<Kind3Entry_t> const& entries, uint8_t keyBits, uint8_t mask, bool countField = false,
                    bool sizeByte = false);

// The tile built with a two-node first-format routing graph, the network sub-file net in
// place of its own and the link data appended to the routing graph.
Built_t BuildF1Tile(Tile_t tile, Bytes const& net, Bytes const& linkData);
// Appends link data to a built tile's routing graph (after any it has, which the header
// then no longer names).
void PutLinkData(Built_t* built, Bytes const& linkData);

// A one-level tile of first-format links for seeds: each link has one line (node marks on
// some of its points) and a node pointer to one of the offsets of the link data, which
// WithLinkData supplies.
struct SampleTile_t {
  Built_t built;  // with empty link data
  std::vector<uint32_t> links;    // link offsets
  std::vector<uint32_t> offsets;  // where each link's node pointer points in the link data
};
SampleTile_t SampleF1Tile();
// Link data with a record at each of the sample tile's offsets: node lists of several
// lengths, guidance of the three kinds with and without blocks, a record without a list.
Bytes SampleF1LinkData();
// The sample tile with these bytes as its routing graph's first-format link data.
Built_t WithLinkData(SampleTile_t const& tile, Bytes const& data);

}  // namespace tlx::mapbuild::linkattr
