// The older record-file layout (data versions 100 to 143) and its records: the container
// an exporter writes, the old waypoint keys and waypoints with their orders and unique
// names, old routes with their route-node waypoints, old tracks in storage segments, the
// old geocache record, every version from 100 to 143 read back by each payload's own
// reader, and cut or oversized records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DocInfo.h"
#include "GDB_Export100to143.h"
#include "GDB_OldGeocacheData.h"
#include "GDB_OldRoute.h"
#include "GDB_OldTrack.h"
#include "GDB_OldWaypoint.h"
#include "GDB_OldWaypointTable.h"
#include "GDB_RecordFile.h"
#include "GDB_String.h"
#include "GdbFakeProfileManager.h"
#include "GdbOldRecordSamples.h"
#include "GdbRecordBodies.h"
#include "GdbTestStreams.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace gdb::oldrecordtest {

using namespace gdbtest;
using gdb_old_samples::Key;
using gdb_old_samples::Pos;
using gdbtest::record_bodies::Body;
using gdbtest::record_bodies::FixedInfo;
using gdbtest::record_bodies::Record_t;
using gdbtest::record_bodies::Split;

// Both ends are inclusive: the version loops run from kFirst up to kLast, and 144 already belongs
// to the current layout. In the helpers below, `v` is the data version and `h` the header version.
// The data version decides which fields a record has, the header version how an absent optional
// value is stored, so the helpers take both.
constexpr unsigned short kFirst = 100;
constexpr unsigned short kLast = 143;

// Joins the type letters in stored order, so that a test can check kinds, counts and order of a
// whole body against one string such as "VX". The payloads are not looked at.
std::string Tags(std::vector<Record_t> const& records) {
  std::string tags;
  for (Record_t const& r : records) tags += r.type;
  return tags;
}

// Bytes of values written one after the other at the versions.
template <class... T>
Bytes WrittenAll(unsigned short v, unsigned short h, T const&... values) {
  Writer_t w(v, h);
  // Set before the first value, since texts are encoded while they are written; ReadAll makes the
  // same call, and the two have to stay alike. The comma fold after it runs from left to right, so
  // the bytes follow the argument order.
  SetTextEncoding(w.Out());
  (values.Write(w.Out()), ...);
  return w.Data();
}

// Reads the values from the bytes; whether the stream stayed good.
template <class... T>
bool ReadAll(Bytes const& bytes, unsigned short v, unsigned short h, T&... values) {
  Reader_t r(bytes, v, h);
  SetTextEncoding(r.In());
  (values.Read(r.In()), ...);
  // Bytes left over do not make this false: a caller that cares about them uses a Reader_t of its
  // own and asks for RemainingSize().
  return r.Good();
}

// The text of a payload's UTF-8 name at its start.
std::wstring NameAtStart(Bytes const& payload, unsigned short v) {
  // A waypoint record starts with its key and the key with its name, so reading that one member is
  // enough; the rest of the payload stays unread.
  WaypointId100to143_t key;
  Reader_t r(payload, v);
  key.name.Read(r.In());
  return key.name.Str();
}

class GdbOldRecord : public testing::Test {
 protected:
  // Has to stay declared before mInstalled, which is initialised from it: members are built in
  // this order and destroyed in reverse, so the manager is there for as long as it is installed.
  FakeProfileManager_t mProfiles;
  FakeProfileManager_t::Installed_t mInstalled{mProfiles};
};

// ---- The container ----------------------------------------------------------------------

TEST_F(GdbOldRecord, EmptyDatabaseIsTheEndRecordAboveVersion128AndNothingBelow) {
  Database_t db(Name_t(L"Waypoint"), 10);
  // The length 10 as a little-endian 32-bit number, the type letter 'X' (0x58), then the payload:
  // nine letters and their closing zero. The length counts the payload without the type byte.
  Bytes const end{0x0A, 0, 0, 0, 0x58, 'E', 'n', 'd', 'O', 'f', 'F', 'i', 'l', 'e', 0};
  for (unsigned short v = kFirst; v <= kLast; ++v) {
    SCOPED_TRACE(v);
    // The limit lies between 128 and 129: an empty database gives no bytes at all up to 128 and
    // these 15 bytes from 129 on.
    EXPECT_EQ(Body(db, v), v > 128 ? end : Bytes());
  }
  // 144 is the current layout (a volume record and the end record of its own form).
  EXPECT_EQ(Tags(Split(Body(db, 144))), "VX");
  // The whole file through the interchange header: header then nothing (data version 109).
  tlx::test::TempFolder_t folder("gdbold");
  // The file name has a letter outside ASCII, so the test also shows that the wide path leads to
  // the same file that the stream below opens by its UTF-8 name.
  std::wstring const path = base::string::FromUtf8((folder.Path() / "empty \u00e4.gdb").string());
  SaveRecordFile(db, path, DocInfo());
  // An Output_t made from a DocInfo and a stream puts the file header there. Nothing is written
  // through it, and its block ends before the buffer is compared, so the stream holds the header
  // alone.
  bin::stringstream header;
  { doc::Output_t out(DocInfo(), header); }
  std::ifstream file(folder.Path() / "empty \u00e4.gdb", std::ios::binary);
  Bytes const saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // 109 is not above 128, so no end record may follow the header; with one, the file would be 15
  // bytes longer.
  EXPECT_EQ(saved, header.Buffer());
}

TEST_F(GdbOldRecord, WriteAtTheCurrentLayoutIsABrokenPrecondition) {
  Database_t db(Name_t(L"Waypoint"), 10);
  Export100to143_t exporter(db);
  bin::stringstream stream;
  // 144 is the first version past the old range, so this is the nearest value that has to be
  // refused.
  doc::Output_t out(stream, FixedInfo(144), L"");
  // The statement runs in a child process, so the test program lives on when the precondition ends
  // it. An exception would not pass this check.
  EXPECT_DEATH(exporter.Write100to143(out), "");
}

TEST_F(GdbOldRecord, RecordsComeInKindOrderWithWaypointsByUpperCasedName) {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  // The overlay, the visit and the vehicle have to leave no record behind: the expected string
  // below has no letter for them.
  gdb_old_samples::AddUnwritten(db);
  for (unsigned short v : {128, 129, 143}) {
    SCOPED_TRACE(v);
    std::vector<Record_t> const records = Split(Body(db, v));
    // 5 waypoints and 3 route nodes, the route, 4 tracks, route 0, 2 maps, the volume.
    std::string expected = "WWWWWWWWRTTTT0LLV";
    // The same limit as for the empty database, here at the end of a full body.
    if (v > 128) expected += "X";
    EXPECT_EQ(Tags(records), expected);
    std::vector<std::wstring> names;
    for (Record_t const& r : records)
      if (r.type == 'W') names.push_back(NameAtStart(r.payload, v));
    // The digits of the numbered route nodes sort first. "bach" counts as "BACH" and so stands
    // between "B" and "Gipfel"; compared by plain character codes, the lower-case name would come
    // last, after "S".
    EXPECT_EQ(names, (std::vector<std::wstring>{L"0001", L"0002", L"0003", L"A", L"B", L"bach", L"Gipfel", L"S"}));
  }
}

// ---- Keys ------------------------------------------------------------------------------

WaypointId100to143_t SampleKey() {
  // All eight fields are set, and the numeric ids differ from one another, so two fields swapped
  // in the stream would show up as a wrong value.
  WaypointId100to143_t key(Name_t(L"Camp"));
  key.type = WaypointType_t(WaypointType_t::Type_t(5));
  key.country = L"de";
  key.mapId = 0x11;
  key.featureId = 0x22;
  key.extFeatureId = ExtFeatureId_t(ExtFeatureId_t::Bytes_t{0x05, 1, 2, 3, 4, 5, 6, 7});
  // Takes both bytes on purpose: a form that keeps the low byte alone, as version 100 does, would
  // give 0x33 and be noticed.
  key.featureClass = 0x0133;
  key.linkId = 0x44;
  return key;
}

