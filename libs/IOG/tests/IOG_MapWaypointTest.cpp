// The waypoint records with texts and map identities (D108, D109, D109B, D110) against the
// bytes the tools' struct generator packs from the protocol's layout tables, their reading
// checks, the field and class rules, and routed points.
#include <gtest/gtest.h>

#include <memory>

#include "GLO_Exception.h"
#include "IOA_Exception.h"
#include "IOG_Exception.h"
#include "IOG_Makers.h"
#include "IOL_Exception.h"
#include "TLX_LinkRecords.h"

namespace iog_mapwaypointtest {

using Bytes_t = std::vector<unsigned char>;

// The protocol affects the record's id: the maker test at the end passes A201 instead and gets id
// 30.
const ioa::Protocol_t kA100{'A', 100};

// Arguments are a data type number followed by field=value pairs. Fields left out take the
// generator's defaults, which equal the values of a freshly made record.
Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes("mwpt " + arguments); }

// The capabilities matter for type 109 only in these tests: with A904 in the list the maker
// returns D109B, without it D109.
std::unique_ptr<iog::MapWaypoint_t> Make(int type, bool autoRouting = false) {
  ioa::Protocols_t capabilities;
  if (autoRouting) capabilities = ioa::Protocols_t{{'A', 100}, {'D', 109}, {'A', 904}};
  std::unique_ptr<iog::Waypoint_t> made = iog::MakeWaypoint(kA100, {'D', static_cast<uint16_t>(type)}, capabilities);
  return std::unique_ptr<iog::MapWaypoint_t>(dynamic_cast<iog::MapWaypoint_t*>(made.release()));
}

iol::Frame_t FrameOf(const Bytes_t& bytes) { return iol::Frame_t(35, bytes.data(), bytes.size()); }

// Gathers the three output arguments of ProduceGdbWaypoint. The name stands apart from the key
// because the key comes back with an empty name and only its type set; a caller has to join the
// two.
struct Produced_t {
  std::string name;
  gdb::WaypointId_t key;
  gdb::Waypoint_t waypoint;
};

Produced_t Produce(const iog::MapWaypoint_t& record) {
  Produced_t out;
  record.ProduceGdbWaypoint(out.name, out.key, out.waypoint);
  return out;
}

// Runs the whole reading path: generated bytes into a frame, the frame into a record, the record
// into a waypoint. The type number picks the record class and also leads the generator's
// arguments, so the two cannot disagree.
Produced_t Read(int type, const std::string& fields) {
  std::unique_ptr<iog::MapWaypoint_t> record = Make(type);
  record->AcceptFrame(FrameOf(Generated(std::to_string(type) + " " + fields)));
  return Produce(*record);
}

// Builds the complete key that writing needs, with both name and type, unlike the nameless key
// that reading produces.
gdb::WaypointId_t Key(const std::wstring& name, int type) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(iog::WaypointType_t(type)));
}

