// Trackpoints: comparisons and the record form across data and header versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_OldTrack.h"
#include "GDB_OptionalTime.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GdbTestStreams.h"

using gdb::Trackpoint_t;
using gdbtest::Bytes;
using gdbtest::Reader_t;
using gdbtest::Written;

namespace gdbtrackpointtest {

constexpr long kTime = 1600000000;  // 0x5F5E1000

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (Bytes const& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

template <class T>
Bytes Le(T value) {
  Bytes b(sizeof(T));
  std::memcpy(b.data(), &value, sizeof(T));
  return b;
}

Trackpoint_t PositionAndTime() {
  Trackpoint_t p;
  p.Position = geo::Position_t(0x01020304, -0x01020304);
  p.Time.Value(glo::Time_t(kTime));
  return p;
}

// Every value set, two acceleration samples (one with a negative key).
Trackpoint_t Full() {
  Trackpoint_t::Accelerations_t acc;
  acc[-40] = {1.5f, -2.0f, 9.75f};
  acc[120] = {0.25f, 0.5f, -1.0f};
  Trackpoint_t p(geo::Position_t(500000000, 100000000), glo::Time_t(kTime), 432.5, 3.0, 21.5, 12.0,
                 18.25, static_cast<unsigned char>(142), static_cast<unsigned char>(88), 1013.25, 1009.5, acc,
                 static_cast<unsigned short>(250), 4.75);
  p.NewSegment = true;
  return p;
}

// Everything Read reads, NewSegment and the accelerations included.
void ExpectSame(Trackpoint_t const& a, Trackpoint_t const& b) {
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.Position.Equals(b.Position));
  EXPECT_TRUE(a.Altitude.Equal(b.Altitude));
  EXPECT_TRUE(a.AmbientPressure.Equal(b.AmbientPressure));
  EXPECT_TRUE(a.BarometricPressure.Equal(b.BarometricPressure));
  EXPECT_EQ(a.NewSegment, b.NewSegment);
  EXPECT_EQ(a.Accelerations, b.Accelerations);
}

// ---- Values and comparisons ----

TEST(GdbTrackpoint, BlankAndFullConstruction) {
  Trackpoint_t blank;
  EXPECT_EQ(blank.Position.Lat(), 0);
  EXPECT_EQ(blank.Position.Lon(), 0);
  EXPECT_FALSE(blank.Time.IsKnown());
  EXPECT_FALSE(blank.Speed.IsKnown());
  EXPECT_FALSE(blank.NewSegment);
  EXPECT_TRUE(blank.Accelerations.empty());

  Trackpoint_t full = Full();
  EXPECT_EQ(full.Position.Lat(), 500000000);
  EXPECT_EQ(full.Altitude.Value(), 432.5);
  EXPECT_EQ(full.Time.Value().Seconds(), kTime);
  EXPECT_EQ(full.Depth.Value(), 3.0);
  EXPECT_EQ(full.Temperature.Value(), 21.5);
  EXPECT_EQ(full.WaterTemperature.Value(), 12.0);
  EXPECT_EQ(full.AmbientTemperature.Value(), 18.25);
  EXPECT_EQ(full.HeartRate.Value(), 142);
  EXPECT_EQ(full.Cadence.Value(), 88);
  EXPECT_EQ(full.AmbientPressure.Value(), 1013.25);
  EXPECT_EQ(full.BarometricPressure.Value(), 1009.5);
  EXPECT_EQ(full.Power.Value(), 250);
  EXPECT_EQ(full.Speed.Value(), 4.75);
  EXPECT_EQ(full.Accelerations.begin()->first, -40);

  Trackpoint_t copy(full);
  copy = copy;  // self-assignment keeps everything
  ExpectSame(copy, full);
}

TEST(GdbTrackpoint, EqualityTolerances) {
  struct Row {
    const char* what;
    void (*change)(Trackpoint_t&);
    bool equal;
  };
  const Row rows[] = {
      {"altitude +1.0", [](Trackpoint_t& p) { p.Altitude.Value(433.5); }, true},
      {"altitude +1.0001", [](Trackpoint_t& p) { p.Altitude.Value(433.5001); }, false},
      {"altitude unset", [](Trackpoint_t& p) { p.Altitude.MakeUnknown(); }, false},
      {"ambient pressure -1.0", [](Trackpoint_t& p) { p.AmbientPressure.Value(1012.25); }, true},
      {"barometric pressure +1.5", [](Trackpoint_t& p) { p.BarometricPressure.Value(1011.0); }, false},
      {"depth +0.001", [](Trackpoint_t& p) { p.Depth.Value(3.001); }, false},
      {"time +1", [](Trackpoint_t& p) { p.Time.Value(glo::Time_t(kTime + 1)); }, false},
      {"heart rate", [](Trackpoint_t& p) { p.HeartRate.Value(143); }, false},
      {"power unset", [](Trackpoint_t& p) { p.Power.MakeUnknown(); }, false},
      {"speed", [](Trackpoint_t& p) { p.Speed.Value(4.5); }, false},
      {"water temperature", [](Trackpoint_t& p) { p.WaterTemperature.Value(12.5); }, false},
      {"new segment", [](Trackpoint_t& p) { p.NewSegment = false; }, true},
      {"accelerations", [](Trackpoint_t& p) { p.Accelerations.clear(); }, true},
  };
  for (Row const& r : rows) {
    Trackpoint_t changed = Full();
    r.change(changed);
    EXPECT_EQ(changed == Full(), r.equal) << r.what;
    EXPECT_EQ(Full() == changed, r.equal) << r.what;
    EXPECT_EQ(changed.FuzzyEquals(Full()), r.equal) << r.what;
  }
}

TEST(GdbTrackpoint, FuzzyPositions) {
  struct Row {
    int32_t dLat;
    int32_t dLon;
    bool fuzzy;
  };
  const Row rows[] = {{325, 0, true}, {326, 0, false}, {-325, 325, true}, {0, -326, false}, {1, 0, true}};
  for (Row const& r : rows) {
    Trackpoint_t moved = Full();
    moved.Position = geo::Position_t(500000000 + r.dLat, 100000000 + r.dLon);
    EXPECT_EQ(moved.FuzzyEquals(Full()), r.fuzzy) << r.dLat << " " << r.dLon;
    EXPECT_FALSE(moved == Full());
  }
}

TEST(GdbTrackpoint, DisplayTemperaturePreference) {
  Trackpoint_t p;
  EXPECT_EQ(&p.DisplayTemperature(), &p.WaterTemperature);  // nothing set: the water's
  p.WaterTemperature.Value(12.0);
  p.AmbientTemperature.Value(18.0);
  EXPECT_EQ(p.DisplayTemperature().Value(), 18.0);
  p.Temperature.Value(30.0);
  EXPECT_EQ(p.DisplayTemperature().Value(), 30.0);
  p.DisplayTemperature().Value(31.0);
  EXPECT_EQ(p.Temperature.Value(), 31.0);
}

// ---- Record form: golden bytes ----

TEST(GdbTrackpointStream, GoldenPositionAndTime) {
  // Data version 188, header 102: no position, bare presence bytes, 21 bytes.
  const Bytes v188 = {0x00,                          // altitude
                      0x01, 0x00, 0x10, 0x5E, 0x5F,  // time
                      0x00,                          // depth
                      0x00,                          // temperature
                      0x00, 0x00,                    // water, ambient temperature
                      0x00, 0x00,                    // heart rate, cadence
                      0x00,                          // NewSegment
                      0x00, 0x00,                    // ambient, barometric pressure
                      0x00, 0x00, 0x00, 0x00,        // no acceleration samples
                      0x00,                          // power
                      0x00};                         // speed
  EXPECT_EQ(Written(PositionAndTime(), 188, 102), v188);

  // Data version 105, header 100: position, placeholders after absent values, 31 bytes.
  const Bytes v105 = {0x04, 0x03, 0x02, 0x01,                          // latitude
                      0xFC, 0xFC, 0xFD, 0xFE,                          // longitude
                      0x00, 0, 0, 0, 0, 0, 0, 0, 0,                    // altitude and placeholder
                      0x01, 0x00, 0x10, 0x5E, 0x5F,                    // time
                      0x00, 0, 0, 0, 0, 0, 0, 0, 0};                   // depth and placeholder
  EXPECT_EQ(Written(PositionAndTime(), 105, 100), v105);

  // Both read back; the data version 188 record keeps the position set beforehand.
  Trackpoint_t read;
  read.Position = PositionAndTime().Position;
  Reader_t r188(v188, 188, 102);
  read.Read(r188.In());
  EXPECT_TRUE(r188.Good());
  ExpectSame(read, PositionAndTime());

  Trackpoint_t old;
  Reader_t r105(v105, 105, 100);
  old.Read(r105.In());
  EXPECT_TRUE(r105.Good());
  EXPECT_EQ(r105.Stream().RemainingSize(), 0u);
  ExpectSame(old, PositionAndTime());
}

TEST(GdbTrackpointStream, GoldenFullPoint) {
  const Bytes expected = Concat({
      {0x01}, Le(432.5),                       // altitude
      {0x01, 0x00, 0x10, 0x5E, 0x5F},          // time
      {0x01}, Le(3.0),                         // depth
      {0x01}, Le(21.5),                        // temperature
      {0x01}, Le(12.0), {0x01}, Le(18.25),     // water, ambient temperature
      {0x01, 142, 0x01, 88},                   // heart rate, cadence
      {0x01},                                  // NewSegment
      {0x01}, Le(1013.25), {0x01}, Le(1009.5), // pressures
      {0x02, 0x00, 0x00, 0x00},                // two samples, ascending keys
      {0xD8, 0xFF}, Le(1.5f), Le(-2.0f), Le(9.75f),
      {0x78, 0x00}, Le(0.25f), Le(0.5f), Le(-1.0f),
      {0x01, 0xFA, 0x00},                      // power 250
      {0x01}, Le(4.75),                        // speed
  });
  EXPECT_EQ(Written(Full(), 188, 102), expected);
}

// ---- Record form: every row across the data versions ----

// The rows of the record: the data versions that store each and its size when the value
// is present, absent under header 102, absent under header 101 or lower.
struct FieldRow {
  unsigned short since;
  unsigned short until;
  unsigned present;
  unsigned absent;
  unsigned absentWithPlaceholder;
};
// The full point has two acceleration samples of 14 bytes each.
const FieldRow kRows[] = {
    {0, 143, 8, 8, 8},          // position
    {0, 0xFFFF, 9, 1, 9},       // altitude
    {0, 0xFFFF, 5, 1, 5},       // time
    {0, 0xFFFF, 9, 1, 9},       // depth
    {106, 0xFFFF, 9, 1, 9},     // temperature
    {119, 0xFFFF, 18, 2, 18},   // water and ambient temperature
    {119, 0xFFFF, 4, 2, 4},     // heart rate and cadence
    {155, 0xFFFF, 1, 1, 1},     // NewSegment
    {157, 0xFFFF, 18, 2, 18},   // pressures
    {181, 0xFFFF, 32, 4, 4},    // accelerations
    {182, 0xFFFF, 3, 1, 3},     // power
    {186, 0xFFFF, 9, 1, 9},     // speed
};

unsigned ExpectedSize(unsigned short data, unsigned short header, bool full) {
  unsigned size = 0;
  for (FieldRow const& r : kRows) {
    if (data < r.since || data > r.until) continue;
    size += full ? r.present : header <= 101 ? r.absentWithPlaceholder : r.absent;
  }
  return size;
}

const unsigned short kDataVersions[] = {100, 105, 106, 118, 119, 143, 144, 153, 154, 155,
                                        156, 157, 158, 165, 180, 181, 182, 185, 186, 187, 188};
const unsigned short kHeaderVersions[] = {100, 101, 102};

// The full point as a record of that data version reads it back: every later value at
// the blank point's value.
Trackpoint_t FullAsOf(unsigned short data) {
  Trackpoint_t p = Full();
  if (data < 106) p.Temperature.MakeUnknown();
  if (data < 119) {
    p.WaterTemperature.MakeUnknown();
    p.AmbientTemperature.MakeUnknown();
    p.HeartRate.MakeUnknown();
    p.Cadence.MakeUnknown();
  }
  if (data < 155) p.NewSegment = false;
  if (data < 157) {
    p.AmbientPressure.MakeUnknown();
    p.BarometricPressure.MakeUnknown();
  }
  if (data < 181) p.Accelerations.clear();
  if (data < 182) p.Power.MakeUnknown();
  if (data < 186) p.Speed.MakeUnknown();
  return p;
}

TEST(GdbTrackpointStream, RowsAcrossVersions) {
  for (unsigned short header : kHeaderVersions) {
    for (unsigned short data : kDataVersions) {
      SCOPED_TRACE(testing::Message() << "data " << data << " header " << header);
      for (bool full : {true, false}) {
        Trackpoint_t source = full ? Full() : Trackpoint_t();
        if (!full) source.Position = geo::Position_t(-7, 9);
        const Bytes bytes = Written(source, data, header);
        EXPECT_EQ(bytes.size(), ExpectedSize(data, header, full)) << (full ? "full" : "empty");

        // The reader gives each point its position first from data version 144 on.
        Trackpoint_t read;
        if (data >= 144) read.Position = source.Position;
        Reader_t r(bytes, data, header);
        read.Read(r.In());
        ASSERT_TRUE(r.Good());
        EXPECT_EQ(r.Stream().RemainingSize(), 0u);
        Trackpoint_t expected = full ? FullAsOf(data) : source;
        ExpectSame(read, expected);
        EXPECT_TRUE(read.Position.Equals(source.Position));
      }
    }
  }
}

TEST(GdbTrackpointStream, PositionComesFromTheRecordUpTo143) {
  const Bytes bytes = Written(Full(), 143, 102);
  Trackpoint_t read;
  read.Position = geo::Position_t(1, 2);
  Reader_t r(bytes, 143, 102);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_TRUE(read.Position.Equals(Full().Position));

  // From 144 on the record holds none: the point keeps what the track reader gave it.
  const Bytes current = Written(Full(), 188, 102);
  Trackpoint_t kept;
  kept.Position = geo::Position_t(1, 2);
  Reader_t r2(current, 188, 102);
  kept.Read(r2.In());
  ASSERT_TRUE(r2.Good());
  EXPECT_EQ(kept.Position.Lat(), 1);
  EXPECT_EQ(kept.Position.Lon(), 2);
}

TEST(GdbTrackpointStream, Version118EndsAfterTemperature) {
  const Bytes bytes = Written(Full(), 118, 102);
  EXPECT_EQ(bytes.size(), 8u + 9 + 5 + 9 + 9);
  Trackpoint_t read;
  Reader_t r(bytes, 118, 102);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(read.Temperature.Value(), 21.5);
  EXPECT_FALSE(read.WaterTemperature.IsKnown());
  EXPECT_FALSE(read.AmbientTemperature.IsKnown());
  EXPECT_FALSE(read.HeartRate.IsKnown());
  EXPECT_FALSE(read.Cadence.IsKnown());
}

// A record cut anywhere fails the stream and leaves the point exactly as it was.
TEST(GdbTrackpointStream, TruncatedRecordsLeaveThePointUnchanged) {
  for (unsigned short data : {105, 143, 188}) {
    for (unsigned short header : {100, 102}) {
      const Bytes whole = Written(Full(), data, header);
      for (std::size_t n = 0; n < whole.size(); ++n) {
        Trackpoint_t before = PositionAndTime();
        before.Accelerations[7] = {1, 2, 3};
        before.NewSegment = true;
        Trackpoint_t target = before;
        Reader_t r(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)), data, header);
        target.Read(r.In());
        EXPECT_FALSE(r.Good()) << data << "/" << header << " cut at " << n;
        ExpectSame(target, before);
      }
    }
  }
}