TEST_F(GdbOldRecord, KeyWrittenFromVersion103HasTheFullTail) {
  WaypointId100to143_t const key = SampleKey();
  // Starts at 103 because the earlier forms have no slot of their own for the link id, and version
  // 100 has one byte less for the class.
  for (unsigned short v = 103; v <= kLast; ++v) {
    SCOPED_TRACE(v);
    Bytes const bytes = WrittenAll(v, 102, key);
    // "Camp\0", the type, "de\0", then map, feature, extended id, class, link.
    ASSERT_EQ(bytes.size(), 5u + 4 + 3 + 22);
    // The tail of 22 bytes is 4 for the map, 4 for the feature, 8 for the extended id, 2 for the
    // class and 4 for the link. Its last six are thus the class 0x0133, low byte first, and the
    // link id.
    EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), Cat({Bytes{0x33, 0x01}, U32(0x44)}));
    WaypointId100to143_t back;
    ASSERT_TRUE(ReadAll(bytes, v, 102, back));
    EXPECT_TRUE(back.OldStyleEquals(key));
    EXPECT_EQ(back.name.Str(), L"Camp");
  }
}

TEST_F(GdbOldRecord, KeyReadersOfTheFirstVersions) {
  // The part that the versions share: the name "K", the type 2 and an empty country. The rows
  // differ in what comes after it.
  Bytes const head = Cat({Text("K"), I32(2), Text("")});
  // A first byte of 0x21 makes the key a route node, which is what changes the meaning of the
  // feature-id slot at 102; the 0xFF of noId does not.
  Bytes const routeNodeId{0x21, 0, 0, 0, 0, 0, 0, 0};
  Bytes const noId{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // The class grows from one byte at 100 to two at 101, so 34 12 becomes 0x1234. Before 103 there
  // is no link field, and the link id is expected as 0xFFFFFFFF unless the key is a route node at
  // 102. Then the stored 7 moves to the link id and the feature id is left as 0xFFFFFFFF.
  struct Row {
    unsigned short v;
    Bytes tail;  // map id onwards
    uint32_t featureId;
    uint16_t featureClass;
    uint32_t linkId;
  } const rows[] = {
      {100, Cat({U32(9), U32(7), noId, Bytes{0x34}}), 7, 0x34, 0xFFFFFFFF},
      {101, Cat({U32(9), U32(7), noId, Bytes{0x34, 0x12}}), 7, 0x1234, 0xFFFFFFFF},
      {102, Cat({U32(9), U32(7), noId, Bytes{0x34, 0x12}}), 7, 0x1234, 0xFFFFFFFF},
      // A route node at 102 keeps its link id in the feature-id slot.
      {102, Cat({U32(9), U32(7), routeNodeId, Bytes{0x34, 0x12}}), 0xFFFFFFFF, 0x1234, 7},
      {103, Cat({U32(9), U32(7), routeNodeId, Bytes{0x34, 0x12}, U32(8)}), 7, 0x1234, 8},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.v);
    Bytes const bytes = Cat({head, row.tail});
    Reader_t r(bytes, row.v);
    WaypointId100to143_t key;
    key.Read(r.In());
    ASSERT_TRUE(r.Good());
    // The reader has to take exactly the bytes of its version. In a record the waypoint follows
    // the key directly, so one byte too many or too few here would shift all of its fields.
    EXPECT_EQ(r.Stream().RemainingSize(), 0u);
    EXPECT_EQ(key.mapId, 9u);
    EXPECT_EQ(key.featureId, row.featureId);
    EXPECT_EQ(key.featureClass, row.featureClass);
    EXPECT_EQ(key.linkId, row.linkId);
    EXPECT_EQ(key.type.Type(), 2);
    // Written at the same version, the key reads back the same (the first versions'
    // forms keep what they have a field for).
    WaypointId100to143_t again;
    // The writer has to mirror the reader's special case: for the route node at 102 the link id 7
    // goes back into the feature-id slot, or this round trip would lose it.
    ASSERT_TRUE(ReadAll(WrittenAll(row.v, 102, key), row.v, 102, again));
    EXPECT_TRUE(again.OldStyleEquals(key));
  }
}

TEST_F(GdbOldRecord, RouteNodesAndOldStyleOrder) {
  // The first byte of the extended id alone decides here, as the other seven are zero. 0x0D, which
  // marks a shaping point in the samples, is not a route node.
  for (auto const& [first, node] : std::vector<std::pair<uint8_t, bool>>{
           {0x1F, true}, {0x21, true}, {0xFF, false}, {0x0D, false}, {0x0F, false}}) {
    WaypointId100to143_t key;
    key.extFeatureId = ExtFeatureId_t(ExtFeatureId_t::Bytes_t{first, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(key.IsRouteNode(), node) << int(first);
  }
  WaypointId100to143_t camp = SampleKey();
  WaypointId100to143_t other = SampleKey();
  // Letter case and the blank at the end do not count when names are compared, so this is still
  // the same key as `camp`.
  other.name = Name_t(L"CAMP ");
  WaypointTable100to143_t table;
  table.insert({camp, Waypoint100to143_t()});
  // The table goes by the same name rule: the second insertion finds an equal key, adds nothing
  // and returns false.
  EXPECT_FALSE(table.insert({other, Waypoint100to143_t()}).second);
  EXPECT_TRUE(camp.OldStyleEquals(other));
  // Equality and order have to agree: for equal keys neither is less than the other. A map with
  // this order could otherwise hold both.
  EXPECT_FALSE(camp.OldStyleless_than(other) || other.OldStyleless_than(camp));
  // Unlike the name, the country is compared with its letter case, so "DE" and "de" make two
  // different keys.
  other.country = L"DE";
  EXPECT_FALSE(camp.OldStyleEquals(other));
  EXPECT_TRUE(other.OldStyleless_than(camp));  // "D" before "d"
  // Each later field decides only when the ones before agree.
  WaypointId100to143_t lowerLink = SampleKey();
  // All other fields are equal, so the link id decides: 1 is less than 0x44.
  lowerLink.linkId = 1;
  EXPECT_TRUE(lowerLink.OldStyleless_than(camp));
  // The map id comes before the link id in the order: 0x12 against 0x11 now makes this key the
  // greater one, although its link id is still the smaller.
  lowerLink.mapId = 0x12;
  EXPECT_TRUE(camp.OldStyleless_than(lowerLink));
  // Three keys that differ in country, map id or link id have to stay three entries, although
  // their names count as the same.
  std::map<WaypointId100to143_t, int, OldStyleLessThan_t> keys{{camp, 1}, {other, 2}, {lowerLink, 3}};
  EXPECT_EQ(keys.size(), 3u);
}

TEST_F(GdbOldRecord, UniqueKeys) {
  WaypointTable100to143_t table;
  // Differs in case from the suffixed name that "Camp" would get first, and blocks it all the
  // same: the search goes on to "-2".
  table.insert({WaypointId100to143_t(Name_t(L"CAMP-1")), Waypoint100to143_t()});
  table.insert({WaypointId100to143_t(Name_t(L"Camp")), Waypoint100to143_t()});
  WaypointId100to143_t camp = SampleKey();
  // The table's "Camp" has none of this key's map ids, yet the name counts as taken: uniqueness is
  // a matter of the name, not of the whole key. The name is changed in place and the other fields
  // stay, as the map id checked below shows.
  table.UniqueKey(camp);
  EXPECT_EQ(camp.name.Str(), L"Camp-2");
  EXPECT_EQ(camp.mapId, 0x11u);

  WaypointTable100to143_t fresh;
  std::vector<std::wstring> names;
  // The keys are not inserted between the calls, and still the second gets a new number: the
  // table's counter moves on with each number it hands out.
  for (int i = 0; i < 2; ++i) {
    WaypointId100to143_t key;
    fresh.UniqueKey(key);
    names.push_back(key.name.Str());
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"0001", L"0002"}));

  WaypointTable100to143_t holding;
  // A number that a waypoint already has as its name is skipped, so the first free one is "0002".
  holding.insert({WaypointId100to143_t(Name_t(L"0001")), Waypoint100to143_t()});
  names.clear();
  for (int i = 0; i < 2; ++i) {
    WaypointId100to143_t key;
    holding.UniqueKey(key);
    holding.insert({key, Waypoint100to143_t()});
    names.push_back(key.name.Str());
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"0002", L"0003"}));
  // The counter holds the next number to try. Numbers are filled up with zeros to four digits but
  // not cut to four, so 9999 is followed by 10000.
  holding.unnamedCounter = 9999;
  WaypointId100to143_t big;
  holding.UniqueKey(big);
  holding.insert({big, Waypoint100to143_t()});
  WaypointId100to143_t bigger;
  holding.UniqueKey(bigger);
  EXPECT_EQ(big.name.Str() + L" " + bigger.name.Str(), L"9999 10000");
}