// Each row makes two round trips: frame to record to frame, and then through a geodata waypoint
// into a second record. The first must always keep the bytes; the second only where the waypoint
// has a matching place for each field.
TEST(IogMapWaypointTest, RecordsReadIntoWaypointsAndGoBackAsTheSameBytes) {
  struct Row_t {
    int type;
    std::string fields;
  };
  // Positions count 2^30 units to 90 degrees, so this latitude of 2^29 is 45 degrees north and the
  // longitude of -2^30 is 90 degrees west.
  const std::string map = " fcls=5 sub=2 map=7 id=9 ext=0102030405060708 lat=536870912 lon=-1073741824 alt=12.5 ";
  const std::vector<Row_t> rows = {
      {110, "cls=0x80 color=8 dspl=2 sym=8313" + map + "depth=3 prox=40 state=KS cc=US ete=0 temp=21.5 time=1000 "
                                                       "cat=5 ident=Home cmnt=''"},
      {110, "cls=0 color=8 dspl=1 lat=1000 lon=2000 alt=0 ete=0 cat=65535 ident=Well 'cmnt=by the door'"},
      {110, "cls=0x82 color=8 ete=0 ident=Corner cross=Elm"},
      {109, "cls=0x83 color=8 dspl=1 sym=8314" + map + "state=KS ete=0 ident=Shop 'addr=1 Main St'"},
      {108, "cls=0x81 color=8 dspl=2 sym=8335 fcls=5 sub=2 map=7 id=9 prox=20 ident=Tank"},
      {108, "cls=0x80 color=8 ident=Town 'fac=Town Hall' city=Upton"},
  };
  for (const Row_t& row : rows) {
    const Bytes_t bytes = Generated(std::to_string(row.type) + " " + row.fields);
    std::unique_ptr<iog::MapWaypoint_t> record = Make(row.type);
    record->AcceptFrame(FrameOf(bytes));
    EXPECT_EQ(record->ProduceFrame().Bytes(), bytes) << row.fields;
    EXPECT_FALSE(record->IsRouteNode());
    const Produced_t produced = Produce(*record);
    std::unique_ptr<iog::MapWaypoint_t> back = Make(row.type);
    // The produced key has no name, so a full key is put together from the name and the key's
    // type. Widening character by character is enough because the names in the rows are plain
    // ASCII.
    back->AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(std::wstring(produced.name.begin(), produced.name.end())),
                                              produced.key.Type()),
                            produced.waypoint);
    // The facility and the cross road travel as address and city.
    if (row.fields.find("fac=") == std::string::npos && row.fields.find("cross=") == std::string::npos) {
      EXPECT_EQ(back->ProduceFrame().Bytes(), bytes) << row.fields;
    }
    // One byte less must already be refused; a record may not be accepted with its last text cut
    // off.
    Bytes_t cut = bytes;
    cut.pop_back();
    EXPECT_THROW(Make(row.type)->AcceptFrame(FrameOf(cut)), iol::BadFrame_t) << row.fields;
  }
  const Produced_t home = Read(110, rows[0].fields);
  EXPECT_EQ(home.name, "Home");
  // The name is handed out only through the separate string, so using this key as it stands would
  // lose it.
  EXPECT_TRUE(home.key.NameRef().Str().empty());
  EXPECT_EQ(home.key.Type().Type(), iog::Type110_t::ValueOf(0x80).value());
  EXPECT_EQ(home.waypoint.Position().Lat(), 536870912);
  EXPECT_EQ(home.waypoint.Elevation().Value(), 12.5);
  EXPECT_EQ(home.waypoint.Temperature().Value(), 21.5);
  // The record's time counts seconds from the GPS epoch.
  EXPECT_EQ(home.waypoint.CreationTime().Value(), glo::GpsEpoch() + glo::TimeSpan_t(1000.0));
  EXPECT_EQ(home.waypoint.CategoryBits(), 5);
  EXPECT_EQ(home.waypoint.State(), L"KS");
  // D110 delivers its 32-bit id as a link id and leaves the feature id at 0xFFFFFFFF, which marks
  // none. D108 and D109 do the opposite.
  EXPECT_EQ(home.waypoint.LinkId(), 9u);
  EXPECT_EQ(home.waypoint.FeatureId(), 0xFFFFFFFFu);
  EXPECT_EQ(home.waypoint.FeatureClass(), 5);
  EXPECT_EQ(home.waypoint.FeatureSubClass(), 2);
  EXPECT_EQ(Read(110, rows[2].fields).waypoint.City(), L"Elm");
  EXPECT_EQ(Read(108, rows[5].fields).waypoint.StreetAddress(), L"Town Hall");
}

