// Whole files: the independent generator's files read as its manifest says, records
// decoded and made by the conversion rules, and databases written and read back.
#include <gtest/gtest.h>

#include <fstream>

#include "ADM_Exception.h"
#include "ADM_FileLayout.h"
#include "ADM_FileReader.h"
#include "ADM_FileWriter.h"
#include "ADM_Track.h"
#include "ADM_TestSupport.h"
#include "ADM_Waypoint.h"
#include "BASE_Exception.h"
#include "GDB_Path.h"
#include "TLX_Spawn.h"

namespace adm_file_test {

using adm_test::Bytes;

// Tests whole ADM files and single records against the database objects they stand for. WriteAll
// turns a source database into four files in the temporary folder, and Read feeds named files
// through one reader into the member db, which SetUp renews for each test. Reading adds to db, so
// a test can store waypoints beforehand and see how a file's contents meet them, and the order of
// the names matters. Decode and DecodeTrack skip the file frame and build one record from raw
// bytes and a hand-made descriptor table.
class AdmFileTest : public ::testing::Test {
 protected:
  void SetUp() override { db = adm_test::NewDatabase(); }

  // Reads the files in order into `db`.
  void Read(std::vector<std::string> const& names, adm_test::CountingProgress_t* counting = nullptr) {
    // One reader serves all the names, so whatever it keeps between files is tested as well.
    adm::FileReader_t reader(*db);
    for (std::string const& name : names) {
      fil::File_t file(folder.PathOf(name), fil::FileIntf_t::eOpenForRead);
      adm_test::CountingProgress_t progress;
      // Without a counter from the caller each file gets its own; with one, the counts add up over
      // all files.
      reader.Read(file, counting ? *counting : progress);
    }
  }
  // Writes the four files of `source` ("u.wpt", "p.wpt", "r.rte", "t.trk").
  void WriteAll(gdb::Database_t const& source) {
    // The blocks below end each file object before the next is opened, so the files are complete
    // when WriteAll returns.
    adm::FileWriter_t writer(source);
    adm_test::CountingProgress_t progress;
    auto open = [&](const char* name) {
      return fil::File_t(folder.PathOf(name), fil::FileIntf_t::eOpenForReadWriteCreate);
    };
    {
      fil::File_t f = open("p.wpt");
      writer.WriteProxWaypoints(f, progress);
    }
    {
      fil::File_t f = open("u.wpt");
      writer.WriteUserWaypoints(f, progress);
    }
    {
      fil::File_t f = open("r.rte");
      writer.WriteRoutes(f, progress);
    }
    {
      fil::File_t f = open("t.trk");
      writer.WriteTracks(f, progress);
    }
  }
  // A record decoded from the bytes by the table.
  template <class Record_t>
  Record_t Decode(Bytes const& bytes, adm::DescriptorTable_t const& table) {
    // The record starts at byte 0 of its own file, and each call replaces rec.bin.
    folder.MakeFile("rec.bin", bytes);
    fil::File_t file(folder.PathOf("rec.bin"), fil::FileIntf_t::eOpenForRead);
    return Record_t(file, table);
  }
  adm::Track_t DecodeTrack(Bytes const& bytes, adm::DescriptorTable_t const& header,
                           adm::DescriptorTable_t const& points) {
    // Offsets stored in the track header count from the start of rec.bin, as the record is the
    // whole file.
    folder.MakeFile("rec.bin", bytes);
    fil::File_t file(folder.PathOf("rec.bin"), fil::FileIntf_t::eOpenForRead);
    return adm::Track_t(file, header, points);
  }

