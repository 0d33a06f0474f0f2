// The calculation buffer that every route search of the process shares, and the search
// loop around one engine call: growing mode starts at 2 MiB and doubles while the engine
// reports that the buffer is too small, up to 16 MiB; fixed mode asks 64 MiB once. The
// engine's result codes become success, an empty result or mpl::MdbException_t.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "MDB_Coordinates.h"

namespace geo {
class Polyline_t;
}

namespace art {

// The shared buffer with at least `requested` bytes; `granted` is told `requested` when the
// buffer already holds that much (it keeps its larger size). When memory is short the
// request halves down to just above 1 MiB; below that nothing is granted (granted 0,
// null). The buffer only grows. Not locked: searches run one at a time on one thread.
uint8_t* CalcBuffer(uint64_t requested, uint64_t& granted);

// One engine search into a buffer of the given size; answers the engine's result code.
using BufferedSearch_t = std::function<uint32_t(uint8_t* buffer, uint32_t size)>;

// Runs `search` with the shared buffer. Growing mode (the configuration's search-level
// value is not 0) retries on codes 2 and 8 with twice the buffer until 16 MiB; fixed mode
// calls once with 64 MiB. True on code 0; false for no route (3, 5, 6, 7; in fixed mode
// also 2 and 8) and when no buffer can be had or grown; codes 1, 4 and above 8 throw
// mpl::MdbException_t with the code. `buffer` is the one the successful search wrote.
bool SearchWithBuffer(bool growing, BufferedSearch_t const& search, uint8_t*& buffer);

// The polyline in the engine's positions with the low six bits of both coordinates
// cleared (rounded down to multiples of 64 units), as the track-to-route search takes it.
std::vector<scposn_type> RoundedTrack(geo::Polyline_t const& polyline);

}  // namespace art
