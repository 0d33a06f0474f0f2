// The record file of the geodata database: the whole database round trip with its side
// files, the exact bytes of an empty database, every refusal of a damaged body (and that a
// refused body changes nothing), the reader's repairs of older and incomplete files, a
// second reader in Python, and saves that survive a killed process.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BIN_Record.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DocInfo.h"
#include "GDB_RecordFile.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbFakeProfileManager.h"
#include "GdbRecordBodies.h"
#include "GdbRecordFileSamples.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace gdb::recordfiletest {

namespace fs = std::filesystem;
using namespace gdbtest;
using gdb_record_samples::FillEveryKind;
using gdb_record_samples::Key;
using gdb_record_samples::Pos;
using gdbtest::record_bodies::Body;
using gdbtest::record_bodies::End;
using gdbtest::record_bodies::FixedInfo;
using gdbtest::record_bodies::Join;
using gdbtest::record_bodies::ReadBody;
using gdbtest::record_bodies::Record_t;
using gdbtest::record_bodies::Split;

Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

Bytes HeaderBytes(doc::Info_t const& info) {
  bin::stringstream stream;
  doc::Output_t out(info, stream);
  return stream.Buffer();
}

// The line of the BadStream_t the read throws; 0 when it throws none.
int RefusalLine(Database_t& db, Bytes const& body, unsigned short dataVersion = 188) {
  try {
    ReadBody(db, body, dataVersion);
  } catch (BadStream_t const& e) {
    EXPECT_EQ(e.File(), "libs/GDB/impl/GDB_Database");
    return e.Line();
  }
  return 0;
}

Bytes WaypointPayload(std::wstring const& name, Waypoint_t const& waypoint, int type = 0, unsigned short v = 188) {
  Writer_t writer(v);
  Key(name, type).Write(writer.Out());
  waypoint.Write(writer.Out());
  return writer.Data();
}

Bytes RoutePayload(RouteId_t const& key, Route_t const& route) {
  Writer_t writer(188);
  key.Write(writer.Out());
  route.Write(writer.Out());
  return writer.Data();
}

// ---- Whole files ----------------------------------------------------------------------

class GdbRecordFile : public testing::Test {
 protected:
  // Reading routes asks the activity profiles.
  FakeProfileManager_t mProfiles;
  FakeProfileManager_t::Installed_t mInstalled{mProfiles};
  tlx::test::TempFolder_t mFolder{"gdbrec"};
  std::wstring Path(std::string const& name = "data.gdb") const {
    return base::string::FromUtf8((mFolder.Path() / name).string());
  }
  std::size_t Files(std::string const& sub) const {
    std::error_code ignored;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(mFolder.Path() / sub, ignored), {}));
  }
};

