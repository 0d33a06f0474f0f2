// The Japanese address tables of a search index: the level directory (a wide table whose
// records name each level's bit records and field widths) with the levels' records after it,
// and the address-to-POI table of POI lists, added to a product's index file. Test support
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "TLX_SearchIndex.h"

namespace tlx::mapbuild::mdr {

struct JapanAddress_t {
  uint32_t map = 1;
  uint32_t sortLabel = 0xFFFFFFFF, nameLabel = 0xFFFFFFFF;  // all ones: none
  uint32_t parent = 0, link = 0, type = 0;
  uint32_t x = 0, y = 0;
  uint8_t ha1 = 0, ha2 = 0;
  int32_t poiList = -1;  // index into JapanIndex_t::poiLists, -1 none
};

struct JapanLevel_t {
  unsigned mapBits = 3, lblBits = 24, coordBits = 0, parentBits = 8, typeBits = 8, linkBits = 8;
  unsigned ha1Bits = 8, ha2Bits = 8, poiBits = 16;
  bool name = true, sort = false;
  unsigned padBits = 0;  // unused bits at the end of every record
  std::vector<JapanAddress_t> records;
};

struct JapanIndex_t {
  uint32_t comparison = 0;  // 0 collation, 1 natural order
  unsigned countBits = 4, idBits = 20;
  std::vector<JapanLevel_t> levels;
  std::vector<std::vector<uint32_t>> poiLists;  // point ids (before unpacking), 1 to 16 each
  uint16_t sortId = 0, sortVersion = 0;         // the index's sort table, for the natural order
};

// The index file of the product with the Japanese address tables.
Bytes BuildJapanese(Product_t const& product, JapanIndex_t const& japan);

}  // namespace tlx::mapbuild::mdr
