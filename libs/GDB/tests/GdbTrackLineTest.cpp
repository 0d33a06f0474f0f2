// Display lines of tracks: the base line built from storage segments, the zoom lines,
// the scale thresholds and the stream form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

#include "GDB_TrackLine.h"
#include "GDB_TrackSegment.h"
#include "GdbTestStreams.h"

using geo::Polyline_t;
using geo::Position_t;
using gdb::TrackLine_t;
using gdb::TrackLineSegment_t;
using gdb::TrackLinePointBlock_t;
using gdb::Trackpoint_t;
using gdb::TrackSegment_t;

namespace gdbtracklinetest {

constexpr double kMetersPerSemi = 0.009330691929342794;
// Positions are in units of 180/2^31 degree, so 90 degrees is 0x40000000. This latitude is about
// 41.9 degrees north and the longitude about 8.4 degrees east.
constexpr int32_t kLat = 500000000;
constexpr int32_t kLon = 100000000;

// The i-th position of a test line: `step` metres apart going north-east.
Position_t At(int i, double step = 20.0) {
  // The step is measured along latitude alone: 20 m gives 2143 units north and 1071 east, so
  // neighbours really lie about 21.3 m apart. Rounding from i each time keeps the error from
  // adding up along the line.
  const auto d = static_cast<int32_t>(std::lround(i * step / kMetersPerSemi));
  return Position_t(kLat + d, kLon + d / 2);
}

// Storage segments as a track chunks appended points: at most 100 points each, a later
// one led by an overlap copy of the previous last point, a NewSegment point starting a
// fresh segment of its own.
std::list<TrackSegment_t> Chunked(std::vector<Trackpoint_t> const& points) {
  std::list<TrackSegment_t> segments;
  for (Trackpoint_t const& p : points) {
    if (segments.empty() || p.NewSegment) {
      segments.emplace_back();
    } else if (segments.back().size() == 100) {
      // The copy counts towards the 100, so a later storage segment takes only 99 new points: 250
      // points are stored as 100, 1 + 99 and 1 + 51.
      Trackpoint_t copy = segments.back().points().back();
      // The copy continues the line, so it must not carry a break.
      copy.NewSegment = false;
      segments.emplace_back(copy);
    }
    Trackpoint_t stored = p;
    // The very first point has nothing before it to break from, so its flag is dropped.
    if (segments.size() == 1 && segments.back().empty()) stored.NewSegment = false;
    segments.back().push_back(stored);
  }
  return segments;
}

// The default of -1 matches no index and gives points without a break.
std::vector<Trackpoint_t> Points(int count, int newSegmentAt = -1) {
  std::vector<Trackpoint_t> points(count);
  for (int i = 0; i < count; ++i) {
    points[i].Position = At(i);
    points[i].NewSegment = (i == newSegmentAt);
  }
  return points;
}

std::vector<std::size_t> BlockSizes(TrackLineSegment_t const& segment) {
  std::vector<std::size_t> sizes;
  for (TrackLinePointBlock_t const& b : segment) sizes.push_back(b.Positions.size());
  return sizes;
}

// A failed ASSERT here returns from this helper only; the calling test runs on.
void ExpectBlocksJoinAndBoxed(TrackLineSegment_t const& segment) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    ASSERT_FALSE(segment[i].Box.IsEmpty()) << "block " << i;
    // The test lines stay away from the 180-degree meridian: the box is the extremes.
    Polyline_t const& p = segment[i].Positions;
    auto byLat = [](Position_t const& a, Position_t const& b) { return a.Lat() < b.Lat(); };
    auto byLon = [](Position_t const& a, Position_t const& b) { return a.Lon() < b.Lon(); };
    EXPECT_EQ(segment[i].Box.North(), std::max_element(p.begin(), p.end(), byLat)->Lat());
    EXPECT_EQ(segment[i].Box.South(), std::min_element(p.begin(), p.end(), byLat)->Lat());
    EXPECT_EQ(segment[i].Box.East(), std::max_element(p.begin(), p.end(), byLon)->Lon());
    EXPECT_EQ(segment[i].Box.West(), std::min_element(p.begin(), p.end(), byLon)->Lon());
    // A later block repeats the last position of the block before it, so block sizes add up to
    // more than the line's position count.
    if (i > 0) {
      EXPECT_TRUE(segment[i].Positions.front().Equals(segment[i - 1].Positions.back())) << "block " << i;
    }
  }
}

