// Route points and their neighbours: via points and auto-routed nodes (fields, stream form
// across versions, equality, displayed times), manoeuvre codes, route keys and the route-0
// record.
#include <gtest/gtest.h>

#include "DOC_Exception.h"
#include "GDB_Maneuver.h"
#include "GDB_Route0.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GdbFakeProfileManager.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbRouteBuilders.h"
#include "GdbTestStreams.h"

using gdb::Maneuver_t;
using gdb::RouteNode_t;
using gdb::RouteWaypoint_t;
using gdbtest::Bytes;
using gdbtest::Cat;
using gdbtest::F64;
using gdbtest::I32;
using gdbtest::Pos;
using gdbtest::Reader_t;
using gdbtest::Text;
using gdbtest::U32;
using gdbtest::Written;

namespace gdbroutepointtest {

using gdbtest::literal::B;
using gdbtest::literal::PositionBytes;

// Route points read through the profile manager: a fake one for every test here.
class GdbRoutePoint : public testing::Test {
 protected:
  gdbtest::FakeProfileManager_t mProfiles;
  // Must stay below mProfiles: members are built in order of declaration and destroyed in reverse,
  // so the manager exists for as long as it is installed.
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};

  // Reads over `start`, which is passed by value. A test can hand in a point that is already
  // filled and see in the returned copy what Read replaced, while its own object stays as it was.
  template <class T>
  T ReadBack(Bytes const& bytes, unsigned short data, unsigned short header = 102, T start = T()) {
    Reader_t r(bytes, data, header);
    start.Read(r.In());
    EXPECT_TRUE(r.Good());
    return start;
  }
};

// Equal leaves the key's type and the leg out of the comparison, so both are checked here in
// addition. A loss of either in the stream would otherwise go unnoticed.
void ExpectSameStoredVia(RouteWaypoint_t const& a, RouteWaypoint_t const& b) {
  EXPECT_TRUE(a.Equal(b));
  EXPECT_EQ(a.WaypointId().Type().Type(), b.WaypointId().Type().Type());
  EXPECT_EQ(a.Path().Polyline(), b.Path().Polyline());
  EXPECT_EQ(a.Path().Type(), b.Path().Type());
}

TEST_F(GdbRoutePoint, ViaGoldenBytes) {
  const RouteWaypoint_t via = gdbtest::FullVia();
  // An optional value is a presence byte followed by the value, so the aux flag takes two bytes: 1
  // for present and 1 for true. The point's type has no presence byte. The leg's bytes come from
  // the writer itself, so this test does not pin down the leg's own layout.
  const Bytes expected =
      Cat({Text("Gipfel \xC3\xA9"), I32(0), Written(gdbtest::RoadLeg(0), 188),  // key, leg
           B({1}), I32(1600000000), B({1}), I32(1600000900),                   // arrival, departure
           B({1}), F64(600.0), B({1}), F64(1.5), B({1}), F64(-2.25), B({1, 1}),  // stop, aux values, aux flag
           I32(1), B({1}), I32(3), B({1}), F64(300.0),                           // type, profile, layover
           B({1}), U32(3), PositionBytes(Pos(0)), PositionBytes(Pos(1)), PositionBytes(Pos(2))});
  ASSERT_EQ(Written(via, 188), expected);

  const RouteWaypoint_t read = ReadBack<RouteWaypoint_t>(expected, 188);
  ExpectSameStoredVia(read, via);
  EXPECT_EQ(read.Path().LinkId(), via.Path().LinkId());
}

