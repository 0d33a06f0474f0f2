// The feature data of a built tile as laid out for the TRE and RGN writers (test support).
#pragma once

#include <array>
#include <map>

#include "TLX_MapBuilder.h"

namespace tlx::mapbuild {

struct Layout_t {
  std::vector<std::size_t> order;           // subdivision indexes in numbering order
  std::map<uint8_t, uint16_t> levelCounts;  // by level number
  Bytes subdivisions;                       // the TRE subdivision table with its end field
  Bytes rgnData, extAreas, extLines, extPoints, refinement;
  Bytes extOffsets;
  uint16_t extOffsetRecordSize = 0;
  uint32_t extOffsetFlags = 0;
  std::vector<TypeRecord_t> areaList, lineList, extAreaList, extLineList, extPointList;
  Bytes areaListBytes, lineListBytes, extListBytes;  // ext: lines, areas, points
  uint16_t areaRecordSize = 0, lineRecordSize = 0, extRecordSize = 0;
  // The classic point list derived from the points (type, level, subtype).
  Bytes pointListBytes;
  uint16_t pointRecordSize = 0;
};

// Throws std::invalid_argument for a tile beyond the reader's limits (unless unchecked).
Layout_t LayOut(Tile_t const& tile);

}  // namespace tlx::mapbuild
