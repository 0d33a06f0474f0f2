// The GPS log of a camera movie, a GPX file, read into a track.
#pragma once

#include <memory>
#include <string>

namespace gdb {
class Track_t;
}
namespace thr {
class CancelRequested_t;
}

namespace kav {

// A copy of the first track of the GPX file; null when the file holds no track, when the
// cancel test answers yes after reading, or on any error (every error is caught).
std::unique_ptr<gdb::Track_t> ReadGpxTrack(const std::wstring& path, const thr::CancelRequested_t& cancel);

}  // namespace kav
