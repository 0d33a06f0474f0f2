// The search-index files of a map image: per selected family the search index trimmed to
// the selected maps (".MDR"), the family's sort file copied unchanged (".SRT") and the
// companion city index built from the trimmed index (".MD2"), written into
// "GdxIndexBuilder/" (or "GdxIndexBuilder2/") of the user's private temporary folder and
// deleted when the builder goes. The construction does all the work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MIC_TempFiles.h"

namespace gdb {
class Database_t;
}
namespace tdb {
class Family_t;
}
namespace thr {
class CancelRequested_t;
class Progress_t;
}  // namespace thr

namespace mic {

class IndexBuilder_t {
 public:
  IndexBuilder_t(thr::Progress_t& progress, thr::CancelRequested_t const& cancel, gdb::Database_t const& selection);
  IndexBuilder_t(IndexBuilder_t const&) = delete;
  IndexBuilder_t& operator=(IndexBuilder_t const&) = delete;

  // The progress of the trimmer and of the companion builder (0 to 100, the companion
  // reported above 100): passes a changed value on, then throws glo::Terminate_t on a
  // cancel request. data points to the builder's (progress, cancel) pair.
  static bool TrimProgressCallback(uint8_t percent, void* data);

  // The files made, per family ".MDR", ".SRT" and ".MD2" as far as each was made.
  std::vector<std::wstring> const& Files() const { return mFiles.files; }

 private:
  void Build(thr::Progress_t& progress, thr::CancelRequested_t const& cancel, gdb::Database_t const& selection);

  OwnedFiles_t mFiles;
};

// Appends the estimated size of the family's search index trimmed to the map numbers,
// when the family has a search index.
void AppendSearchIndexEstimate(tdb::Family_t const& family, std::vector<uint32_t> const& numbers,
                               std::vector<uint64_t>& sizes);

}  // namespace mic
