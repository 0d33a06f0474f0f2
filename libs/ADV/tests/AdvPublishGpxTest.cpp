// Publishing an adventure's GPX file and preview track: routes become tracks along their
// legs with heights asked per position, tracks are thinned to the service's limits and
// the waypoint order follows the thinned track, links are cleaned and commercial-site
// geocaches become plain waypoints with the user's latest visit. The files are read back
// by the GPX reader and the record file reader and the GPX is checked by xmllint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../GDB/tests/GdbFakeProfileManager.h"
#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_Maneuver.h"
#include "GDB_MapIds.h"
#include "GDB_Name.h"
#include "GDB_Path.h"
#include "GDB_RecordFile.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_RouteNode.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "GEO_Polyline.h"
#include "GEO_Position.h"
#include "GLO_Exception.h"
#include "MAP_HeightsProvider.h"
#include "THR_Cancel.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_Thread.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace adv::publishgpxtest {

// About one metre of latitude in semicircles.
constexpr int gcMetre = 108;
// This is 134217728 semicircles or 11.25 degrees, 2^31 being 180 degrees, and the same value as
// gcLon. So near the equator a step of longitude is only about 2 % shorter than one of latitude,
// which lets gcMetre serve for both directions.
constexpr int gcLat = 536870912 / 4;
constexpr int gcLon = 134217728;

using adv_test_items::TrackKey;

using adv_test_items::Key;

// Builds a track that goes north in steps of 20 metres, one second apart. A zigzag moves even
// points to one side and odd ones to the other: with 4 the points lie 4 metres off the middle
// line, 8 metres across from one to the next.
gdb::Track_t TrackOf(int points, int zigzagMetres = 0) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    int const side = (i % 2 == 0 ? 1 : -1) * zigzagMetres * gcMetre;
    // The largest track used, 40001 points, adds 40000 * 20 * 108 = 86400000 to gcLat, which still
    // fits a 32-bit int.
    point.Position = geo::Position_t(gcLat + i * 20 * gcMetre, gcLon + side);
    point.Time = glo::Time_t(1000000000L + i);
    track.push_back(point);
  }
  return track;
}

// Makes a leg of count positions one metre apart, the first at fromMetre. Leg(0, 12) covers metres
// 0 to 11 and Leg(12, 12) metres 12 to 23, so two legs in a row share no position.
gdb::Path_t Leg(int fromMetre, int count) {
  geo::Polyline_t line;
  for (int i = 0; i < count; ++i) line.push_back(geo::Position_t(gcLat + (fromMetre + i) * gcMetre, gcLon));
  return gdb::Path_t(gdb::Path_t::AlongLine, gdb::Path_t::gcNoLinkId, gdb::ExtFeatureId_t(), 0, 0, gdb::Path_t::None,
                     line);
}

