// Loading record files of the older layout (data versions 100 to 143): the round trip of
// the version-matrix database at every version, the record loop's refusals and
// acceptances, waypoint-name conflicts with the re-pointing of routes, and that a refused
// file leaves the database exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
#include "GDB_JnxTileId.h"
#include "GDB_OldRoute.h"
#include "GDB_OldWaypoint.h"
#include "GDB_RecordFile.h"
#include "GDB_String.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbFakeProfileManager.h"
#include "GdbOldRecordSamples.h"
#include "GdbTestStreams.h"
#include "TLX_TestFolder.h"

namespace gdb::oldimporttest {

using namespace gdbtest;

doc::Info_t FixedInfo(unsigned short dataVersion, unsigned short headerVersion = 102) {
  return doc::Info_t(gcGdbDocumentType, doc::ApplicationDataVersion_t(dataVersion),
                     doc::AppBuildInfo_t(doc::Version_t(305), L"u", L"d", L"t"),
                     glo::Optional_t<doc::AppName_t>(L"Test"), doc::Version_t(headerVersion));
}

Bytes Body(Database_t const& db, unsigned short dataVersion) {
  bin::stringstream stream;
  doc::Output_t out(stream, FixedInfo(dataVersion), L"");
  db.write(out);
  return stream.Buffer();
}

void ReadBody(Database_t& db, Bytes const& body, unsigned short dataVersion) {
  bin::stringstream stream{Bytes(body)};
  doc::Input_t in(stream, FixedInfo(dataVersion), false, L"");
  db.read(in);
}

struct Record_t {
  char type;
  Bytes payload;
};

Bytes Join(std::vector<Record_t> const& records) {
  Bytes body;
  for (Record_t const& record : records) {
    uint32_t const n = static_cast<uint32_t>(record.payload.size());
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<unsigned char>(n >> (8 * i)));
    body.push_back(static_cast<unsigned char>(record.type));
    body.insert(body.end(), record.payload.begin(), record.payload.end());
  }
  return body;
}

std::vector<Record_t> Split(Bytes const& body) {
  bin::stringstream stream{Bytes(body)};
  std::vector<Record_t> records;
  for (;;) {
    bin::record_t record(0);
    stream >> record;
    if (!stream.good()) break;
    records.push_back({record.type(), record.Buffer()});
  }
  return records;
}

template <class... T>
Bytes WrittenAll(unsigned short v, T const&... values) {
  Writer_t w(v, 102);
  SetTextEncoding(w.Out());
  (values.Write(w.Out()), ...);
  return w.Data();
}

Record_t End(std::string const& text = "EndOfFile") { return {'X', Text(text)}; }

WaypointId100to143_t OldKey(std::wstring const& name, uint32_t mapId = 0) {
  WaypointId100to143_t key{Name_t(name)};
  key.mapId = mapId;
  return key;
}

Waypoint100to143_t OldWaypoint(int step) {
  Waypoint100to143_t waypoint;
  waypoint.position = geo::PositionWithAlt_t(gdb_old_samples::Pos(step), glo::Optional_t<double>());
  return waypoint;
}

Record_t W(WaypointId100to143_t const& key, int step, unsigned short v = 143) {
  return {'W', WrittenAll(v, key, OldWaypoint(step))};
}

Record_t R(std::wstring const& name, std::vector<WaypointId100to143_t> const& keys, unsigned short v = 143) {
  Route100to143_t route;
  int step = 0;
  for (auto const& key : keys) {
    route.waypoints.emplace_back(key, Path_t(gdb_old_samples::Pos(step), gdb_old_samples::Pos(step + 1)));
    ++step;
  }
  return {'R', WrittenAll(v, RouteId_t(Name_t(name)), route)};
}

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
  Reader_t r(record.payload, FixedInfo(v));
  if (record.type == 'R') {
    RouteId_t key;
    Route100to143_t route;
    key.Read(r.In());
    route.Read(r.In());
    EXPECT_TRUE(r.Good());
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
      bare.position = waypoint.position;
      return WrittenAll(v, key, bare);
    }
  }
  return record.payload;
}

class GdbOldImport : public testing::Test {
 protected:
  FakeProfileManager_t mProfiles;
  FakeProfileManager_t::Installed_t mInstalled{mProfiles};
};

