/*
 * Lends route searches one process-wide byte buffer, repeating a search with a larger one when its
 * code calls for that, and rounds polylines to coarser track positions. Since the searches share
 * the buffer, a pointer into it holds only until a later request has to enlarge it.
 */
#include "ART_CalcBuffer.h"

#include <limits>

#include "BASE_Exception.h"
#include "GEO_Polyline.h"
#include "MPL_Exception.h"

namespace art {

namespace art_calc_buffer {

constexpr uint64_t kMiB = 1048576;
constexpr uint64_t kGrowStep = 2 * kMiB;
constexpr unsigned kMaxFactor = 8;
constexpr uint64_t kFixedSize = 64 * kMiB;

std::vector<uint8_t>& Buffer() {
  static std::vector<uint8_t> buffer;
  return buffer;
}

[[noreturn]] void ThrowEngine(uint32_t code) {
  BASE_THROW(mpl::MdbException_t, static_cast<int>(code), L"Route calculation failed\n");
}

}  // namespace art_calc_buffer

namespace art_calc_buffer {

// One search with a buffer of `requested` bytes; granted 0 (and no search) when none can
// be had.
uint32_t Attempt(uint64_t requested, BufferedSearch_t const& search, uint64_t& granted, uint8_t*& data) {
  data = CalcBuffer(requested, granted);
  if (granted == 0) return 0;
  if (granted > std::numeric_limits<uint32_t>::max())
    BASE_THROW(base::except::OutOfRange_t, L"Route calculation buffer beyond 32 bits\n");
  return search(data, static_cast<uint32_t>(granted));
}

}  // namespace art_calc_buffer

// Halves the size until an allocation succeeds: a request for 64 MiB may end at 32, 16, 8, 4 or 2,
// but 1 is not tried. The old block is freed first, so its contents are lost and the two need not
// fit side by side. A buffer that is already large enough is reused, and granted is then the
// requested size, not the buffer's.
uint8_t* CalcBuffer(uint64_t requested, uint64_t& granted) {
  std::vector<uint8_t>& buffer = art_calc_buffer::Buffer();
  granted = requested;
  if (buffer.size() >= requested) return buffer.data();
  while (granted > art_calc_buffer::kMiB) {
    try {
      buffer.clear();
      buffer.shrink_to_fit();
      buffer.resize(granted);
      return buffer.data();
    } catch (...) {
      granted /= 2;
    }
  }
  granted = 0;
  return nullptr;
}

bool SearchWithBuffer(bool growing, BufferedSearch_t const& search, uint8_t*& buffer) {
  namespace cb = art_calc_buffer;
  buffer = nullptr;
  if (!growing) {
    uint64_t granted = 0;
    uint8_t* data = nullptr;
    uint32_t const code = cb::Attempt(cb::kFixedSize, search, granted, data);
    if (granted == 0) return false;
    switch (code) {
      case 0: buffer = data; return true;
      case 2: case 3: case 5: case 6: case 7: case 8: return false;
      default: cb::ThrowEngine(code);
    }
  }
  for (unsigned factor = 1;;) {
    uint64_t const requested = factor * cb::kGrowStep;
    uint64_t granted = 0;
    uint8_t* data = nullptr;
    uint32_t const code = cb::Attempt(requested, search, granted, data);
    if (granted == 0) return false;
    switch (code) {
      case 0: buffer = data; return true;
      case 3: case 5: case 6: case 7: return false;
      case 2: case 8:
        factor *= 2;
        // The factors 1, 2, 4 and 8 give attempts with 2, 4, 8 and 16 MiB. A grant below the
        // request means that memory has run short, so asking for more is pointless.
        if (factor > cb::kMaxFactor || granted < requested) return false;
        break;
      default: cb::ThrowEngine(code);
    }
  }
}

std::vector<scposn_type> RoundedTrack(geo::Polyline_t const& polyline) {
  std::vector<scposn_type> track(polyline.size());
  for (std::size_t i = 0; i < polyline.size(); ++i) {
    track[i].cvt(polyline[i]);
    // Clearing the low six bits rounds down to a multiple of 64, below zero too: 100 becomes 64
    // and -1 becomes -64.
    track[i].lat = static_cast<int32_t>(static_cast<uint32_t>(track[i].lat) & ~uint32_t{63});
    track[i].lon = static_cast<int32_t>(static_cast<uint32_t>(track[i].lon) & ~uint32_t{63});
  }
  return track;
}

}  // namespace art