bool SamePositions(Polyline_t const& a, Polyline_t const& b) {
  // The sizes must match first, because the loop indexes b by the length of a.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].Equals(b[i])) return false;
  }
  return true;
}

Polyline_t PositionsOf(std::vector<Trackpoint_t> const& points) {
  Polyline_t line;
  for (Trackpoint_t const& p : points) line.push_back(p.Position);
  return line;
}

TEST(GdbTrackLine, BaseLineOf250PointsHasBlocksOf100And100And52) {
  const auto points = Points(250);
  const TrackLine_t line = gdb::BuildTrackLine(Chunked(points));
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(BlockSizes(line[0]), (std::vector<std::size_t>{100, 100, 52}));
  ExpectBlocksJoinAndBoxed(line[0]);
  // The blocks hold 252 positions, but the two repeated at the joins count once: 100 + 99 + 51 =
  // 250. Positions() leaves them out in the same way.
  EXPECT_EQ(line.PositionCount(), 250u);
  EXPECT_TRUE(SamePositions(line.Positions(), PositionsOf(points)));
}

TEST(GdbTrackLine, NewSegmentStartsALineSegment) {
  const auto points = Points(250, 50);
  const TrackLine_t line = gdb::BuildTrackLine(Chunked(points));
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[0].PositionCount(), 50u);
  EXPECT_EQ(line[1].PositionCount(), 200u);
  // The 200 positions from the break on fill 100, then a repeated one with 99 new, and the last
  // new one needs a block of its own with its repeated neighbour.
  EXPECT_EQ(BlockSizes(line[1]), (std::vector<std::size_t>{100, 100, 2}));
  ExpectBlocksJoinAndBoxed(line[0]);
  ExpectBlocksJoinAndBoxed(line[1]);
  // Consecutive line segments share no position.
  EXPECT_TRUE(line[1][0].Positions.front().Equals(At(50)));
  EXPECT_TRUE(SamePositions(line.Positions(), PositionsOf(points)));
}

TEST(GdbTrackLine, EmptyStorageSegmentsGiveAnEmptyLine) {
  // A storage segment without points must not leave an empty line segment behind; the result
  // equals that for no storage at all.
  std::list<TrackSegment_t> segments(1);
  EXPECT_TRUE(gdb::BuildTrackLine(segments).empty());
  EXPECT_TRUE(gdb::BuildTrackLine(std::list<TrackSegment_t>()).empty());
}

TEST(GdbTrackLine, ScaleThresholds) {
  struct Case {
    double scale;
    int level;  // -1: the base line
  };
  // The limits are inclusive at the top: 800 still takes the base line and 800.5 the first zoom
  // level, and likewise at 2500, 8000 and 20000. Above that the last level holds for any larger
  // scale tried here.
  const Case cases[] = {{0.0, -1},     {800.0, -1},    {800.5, 0},    {2500.0, 0}, {2500.5, 1},
                        {8000.0, 1},   {8000.5, 2},    {20000.0, 2},  {20000.5, 3}, {1e9, 3}};
  for (Case const& c : cases) {
    auto level = gdb::ZoomLevelForScale(c.scale);
    if (c.level < 0) {
      EXPECT_FALSE(level.has_value()) << c.scale;
    } else {
      ASSERT_TRUE(level.has_value()) << c.scale;
      EXPECT_EQ(static_cast<int>(level.value()), c.level) << c.scale;
    }
  }
  EXPECT_EQ(gdb::ZoomLevelSpacing(gdb::TrackZoomLevel0), 10.0);
  EXPECT_EQ(gdb::ZoomLevelSpacing(gdb::TrackZoomLevel1), 100.0);
  EXPECT_EQ(gdb::ZoomLevelSpacing(gdb::TrackZoomLevel2), 800.0);
  EXPECT_EQ(gdb::ZoomLevelSpacing(gdb::TrackZoomLevel3), 2000.0);
}