TEST_F(GdbRoutePoint, ViaStreamFormAcrossGates) {
  RouteWaypoint_t via = gdbtest::FullVia();
  // One absent value among the set ones shows that the fields after it are still read from the
  // right place in both header forms.
  via.ArrivalTime(glo::Optional_t<glo::Time_t>());
  for (unsigned short header : {101, 102}) {
    // The versions come in pairs around each change of the form: 152/153 for the type, 166/167 for
    // the profile, 177/178 for the layover and 182/183 for the suggested polyline. 144 is the
    // oldest one that can be read.
    for (unsigned short data : {144, 152, 153, 166, 167, 177, 178, 182, 183, 188}) {
      SCOPED_TRACE(testing::Message() << "data " << data << " header " << header);
      const RouteWaypoint_t read = ReadBack<RouteWaypoint_t>(Written(via, data, header), data, header);
      EXPECT_EQ(read.Type(), data >= 153 ? RouteWaypoint_t::Shaping : RouteWaypoint_t::Via);
      EXPECT_EQ(read.ProfileId().IsKnown(), data >= 167);
      EXPECT_EQ(read.DefaultLayover().IsKnown(), data >= 178);
      EXPECT_EQ(read.SuggestedPolyline().IsKnown(), data >= 183);
      EXPECT_FALSE(read.ArrivalTime().IsKnown());
      EXPECT_TRUE(read.StopDuration().Equal(via.StopDuration()));
      EXPECT_TRUE(read.AuxFlag().Equal(via.AuxFlag()));
      // Below 183 at least one field of the point is not stored, so a full comparison would fail.
      if (data >= 183) ExpectSameStoredVia(read, via);
    }
  }
  // Absent optionals: a zero byte, and in old headers a placeholder of the value's form.
  const RouteWaypoint_t bare(gdbtest::Wpt(L"X"), gdb::Path_t());
  const std::size_t current = Written(bare, 188, 102).size();
  const std::size_t old = Written(bare, 188, 101).size();
  // Two times (4 each), three doubles, a bool, a profile (4), a layover (8), an empty
  // polyline (4); plus the leg's ascent and descent (8 each).
  EXPECT_EQ(old - current, 4u + 4u + 8u * 3 + 1 + 4 + 8 + 4 + 16);
  const RouteWaypoint_t read = ReadBack<RouteWaypoint_t>(Written(bare, 188, 101), 188, 101);
  EXPECT_TRUE(read.Equal(bare));
  // The placeholders of the old header are read past and must not turn into known values.
  EXPECT_FALSE(read.SuggestedPolyline().IsKnown() || read.ArrivalTime().IsKnown() || read.AuxFlag().IsKnown());
}

TEST_F(GdbRoutePoint, ViaOfVersion152IgnoresWhatFollowsRow8) {
  const Bytes newer = Written(gdbtest::FullVia(), 188);
  // A record of version 188 is read as if it were 152. This works because the later fields were
  // added at the end and the part before them has the same bytes in both versions.
  Reader_t r(newer, 152);
  RouteWaypoint_t read;
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(read.Type(), RouteWaypoint_t::Via);
  EXPECT_FALSE(read.ProfileId().IsKnown() || read.DefaultLayover().IsKnown() || read.SuggestedPolyline().IsKnown());
  // What is left must be exactly the part that 188 writes beyond 152. A smaller rest would mean
  // that the reader had taken bytes of a later field.
  EXPECT_EQ(r.Stream().RemainingSize(), Written(gdbtest::FullVia(), 188).size() - Written(gdbtest::FullVia(), 152).size());
}

TEST_F(GdbRoutePoint, UnknownProfilesAreDroppedAndCalculatedValuesCleared) {
  RouteWaypoint_t via = gdbtest::FullVia();
  via.ProfileId(12);
  via.TravelTime(glo::TimeSpan_t(5.0));
  via.CalculatedArrival(glo::Time_t(100L));
  via.CalculatedDeparture(glo::Time_t(200L));
  via.LegDistance(33.0);
  const Bytes bytes = Written(via, 188);
  // This read has to come before the profile is removed: it shows that 12 is stored and accepted
  // as long as the manager knows it. The same bytes then give an unknown profile.
  EXPECT_EQ(ReadBack<RouteWaypoint_t>(bytes, 188).ProfileId().Value(), 12);
  mProfiles.Remove(12);
  // Read over a point whose calculated values are set: they do not survive.
  const RouteWaypoint_t read = ReadBack<RouteWaypoint_t>(bytes, 188, 102, via);
  EXPECT_FALSE(read.ProfileId().IsKnown());
  EXPECT_FALSE(read.CalculatedTravelTime().IsKnown() || read.CalculatedArrival().IsKnown() ||
               read.CalculatedDeparture().IsKnown() || read.LegDistance().IsKnown());
  // With no calculated travel time the getter answers zero seconds instead of failing.
  EXPECT_EQ(read.TravelTime().Seconds(), 0.0);
}