  tlx::test::TempFolder_t folder{"adm_file_"};
  std::unique_ptr<gdb::Database_t> db;
};

TEST_F(AdmFileTest, GeneratorFilesReadAsItsManifestSays) {
  // The script writes the files and the manifest into the test folder; without exit code 0 there
  // is nothing to compare, so the test stops here.
  ASSERT_EQ(tlx::test::Spawn({"/usr/bin/python3", ADM_FIXTURE_SCRIPT, folder.Path().string()}), 0);
  adm_test::CountingProgress_t progress;
  Read({"prox.wpt", "user.wpt", "routes.rte", "tracks.trk"}, &progress);
  std::ifstream manifest(folder.Path() / "manifest.txt");
  std::vector<std::string> expected;
  for (std::string line; std::getline(manifest, line);) expected.push_back(line);
  // The manifest is sorted to compare with the dump line by line, so the order in which the script
  // lists its entries does not matter.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(adm_test::Dump(*db), expected);
  // 2 + 3 waypoints, 3 routes (one dropped), 2 tracks: one step each, one total per file.
  EXPECT_EQ(progress.totals, 4);
  EXPECT_EQ(progress.increments, 10);

  // The map point's identity came from the older 16-byte field.
  auto mapPoint = db->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"MAPPT")));
  ASSERT_NE(mapPoint, db->wpt_end());
  EXPECT_EQ(mapPoint->second.MapId(), 77u);
  EXPECT_EQ(mapPoint->second.FeatureId(), 5u);
  // The eight bytes must come out in file order, not reversed as a little-endian number would be.
  EXPECT_EQ(mapPoint->second.ExtFeatureId().Bytes(), (gdb::ExtFeatureId_t::Bytes_t{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(mapPoint->second.StreetAddress(), L"Main St 1");
  EXPECT_EQ(mapPoint->second.Proximity().Value(), 250.0);
  auto alpha = db->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"ALPHA")));
  ASSERT_NE(alpha, db->wpt_end());
  // The stored time is turned back into device time, which has to give the count in the file.
  EXPECT_EQ(glo::GpsTime_t(alpha->second.CreationTime().Value()).Value(), 1000u);
  // A depth missing from the file must stay unknown and not become 0.
  EXPECT_FALSE(alpha->second.Depth().IsKnown());
  EXPECT_EQ(db->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"B")))->second.Depth().Value(), 12.5);

  // Route legs: great circles from each via to the next, none after the last; profile 6.
  auto route = db->rte_find(gdb::RouteId_t(gdb::Name_t(L"R1")));
  ASSERT_NE(route, db->rte_end());
  EXPECT_EQ(route->second.ProfileId(), 6);
  std::vector<gdb::Path_t> legs;
  for (auto via = route->second.via_begin(); via != route->second.via_end(); ++via) legs.push_back(via->via.Path());
  ASSERT_EQ(legs.size(), 3u);
  // The vias lie at latitudes 1000, 2000 and 5000, so leg 0 runs from 1000 to 2000 and leg 1 from
  // 2000 to 5000. Each polyline includes both end points, hence at least two.
  for (int i = 0; i < 2; ++i) {
    ASSERT_GE(legs[i].Polyline().size(), 2u);
    EXPECT_EQ(legs[i].Polyline().front().Lat(), i == 0 ? 1000 : 2000);
    EXPECT_EQ(legs[i].Polyline().back().Lat(), i == 0 ? 2000 : 5000);
  }
  EXPECT_TRUE(legs[2].Polyline().empty());
}

TEST_F(AdmFileTest, DisplayOptionsAndClasses) {
  // Bytes are taken in the order of the table: display option, class, two bytes of name, two bytes
  // of identifier.
  const adm::DescriptorTable_t table({{23, 1}, {63, 1}, {20, 2}, {40, 2}});
  struct Case_t {
    uint8_t display;
    uint8_t cls;
    int mode;
    int type;
    const wchar_t* key;
  };
  // Display options 1, 3 and 5 give modes 0, 1 and 2; of the others, 7 falls back to mode 1 and 0,
  // 4 and 6 to mode 0. Classes 1, 3 and 5 take the key's text from the identifier, while 0, 6 and
  // 12 take it from the name. Class 13 reads as type 0 with the name, although constructing a
  // WaypointClass_t from 13 would throw.
  for (const Case_t& c : {Case_t{7, 0, 1, 0, L"NM"}, Case_t{4, 1, 0, 8, L"ID"}, Case_t{5, 5, 2, 12, L"ID"},
                          Case_t{1, 6, 0, 1, L"NM"}, Case_t{3, 12, 1, 7, L"NM"}, Case_t{0, 13, 0, 0, L"NM"},
                          Case_t{6, 3, 0, 10, L"ID"}}) {
    // The trace packs both inputs into one number: display 3 with class 12 shows as 312.
    SCOPED_TRACE(int(c.display) * 100 + c.cls);
    const Bytes bytes = {c.display, c.cls, 'N', 'M', 'I', 'D'};
    const auto [key, waypoint] = Decode<adm::Waypoint_t>(bytes, table).ProduceGdbWaypoint();
    EXPECT_EQ(waypoint.DisplayMode(), gdb::DisplayMode_t(c.mode));
    EXPECT_EQ(key.Type().Type(), c.type);
    EXPECT_EQ(key.NameRef().Str(), c.key);
  }
}

