// Test helpers of the address data tests: bit fields packed by hand from the layouts, and a
// network sub-file of a bare header with the bytes after it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "MDB_Lines.h"
#include "TLX_AddressData.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"

namespace unt_address_bits {

using Bytes = std::vector<uint8_t>;

// Fields {value, bits} in stream order, least significant bit first (or most significant
// first: each field's top bit first, bytes filled from bit 7).
inline Bytes Pack(std::vector<std::pair<uint32_t, uint32_t>> const& fields, bool msb = false) {
  Bytes out;
  uint32_t at = 0;
  for (auto const& [v, n] : fields) {
    for (uint32_t i = 0; i < n; ++i, ++at) {
      if (at % 8 == 0) out.push_back(0);
      uint32_t const bit = msb ? (v >> (n - 1 - i)) & 1 : (v >> i) & 1;
      if (bit) out.back() = static_cast<uint8_t>(out.back() | (msb ? 0x80u >> (at % 8) : 1u << (at % 8)));
    }
  }
  return out;
}

// A 100-byte network header (no tables), the payload at offset 100, then 8 zero bytes.
inline Bytes NetWith(Bytes const& payload) {
  Bytes h(100 + payload.size() + 8, 0);
  h[0] = 100;
  std::memcpy(h.data() + 2, "TALVEX NET", 10);
  h[12] = 1;
  std::copy(payload.begin(), payload.end(), h.begin() + 100);
  return h;
}

// Opens a built tile of the levels (with Huffman table records and label data) whose network sub-file is
// the bytes, with a house-number bit count of 20: the engine's status.
inline unsigned OpenWithNet(tlx::mapbuild::TileFolder_t& folder, Bytes const& net,
                            std::vector<tlx::mapbuild::Level_t> const& levels, Bytes const& tables = {},
                            Bytes const& labels = {}) {
  tlx::mapbuild::Tile_t t = tlx::mapbuild::FullTile("ROADS", levels);
  t.huffmanTables = tables;
  if (!labels.empty()) t.labelData = labels;
  tlx::mapbuild::Built_t built = tlx::mapbuild::Build(t);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, net);
  unsigned const s = folder.Open(built);
  folder.Area().net.rd_ref_width = 20;
  return s;
}

// The points of line index (0-based) of the tile's first subdivision, as a link's line.
inline std::vector<scposn_type> LinePoints(MDB_work_area_tag_type& area, uint32_t index) {
  MDB_uline_type line;
  MDB_init_line(&line, 0x10000 | (index + 1));
  if (MDB_get_line(&area, &line, 0x7FFF, nullptr) != MDB_OK) return {};
  return line.ual.pnts;
}

// A network sub-file of count links with the same plain address data: two segments with
// cities 3|3 and 4|5, postal codes 10|10 and 11|12, and a flagged extra city list (kind 1)
// whose second segment names city 7 with tag 1.
inline tlx::mapbuild::net::NetFile_t TwoSegmentAddressNet(std::size_t count) {
  using V = std::vector<tlx::mapbuild::adr::SideValues_t>;
  tlx::mapbuild::adr::PlainHeader_t p;
  p.segments = 2;
  p.cityCount = 20, p.zipCount = 20;
  p.cities = V{{3, 3}, {4, 5}};
  p.zips = V{{10, 10}, {11, 12}};
  p.extraByte = true;
  tlx::mapbuild::adr::CityList_t flagged;
  flagged.kind = 1, flagged.flagged = true;
  flagged.segments = V{{-1, -1}, {7 << 2 | 1, -1}};
  p.cityLists = {flagged};
  tlx::mapbuild::net::Net_t model;
  model.adrFormat = 20;
  tlx::mapbuild::net::F1Link_t l;
  l.hasAdr = l.wideAdr = true;
  l.tail = tlx::mapbuild::adr::EncodePlainHeader(p);
  model.f1.assign(count, l);
  return tlx::mapbuild::net::BuildNetFile(model);
}

}  // namespace unt_address_bits
