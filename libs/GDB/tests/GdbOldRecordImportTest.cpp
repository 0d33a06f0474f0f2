// Loading record files of the older layout (data versions 100 to 143): the round trip of
// the version-matrix database at every version, the record loop's refusals and
// acceptances, waypoint-name conflicts with the re-pointing of routes, the old overlay
// records and the overlay repairs after loading, and that a refused file leaves the
// database exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DocInfo.h"
#include "GDB_Import100to143.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_JnxTile.h"
#include "GDB_JnxTileId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_OldOverlay.h"
#include "GDB_OldRoute.h"
#include "GDB_OldWaypoint.h"
#include "GDB_RecordFile.h"
#include "GDB_String.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbFakeProfileManager.h"
#include "GdbOldOverlaySamples.h"
#include "GdbOldRecordSamples.h"
#include "GdbRecordBodies.h"
#include "GdbRootWorkspace.h"
#include "GdbTestStreams.h"
#include "GEO_Box.h"
#include "GEO_BoxWithAlt.h"
#include "TLX_TestFolder.h"
#include "WIN_Workspace.h"

namespace gdb::oldimporttest {

using namespace gdbtest;
using namespace gdb_old_overlay_samples;
using gdbtest::record_bodies::Body;
using gdbtest::record_bodies::End;
using gdbtest::record_bodies::FixedInfo;
using gdbtest::record_bodies::Join;
using gdbtest::record_bodies::ReadBody;
using gdbtest::record_bodies::Record_t;
using gdbtest::record_bodies::Split;

// Writes the values one after another into a single stream, so a key and its value form one
// payload as a record stores them. The comma fold runs from left to right, so argument order is
// byte order; swapping key and value at a call would produce a payload that cannot be read back.
// The header version is fixed at 102, and only the data version varies.
template <class... T>
Bytes WrittenAll(unsigned short v, T const&... values) {
  Writer_t w(v, 102);
  SetTextEncoding(w.Out());
  (values.Write(w.Out()), ...);
  return w.Data();
}

// The map id is part of the key: two waypoints may share a name and still be different records, as
// ("a", 1) and ("a", 2) are in the key table test. Without an id the key gets 0.
WaypointId100to143_t OldKey(std::wstring const& name, uint32_t mapId = 0) {
  WaypointId100to143_t key{Name_t(name)};
  key.mapId = mapId;
  return key;
}

// The altitude is left unset, so waypoints made with different steps differ in position only.
Waypoint100to143_t OldWaypoint(int step) {
  Waypoint100to143_t waypoint;
  waypoint.position = geo::PositionWithAlt_t(gdb_old_samples::Pos(step), glo::Optional_t<double>());
  return waypoint;
}

// Key first, then value. The default version is 143, so a body read as another version needs `v`
// passed here too, unless the test wants the mismatch.
Record_t W(WaypointId100to143_t const& key, int step, unsigned short v = 143) {
  return {'W', WrittenAll(v, key, OldWaypoint(step))};
}

// Each key gets the leg from Pos(step) to Pos(step + 1), so every leg starts where the one before
// it ended. With no keys the route has no points at all, a record the loop is expected to refuse.
// The keys need not belong to waypoints in the body; the refusal and re-pointing cases depend on
// that.
Record_t R(std::wstring const& name, std::vector<WaypointId100to143_t> const& keys, unsigned short v = 143) {
  Route100to143_t route;
  int step = 0;
  for (auto const& key : keys) {
    route.waypoints.emplace_back(key, Path_t(gdb_old_samples::Pos(step), gdb_old_samples::Pos(step + 1)));
    ++step;
  }
  return {'R', WrittenAll(v, RouteId_t(Name_t(name)), route)};
}

// The payload is the route's key followed by one byte and no route value. The record therefore
// refers to a route and cannot create one, which is why its place after the matching 'R' record
// matters in the cases below.
Record_t Zero(std::wstring const& route) {
  Bytes payload = Written(RouteId_t(Name_t(route)), 143);
  payload.push_back(1);
  return {'0', payload};
}

// A raster-tile overlay record listing one tile key (none when empty).
Record_t Jnx(std::string const& tile) {
  JnxOverlayData_t overlay;
  if (!tile.empty()) overlay.TileKeys().push_back(JnxTileId_t(tile));
  return {'J', WrittenAll(143, JnxOverlayDataId_t(Name_t(L"Tiles")), overlay)};
}

Record_t Volume(std::wstring const& label) { return {'V', Written(Volume_t(label), 143)}; }

// Names come in the order of the database's own iteration. Tests that compare whole lists sort
// them first, so they do not depend on that order.
std::vector<std::wstring> WaypointNames(Database_t const& db) {
  std::vector<std::wstring> names;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) names.push_back((*it).first.Name().Str());
  return names;
}

std::vector<std::wstring> RouteNames(Database_t const& db) {
  std::vector<std::wstring> names;
  for (auto it = db.rte_begin(); it != db.rte_end(); ++it) names.push_back((*it).first.Name().Str());
  return names;
}