TEST(GdbTrackpointStream, DamagedRecords) {
  // A failed stream reads nothing.
  {
    Reader_t r(Written(Full(), 188, 102), 188, 102);
    r.Stream().setstate(bin::ios::errorbit);
    Trackpoint_t p = PositionAndTime();
    p.Read(r.In());
    ExpectSame(p, PositionAndTime());
  }
  // A latitude beyond the pole in an old record fails the stream.
  {
    Bytes bytes = Written(Full(), 143, 102);
    const Bytes badLat = Le<int32_t>(0x40000001);
    std::copy(badLat.begin(), badLat.end(), bytes.begin());
    Reader_t r(bytes, 143, 102);
    Trackpoint_t p = PositionAndTime();
    p.Read(r.In());
    EXPECT_FALSE(r.Good());
    ExpectSame(p, PositionAndTime());
  }
  // A sample count far beyond the data ends with the stream, not with the count.
  {
    Bytes bytes = Written(Trackpoint_t(), 181, 102);
    const std::size_t countAt = bytes.size() - 4;
    const Bytes huge = Le<uint32_t>(0xFFFFFFFF);
    std::copy(huge.begin(), huge.end(), bytes.begin() + static_cast<long>(countAt));
    const Bytes sample = Concat({Le<int16_t>(5), Le(1.0f), Le(2.0f), Le(3.0f)});
    bytes.insert(bytes.end(), sample.begin(), sample.end());
    Reader_t r(bytes, 181, 102);
    Trackpoint_t p = PositionAndTime();
    p.Read(r.In());
    EXPECT_FALSE(r.Good());
    ExpectSame(p, PositionAndTime());
  }
  // A second sample with a key already read is dropped.
  {
    Bytes bytes = Written(Trackpoint_t(), 181, 102);
    bytes.erase(bytes.end() - 4, bytes.end());  // the empty sample count
    const Bytes samples = Concat({Le<uint32_t>(2), Le<int16_t>(-3), Le(1.0f), Le(2.0f), Le(3.0f), Le<int16_t>(-3),
                                  Le(4.0f), Le(5.0f), Le(6.0f)});
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    Reader_t r(bytes, 181, 102);
    Trackpoint_t p;
    p.Read(r.In());
    ASSERT_TRUE(r.Good());
    ASSERT_EQ(p.Accelerations.size(), 1u);
    EXPECT_EQ(p.Accelerations.at(-3), (Trackpoint_t::AccelerationVector_t{1.0f, 2.0f, 3.0f}));
  }
}