// ---- Waypoints --------------------------------------------------------------------------

// The u32 travel time of a route-node waypoint written at the version.
uint32_t StoredTravelTime(double seconds) {
  // Everything but the travel time stays at its default. An absent value then takes one flag byte
  // and an empty text one closing zero, which is what puts the number at the fixed offset 30; any
  // text set here would move it.
  Waypoint100to143_t w;
  w.travelTime = seconds;
  // Header 102 matters: at 101 an absent proximity takes eight more bytes, and the offset below
  // would be wrong.
  Bytes const bytes = WrittenAll(109, 102, w);
  // position 8 + 1, comment 1, proximity 1, mode, colour, symbol 12, city, state, second
  // address 3, subclass 1, depth 1, street, second city 2.
  std::size_t const at = 9 + 1 + 1 + 12 + 3 + 1 + 1 + 2;
  // Puts the number together from the low byte up. The highest byte is widened to unsigned first:
  // as a plain int, a value of 0x80 or more shifted by 24 would run into the sign bit.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

TEST_F(GdbOldRecord, TravelTimesRoundToWholeSeconds) {
  // Halves are rounded away from zero: 12.5 gives 13, and 12.4 stays at 12.
  EXPECT_EQ(StoredTravelTime(12.5), 13u);
  EXPECT_EQ(StoredTravelTime(12.4), 12u);
  EXPECT_EQ(StoredTravelTime(0.0), 0u);
  // The same rule below zero: -0.5 becomes -1, which the unsigned 32-bit field holds as
  // 0xFFFFFFFF. Rounding halves upwards would give 0 here.
  EXPECT_EQ(StoredTravelTime(-0.5), 0xFFFFFFFFu);
}

TEST_F(GdbOldRecord, WaypointAt109StopsAfterThePostalCode) {
  Waypoint100to143_t const full(gdb_old_samples::Full());
  Bytes const bytes = WrittenAll(109, 102, full);
  Waypoint100to143_t back;
  back.samples.Value(99);  // replaced by the read
  ASSERT_TRUE(ReadAll(bytes, 109, 102, back));
  EXPECT_EQ(back.postalCode, L"8010");
  EXPECT_EQ(back.contactInfos.size(), 2u);
  EXPECT_EQ(back.categoryBits, 0x8005);
  // These items came in later, with the maneuver at 110, the geocache at 111, the thumbnail at
  // 112, and the samples and the expiry time at 119. At 109 the reader has to leave them unset.
  EXPECT_FALSE(back.maneuver.IsKnown());
  EXPECT_FALSE(back.geocacheData.IsKnown());
  EXPECT_FALSE(back.samples.IsKnown());
  EXPECT_FALSE(back.expirationTime.IsKnown());
  // Compared through its bytes at 143, a version that stores thumbnails; at 109 both sides would
  // be empty and prove nothing.
  EXPECT_TRUE(WrittenAll(143, 102, back.thumbnail) == WrittenAll(143, 102, Thumbnail_t()));
  // The record ends right after the postal code: nothing of items 23 to 27.
  EXPECT_EQ(Bytes(bytes.end() - 5, bytes.end()), Text("8010"));
}

TEST_F(GdbOldRecord, AbsentProximityCarriesAPlaceholderAtHeader101) {
  Waypoint100to143_t w;
  w.position = geo::PositionWithAlt_t(Pos(0), 10.0);  // no placeholder for the altitude
  // Both are written at data version 100, so the difference between them comes from the header
  // version alone.
  Bytes const h101 = WrittenAll(100, 101, w);
  Bytes const h102 = WrittenAll(100, 102, w);
  // After the position (8 bytes, the altitude's 1 + 8) and the empty comment.
  std::size_t const at = 8 + 9 + 1;
  // The offset is 18. With header 102 the absent proximity is a single zero and the display mode
  // starts at 19; with 101 eight zero bytes lie between them and the mode starts at 27.
  EXPECT_EQ(Bytes(h102.begin() + at, h102.begin() + at + 2), (Bytes{0, 1}));  // 0, then the mode's low byte
  EXPECT_EQ(Bytes(h101.begin() + at, h101.begin() + at + 10), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // The placeholder is read and dropped.
  Waypoint100to143_t back;
  ASSERT_TRUE(ReadAll(h101, 100, 101, back));
  EXPECT_FALSE(back.proximity.IsKnown());
  // Written again, the value gives the same bytes, so the dropped placeholder has left nothing
  // behind in the waypoint.
  EXPECT_EQ(WrittenAll(100, 101, back), h101);
}

// ---- Routes ----------------------------------------------------------------------------

// A database with waypoints A and B and a route through them with `nodes` nodes between.
void AddRoute(Database_t& db, std::wstring const& name, int nodes) {
  Route_t route;
  // Via looks the name up in the database and uses what it finds without a check, so A and B have
  // to be inserted before this is called. The first point gets an empty path, as no leg leads to
  // it.
  route.push_back(gdb_old_samples::Via(db, L"A", 10), Path_t(), false);
  // Node i stands at step 11 + i. The second one therefore has the link id 900 + 12 = 912 and the
  // travel time 2.0, the numbers the test below looks for. B is at step 15, which leaves room for
  // four nodes.
  for (int i = 0; i < nodes; ++i) route.push_back(gdb_old_samples::Node(11 + i, 1.0 + i), gdb_old_samples::Leg(11 + i));
  route.push_back(gdb_old_samples::Via(db, L"B", 15), gdb_old_samples::Leg(15), false);
  RouteId_t key(Name_t(name), false);
  db.rte_insert(key, route);
}

std::vector<std::wstring> PointNames(Route100to143_t const& route) {
  std::vector<std::wstring> names;
  for (auto const& point : route.waypoints) names.push_back(point.key.name.Str());
  return names;
}

TEST_F(GdbOldRecord, RouteNodesBecomeNumberedWaypointsAcrossRoutes) {
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    Database_t db(Name_t(L"Waypoint"), 10);
    db.wpt_insert(Key(L"A"), gdb_old_samples::Plain(10));
    db.wpt_insert(Key(L"B"), gdb_old_samples::Plain(15));
    // A waypoint of the user's already has the name that the node of the second route would get,
    // so that node has to move on to "0005".
    if (taken) db.wpt_insert(Key(L"0004"), gdb_old_samples::Plain(1));
    AddRoute(db, L"First", 3);
    AddRoute(db, L"Second", 1);
    Export100to143_t exporter(db);
    bin::stringstream stream;
    doc::Output_t out(stream, FixedInfo(109), L"");
    // The converted routes and waypoints are looked at after this call: writing the records is
    // also what fills the exporter's tables.
    exporter.write(out);
    auto const& routes = exporter.Routes();
    // The numbering runs on over both routes in the order of their keys: the three nodes of
    // "First" take 0001 to 0003, and "Second" carries on from there.
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(PointNames(routes.begin()->second),
              (std::vector<std::wstring>{L"A", L"0001", L"0002", L"0003", L"B"}));
    EXPECT_EQ(PointNames(std::next(routes.begin())->second),
              (std::vector<std::wstring>{L"A", taken ? L"0005" : L"0004", L"B"}));
    // The nodes are waypoints of the table with the node's data, and "W" records.
    auto const node = exporter.Waypoints().find(WaypointId100to143_t(Name_t(L"0002")));
    // The key searched for has a name and no map ids, yet it finds the node with its full key,
    // since the table does not need the ids to match.
    ASSERT_NE(node, exporter.Waypoints().end());
    EXPECT_TRUE(node->first.IsRouteNode());
    EXPECT_EQ(node->first.linkId, 912u);
    EXPECT_EQ(node->second.symbol, Symbol_t(18));
    EXPECT_EQ(node->second.displayMode, DisplayMode_t(0));
    // The value is kept in seconds as it was; rounding to whole seconds happens when the record is
    // written.
    EXPECT_EQ(node->second.travelTime, 2.0);
    EXPECT_EQ(node->second.maneuver.Value(), Maneuver_t(0x35));
    // A and B plus four nodes make six waypoint records, seven with the extra "0004". They all
    // come before the two routes, so a reader knows the waypoints before the routes that name
    // them.
    EXPECT_EQ(Tags(Split(stream.Buffer())), taken ? "WWWWWWWRR" : "WWWWWWRR");
  }
}

TEST_F(GdbOldRecord, AMissingViaWaypointStopsTheConversion) {
  // The database never holds such a route; the conversion reports it all the same.
  Database_t db(Name_t(L"Waypoint"), 10);
  db.wpt_insert(Key(L"A"), gdb_old_samples::Plain(10));
  Route_t lost;
  lost.push_back(gdb_old_samples::Via(db, L"A", 10), Path_t(), false);
  lost.push_back(gdb_old_samples::Node(11, 1.0), gdb_old_samples::Leg(11));
  lost.push_back(RouteWaypoint_t(Key(L"Ghost"), gdb_old_samples::Leg(12)), gdb_old_samples::Leg(12), false);
  WaypointTable100to143_t table;
  // The old key is made from the current key and its waypoint together, because it also holds
  // data, such as the country, that the current layout keeps in the waypoint.
  table.insert({WaypointId100to143_t(Key(L"A"), gdb_old_samples::Plain(10)), Waypoint100to143_t()});
  try {
    // The conversion works through the points in order and changes the table as it goes: A is
    // found, the node is added as a second entry, and the search for "Ghost" throws. A caller that
    // catches the exception has to reckon with the added nodes.
    Route100to143_t const route(lost, table);
    FAIL() << "no KeyNotFound_t";
  } catch (KeyNotFound_t const& e) {
    EXPECT_EQ(e.Message(), L"Ghost does not exist.");
  }
  // The node converted before the failure stays in the table.
  EXPECT_EQ(table.size(), 2u);
}

TEST_F(GdbOldRecord, AFailedExportKeepsTheFileItWasToReplace) {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  // A time beyond the stored 32 bits stops the writer half-way.
  Waypoint_t late = gdb_old_samples::Plain(4);
  // 2 to the power of 40 seconds does not fit into 32 bits. The 1 is made a long before the shift,
  // since shifting a plain int by 40 is undefined.
  late.CreationTime(glo::Time_t(static_cast<long>(1) << 40));
  // By name "Late" stands between "Gipfel" and "S", so there are good records before the one that
  // fails.
  db.wpt_insert(Key(L"Late"), late);
  tlx::test::TempFolder_t folder("gdbold");
  std::filesystem::path const file = folder.Path() / "\u00e4lter.gdb";
  { std::ofstream(file, std::ios::binary) << "previous"; }
  // Both halves count: the error has to reach the caller, and the file at this path has to be the
  // old one afterwards.
  EXPECT_THROW(SaveRecordFile(db, base::string::FromUtf8(file.string()), DocInfo()), base::except::OutOfRange_t);
  std::ifstream in(file, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "previous");
  // One entry means the old file and nothing else: a failed save may not leave a half-written file
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(GdbOldRecord, RouteFieldsByVersion) {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  WaypointTable100to143_t table;
  // The table has to hold the waypoints before the route is converted, as its via points are
  // looked up there; without them the constructor would throw KeyNotFound_t.
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it)
    table.insert({WaypointId100to143_t((*it).first, (*it).second), Waypoint100to143_t((*it).second)});
  Route100to143_t const route(gdb_old_samples::FullRoute(db), table);
  // Three via points and three route nodes: in the old layout a node is a route point like any
  // other.
  ASSERT_EQ(route.waypoints.size(), 6u);
  // The via point takes the table's full key: the shaping point's map ids.
  EXPECT_EQ(route.waypoints.begin()->key.name.Str(), L"A");
  // S is the fourth point, after A and two nodes. The route itself names it without map ids, so
  // the first byte 0x0D can have come from the table alone.
  EXPECT_EQ(std::next(route.waypoints.begin(), 3)->key.extFeatureId.Bytes()[0], 0x0D);

  Route100to143_t at109;
  // 109 is the first version with times, colour, description and preferences. The stop duration
  // and the first extra value follow at 117, and the second value, the flag and the vehicle id at
  // 118.
  ASSERT_TRUE(ReadAll(WrittenAll(109, 102, route), 109, 102, at109));
  EXPECT_EQ(at109.description, L"Rundweg \u00e4");
  EXPECT_EQ(at109.color, Color_t(5));
  EXPECT_TRUE(at109.preferences.IsKnown());
  auto const& a = at109.waypoints.front();
  EXPECT_TRUE(a.arrivalTime.IsKnown() && a.departureTime.IsKnown());
  EXPECT_FALSE(a.stopDuration.IsKnown() || a.auxValue1.IsKnown() || a.auxValue2.IsKnown() || a.auxFlag.IsKnown());
  EXPECT_FALSE(at109.vehicleId.IsKnown());

  Route100to143_t at108;
  // Preset to a colour that is neither the route's 5 nor the default, so the check below shows
  // that the reader sets 14 itself when the version stores no colour.
  at108.color = Color_t(2);
  ASSERT_TRUE(ReadAll(WrittenAll(108, 102, route), 108, 102, at108));
  EXPECT_EQ(at108.color, Color_t(14));
  EXPECT_FALSE(at108.preferences.IsKnown());
  EXPECT_TRUE(at108.description.empty());
  EXPECT_EQ(at108.waypoints.size(), 6u);

  Route100to143_t at118;
  ASSERT_TRUE(ReadAll(WrittenAll(118, 102, route), 118, 102, at118));
  EXPECT_EQ(at118.waypoints.front().stopDuration.Value().Seconds(), 600.0);
  EXPECT_EQ(at118.waypoints.front().auxValue2.Value(), -2.25);
  EXPECT_TRUE(at118.waypoints.front().auxFlag.Value());
  EXPECT_EQ(at118.vehicleId.Value(), 42LL);

  // A route without points: count 0, read back empty.
  Route100to143_t const none;
  Bytes const empty = WrittenAll(109, 102, none);
  // The first byte marks an empty bounding box, which has no corners after it, so the point count
  // follows at once.
  EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 5), Cat({Bytes{1}, U32(0)}));
  // Starts as a copy of the full route, so that a reader which adds to the list instead of
  // replacing it would keep six points.
  Route100to143_t back = route;
  ASSERT_TRUE(ReadAll(empty, 109, 102, back));
  EXPECT_TRUE(back.waypoints.empty());
}