TEST_F(AdmFileTest, SymbolsAndWidths) {
  // Unknown symbol 999 reads as 18; a waypoint whose symbol has no device code is
  // written as 36 (the symbol 35 when read back).
  const adm::DescriptorTable_t table({{22, 2}, {999, 3}, {20, 1}});
  // 0xE7, 0x03 is 999 in little-endian order. The three 0xEE bytes belong to field 999, which the
  // record does not know and must skip by its width.
  const Bytes bytes = {0xE7, 0x03, 0xEE, 0xEE, 0xEE, 'X'};
  const adm::Waypoint_t read = Decode<adm::Waypoint_t>(bytes, table);
  EXPECT_EQ(read.Symbol(), 18u);
  // Getting "X" proves that exactly three bytes were skipped.
  EXPECT_EQ(read.Name(), L"X");
  gdb::Waypoint_t odd;
  odd.Symbol(gdb::Symbol_t(250));
  EXPECT_EQ(adm::Waypoint_t(gdb::WaypointId_t(gdb::Name_t(L"W")), odd).Symbol(), 36u);
  // A fixed field with another width is an invalid file.
  EXPECT_THROW(Decode<adm::Waypoint_t>(Bytes{0, 0, 0}, adm::DescriptorTable_t({{22, 3}})), adm::InvalidFileFormat_t);
  // A latitude beyond the pole in a record decoded alone passes on.
  EXPECT_THROW(Decode<adm::Waypoint_t>(Bytes{1, 0, 0, 0x40}, adm::DescriptorTable_t({{1, 4}})),
               base::except::OutOfRange_t);
}

TEST_F(AdmFileTest, TrackColoursSplitsAndTimes) {
  // The header takes 1 + 2 + 1 + 4 = 8 bytes: name, point count, colour and the offset of the
  // points. A point takes 4 + 4 + 1 = 9 bytes: latitude, time and the flag that starts a new
  // segment.
  const adm::DescriptorTable_t header({{300, 1}, {301, 2}, {303, 1}, {304, 4}});
  const adm::DescriptorTable_t points({{500, 4}, {502, 4}, {504, 1}});
  auto record = [](uint8_t colour, std::vector<uint8_t> flags) {
    // The offset is 8 because the points follow the header directly. The count is written as a low
    // byte and a zero, which is enough for these short lists.
    Bytes b = {'T', static_cast<uint8_t>(flags.size()), 0, colour, 8, 0, 0, 0};
    uint8_t lat = 1;
    for (uint8_t f : flags) {
      // The latitudes run 1, 2, 3 and so on, so a point can be recognised after the split.
      Bytes p = {lat++, 0, 0, 0, 0, 0, 0, 0, f};  // time 0: none
      b.insert(b.end(), p.begin(), p.end());
    }
    return b;
  };
  struct Case_t {
    uint8_t colour;
    int trackColour;
  };
  // Codes 0 and 16 give the colour one higher, 1 and 17. Code 200 falls back to 1, and 255 has its
  // own colour, 9.
  for (const Case_t& c : {Case_t{255, 9}, Case_t{200, 1}, Case_t{0, 1}, Case_t{16, 17}}) {
    SCOPED_TRACE(c.colour);
    auto tracks = DecodeTrack(record(c.colour, {0}), header, points).ProduceGdbTracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].second.Color(), gdb::Color_t(c.trackColour));
  }
  // The flag of the third point starts a second track, so five points split into two and three.
  // The flag of the first point must not leave an empty track in front.
  auto tracks = DecodeTrack(record(255, {1, 0, 1, 0, 0}), header, points).ProduceGdbTracks();
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].first.NameRef().Str(), L"T");
  // Both parts carry the record's name; ProduceGdbTracks does not number them.
  EXPECT_EQ(tracks[1].first.NameRef().Str(), L"T");
  std::vector<gdb::Trackpoint_t> first(tracks[0].second.begin(), tracks[0].second.end());
  std::vector<gdb::Trackpoint_t> second(tracks[1].second.begin(), tracks[1].second.end());
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 3u);
  // Latitude 3 belongs to the third point: the flagged point opens the new track instead of
  // closing the old one.
  EXPECT_EQ(second.front().Position.Lat(), 3);
  EXPECT_FALSE(first.front().Time.IsKnown());

  // A point before the start of device time is written with time 0.
  gdb::Trackpoint_t early;
  // Device time counts up from the epoch, so ten seconds before it has no value of its own.
  early.Time = glo::GpsEpoch() - glo::TimeSpan_t(10);
  adm::DescriptorTable_t table = adm::GetDescriptorTable(adm::theTrackPointTable);
  {
    fil::File_t file(folder.PathOf("p.bin"), fil::FileIntf_t::eOpenForReadWriteCreate);
    adm::Trackpoint_t(early, true).Write(file, table);
  }
  const Bytes written = folder.ReadFile("p.bin");
  ASSERT_EQ(written.size(), 21u);
  // Two four-byte fields come before the time, which therefore starts at byte 8. The segment flag,
  // given as true above, is the single byte at 16.
  EXPECT_EQ(adm_test::Get32(written, 8), 0u);
  EXPECT_EQ(written[16], 1);
}

