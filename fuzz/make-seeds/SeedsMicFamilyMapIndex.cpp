// Seeds of the family map index target: index files from the test map builder's table
// naming the selected maps of the family the target installs (ids 1 to 3 of product 1, 5
// of product 2), once, several times, beside maps of other products, with the product id
// of another family, a header that claims more records than the file holds, and one cut
// inside its last record.
#include "FUZZ_Seeds.h"
#include "TLX_MapIndexFile.h"

namespace tlx::fuzz {

Seeds_t MicFamilyMapIndexSeeds() {
  using tlx::mapbuild::BuildMapIndexFile;
  using tlx::mapbuild::MapIndexFile_t;
  // The target's family ids start at 0x0101; seeds name a family of that range in the
  // records' product ids, which the fuzzer then varies.
  uint32_t const product = 0x01010000;
  Seeds_t seeds;
  MapIndexFile_t file;
  file.records = {{1001, product | 1, 1}, {1002, product | 1, 2}, {1003, product | 1, 3}, {1005, product | 2, 5}};
  seeds.emplace_back("selected", BuildMapIndexFile(file));
  file.records = {{7, product | 1, 1}, {8, product | 1, 1}, {9, product | 3, 1}, {10, 0x00510001, 2}};
  seeds.emplace_back("twice-and-others", BuildMapIndexFile(file));
  file.recordCount = 1000;
  seeds.emplace_back("count-claimed", BuildMapIndexFile(file));
  file.recordCount = -1;
  file.trailingBytes = 5;
  seeds.emplace_back("cut", BuildMapIndexFile(file));
  file.records.clear();
  file.trailingBytes = 0;
  seeds.emplace_back("empty", BuildMapIndexFile(file));
  return seeds;
}

}  // namespace tlx::fuzz