std::string ReadFile(std::wstring const& path) {
  // Binary mode keeps NUL bytes and line ends as they are in the file. A file that cannot be
  // opened gives an empty string, in which a search for forbidden text finds nothing, so the
  // callers also look for text that must be there.
  std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Treats latitude and longitude as a flat grid, which is close enough for the few metres compared
// here.
double Metres(geo::Position_t const& a, geo::Position_t const& b) {
  return std::hypot(static_cast<double>(a.Lat() - b.Lat()), static_cast<double>(a.Lon() - b.Lon())) / gcMetre;
}

// A ground-height source that answers for every second query and records the thread
// ids it is given and the thread that finishes.
class Heights_t : public location::ThreadSafeHeightsProviderIntf_t {
 public:
  glo::Optional_t<double> QueryHeight(std::uint32_t threadId, geo::Position_t const& position) override {
    // The records are kept without a lock, so the test may read them only after the querying
    // thread has been joined.
    mQueries.push_back(position);
    mIds.insert(threadId);
    // Wrong ids and late queries are counted instead of reported here, and the test checks the
    // counts once the work is done.
    if (threadId != win::GetThreadId()) ++mWrongIds;
    if (mFinished != 0) ++mQueriesAfterFinish;
    // The size already includes the current query: the first answers 101, the second nothing, the
    // third 103. The gaps make the caller cope with positions of unknown height.
    return mQueries.size() % 2 == 1 ? glo::Optional_t<double>(100.0 + static_cast<double>(mQueries.size()))
                                    : glo::Optional_t<double>();
  }
  void FinishQueries() override {
    ++mFinished;
    mFinishThread = win::GetThreadId();
  }

  std::vector<geo::Position_t> mQueries;
  std::set<std::uint32_t> mIds;
  int mWrongIds = 0;
  int mFinished = 0;
  int mQueriesAfterFinish = 0;
  std::uint32_t mFinishThread = 0;
};

// Besides the data folder, the tests depend on a profile manager and, in one case, an application
// database that are installed process-wide, so each test puts them in place and takes them out
// again.
class AdvPublishGpx : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    InstallCurrentVersionPathProvider([data] { return data; });
  }
  void TearDown() override {
    InstallCurrentVersionPathProvider(nullptr);
    // The links test installs a provider that refers to a database local to its body, so it must
    // not be left for the next test.
    InstallAppDatabaseProvider(nullptr);
  }

  // The published GPX file read back, checked against the GPX 1.1 schema first.
  std::unique_ptr<gdb::Database_t> ReadBack(Adventure_t const& adventure) {
    std::wstring const path = adventure.PublishFolderPath() + L"adventure.gpx";
    std::string messages;
    tlx::test::SpawnOptions_t options;
    options.output = &messages;
    options.mergeErrors = true;
    // An EXPECT, because gtest's ASSERT macros need a function that returns void. After a schema
    // error the reading still goes on, and the messages of xmllint name the cause.
    EXPECT_EQ(tlx::test::Spawn({"xmllint", "--noout", "--nonet", "--schema",
                                tlx::test::SourceDir() + "/resources/schemas/GPX11/GPXv11.xsd",
                                base::string::ToUtf8(path)},
                               options),
              0)
        << messages;
    auto database = std::make_unique<gdb::Database_t>(gdb::Name_t(L"Back"), 30);
    thr::CancelRequestedFunctor_t const never;
    // Reading with the GPX reader lets the tests compare tracks and waypoints as objects instead
    // of searching the XML text.
    gpxex::ReadDatabaseFromDocument11(path, never, *database);
    return database;
  }

  gdbtest::FakeProfileManager_t mProfiles;
  // Declared after mProfiles, which it refers to, so it is built later and destroyed earlier.
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
  tlx::test::TempFolder_t mFolder{"adv_publish_gpx_"};
  thr::CancelRequestedFunctor_t mNever;
};