// The points are cut at several places, up to one byte before the end. In that last case nearly
// all fields have been read well, yet the target must not show any of them, so Read may not assign
// to its object before the whole record is in.
TEST_F(GdbRoutePoint, DamagedPointsLeaveTheTargetUnchanged) {
  const Bytes via = Written(gdbtest::FullVia(), 188);
  const Bytes node = Written(gdbtest::Node(1, 60.0), 188);
  for (std::size_t cut : {std::size_t(1), std::size_t(9), via.size() / 2, via.size() - 1}) {
    RouteWaypoint_t target = gdbtest::Via(L"Keep", 7);
    Reader_t r(Bytes(via.begin(), via.begin() + static_cast<long>(cut)), 188);
    target.Read(r.In());
    EXPECT_FALSE(r.Good());
    EXPECT_EQ(target.WaypointId().Name().Str(), L"Keep");
    EXPECT_EQ(target.Path().Polyline(), gdbtest::Via(L"Keep", 7).Path().Polyline());
  }
  // Three bytes end inside the position, which takes eight and is the first field of a node.
  for (std::size_t cut : {std::size_t(3), node.size() / 2, node.size() - 1}) {
    RouteNode_t target = gdbtest::Node(9, 5.0, L"Keep");
    Reader_t r(Bytes(node.begin(), node.begin() + static_cast<long>(cut)), 188);
    target.Read(r.In());
    EXPECT_FALSE(r.Good());
    EXPECT_EQ(target.TurnDirections(), L"Keep");
    EXPECT_EQ(target.Position(), Pos(9));
  }
}

// A version below 144 is reported by an exception, unlike a damaged record, which merely leaves
// the stream in a failed state.
TEST_F(GdbRoutePoint, OldVersionsAreRefused) {
  Reader_t r(Written(gdbtest::FullVia(), 188), 143);
  RouteWaypoint_t via;
  EXPECT_THROW(via.Read(r.In()), doc::InvalidVersionException_t);
  Reader_t rn(Written(gdbtest::Node(1, 1.0), 188), 143);
  RouteNode_t node;
  EXPECT_THROW(node.Read(rn.In()), doc::InvalidVersionException_t);
}

// EXPECT_DEATH runs its statement in a child process, so the test goes on after each one. Writing
// an old version ends the program, whereas reading one throws. The last statement asks a point
// without any times or durations for its layover.
TEST(GdbRoutePointDeathTest, WritingOldVersionsAndAskingTheWrongKindAreBrokenPreconditions) {
  const RouteWaypoint_t via = gdbtest::FullVia();
  const RouteNode_t node = gdbtest::Node(1, 1.0);
  EXPECT_DEATH((void)Written(via, 143), "");
  EXPECT_DEATH((void)Written(node, 143), "");
  EXPECT_DEATH((void)via.RouteNode(), "");
  EXPECT_DEATH((void)via.Maneuver(), "");
  EXPECT_DEATH((void)node.RouteWaypoint(), "");
  EXPECT_DEATH((void)RouteWaypoint_t().LayoverTimeForDisplay(), "");
}