TEST_F(GdbRecordFile, EveryKindRoundTripsWithItsSideFiles) {
  Database_t db = NewDb();
  FillEveryKind(db);
  SaveRecordFile(db, Path(), DatabaseInfo());
  EXPECT_EQ(Files("Thumbnails"), 1u);
  EXPECT_EQ(Files("GeocacheLogs"), 1u);
  EXPECT_EQ(Files("TrackSegments"), 1u);
  // Nothing but the file and its three folders: the temporary file is gone.
  EXPECT_EQ(Files(""), 4u);

  Database_t loaded = NewDb();
  Attached_t observer(loaded);
  LoadRecordFile(loaded, Path());
  EXPECT_EQ(Dump(loaded), Dump(db));
  EXPECT_TRUE(loaded.Extensions().ContainsExtension<RouteTrail_t>(2));
  // Reading announces nothing and leaves the transaction to the caller, with the bits of
  // what it loaded.
  EXPECT_TRUE(observer.log.empty());
  EXPECT_EQ(loaded.ChangedTables().to_string(), "110111011111");

  // The picture, the logs and the points come back from their side files.
  auto const bravo = loaded.wpt_find(Key(L"Bravo"));
  EXPECT_TRUE((*bravo).second.Thumbnail().HasImage());
  auto const cache = loaded.wpt_find(Key(L"GC1234"));
  EXPECT_EQ((*cache).second.GeocacheData().Value().Logs().size(), 1u);
  Track_t const& ride = (*loaded.trk_begin()).second;
  EXPECT_EQ(std::distance(ride.begin(), ride.end()), 50);

  // Saving the loaded database again gives the same bytes.
  SaveRecordFile(loaded, Path("again.gdb"), DatabaseInfo());
  std::ifstream a(mFolder.Path() / "data.gdb", std::ios::binary), b(mFolder.Path() / "again.gdb", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST_F(GdbRecordFile, EmptyDatabaseGoldenBytes) {
  Database_t db = NewDb();
  Bytes const header = Cat({Bytes{'P', 'v', 'R', 'c', 102, 0}, U32(2), Bytes{'D', 188, 0}, U32(8),
                            Bytes{'A', 0x31, 0x01, 'u', 0, 'd', 0, 't', 0}, Text("Test")});
  EXPECT_EQ(HeaderBytes(FixedInfo(188)), header);
  Bytes const body = Cat({U32(2), Bytes{'V', 0, 1}, U32(4), Bytes{'E'}, U32(0), U32(10), Bytes{'X'}, Text("EndOfFile")});
  EXPECT_EQ(Body(db), body);
  // Below 188 there is no extension record.
  EXPECT_EQ(Body(db, 187), Cat({U32(2), Bytes{'V', 0, 1}, U32(10), Bytes{'X'}, Text("EndOfFile")}));

  Database_t fresh = NewDb();
  ReadBody(fresh, body);
  EXPECT_EQ(Dump(fresh), Dump(db));
}

TEST_F(GdbRecordFile, PythonReaderDecodesTheSameRecords) {
  Database_t db = NewDb();
  FillEveryKind(db);
  SaveRecordFile(db, Path(), FixedInfo(188));

  // Our own listing of the file, through our readers.
  std::ostringstream expected;
  expected << "type PvRc header 102\ndata 188\napp 305 u d t\nname Test\n";
  std::ifstream file(mFolder.Path() / "data.gdb", std::ios::binary);
  Bytes const all{std::istreambuf_iterator<char>(file), {}};
  Bytes const body(all.begin() + static_cast<long>(HeaderBytes(FixedInfo(188)).size()), all.end());
  for (Record_t const& record : Split(body)) {
    expected << record.type << " " << record.payload.size();
    Reader_t reader(record.payload, 188);
    doc::Input_t& in = reader.In();
    switch (record.type) {
      case 'W': case 'R': case 'T': case 'J': case 'K': {
        Name_t name;
        name.Read(in);
        expected << " " << Narrow(name.Str());
        break;
      }
      case 'k': {
        KmlGroundOverlayId_t key;
        key.Read(in);
        expected << " " << key.Str();
        break;
      }
      case 'C': case 'B': {
        long long key = 0;
        in.Stream() >> key;
        expected << " " << key;
        break;
      }
      case '0': {
        Route0_t route0;
        route0.Read(in);
        expected << " " << Narrow(route0.RouteId().Name().Str()) << " " << route0.RouteId().AutoNamed() << " "
                 << route0.Flag();
        break;
      }
      case 'V': {
        Volume_t volume;
        volume.Read(in);
        expected << " '" << Narrow(volume.Label()) << "' " << volume.IsAutoLabel();
        break;
      }
      case 'X': {
        std::string text;
        in.Stream() >> text;
        expected << " " << text;
        break;
      }
      default:
        break;
    }
    expected << "\n";
  }
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", tlx::test::SourceDir() + "/libs/GDB/tests/record_file.py",
                              (mFolder.Path() / "data.gdb").string()},
                             options),
            0);
  EXPECT_EQ(output, expected.str());
  // Waypoints in key order, then routes, tracks, both overlay kinds, visits, vehicles,
  // route-0, maps, volume, extensions, end.
  std::string types;
  for (Record_t const& record : Split(body)) types += record.type;
  EXPECT_EQ(types, "WWWRTJkKCB0LVEX");
}

// ---- Refusals ------------------------------------------------------------------------

// The records of a file holding every kind, by type.
std::map<char, std::vector<Record_t>> SampleRecords() {
  Database_t db = NewDb();
  FillEveryKind(db, 5);
  std::map<char, std::vector<Record_t>> byType;
  for (Record_t const& record : Split(Body(db))) byType[record.type].push_back(record);
  return byType;
}