TEST_F(AdvPublishGpx, RoutesBecomeTracksAlongTheirLegsOnTheCallingThread) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "pub-routes");
  gdb::Database_t& db = adventure.Database();
  db.wpt_insert(Key(L"A"), gdb::Waypoint_t(geo::Position_t(gcLat, gcLon)));
  db.wpt_insert(Key(L"B"), gdb::Waypoint_t(geo::Position_t(gcLat + 40 * gcMetre, gcLon)));

  // "Legs": A, a node and B with two legs of 12 positions a metre apart.
  gdb::Route_t legs;
  // The first point of a route has no leg leading to it, hence the empty path; each later point
  // brings the leg from the point before.
  legs.push_back(gdb::RouteWaypoint_t(Key(L"A"), gdb::Path_t()), gdb::Path_t(), false);
  legs.push_back(gdb::RouteNode_t(geo::Position_t(gcLat + 12 * gcMetre, gcLon), glo::Optional_t<double>(),
                                  gdb::WaypointType_t::Type_t(8), 0, 0, 0, gdb::ExtFeatureId_t(), 0,
                                  glo::TimeSpan_t(), L"", gdb::Maneuver_t()),
                 Leg(0, 12));
  legs.push_back(gdb::RouteWaypoint_t(Key(L"B"), gdb::Path_t()), Leg(12, 12), false);
  legs.Description(L"along the river");
  db.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"Legs")), legs);
  // "One": a single route point; "Direct": legs without positions; "M": a track's name.
  gdb::Route_t one;
  // Has no leg at all, so the track's single position can come only from waypoint B itself.
  one.push_back(gdb::RouteWaypoint_t(Key(L"B"), gdb::Path_t()), gdb::Path_t(), false);
  db.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"One")), one);
  gdb::Route_t direct;
  direct.push_back(gdb::RouteWaypoint_t(Key(L"A"), gdb::Path_t()), gdb::Path_t(), false);
  direct.push_back(gdb::RouteWaypoint_t(Key(L"B"), gdb::Path_t()), gdb::Path_t(), false);
  db.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"Direct")), direct);
  // Shares its name with the main track, which forces the export to find another name for the
  // track built from it.
  gdb::Route_t named;
  named.push_back(gdb::RouteWaypoint_t(Key(L"A"), gdb::Path_t()), gdb::Path_t(), false);
  db.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"M")), named);
  db.transaction_complete();
  adventure.CreatePublishFolder();

  Heights_t heights;
  std::uint32_t worker = 0;
  glo::Time_t const before;
  // Runs the export on a second thread, whose id differs from that of the test's own thread, so
  // using the wrong id or finishing on another thread can be told apart.
  std::thread run([&] {
    worker = win::GetThreadId();
    adventure.CreateGpxFile(heights, mNever);
  });
  // After the join the records in heights and the worker's id can be read without a race.
  run.join();
  // Heights once per leg position, each with the worker's id, finished once on it.
  EXPECT_EQ(heights.mQueries.size(), 24u);
  EXPECT_EQ(heights.mIds, std::set<std::uint32_t>{worker});
  EXPECT_EQ(heights.mWrongIds, 0);
  EXPECT_EQ(heights.mFinished, 1);
  EXPECT_EQ(heights.mFinishThread, worker);
  EXPECT_EQ(heights.mQueriesAfterFinish, 0);
  // The adventure itself is unchanged.
  EXPECT_EQ(db.trk_find(TrackKey(L"Legs")), db.trk_end());
  EXPECT_EQ(db.rte_find(gdb::RouteId_t(gdb::Name_t(L"Legs")))->second.total_size(), 3u);

  auto const back = ReadBack(adventure);
  auto const built = back->trk_find(TrackKey(L"Legs"));
  ASSERT_NE(built, back->trk_end());
  gdb::Track_t const& track = built->second;
  EXPECT_EQ(track.Description(), L"along the river");
  std::vector<gdb::Trackpoint_t> points(track.begin(), track.end());
  // The positions span metres 0 to 23. Keeping one every 3 metres leaves 0, 3, ... 21, which are
  // 8, and the last one at 23 makes 9. A spacing of 4 metres would still give 7.
  ASSERT_GE(points.size(), 7u);
  EXPECT_LE(points.size(), 9u);
  EXPECT_TRUE(points.front().Time.IsKnown());
  // Two seconds of slack allow for rounding of the time on its way through the file.
  EXPECT_GE(points.front().Time.Value().Seconds(), before.Seconds() - 2);
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The first point alone carries a time.
    EXPECT_FALSE(points[i].Time.IsKnown()) << i;
    // The last point is the newest one, kept whatever its spacing.
    if (i + 1 < points.size()) { EXPECT_GE(Metres(points[i - 1].Position, points[i].Position), 2.9) << i; }
  }
  // Altitudes are the heights of the positions kept (odd queries answer 101, 103, ...).
  EXPECT_TRUE(points.front().Altitude.IsKnown());
  // The first position is the first query, which answers 100 + 1.
  EXPECT_DOUBLE_EQ(points.front().Altitude.Value(), 101.0);

  auto const single = back->trk_find(TrackKey(L"One"));
  ASSERT_NE(single, back->trk_end());
  ASSERT_EQ(gdb::Track_t::distance(single->second.begin(), single->second.end()), 1u);
  EXPECT_LE(Metres(single->second.begin()->Position, geo::Position_t(gcLat + 40 * gcMetre, gcLon)), 0.1);
  EXPECT_TRUE(single->second.begin()->Time.IsKnown());

  // The main track stays; the route named like it gets a track of its own name.
  std::set<std::wstring> names;
  for (auto t = back->trk_begin(); t != back->trk_end(); ++t) names.insert(t->first.Name().Str());
  EXPECT_EQ(names.count(L"M"), 1u);
  EXPECT_EQ(names.count(L"Legs"), 1u);
  // rfind with start 0 matches at the beginning only, so this counts "M" and the changed name,
  // without fixing how that name is formed.
  std::size_t const startingWithM =
      std::count_if(names.begin(), names.end(), [](std::wstring const& n) { return n.rfind(L"M", 0) == 0; });
  EXPECT_EQ(startingWithM, 2u);
  // Five points show that the name "M" still belongs to the main track and was not taken over by
  // the route with its single point.
  EXPECT_EQ(gdb::Track_t::distance(back->trk_find(TrackKey(L"M"))->second.begin(),
                                   back->trk_find(TrackKey(L"M"))->second.end()),
            5u);
  auto const directTrack = back->trk_find(TrackKey(L"Direct"));
  // Two points joined by legs without positions may give no track or an empty one; either is
  // accepted, but invented points are not.
  if (directTrack != back->trk_end()) { EXPECT_TRUE(directTrack->second.empty()); }
  // Routes are kept without their nodes.
  std::string const text = ReadFile(adventure.PublishFolderPath() + L"adventure.gpx");
  // The ordinary route point element is called rtept, which does not contain "rpt", so the search
  // does not hit the points that are meant to stay.
  EXPECT_EQ(text.find("rpt"), std::string::npos);
  EXPECT_NE(text.find("<name>Legs</name>"), std::string::npos);
  // Exactly the document: no NUL, nothing after the root element.
  EXPECT_EQ(text.find('\0'), std::string::npos);
  std::size_t const end = text.rfind("</gpx>");
  ASSERT_NE(end, std::string::npos);
  // The 6 is the length of "</gpx>"; behind it only blanks and line ends may follow.
  EXPECT_EQ(text.find_first_not_of(" \r\n", end + 6), std::string::npos);
}