// A record's payload without what a load cannot bring back: a route's preferences become
// its routing profile, and below data version 102 a route node's own fields (travel time,
// turn, manoeuvre) are not stored, so only its key and position are compared.
Bytes Kept(Record_t const& record, unsigned short v) {
  // The payload has to be read with the same data version it was written with, since the version
  // decides which fields are present.
  Reader_t r(record.payload, FixedInfo(v));
  if (record.type == 'R') {
    RouteId_t key;
    Route100to143_t route;
    key.Read(r.In());
    route.Read(r.In());
    // An EXPECT and not an ASSERT, because a fatal assertion needs a function returning void and
    // this one returns bytes.
    EXPECT_TRUE(r.Good());
    // Cleared on both sides of the comparison, so the remaining route fields are still compared
    // byte for byte instead of the whole record being left out.
    route.preferences = glo::Optional_t<RoutePreferences_t>();
    return WrittenAll(v, key, route);
  }
  if (record.type == 'W' && v < 102) {
    WaypointId100to143_t key;
    Waypoint100to143_t waypoint;
    key.Read(r.In());
    waypoint.Read(r.In());
    EXPECT_TRUE(r.Good());
    if (key.IsRouteNode()) {
      Waypoint100to143_t bare;
      // Copying the position alone into a fresh waypoint gives the node's other fields their
      // defaults on both sides. Ordinary waypoints do not come here and are compared in full, even
      // below version 102.
      bare.position = waypoint.position;
      return WrittenAll(v, key, bare);
    }
  }
  // Every other record goes into the comparison untouched, so a difference in a single byte shows
  // up.
  return record.payload;
}

// Gives each import test a fake profile manager and a fixed application workspace. Tests that call
// ReadBody or LoadRecordFile use this fixture; the tests that only decode single overlay payloads
// do without it.
class GdbOldImport : public testing::Test {
 protected:
  // An import repairs tile paths under the tiles' root and so fixes it for the process: in
  // the workspace the tile tests share, not in the default one.
  void SetUp() override { win::SetAppWorkspace(base::string::FromUtf8(gdbtest::RootWorkspace().Path().string()) + L"/"); }
  void TearDown() override { win::UseDefaultAppWorkspace(); }

  // The order of these two members matters: mInstalled is built from mProfiles, so the manager has
  // to be constructed first and destroyed last.
  FakeProfileManager_t mProfiles;
  FakeProfileManager_t::Installed_t mInstalled{mProfiles};
};

// Saves one filled database at each data version, loads the file into an empty database and
// serialises both again at that same version. Comparing two bodies of one version means that
// fields the version does not store are missing from both sides and need no list of exceptions,
// apart from what Kept removes.
TEST_F(GdbOldImport, EveryVersionLoadsBackWhatItKeeps) {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  tlx::test::TempFolder_t folder("gdb-old-import");
  for (unsigned short v = 100; v <= 143; ++v) {
    SCOPED_TRACE(v);
    std::wstring const path = base::string::FromUtf8((folder.Path() / ("m" + std::to_string(v) + ".gdb")).string());
    SaveRecordFile(db, path, FixedInfo(v));
    // A fresh database for each version, so nothing loaded from an earlier file can hide a record
    // that this version failed to bring back.
    Database_t loaded(Name_t(L"Waypoint"), 10);
    LoadRecordFile(loaded, path);
    // What the version keeps is written again byte for byte.
    std::vector<Record_t> const again = Split(Body(loaded, v));
    std::vector<Record_t> const first = Split(Body(db, v));
    // Fatal on purpose: the loop below indexes both lists with the same i and would run past the
    // end of a shorter one.
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(again[i].type, first[i].type) << i;
      EXPECT_EQ(Kept(again[i], v), Kept(first[i], v)) << i << " " << first[i].type;
    }
    // Route nodes live only inside their routes.
    for (auto it = loaded.wpt_begin(); it != loaded.wpt_end(); ++it)
      EXPECT_NE((*it).first.Name().Str().substr(0, 4), L"0001") << "route node as waypoint";
    EXPECT_EQ(WaypointNames(loaded).size(), WaypointNames(db).size());
    // Every waypoint a route passes lists the route.
    for (auto rit = loaded.rte_begin(); rit != loaded.rte_end(); ++rit) {
      // The link is checked from the waypoint's side: looking up routes by waypoint id has to
      // return this route exactly once, even when the route passes the point more than once.
      for (auto via = (*rit).second.via_begin(); via != (*rit).second.via_end(); ++via)
        EXPECT_EQ(loaded.rte_find(via->via.WaypointId()).count((*rit).first), 1u);
    }
    // Loading must leave a volume label of at most 50 characters at every version.
    EXPECT_LE(loaded.Volume().Label().size(), 50u);
  }
}