TEST(GdbTrackpointStream, Times) {
  // An absent time under header 101 or lower carries the current time as placeholder.
  {
    const long before = glo::Time_t().Seconds();
    const Bytes bytes = Written(Trackpoint_t(), 100, 101);
    const long after = glo::Time_t().Seconds();
    ASSERT_EQ(bytes.size(), 8u + 9 + 5 + 9);
    EXPECT_EQ(bytes[17], 0x00);
    int32_t placeholder = 0;
    std::memcpy(&placeholder, &bytes[18], 4);
    EXPECT_GE(placeholder, before);
    EXPECT_LE(placeholder, after);
    Trackpoint_t p;
    Reader_t r(bytes, 100, 101);
    p.Read(r.In());
    ASSERT_TRUE(r.Good());
    EXPECT_FALSE(p.Time.IsKnown());
  }
  // A time beyond 32 bits throws; the bytes before it stay written.
  {
    Trackpoint_t p;
    p.Time.Value(glo::Time_t(0x80000000L));
    gdbtest::Writer_t w(188, 102);
    try {
      p.Write(w.Out());
      FAIL() << "no error";
    } catch (base::except::OutOfRange_t const& e) {
      EXPECT_EQ(e.File(), "BIN_Time");
      EXPECT_EQ(e.Line(), 48);
    }
    EXPECT_EQ(w.Data(), (Bytes{0x00, 0x01}));
  }
  // A negative stored time reads as 0.
  {
    Bytes bytes = Written(PositionAndTime(), 188, 102);
    const Bytes negative = Le<int32_t>(-5);
    std::copy(negative.begin(), negative.end(), bytes.begin() + 2);
    Trackpoint_t p;
    Reader_t r(bytes, 188, 102);
    p.Read(r.In());
    ASSERT_TRUE(r.Good());
    EXPECT_EQ(p.Time.Value().Seconds(), 0);
  }
}