// ---- Tracks ----------------------------------------------------------------------------

std::vector<std::size_t> SegmentSizes(Track100to143_t const& track) {
  // The sizes include the repeated points, so their sum can be greater than the track's
  // pointCount.
  std::vector<std::size_t> sizes;
  for (auto const& segment : track.segments) sizes.push_back(segment.size());
  return sizes;
}

TEST_F(GdbOldRecord, TrackPointsGoIntoSegmentsOfAHundred) {
  // A segment takes 100 points, and each later one opens with a copy of the last point before it,
  // so it has room for 99 new ones. 101 points give 100 and 2, 199 fill two segments exactly, and
  // the 200th opens a third.
  struct Row {
    int points;
    std::vector<std::size_t> sizes;
  } const rows[] = {{0, {}}, {1, {1}}, {100, {100}}, {101, {100, 2}}, {199, {100, 100}}, {200, {100, 100, 2}}};
  for (Row const& row : rows) {
    SCOPED_TRACE(row.points);
    Track_t const original = gdb_old_samples::SensorTrack(row.points);
    Track100to143_t const old(original);
    EXPECT_EQ(SegmentSizes(old), row.sizes);
    // The copies are not counted: for 200 points the segments hold 202, but pointCount is 200.
    EXPECT_EQ(old.pointCount, static_cast<uint64_t>(row.points));
    // Each later segment begins with the last point of the one before.
    for (auto it = old.segments.begin(); it != old.segments.end() && std::next(it) != old.segments.end(); ++it)
      EXPECT_TRUE(std::next(it)->front() == it->back());
    // The record holds each point once and reads back into the same segments.
    Bytes const bytes = WrittenAll(119, 102, old);
    Track100to143_t back;
    ASSERT_TRUE(ReadAll(bytes, 119, 102, back));
    EXPECT_EQ(SegmentSizes(back), row.sizes);
    // One byte for display and four for the colour come first, so the count lies in bytes 5 to 8.
    // It has to be the number of points without the copies, because the reader builds those again
    // itself.
    Reader_t count(Bytes(bytes.begin() + 5, bytes.begin() + 9), 119);
    uint32_t stored = 0;
    count.Stream() >> stored;
    EXPECT_EQ(stored, static_cast<uint32_t>(row.points));
    EXPECT_EQ(WrittenAll(119, 102, back), bytes);
    // Written straight from the track (as the exporter writes it), the record is the same
    // byte for byte, also between other values and with a description.
    Track_t described = original;
    described.Description(L"Stra\u00dfe");
    // Two versions without a description and two with one, as it is stored from 112 on. Both ways
    // of writing have to agree on either side of that limit.
    for (unsigned short v : {100, 109, 112, 143}) {
      Writer_t w(v, 102);
      SetTextEncoding(w.Out());
      // The text in front shifts the start of the track, so a writer that counted offsets from the
      // beginning of the stream would be caught; the one behind shows that the stream is left at
      // the end of the track.
      String_t(L"before").Write(w.Out());
      Track100to143_t::Write(w.Out(), described);
      String_t(L"after").Write(w.Out());
      EXPECT_EQ(w.Data(), WrittenAll(v, 102, String_t(L"before"), Track100to143_t(described), String_t(L"after"))) << v;
    }
    // The current track made from it has the original's points and statistics.
    Track_t const made(back);
    EXPECT_EQ(made.PointCount(), original.PointCount());
    ASSERT_EQ(Track_t::distance(made.begin(), made.end()), Track_t::distance(original.begin(), original.end()));
    // Only the first iterator is checked against its end. That is enough because the assertion
    // above has stopped the test if the lengths differ.
    for (auto a = made.begin(), b = original.begin(); a != made.end(); ++a, ++b) EXPECT_TRUE(*a == *b);
    // Works the statistics out anew from the points that were read, so the comparisons below test
    // the points and not a summary carried over.
    made.RecalcStats();
    EXPECT_DOUBLE_EQ(made.Distance(), original.Distance());
    EXPECT_TRUE(made.TotalElapsedTime().Equal(original.TotalElapsedTime()));
    EXPECT_TRUE(made.Bounds() == original.Bounds());
    EXPECT_TRUE(made.Stats().AverageHeartRate().Equal(original.Stats().AverageHeartRate()));
    EXPECT_TRUE(made.AverageSpeed().Equal(original.AverageSpeed()));
    EXPECT_TRUE(made.Ascent().Equal(original.Ascent()));
    EXPECT_DOUBLE_EQ(made.Stats().Area(), original.Stats().Area());
  }
}