TEST(GdbTrackLine, ZoomLinesThinAndBlock) {
  // 250 points 20 m apart, a break before point 200.
  const TrackLine_t base = gdb::BuildTrackLine(Chunked(Points(250, 200)));
  ASSERT_EQ(base.size(), 2u);

  // Level 0 (10 m) keeps every position: 200 of them need blocks of 100, 100 and 2.
  const TrackLine_t level0 = gdb::BuildZoomLine(base, gdb::TrackZoomLevel0);
  ASSERT_EQ(level0.size(), 2u);
  EXPECT_EQ(BlockSizes(level0[0]), (std::vector<std::size_t>{100, 100, 2}));
  ExpectBlocksJoinAndBoxed(level0[0]);
  EXPECT_EQ(BlockSizes(level0[1]), (std::vector<std::size_t>{50}));
  // Equality with the base line also shows that the break before point 200 survives thinning
  // without a lost or doubled position.
  EXPECT_TRUE(SamePositions(level0.Positions(), base.Positions()));

  // Coarser levels keep fewer positions, at least the spacing apart but for the last.
  std::size_t previous = level0.PositionCount();
  // The levels must run from fine to coarse, since each count is compared with the one before it.
  for (auto level : {gdb::TrackZoomLevel1, gdb::TrackZoomLevel2, gdb::TrackZoomLevel3}) {
    const TrackLine_t zoom = gdb::BuildZoomLine(base, level);
    ASSERT_EQ(zoom.size(), 2u);
    EXPECT_LT(zoom.PositionCount(), previous);
    previous = zoom.PositionCount();
    for (TrackLineSegment_t const& segment : zoom) {
      // Even at 100 m about every fifth of the 200 positions remains, some 40, far below the 100
      // that fill a block.
      ASSERT_EQ(segment.size(), 1u);
      ExpectBlocksJoinAndBoxed(segment);
      Polyline_t const& p = segment[0].Positions;
      // The loop stops before the last pair: the final position is kept however near its neighbour
      // is, so the spacing rule does not hold there.
      for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        // A flat distance is enough over such short stretches. A unit of longitude shrinks with
        // the cosine of the latitude, about 0.74 at 41.9 degrees; the 0.99 below leaves room for
        // this approximation.
        const double m = std::hypot(p[i].Lat() - p[i - 1].Lat(), (p[i].Lon() - p[i - 1].Lon()) * 0.74) * kMetersPerSemi;
        EXPECT_GE(m, gdb::ZoomLevelSpacing(level) * 0.99);
      }
    }
    // Thinning treats each line segment by itself, so point 199 just before the break is kept as
    // an end, as is the last point 249.
    EXPECT_TRUE(zoom[0][0].Positions.back().Equals(At(199)));
    EXPECT_TRUE(zoom[1][0].Positions.back().Equals(At(249)));
  }
}

TEST(GdbTrackLine, ShortZoomLineIsOneBlock) {
  // 99 positions 20 m apart: nothing is thinned at 10 m and one block holds them.
  const TrackLine_t zoom = gdb::BuildZoomLine(gdb::BuildTrackLine(Chunked(Points(99))), gdb::TrackZoomLevel0);
  ASSERT_EQ(zoom.size(), 1u);
  EXPECT_EQ(BlockSizes(zoom[0]), (std::vector<std::size_t>{99}));
  ASSERT_FALSE(zoom[0][0].Box.IsEmpty());
}

TEST(GdbTrackLineStream, GoldenBytes) {
  TrackLine_t line;
  // Numbers go out low byte first, latitude before longitude: 0x01020304 becomes 04 03 02 01, and
  // -2 becomes FE FF FF FF.
  Polyline_t two{Position_t(0x01020304, -2), Position_t(0x01020305, 7)};
  line.push_back(TrackLineSegment_t(two));
  TrackLineSegment_t unboxed;
  // A block made this way has a position but an empty box, while the one built from a polyline
  // gets its box. The record so covers both forms: an empty box is a single byte with no corners
  // after it.
  unboxed.CreatePointBlock(Position_t(1, 2));
  line.push_back(unboxed);

  gdbtest::Bytes expected = {
      0x02, 0x00, 0x00, 0x00,                          // two line segments
      0x01, 0x00, 0x00, 0x00,                          // one block
      0x00,                                            // box not empty
      0x05, 0x03, 0x02, 0x01, 0x07, 0x00, 0x00, 0x00,  // north-east
      0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,  // south-west
      0x02, 0x00, 0x00, 0x00,                          // two positions
      0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,  //
      0x05, 0x03, 0x02, 0x01, 0x07, 0x00, 0x00, 0x00,  //
      0x01, 0x00, 0x00, 0x00,                          // one block
      0x01,                                            // box empty
      0x01, 0x00, 0x00, 0x00,                          // one position
      0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
  };
  EXPECT_EQ(gdbtest::Written(line, 188), expected);
  // 155 is the lowest version that can be written, and its form is the same as at 188.
  EXPECT_EQ(gdbtest::Written(line, 155), expected);

  gdbtest::Reader_t r(expected, 188);
  TrackLine_t read;
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  ASSERT_EQ(read.size(), 2u);
  EXPECT_FALSE(read[0][0].Box.IsEmpty());
  // The box comes from the stream and is not rebuilt from the positions, or this block would have
  // one.
  EXPECT_TRUE(read[1][0].Box.IsEmpty());
  EXPECT_TRUE(SamePositions(read.Positions(), line.Positions()));
  EXPECT_EQ(gdbtest::Written(read, 188), expected);
}