// ---- The old layout (data versions up to 143), field by field ----

// The optional values of the old layout: the data version that first stores each, and how
// to set it.
struct OldOptional {
  const char* name;
  unsigned short since;
  void (*set)(Trackpoint_t&);
};
const OldOptional kOldOptionals[] = {
    {"altitude", 0, [](Trackpoint_t& p) { p.Altitude.Value(-12.25); }},
    {"time", 0, [](Trackpoint_t& p) { p.Time.Value(glo::Time_t(kTime)); }},
    {"depth", 0, [](Trackpoint_t& p) { p.Depth.Value(7.5); }},
    {"temperature", 106, [](Trackpoint_t& p) { p.Temperature.Value(-3.5); }},
    {"water temperature", 119, [](Trackpoint_t& p) { p.WaterTemperature.Value(11.0); }},
    {"ambient temperature", 119, [](Trackpoint_t& p) { p.AmbientTemperature.Value(24.75); }},
    {"heart rate", 119, [](Trackpoint_t& p) { p.HeartRate.Value(static_cast<unsigned char>(171)); }},
    {"cadence", 119, [](Trackpoint_t& p) { p.Cadence.Value(static_cast<unsigned char>(93)); }},
};

// The point's bytes at an old data version, from the layout's table: i32 latitude and
// longitude, then each stored optional as a presence byte and its value, an absent one
// followed by a zero value of its size under header 101 or lower, an absent time by the
// current time. `clock` collects where such time placeholders begin.
Bytes OldLayout(Trackpoint_t const& p, unsigned short data, unsigned short header, std::vector<std::size_t>& clock,
                std::size_t offset = 0) {
  using gdbtest::F64;
  using gdbtest::I32;
  Bytes b = Concat({I32(p.Position.Lat()), I32(p.Position.Lon())});
  const bool placeholders = header <= 101;
  auto optional = [&](bool known, Bytes const& value) {
    b.push_back(known ? 1 : 0);
    if (known) {
      b.insert(b.end(), value.begin(), value.end());
    } else if (placeholders) {
      b.insert(b.end(), value.size(), 0);
    }
  };
  auto f64 = [](glo::Optional_t<double> const& v) { return F64(v.IsKnown() ? v.Value() : 0.0); };
  auto u8 = [](glo::Optional_t<unsigned char> const& v) { return Bytes{v.IsKnown() ? v.Value() : uint8_t{0}}; };
  optional(p.Altitude.IsKnown(), f64(p.Altitude));
  if (!p.Time.IsKnown() && placeholders) clock.push_back(offset + b.size() + 1);
  optional(p.Time.IsKnown(), I32(p.Time.IsKnown() ? static_cast<int32_t>(p.Time.Value().Seconds()) : 0));
  optional(p.Depth.IsKnown(), f64(p.Depth));
  if (data >= 106) optional(p.Temperature.IsKnown(), f64(p.Temperature));
  if (data >= 119) {
    optional(p.WaterTemperature.IsKnown(), f64(p.WaterTemperature));
    optional(p.AmbientTemperature.IsKnown(), f64(p.AmbientTemperature));
    optional(p.HeartRate.IsKnown(), u8(p.HeartRate));
    optional(p.Cadence.IsKnown(), u8(p.Cadence));
  }
  return b;
}

