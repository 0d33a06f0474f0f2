// The display lines of a track: its positions cut into blocks of at most 100 positions,
// each block with its bounding box, so that area and circle searches skip every block
// whose box misses the area without touching the trackpoints.
//
// The base line holds every position of the track, one per visible point, in track
// order; it is also the store of the positions in the track's record (the trackpoint
// records carry none). It has one line segment per recording segment: a new one starts
// at the first point and at every point with NewSegment set. Within a line segment every
// block after the first begins with the last position of the block before it. The four
// zoom lines hold the same line thinned to a minimum spacing per zoom level.
//
// Walking a line's positions: for each line segment, the positions of its first block,
// then those of every later block without its first position.
//
// Stream form (data version V):
//   line, V 155 and above     u32 number of line segments, then each line segment
//   line, V below 155 (read)  u32 number of point blocks, then each block; all blocks
//                             form one line segment
//   line segment              u32 number of point blocks, then each block
//   point block               box, then polyline (their geo stream forms)
// Writing below 155 is a failed assertion; a count above 4294967295 throws
// base::except::OutOfRange_t. A line or line segment is read aside and replaces the
// target only when the stream is still good after its last element.
//
// gdb::Track_t keeps one base line and four zoom lines, all built lazily (empty means not
// built) with BuildTrackLine and BuildZoomLine, and empties them whenever positions change.
#pragma once

#include <cstddef>
#include <vector>

#include "BASE_Optional.h"
#include "GEO_Box.h"
#include "GEO_Polyline.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

// Positions per point block when this code builds the blocks.
inline constexpr std::size_t gcTrackLineBlockSize = 100;
// The first data version that stores line segments.
inline constexpr unsigned short gcTrackLineSegmentsVersion = 155;

class TrackLinePointBlock_t {
 public:
  // No position, empty box.
  TrackLinePointBlock_t() = default;
  // That position; the box stays empty until ComputeBox.
  explicit TrackLinePointBlock_t(geo::Position_t const& position);
  // Those positions, the box computed from them.
  explicit TrackLinePointBlock_t(geo::Polyline_t const& positions);

  // The box of the positions (empty for none).
  void ComputeBox();

  void Write(doc::Output_t& out) const;
  // Replaces the block only when it was read whole.
  void Read(doc::Input_t& in);

  geo::Box_t Box;
  geo::Polyline_t Positions;
};

class TrackLineSegment_t : public std::vector<TrackLinePointBlock_t> {
 public:
  TrackLineSegment_t() = default;
  // One block holding the whole polyline, its box computed.
  explicit TrackLineSegment_t(geo::Polyline_t const& positions);

  // Appends an empty block, or a block holding the position (box empty); returns it.
  TrackLinePointBlock_t& CreatePointBlock();
  TrackLinePointBlock_t& CreatePointBlock(geo::Position_t const& position);

  // The number of positions walked (repeated block starts not counted).
  std::size_t PositionCount() const;
  // Calls f(position) for every position walked, in order.
  template <class F>
  void ForEachPosition(F&& f) const {
    bool first = true;
    for (TrackLinePointBlock_t const& block : *this) {
      auto it = block.Positions.begin();
      if (!first && it != block.Positions.end()) ++it;
      for (; it != block.Positions.end(); ++it) f(*it);
      first = false;
    }
  }

  // Data version 155 or above (a failed assertion otherwise).
  void Write(doc::Output_t& out) const;
  void Read(doc::Input_t& in);
};

class TrackLine_t : public std::vector<TrackLineSegment_t> {
 public:
  using std::vector<TrackLineSegment_t>::push_back;

  std::size_t PositionCount() const;
  template <class F>
  void ForEachPosition(F&& f) const {
    for (TrackLineSegment_t const& segment : *this) segment.ForEachPosition(f);
  }
  // Every position walked, in order.
  geo::Polyline_t Positions() const;

  // Data version 155 or above (a failed assertion otherwise).
  void Write(doc::Output_t& out) const;
  void Read(doc::Input_t& in);
};

// Zoom levels 0 to 3, from fine to coarse.
enum TrackZoomLevel_t : unsigned { TrackZoomLevel0 = 0, TrackZoomLevel1, TrackZoomLevel2, TrackZoomLevel3 };
inline constexpr std::size_t gcZoomLineCount = 4;

// Minimum spacing of a zoom level's positions in metres: 10, 100, 800, 2000.
double ZoomLevelSpacing(TrackZoomLevel_t level);
// The zoom level that draws at a display scale: above 20000 level 3, above 8000 level 2,
// above 2500 level 1, above 800 level 0; unset (the base line) for 800 or less.
base::containers::optional<TrackZoomLevel_t> ZoomLevelForScale(double scale);

// Builds the base line, point by point, from a track's storage segments in order.
class TrackLineBuilder_t {
 public:
  // Starts the next storage segment; `first` for the track's first one.
  void BeginStorageSegment(bool first);
  // The next point of the storage segment, with its NewSegment flag. The leading overlap
  // copy of a storage segment after the first (its first point, NewSegment clear) is
  // skipped here, so callers hand in every point of the segment.
  void Add(geo::Position_t const& position, bool newSegment);
  // Computes the box of the current block.
  void EndStorageSegment();
  TrackLine_t Take();

 private:
  TrackLine_t mLine;
  bool mSkipNext = false;
};

// The base line of storage segments (a range of gdb::TrackSegment_t or alike whose
// elements iterate over trackpoints with Position and NewSegment).
template <class Segments>
TrackLine_t BuildTrackLine(Segments const& segments) {
  TrackLineBuilder_t builder;
  bool first = true;
  for (auto const& segment : segments) {
    builder.BeginStorageSegment(first);
    for (auto const& point : segment) builder.Add(point.Position, point.NewSegment);
    builder.EndStorageSegment();
    first = false;
  }
  return builder.Take();
}

// The zoom line of a level from the base line: every line segment's positions thinned to
// the level's minimum spacing, cut into blocks of at most 100. `level` must be below
// gcZoomLineCount (a failed assertion otherwise).
TrackLine_t BuildZoomLine(TrackLine_t const& baseLine, TrackZoomLevel_t level);

}  // namespace gdb