// Runs small hand-made bodies through the record loop, each with one deviation. An accepted body
// has to change the database; a refused one has to throw BadStream_t and leave both the contents
// and the changed-table flags alone.
TEST_F(GdbOldImport, RecordLoop) {
  Record_t const a = W(OldKey(L"A"), 1);
  Record_t const b = W(OldKey(L"B"), 2);
  Record_t const zed{'Z', Bytes{1, 2, 3}};
  Record_t longer = a;
  // Three extra bytes behind a complete waypoint. The case is accepted only if the loop moves on
  // by the record's stored length; continuing where the value's own reading stopped would take the
  // 9s for the start of the next record.
  longer.payload.insert(longer.payload.end(), {9, 9, 9});
  struct Case_t {
    char const* what;
    unsigned short version;
    Bytes body;
    bool accepted;
  };
  // The end record becomes compulsory at 129: the same body without one passes at 128 and fails at
  // 129, and only below that may its text differ. Leftover bytes are judged by how far they get:
  // two bytes of a length count as the end of the data, while a full four-byte length with no tag
  // after it is an error. A skipped kind does not count as content, so a body holding nothing else
  // is refused like an empty one.
  std::vector<Case_t> const cases = {
      {"only an end record", 143, Join({End()}), false},
      {"no records", 143, Bytes{}, false},
      {"no end at 129", 129, Join({a}), false},
      {"end in capitals at 143", 143, Join({a, End("ENDOFFILE")}), false},
      {"no end at 128", 128, Join({a}), true},
      {"another end text at 128", 128, Join({a, End("Fin")}), true},
      {"records after the end", 143, Join({End(), a}), true},
      {"a last end with another text", 143, Join({End(), a, End("Fin")}), false},
      {"a skipped kind", 143, Join({a, zed, End()}), true},
      {"only a skipped kind", 143, Join({zed, End()}), false},
      {"two route-0 records", 143, Join({a, b, R(L"L", {OldKey(L"A")}), Zero(L"L"), Zero(L"L"), End()}), false},
      {"a route-0 without its route", 143, Join({a, Zero(L"L"), End()}), false},
      {"a route-0 after its route", 143, Join({a, R(L"L", {OldKey(L"A")}), Zero(L"L"), End()}), true},
      {"a longer payload", 143, Join({longer, End()}), true},
      {"a cut length", 143, [&] { Bytes x = Join({a, End()}); x.insert(x.end(), {1, 0}); return x; }(), true},
      {"a length without its tag", 143, [&] { Bytes x = Join({a, End()}); x.insert(x.end(), {1, 0, 0, 0}); return x; }(), false},
      {"a route without points", 143, Join({a, R(L"L", {}), End()}), false},
      {"a route through a missing waypoint", 143, Join({a, R(L"L", {OldKey(L"Q")}), End()}), false},
      {"a waypoint twice", 143, Join({a, a, End()}), false},
      {"a raster overlay listing a missing tile", 143, Join({a, Jnx("tile-1"), End()}), false},
      {"a raster overlay without tiles", 143, Join({Jnx(""), End()}), true},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    Database_t db(Name_t(L"Waypoint"), 10);
    // The database starts with one waypoint, so a refusal that emptied it would be noticed.
    // Completing the transaction first clears the changed-table flags, which the refusal branch
    // expects to find empty.
    db.wpt_insert(gdb_old_samples::Key(L"Kept"), gdb_old_samples::Plain(4));
    db.transaction_complete();
    std::string const before = Dump(db);
    if (c.accepted) {
      EXPECT_NO_THROW(ReadBody(db, c.body, c.version));
      EXPECT_NE(Dump(db), before);
    } else {
      EXPECT_THROW(ReadBody(db, c.body, c.version), BadStream_t);
      EXPECT_EQ(Dump(db), before);
      EXPECT_TRUE(db.ChangedTables().none());
    }
  }
}

// A body may carry several volume records; they are not a duplicate-key error as repeated
// waypoints are, and the later one replaces the earlier.
TEST_F(GdbOldImport, LastVolumeLabelStays) {
  Database_t db(Name_t(L"Waypoint"), 10);
  ReadBody(db, Join({W(OldKey(L"A"), 1), Volume(L"first"), Volume(L"second"), End()}), 143);
  EXPECT_EQ(db.Volume().Label(), L"second");
}

// Names that differ only in case collide here, although each record has its own key. The routes
// name their points by the old keys, so each point has to follow its own waypoint to the new name
// and not whichever waypoint now bears the old one.
TEST_F(GdbOldImport, CollidingNamesAreMadeUniqueAndRoutesRePointed) {
  // A renamed route keeps its name as written: LOOP becomes LOOP-2.
  // camp sorts before CAMP in the old-style order by its map id.
  Database_t db(Name_t(L"Waypoint"), 10);
  ReadBody(db,
           Join({W(OldKey(L"Camp", 5), 1), W(OldKey(L"camp", 1), 2), W(OldKey(L"CAMP", 3), 3),
                 W(OldKey(L""), 4), W(OldKey(L"", 7), 5), R(L"Loop", {OldKey(L"camp", 1), OldKey(L"cAmP", 9)}),
                 R(L"Loop", {OldKey(L"Camp", 5)}), R(L"LOOP", {OldKey(L"CAMP", 3)}), End()}),
           143);
  std::vector<std::wstring> names = WaypointNames(db);
  std::sort(names.begin(), names.end());
  // The suffix counts on across spellings while each name keeps its own case: Camp stays, camp
  // becomes camp-1 and CAMP becomes CAMP-2. Of the two empty names one stays empty and the other
  // becomes 0001.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"", L"0001", L"CAMP-2", L"Camp", L"camp-1"}));
  std::vector<std::wstring> routes = RouteNames(db);
  std::sort(routes.begin(), routes.end());
  EXPECT_EQ(routes, (std::vector<std::wstring>{L"LOOP-2", L"Loop", L"Loop-1"}));
  auto const loop = db.rte_find(RouteId_t(Name_t(L"Loop")));
  ASSERT_NE(loop, db.rte_end());
  auto via = (*loop).second.via_begin();
  // The key (camp, 1) matches a waypoint exactly, so the point follows that waypoint's renaming.
  // The next point, (cAmP, 9), matches none exactly and falls back to the name alone.
  EXPECT_EQ(via->via.WaypointId().Name().Str(), L"camp-1");
  ++via;
  // Matches a waypoint only when upper-cased: the first one of that name.
  EXPECT_EQ(via->via.WaypointId().Name().Str(), L"Camp");
  auto const third = db.rte_find(RouteId_t(Name_t(L"LOOP-2")));
  ASSERT_NE(third, db.rte_end());
  EXPECT_EQ((*third).second.via_begin()->via.WaypointId().Name().Str(), L"CAMP-2");
}

