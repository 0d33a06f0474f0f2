// A track's side file "TrackSegments/<GUID>": the bytes after the first are the file,
// the first byte is the number of positions of the track's display line (and the point
// count the track's record states). The file is read against the line of a track of
// that many points, as a track opened from a document loads its points.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "GDB_Track.h"
#include "GDB_TrackSegmentsFile.h"
#include "TLX_FuzzSupport.h"

namespace gdb_side_file {

// The display line of a track of n points (built once per n).
gdb::TrackLine_t const& LineOf(unsigned n) {
  static std::map<unsigned, gdb::TrackLine_t> lines;
  auto found = lines.find(n);
  if (found != lines.end()) return found->second;
  gdb::Track_t track;
  for (unsigned i = 0; i < n; ++i) {
    gdb::Trackpoint_t p;
    p.Position = geo::Position_t(500000000 + static_cast<int32_t>(i) * 2000,
                                            100000000 + static_cast<int32_t>(i) * 1000);
    track.push_back(p);
  }
  return lines.emplace(n, track.TrackLine()).first->second;
}

}  // namespace gdb_side_file

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Split_t input(data, size);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string path = (scratch / "side").string();
  tlx::fuzz::WriteFile(path, input.data, input.size);
  try {
    gdb::StorageSegments_t segments;
    const gdb::TrackLine_t& line = gdb_side_file::LineOf(input.options);
    gdb::ReadSegmentsFile(base::string::FromUtf8(path), line, input.options, segments);
    (void)gdb::VisiblePointCount(segments);
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}
