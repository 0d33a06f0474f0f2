// Seeds of the FIT folder's index reader: index files as the index tests write them.
#include "FUZZ_Seeds.h"
#include "KAV_FitFilesManager.h"

namespace tlx::fuzz {

namespace seeds_kav_fit_index {

// Turns a list of keys, each with a pair of times, into an index and lets the library's own writer
// make the file bytes, so the seeds follow the real format; KavFitIndexSeeds only picks the
// entries, and damages one result afterwards.
SeedBytes_t IndexBytes(std::vector<std::pair<std::wstring, std::pair<long, long>>> const& entries) {
  kav::FitFilesIndex_t index;
  for (auto const& [key, span] : entries)
    index.emplace(key, kav::FitFileMetadata_t(glo::Time_t(span.first), glo::Time_t(span.second)));
  return kav::FitMetadataFileBytes(index);
}

}  // namespace seeds_kav_fit_index

Seeds_t KavFitIndexSeeds() {
  namespace here = seeds_kav_fit_index;
  Seeds_t seeds;
  seeds.emplace_back("empty.kfm", here::IndexBytes({}));
  seeds.emplace_back("two.kfm", here::IndexBytes({{L"a.fit", {1631065600, 1631066800}},
                                                  {L"sub/b.fit", {1631069200, 1631072800}}}));
  // Covers keys with a folder, an upper-case extension and no folder. The times include a span
  // from 0 to 2147483647, the largest signed 32-bit value, and one whose two times are equal.
  seeds.emplace_back("units.kfm", here::IndexBytes({{L"3900000001/2021-09-08-10-00-00.fit", {1631095200, 1631096400}},
                                                    {L"3900000002/ride.FIT", {0, 2147483647}},
                                                    {L"top.fit", {1631065600, 1631065600}}}));
  // Data version 2: refused.
  SeedBytes_t version2 = here::IndexBytes({{L"a.fit", {1, 2}}});
  // Only the byte at offset 11 changes, so the rest stays as the writer made it.
  version2[11] = 2;
  seeds.emplace_back("version2.kfm", version2);
  return seeds;
}

}  // namespace tlx::fuzz