TEST_F(AdmFileTest, ProximityVersionReadFirstIsKept) {
  auto source = adm_test::NewDatabase();
  gdb::Waypoint_t near(geo::Position_t(100, 100));
  // The distance makes NEAR a proximity waypoint, so it is written to p.wpt.
  near.Proximity(75.0);
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"NEAR")), near);
  WriteAll(*source);
  // The user-waypoint file gets another position for the same name.
  auto other = adm_test::NewDatabase();
  other->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"NEAR")), gdb::Waypoint_t(geo::Position_t(5, 5)));
  {
    fil::File_t f(folder.PathOf("u2.wpt"), fil::FileIntf_t::eOpenForReadWriteCreate);
    adm_test::CountingProgress_t progress;
    adm::FileWriter_t(*other).WriteUserWaypoints(f, progress);
  }
  // The proximity file has to come first, since the version stored first wins: the position stays
  // (100, 100) and does not become (5, 5).
  Read({"p.wpt", "u2.wpt"});
  auto it = db->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"NEAR")));
  ASSERT_NE(it, db->wpt_end());
  EXPECT_EQ(it->second.Position().Lat(), 100);
  // The plain waypoint read later must not clear the distance either.
  EXPECT_EQ(it->second.Proximity().Value(), 75.0);
}

TEST_F(AdmFileTest, RouteWaypointsMeetingStoredWaypoints) {
  auto source = adm_test::NewDatabase();
  const gdb::WaypointId_t same(gdb::Name_t(L"SAME")), clash(gdb::Name_t(L"CLASH")), user(gdb::Name_t(L"PLACE"));
  source->wpt_insert(same, gdb::Waypoint_t(geo::Position_t(1, 1)));
  source->wpt_insert(clash, gdb::Waypoint_t(geo::Position_t(2, 2)));
  source->wpt_insert(user, gdb::Waypoint_t(geo::Position_t(3, 3)));
  gdb::Route_t route;
  // The paths stay empty; the test is about which stored waypoint each via ends up with.
  for (auto const& key : {same, clash, user}) route.push_back(gdb::RouteWaypoint_t(key, gdb::Path_t()), gdb::Path_t(), true);
  gdb::RouteId_t routeKey(gdb::Name_t(L"ROUTE"));
  source->rte_insert(routeKey, route);
  WriteAll(*source);

  // Stored before: an equal SAME, a CLASH with another position, a map waypoint PLACE.
  db->wpt_insert(same, gdb::Waypoint_t(geo::Position_t(1, 1)));
  db->wpt_insert(clash, gdb::Waypoint_t(geo::Position_t(9, 9)));
  // The same name under another type is a separate key, so this waypoint and the route's PLACE
  // differ in type 8 against type 0.
  const gdb::WaypointId_t mapPlace(gdb::Name_t(L"PLACE"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(8)));
  db->wpt_insert(mapPlace, gdb::Waypoint_t(geo::Position_t(4, 4)));
  // The stored waypoints are committed before the file is read, so they count as earlier contents.
  db->transaction_complete();
  Read({"r.rte"});
  auto stored = db->rte_find(routeKey);
  ASSERT_NE(stored, db->rte_end());
  std::vector<std::wstring> vias;
  for (auto via = stored->second.via_begin(); via != stored->second.via_end(); ++via)
    vias.push_back(via->via.WaypointId().NameRef().Str());
  ASSERT_EQ(vias.size(), 3u);
  EXPECT_EQ(vias[0], L"SAME");
  // The stored CLASH keeps its name and latitude 9. The route's own waypoint, latitude 2, comes in
  // under another name, and the via refers to that name.
  EXPECT_NE(vias[1], L"CLASH");
  EXPECT_EQ(db->wpt_find(gdb::WaypointId_t(gdb::Name_t(vias[1])))->second.Position().Lat(), 2);
  EXPECT_EQ(db->wpt_find(clash)->second.Position().Lat(), 9);
  EXPECT_EQ(vias[2], L"PLACE");
  // Here it is the other way round from CLASH: the user waypoint from the route gets the plain
  // name, and the stored map waypoint has to give it up.
  auto place = db->wpt_find(user);
  EXPECT_EQ(place->first.Type().Type(), 0);
  EXPECT_EQ(place->second.Position().Lat(), 3);
  // The map waypoint moved to a numbered variant of its name.
  int mapWaypoints = 0;
  // Type and latitude identify the map waypoint whatever its new name is; a count of one shows
  // that it was neither lost nor doubled.
  for (auto it = db->wpt_begin(); it != db->wpt_end(); ++it)
    if (it->first.Type().Type() == 8 && it->second.Position().Lat() == 4) ++mapWaypoints;
  EXPECT_EQ(mapWaypoints, 1);
}

