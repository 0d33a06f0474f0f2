// Seeds of the map index target: index files written by the map index itself (empty, one
// entry, ids held twice by two products, the product id that older files carry), and from
// the test map builder's table one whose header claims 2^31 records, one with 20-byte
// records announced, and one cut inside its last record.
#include <fstream>
#include <iterator>

#include "BASE_Utf.h"
#include "FUZZ_Seeds.h"
#include "MPL_MapIndex.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapIndexFile.h"

namespace tlx::fuzz {

namespace seeds_mpl_map_index {

SeedBytes_t Written(mpl::MapIndex_t const& index) {
  std::string const path = (Scratch_t::Get() / "seed.MDX").string();
  index.WriteMdxFile(base::string::FromUtf8(path));
  std::ifstream in(path, std::ios::binary);
  return SeedBytes_t(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace seeds_mpl_map_index

Seeds_t MplMapIndexSeeds() {
  using seeds_mpl_map_index::Written;
  using tlx::mapbuild::BuildMapIndexFile;
  using tlx::mapbuild::MapIndexFile_t;
  Seeds_t seeds;
  mpl::MapIndex_t index;
  seeds.emplace_back("empty", Written(index));
  index.insert({1, {0x00510001, 11}});
  seeds.emplace_back("one", Written(index));
  index.insert({7, {0x00510002, 70}});
  index.insert({7, {0x00510001, 71}});
  index.insert({9, {0x002C0000, 90}});
  index.insert({4, {0x00510001, 0xFFFFFFFF}});
  seeds.emplace_back("several", Written(index));
  MapIndexFile_t file;
  file.records = {{1, 0x00510001, 1}, {2, 0x00510001, 2}, {3, 0x00510002, 3}};
  file.recordCount = int64_t(1) << 31;
  seeds.emplace_back("count-claimed", BuildMapIndexFile(file));
  file.recordCount = -1;
  file.recordSize = 20;
  seeds.emplace_back("record-size-20", BuildMapIndexFile(file));
  file.recordSize = 12;
  file.trailingBytes = 7;
  seeds.emplace_back("cut", BuildMapIndexFile(file));
  return seeds;
}

}  // namespace tlx::fuzz
