/*
 * Holds the line a track is drawn with, as line segments made of point blocks that each carry a
 * bounding box. Within a line segment the builder starts each later block with the last position
 * of the block before, so the drawn line has no gap between blocks, and the counts allow for that
 * repeat. TrackLineBuilder_t takes a track one storage segment at a time: BeginStorageSegment, Add
 * for each point, EndStorageSegment, and Take at the end. BuildZoomLine then derives a thinned
 * line from the finished one. Reading fills a fresh object and commits it only on a good stream,
 * so a failed read keeps the old content.
 */
#include "GDB_TrackLine.h"

#include <cstdint>
#include <utility>

#include "BASE_Exception.h"
#include "DOC_Document.h"
#include "GDB_Versioned.h"
#include "GEO_FilteredPolyline.h"

namespace gdb {

using geo::Polyline_t;
using geo::Position_t;

namespace gdb_trackline {

// Counts are stored as u32, so a larger one throws here instead of being cut to its low 32 bits.
uint32_t CheckedCount(std::size_t count) {
  if (count > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"Too many elements in a track line.");
  return static_cast<uint32_t>(count);
}

// Reads a u32 count and that many blocks into the segment; the stream tells success.
void ReadBlocks(doc::Input_t& in, TrackLineSegment_t& segment) {
  bin::istream& s = in.Stream();
  uint32_t count = 0;
  s >> count;
  // The stream is tested before each block, so a count larger than the data holds ends the loop at
  // the first failed read.
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    TrackLinePointBlock_t block;
    block.Read(in);
    if (s.good()) segment.push_back(std::move(block));
  }
}

}  // namespace gdb_trackline

// --- point block ------------------------------------------------------------------

TrackLinePointBlock_t::TrackLinePointBlock_t(Position_t const& position) : Positions{position} {}

// Computes the box at once, unlike the form from a single position, which leaves it to a later
// ComputeBox.
TrackLinePointBlock_t::TrackLinePointBlock_t(Polyline_t const& positions) : Positions(positions) { ComputeBox(); }

// Adding to Positions does not update Box, so this has to run after the last position of a block
// is in.
void TrackLinePointBlock_t::ComputeBox() { Box = geo::Box_t(Positions); }

void TrackLinePointBlock_t::Write(doc::Output_t& out) const {
  out << Box << Positions;
}

void TrackLinePointBlock_t::Read(doc::Input_t& in) {
  if (!in.Stream().good()) return;
  TrackLinePointBlock_t fresh;
  in >> fresh.Box >> fresh.Positions;
  CommitIfGood(in, *this, std::move(fresh));
}

// --- line segment -----------------------------------------------------------------

TrackLineSegment_t::TrackLineSegment_t(Polyline_t const& positions) { emplace_back(positions); }

TrackLinePointBlock_t& TrackLineSegment_t::CreatePointBlock() { return emplace_back(); }

TrackLinePointBlock_t& TrackLineSegment_t::CreatePointBlock(Position_t const& position) {
  return emplace_back(position);
}

// A later block adds one less than its size because its first position repeats the previous
// block's last: blocks of 3, 3 and 2 positions give 3 + 2 + 1 = 6. An empty block adds 0;
// subtracting 1 there would wrap the unsigned count.
std::size_t TrackLineSegment_t::PositionCount() const {
  std::size_t count = 0;
  bool first = true;
  for (TrackLinePointBlock_t const& block : *this) {
    const std::size_t n = block.Positions.size();
    count += (first || n == 0) ? n : n - 1;
    first = false;
  }
  return count;
}

void TrackLineSegment_t::Write(doc::Output_t& out) const {
  using namespace gdb_trackline;
  BASE_ASSERT(DataVersion(out) >= gcTrackLineSegmentsVersion);
  out.Stream() << CheckedCount(size());
  for (TrackLinePointBlock_t const& block : *this) block.Write(out);
}

void TrackLineSegment_t::Read(doc::Input_t& in) {
  using namespace gdb_trackline;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  // Older documents store no line segments; their version comes from the file, so it
  // fails the stream rather than the program.
  if (DataVersion(in) < gcTrackLineSegmentsVersion) {
    s.setstate(bin::ios::errorbit);
    return;
  }
  TrackLineSegment_t fresh;
  ReadBlocks(in, fresh);
  CommitIfGood(in, *this, std::move(fresh));
}

// --- line -------------------------------------------------------------------------

std::size_t TrackLine_t::PositionCount() const {
  std::size_t count = 0;
  for (TrackLineSegment_t const& segment : *this) count += segment.PositionCount();
  return count;
}

Polyline_t TrackLine_t::Positions() const {
  Polyline_t positions;
  positions.reserve(PositionCount());
  ForEachPosition([&](Position_t const& p) { positions.push_back(p); });
  return positions;
}