TEST_F(GdbOldRecord, AConvertedTrackCarriesItsSummaryIntoItsRecord) {
  // The summary a database lists and stores for a track read from an old record comes
  // with the conversion: a record written from the new track holds it, without anything
  // having asked for the statistics first.
  Track_t const original = gdb_old_samples::SensorTrack(250);
  Track100to143_t back;
  ASSERT_TRUE(ReadAll(WrittenAll(119, 102, Track100to143_t(original)), 119, 102, back));
  Track_t const made(back);
  // 188 lies above the old range, so this is the current form of a track, with its summary. The
  // record has to be written before the getters below are called, or a summary worked out on
  // demand could hide a missing one.
  Bytes const record = WrittenAll(188, 102, made);
  Track_t read;
  ASSERT_TRUE(ReadAll(record, 188, 102, read));
  // `read` is not const, so its address is cast: the entries of a braced list in a loop need one
  // common type.
  for (Track_t const* track : {&made, static_cast<Track_t const*>(&read)}) {
    EXPECT_DOUBLE_EQ(track->Distance(), original.Distance());
    // Without this, two summaries that were both zero would pass the comparison with one another.
    EXPECT_GT(track->Distance(), 0.0);
    EXPECT_TRUE(track->Bounds() == original.Bounds());
    EXPECT_TRUE(track->StartTime().Equal(original.StartTime()));
    EXPECT_TRUE(track->TotalElapsedTime().Equal(original.TotalElapsedTime()));
    EXPECT_TRUE(track->AverageSpeed().Equal(original.AverageSpeed()));
    EXPECT_DOUBLE_EQ(track->Area(), original.Area());
    EXPECT_EQ(track->PointCount(), 250u);
  }
}

TEST_F(GdbOldRecord, TrackDescriptionFromVersion112) {
  Track_t track = gdb_old_samples::SensorTrack(3);
  track.Description(L"morning");
  Track100to143_t const old(track);
  // 111 and 112 are the two sides of the limit, so a gate that is off by one version fails here.
  for (auto [v, kept] : std::vector<std::pair<unsigned short, bool>>{{109, false}, {111, false}, {112, true}}) {
    Bytes const bytes = WrittenAll(v, 102, old);
    Track100to143_t back;
    ASSERT_TRUE(ReadAll(bytes, v, 102, back));
    EXPECT_EQ(back.description, kept ? L"morning" : L"") << v;
    EXPECT_EQ(Track_t(back).Description(), back.description);
  }
}

// ---- Geocache record -------------------------------------------------------------------

TEST_F(GdbOldRecord, GeocacheRecordHasNoBytesBelow111) {
  GeocacheData100to143_t const full(gdb_old_samples::Full().GeocacheData().Value());
  // Below 111 the record is not written as empty but left out altogether: no flag and no count.
  EXPECT_TRUE(WrittenAll(110, 102, full).empty());
  GeocacheData100to143_t target = full;
  Reader_t r(Bytes{1, 2, 3}, 110);
  // Takes none of the three bytes, which belong to whatever follows, but still has to put the
  // target back to its defaults: the last check compares it with a new record although it began as
  // a full one.
  target.Read(r.In());
  EXPECT_TRUE(r.Good());
  EXPECT_EQ(r.Stream().RemainingSize(), 3u);
  EXPECT_EQ(WrittenAll(111, 102, target), WrittenAll(111, 102, GeocacheData100to143_t()));
}

TEST_F(GdbOldRecord, EmptyGeocacheDetailsBytes) {
  // Made from current details, even empty ones, the record gets one log group and one travel-bug
  // group without entries, each stored as the counts 1 and 0. A new record stores 0 groups twice
  // instead, which makes it 8 bytes shorter.
  GeocacheData100to143_t const empty{GeocacheData_t()};
  Bytes const unset{0};
  Bytes const h102 = Cat({unset, unset, U32(0), unset, unset, unset, unset, unset, unset, unset, U32(0), U32(0), unset,
                          U32(1), U32(0), U32(1), U32(0), Text(""), Text(""), Text("")});
  EXPECT_EQ(WrittenAll(111, 102, empty), h102);
  // At header 101 an absent text still carries an empty text after its flag, so it takes two bytes
  // where 102 needs one.
  Bytes const absent = Cat({Bytes{0}, Text("")});
  Bytes const h101 = Cat({absent, absent, U32(0), absent, absent, absent, absent, absent, absent, absent, U32(0),
                          U32(0), absent, U32(1), U32(0), U32(1), U32(0), Text(""), Text(""), Text("")});
  EXPECT_EQ(WrittenAll(111, 101, empty), h101);
  // A new record has no groups at all.
  EXPECT_EQ(WrittenAll(111, 102, GeocacheData100to143_t()).size(), h102.size() - 8);
}

TEST_F(GdbOldRecord, GeocacheRatingsAsText) {
  struct Row {
    float difficulty, terrain;
    std::wstring d, t;  // empty: unset
  } const rows[] = {{0.0f, 4.5f, L"", L"4.5"}, {1.5f, 2.0f, L"1.5", L"2"}, {1.25f, 5.0f, L"1.25", L"5"}};
  // A rating of 0 counts as not given and becomes an absent text. Other ratings are written
  // without needless zeros: 2.0 gives "2" and 1.25 stays "1.25".
  for (Row const& row : rows) {
    GeocacheData_t current;
    current.Difficulty(row.difficulty);
    current.Terrain(row.terrain);
    GeocacheData100to143_t const old(current);
    EXPECT_EQ(old.difficulty.IsKnown() ? old.difficulty.Value() : L"", row.d);
    EXPECT_EQ(old.terrain.IsKnown() ? old.terrain.Value() : L"", row.t);
    // Both difficulty slots hold the same.
    Bytes const bytes = WrittenAll(111, 102, old);
    Bytes const slot = row.d.empty() ? Bytes{0} : Cat({Bytes{1}, Text(base::string::ToUtf8(row.d))});
    // The difficulty slots start at offset 8. For 1.5 both hold the flag 1, "1.5" and a closing
    // zero, so a reader gets the same rating whichever slot it takes.
    Bytes const slots = Cat({Bytes{0, 0}, U32(0), Bytes{0, 0}, slot, slot});
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + slots.size()), slots);
  }
}