TEST_F(GdbRecordFile, DamagedBodiesAreRefusedWholeAndChangeNothing) {
  auto records = SampleRecords();
  auto const one = [&](char type) { return records.at(type).front(); };
  auto const cut = [&](char type) {
    Record_t record = one(type);
    record.payload.resize(record.payload.size() / 2);
    return record;
  };
  Record_t const wpt = one('W');
  Record_t const rte = one('R');
  // A route that names a waypoint of the file is written after it; a route-0 record
  // naming a route that is not in the file.
  Record_t stray0{'0', Cat({Written(RouteId_t(Name_t(L"Nowhere"), false), 188), Bytes{0}})};

  struct Case_t {
    char const* what;
    std::vector<Record_t> records;
    int line;
  };
  std::vector<Case_t> const cases = {
      {"waypoint cut", {wpt, cut('W'), End()}, 525},
      {"route cut", {records.at('W')[0], records.at('W')[1], records.at('W')[2], cut('R'), End()}, 599},
      {"track cut", {wpt, cut('T'), End()}, 689},
      {"raster overlay cut", {wpt, cut('J'), End()}, 768},
      {"ground overlay cut", {wpt, cut('k'), End()}, 801},
      {"kml overlay cut", {one('k'), cut('K'), End()}, 722},
      {"visit cut", {wpt, cut('C'), End()}, 824},
      {"boat cut", {wpt, cut('B'), End()}, 848},
      {"route-0 cut", {wpt, cut('0'), End()}, 871},
      {"map cut", {wpt, cut('L'), End()}, 893},
      {"volume cut", {wpt, {'V', Bytes{}}, End()}, 916},
      {"ground overlay twice", {one('k'), one('k'), End()}, 810},
      {"kml overlay before its ground overlay", {one('K'), one('k'), End()}, 751},
      {"visit key twice", {one('C'), one('C'), End()}, 835},
      {"vehicle key twice", {one('B'), one('B'), End()}, 859},
      {"route-0 without its route", {wpt, stray0, End()}, 879},
      {"map twice", {one('L'), one('L'), End()}, 904},
      {"no end record", {wpt}, 509},
      {"end text cut short", {wpt, End("EndOfFil")}, 509},
      {"end text in other case", {wpt, End("endoffile")}, 509},
      {"only extensions", {one('E'), End()}, 971},
  };
  for (Case_t const& c : cases) {
    Database_t db = NewDb();
    db.wpt_insert(Key(L"Kept"), Waypoint_t(Pos(9)));
    db.transaction_complete();
    std::string const before = Dump(db);
    Attached_t observer(db);
    EXPECT_EQ(RefusalLine(db, Join(c.records)), c.line) << c.what;
    EXPECT_EQ(Dump(db), before) << c.what;
    EXPECT_TRUE(observer.log.empty()) << c.what;
    EXPECT_TRUE(db.ChangedTables().none()) << c.what;
  }

  // A second route-0 record is refused as well; a later exact end record rescues a file
  // whose first end record is wrong.
  Database_t db = NewDb();
  EXPECT_EQ(RefusalLine(db, Join({records.at('W')[0], records.at('W')[1], records.at('W')[2], rte, one('0'), one('0'),
                                  End()})),
            879);
  EXPECT_EQ(RefusalLine(db, Join({wpt, End("EndOfFil"), End()})), 0);
  EXPECT_EQ(db.wpt_begin()->first.Name().Str(), L"Alpha");

  // A record cut short after the end record leaves the stream failed: refused.
  Bytes body = Join({wpt, End()});
  Bytes const tail = Join({wpt});
  body.insert(body.end(), tail.begin(), tail.begin() + 7);
  Database_t torn = NewDb();
  EXPECT_EQ(RefusalLine(torn, body), 971);
  EXPECT_TRUE(torn.empty());
}

TEST_F(GdbRecordFile, UnknownRecordsAreSkippedAndLongPayloadsAccepted) {
  Record_t first{'W', WaypointPayload(L"One", Waypoint_t(Pos(1)))};
  Record_t second{'W', WaypointPayload(L"Two", Waypoint_t(Pos(2)))};
  second.payload.insert(second.payload.end(), {1, 2, 3});
  Database_t db = NewDb();
  ReadBody(db, Join({first, {'Q', Bytes{9, 9, 9}}, second, End(), {'W', WaypointPayload(L"Three", Waypoint_t(Pos(3)))}}));
  std::vector<std::wstring> names;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) names.push_back((*it).first.Name().Str());
  // Records after the end record are read like any other.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"One", L"Three", L"Two"}));
}

