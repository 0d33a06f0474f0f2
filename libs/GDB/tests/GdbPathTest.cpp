// A route leg: defaults, constructors, length and direction, reversing, the stream form
// across its version gates, and the lookup of its ends among the database's waypoints.
#include <gtest/gtest.h>

#include "GDB_Path.h"
#include "GEO_Distance.h"
#include "GEO_Line.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbRouteBuilders.h"
#include "GdbTestStreams.h"

using gdb::Path_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::F64;
using gdbtest::I32;
using gdbtest::Pos;
using gdbtest::Reader_t;
using gdbtest::U32;
using gdbtest::Written;

namespace gdbpathtest {

using gdbtest::literal::B;
using gdbtest::literal::PositionBytes;

// A position with an absent altitude (and its placeholder in old headers).
Bytes PositionWithoutAltitude(geo::Position_t const& p, unsigned short header) {
  // At header 102 an absent altitude costs one flag byte, 9 bytes per position. Up to header 101
  // eight zero bytes follow the flag, 17 in all, and a reader that did not skip them would
  // misplace everything after.
  return Cat({PositionBytes(p), B({0}), header <= 101 ? F64(0.0) : Bytes{}});
}

// The road leg RoadLeg(0) of the samples, assembled row by row for a data and header version.
Bytes RoadLegBytes(unsigned short data, unsigned short header) {
  // The expected bytes are spelled out here rather than taken from the writer, so an error shared
  // by Write and Read cannot hide.
  const geo::Position_t a = Pos(0);
  const geo::Position_t b = Pos(1);
  Bytes bytes = Cat({B({0}), I32(1), U32(500), U32(0x00C0FFEE)});
  // The link type takes one byte up to data version 100 and two, low byte first, from 101: 0x0102
  // is stored as 02 01, and the older form loses the high byte. The 32-bit value after it is the
  // direction.
  bytes = Cat({bytes, data <= 100 ? B({0x02}) : B({0x02, 0x01}), I32(1)});
  if (data >= 144) {
    // A count of 3 precedes the positions, and the first one occurs twice. The box follows as a
    // flag byte and two corners, b before a.
    bytes = Cat({bytes, U32(3), PositionBytes(a), PositionBytes(a), PositionBytes(b)});
    bytes = Cat({bytes, B({0}), PositionBytes(b), PositionBytes(a)});
  } else {
    // Before 144 all five positions, box corners included, carry the altitude flag, so header 101
    // makes this part 40 bytes longer than header 102 does.
    bytes = Cat({bytes, U32(3), PositionWithoutAltitude(a, header), PositionWithoutAltitude(a, header),
                 PositionWithoutAltitude(b, header)});
    bytes = Cat({bytes, B({0}), PositionWithoutAltitude(b, header), PositionWithoutAltitude(a, header)});
  }
  if (data >= 108) bytes = Cat({bytes, B({1, 2, 3, 4, 5, 6, 7, 0})});
  // These five bytes exist only from 112 to 143. They set nothing that the leg comparison sees,
  // yet the reader has to consume them.
  if (data >= 112 && data <= 143) bytes = Cat({bytes, U32(0), B({1})});
  // Both values are present here, so each is a flag of 1 and its number, whatever the header
  // version.
  if (data >= 151) bytes = Cat({bytes, B({1}), F64(12.5), B({1}), F64(3.25)});
  return bytes;
}

// Uses EXPECT throughout, so one run reports every field that differs.
void ExpectSameLeg(Path_t const& a, Path_t const& b) {
  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_EQ(a.Type(), b.Type());
  EXPECT_EQ(a.LinkId(), b.LinkId());
  EXPECT_EQ(a.FeatureId(), b.FeatureId());
  EXPECT_EQ(a.MapId(), b.MapId());
  EXPECT_EQ(a.LinkType(), b.LinkType());
  EXPECT_EQ(a.Direction(), b.Direction());
  EXPECT_EQ(a.Polyline(), b.Polyline());
  EXPECT_EQ(a.BoundingBox(), b.BoundingBox());
  EXPECT_TRUE(a.Ascent().Equal(b.Ascent()));
  EXPECT_TRUE(a.Descent().Equal(b.Descent()));
}

TEST(GdbPath, DefaultsAndConstructors) {
  const Path_t none;
  EXPECT_EQ(none.Type(), Path_t::Direct);
  EXPECT_EQ(none.Direction(), Path_t::None);
  EXPECT_EQ(none.LinkId(), 0xFFFFFFFFu);
  EXPECT_EQ(none.MapId(), 0u);
  EXPECT_EQ(none.LinkType(), 0);
  EXPECT_EQ(none.FeatureId(), gdb::ExtFeatureId_t());
  EXPECT_TRUE(none.Polyline().empty());
  EXPECT_TRUE(none.BoundingBox().IsEmpty());
  EXPECT_FALSE(none.Ascent().IsKnown() || none.Descent().IsKnown());
  EXPECT_EQ(none.Length(), 0.0);
  EXPECT_FALSE(none.Vector().IsKnown());

  // Through positions: start, the positions, end; forward; the box around them all.
  const Path_t along(Pos(0), Pos(3), geo::Polyline_t{Pos(5), Pos(1)});
  EXPECT_EQ(along.Type(), Path_t::AlongLine);
  EXPECT_EQ(along.Direction(), Path_t::Forward);
  EXPECT_EQ(along.Polyline(), (geo::Polyline_t{Pos(0), Pos(5), Pos(1), Pos(3)}));
  EXPECT_EQ(along.BoundingBox(), geo::Box_t(Pos(5), Pos(0)));
  // With no positions in between, the line is just the two ends; unlike a direct leg, no great
  // circle is computed.
  EXPECT_EQ(Path_t(Pos(0), Pos(3), geo::Polyline_t{}).Polyline(), (geo::Polyline_t{Pos(0), Pos(3)}));

  // Direct: the great circle between the ends, type and the rest as by default.
  const Path_t direct(Pos(0), Pos(2));
  EXPECT_EQ(direct.Type(), Path_t::Direct);
  EXPECT_EQ(direct.Polyline(), geo::Line_t(Pos(0), Pos(2)).GreatCircle());
  EXPECT_EQ(direct.BoundingBox(), geo::Box_t(direct.Polyline()));

  // Setting the positions keeps the box in step, also from the leg's own polyline.
  Path_t set;
  set.Polyline(geo::Polyline_t{Pos(4), Pos(2)});
  EXPECT_EQ(set.BoundingBox(), geo::Box_t(Pos(4), Pos(2)));
  // A setter that emptied the old positions before taking the new ones would leave an empty box
  // here.
  set.Polyline(set.Polyline());
  EXPECT_EQ(set.BoundingBox(), geo::Box_t(Pos(4), Pos(2)));
}

TEST(GdbPath, LengthOfADirectLegIsEndToEnd) {
  // A winding line: out to step 4 and back to step 1.
  const geo::Polyline_t winding{Pos(0), Pos(4), Pos(1)};
  const Path_t along(Path_t::AlongLine, 1, gdb::ExtFeatureId_t(), 0, 0, Path_t::Forward, winding);
  // Both legs hold the same positions and differ only in type, so the type alone decides how the
  // length is measured.
  const Path_t direct(Path_t::Direct, 1, gdb::ExtFeatureId_t(), 0, 0, Path_t::Forward, winding);
  const double straight = geo::Distance(Pos(0), Pos(1));
  EXPECT_DOUBLE_EQ(direct.Length(), straight);
  EXPECT_DOUBLE_EQ(along.Length(), geo::Distance(Pos(0), Pos(4)) + geo::Distance(Pos(4), Pos(1)));
  EXPECT_GT(along.Length(), 2 * straight);
  // Value() is read below, so an unknown vector has to end the test here.
  ASSERT_TRUE(direct.Vector().IsKnown());
  EXPECT_DOUBLE_EQ(direct.Vector().Value().Distance(), straight);
  EXPECT_EQ(direct.Vector().Value().Start(), Pos(0));
}

TEST(GdbPath, ReverseSwapsDirectionAndOrder) {
  Path_t leg = gdbtest::RoadLeg(0);
  const Path_t original = leg;
  leg.Reverse();
  EXPECT_EQ(leg.Direction(), Path_t::Backward);
  // The sample's positions 0, 0, 1 become 1, 0, 0; the repeated one is kept.
  EXPECT_EQ(leg.Polyline(), (geo::Polyline_t{Pos(1), Pos(0), Pos(0)}));
  EXPECT_EQ(leg.BoundingBox(), original.BoundingBox());
  // Ascent is not exchanged with descent when the leg turns round.
  EXPECT_TRUE(leg.Ascent().Equal(original.Ascent()));
  leg.Reverse();
  ExpectSameLeg(leg, original);

  Path_t undirected(Pos(0), Pos(1));
  const geo::Polyline_t forward = undirected.Polyline();
  undirected.Reverse();
  // A leg without a direction stays so, though its positions are still reversed.
  EXPECT_EQ(undirected.Direction(), Path_t::None);
  geo::Polyline_t backward = forward;
  backward.reverse();
  EXPECT_EQ(undirected.Polyline(), backward);
}

TEST(GdbPath, StreamFormAcrossVersionsAndHeaders) {
  const Path_t leg = gdbtest::RoadLeg(0);
  for (unsigned short header : {100, 101, 102}) {
    // The values stand on both sides of each gate: 100/101 link type, 107/108 feature id, 111/112
    // and 143/144 the five extra bytes, 143/144 also the altitude flags, 150/151 ascent and
    // descent.
    for (unsigned short data : {100, 101, 107, 108, 111, 112, 143, 144, 150, 151, 188}) {
      SCOPED_TRACE(testing::Message() << "data " << data << " header " << header);
      const Bytes expected = RoadLegBytes(data, header);
      ASSERT_EQ(Written(leg, data, header), expected);
      Path_t read;
      Reader_t r(expected, data, header);
      read.Read(r.In());
      ASSERT_TRUE(r.Good());
      // Nothing may be left over: this catches a reader that misses a placeholder or the extra
      // bytes without failing.
      EXPECT_EQ(r.Stream().RemainingSize(), 0u);
      // Below 108 no feature id, below 151 no ascent and descent; up to 100 the link type
      // keeps its low byte.
      Path_t want(leg.Type(), leg.LinkId(), data >= 108 ? leg.FeatureId() : gdb::ExtFeatureId_t(), leg.MapId(),
                  data <= 100 ? 0x02 : leg.LinkType(), leg.Direction(), leg.Polyline());
      if (data >= 151) {
        want.Ascent(leg.Ascent());
        want.Descent(leg.Descent());
      }
      ExpectSameLeg(read, want);
    }
  }
}

TEST(GdbPath, AbsentAscentHasPlaceholdersOnlyInOldHeaders) {
  const Path_t leg(Pos(0), Pos(1));
  const Bytes old = Written(leg, 188, 101);
  const Bytes current = Written(leg, 188, 102);
  // At data version 188 positions carry no altitude, so the difference is the two 8-byte
  // placeholders of ascent and descent alone.
  EXPECT_EQ(old.size(), current.size() + 16);
  EXPECT_EQ(Bytes(current.end() - 2, current.end()), Bytes({0, 0}));
  EXPECT_EQ(Bytes(old.end() - 18, old.end()), Cat({Bytes{0}, F64(0.0), Bytes{0}, F64(0.0)}));
  Path_t read;
  Reader_t r(old, 188, 101);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(read.Polyline(), leg.Polyline());
  EXPECT_FALSE(read.Ascent().IsKnown() || read.Descent().IsKnown());
}

TEST(GdbPath, DamagedRecordsLeaveTheLegUnchanged) {
  const Bytes good = RoadLegBytes(188, 102);
  // Offset 15: one leading byte, the 32-bit type, two 32-bit ids and the two-byte link type.
  const std::size_t directionAt = 1 + 4 + 4 + 4 + 2;
  const std::size_t typeAt = 1;
  struct Case {
    char const* what;
    Bytes bytes;
  };
  Bytes direction3 = good;
  direction3[directionAt] = 3;
  Bytes directionNegative = good;
  for (int i = 0; i < 4; ++i) directionNegative[directionAt + i] = 0xFF;
  Bytes type4 = good;
  type4[typeAt] = 4;
  Bytes badBox = good;
  // Offset 47 is the box flag: 15, then 4 for the direction, 4 for the count and 3 positions of 8
  // bytes.
  badBox[directionAt + 4 + 4 + 3 * 8] = 2;
  const Case cases[] = {{"direction 3", direction3},
                        {"direction -1", directionNegative},
                        {"type 4", type4},
                        {"box flag 2", badBox},
                        {"short", Bytes(good.begin(), good.end() - 1)}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // The leg starts with other contents than the record, so a Read that assigned fields before
    // the whole record proved good would show. The short case loses only the last byte, inside the
    // descent, after all else has been read.
    Path_t leg = gdbtest::RoadLeg(3);
    Reader_t r(c.bytes, 188);
    leg.Read(r.In());
    EXPECT_FALSE(r.Good());
    ExpectSameLeg(leg, gdbtest::RoadLeg(3));
  }
  // A failed stream reads nothing.
  Path_t leg;
  Reader_t r(good, 188);
  r.Stream().setstate(bin::ios::errorbit);
  leg.Read(r.In());
  ExpectSameLeg(leg, Path_t());
}

// The ends are looked up in memory and in a real database alike.
template <class Positions>
class GdbPathEnds : public testing::Test {};
using PositionSources = testing::Types<gdbtest::WaypointPositions_t, gdbtest::DatabasePositions_t>;
// Runs each test of the suite once per position source.
TYPED_TEST_SUITE(GdbPathEnds, PositionSources);

TYPED_TEST(GdbPathEnds, EndsAreLookedUpAmongTheDatabaseWaypoints) {
  TypeParam waypoints;
  waypoints.Add(L"Start", Pos(0));
  waypoints.Add(L"End", Pos(3));
  // Names match the keys whatever their case.
  const Path_t leg(gdbtest::Wpt(L"start"), gdbtest::Wpt(L"End"), waypoints);
  EXPECT_EQ(leg.Type(), Path_t::Direct);
  EXPECT_EQ(leg.Polyline(), Path_t(Pos(0), Pos(3)).Polyline());
}

// GoogleTest runs suites whose names end in DeathTest before the others, hence a suite of its own.
template <class Positions>
class GdbPathEndsDeathTest : public testing::Test {};
TYPED_TEST_SUITE(GdbPathEndsDeathTest, PositionSources);

TYPED_TEST(GdbPathEndsDeathTest, AMissingWaypointIsABrokenPrecondition) {
  TypeParam waypoints;
  waypoints.Add(L"Start", Pos(0));
  // The empty pattern accepts any message; only the end of the child process counts, and an
  // exception would not pass. Each end is tried as the missing one.
  EXPECT_DEATH(Path_t(gdbtest::Wpt(L"Start"), gdbtest::Wpt(L"Nowhere"), waypoints), "");
  EXPECT_DEATH(Path_t(gdbtest::Wpt(L"Nowhere"), gdbtest::Wpt(L"Start"), waypoints), "");
}

}  // namespace gdbpathtest
