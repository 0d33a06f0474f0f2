// The track of the older record files (data versions 100 to 143): display flag, colour,
// description, links and the points, held in storage segments of at most 100 points in
// which every segment after the first begins with a copy of the last point of the one
// before it (the copies exist in memory only). Track_t is built from one by its
// conversion constructor; the exporter builds one from a track.
//
// Stream form: display byte, colour, u32 point count, the points (each once, in the form
// of the data version), the links, from 112 on the description.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "GDB_Color.h"
#include "GDB_Links.h"
#include "GDB_Trackpoint.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class Track_t;

struct Track100to143_t {
  // The largest number of points of a storage segment.
  static constexpr std::size_t mcSegmentSize = 100;
  // A storage segment: its points in order. The old form is only ever written or turned
  // into a current track, which keeps statistics of its own, so it keeps none.
  using Segment_t = std::vector<Trackpoint_t>;

  Track100to143_t() = default;
  // The track's display flag, colour, description, links and point sequence (its side
  // file loaded first when the points are still there).
  explicit Track100to143_t(Track_t const& track);

  // Appends a point to the last storage segment, opening a new one (led by a copy of the
  // last point) when that one is full.
  void Append(Trackpoint_t const& point);

  // Data version 144 or higher is a broken precondition. A record read only in part
  // leaves this track unchanged and the stream failed; the point count never reserves
  // memory ahead of the points read. Write throws base::except::OutOfRange_t for a point
  // count that does not fit 32 bits.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;
  // Writes what Write writes of Track100to143_t(track), byte for byte, straight from the
  // track's points (its side file loaded first), without copying them into the old form.
  // The point count is written once the points are: the stream must be able to go back
  // (a record's is).
  static void Write(doc::Output_t& out, Track_t const& track);

  bool display = true;
  Color_t color = gcDefaultColor;
  std::wstring description;
  std::list<Segment_t> segments;
  uint64_t pointCount = 0;
  Links_t links;
};

}  // namespace gdb
