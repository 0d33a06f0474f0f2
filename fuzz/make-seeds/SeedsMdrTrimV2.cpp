// Seeds of the second-layout trimmer target: the index writer's sample files with record-
// number blocks, in the state form and in the country form, and the trim schema in the
// second layout's source form (both forms), whole and cut.
#include <string>

#include "FUZZ_Seeds.h"
#include "TLX_SearchIndex.h"

namespace tlx::fuzz {

Seeds_t MdrTrimV2Seeds() {
  Seeds_t seeds;
  mapbuild::mdr::Product_t const p = mapbuild::mdr::SampleProduct();
  std::vector<mapbuild::mdr::Bytes> files;
  for (bool noStates : {false, true}) {
    mapbuild::mdr::Bytes b = mapbuild::mdr::BuildWithRecordNumbers(p);
    b[39] |= 0x2;
    if (noStates) b[311] |= 0x08;  // state location flags 0x800: the country form
    else b[325] |= 0x08;           // country location flags 0x800: the state form
    files.push_back(std::move(b));
  }
  for (bool countries : {false, true})
    files.push_back(mapbuild::mdr::BuildSecondLayout(mapbuild::mdr::SecondLayoutSchema(4, 2, countries)));
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string const name = "v2-" + std::to_string(i);
    seeds.emplace_back(name, SeedBytes_t(files[i].begin(), files[i].end()));
    seeds.emplace_back(name + "-cut", SeedBytes_t(files[i].begin(), files[i].end() - 32));
  }
  return seeds;
}

}  // namespace tlx::fuzz
