// Writes the label sub-file's exit records and the entry points of points of interest, the
// inverse of the engine's exit and entry-point readers: exit service records (5 bytes, or 4
// with the exit table's flags bit 1), road exit lists (6 bytes) and entry-point groups with
// their extra streams.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tlx::mapbuild::exits {

using Bytes = std::vector<uint8_t>;

struct Service_t {
  uint32_t reference = 0;  // 22 bits
  uint8_t facilityKind = 0;  // 5 bits
  uint8_t serviceKind = 0;   // 3 bits
  uint8_t extra = 0;         // 5-byte records only
};

// The services of each exit, one after the other; the last of each exit is marked.
Bytes EncodeServices(std::vector<std::vector<Service_t>> const& exits, bool fourBytes);

struct Highway_t {
  uint32_t label = 0;      // 22 bits
  uint32_t firstExit = 1;  // 22 bits, from 1
};
Bytes EncodeHighways(std::vector<Highway_t> const& roads);

struct Continuation_t {
  uint32_t link = 0;  // 22 bits
  uint8_t value2 = 0;
  uint8_t value6 = 0;
};

struct EntryPoint_t {
  // Semicircles; the bits below the stored 24 (or 24 + extra) are dropped.
  int32_t lat = 0, lon = 0;
  bool latFlag = false;  // stored inverted in bit 23 of the latitude
  // 9-byte entries: the link (value 3 of the 2-bit field: none).
  uint32_t link = 0;
  uint8_t linkValue2 = 0;
  // The extra stream.
  uint8_t value6 = 0;
  std::optional<int16_t> value16;
  bool block = false;
  std::optional<uint8_t> value8;
  std::optional<uint32_t> value32;
  uint8_t blockPadding = 0;
  std::vector<Continuation_t> continuations;  // 9-byte entries with a link only
};

struct Group_t {
  bool linked = false;  // 9-byte entries
  bool extraStream = false;
  std::vector<EntryPoint_t> entries;  // at most 15
};

struct EntryPoints_t {
  Bytes bytes;             // from the byte that holds the first bit
  uint8_t firstFlags = 0;  // the first group's flags byte, kept in the point information
};

// The groups from bit offset bit (0 to 7) of the first byte; extraBits coordinate bits below
// the stored 24 (the tile's extended-type offset flags bits 11-13).
EntryPoints_t EncodeEntryPoints(std::vector<Group_t> const& groups, uint32_t bit, uint32_t extraBits);

}  // namespace tlx::mapbuild::exits

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild::exits {
// Tiles whose label sub-file holds exit records (tables 8 to 10) and entry-point groups (the
// data of table 26, the first group's flags byte in that table's flags), for seeds.
std::vector<tlx::mapbuild::Tile_t> SampleTiles();
}  // namespace tlx::mapbuild::exits