// `expected` with the current-time placeholders at `clock` taken from `actual`, once each
// is checked to lie between `before` and `after`.
Bytes WithClock(Bytes expected, Bytes const& actual, std::vector<std::size_t> const& clock, long before, long after) {
  for (std::size_t at : clock) {
    if (at + 4 > actual.size() || at + 4 > expected.size()) {
      ADD_FAILURE() << "no time placeholder at " << at;
      continue;
    }
    int32_t placeholder = 0;
    std::memcpy(&placeholder, &actual[at], 4);
    EXPECT_GE(placeholder, before);
    EXPECT_LE(placeholder, after);
    std::copy(actual.begin() + at, actual.begin() + at + 4, expected.begin() + at);
  }
  return expected;
}

// Each optional set alone, all set and none set, at the old data versions that add
// fields and under both header forms: the point's stream form, its direct encoding and
// the points of a track record written straight from the track are the layout's bytes.
TEST(GdbTrackpointStream, OldLayoutEveryOptionalSetOrUnset) {
  std::vector<Trackpoint_t> points;
  points.emplace_back();  // none set
  Trackpoint_t all;
  for (OldOptional const& field : kOldOptionals) {
    Trackpoint_t alone;
    field.set(alone);
    field.set(all);
    points.push_back(alone);
  }
  points.push_back(all);
  gdb::Track_t track;
  for (std::size_t i = 0; i < points.size(); ++i) {
    points[i].Position = geo::Position_t(static_cast<int32_t>(100000 * i) - 7, -static_cast<int32_t>(3 * i + 1));
    track.push_back(points[i]);
  }
  for (unsigned short header : {101, 102}) {
    for (unsigned short data : {100, 109, 112, 143}) {
      SCOPED_TRACE(testing::Message() << "data " << data << " header " << header);
      Bytes trackPoints;
      std::vector<std::size_t> trackClock;
      for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i == 0 ? std::string("none set")
                            : i <= std::size(kOldOptionals) ? kOldOptionals[i - 1].name : std::string("all set"));
        std::vector<std::size_t> clock;
        const Bytes layout = OldLayout(points[i], data, header, clock);
        const Bytes more = OldLayout(points[i], data, header, trackClock, trackPoints.size());
        trackPoints.insert(trackPoints.end(), more.begin(), more.end());

        long const before = glo::Time_t().Seconds();
        const Bytes streamed = Written(points[i], data, header);
        unsigned char direct[Trackpoint_t::mcMostOldBytes + 8];
        std::fill(std::begin(direct), std::end(direct), 0xEE);
        unsigned char* at = direct;
        points[i].EncodeOld(at, data, header <= 101);
        long const after = glo::Time_t().Seconds();
        const Bytes encoded(direct, at);
        EXPECT_EQ(streamed, WithClock(layout, streamed, clock, before, after));
        EXPECT_EQ(encoded, WithClock(layout, encoded, clock, before, after));
        EXPECT_TRUE(std::all_of(at, std::end(direct), [](unsigned char c) { return c == 0xEE; }));
      }
      // The record: display byte, colour, point count, the points, then links and, from
      // 112 on, the description; the same through the old form.
      long const before = glo::Time_t().Seconds();
      gdbtest::Writer_t w(data, header);
      gdb::Track100to143_t::Write(w.Out(), track);
      gdbtest::Writer_t old(data, header);
      gdb::Track100to143_t(track).Write(old.Out());
      long const after = glo::Time_t().Seconds();
      Bytes const& record = w.Data();
      ASSERT_GE(record.size(), 9 + trackPoints.size());
      EXPECT_EQ(Bytes(record.begin() + 5, record.begin() + 9), gdbtest::U32(static_cast<uint32_t>(points.size())));
      const Bytes written(record.begin() + 9, record.begin() + 9 + static_cast<std::ptrdiff_t>(trackPoints.size()));
      EXPECT_EQ(written, WithClock(trackPoints, written, trackClock, before, after));
      ASSERT_EQ(old.Data().size(), record.size());
      std::vector<std::size_t> shifted;
      for (std::size_t c : trackClock) shifted.push_back(c + 9);
      EXPECT_EQ(old.Data(), WithClock(record, old.Data(), shifted, before, after));
    }
  }
}

// A time beyond 32 bits in the old layout: the stream form keeps the bytes before the
// time's value, the direct encoding stops past them, and both throw.
TEST(GdbTrackpointStream, OldLayoutRefusedTime) {
  Trackpoint_t p;
  p.Position = geo::Position_t(1, 2);
  p.Altitude.Value(5.0);
  p.Time.Value(glo::Time_t(0x80000000L));
  const Bytes before = Concat({gdbtest::I32(1), gdbtest::I32(2), {0x01}, gdbtest::F64(5.0), {0x01}});
  gdbtest::Writer_t w(109, 102);
  EXPECT_THROW(p.Write(w.Out()), base::except::OutOfRange_t);
  EXPECT_EQ(w.Data(), before);
  unsigned char direct[Trackpoint_t::mcMostOldBytes];
  unsigned char* at = direct;
  EXPECT_THROW(p.EncodeOld(at, 109, false), base::except::OutOfRange_t);
  EXPECT_EQ(Bytes(direct, at), before);
}

}  // namespace gdbtrackpointtest
