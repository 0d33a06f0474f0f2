// The FIT folder's index file ("fitmeta.kfm") from outside: a refused file leaves the index
// empty; an accepted one holds only plain paths below the folder and spans within signed
// 32-bit seconds, writes back without error, and its bytes read again to the same index.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KAV_FitFilesManager.h"
#include "TLX_FuzzSupport.h"

namespace kav_fit_index_fuzz {

bool PlainRelative(std::wstring const& key) {
  if (key.empty() || key.front() == L'/') return false;
  std::size_t start = 0;
  while (true) {
    std::size_t const slash = key.find(L'/', start);
    std::wstring const part = key.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
    if (part.empty() || part == L"." || part == L"..") return false;
    if (slash == std::wstring::npos) return true;
    start = slash + 1;
  }
}

bool SameIndex(kav::FitFilesIndex_t const& a, kav::FitFilesIndex_t const& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !(ia->second.Start() == ib->second.Start()) ||
        !(ia->second.End() == ib->second.End())) {
      return false;
    }
  }
  return true;
}

}  // namespace kav_fit_index_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace here = kav_fit_index_fuzz;
  kav::FitFilesIndex_t index;
  index.emplace(L"left.fit", kav::FitFileMetadata_t(glo::Time_t(1L), glo::Time_t(2L)));
  if (!kav::ReadFitMetadataFileBytes(std::vector<uint8_t>(data, data + size), index)) {
    tlx::fuzz::Check(index.empty(), "a refused file leaves no entries");
    return 0;
  }
  for (auto const& [key, metadata] : index) {
    tlx::fuzz::Check(here::PlainRelative(key), "keys lie below the folder");
    tlx::fuzz::Check(metadata.Start().Seconds() >= 0 && metadata.Start().Seconds() <= INT32_MAX &&
                         metadata.End().Seconds() >= 0 && metadata.End().Seconds() <= INT32_MAX,
                     "spans fit 32-bit seconds");
  }
  std::vector<uint8_t> const written = kav::FitMetadataFileBytes(index);
  kav::FitFilesIndex_t again;
  tlx::fuzz::Check(kav::ReadFitMetadataFileBytes(written, again), "a written index reads again");
  tlx::fuzz::Check(here::SameIndex(index, again), "a written index reads back the same");
  return 0;
}