TEST_F(GdbOldRecord, StoredGeocacheGroupsAndSecondDifficulty) {
  Bytes const unset{0};
  auto set = [](std::string const& text) { return Cat({Bytes{1}, Text(text)}); };
  // A log with a date, no type, two empty lists, one waypoint at the raw coordinates 100 and 200
  // with the altitude 5.5, and its id. The id is what tells the logs apart after the groups have
  // been merged.
  auto log = [&](std::string const& id) {
    return Cat({set("2020"), unset, U32(0), U32(0), U32(1), I32(100), I32(200), Bytes{1}, F64(5.5), set(id)});
  };
  // Has what this exporter does not produce but the reader has to accept: two difficulty slots
  // that differ, and two log groups, the first with two logs and the second with one. There are no
  // travel-bug groups.
  Bytes const stored = Cat({unset, unset, U32(0), unset, unset, set("2"), set("3"), unset, unset, unset, U32(0), U32(0),
                            unset, U32(2), U32(2), log("a"), log("b"), U32(1), log("c"), U32(0), Text("GC1"),
                            Text("True"), Text("False")});
  GeocacheData100to143_t old;
  ASSERT_TRUE(ReadAll(stored, 120, 102, old));
  // When the two slots disagree, the second one counts.
  EXPECT_EQ(old.difficulty.Value(), L"3");
  ASSERT_EQ(old.logGroups.size(), 2u);
  EXPECT_EQ(old.logGroups[0].front().logWpts.front().Altitude().Value(), 5.5);
  GeocacheData_t const current(old);
  EXPECT_EQ(current.Difficulty(), 3.0f);
  // The current layout has no groups, so the conversion strings the logs together in stored order:
  // a and b from the first group, then c from the second.
  ASSERT_EQ(current.Logs().size(), 3u);
  EXPECT_EQ(current.Logs()[0].id + current.Logs()[1].id + current.Logs()[2].id, L"abc");
  EXPECT_EQ(current.Id(), L"GC1");
}

TEST_F(GdbOldRecord, GeocacheConversionFromCurrentDetails) {
  GeocacheData100to143_t const old(gdb_old_samples::Full().GeocacheData().Value());
  EXPECT_EQ(old.name.Value(), L"Old Mill");
  // The sample sets no container and no country, so both stay absent instead of turning into empty
  // texts.
  EXPECT_FALSE(old.container.IsKnown());
  EXPECT_FALSE(old.country.IsKnown());
  ASSERT_EQ(old.logGroups.size(), 1u);
  ASSERT_EQ(old.logGroups[0].size(), 1u);
  // The log's waypoint was made from a position alone; the missing altitude has to stay missing
  // and not become 0.
  EXPECT_FALSE(old.logGroups[0][0].logWpts.front().Altitude().IsKnown());
  ASSERT_EQ(old.travelBugGroups.size(), 1u);
  EXPECT_EQ(old.travelBugGroups[0][0].name.Value(), L"Bug");
  GeocacheData100to143_t back;
  ASSERT_TRUE(ReadAll(WrittenAll(143, 102, old), 143, 102, back));
  EXPECT_EQ(WrittenAll(143, 102, back), WrittenAll(143, 102, old));
}

// ---- Every version ---------------------------------------------------------------------

// The value after writing and reading it at the version: what that version keeps of an
// embedded item whose own forms are tested with the item.
template <class T>
T RoundTrip(T const& value, unsigned short v) {
  T back;
  // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which does not
  // compile in a function that returns one.
  EXPECT_TRUE(ReadAll(WrittenAll(v, 102, value), v, 102, back));
  return back;
}

// What each version keeps of the old records: the fields a version drops take their
// defaults (the gates of the stream forms).
WaypointId100to143_t KeptKey(WaypointId100to143_t key, unsigned short v) {
  // Version 100 stores one byte of the class, so 0x1234 comes back as 0x34.
  if (v == 100) key.featureClass &= 0xFF;
  // At 102 a route node keeps its link id, since the writer puts it into the feature-id slot.
  // Other keys lose theirs below 103.
  if (v < 103 && !(v == 102 && key.IsRouteNode())) key.linkId = MapIds_t::gcNoId;
  return key;
}

Waypoint100to143_t KeptWaypoint(Waypoint100to143_t w, unsigned short v) {
  // The version limits here and in KeptRoute and KeptTrack restate those of the stream forms by
  // hand. Whoever moves a limit in a reader or writer has to move it here as well, or
  // EveryVersionReadsBackWhatItKeeps fails.
  if (v < 102) {
    w.travelTime = 0;
    w.turnDirections.clear();
  }
  w.links = RoundTrip(w.links, v);
  if (v < 106) {
    w.categoryBits = 0;
    w.temperature = glo::Optional_t<double>();
    w.time = glo::Optional_t<glo::Time_t>();
  }
  if (v < 109) {
    w.contactInfos.clear();
    w.country.clear();
    w.postalCode.clear();
  }
  if (v < 110) w.maneuver = glo::Optional_t<Maneuver_t>();
  if (v < 111) w.geocacheData = glo::Optional_t<GeocacheData100to143_t>();
  // Asked for below 112, RoundTrip would test a form that the waypoint does not use there, so the
  // default is taken directly.
  w.thumbnail = v < 112 ? Thumbnail_t() : RoundTrip(w.thumbnail, v);
  if (v < 119) {
    w.samples = glo::Optional_t<int>();
    w.expirationTime = glo::Optional_t<glo::Time_t>();
  }
  return w;
}

Route100to143_t KeptRoute(Route100to143_t r, unsigned short v) {
  for (RouteWaypoint100to143_t& point : r.waypoints) {
    // A route point stores its whole key again, so the losses of KeptKey apply here as they do to
    // the waypoint's own record.
    point.key = KeptKey(point.key, v);
    point.path = RoundTrip(point.path, v);
    if (v < 109) point.arrivalTime = point.departureTime = glo::Optional_t<glo::Time_t>();
    if (v < 117) {
      point.stopDuration = glo::Optional_t<glo::TimeSpan_t>();
      point.auxValue1 = glo::Optional_t<double>();
    }
    if (v < 118) {
      point.auxValue2 = glo::Optional_t<double>();
      point.auxFlag = glo::Optional_t<bool>();
    }
  }
  r.links = RoundTrip(r.links, v);
  if (v < 109) {
    // The reader's colour for versions that store none, the same 14 that RouteFieldsByVersion
    // checks.
    r.color = Color_t(14);
    r.preferences = glo::Optional_t<RoutePreferences_t>();
    r.description.clear();
  } else if (r.preferences.IsKnown()) {
    r.preferences.Value(RoundTrip(r.preferences.Value(), v));
  }
  if (v < 113) r.directRoute = false;
  if (v < 118) r.vehicleId = glo::Optional_t<long long>();
  return r;
}

Track100to143_t KeptTrack(Track_t const& track, unsigned short v) {
  Track100to143_t kept;
  kept.display = track.Display();
  kept.color = track.Color();
  if (v >= 112) kept.description = track.Description();
  kept.links = RoundTrip(track.Links(), v);
  // Append builds the segments, with their repeated points, and the point count, so the result can
  // be compared with a track that was read. Each point makes its own round trip because its stored
  // form depends on the version too.
  for (auto point = track.begin(); point != track.end(); ++point) kept.Append(RoundTrip(*point, v));
  return kept;
}

// Compared in the fullest form.
template <class... T>
Bytes Full143(T const&... values) {
  // Two values count as equal when their bytes at 143 are: this form stores the fields that older
  // versions drop, so a stale or wrong one shows up as a difference.
  return WrittenAll(143, 102, values...);
}