TEST_F(AdmFileTest, DatabaseWrittenAndReadBackIsEqual) {
  auto source = adm_test::NewDatabase();
  // 2^32 / 360 is about 11930464.7 units per degree, so the position is close to 45 degrees north
  // and 120 degrees west.
  gdb::Waypoint_t a(geo::Position_t(11930464 * 45, -11930464 * 120), L"a description", glo::Optional_t<double>(),
                    gdb::gcSymbolAndDescription, gdb::Symbol_t(136));
  // Depth, temperature and distance pass through floats in the record. Values such as 3.5, -4.0
  // and 120.0 are exact there, so the comparison below needs no tolerance; 0.1 would not come back
  // equal.
  a.Depth(3.5);
  a.Temperature(-4.0);
  a.CreationTime(glo::GpsEpoch() + glo::TimeSpan_t(123456));
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Alpha")), a);
  gdb::Waypoint_t b(geo::Position_t(-500, 600));
  b.Symbol(gdb::Symbol_t(18));
  b.DisplayMode(gdb::gcSymbolOnly);
  // The distance sends this waypoint through the proximity file, so both waypoint files take part
  // in the comparison.
  b.Proximity(120.0);
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Near spot")), b);
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Corner")), gdb::Waypoint_t(geo::Position_t(77, 88)));
  // Route waypoints carry no proximity distance, so the route uses waypoints without one
  // (a proximity waypoint would come back as a second, numbered waypoint).
  gdb::Route_t route;
  for (const wchar_t* name : {L"Alpha", L"Corner"})
    route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(name)), gdb::Path_t()), gdb::Path_t(), true);
  gdb::RouteId_t routeKey(gdb::Name_t(L"Tour"));
  source->rte_insert(routeKey, route);
  gdb::Track_t track;
  track.Color(gdb::Color_t(10));
  track.Display(false);
  for (int i = 0; i < 250; ++i) {
    gdb::Trackpoint_t p;
    p.Position = geo::Position_t(1000 * i, -2000 * i);
    p.Time = glo::GpsEpoch() + glo::TimeSpan_t(1000000 + i);
    // The steps 3 and 5 mix the cases: point 0 has both values, 1 has neither, 3 just a depth and
    // 5 just a temperature. Multiples of 1.25 and the value 20.5 are exact in a float.
    if (i % 3 == 0) p.Depth = 1.25 * i;
    if (i % 5 == 0) p.Temperature = 20.5;
    track.push_back(p, true);
  }
  source->trk_insert(gdb::TrackId_t(gdb::Name_t(L"Morning run"), gdb::TrackType_t::Type_t(0)), track);
  source->transaction_complete();

  WriteAll(*source);
  // p.wpt comes before u.wpt so that proximity distances are in place first, and the route file
  // follows the waypoints, so its vias meet equal ones already stored.
  Read({"p.wpt", "u.wpt", "r.rte", "t.trk"});
  EXPECT_EQ(adm_test::Dump(*db), adm_test::Dump(*source));
  for (auto it = source->wpt_begin(); it != source->wpt_end(); ++it) {
    SCOPED_TRACE(adm_test::Narrow(it->first.NameRef().Str()));
    auto back = db->wpt_find(it->first);
    ASSERT_NE(back, db->wpt_end());
    // The lookup compares the keys and Equals the contents, waypoint by waypoint, so a failure
    // names the one concerned.
    EXPECT_TRUE(back->second.Equals(it->second));
  }
  EXPECT_EQ(glo::GpsTime_t(db->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"Alpha")))->second.CreationTime().Value()).Value(),
            123456u);
  auto t = db->trk_begin();
  ASSERT_NE(t, db->trk_end());
  std::vector<gdb::Trackpoint_t> before(source->trk_begin()->second.begin(), source->trk_begin()->second.end());
  std::vector<gdb::Trackpoint_t> after(t->second.begin(), t->second.end());
  // The sizes must agree before the loop indexes both vectors with the same i.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(after[i].Position.Equals(before[i].Position));
    EXPECT_TRUE(after[i].Time.Equal(before[i].Time));
    EXPECT_TRUE(after[i].Depth.Equal(before[i].Depth));
    EXPECT_TRUE(after[i].Temperature.Equal(before[i].Temperature));
  }
  // The track was stored as not displayed, and that must survive as well as its colour.
  EXPECT_FALSE(t->second.Display());
  EXPECT_EQ(t->second.Color(), gdb::Color_t(10));
}