TEST_F(AdvPublishGpx, TracksAreThinnedAboveTheLimitAndTheOrderFollowsTheThinnedTrack) {
  // 40000 points stay as they are, and the order is the adventure's own.
  {
    // Exactly at the limit. The zigzag could be thinned well, so a count of 40000 afterwards shows
    // that thinning was not tried at all.
    Adventure_t adventure(TrackKey(L"M"), TrackOf(40000, 4), L"", "pub-40000");
    adventure.AddAnnotation(L"End", geo::Position_t(gcLat + 39999 * 20 * gcMetre, gcLon), L"");
    adventure.CreatePublishFolder();
    Heights_t heights;
    WaypointOrder_t const order = adventure.CreateGpxFile(heights, mNever);
    EXPECT_EQ(heights.mFinished, 1);
    EXPECT_EQ(order.size(), adventure.WaypointOrder().size());
    // Without thinning the order must match the adventure's own exactly, not just roughly.
    EXPECT_EQ(order.get<WaypointOrderByIdTag_t>().begin()->mOrder,
              adventure.WaypointOrder().get<WaypointOrderByIdTag_t>().begin()->mOrder);
    auto const back = ReadBack(adventure);
    EXPECT_EQ(gdb::Track_t::distance(back->trk_begin()->second.begin(), back->trk_begin()->second.end()), 40000u);
  }
  // 40001 points of a zigzag flatter than the tolerance are thinned: the order of the end
  // waypoint is measured along the thinned track, which is far shorter.
  Adventure_t adventure(TrackKey(L"M"), TrackOf(40001, 4), L"", "pub-40001");
  // Lies on the middle line beside the last track point, which is 4 metres to the side, and
  // carries that point's time, so it belongs to the end of the track.
  gdb::Waypoint_t end(geo::Position_t(gcLat + 40000 * 20 * gcMetre, gcLon));
  end.CreationTime(glo::Time_t(1000000000L + 40000));
  adventure.AddWaypoint(Key(L"End"), end);
  adventure.CreatePublishFolder();
  Heights_t heights;
  WaypointOrder_t const order = adventure.CreateGpxFile(heights, mNever);
  auto const back = ReadBack(adventure);
  gdb::Track_t const& thinned = back->trk_begin()->second;
  EXPECT_LE(gdb::Track_t::distance(thinned.begin(), thinned.end()), 40000u);
  std::uint32_t const own = adventure.OrderForWaypoint(Key(L"End"));
  ASSERT_EQ(order.size(), 1u);
  std::uint32_t const published = order.begin()->mOrder;
  // A zigzag step is about 21.5 metres long against 20 straight ahead, which adds up to some 60
  // kilometres over 40000 steps. An order measured along the original track would miss this
  // margin.
  EXPECT_LT(published + 30000, own);
  WaypointOrder_t const expected = adventure.CalculateWaypointOrder(thinned);
  // The expected order is computed from the track as read back, whose positions were rounded in
  // the file, so a small difference is allowed.
  EXPECT_NEAR(static_cast<double>(published), static_cast<double>(expected.begin()->mOrder), 2.0);
}