// The same three waypoints are accepted in the test above, where they all precede the routes. Here
// CAMP arrives after a route, when the renaming of the first two is already done, and its clash is
// an error. The refusal has to undo the renamed waypoints and the route as well.
TEST_F(GdbOldImport, AConflictAfterTheRenamingRefusesTheFileAndChangesNothing) {
  Database_t db(Name_t(L"Waypoint"), 10);
  std::string const before = Dump(db);
  Bytes const body = Join({W(OldKey(L"Camp", 5), 1), W(OldKey(L"camp", 1), 2), R(L"Loop", {OldKey(L"Camp", 5)}),
                           W(OldKey(L"CAMP", 3), 3), End()});
  EXPECT_THROW(ReadBody(db, body, 143), BadStream_t);
  EXPECT_EQ(Dump(db), before);
  EXPECT_TRUE(db.ChangedTables().none());
}

// An entry whose old and new keys are equal does not count as a conversion; one changed name among
// the entries is enough to turn the answer to true.
TEST_F(GdbOldImport, NewKeyTableTellsWhetherANameChanged) {
  NewWaypointIdsTable_t table;
  table.insert({OldKey(L"a", 1), OldKey(L"a", 1)});
  EXPECT_FALSE(table.HasConvertedPoints());
  table.insert({OldKey(L"a", 2), OldKey(L"a-1", 2)});
  EXPECT_TRUE(table.HasConvertedPoints());
}

// ---- Old overlay records ----

Record_t G(Ground_t const& g, unsigned short v) { return {'G', GroundPayload(g, v)}; }
Record_t O(File_t const& f, unsigned short v) { return {'O', FilePayload(f, v)}; }

// Reads the key and value of an old overlay-file payload; true when the stream was good
// after it and no byte was left.
bool ReadFile(Bytes const& payload, unsigned short v, unsigned short header, OldOverlayDataId_t& key,
              OldOverlayData_t& value) {
  Reader_t r(payload, v, header);
  key.Read(r.In());
  value.Read(r.In());
  // The stream has to be good before the extra read below, since a failed stream would also fail
  // that read and pass for a fully consumed payload.
  if (!r.Good()) return false;
  unsigned char more = 0;
  r.Stream() >> more;
  return !r.Good();
}

// Decodes single payloads without a database, on both sides of the versions where the layout
// changes, and then converts the decoded values to the current types.
TEST(GdbOldOverlayRecords, ReadTheirFieldsAsTheirVersionsStoreThem) {
  // Below data version 126 a value consumes nothing and keeps its target.
  {
    Reader_t r(Bytes{5, 6}, 125);
    OldGroundOverlay_t ground;
    ground.imagePath = L"kept";
    ground.Read(r.In());
    OldOverlayData_t file;
    file.path = L"kept";
    file.Read(r.In());
    EXPECT_EQ(ground.imagePath, L"kept");
    EXPECT_EQ(file.path, L"kept");
    unsigned char first = 0;
    // The first byte is still there to be read, which shows that neither of the two reads above
    // took anything from the stream.
    r.Stream() >> first;
    EXPECT_EQ(first, 5);
  }
  // The fourth raster text only from 127 on; provider layers of one number leave the
  // second; the opaque table's bytes are consumed.
  File_t raster{"Trails", {"t1", "t2"}, std::string("folder")};
  // Three layers with two distinct numbers: the entries for 7 collapse into one that holds
  // "second", the later text, so two layers remain after the conversion.
  raster.layers = {{7, "first"}, {8, "other"}, {7, "second"}};
  raster.opaqueEntry = true;
  for (unsigned short v : {126, 127}) {
    SCOPED_TRACE(v);
    OldOverlayDataId_t key;
    OldOverlayData_t file;
    // ReadFile also demands that no byte is left over. If the fourth text were read at 126 or left
    // unread at 127, every later field would shift, and this would fail before the single values
    // are compared.
    ASSERT_TRUE(ReadFile(FilePayload(raster, v), v, 102, key, file));
    EXPECT_EQ(key.String(), L"KML overlay: Trails");
    ASSERT_TRUE(file.jnxMetadata.IsKnown());
    EXPECT_EQ(file.jnxMetadata.Value().text, v == 126 ? L"" : L"fourth");
    ASSERT_EQ(file.jnxMetadata.Value().table.size(), 1u);
    EXPECT_EQ(file.jnxMetadata.Value().table.begin()->second.bytes, (std::vector<unsigned char>{7, 8, 9}));
    ASSERT_EQ(file.groundOverlays.size(), 2u);
    EXPECT_EQ(file.groundOverlays[1].text, L"t2");
    JnxOverlayData_t const converted(file);
    ASSERT_EQ(converted.ProviderLayers().size(), 2u);
    EXPECT_EQ(converted.ProviderLayers().at(7).Text1(), L"second");
    EXPECT_EQ(converted.DownloadState(), 4);
    file.downloadsFinished = false;
    // The overlay's state is derived from the finished flag alone in this conversion: 4 when it is
    // set, as checked just above, and 0 when it is not.
    EXPECT_EQ(JnxOverlayData_t(file).DownloadState(), 0);
  }
  // Header version 101: an absent raster metadata is followed by a whole placeholder.
  for (unsigned short v : {126, 143}) {
    SCOPED_TRACE(v);
    OldOverlayDataId_t key;
    OldOverlayData_t file;
    // With header version 101 the builder writes the flag 0 and still appends a complete metadata
    // block. A reader that stopped at the flag would take the block's bytes for the fields behind
    // it, and the key list checked below would come out wrong.
    ASSERT_TRUE(ReadFile(FilePayload(File_t{"Kml", {"g1"}}, v, 101), v, 101, key, file));
    EXPECT_FALSE(file.jnxMetadata.IsKnown());
    ASSERT_EQ(file.groundOverlays.size(), 1u);
    EXPECT_EQ(file.groundOverlays[0].text, L"g1");
  }
}