TEST_F(AdmFileTest, TextsOfSeveralBytesPerCharacterReadBackWhole) {
  // The text fields hold the texts in the system encoding, where a character may take more
  // than one byte: each field is as wide as its longest text's bytes, so none is cut.
  auto source = adm_test::NewDatabase();
  gdb::Waypoint_t cafe(geo::Position_t(1000, 2000));
  // The text takes 16 bytes in UTF-8: 13 characters, of which the sharp s needs two bytes and the
  // euro sign three.
  cafe.Description(L"Stra\u00DFe 5, 3 \u20AC");
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Caf\u00E9")), cafe);
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"\u00C5s")), gdb::Waypoint_t(geo::Position_t(3000, 4000)));
  gdb::Route_t route;
  for (const wchar_t* name : {L"Caf\u00E9", L"\u00C5s"})
    route.push_back(gdb::RouteWaypoint_t(gdb::WaypointId_t(gdb::Name_t(name)), gdb::Path_t()), gdb::Path_t(), true);
  gdb::RouteId_t routeKey(gdb::Name_t(L"Tour \u00E0 pied"));
  source->rte_insert(routeKey, route);
  gdb::Track_t track;
  gdb::Trackpoint_t point;
  point.Position = geo::Position_t(10, 20);
  track.push_back(point, true);
  source->trk_insert(gdb::TrackId_t(gdb::Name_t(L"Lauf \u00FCber den Berg"), gdb::TrackType_t::Type_t(0)), track);
  source->transaction_complete();

  WriteAll(*source);
  // p.wpt is left out, as no waypoint here has a proximity distance.
  Read({"u.wpt", "r.rte", "t.trk"});
  std::vector<std::wstring> waypoints;
  for (auto it = db->wpt_begin(); it != db->wpt_end(); ++it) waypoints.push_back(it->first.NameRef().Str());
  // Two names and no more: the route's waypoints were recognised as the stored ones, which a name
  // cut in either file would prevent.
  EXPECT_EQ(waypoints, (std::vector<std::wstring>{L"Caf\u00E9", L"\u00C5s"}));
  auto stored = db->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"Caf\u00E9")));
  ASSERT_NE(stored, db->wpt_end());
  EXPECT_EQ(stored->second.Description(), L"Stra\u00DFe 5, 3 \u20AC");
  ASSERT_NE(db->rte_begin(), db->rte_end());
  EXPECT_EQ(db->rte_begin()->first.NameRef().Str(), L"Tour \u00E0 pied");
  std::vector<std::wstring> vias;
  for (auto via = db->rte_begin()->second.via_begin(); via != db->rte_begin()->second.via_end(); ++via)
    vias.push_back(via->via.WaypointId().NameRef().Str());
  EXPECT_EQ(vias, (std::vector<std::wstring>{L"Caf\u00E9", L"\u00C5s"}));
  ASSERT_NE(db->trk_begin(), db->trk_end());
  EXPECT_EQ(db->trk_begin()->first.NameRef().Str(), L"Lauf \u00FCber den Berg");

  // The widths are the texts' bytes: "Café" takes five.
  fil::File_t file(folder.PathOf("u.wpt"), fil::FileIntf_t::eOpenForRead);
  // The table is read straight from the file, at its offset 37 (15 + 22) with ten descriptors.
  const adm::DescriptorTable_t table(file, 37, 10);
  EXPECT_EQ(table.Descriptors()[3], adm::Descriptor_t(20, 5));
  // Field 21 is the description, as wide as the 16 bytes of the one text present; the second
  // waypoint has none and does not narrow it.
  EXPECT_EQ(table.Descriptors()[4], adm::Descriptor_t(21, 16));
}

