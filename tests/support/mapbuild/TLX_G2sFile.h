// The test map builder's writer of speed-segment index files ("TALVEX G2S"): the header, the
// node-block and map perfect-hash tables with their index records, node blocks (header,
// adjacency hash table, adjacency records, bit-packed SSID lists), map regions (region
// table, road-feature headers, line records and lists), the map-info records and the part
// numbers. The perfect-hash tables come from a small generator: one key gives the one-key
// form, more keys the lookup forms without or with a scramble table, their tab values found
// by search. The key hash is the caller's (the engine's), so the tables round-trip with
// whatever hash the reader uses. Test support only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TLX_RoadGraph.h"

namespace tlx::mapbuild::g2s {

using Bytes = std::vector<uint8_t>;
using Hash_t = uint32_t (*)(void const* key, uint32_t length, uint32_t init_value);

// A hash header with its tables behind it (offsets relative to the header) and the index
// each key was given.
struct Mph_t {
  Bytes bytes;
  std::vector<uint32_t> index;
  uint32_t initValue = 0, aLen = 0, bLen = 0;
};
// Kind 1 for exactly one key; kinds 3 and 4 (0: 3) with an a range of aLen (0: half the
// smallest power of two that holds the keys) and bLen tab entries (0: four times that), salts
// tried from `seed` until the search places every key. Throws when no salt of 4096 does.
Mph_t BuildMph(std::vector<Bytes> const& keys, uint8_t kind, Hash_t hash, uint32_t seed = 1, uint32_t aLen = 0,
               uint32_t bLen = 0);

// One SSID list item: stored field values (the fraction in the fraction width; the split
// fraction in its width; the extra field in the extra width).
struct Item_t {
  uint64_t ssid = 0;  // the full id; the block's or region's base is taken off when written
  bool direction = false;
  uint32_t fraction = 0;
  uint32_t extra = 0;
  uint32_t splitIndex = 0;
};

struct Adjacency_t {
  uint32_t linkId = 0, holderNode = 0, otherNode = 0;
  std::vector<Item_t> items;    // the first list
  std::vector<Item_t> reverse;  // the list for travel the other way; empty: none (follow bit 0)
};

struct Block_t {
  uint32_t mapId = 0, blockId = 0;
  uint8_t ssidWidth = 37, fractionWidth = 10, extraWidth = 0, extraValueBits = 0;
  uint32_t extraBase = 0;
  uint64_t ssidBase = 0;
  uint8_t kind = 0;  // of the adjacency table; 0: 1 for one adjacency, else 3
  uint16_t headerSize = 28;
  std::vector<Adjacency_t> adjacencies;
};

struct Line_t {
  std::vector<Item_t> items, reverse;  // reverse empty: follow bit 0
  uint32_t trailing = 0, reverseTrailing = 0;
};

struct Region_t {
  uint16_t number = 1;
  uint32_t firstLine = 0;
  uint8_t ssidWidth = 33, splitIndexWidth = 9, splitFractionWidth = 12, extraWidth = 0, extraValueBits = 0;
  uint32_t extraBase = 0;
  uint64_t ssidBase = 0;
  std::vector<Line_t> lines;  // line index firstLine + i
};

struct Map_t {
  uint32_t mapId = 0;
  uint32_t firstRegion = 1;
  std::vector<Region_t> regions;  // region numbers from firstRegion on, in order
};

struct File_t {
  uint16_t headerLength = 109;
  std::string partNumber = "010-G2S-0001";
  uint16_t formatFlag = 1;
  uint16_t mphVersion = 1;
  uint32_t mapIdBase = 0;
  uint8_t blockKind = 0, mapKind = 0;  // 0: 1 for one key, else 3
  uint32_t seed = 1;
  std::vector<Block_t> blocks;
  std::vector<Map_t> maps;
  std::vector<uint32_t> mapInfo;  // the maps covered
  std::vector<std::string> parts;
  uint16_t partRecordSize = 12;
  // A node block whose index record carries this map id instead of its own (0: none).
  uint32_t wrongMapIdBlock = 0;
};

Bytes Build(File_t const& file, Hash_t hash);

// The 17-byte adjacency key and the 8-byte node-block key.
Bytes AdjacencyKey(uint32_t mapId, uint32_t linkId, uint32_t holderNode, uint32_t otherNode);
Bytes BlockKey(uint32_t mapId, uint32_t blockId);

// The adjacencies of a road graph as the index keeps them: every link once at its start
// node's block (forward) and once at its end node's (backward), each with a list of one to
// four SSIDs, reproducible from the seed.
std::vector<Block_t> BlocksOfGraph(road::Graph_t const& graph, road::Written_t const& written, uint32_t mapId,
                                   uint32_t seed);

// Small files for the fuzz seeds.
std::vector<Bytes> SampleFiles(Hash_t hash);

}  // namespace tlx::mapbuild::g2s