TEST_F(AdvPublishGpx, LinksAreCleanedAndCommercialGeocachesBecomeWaypoints) {
  gdb::Database_t store(gdb::Name_t(L"Store"), 30);
  // GC1 has an early failed visit and a later successful one, so the description shows which of
  // them was chosen; GC2 has just a failed one.
  store.visit_insert(1, gdb::GeocacheVisit_t(L"GC1", gdb::GeocacheVisit_t::DidNotFind, glo::Time_t(1000L), L"early",
                                             {}, {}, {}, false, {}));
  store.visit_insert(2, gdb::GeocacheVisit_t(L"GC1", gdb::GeocacheVisit_t::Found, glo::Time_t(2000L), L"under a rock",
                                             {}, {}, {}, false, {}));
  store.visit_insert(3, gdb::GeocacheVisit_t(L"GC2", gdb::GeocacheVisit_t::DidNotFind, glo::Time_t(1000L),
                                             L"muggles", {}, {}, {}, false, {}));
  // The lambda keeps a reference, so store has to live until the GPX file has been written.
  InstallAppDatabaseProvider([&store]() -> gdb::Database_t const* { return &store; });

  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "pub-links");
  gdb::Database_t& db = adventure.Database();
  // Display mode 2, the elevation and the text are set so that the test can see them replaced or
  // dropped in the plain waypoint, while symbol 117 has to survive.
  auto cache = [&](std::wstring const& name, bool open, std::vector<std::wstring> const& links) {
    gdb::Waypoint_t waypoint(geo::Position_t(gcLat, gcLon + 100 * gcMetre), L"cache text", {}, gdb::DisplayMode_t(2),
                             gdb::Symbol_t(117));
    waypoint.Elevation(glo::Optional_t<double>(321.0));
    gdb::GeocacheData_t data;
    data.IsOpenCaching(open);
    waypoint.GeocacheData(data);
    waypoint.Links(gdb::Links_t(links));
    db.wpt_insert(Key(name, 17), waypoint);
  };
  // Both links point to the commercial site, but only the first may remain.
  cache(L"GC1", false, {L"https://www.geocaching.com/geocache/GC1", L"http://www.geocaching.com/second"});
  cache(L"GC2", false, {L"http://www.geocaching.com/geocache/GC2"});
  // The foreign link must go and there is no visit, so this cache ends up with neither link nor
  // description.
  cache(L"GC3", false, {L"https://elsewhere.example/GC3"});
  cache(L"GC4", false, {L"https://www.geocaching.com/geocache/GC4"});
  // An open cache keeps its geocache type 17, yet loses its link like other waypoints do.
  cache(L"OC5", true, {L"https://www.opencaching.example/OC5"});
  gdb::Waypoint_t note(geo::Position_t(gcLat, gcLon), L"look here", {}, gdb::DisplayMode_t(1), gdb::Symbol_t(0));
  note.Links(gdb::Links_t({L"https://example.org/a"}));
  db.wpt_insert(Key(L"Note", 15), note);
  gdb::Waypoint_t photo(geo::Position_t(gcLat, gcLon));
  // The picture need not exist, as the GPX file only names it. The published link must hold the
  // bare file name and reveal nothing of the folders.
  photo.PhotoPath(L"/somewhere/deep/pic.jpg");
  db.wpt_insert(Key(L"Pic", 14), photo);
  db.transaction_complete();
  adventure.CreatePublishFolder();

  Heights_t heights;
  adventure.CreateGpxFile(heights, mNever);
  auto const back = ReadBack(adventure);
  struct Case_t {
    wchar_t const* name;
    wchar_t const* description;
    std::vector<std::wstring> links;
  };
  // The words come from the same resources as the product's, so the test does not depend on the
  // language.
  std::wstring const found = win::ResourceString(L"gdb", L"IDS_GDB_GEOCACHE_FOUND");
  std::wstring const notFound = win::ResourceString(L"gdb", L"IDS_GDB_GEOCACHE_NOT_FOUND");
  // A null description means that the text comes from the latest visit, result first and comment
  // on the next line; an empty one means no visit is stored.
  Case_t const cases[] = {
      {L"GC1", nullptr, {L"https://www.geocaching.com/geocache/GC1"}},
      {L"GC2", nullptr, {L"http://www.geocaching.com/geocache/GC2"}},
      {L"GC3", L"", {}},
      {L"GC4", L"", {L"https://www.geocaching.com/geocache/GC4"}},
  };
  for (Case_t const& c : cases) {
    // The type is part of the key, so looking up type 0 finds the cache only if it was really
    // turned into a plain waypoint.
    auto const plain = back->wpt_find(Key(c.name, 0));
    ASSERT_NE(plain, back->wpt_end()) << base::string::ToUtf8(c.name);
    gdb::Waypoint_t const& waypoint = plain->second;
    std::wstring const expected = c.description ? std::wstring(c.description)
                                  : std::wstring(c.name) == L"GC1" ? found + L"\nunder a rock"
                                                                   : notFound + L"\nmuggles";
    EXPECT_EQ(waypoint.Description(), expected) << base::string::ToUtf8(c.name);
    EXPECT_EQ(waypoint.Links().Links(), c.links) << base::string::ToUtf8(c.name);
    EXPECT_FALSE(waypoint.Elevation().IsKnown());
    EXPECT_EQ(waypoint.DisplayMode(), gdb::DisplayMode_t(1));
    EXPECT_EQ(waypoint.Symbol(), gdb::Symbol_t(117));
    EXPECT_EQ(plain->first.Type().Type(), 0);
  }
  auto const open = back->wpt_find(Key(L"OC5", 17));
  ASSERT_NE(open, back->wpt_end());
  EXPECT_EQ(open->first.Type().Type(), 17);
  EXPECT_TRUE(open->second.Links().Links().empty());
  auto const annotation = back->wpt_find(Key(L"Note", 15));
  ASSERT_NE(annotation, back->wpt_end());
  EXPECT_TRUE(annotation->second.Links().Links().empty());
  std::string const text = ReadFile(adventure.PublishFolderPath() + L"adventure.gpx");
  EXPECT_NE(text.find("<link href=\"pic.jpg\""), std::string::npos);
  EXPECT_EQ(text.find("/somewhere/deep"), std::string::npos);
  // The adventure keeps its geocaches and links.
  EXPECT_EQ(db.wpt_find(Key(L"GC1", 17))->second.Links().Links().size(), 2u);
}