TEST_F(AdmFileTest, TextsNotInTheSystemEncodingKeepTheirOtherCharacters) {
  // Names written by another program in an 8-bit code page ("X\xE91", Latin 1) are not
  // UTF-8: they read with a replacement character for each bad byte, so the waypoints
  // keep their names and none is lost to an empty name.
  auto source = adm_test::NewDatabase();
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"X\u00E91")), gdb::Waypoint_t(geo::Position_t(1000, 2000)));
  source->wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"X\u00E92")), gdb::Waypoint_t(geo::Position_t(3000, 4000)));
  source->transaction_complete();
  WriteAll(*source);
  Bytes bytes = folder.ReadFile("u.wpt");
  int patched = 0;
  // The bound i + 3 keeps the fourth byte of the match inside the file.
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
    // The name is four bytes in UTF-8, X, C3, A9 and the digit. The patch makes it X, E9, the
    // digit and a NUL, so the field width and all offsets stay right.
    if (bytes[i] == 'X' && bytes[i + 1] == 0xC3 && bytes[i + 2] == 0xA9) {
      bytes[i + 1] = 0xE9;  // Latin 1 "e acute", then the digit, then a NUL
      bytes[i + 2] = bytes[i + 3];
      bytes[i + 3] = 0;
      ++patched;
    }
  }
  // Exactly the two names must have matched; otherwise the test would read a file with other
  // contents than it means to.
  ASSERT_EQ(patched, 2);
  adm_test::Refresh(bytes);
  folder.MakeFile("latin.wpt", bytes);
  Read({"latin.wpt"});
  std::vector<std::wstring> names;
  for (auto it = db->wpt_begin(); it != db->wpt_end(); ++it) names.push_back(it->first.NameRef().Str());
  // E9 would begin a longer UTF-8 sequence, but the digit cannot continue it. So E9 alone is
  // replaced and the digit stays.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"X\uFFFD1", L"X\uFFFD2"}));
}

TEST_F(AdmFileTest, FailedWriteLeavesAFileReadersRefuse) {
  auto source = adm_test::NewDatabase();
  gdb::Track_t big;
  // 65536 points are one more than a 16-bit point count can hold (65535).
  for (int i = 0; i < 65536; ++i) {
    gdb::Trackpoint_t p;
    p.Position = geo::Position_t(i, i);
    big.push_back(p, true);
  }
  source->trk_insert(gdb::TrackId_t(gdb::Name_t(L"Big"), gdb::TrackType_t::Type_t(0)), big);
  {
    fil::File_t f(folder.PathOf("big.trk"), fil::FileIntf_t::eOpenForReadWriteCreate);
    adm_test::CountingProgress_t progress;
    EXPECT_THROW(adm::FileWriter_t(*source).WriteTracks(f, progress), base::except::OutOfRange_t);
  }
  // The footer offset in the header is still 0 after the failed write, so the unfinished file
  // cannot pass for a complete one.
  EXPECT_EQ(adm_test::Get32(folder.ReadFile("big.trk"), 2), 0u);
  EXPECT_THROW(Read({"big.trk"}), adm::InvalidFileFormat_t);
}

}  // namespace adm_file_test