// ---- Repairs ---------------------------------------------------------------------------

TEST_F(GdbRecordFile, EqualWaypointKeysAreRenumbered) {
  Database_t db = NewDb();
  db.wpt_insert(Key(L"SAME"), Waypoint_t(Pos(0)));
  ReadBody(db, Join({{'W', WaypointPayload(L"same", Waypoint_t(Pos(1)))},
                     {'W', WaypointPayload(L"Same", Waypoint_t(Pos(2)))}, End()}));
  std::vector<std::wstring> names;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) names.push_back((*it).first.Name().Str());
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], L"SAME");
}

TEST_F(GdbRecordFile, MissingViaWaypointsAreRecreated) {
  // Three via points: A (in the file), B (missing, with a leg path), C (missing, no path
  // points: placed at B's position).
  Database_t source = NewDb();
  source.wpt_insert(Key(L"A"), Waypoint_t(Pos(0)));
  source.wpt_insert(Key(L"B"), Waypoint_t(Pos(1)));
  source.wpt_insert(Key(L"C"), Waypoint_t(Pos(2)));
  Route_t route = gdb_record_samples::RouteThrough(source, {L"A", L"B", L"C"});
  auto via = std::next(route.via_begin());
  via->via.Path(Path_t(Pos(5), Pos(6)));
  std::next(via)->via.Path(Path_t());
  RouteId_t const key(Name_t(L"R"), false);

  Database_t db = NewDb();
  Attached_t observer(db);
  ReadBody(db, Join({{'W', WaypointPayload(L"A", Waypoint_t(Pos(0)))}, {'R', RoutePayload(key, route)}, End()}));
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "wpt_insert B", "start_transaction",
                                                    "wpt_insert C"}));
  auto const b = db.wpt_find(Key(L"B"));
  ASSERT_NE(b, db.wpt_end());
  EXPECT_EQ((*b).second.Position(), Pos(5));
  EXPECT_EQ((*b).second.Symbol(), Symbol_t(18));
  EXPECT_EQ((*db.wpt_find(Key(L"C"))).second.Position(), Pos(5));
  ASSERT_EQ(db.rte_find(Key(L"C")).size(), 1u);
  EXPECT_EQ(db.rte_find(Key(L"C")).begin()->Name().Str(), L"R");

  // With neither a path nor a previous via waypoint, the waypoint goes to 0, 0.
  Route_t lone;
  lone.push_back(RouteWaypoint_t(Key(L"Z"), Path_t()), Path_t(), true);
  Database_t other = NewDb();
  ReadBody(other, Join({{'R', RoutePayload(key, lone)}, End()}));
  EXPECT_EQ((*other.wpt_find(Key(L"Z"))).second.Position(), geo::Position_t(0, 0));
}

TEST_F(GdbRecordFile, WaypointTypesAreRepairedByVersion) {
  Waypoint_t plain(Pos(0));
  plain.DisplayMode(DisplayMode_t(3));
  Waypoint_t cache = gdb_record_samples::GeocacheWaypoint(1);
  cache.DisplayMode(DisplayMode_t(4));
  auto const load = [&](unsigned short version) {
    Database_t db = NewDb();
    ReadBody(db, Join({{'W', WaypointPayload(L"Plain", plain, 17, version)},
                       {'W', WaypointPayload(L"Cache", cache, 0, version)},
                       {'W', WaypointPayload(L"Photo", plain, 14, version)}, End()}),
             version);
    std::string types;
    for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it)
      types += Narrow((*it).first.Name().Str()) + ":" + std::to_string((*it).first.Type().Type()) + "/" +
               std::to_string(int((*it).second.DisplayMode())) + " ";
    return types;
  };
  // At 159 a cache takes type 17 and keeps its display mode; the others lose type 17 and
  // 14 and display mode 3 becomes 0.
  EXPECT_EQ(load(159), "Cache:17/4 Photo:0/0 Plain:0/0 ");
  EXPECT_EQ(load(188), "Cache:0/4 Photo:14/3 Plain:0/3 ");
}