// Three outcomes are told apart: a code is replaced or kept, a wrong marker or attribute raises
// CommunicationsError_t, and a class, colour or display code outside its table raises BadFrame_t.
TEST(IogMapWaypointTest, ReadingChecksMarkersAttributesAndCodes) {
  std::unique_ptr<iog::MapWaypoint_t> d110 = Make(110);
  d110->AcceptFrame(FrameOf(Generated("110 color=31 dspl=3")));
  EXPECT_EQ(d110->colorCode, 0u);
  EXPECT_EQ(d110->displayCode, 0u);
  std::unique_ptr<iog::MapWaypoint_t> d109 = Make(109);
  // D109 keeps colour 31 although it refuses 20 below, so 31 is a value of its own there and not
  // just any code past the table.
  d109->AcceptFrame(FrameOf(Generated("109 color=31 attr=0x7F")));
  EXPECT_EQ(d109->colorCode, 31u);
  Make(108)->AcceptFrame(FrameOf(Generated("108 attr=0")));
  for (const char* thrown : {"109 attr=0x80", "109 attr=0x6F", "110 attr=0x70", "110 marker=2", "109 marker=0"}) {
    // stoi stops at the first blank, so the one string gives both the record type and the
    // generator's arguments.
    EXPECT_THROW(Make(std::stoi(thrown))->AcceptFrame(FrameOf(Generated(thrown))), glo::CommunicationsError_t)
        << thrown;
  }
  for (const char* bad : {"110 cls=2", "109 cls=1", "109 color=20", "109 dspl=3", "108 dspl=3", "108 color=16",
                                 "108 cls=0x47"}) {
    EXPECT_THROW(Make(std::stoi(bad))->AcceptFrame(FrameOf(Generated(bad))), iol::BadFrame_t) << bad;
  }
}

TEST(IogMapWaypointTest, UnsetValuesAndTimes) {
  EXPECT_FALSE(Read(110, "").waypoint.Elevation().IsKnown());
  // Zero is a real altitude, so it must not be taken as unset. For the time in the next check zero
  // does mean none.
  EXPECT_TRUE(Read(110, "alt=0").waypoint.Elevation().IsKnown());
  EXPECT_FALSE(Read(110, "time=0").waypoint.CreationTime().IsKnown());
  EXPECT_FALSE(Read(110, "'cmnt=set after the time'").waypoint.CreationTime().IsKnown());
  // The waypoint's temperature stays unknown for D109 even when the generator is given one.
  EXPECT_FALSE(Read(109, "alt=1e25 temp=5").waypoint.Temperature().IsKnown());

  gdb::Waypoint_t early;
  // One second before the epoch would be -1, which the unsigned field cannot hold as a time, so
  // the marker for no time is sent.
  early.CreationTime(glo::GpsEpoch() - glo::TimeSpan_t(1.0));
  std::unique_ptr<iog::MapWaypoint_t> record = Make(110);
  record->AcceptGdbWaypoint(Key(L"E", 0), early);
  EXPECT_EQ(record->time, 0xFFFFFFFFu);
  // The waypoint has no elevation, and 1.0e25 is how the record says so.
  EXPECT_EQ(record->altitude, 1.0e25f);
  // A time beyond what the field holds goes as no time; the waypoint still goes.
  gdb::Waypoint_t late;
  const glo::TimeSpan_t half(2147483647.0);
  // The sum is 2 * 2147483647 + 2 = 4294967296, or 2^32, one more than the largest 32-bit number.
  // Wrapping around would send 0, hence the check for 0xFFFFFFFF.
  late.CreationTime(glo::GpsEpoch() + half + half + glo::TimeSpan_t(2.0));
  record->AcceptGdbWaypoint(Key(L"L", 0), late);
  EXPECT_EQ(record->time, 0xFFFFFFFFu);
}