TEST(GdbOldOverlayRecords, AnImageFileSizeKeepsItsLow32BitsAndACutRecordChangesNothing) {
  for (bool tile : {false, true}) {
    SCOPED_TRACE(tile);
    Ground_t g{"g"};
    g.tile = tile;
    // The order is north, south, east, west, rotation, so this is the one-degree square from 0 to
    // 1 without rotation.
    g.latLon = std::array<double, 5>{1, 0, 1, 0, 0};
    // 2^32 + 5 does not fit into 32 bits; dropping the upper half leaves 5, the size expected from
    // both conversions.
    g.fileSize = (uint64_t{1} << 32) + 5;
    Reader_t r(GroundPayload(g, 143), 143);
    OldGroundOverlayId_t key;
    OldGroundOverlay_t old;
    key.Read(r.In());
    old.Read(r.In());
    ASSERT_TRUE(r.Good());
    EXPECT_EQ(old.jnxTileMetadata.IsKnown(), tile);
    EXPECT_EQ(tile ? JnxTile_t(old).ImageFileSize() : KmlGroundOverlay_t(old).ImageFileSize(), 5u);
  }
  // Cut inside the clip box (its flag and half a corner of a set box).
  Ground_t first{"a"};
  first.image = "first.png";
  first.drawOrder = 3;
  Bytes cut = GroundPayload(Ground_t{"b"}, 143);
  // The payload ends with the single flag byte of an empty clip box. It is replaced by the flag of
  // a set box and one 32-bit coordinate, so reading fails at the very last field, after all others
  // have been decoded.
  cut.pop_back();
  cut = Cat({cut, {0}, I32(1000)});
  Reader_t r(cut, 143);
  OldGroundOverlay_t target;
  // These values differ from what the payload carries (image "img.png", no draw order), so a
  // reader that filled the target field by field before noticing the cut would be caught.
  target.imagePath = L"first.png";
  target.drawOrder.Value(3);
  OldGroundOverlayId_t key{L"a"};
  key.Read(r.In());
  target.Read(r.In());
  EXPECT_FALSE(r.Good());
  EXPECT_EQ(target.imagePath, L"first.png");
  EXPECT_EQ(target.drawOrder.Value(), 3);
}

// Both kinds of image arrive as 'G' records and both kinds of overlay as 'O' records. The raster
// metadata inside decides whether an item lands among the KML overlays or among the raster
// overlays and tiles, and the links between overlay and image are checked in both groups.
TEST_F(GdbOldImport, OldOverlayRecordsBecomeCurrentItems) {
  Database_t db(Name_t(L"Waypoint"), 10);
  Ground_t rotated{"g1"};
  rotated.latLon = std::array<double, 5>{1, 0, 1, 0, 0};
  Ground_t tile{"t1"};
  tile.tile = true;
  ReadBody(db,
           Join({G(rotated, 143), G(tile, 143), O(File_t{"Kml", {"g1"}}, 143),
                 O(File_t{"Raster", {"t1"}, std::string("R")}, 143), End()}),
           143);
  ASSERT_NE(db.govl_find(KmlGroundOverlayId_t(OldGroundOverlayId_t{L"g1"})), nullptr);
  EXPECT_EQ(db.kovl_find(KmlGroundOverlayId_t(OldGroundOverlayId_t{L"g1"})).size(), 1u);
  auto const raster = db.jovl_find(JnxOverlayDataId_t(Name_t(L"Raster")));
  ASSERT_NE(raster, db.jovl_end());
  EXPECT_EQ((*raster).second.Text1(), L"R");
  EXPECT_EQ(db.jovl_find(JnxTileId_t("t1")).size(), 1u);
  EXPECT_NE(db.kovl_find(KmlOverlayDataId_t(Name_t(L"Kml"))), db.kovl_end());
  EXPECT_TRUE(db.ChangedTables().any());
}