TEST_F(GdbRecordFile, OldFilesTakeTheGroundOverlayDrawOrder) {
  KmlGroundOverlay_t first;
  KmlGroundOverlay_t second;
  second.DrawOrder(glo::Optional_t<int32_t>(9));
  GroundOverlays_t grounds{{KmlGroundOverlayId_t("a"), first}, {KmlGroundOverlayId_t("b"), second}};
  KmlOverlayData_t overlay(KmlOverlayData_t::GroundOverlayList_t(grounds.begin(), grounds.end()), geo::Box_t(Pos(1), Pos(0)), L"/k/");
  overlay.DrawOrder(3);
  auto const load = [&](unsigned short version) {
    std::vector<Record_t> records;
    for (auto const& [key, ground] : grounds) {
      Writer_t writer(version);
      key.Write(writer.Out());
      ground.Write(writer.Out());
      records.push_back({'k', writer.Data()});
    }
    Writer_t writer(version);
    KmlOverlayDataId_t(Name_t(L"O")).Write(writer.Out());
    overlay.Write(writer.Out());
    records.push_back({'K', writer.Data()});
    records.push_back(End());
    Database_t db = NewDb();
    ReadBody(db, Join(records), version);
    return (*db.kovl_begin()).second.DrawOrder();
  };
  EXPECT_EQ(load(146), 9);
  EXPECT_EQ(load(147), 3);
}

TEST_F(GdbRecordFile, ExtensionRecordIsReadAtAnyVersion) {
  Extensions_t extensions;
  extensions.AddOrReplaceExtension(std::make_shared<RouteTrail_t>(L"Trail", 7, 9), 2);
  Writer_t writer(187);
  extensions.Write(writer.Out());
  Database_t db = NewDb();
  ReadBody(db, Join({{'W', WaypointPayload(L"A", Waypoint_t(Pos(0)), 0, 187)}, {'E', writer.Data()}, End()}), 187);
  EXPECT_TRUE(db.Extensions().ContainsExtension<RouteTrail_t>(2));
}

TEST_F(GdbRecordFile, ExtensionRecordsAddUp) {
  // Each extension record adds to what the database and the records before it hold.
  auto const payload = [](int index) {
    Extensions_t extensions;
    extensions.AddOrReplaceExtension(std::make_shared<RouteTrail_t>(L"Trail", 7, index), index);
    Writer_t writer(188);
    extensions.Write(writer.Out());
    return writer.Data();
  };
  Database_t db = NewDb();
  db.Extensions().AddOrReplaceExtension(std::make_shared<RouteTrail_t>(L"Held", 1, 1), 1);
  ReadBody(db, Join({{'W', WaypointPayload(L"A", Waypoint_t(Pos(0)), 0, 188)}, {'E', payload(2)}, {'E', payload(3)},
                     End()}),
           188);
  EXPECT_TRUE(db.Extensions().ContainsExtension<RouteTrail_t>(1));
  EXPECT_TRUE(db.Extensions().ContainsExtension<RouteTrail_t>(2));
  EXPECT_TRUE(db.Extensions().ContainsExtension<RouteTrail_t>(3));
}

// ---- Saves ---------------------------------------------------------------------------

TEST(GdbRecordFileDeathTest, AVehicleWithoutRecordTypeCannotBeWritten) {
  Database_t db = NewDb();
  db.vehicle_insert(1, glo::SmartPtr_t<VehicleIntf_t>(new Vehicle_t(L"Car")));
  EXPECT_DEATH(Body(db), "");
}

TEST_F(GdbRecordFile, LoadChecksTypeAndVersion) {
  Database_t db = NewDb();
  FillEveryKind(db, 5);
  doc::Info_t const future(gcGdbDocumentType, doc::ApplicationDataVersion_t(189), DatabaseInfo().BuildInfo(),
                           DatabaseInfo().AppName(), doc::Version_t(102));
  SaveRecordFile(db, Path("future.gdb"), future);
  Database_t loaded = NewDb();
  EXPECT_THROW(LoadRecordFile(loaded, Path("future.gdb")), doc::InvalidVersionException_t);
  EXPECT_THROW(LoadRecordFile(loaded, Path("missing.gdb")), base::file::Exception_t);
  EXPECT_TRUE(loaded.empty());
  // A save into a folder that does not exist fails and leaves nothing behind.
  EXPECT_THROW(SaveRecordFile(db, Path("no/such/data.gdb"), DatabaseInfo()), base::file::Exception_t);
}