// One waypoint with every field filled is sent under different types, so what is missing from a
// record was dropped by the rules of its class and not because it was unset.
TEST(IogMapWaypointTest, FieldLimitsAndClassRules) {
  gdb::Waypoint_t full;
  // Sixty characters are ten more than the record sends, and the same goes for the name below.
  full.Description(std::wstring(60, L'c'));
  full.City(L"Upton");
  full.StreetAddress(L"1 Main St");
  full.FeatureClass(5);
  full.MapId(7);
  full.FeatureId(9);
  const std::wstring longName(60, L'n');

  std::unique_ptr<iog::MapWaypoint_t> user = Make(110);
  // Type 0 is a user waypoint: it keeps its comment but loses city, address and all map
  // identities, although the waypoint has them.
  user->AcceptGdbWaypoint(Key(longName, 0), full);
  EXPECT_EQ(user->identifier, std::string(50, 'n'));
  EXPECT_EQ(user->comment, std::wstring(50, L'c'));
  EXPECT_TRUE(user->city.empty());
  EXPECT_TRUE(user->address.empty());
  EXPECT_EQ(user->featureClass, 0);
  EXPECT_EQ(user->mapId, 0u);
  EXPECT_EQ(user->id, 0xFFFFFFFFu);
  EXPECT_EQ(user->extendedId, gdb::ExtFeatureId_t());
  EXPECT_EQ(user->colorCode, 8u);
  // The cut never splits a character of several bytes: the name comes back readable.
  user->AcceptGdbWaypoint(Key(std::wstring(49, L'n') + L"\u00e9x", 0), full);
  // The accented letter takes two bytes and would end at byte 51, past the limit of 50, so it is
  // left out whole. The text stops there: the x after it would have fitted but is not pulled
  // forward.
  EXPECT_EQ(user->identifier, std::string(49, 'n'));
  std::unique_ptr<iog::MapWaypoint_t> back = Make(110);
  back->AcceptFrame(user->ProduceFrame());
  EXPECT_EQ(Produce(*back).name, std::string(49, 'n'));

  std::unique_ptr<iog::MapWaypoint_t> address = Make(110);
  // Type 11 turns the rule round: the address and map identities go out and the comment is
  // dropped. The 9 comes from the feature id, as this waypoint sets no link id.
  address->AcceptGdbWaypoint(Key(L"A", 11), full);
  EXPECT_EQ(address->address, L"1 Main St");
  EXPECT_TRUE(address->comment.empty());
  EXPECT_EQ(address->mapId, 7u);
  EXPECT_EQ(address->id, 9u);

  // D108 sends a waypoint of a feature class beyond its byte as a user waypoint without
  // altitude.
  gdb::Waypoint_t wide(full);
  // 300 does not fit a byte, whose largest value is 255. The fallback changes the whole record:
  // the class becomes 0, the comment returns and even the known altitude of 100 is replaced by the
  // marker for none.
  wide.FeatureClass(300);
  wide.Elevation(glo::Optional_t<double>(100.0));
  std::unique_ptr<iog::MapWaypoint_t> d108 = Make(108);
  d108->AcceptGdbWaypoint(Key(L"W", 11), wide);
  EXPECT_EQ(d108->classCode, 0u);
  EXPECT_EQ(d108->altitude, 1.0e25f);
  EXPECT_EQ(d108->featureClass, 0);
  EXPECT_EQ(d108->comment, std::wstring(50, L'c'));
}