TEST_F(GdbRoutePoint, NodeGoldenBytes) {
  const RouteNode_t node = gdbtest::Node(1, 60.0, L"Left \u00fc");
  // The node is built without a leg, so a default one is written. Its last two bytes are the
  // absent ascent and descent.
  const Bytes defaultLeg = Cat({B({0}), I32(3), U32(0xFFFFFFFF), U32(0), B({0, 0}), I32(0), U32(0), B({1}),
                                B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), B({0, 0})});
  const Bytes expected = Cat({PositionBytes(Pos(1)), I32(10), U32(0x1234), U32(901), B({0x1F, 0, 0, 0, 0, 0, 0, 1}),
                              B({3, 0}), U32(60), Text("Left \xC3\xBC"), B({0x35}), defaultLeg, B({1}), F64(481.5)});
  ASSERT_EQ(Written(node, 188), expected);
  // Version 150 has neither the altitude (a presence byte and eight bytes of value, 9 in all) nor
  // the leg's last two bytes. Both stand at the end of the record, one behind the other, so
  // cutting off 11 bytes gives the older form.
  ASSERT_EQ(Written(node, 150), Bytes(expected.begin(), expected.end() - 9 - 2));

  RouteNode_t read = ReadBack<RouteNode_t>(expected, 188);
  EXPECT_TRUE(read.Equal(node));
  EXPECT_EQ(read.TurnDirections(), node.TurnDirections());
  EXPECT_EQ(read.Maneuver(), node.Maneuver());
  EXPECT_EQ(read.TravelTime(), node.TravelTime());
  EXPECT_TRUE(read.Altitude().Equal(node.Altitude()));
  EXPECT_EQ(node.NodeId(), 77u);
  // The node id takes no part in the stream: 77 goes in, and the node read back has the value for
  // no id.
  EXPECT_EQ(read.NodeId(), 0xFFFFFFFFu);
  read = ReadBack<RouteNode_t>(Written(node, 150), 150);
  EXPECT_FALSE(read.Altitude().IsKnown());
}

TEST_F(GdbRoutePoint, NodeTravelTimeIsStoredInWholeSeconds) {
  struct Case {
    double seconds;
    uint32_t stored;
  };
  // The time is rounded to the nearest second, and the range is checked on the rounded value: -0.4
  // becomes 0 and is accepted, and 4294967295.4 becomes the largest 32-bit number.
  const Case cases[] = {{12.5, 13}, {12.49, 12}, {0.0, 0}, {-0.4, 0}, {4294967295.4, 4294967295u}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.seconds);
    const Bytes bytes = Written(gdbtest::Node(1, c.seconds), 188);
    // The travel time starts at byte 30, after the position (8), the type, the map id and the link
    // id (4 each), the feature id (8) and the link type (2).
    const std::size_t at = 8 + 4 + 4 + 4 + 8 + 2;
    EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + 4), U32(c.stored));
    EXPECT_EQ(ReadBack<RouteNode_t>(bytes, 188).TravelTime().Seconds(), static_cast<double>(c.stored));
  }
  // These round to -1, to 4294967296 and to a far larger number, none of which fits into 32
  // unsigned bits. The writer throws instead of storing a wrapped value.
  for (double outside : {-0.6, 4294967295.5, 1e20}) {
    EXPECT_THROW((void)Written(gdbtest::Node(1, outside), 188), base::except::OutOfRange_t) << outside;
  }
}