TEST_F(GdbOldRecord, EveryVersionReadsBackWhatItKeeps) {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  for (unsigned short v = kFirst; v <= kLast; ++v) {
    SCOPED_TRACE(v);
    Export100to143_t expected(db);
    {
      // The stream is thrown away: the export is run to fill the tables of `expected`, which serve
      // as the source to compare with.
      bin::stringstream scratch;
      doc::Output_t out(scratch, FixedInfo(v), L"");
      expected.write(out);
    }
    std::map<char, int> counts;
    for (Record_t const& record : Split(Body(db, v))) {
      ++counts[record.type];
      Reader_t r(record.payload, FixedInfo(v));
      switch (record.type) {
        case 'W': {
          WaypointId100to143_t key;
          Waypoint100to143_t waypoint;
          key.Read(r.In());
          waypoint.Read(r.In());
          ASSERT_TRUE(r.Good());
          // The table finds the source by the key that was read, though an old version may have
          // lost part of its ids.
          auto const source = expected.Waypoints().find(key);
          ASSERT_NE(source, expected.Waypoints().end());
          EXPECT_EQ(Full143(key), Full143(KeptKey(source->first, v))) << NameAtStart(record.payload, v);
          EXPECT_EQ(Full143(waypoint), Full143(KeptWaypoint(source->second, v))) << NameAtStart(record.payload, v);
          break;
        }
        case 'R': {
          RouteId_t key;
          Route100to143_t route;
          key.Read(r.In());
          route.Read(r.In());
          ASSERT_TRUE(r.Good());
          auto const source = expected.Routes().find(key);
          ASSERT_NE(source, expected.Routes().end());
          EXPECT_EQ(Full143(route), Full143(KeptRoute(source->second, v)));
          break;
        }
        case 'T': {
          TrackId_t key;
          Track100to143_t track;
          key.Read(r.In());
          track.Read(r.In());
          ASSERT_TRUE(r.Good());
          // Looked up in the database and not in the exporter, which writes tracks straight from
          // there; KeptTrack does the conversion.
          auto const source = db.trk_find(key);
          ASSERT_NE(source, db.trk_end());
          EXPECT_EQ(Full143(track), Full143(KeptTrack((*source).second, v)));
          break;
        }
        case '0': {
          Route0_t route0;
          route0.Read(r.In());
          EXPECT_TRUE(r.Good() && route0.Flag());
          EXPECT_EQ(route0.RouteId().Name().Str(), L"Loop");
          break;
        }
        case 'L': {
          Map_t map;
          map.Read(r.In());
          EXPECT_TRUE(r.Good() && db.Maps().count(map) == 1);
          break;
        }
        case 'V': {
          Volume_t volume;
          volume.Read(r.In());
          EXPECT_TRUE(r.Good());
          EXPECT_EQ(volume.Label(), L"My maps");
          break;
        }
        case 'X': {
          String_t end;
          end.Read(r.In());
          EXPECT_EQ(end.Str(), L"EndOfFile");
          break;
        }
        default:
          ADD_FAILURE() << "record " << record.type;
      }
    }
    // The loop above checks the records it meets, so a missing one would go unnoticed without
    // these counts: five waypoints and three nodes, and one route 0, two maps and one volume for
    // the sum of 4.
    EXPECT_EQ(counts['W'], 8);
    EXPECT_EQ(counts['R'], 1);
    EXPECT_EQ(counts['T'], 4);
    EXPECT_EQ(counts['0'] + counts['L'] + counts['V'], 4);
    EXPECT_EQ(counts['X'], v > 128 ? 1 : 0);
  }
}

// ---- Damaged records -------------------------------------------------------------------

// One kind of old payload: its bytes at a version and a reader into a target that
// reports the target's bytes (in the fullest form) and whether the stream stayed good.
struct Kind_t {
  char const* name;
  std::function<Bytes(unsigned short v, unsigned short h)> write;
  // With `clean` set the target starts out as a default value, otherwise as a filled one that a
  // failed read must not change.
  std::function<std::pair<Bytes, bool>(Bytes const&, unsigned short v, unsigned short h, bool clean)> readInto;
};

// A reader into a target that already holds `start` (or a default target when clean).
template <class T>
std::function<std::pair<Bytes, bool>(Bytes const&, unsigned short, unsigned short, bool)> Into(T const& start) {
  // `start` is captured by value, because the function is kept in a Kind_t and used after the
  // objects in Kinds() are gone.
  return [start](Bytes const& bytes, unsigned short v, unsigned short h, bool clean) {
    // Made anew on each call, so no read sees what an earlier one left behind.
    T target = clean ? T() : start;
    bool const good = ReadAll(bytes, v, h, target);
    return std::make_pair(Full143(target), good);
  };
}

std::vector<Kind_t> Kinds() {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  Export100to143_t exporter(db);
  bin::stringstream scratch;
  doc::Output_t out(scratch, FixedInfo(143), L"");
  // Has to come before the lookups below, which rely on the tables it fills and use what they find
  // without a check.
  exporter.write(out);
  auto const full = exporter.Waypoints().find(WaypointId100to143_t(Name_t(L"Gipfel")));
  WaypointId100to143_t const key = full->first;
  Waypoint100to143_t const waypoint = full->second;
  Route100to143_t const route = exporter.Routes().find(RouteId_t(Name_t(L"Loop")))->second;
  RouteWaypoint100to143_t const point = route.waypoints.front();
  Track100to143_t const track(gdb_old_samples::SensorTrack(4));
  GeocacheData100to143_t const cache = waypoint.geocacheData.Value();
  // The targets start out holding something else.
  WaypointId100to143_t otherKey(Name_t(L"other"));
  Waypoint100to143_t otherWaypoint;
  otherWaypoint.description = L"other";
  Route100to143_t otherRoute;
  otherRoute.description = L"other";
  RouteWaypoint100to143_t otherPoint;
  otherPoint.key = otherKey;
  Track100to143_t otherTrack(gdb_old_samples::SensorTrack(2));
  GeocacheData100to143_t otherCache;
  otherCache.id = L"other";
  // The lambdas copy the samples they need; the database and the exporter are gone once this
  // returns.
  return {
      {"key", [=](auto v, auto h) { return WrittenAll(v, h, key); }, Into(otherKey)},
      {"waypoint", [=](auto v, auto h) { return WrittenAll(v, h, waypoint); }, Into(otherWaypoint)},
      {"route waypoint", [=](auto v, auto h) { return WrittenAll(v, h, point); }, Into(otherPoint)},
      {"route", [=](auto v, auto h) { return WrittenAll(v, h, route); }, Into(otherRoute)},
      {"track", [=](auto v, auto h) { return WrittenAll(v, h, track); }, Into(otherTrack)},
      {"geocache", [=](auto v, auto h) { return WrittenAll(v, h, cache); }, Into(otherCache)},
  };
}

TEST_F(GdbOldRecord, ARecordCutAtAnyByteLeavesItsTargetAsItWas) {
  for (Kind_t const& kind : Kinds()) {
    // Versions at which the stored form of one kind or another changes, so that the cuts fall into
    // different sets of fields.
    for (unsigned short v : {100, 102, 106, 109, 111, 112, 117, 119, 143}) {
      for (unsigned short h : {101, 102}) {
        SCOPED_TRACE(std::string(kind.name) + " v" + std::to_string(v) + " h" + std::to_string(h));
        Bytes const bytes = kind.write(v, h);
        // The bytes the reader takes (below 102 a waypoint's route-node fields go unread).
        Reader_t whole(bytes, v, h);
        // The uncut bytes have to read well first; otherwise failures at the cuts would prove
        // nothing.
        auto const [read, good] = kind.readInto(bytes, v, h, true);
        ASSERT_TRUE(good);
        EXPECT_EQ(kind.write(143, 102).empty(), false);
        // Goes down for as long as one byte less still reads whole, so bytes that the reader does
        // not take are left out of the cuts. For a geocache below 111 there are no bytes, the
        // value is 0 and the loop over the cuts does not run.
        std::size_t consumed = bytes.size();
        {
          // Find the shortest prefix that reads whole.
          while (consumed > 0 && kind.readInto(Bytes(bytes.begin(), bytes.begin() + consumed - 1), v, h, true).second)
            --consumed;
        }
        // A read from no bytes gives the filled target's own bytes, the state that each failed
        // read has to leave behind.
        auto const before = kind.readInto(Bytes(), v, h, false).first;
        for (std::size_t cut = 0; cut < consumed; ++cut) {
          auto const [after, goodCut] = kind.readInto(Bytes(bytes.begin(), bytes.begin() + cut), v, h, false);
          if (goodCut && cut == 0 && consumed == 0) continue;
          ASSERT_FALSE(goodCut) << "cut at " << cut;
          // Compared at 143, so a field that was overwritten before the data ran out shows up,
          // whichever version was being read.
          ASSERT_EQ(after, before) << "cut at " << cut;
        }
      }
    }
  }
}