TEST_F(GdbOldImport, EveryVersionLoadsBackWhatItKeeps) {
  Database_t db(Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  tlx::test::TempFolder_t folder("gdb-old-import");
  for (unsigned short v = 100; v <= 143; ++v) {
    SCOPED_TRACE(v);
    std::wstring const path = base::string::FromUtf8((folder.Path() / ("m" + std::to_string(v) + ".gdb")).string());
    SaveRecordFile(db, path, FixedInfo(v));
    Database_t loaded(Name_t(L"Waypoint"), 10);
    LoadRecordFile(loaded, path);
    // What the version keeps is written again byte for byte.
    std::vector<Record_t> const again = Split(Body(loaded, v));
    std::vector<Record_t> const first = Split(Body(db, v));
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
      for (auto via = (*rit).second.via_begin(); via != (*rit).second.via_end(); ++via)
        EXPECT_EQ(loaded.rte_find(via->via.WaypointId()).count((*rit).first), 1u);
    }
    EXPECT_LE(loaded.Volume().Label().size(), 50u);
  }
}

TEST_F(GdbOldImport, RecordLoop) {
  Record_t const a = W(OldKey(L"A"), 1);
  Record_t const b = W(OldKey(L"B"), 2);
  Record_t const zed{'Z', Bytes{1, 2, 3}};
  Record_t longer = a;
  longer.payload.insert(longer.payload.end(), {9, 9, 9});
  struct Case_t {
    char const* what;
    unsigned short version;
    Bytes body;
    bool accepted;
  };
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

TEST_F(GdbOldImport, LastVolumeLabelStays) {
  Database_t db(Name_t(L"Waypoint"), 10);
  ReadBody(db, Join({W(OldKey(L"A"), 1), Volume(L"first"), Volume(L"second"), End()}), 143);
  EXPECT_EQ(db.Volume().Label(), L"second");
}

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
  EXPECT_EQ(names, (std::vector<std::wstring>{L"", L"0001", L"CAMP-2", L"Camp", L"camp-1"}));
  std::vector<std::wstring> routes = RouteNames(db);
  std::sort(routes.begin(), routes.end());
  EXPECT_EQ(routes, (std::vector<std::wstring>{L"LOOP-2", L"Loop", L"Loop-1"}));
  auto const loop = db.rte_find(RouteId_t(Name_t(L"Loop")));
  ASSERT_NE(loop, db.rte_end());
  auto via = (*loop).second.via_begin();
  EXPECT_EQ(via->via.WaypointId().Name().Str(), L"camp-1");
  ++via;
  // Matches a waypoint only when upper-cased: the first one of that name.
  EXPECT_EQ(via->via.WaypointId().Name().Str(), L"Camp");
  auto const third = db.rte_find(RouteId_t(Name_t(L"LOOP-2")));
  ASSERT_NE(third, db.rte_end());
  EXPECT_EQ((*third).second.via_begin()->via.WaypointId().Name().Str(), L"CAMP-2");
}

TEST_F(GdbOldImport, AConflictAfterTheRenamingRefusesTheFileAndChangesNothing) {
  Database_t db(Name_t(L"Waypoint"), 10);
  std::string const before = Dump(db);
  Bytes const body = Join({W(OldKey(L"Camp", 5), 1), W(OldKey(L"camp", 1), 2), R(L"Loop", {OldKey(L"Camp", 5)}),
                           W(OldKey(L"CAMP", 3), 3), End()});
  EXPECT_THROW(ReadBody(db, body, 143), BadStream_t);
  EXPECT_EQ(Dump(db), before);
  EXPECT_TRUE(db.ChangedTables().none());
}

TEST_F(GdbOldImport, NewKeyTableTellsWhetherANameChanged) {
  NewWaypointIdsTable_t table;
  table.insert({OldKey(L"a", 1), OldKey(L"a", 1)});
  EXPECT_FALSE(table.HasConvertedPoints());
  table.insert({OldKey(L"a", 2), OldKey(L"a-1", 2)});
  EXPECT_TRUE(table.HasConvertedPoints());
}

}  // namespace gdb::oldimporttest