TEST_F(GdbRoutePoint, EqualityIgnoresLegsAndCalculatedValues) {
  // Nodes: the turn text, travel time, manoeuvre, leg and altitude take no part.
  RouteNode_t a = gdbtest::Node(2, 10.0, L"Left");
  // The node id differs as well, 1 against 77, and is ignored like the others.
  RouteNode_t b(Pos(2), glo::Optional_t<double>(), gdb::WaypointType_t::Type_t(10), 0x1234u, 902u, 1u,
                a.FeatureId(), 3, glo::TimeSpan_t(99.0), L"Right", Maneuver_t(1));
  b.Path(gdbtest::RoadLeg(5));
  EXPECT_TRUE(a.Equal(b));
  // The altitude, time and text differ from `a` too, but they do not count, so the 4 in place of 3
  // is what makes the nodes unequal. The next node does the same with type 12 in place of 10.
  const RouteNode_t differentClass(Pos(2), 0.0, gdb::WaypointType_t::Type_t(10), 0x1234u, 902u, 1u, a.FeatureId(), 4,
                                   glo::TimeSpan_t(), L"", Maneuver_t());
  EXPECT_FALSE(a.Equal(differentClass));
  const RouteNode_t differentType(Pos(2), 0.0, gdb::WaypointType_t::Type_t(12), 0x1234u, 902u, 1u, a.FeatureId(), 3,
                                  glo::TimeSpan_t(), L"", Maneuver_t());
  EXPECT_FALSE(a.Equal(differentType));

  // Via points: names ignore case; legs and calculated values take no part.
  RouteWaypoint_t v = gdbtest::FullVia();
  RouteWaypoint_t w = v;
  // The new key differs in case, including the accented letter, and in its type. Neither makes the
  // points unequal.
  w.WaypointId(gdb::WaypointId_t(gdb::Name_t(L"GIPFEL \u00c9"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(3))));
  w.Path(gdb::Path_t());
  w.LegDistance(5.0);
  w.CalculatedArrival(glo::Time_t(5L));
  EXPECT_TRUE(v.Equal(w));
  using Change_t = void (*)(RouteWaypoint_t&);
  // Each entry changes one field of a copy, so a field forgotten in Equal shows up under its
  // index. A new field that counts for equality needs an entry here.
  const Change_t changes[] = {
      [](RouteWaypoint_t& p) { p.WaypointId(gdbtest::Wpt(L"Other")); },
      [](RouteWaypoint_t& p) { p.Type(RouteWaypoint_t::Via); },
      [](RouteWaypoint_t& p) { p.ArrivalTime(glo::Optional_t<glo::Time_t>()); },
      [](RouteWaypoint_t& p) { p.DepartureTime(glo::Time_t(1L)); },
      [](RouteWaypoint_t& p) { p.StopDuration(glo::TimeSpan_t(1.0)); },
      [](RouteWaypoint_t& p) { p.AuxValue1(glo::Optional_t<double>()); },
      [](RouteWaypoint_t& p) { p.AuxValue2(0.0); },
      [](RouteWaypoint_t& p) { p.AuxFlag(false); },
      [](RouteWaypoint_t& p) { p.DefaultLayover(glo::TimeSpan_t(301.0)); },
      [](RouteWaypoint_t& p) { p.ProfileId(glo::Optional_t<int>()); },
      [](RouteWaypoint_t& p) { p.SuggestedPolyline(geo::Polyline_t{Pos(0)}); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    RouteWaypoint_t changed = v;
    changes[i](changed);
    EXPECT_FALSE(v.Equal(changed)) << "change " << i;
    // Some changes make a known value absent. Comparing in both directions catches a check that
    // looks at the presence on one side alone.
    EXPECT_FALSE(changed.Equal(v)) << "change " << i;
  }
}

// Positions from memory and from a real database.
template <class Positions>
class GdbRoutePointPositions : public testing::Test {};
using PositionSources = testing::Types<gdbtest::WaypointPositions_t, gdbtest::DatabasePositions_t>;
// The test below runs once for each source, so the source in memory is held to the same answers as
// the database.
TYPED_TEST_SUITE(GdbRoutePointPositions, PositionSources);

TYPED_TEST(GdbRoutePointPositions, InterfaceOfBothKinds) {
  TypeParam waypoints;
  waypoints.Add(L"A", Pos(4));
  // The point is named "a" and the source holds "A", so the lookup must ignore case. Its leg
  // starts at Pos(0) while the source says Pos(4), which shows that a via point's position comes
  // from the source. A node carries its own position.
  const RouteWaypoint_t via = gdbtest::Via(L"a", 0);
  const RouteNode_t node = gdbtest::Node(2, 7.0, L"Keep right");
  gdb::RoutePointIntf_t const& v = via;
  gdb::RoutePointIntf_t const& n = node;
  EXPECT_FALSE(v.IsRouteNode());
  EXPECT_TRUE(n.IsRouteNode());
  EXPECT_EQ(&v.RouteWaypoint(), &via);
  EXPECT_EQ(&n.RouteNode(), &node);
  EXPECT_EQ(v.Position(waypoints), Pos(4));
  EXPECT_EQ(n.Position(waypoints), Pos(2));
  EXPECT_EQ(v.TravelTime().Seconds(), 0.0);
  EXPECT_EQ(n.TravelTime().Seconds(), 7.0);
  EXPECT_EQ(v.TurnDirections(), L"");
  EXPECT_EQ(n.TurnDirections(), L"Keep right");
  EXPECT_EQ(n.Maneuver(), Maneuver_t(0x35));
  EXPECT_THROW((void)gdbtest::Via(L"Missing", 0).Position(waypoints), gdb::KeyNotFound_t);
  // The debug output runs on both kinds.
  v.DebugPrint();
  n.DebugPrint();
  gdbtest::FullVia().DebugPrint();
}

TEST_F(GdbRoutePoint, LayoverTimeForDisplay) {
  const glo::Time_t ten(1600000000L);
  struct Case {
    char const* what;
    void (*set)(RouteWaypoint_t&, glo::Time_t);
    double seconds;
  };
  // The seconds differ between the competing rules, so a result tells which one was used. A stop
  // duration comes first, then the time between arrival and departure. The default layover serves
  // when it stands alone.
  const Case cases[] = {
      {"default layover alone", [](RouteWaypoint_t& p, glo::Time_t) { p.DefaultLayover(glo::TimeSpan_t(900.0)); },
       900},
      {"default layover and a fixed arrival",
       [](RouteWaypoint_t& p, glo::Time_t t) {
         p.DefaultLayover(glo::TimeSpan_t(900.0));
         p.ArrivalTime(t);
         // A fixed arrival with a known departure gives 1200 s, and the default of 900 s is passed
         // over.
         p.CalculatedDeparture(t + glo::TimeSpan_t(1200.0));
       },
       1200},
      {"stop duration wins",
       [](RouteWaypoint_t& p, glo::Time_t t) {
         p.StopDuration(glo::TimeSpan_t(600.0));
         p.DefaultLayover(glo::TimeSpan_t(900.0));
         p.ArrivalTime(t);
         // The fixed times alone would give 60 s and the default 900 s, so 600 can come from the
         // stop duration alone.
         p.DepartureTime(t + glo::TimeSpan_t(60.0));
       },
       600},
      {"fixed times over calculated ones",
       [](RouteWaypoint_t& p, glo::Time_t t) {
         p.CalculatedArrival(t);
         p.CalculatedDeparture(t + glo::TimeSpan_t(5.0));
         // The arrival is known as a calculated value only, but the fixed departure replaces the
         // calculated one: 120 s, not 5 s.
         p.DepartureTime(t + glo::TimeSpan_t(120.0));
       },
       120},
      {"calculated times", [](RouteWaypoint_t& p, glo::Time_t t) {
         p.CalculatedArrival(t);
         p.CalculatedDeparture(t + glo::TimeSpan_t(30.0));
       },
       30},
  };
  for (Case const& c : cases) {
    RouteWaypoint_t via;
    c.set(via, ten);
    EXPECT_EQ(via.LayoverTimeForDisplay().Seconds(), c.seconds) << c.what;
  }
}

TEST(GdbManeuver, BitsAndStreamForm) {
  // 0x35 is 001 10101 in bits: the lower five give turn 21, the upper three give map jump 1.
  const Maneuver_t jump(0x35);
  EXPECT_EQ(jump.Turn(), 21u);
  EXPECT_TRUE(jump.IsMapJump());
  EXPECT_EQ(jump.MapJump(), 1u);
  EXPECT_TRUE(Maneuver_t(0x14).IsMapJump());
  EXPECT_FALSE(Maneuver_t(0x16).IsMapJump());
  // 0xCA is 110 01010 in bits: turn 10, with the two highest bits set for the left side and the
  // exit. 0x0A is the same turn without them, and both answers are then false.
  const Maneuver_t ramp(0xCA);
  EXPECT_EQ(ramp.Turn(), 10u);
  EXPECT_TRUE(ramp.RampIsLeft());
  EXPECT_TRUE(ramp.RampIsExit());
  EXPECT_FALSE(Maneuver_t(0x0A).RampIsLeft() || Maneuver_t(0x0A).RampIsExit());

  EXPECT_EQ(Written(ramp, 110), Bytes{0xCA});
  EXPECT_TRUE(Written(ramp, 109).empty());
  // Starts with a value other than zero, so that the reset by version 109 can be seen. That
  // version has no byte for the manoeuvre, and the 0xCA in the stream is not used.
  Maneuver_t read(0x77);
  Reader_t r(Bytes{0xCA}, 109);
  read.Read(r.In());
  EXPECT_EQ(read, Maneuver_t(0));
  Reader_t r110(Bytes{0xCA}, 110);
  read.Read(r110.In());
  EXPECT_EQ(read, ramp);
  Reader_t empty(Bytes{}, 110);
  // At version 110 the byte is required. Without it the stream fails and the previous value stays.
  read.Read(empty.In());
  EXPECT_FALSE(empty.Good());
  EXPECT_EQ(read, ramp);
}

// The upper bits mean different things for different turns, so a getter may be called for its own
// turn codes only: turn 10 has no map jump, turn 21 no ramp side and turn 11 no ramp exit.
TEST(GdbManeuverDeathTest, FieldsOutsideTheirTurnCodes) {
  EXPECT_DEATH((void)Maneuver_t(0x0A).MapJump(), "");
  EXPECT_DEATH((void)Maneuver_t(0x35).RampIsLeft(), "");
  EXPECT_DEATH((void)Maneuver_t(0x0B).RampIsExit(), "");
}

TEST(GdbRouteId, KeyAndStreamForm) {
  const gdb::RouteId_t automatic;
  EXPECT_TRUE(automatic.AutoNamed());
  EXPECT_FALSE(automatic.ReadOnly());
  const gdb::RouteId_t named(gdb::Name_t(L" Tour \u00e9 "));
  EXPECT_FALSE(named.AutoNamed());
  EXPECT_EQ(named.String(), L"Route: Tour \u00e9");
  EXPECT_FALSE(named < gdb::RouteId_t(gdb::Name_t(L"TOUR \u00c9")));
  // By character code "B" would come before "a", so this order holds only when case is ignored.
  EXPECT_TRUE(gdb::RouteId_t(gdb::Name_t(L"a")) < gdb::RouteId_t(gdb::Name_t(L"B")));

  const gdb::RouteId_t key(gdb::Name_t(L"Rte"), true, true);
  const Bytes bytes = Cat({Text("Rte"), B({1})});
  EXPECT_EQ(Written(key, 188), bytes);
  // Both flags start out opposite to the expected result. The stream holds the automatic flag but
  // not the read-only one, so reading sets the first and clears the second.
  gdb::RouteId_t read(gdb::Name_t(L"Old"), false, true);
  Reader_t r(bytes, 188);
  read.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(read.Name().Str(), L"Rte");
  EXPECT_TRUE(read.AutoNamed());
  EXPECT_FALSE(read.ReadOnly());
  // The name is complete but the flag byte is missing, and even the name must not be taken over.
  Reader_t shortened(Text("Rte"), 188);
  read = gdb::RouteId_t(gdb::Name_t(L"Old"));
  read.Read(shortened.In());
  EXPECT_FALSE(shortened.Good());
  EXPECT_EQ(read.Name().Str(), L"Old");
}

TEST(GdbRoute0, ReadKeepsTheRecordOnFailure) {
  gdb::Route0_t record;
  // The first byte after the name belongs to the key, as its automatic flag, and the second is the
  // record's own flag.
  Reader_t r(Cat({Text("Zero"), B({0, 1})}), 188);
  record.Read(r.In());
  ASSERT_TRUE(r.Good());
  EXPECT_EQ(record.RouteId().Name().Str(), L"Zero");
  EXPECT_FALSE(record.RouteId().AutoNamed());
  EXPECT_FALSE(record.RouteId().ReadOnly());
  EXPECT_TRUE(record.Flag());

  // The key is read whole, the flag is missing.
  Reader_t cut(Cat({Text("Other"), B({1})}), 188);
  record.Read(cut.In());
  EXPECT_FALSE(cut.Good());
  EXPECT_EQ(record.RouteId().Name().Str(), L"Zero");
  EXPECT_TRUE(record.Flag());
}

}  // namespace gdbroutepointtest