// Covers refusals from two stages: the record loop itself, and the repairs that run once all
// records are read. A failure in the later stage has to leave as little behind as one in the
// first. The keys "K" and "k" count as the same overlay, so the second is a duplicate.
TEST_F(GdbOldImport, OldOverlayRecordLoopAndRepairFailures) {
  Ground_t ground{"g1"};
  ground.latLon = std::array<double, 5>{1, 0, 1, 0, 0};
  Ground_t tile{"t1"};
  tile.tile = true;
  File_t const raster{"Raster", {"t1"}, std::string("R")};
  struct Case_t {
    char const* what;
    unsigned short version;
    Bytes body;
    bool accepted;
  };
  // From 128 on an overlay record must find its images already loaded; at 127 the loop lets a
  // missing one pass. The box repair runs up to 137 and needs a box for each listed ground
  // overlay, so the same body fails at 137 and passes at 138. At 131 the tile path is rebuilt from
  // the overlay's folder text, and ".." would lead out of the tile folder.
  std::vector<Case_t> const cases = {
      {"a raster overlay record before its tile at 127", 127, Join({O(raster, 127), G(tile, 127)}), true},
      {"a raster overlay record listing a missing tile at 127", 127, Join({O(raster, 127)}), true},
      {"a raster overlay record listing a missing tile at 128", 128, Join({O(raster, 128)}), false},
      {"a KML overlay record listing a missing ground overlay at 128", 128, Join({O(File_t{"K", {"g9"}}, 128)}),
       false},
      // Accepted by the loop below 128; the box repair finds the ground overlay missing.
      {"a KML overlay record listing a missing ground overlay at 127", 127, Join({O(File_t{"K", {"g9"}}, 127)}),
       false},
      {"a ground overlay without a box in a KML overlay at 137", 137,
       Join({G(Ground_t{"g2"}, 137), O(File_t{"K", {"g2"}}, 137), End()}), false},
      {"the same at 138", 138, Join({G(Ground_t{"g2"}, 138), O(File_t{"K", {"g2"}}, 138), End()}), true},
      {"a tile that no overlay lists", 143, Join({G(tile, 143), End()}), false},
      {"an altitude mode beyond the KML modes", 143,
       [&] {
         Ground_t odd = ground;
         odd.altitudeMode = 3;
         return Join({G(odd, 143), End()});
       }(),
       false},
      {"the last KML altitude mode", 143,
       [&] {
         Ground_t odd = ground;
         // 2 is the highest altitude mode the import takes; 3, in the case before, is refused.
         odd.altitudeMode = 2;
         return Join({G(odd, 143), O(File_t{"K", {"g1"}}, 143), End()});
       }(),
       true},
      {"a ground-overlay key twice", 143, Join({G(ground, 143), G(ground, 143), End()}), false},
      {"an overlay-file key twice", 143,
       Join({G(ground, 143), O(File_t{"K", {"g1"}}, 143), O(File_t{"k", {"g1"}}, 143), End()}), false},
      {"a ground-overlay record cut short", 143,
       [&] {
         Record_t cut = G(ground, 143);
         // Takes off the clip box flag and the last two bytes of the box before it. The end record
         // still follows, so the shortened payload is what causes the refusal.
         cut.payload.resize(cut.payload.size() - 3);
         return Join({cut, End()});
       }(),
       false},
      {"a tile path leaving the tile folder at 131", 131,
       Join({G(tile, 131), O(File_t{"Raster", {"t1"}, std::string("..")}, 131), End()}), false},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    Database_t db(Name_t(L"Waypoint"), 10);
    db.wpt_insert(gdb_old_samples::Key(L"Kept"), gdb_old_samples::Plain(4));
    db.transaction_complete();
    std::string const before = Dump(db);
    // Attached after the starting waypoint is committed, so its log covers the import alone. For a
    // refused file it has to stay empty: observers must not hear of changes that are then taken
    // back.
    gdbtest::Attached_t observer(db);
    if (c.accepted) {
      EXPECT_NO_THROW(ReadBody(db, c.body, c.version));
      EXPECT_NE(Dump(db), before);
    } else {
      EXPECT_THROW(ReadBody(db, c.body, c.version), BadStream_t);
      EXPECT_EQ(Dump(db), before);
      EXPECT_TRUE(db.ChangedTables().none());
      EXPECT_TRUE(observer.log.empty());
      EXPECT_EQ(db.jovl_begin(), db.jovl_end());
    }
  }
}

// The draw orders of ground overlays g1, g2, g3 (in key order) after loading.
std::vector<int32_t> LoadedDrawOrders(std::vector<std::optional<int32_t>> const& orders, unsigned short v) {
  // Builds one ground overlay per entry and a single KML overlay that lists them all, so the
  // draw-order repair sees them as one group.
  std::vector<Record_t> records;
  File_t overlay{"K"};
  for (size_t i = 0; i < orders.size(); ++i) {
    Ground_t g{std::string("g").append(std::to_string(i + 1))};
    g.drawOrder = orders[i];
    g.latLon = std::array<double, 5>{1, 0, 1, 0, 0};
    records.push_back(G(g, v));
    overlay.grounds.push_back(g.key);
  }
  records.push_back(O(overlay, v));
  records.push_back(End());
  Database_t db(Name_t(L"Waypoint"), 10);
  ReadBody(db, Join(records), v);
  std::vector<int32_t> result;
  for (size_t i = 0; i < orders.size(); ++i) {
    KmlGroundOverlay_t const* ground =
        db.govl_find(KmlGroundOverlayId_t(OldGroundOverlayId_t{L"g" + std::to_wstring(i + 1)}));
    // -1 stands for an overlay that is missing or has no draw order, so an input of -1 could not
    // be told from an unset one.
    result.push_back(ground != nullptr && ground->DrawOrder().IsKnown() ? ground->DrawOrder().Value() : -1);
  }
  return result;
}

