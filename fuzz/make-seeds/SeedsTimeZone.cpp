// Seeds of the time-zone table target (the map builder's sample zone records, with both
// reference widths) and of the box, point-list and area stream target (forms written by
// the writers themselves).
#include <string>

#include "BIN_StringStream.h"
#include "FUZZ_Seeds.h"
#include "MPL_SpatialIndex.h"
#include "TLX_ZoneRecords.h"

namespace tlx::fuzz {

// Each seed is two leading bytes, the flags and an offset, followed by zone record bytes. The
// first loop puts the whole table behind them, the second a single record.
Seeds_t TzZoneTableSeeds() {
  Seeds_t seeds;
  mapbuild::ZoneTable_t const table = mapbuild::BuildZoneTable(mapbuild::SampleZoneRecords());
  // Flags 0 and 2 give the names width1 and width2, as flags / 2 + 1.
  for (uint8_t flags : {0, 2}) {
    // Only the low eight bits of the second offset are kept, so an offset of 300 would be stored
    // as 44. The table must hold at least two records.
    SeedBytes_t bytes = {flags, static_cast<uint8_t>(table.offsets[1])};
    bytes.insert(bytes.end(), table.bytes.begin(), table.bytes.end());
    seeds.emplace_back("samples-width" + std::to_string(flags / 2 + 1), bytes);
  }
  for (std::size_t i = 0; i < table.offsets.size(); ++i) {
    // Offsets and sample records are matched by index, so the table needs one offset for each
    // record in the same order.
    mapbuild::Bytes const one = mapbuild::ZoneRecordBytes(mapbuild::SampleZoneRecords()[i]);
    SeedBytes_t bytes = {0, 0};
    bytes.insert(bytes.end(), one.begin(), one.end());
    seeds.emplace_back("record" + std::to_string(i), bytes);
  }
  return seeds;
}

// The first byte tells the two forms apart: 0 before a box with point lists, 1 before a box with
// areas.
Seeds_t MplAreaStreamSeeds() {
  Seeds_t seeds;
  bin::stringstream lists;
  lists << MDB_bbox_type{0x10000, 0x20000, -0x10000, -0x20000};
  lists << std::vector<scposn_type>{{1, 2}, {3, 4}, {-5, 0x7FFFFFFF}};
  lists << std::vector<scposn_type>{};
  SeedBytes_t bytes = {0};
  bytes.insert(bytes.end(), lists.Buffer().begin(), lists.Buffer().end());
  seeds.emplace_back("box-and-lists", bytes);
  // Dropping the last nine bytes cuts into the end of the written lists.
  seeds.emplace_back("lists-cut", SeedBytes_t(bytes.begin(), bytes.end() - 9));
  bin::stringstream areas;
  areas << MDB_bbox_type{0x10000, 0x20000, -0x10000, -0x20000};
  mdb_ual_type_tag area;
  area.type = 0x8D, area.subtype = 1, area.lctn = 0x18001, area.lbl = 0;
  area.bbox = {0x100, 0x100, -0x100, -0x100};
  area.pnts = {{-0x100, -0x100}, {-0x100, 0x100}, {0x100, 0x100}};
  areas << area;
  // The second area keeps the type, label and box of the first and differs only in having no
  // points.
  area.pnts.clear();
  areas << area;
  bytes = {1};
  bytes.insert(bytes.end(), areas.Buffer().begin(), areas.Buffer().end());
  seeds.emplace_back("box-and-areas", bytes);
  return seeds;
}

}  // namespace tlx::fuzz