TEST_F(GdbOldRecord, HugeCountsFailWithoutAllocating) {
  // Claims about four thousand million entries with 12 bytes to follow. A reader that reserved
  // room by the count would ask for an enormous amount of memory; it has to fail when the data
  // ends.
  Bytes const many = U32(0xFFFFFFFF);
  Bytes const junk(12, 0x41);
  // A route: empty box, the count.
  Route100to143_t route;
  EXPECT_FALSE(ReadAll(Cat({Bytes{1}, many, junk}), 143, 102, route));
  EXPECT_TRUE(route.waypoints.empty());
  // A track: display, colour, the count.
  Track100to143_t track;
  EXPECT_FALSE(ReadAll(Cat({Bytes{1}, U32(9), many, junk}), 143, 102, track));
  EXPECT_TRUE(track.segments.empty());
  // A waypoint's contact entries: the empty waypoint at 109 ends with the count and two
  // empty texts.
  Bytes waypoint = WrittenAll(109, 102, Waypoint100to143_t());
  // Takes off the count (4 bytes) and the two closing zeros, so that the large count lands exactly
  // where the real one was.
  waypoint.resize(waypoint.size() - 6);
  Waypoint100to143_t w;
  EXPECT_FALSE(ReadAll(Cat({waypoint, many, junk}), 109, 102, w));
  // Every list of the geocache record.
  GeocacheData100to143_t const empty{GeocacheData_t()};
  Bytes const bytes = WrittenAll(111, 102, empty);
  // The offsets are 2, 13, 17, 22, 26, 30 and 34. 22 and 30 are the numbers of log and travel-bug
  // groups, 26 and 34 the numbers of entries in their first groups. They hold for header 102 with
  // its one-byte absent texts.
  for (std::size_t at : {2u, 2u + 4 + 7, 2u + 4 + 7 + 4, 2u + 4 + 7 + 8 + 1, 2u + 4 + 7 + 8 + 1 + 4, 2u + 4 + 7 + 8 + 1 + 8, 34u}) {
    Bytes patched = bytes;
    for (int i = 0; i < 4; ++i) patched[at + i] = 0xFF;
    GeocacheData100to143_t cache;
    cache.id = L"kept";
    EXPECT_FALSE(ReadAll(patched, 111, 102, cache)) << at;
    // The id set beforehand is still there, so the failed read has not touched the target.
    EXPECT_EQ(cache.id, L"kept");
  }
}

// ---- A second reader -------------------------------------------------------------------

// What the Python reader prints for a file, from our own readers.
std::string Listing(Bytes const& body, unsigned short v, unsigned short h) {
  // The text is compared with the script's output character for character, so labels, blanks and
  // number formats may be changed only in both places at once.
  std::ostringstream text;
  text << "data " << v << " header " << h << "\n";
  auto const utf8 = [](std::wstring const& wide) { return base::string::ToUtf8(wide); };
  for (Record_t const& record : Split(body)) {
    Reader_t r(record.payload, FixedInfo(v, h));
    doc::Input_t& in = r.In();
    switch (record.type) {
      case 'W': {
        WaypointId100to143_t key;
        Waypoint100to143_t w;
        key.Read(in);
        w.Read(in);
        text << "W " << utf8(key.name.Str()) << " type=" << key.type.Type() << " country=" << utf8(key.country)
             << " map=" << key.mapId << " feature=" << key.featureId << " class=" << key.featureClass
             << " link=" << key.linkId << " lat=" << w.position.Position().Lat()
             << " lon=" << w.position.Position().Lon() << " comment=" << utf8(w.description)
             << " colour=" << int(w.color) << " symbol=" << int(w.symbol) << " city=" << utf8(w.city) << "\n";
        break;
      }
      case 'R': {
        RouteId_t key;
        Route100to143_t route;
        key.Read(in);
        route.Read(in);
        text << "R " << utf8(key.Name().Str()) << " points=" << route.waypoints.size() << " first="
             << (route.waypoints.empty() ? std::string("-") : utf8(route.waypoints.front().key.name.Str())) << "\n";
        break;
      }
      case 'T': {
        TrackId_t key;
        Track100to143_t track;
        key.Read(in);
        track.Read(in);
        text << "T " << utf8(key.Name().Str()) << " display=" << int(track.display) << " colour=" << int(track.color)
             << " points=" << track.pointCount << " ends=";
        if (track.segments.empty()) {
          text << "-";
        } else {
          // A segment holds at least one point, so with the empty track handled above both calls
          // to front() and back() are allowed.
          auto const& first = track.segments.front().front().Position;
          auto const& last = track.segments.back().back().Position;
          text << first.Lat() << "," << first.Lon() << " " << last.Lat() << "," << last.Lon();
        }
        text << " description=" << utf8(track.description) << "\n";
        break;
      }
      case '0': {
        Route0_t route0;
        route0.Read(in);
        text << "0 " << utf8(route0.RouteId().Name().Str()) << " " << int(route0.RouteId().AutoNamed()) << " "
             << int(route0.Flag()) << "\n";
        break;
      }
      case 'L':
        // The map's payload is not read, so this line says that the record is there and no more.
        text << "L\n";
        break;
      case 'V': {
        Volume_t volume;
        volume.Read(in);
        text << "V '" << utf8(volume.Label()) << "' " << int(volume.IsAutoLabel()) << "\n";
        break;
      }
      case 'X': {
        String_t end;
        end.Read(in);
        text << "X " << utf8(end.Str()) << "\n";
        break;
      }
      default:
        text << "? " << record.type << "\n";
    }
    EXPECT_TRUE(r.Good()) << record.type;
  }
  return text.str();
}

TEST_F(GdbOldRecord, ThePythonReaderListsTheSameRecords) {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  tlx::test::TempFolder_t folder("gdbold");
  // Versions around the limits of the stored forms, each with both header versions, since a second
  // reader can go wrong in either.
  for (unsigned short v : {100, 102, 103, 106, 109, 112, 119, 128, 129, 143}) {
    for (unsigned short h : {101, 102}) {
      SCOPED_TRACE(std::to_string(v) + " " + std::to_string(h));
      std::string const name = "v" + std::to_string(v) + "h" + std::to_string(h) + ".gdb";
      SaveRecordFile(db, base::string::FromUtf8((folder.Path() / name).string()), FixedInfo(v, h));
      std::ifstream file(folder.Path() / name, std::ios::binary);
      Bytes const saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // The header is written once more on its own for its length, which tells where the body
      // starts in the saved file.
      Bytes const header = [&] {
        bin::stringstream stream;
        { doc::Output_t out(FixedInfo(v, h), stream); }
        return stream.Buffer();
      }();
      // Stops the test if the file is shorter than its header; the start of the body would
      // otherwise lie beyond the end of the data.
      ASSERT_GE(saved.size(), header.size());
      std::string const expected = Listing(Bytes(saved.begin() + header.size(), saved.end()), v, h);
      std::string output;
      tlx::test::SpawnOptions_t options;
      options.output = &output;
      // Needs python3 at this path and the source folder at run time. The script has to end with
      // 0, and its text goes into `output`, which therefore has to outlive the call.
      ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/libs/GDB/tests/old_record_file.py",
                                  (folder.Path() / name).string()},
                                 options),
                0);
      EXPECT_EQ(output, expected);
      // Fixed texts beside the comparison, so that a mistake shared by both listings does not pass
      // unseen. The two escapes are the UTF-8 bytes of the first letter of the country, and the
      // second ends at the "s", which is no hex digit.
      EXPECT_NE(output.find("W Gipfel type=0 country=\xC3\x96sterreich"), std::string::npos) << output;
      // The track with 250 points is the fourth that FillMatrix adds, so its colour is 3 + 3 = 6.
      EXPECT_NE(output.find("T Ride 250 display=1 colour=6 points=250 ends="), std::string::npos) << output;
      EXPECT_NE(output.find("R Loop points=6 first=A"), std::string::npos) << output;
    }
  }
}

}  // namespace gdb::oldrecordtest