// Up to 139 all images of an overlay end up with one draw order. The expected values fit the first
// order that is set, limited to 0 to 100: 250 gives 100 although 5 follows, and -4 gives 0
// although 50 follows. With none set the result is 20. At 140 the orders are kept as stored, unset
// ones included.
TEST_F(GdbOldImport, DrawOrdersUpTo139BecomeOne) {
  std::optional<int32_t> const unset;
  EXPECT_EQ(LoadedDrawOrders({unset, 250, 5}, 139), (std::vector<int32_t>{100, 100, 100}));
  EXPECT_EQ(LoadedDrawOrders({unset, unset, unset}, 139), (std::vector<int32_t>{20, 20, 20}));
  EXPECT_EQ(LoadedDrawOrders({unset, -4, 50}, 139), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(LoadedDrawOrders({unset, 250, 5}, 140), (std::vector<int32_t>{-1, 250, 5}));
}

// Both overlays store a box from 4 to 5 degrees, away from their images at 0 to 1, so a recomputed
// box cannot be mistaken for the stored one. Only the overlay with the image turned by 30 degrees
// gets a new box, and only at 137.
TEST_F(GdbOldImport, KmlOverlayBoxesUpTo137EncloseRotatedImages) {
  for (unsigned short v : {137, 138}) {
    SCOPED_TRACE(v);
    Ground_t rotated{"g1"};
    rotated.latLon = std::array<double, 5>{1, 0, 1, 0, 30};
    Ground_t flat{"g2"};
    flat.latLon = std::array<double, 5>{1, 0, 1, 0, 0};
    File_t turned{"Turned", {"g1"}};
    turned.box = Box(5, 5, 4, 4);
    File_t level{"Level", {"g2"}};
    level.box = Box(5, 5, 4, 4);
    Database_t db(Name_t(L"Waypoint"), 10);
    ReadBody(db, Join({G(rotated, v), G(flat, v), O(turned, v), O(level, v), End()}), v);
    auto const turnedEntry = db.kovl_find(KmlOverlayDataId_t(Name_t(L"Turned")));
    auto const levelEntry = db.kovl_find(KmlOverlayDataId_t(Name_t(L"Level")));
    ASSERT_NE(turnedEntry, db.kovl_end());
    ASSERT_NE(levelEntry, db.kovl_end());
    KmlGroundOverlay_t const* ground = db.govl_find(KmlGroundOverlayId_t(OldGroundOverlayId_t{L"g1"}));
    ASSERT_NE(ground, nullptr);
    // Holds at both versions: the bounds of the turned square reach beyond the unturned one on
    // every side.
    EXPECT_TRUE(ground->BoundingBox().Contains(Box(1, 1, 0, 0)));
    if (v == 137) {
      EXPECT_EQ((*turnedEntry).second.Box(), ground->BoundingBox());
      EXPECT_EQ((*turnedEntry).second.FolderPath(), L"/kml/Turned");
    } else {
      EXPECT_EQ((*turnedEntry).second.Box(), Box(5, 5, 4, 4));
    }
    // Stays as stored even at 137, although it does not enclose its image: an overlay whose images
    // are not rotated is left alone.
    EXPECT_EQ((*levelEntry).second.Box(), Box(5, 5, 4, 4));
  }
}

// Tiles and their image files in a workspace of the test's own: each test runs alone in
// its process, since the tiles' root folder is fixed at its first use.
class GdbOldImportTileFiles : public GdbOldImport {
 protected:
  // Replaces the base SetUp without calling it, because that one would select the shared
  // workspace.
  void SetUp() override {
    // CTest runs each of these alone (ALONE in the library's CMakeLists.txt); in company
    // another test may have fixed the root already, so they skip.
    if (testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
    // Has to come before the first call of RelativePathRoot in the next line, since that call
    // fixes the root for the rest of the process.
    win::SetAppWorkspace(Root());
    ASSERT_EQ(JnxTile_t::RelativePathRoot(), Root());
  }
  void TearDown() override { win::UseDefaultAppWorkspace(); }
  std::wstring Root() const { return base::string::FromUtf8(mWorkspace.Path().string()) + L"/"; }
  void MakeImage(std::string const& relative) { mWorkspace.MakeFile(relative, Bytes{1, 2, 3}); }

  // The image path is relative to the workspace root. Nothing is created on disk here; a test that
  // wants the file to exist calls MakeImage with the same path.
  static Ground_t Tile(std::string const& key, int32_t state, std::string const& image) {
    Ground_t g{key};
    g.tile = true;
    g.state = state;
    g.image = image;
    return g;
  }

  // Returns a reference into `tiles`, which has to outlive it. A missing key throws from at() and
  // so fails the test.
  static JnxTile_t const& FindTile(JnxTiles_t const& tiles, std::string const& key) {
    return tiles.at(JnxTileId_t(key));
  }

  // As a member it outlives TearDown, so the default workspace is selected again before this
  // folder object is destroyed.
  tlx::test::TempFolder_t mWorkspace{"gdb-old-tiles"};
};

TEST_F(GdbOldImportTileFiles, TileCountsAndMissingImages) {
  // Only t1 to t3 get a file. t6 is also stored as completed but has none, which is what its
  // overlay's check relies on.
  for (std::string const name : {"t1", "t2", "t3"}) MakeImage("GcsOverlays/M/" + name);
  std::vector<Record_t> records;
  for (int i = 1; i <= 6; ++i) {
    std::string const key = "t" + std::to_string(i);
    // The states are 4 for t1 to t3, 3 for t4, 1 for t5 and 4 for t6. In Maps that makes five
    // tiles, three complete and one failed; t5 counts in the total only.
    int32_t const state = i <= 3 ? 4 : i == 4 ? 3 : i == 5 ? 1 : 4;
    records.push_back(G(Tile(key, state, "GcsOverlays/M/" + key), 143));
  }
  records.push_back(O(File_t{"Maps", {"t1", "t2", "t3", "t4", "t5"}, std::string("M")}, 143));
  records.push_back(O(File_t{"Other", {"t6", "t1"}, std::string("M")}, 143));
  records.push_back(End());
  Database_t db(Name_t(L"Waypoint"), 10);
  ReadBody(db, Join(records), 143);
  auto const maps = db.jovl_find(JnxOverlayDataId_t(Name_t(L"Maps")));
  auto const other = db.jovl_find(JnxOverlayDataId_t(Name_t(L"Other")));
  ASSERT_NE(maps, db.jovl_end());
  ASSERT_NE(other, db.jovl_end());
  EXPECT_EQ((*maps).second.TotalTiles(), 5);
  EXPECT_EQ((*maps).second.CompleteTiles(), 3);
  EXPECT_EQ((*maps).second.FailedTiles(), 1);
  EXPECT_EQ((*maps).second.DownloadState(), 4);
  // t1 counts in both overlays; t6's image is missing.
  EXPECT_EQ((*other).second.TotalTiles(), 2);
  EXPECT_EQ((*other).second.CompleteTiles(), 1);
  // The record itself says finished, but resetting t6 takes the overlay's state back to 0. Maps
  // keeps 4 although t4 and t5 are not complete, because none of its tiles had to be reset.
  EXPECT_EQ((*other).second.DownloadState(), 0);
  JnxTiles_t tiles;
  db.JdtsFromJovl((*other).second, tiles);
  EXPECT_EQ(FindTile(tiles, "t6").DownloadState(), JnxTile_t::NotStarted);
  EXPECT_EQ(FindTile(tiles, "t1").DownloadState(), JnxTile_t::Completed);
}

TEST_F(GdbOldImportTileFiles, TilePathsOfVersion131) {
  // The version 131 writer stored paths that no longer hold: the counts look for a
  // completed tile's image where the mended path leads (y1 stays complete, y2 whose image
  // is nowhere is reset). At 132 the stored paths are kept and looked at.
  MakeImage("GcsOverlays/B/x1");
  MakeImage("GcsOverlays/B/y1");
  for (unsigned short v : {131, 132}) {
    SCOPED_TRACE(v);
    Database_t db(Name_t(L"Waypoint"), 10);
    ReadBody(db,
             Join({G(Tile("x1", 1, "orig/x1"), v), G(Tile("x2", 1, "orig/x2"), v), G(Tile("y1", 4, "orig/y1"), v),
                   G(Tile("y2", 4, "orig/y2"), v), O(File_t{"KA", {"x1", "x2"}, std::string("A")}, v),
                   O(File_t{"KB", {"x1", "x2", "y1", "y2"}, std::string("B")}, v), End()}),
             v);
    auto const overlay = db.jovl_find(JnxOverlayDataId_t(Name_t(L"KA")));
    auto const completed = db.jovl_find(JnxOverlayDataId_t(Name_t(L"KB")));
    ASSERT_NE(overlay, db.jovl_end());
    ASSERT_NE(completed, db.jovl_end());
    JnxTiles_t tiles;
    // The tiles are fetched through KB, which lists all four; x1 and x2 are the same tiles that KA
    // lists.
    db.JdtsFromJovl((*completed).second, tiles);
    EXPECT_EQ(FindTile(tiles, "x1").RelativeImagePath(), v == 131 ? L"GcsOverlays/B/x1" : L"orig/x1");
    EXPECT_EQ(FindTile(tiles, "x2").RelativeImagePath(), v == 131 ? L"GcsOverlays/A/x2" : L"orig/x2");
    EXPECT_TRUE(FindTile(tiles, "x1").IsRelative());
    EXPECT_EQ(FindTile(tiles, "y1").RelativeImagePath(), v == 131 ? L"GcsOverlays/B/y1" : L"orig/y1");
    // At 131 the repaired path leads to the file made above, so the tile stays complete. At 132
    // orig/y1 is looked up as stored, no such file exists, and the tile is reset.
    EXPECT_EQ(FindTile(tiles, "y1").DownloadState(), v == 131 ? JnxTile_t::Completed : JnxTile_t::NotStarted);
    EXPECT_EQ(FindTile(tiles, "y2").DownloadState(), JnxTile_t::NotStarted);
    EXPECT_EQ((*completed).second.TotalTiles(), 4);
    EXPECT_EQ((*completed).second.CompleteTiles(), v == 131 ? 1 : 0);
    // 0 at both versions, because y2 is reset in each of them, whatever happens to y1.
    EXPECT_EQ((*completed).second.DownloadState(), 0);
    EXPECT_EQ((*overlay).second.TotalTiles(), 2);
  }
}

}  // namespace gdb::oldimporttest
