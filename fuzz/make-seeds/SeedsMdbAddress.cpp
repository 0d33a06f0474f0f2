// Seeds of the address targets: the builder's sample address networks of both formats and
// its sample address point tables, whole and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_AddressData.h"
#include "TLX_AddressStreets.h"

namespace tlx::fuzz {

// The numbered networks come first, then one street tile, of which only the network part is used.
// Each gives a whole seed and one without its last third.
Seeds_t MdbAddressDataSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::net::Net_t> const nets = mapbuild::adr::SampleAddressNets();
  for (std::size_t i = 0; i < nets.size(); ++i) {
    mapbuild::net::Bytes const bytes = mapbuild::net::BuildNetFile(nets[i]).bytes;
    seeds.emplace_back("adr" + std::to_string(i), SeedBytes_t(bytes.begin(), bytes.end()));
    // The division rounds down, so 100 bytes lose 33 and keep 67, and fewer than three bytes would
    // stay uncut.
    seeds.emplace_back("adr" + std::to_string(i) + "-cut", SeedBytes_t(bytes.begin(), bytes.end() - bytes.size() / 3));
  }
  mapbuild::Bytes const streets = mapbuild::adr::BuildStreetTile(mapbuild::adr::SampleStreetTile()).net;
  seeds.emplace_back("streets", SeedBytes_t(streets.begin(), streets.end()));
  seeds.emplace_back("streets-cut", SeedBytes_t(streets.begin(), streets.end() - streets.size() / 3));
  return seeds;
}

Seeds_t MdbAddrPointTableSeeds() {
  Seeds_t seeds;
  std::vector<mapbuild::adr::Apt_t> const tables = mapbuild::adr::SampleAddrPointTables();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    mapbuild::Bytes const bytes = mapbuild::adr::BuildAddrPointTable(tables[i]);
    seeds.emplace_back("apt" + std::to_string(i), SeedBytes_t(bytes.begin(), bytes.end()));
    // The cut takes a fixed five bytes off the end, whatever the table's size, so a built table
    // must have at least five bytes for the iterator to stay in range.
    seeds.emplace_back("apt" + std::to_string(i) + "-cut", SeedBytes_t(bytes.begin(), bytes.end() - 5));
  }
  return seeds;
}

}  // namespace tlx::fuzz