void TrackLine_t::Write(doc::Output_t& out) const {
  using namespace gdb_trackline;
  BASE_ASSERT(DataVersion(out) >= gcTrackLineSegmentsVersion);
  out.Stream() << CheckedCount(size());
  for (TrackLineSegment_t const& segment : *this) segment.Write(out);
}

void TrackLine_t::Read(doc::Input_t& in) {
  using namespace gdb_trackline;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  TrackLine_t fresh;
  if (DataVersion(in) >= gcTrackLineSegmentsVersion) {
    uint32_t count = 0;
    s >> count;
    for (uint32_t i = 0; i < count && s.good(); ++i) {
      TrackLineSegment_t segment;
      segment.Read(in);
      if (s.good()) fresh.push_back(std::move(segment));
    }
  } else {
    // Older records hold one run of blocks: one line segment.
    TrackLineSegment_t segment;
    ReadBlocks(in, segment);
    // A stored count of 0 still gives one line segment, without blocks.
    if (s.good()) fresh.push_back(std::move(segment));
  }
  CommitIfGood(in, *this, std::move(fresh));
}

// --- zoom levels ------------------------------------------------------------------

double ZoomLevelSpacing(TrackZoomLevel_t level) {
  static constexpr double spacings[gcZoomLineCount] = {10.0, 100.0, 800.0, 2000.0};
  BASE_ASSERT(level < gcZoomLineCount);
  return spacings[level];
}

// The thresholds run from the largest down, since a scale of 25000 passes all four tests. They are
// exclusive: 20000 gives level 2, and 800 or less gives no level.
base::containers::optional<TrackZoomLevel_t> ZoomLevelForScale(double scale) {
  if (scale > 20000.0) return TrackZoomLevel3;
  if (scale > 8000.0) return TrackZoomLevel2;
  if (scale > 2500.0) return TrackZoomLevel1;
  if (scale > 800.0) return TrackZoomLevel0;
  return {};
}

// --- building ---------------------------------------------------------------------

void TrackLineBuilder_t::BeginStorageSegment(bool first) { mSkipNext = !first; }

void TrackLineBuilder_t::Add(Position_t const& position, bool newSegment) {
  if (mSkipNext) {
    mSkipNext = false;
    // The leading overlap copy repeats the previous storage segment's last point.
    if (!newSegment) return;
  }
  // The very first point opens a line segment even with newSegment clear, as there is no block yet
  // to append to.
  if (mLine.empty() || newSegment) {
    // The block being left gets its box now, since later points go to another one.
    if (!mLine.empty() && !mLine.back().empty()) mLine.back().back().ComputeBox();
    TrackLineSegment_t segment;
    segment.CreatePointBlock();
    mLine.push_back(std::move(segment));
  } else if (mLine.back().back().Positions.size() >= gcTrackLineBlockSize) {
    TrackLinePointBlock_t& full = mLine.back().back();
    full.ComputeBox();
    // Taken by value, because appending a block may move the existing ones and leave the reference
    // to the full block dangling.
    const Position_t last = full.Positions.back();
    mLine.back().CreatePointBlock(last);
  }
  mLine.back().back().Positions.push_back(position);
}

// The last block may still be filling: the next storage segment can go on in it, and its box is
// then computed again over all its positions.
void TrackLineBuilder_t::EndStorageSegment() {
  mSkipNext = false;
  if (!mLine.empty() && !mLine.back().empty()) mLine.back().back().ComputeBox();
}

TrackLine_t TrackLineBuilder_t::Take() { return std::move(mLine); }

// Each line segment is thinned by its own filter, so breaks in the base line stay breaks in the
// zoom line.
TrackLine_t BuildZoomLine(TrackLine_t const& baseLine, TrackZoomLevel_t level) {
  BASE_ASSERT(level < gcZoomLineCount);
  TrackLine_t zoomLine;
  for (TrackLineSegment_t const& segment : baseLine) {
    geo::FilteredPolyline_t filtered(ZoomLevelSpacing(level));
    segment.ForEachPosition([&](Position_t const& p) { filtered.push_back(p); });
    // A short result becomes one block, whose constructor computes the box. Exactly
    // gcTrackLineBlockSize positions take the loop below and also end in one block; one more opens
    // a second block of two positions, the repeated one and the new one.
    if (filtered.size() < gcTrackLineBlockSize) {
      zoomLine.push_back(TrackLineSegment_t(filtered));
      continue;
    }
    TrackLineSegment_t blocks;
    blocks.CreatePointBlock();
    for (Position_t const& p : filtered) {
      if (blocks.back().Positions.size() >= gcTrackLineBlockSize) {
        blocks.back().ComputeBox();
        const Position_t last = blocks.back().Positions.back();
        blocks.CreatePointBlock(last);
      }
      blocks.back().Positions.push_back(p);
    }
    blocks.back().ComputeBox();
    zoomLine.push_back(std::move(blocks));
  }
  return zoomLine;
}

}  // namespace gdb