TEST(IogMapWaypointTest, RoutedPointsAndTheIdOfEachRecord) {
  // The first byte of the extended id decides whether a record is a route node: 0x21 is one, while
  // 0x20 in the next check is not, a difference of one bit.
  EXPECT_TRUE(Make(110) && [] {
    std::unique_ptr<iog::MapWaypoint_t> r = Make(110);
    r->AcceptFrame(FrameOf(Generated("110 ext=2100000000000000")));
    return r->IsRouteNode();
  }());
  std::unique_ptr<iog::MapWaypoint_t> plain = Make(110);
  plain->AcceptFrame(FrameOf(Generated("110 ext=2000000000000000")));
  EXPECT_FALSE(plain->IsRouteNode());

  // The record holds whole seconds and rounds to the nearest, halves upward: 2.5 becomes 3 and 2.4
  // becomes 2.
  for (double seconds : {2.5, 2.4}) {
    const gdb::RouteNode_t node(geo::Position_t(100, 200), glo::Optional_t<double>(), iog::WaypointType_t(8), 7, 11,
                                0, gdb::ExtFeatureId_t(), 4, glo::TimeSpan_t(seconds), L"", gdb::Maneuver_t());
    std::unique_ptr<iog::MapWaypoint_t> record = Make(110);
    record->AcceptGdbRouteNode(node);
    EXPECT_EQ(record->travelTime, seconds == 2.5 ? 3u : 2u);
    EXPECT_EQ(record->id, 11u);
    gdb::RouteNode_t back;
    record->ProduceGdbRouteNode(back);
    EXPECT_EQ(back.Position().Lat(), 100);
    EXPECT_EQ(back.LinkId(), 11u);
    EXPECT_EQ(back.MapId(), 7u);
    // D109's id field means a feature id, so the node's link id 11 must not be put there and the
    // field says none. D109B uses the same field for links and carries it.
    std::unique_ptr<iog::MapWaypoint_t> d109 = Make(109);
    d109->AcceptGdbRouteNode(node);
    EXPECT_EQ(d109->id, 0xFFFFFFFFu);
    std::unique_ptr<iog::MapWaypoint_t> d109b = Make(109, true);
    d109b->AcceptGdbRouteNode(node);
    EXPECT_EQ(d109b->id, 11u);
  }

  // The 32-bit id: a feature id for D109 and D108, a link id for D109B.
  EXPECT_EQ(Read(109, "cls=0x40 map=7 id=9").waypoint.FeatureId(), 9u);
  EXPECT_EQ(Read(108, "cls=0x40 map=7 id=9").waypoint.FeatureId(), 9u);
  // The same kind of bytes as for D109 above, read by the other class: the 9 now arrives as a link
  // id. Choosing the wrong class would silently swap the two meanings.
  std::unique_ptr<iog::MapWaypoint_t> d109b = Make(109, true);
  d109b->AcceptFrame(FrameOf(Generated("109 cls=0x40 map=7 id=9")));
  const Produced_t linked = Produce(*d109b);
  EXPECT_EQ(linked.waypoint.LinkId(), 9u);
  EXPECT_EQ(linked.waypoint.FeatureId(), 0xFFFFFFFFu);

  std::unique_ptr<iog::MapWaypoint_t> pole = Make(110);
  // This latitude is 2^30 + 1, one unit past the pole. The frame itself is accepted; the range is
  // checked only when a waypoint is produced.
  pole->AcceptFrame(FrameOf(Generated("110 lat=1073741825")));
  EXPECT_THROW(Produce(*pole), iog::InvalidUserData_t);
}

TEST(IogMapWaypointTest, MakerChoosesD109BForUnitsThatRouteAutomatically) {
  EXPECT_NE(dynamic_cast<iog::D109BWpt_t*>(Make(109, true).get()), nullptr);
  EXPECT_NE(dynamic_cast<iog::D109Wpt_t*>(Make(109).get()), nullptr);
  EXPECT_NE(dynamic_cast<iog::D108Wpt_t*>(Make(108).get()), nullptr);
  EXPECT_EQ(iog::MakeWaypoint({'A', 201}, {'D', 110}, ioa::Protocols_t())->Id(), 30);
  // Fresh records must match the generator's defaults, since the other tests name only the fields
  // they care about.
  EXPECT_EQ(Make(110)->ProduceFrame().Bytes(), Generated("110"));
  EXPECT_EQ(Make(109)->ProduceFrame().Bytes(), Generated("109"));
  EXPECT_EQ(Make(108)->ProduceFrame().Bytes(), Generated("108"));
}

}  // namespace iog_mapwaypointtest
