// Track point records against the bytes the tools' struct generator packs from the
// protocol's layout table, and their conversions to and from geodata track points.
#include <gtest/gtest.h>

#include <memory>

#include "GLO_Time.h"
#include "IOG_Exception.h"
#include "IOG_TrackPoint.h"
#include "IOL_Exception.h"
#include "TLX_LinkRecords.h"

namespace iog_trackpointtest {

using Bytes_t = std::vector<unsigned char>;

Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes("trkpt " + arguments); }

// Any number other than 300 to 303 gives a D304 record, so a mistyped type in a row would be
// tested as D304.
std::unique_ptr<iog::TrackPoint_t> Make(int type) {
  switch (type) {
    case 300: return std::make_unique<iog::D300TrkPt_t>();
    case 301: return std::make_unique<iog::D301TrkPt_t>();
    case 302: return std::make_unique<iog::D302TrkPt_t>();
    case 303: return std::make_unique<iog::D303TrkPt_t>();
    default: return std::make_unique<iog::D304TrkPt_t>();
  }
}

iol::Frame_t FrameOf(const Bytes_t& bytes) { return iol::Frame_t(34, bytes.data(), bytes.size()); }

// Checks each record's size, its bytes after reading and writing, and which of the point's
// optional values are known. A value the record type does not carry has to come out as unknown and
// not as zero.
TEST(IogTrackPointTest, RecordsReadIntoPointsAndWriteTheSameBytes) {
  struct Row_t {
    int type;
    std::string fields;
    std::size_t size;
    // The first three flags say which optional values the point must know; segment is the expected
    // start of a new track segment.
    bool altitude, depth, temperature, segment;
  };
  const std::vector<Row_t> rows = {
      {300, "new=1", 13, false, false, false, true},
      {301, "alt=12.5 depth=3.25", 21, true, true, false, false},
      {301, "new=1", 21, false, false, false, true},
      {302, "alt=12.5 temp=21.5", 25, true, false, true, false},
      {303, "alt=-7 hr=140", 17, true, false, false, false},
      {304, "alt=1 dist=1000 hr=150 cad=80 sensor=1", 23, true, false, false, false},
  };
  for (const Row_t& row : rows) {
    const Bytes_t bytes = Generated(std::to_string(row.type) + " 536870912 -1073741824 1000 " + row.fields);
    ASSERT_EQ(bytes.size(), row.size) << row.type;
    std::unique_ptr<iog::TrackPoint_t> record = Make(row.type);
    record->AcceptFrame(FrameOf(bytes));
    EXPECT_EQ(record->ProduceFrame().Bytes(), bytes) << row.type << " " << row.fields;
    gdb::Trackpoint_t point;
    bool segment = false;
    record->ProduceGdbTrackPoint(point, segment);
    EXPECT_EQ(point.Position.Lat(), 536870912);
    EXPECT_EQ(point.Position.Lon(), -1073741824);
    EXPECT_EQ(point.Time.Value(), glo::GpsEpoch() + glo::TimeSpan_t(1000.0));
    EXPECT_EQ(point.Altitude.IsKnown(), row.altitude) << row.type << " " << row.fields;
    EXPECT_EQ(point.Depth.IsKnown(), row.depth) << row.type << " " << row.fields;
    EXPECT_EQ(point.Temperature.IsKnown(), row.temperature) << row.type << " " << row.fields;
    EXPECT_EQ(segment, row.segment) << row.type << " " << row.fields;
    // And back: the point makes a record of the same bytes where the record's own values
    // come from the point.
    if (row.type <= 302) {
      // D303 and D304 are left out because they also carry values such as heart rate and distance,
      // which do not come from the point.
      std::unique_ptr<iog::TrackPoint_t> again = Make(row.type);
      again->AcceptGdbTrackPoint(point, segment);
      EXPECT_EQ(again->ProduceFrame().Bytes(), bytes) << row.type << " " << row.fields;
    }
    Bytes_t cut = bytes;
    cut.pop_back();
    EXPECT_THROW(Make(row.type)->AcceptFrame(FrameOf(cut)), iol::BadFrame_t);
  }
  gdb::Trackpoint_t point;
  bool segment = false;
  iog::D302TrkPt_t temperatureOnly;
  // Only the temperature is set; the depth keeps its fresh marker. Each optional value must be
  // judged by its own field, so a known temperature does not make the depth known.
  temperatureOnly.temperature = 21.5f;
  temperatureOnly.latitude = 5;
  temperatureOnly.ProduceGdbTrackPoint(point, segment);
  EXPECT_EQ(point.Temperature.Value(), 21.5);
  EXPECT_FALSE(point.Depth.IsKnown());
}

// Track points send 0 for a time that cannot be expressed, whereas the D110 waypoint sends
// 0xFFFFFFFF.
TEST(IogTrackPointTest, TimesOutsideTheUnitsRangeGoAsZero) {
  gdb::Trackpoint_t point;
  point.Time = glo::Time_t(1989, 12, 30, 23, 59, 59);
  iog::D300TrkPt_t record;
  record.AcceptGdbTrackPoint(point, false);
  EXPECT_EQ(record.time, 0u);
  point.Time = glo::GpsEpoch() + glo::TimeSpan_t(5.0);
  // The same record is used again, so the time must change from 0 to 5 and the segment flag from
  // false to true.
  record.AcceptGdbTrackPoint(point, true);
  EXPECT_EQ(record.time, 5u);
  EXPECT_TRUE(record.newSegment);
  // 0x80000000 and above lie beyond the model's times: no time either.
  for (uint32_t none : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u}) {
    record.time = none;
    bool segment = false;
    // The point still holds the known time set above, so the call has to clear it and not merely
    // leave it alone.
    record.ProduceGdbTrackPoint(point, segment);
    EXPECT_FALSE(point.Time.IsKnown()) << none;
  }
}

// Two errors for two cases: D303 with 0x7FFFFFFF means the unit had no position, which callers may
// treat apart, while any other latitude past the pole is invalid data.
TEST(IogTrackPointTest, ALatitudeBeyondAPoleIsUnknownOrInvalidUserData) {
  gdb::Trackpoint_t point;
  // Set to true so that the false read from the exception must come from the record's own flag and
  // not from this variable.
  bool segment = true;
  iog::D303TrkPt_t d303;
  d303.latitude = 0x7FFFFFFF;
  try {
    d303.ProduceGdbTrackPoint(point, segment);
    // Reached only if nothing was thrown; without it a call that accepts the latitude would let
    // the test pass.
    FAIL();
  } catch (const iog::TrackPositionUnknown_t& e) {
    EXPECT_FALSE(e.NewSegment());
  }
  iog::D301TrkPt_t d301;
  // One unit past 90 degrees, which is 2^30. The last check takes exactly 2^30 and expects it to
  // be valid, so the limit itself is included.
  d301.latitude = (1 << 30) + 1;
  try {
    d301.ProduceGdbTrackPoint(point, segment);
    FAIL();
  } catch (const iog::InvalidUserData_t& e) {
    EXPECT_EQ(e.Type(), 2u);
    // A track point has no name to report, so the exception carries an empty one.
    EXPECT_EQ(e.Name(), "");
  }
  iog::D300TrkPt_t edge;
  edge.latitude = 1 << 30;
  edge.ProduceGdbTrackPoint(point, segment);
  EXPECT_EQ(point.Position.Lat(), 1 << 30);
}

}  // namespace iog_trackpointtest