TEST_F(AdvPublishGpx, PreviewTrackIsThinnedAboveAThousandPoints) {
  // Takes the last count that stays as it is and the first that is thinned. The count is part of
  // the name, so the two adventures do not share a folder.
  for (int const count : {1000, 1001}) {
    Adventure_t adventure(TrackKey(L"Main"), TrackOf(count, 4), L"", "pub-preview-" + std::to_string(count));
    adventure.CreatePublishFolder();
    adventure.CreatePreviewTrack(mNever);
    gdb::Database_t back(gdb::Name_t(L"Back"), 30);
    gdb::LoadRecordFile(back, adventure.PublishFolderPath() + L"previewTrack.gdb");
    ASSERT_NE(back.trk_begin(), back.trk_end());
    EXPECT_EQ(back.trk_begin()->first.Name().Str(), L"Main");
    auto second = back.trk_begin();
    // One step past the first track must reach the end: the preview holds the main track and
    // nothing else.
    EXPECT_EQ(++second, back.trk_end());
    EXPECT_EQ(back.wpt_begin(), back.wpt_end());
    std::size_t const points = gdb::Track_t::distance(back.trk_begin()->second.begin(), back.trk_begin()->second.end());
    if (count == 1000) {
      EXPECT_EQ(points, 1000u);
    } else {
      // The exact number depends on the thinning, so the test asks just for the upper limit.
      EXPECT_LE(points, 1000u);
    }
  }
  // Without a main track: no file and no error.
  Adventure_t bare("pub-bare", mFolder.PathOf("bare"));
  bare.CreatePublishFolder();
  EXPECT_NO_THROW(bare.CreatePreviewTrack(mNever));
  EXPECT_FALSE(win::FileExists(bare.PublishFolderPath() + L"previewTrack.gdb"));
}

TEST_F(AdvPublishGpx, ACancelRaisesTerminateAndWritesNothing) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(20), L"", "pub-cancel");
  // The folder exists before the cancelled calls, so a missing file afterwards is due to the
  // cancel and not to a missing folder.
  adventure.CreatePublishFolder();
  thr::CancelRequestedFunctor_t cancel;
  cancel.Set();
  Heights_t heights;
  EXPECT_THROW(adventure.CreateGpxFile(heights, cancel), glo::Terminate_t);
  // Both calls get the same functor, which stays set after the first exception.
  EXPECT_THROW(adventure.CreatePreviewTrack(cancel), glo::Terminate_t);
  EXPECT_FALSE(win::FileExists(adventure.PublishFolderPath() + L"adventure.gpx"));
  EXPECT_FALSE(win::FileExists(adventure.PublishFolderPath() + L"previewTrack.gdb"));
}

}  // namespace adv::publishgpxtest
