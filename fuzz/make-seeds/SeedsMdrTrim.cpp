// Seeds of the first-layout trim target: the test builder's trim schema with record-number
// blocks (map-id records of 8 and 12 bytes), one with word delimiters, an address-format
// table and a country zone, and a family of 40 maps, whole and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_SearchIndex.h"

namespace tlx::fuzz {

Seeds_t MdrTrimV1Seeds() {
  Seeds_t seeds;
  mapbuild::mdr::Product_t carried = mapbuild::mdr::TrimSchema(4, 2);
  carried.delims = " -";
  carried.addressFormats = 1;
  carried.zoneFlags = 0x3;
  carried.zones = {{1, 1}};
  std::vector<mapbuild::mdr::Bytes> const files = {
      mapbuild::mdr::BuildWithRecordNumbers(mapbuild::mdr::TrimSchema(4, 2), 8),
      mapbuild::mdr::BuildWithRecordNumbers(mapbuild::mdr::TrimSchema(4, 2), 12),
      mapbuild::mdr::BuildWithRecordNumbers(mapbuild::mdr::TrimSchema(40, 5), 8),
      mapbuild::mdr::BuildWithRecordNumbers(carried, 12)};
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string const name = "trim" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(files[i].begin(), files[i].end()));
    seeds.emplace_back(name + "-cut", SeedBytes_t(files[i].begin(), files[i].end() - 40));
  }
  return seeds;
}

}  // namespace tlx::fuzz
