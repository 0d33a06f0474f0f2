// Seeds of the clip record reader: the record files of the record tests, in both formats.
#include "FND_PropertyList.h"
#include "FUZZ_Seeds.h"
#include "PROJECT_SampleRecords.h"

namespace tlx::fuzz {

Seeds_t ClipRecordSeeds() {
  Seeds_t seeds;
  for (const auto& [name, dictionary] : project_samples::SampleRecords()) {
    const fnd::PlistValue_t value = fnd::PlistValue_t::Dictionary(dictionary);
    seeds.emplace_back(name + ".plist", BytesOf(fnd::SerializePropertyList(value, fnd::PlistFormat_t::kXml)));
    seeds.emplace_back(name + ".bplist", BytesOf(fnd::SerializePropertyList(value, fnd::PlistFormat_t::kBinary)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