TEST(GdbTrackLineStream, OlderRecordsHoldOneLineSegmentOfBlocks) {
  // Data version 150: a block count and the blocks, no line segments.
  const TrackLine_t built = gdb::BuildTrackLine(Chunked(Points(250)));
  // Writing needs at least 155, so the old record is made with a current writer and only the
  // reader is told that the data is version 150.
  gdbtest::Writer_t w(188);
  built[0].Write(w.Out());  // the segment's form is the old line's form
  TrackLine_t read;
  gdbtest::Reader_t r(w.Data(), 150);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  // The blocks of an old record all go into one line segment, as there is no count of line
  // segments to read.
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(BlockSizes(read[0]), (std::vector<std::size_t>{100, 100, 52}));
  EXPECT_TRUE(SamePositions(read.Positions(), built.Positions()));
}

TEST(GdbTrackLineStream, DamagedInputFailsTheStreamAndKeepsTheLine) {
  const TrackLine_t original = gdb::BuildTrackLine(Chunked(Points(120)));
  const gdbtest::Bytes full = gdbtest::Written(gdb::BuildTrackLine(Chunked(Points(30))), 188);

  // Every truncation of a good record.
  for (std::size_t n = 0; n < full.size(); n += 7) {
    // The full record has 269 bytes: 4 for the line segments, 4 for the blocks, 1 + 16 for the
    // box, 4 for the positions and 30 * 8 for their values. The cuts fall at 0, 7, 14 and so on up
    // to 266, where only part of the last longitude is gone. The line starts fresh from the
    // original each time, so one failed read cannot hide the next.
    TrackLine_t line = original;
    gdbtest::Reader_t r(gdbtest::Bytes(full.begin(), full.begin() + n), 188);
    line.Read(r.In());
    EXPECT_FALSE(r.Good()) << n;
    EXPECT_TRUE(SamePositions(line.Positions(), original.Positions())) << n;
  }

  // A latitude beyond the poles.
  gdbtest::Bytes bad = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0};
  // One unit past 0x40000000, which is 90 degrees. The bytes before it announce one line segment
  // with one block, an empty box and one position, so the latitude is the only thing wrong.
  const gdbtest::Bytes lat = gdbtest::U32(0x40000001u);
  bad.insert(bad.end(), lat.begin(), lat.end());
  bad.insert(bad.end(), {0, 0, 0, 0});
  TrackLine_t line = original;
  gdbtest::Reader_t r(bad, 188);
  line.Read(r.In());
  EXPECT_FALSE(r.Good());
  EXPECT_EQ(line.PositionCount(), 120u);

  // A huge count in the file is not trusted for allocation.
  gdbtest::Bytes huge = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  // The count announces 4294967295 positions of 8 bytes, over 32 GB, and none follow. Read must
  // run into the end of the data and fail the stream, not reserve the memory first.
  gdbtest::Reader_t r2(huge, 188);
  line.Read(r2.In());
  EXPECT_FALSE(r2.Good());
}

TEST(GdbTrackLineStream, LineSegmentFromAnOldDocumentFailsTheStream) {
  const gdbtest::Bytes bytes = gdbtest::Written(TrackLineSegment_t(Polyline_t{At(0)}), 188);
  TrackLineSegment_t segment;
  gdbtest::Reader_t r(bytes, 154);
  // The bytes are a good record; only version 154 makes the read fail. A whole line can still be
  // read from older data, as at 150 above, but a line segment on its own cannot.
  segment.Read(r.In());
  EXPECT_FALSE(r.Good());
  EXPECT_TRUE(segment.empty());
}

// GoogleTest runs suites whose names end in DeathTest before the others, so keep the suffix.
TEST(GdbTrackLineStreamDeathTest, WritingBelow155IsAFailedAssertion) {
  const TrackLine_t line = gdb::BuildTrackLine(Chunked(Points(3)));
  // The empty pattern matches any output, so only the end of the process is checked and not its
  // message. Both the line and a single line segment must refuse 154.
  EXPECT_DEATH(gdbtest::Written(line, 154), "");
  EXPECT_DEATH(gdbtest::Written(line[0], 154), "");
}

}  // namespace gdbtracklinetest