// A boat's curve may hold a point of speed or flow 0 (the item takes any point): the file
// that holds it reads back whole, the point included.
TEST_F(GdbRecordFile, BoatPointsOfZeroSpeedOrFlowRoundTrip) {
  Database_t db = NewDb();
  FillEveryKind(db, 3);
  auto* boat = new Boat_t(L"Dinghy");
  VehicleIntf_t::FuelFlowPoints_t const points = {{0.0, 0.0005}, {2.0, 0.0}, {4.0, 0.004}};
  boat->FuelFlowPoints(points);
  db.vehicle_insert(77, glo::SmartPtr_t<VehicleIntf_t>(boat));
  SaveRecordFile(db, Path(), DatabaseInfo());
  Database_t loaded = NewDb();
  LoadRecordFile(loaded, Path());
  EXPECT_EQ(Dump(loaded), Dump(db));
  ASSERT_EQ(loaded.Vehicles().count(77), 1u);
  EXPECT_EQ(loaded.Vehicles().at(77)->FuelFlowPoints(), points);
}

// A boat that ends its process, without any clean-up, while it is being written: a
// save of a database holding it dies half-way, after the records before it went out.
class KillingBoat_t : public Boat_t {
 public:
  using Boat_t::Boat_t;
  glo::SmartPtr_t<VehicleIntf_t> Clone() const override { return new KillingBoat_t(*this); }
  void Write(doc::Output_t& out) const override {
    Boat_t::Write(out);
    ::kill(::getpid(), SIGKILL);
  }
};

// The child side of the kill test: saves a database to the path in the environment and
// dies in the middle of it.
TEST_F(GdbRecordFile, SaveChild) {
  char const* path = std::getenv("GDB_RECORD_FILE_CHILD_PATH");
  if (path == nullptr) GTEST_SKIP() << "runs only as the child of the kill test";
  Database_t db = NewDb();
  FillEveryKind(db, 2000);
  for (int i = 0; i < 2000; ++i) db.wpt_insert(Key(L"W" + std::to_wstring(i)), Waypoint_t(Pos(i)));
  db.vehicle_insert(99, glo::SmartPtr_t<VehicleIntf_t>(new KillingBoat_t(L"Last")));
  SaveRecordFile(db, base::string::FromUtf8(path), DatabaseInfo());
  ADD_FAILURE() << "the save should not have ended";
}

TEST_F(GdbRecordFile, AKilledSaveLeavesTheOldFile) {
  Database_t db = NewDb();
  FillEveryKind(db, 5);
  SaveRecordFile(db, Path(), DatabaseInfo());
  std::string const saved = Dump(db);
  auto const bytes = [&] {
    std::ifstream file(mFolder.Path() / "data.gdb", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  std::string const before = bytes();

  char self[4096] = {};
  ssize_t const n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  ::setenv("GDB_RECORD_FILE_CHILD_PATH", (mFolder.Path() / "data.gdb").string().c_str(), 1);
  int const status = tlx::test::Spawn({self, "--gtest_filter=GdbRecordFile.SaveChild"});
  ::unsetenv("GDB_RECORD_FILE_CHILD_PATH");
  EXPECT_EQ(status, -1) << "the child must die by its signal";

  // The save was cut off half-way: its temporary file is still there, holding records.
  std::vector<fs::path> temporaries;
  for (auto const& entry : fs::directory_iterator(mFolder.Path())) {
    if (entry.path().filename().string().rfind(".data.gdb.tmp-", 0) == 0) temporaries.push_back(entry.path());
  }
  ASSERT_EQ(temporaries.size(), 1u);
  EXPECT_GT(fs::file_size(temporaries.front()), before.size());
  // The old file is whole and loads as it was saved.
  EXPECT_EQ(bytes(), before);
  Database_t loaded = NewDb();
  LoadRecordFile(loaded, Path());
  EXPECT_EQ(Dump(loaded), saved);
  // The next save clears the dead process's temporary away.
  SaveRecordFile(loaded, Path(), DatabaseInfo());
  EXPECT_FALSE(fs::exists(temporaries.front()));
}

}  // namespace gdb::recordfiletest
