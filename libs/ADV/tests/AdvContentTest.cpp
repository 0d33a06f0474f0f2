// Editing an adventure's content and how the adventure follows its database: photos
// copied into the photos folder, kinds of waypoints, the main track and the cover photo,
// notifications passed on, and the log lines of missing items.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "AdvTestItems.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_RouteId.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"
#include "TLX_TestFolder.h"

namespace adv::contenttest {

using adv_test_items::TrackKey;

using adv_test_items::Key;

// Every track made here follows the same line of positions, whatever its spacing in time, so
// distances depend on the number of points alone.
gdb::Track_t TrackOf(int points, double secondsApart = 60.0) {
  gdb::Track_t track;
  for (int i = 0; i < points; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(536870912 + i * 1000, 134217728);
    point.Time = glo::Time_t(1.0e9 + secondsApart * i);
    track.push_back(point);
  }
  return track;
}

// Writes down the callbacks overridden here as short lines, in the order of arrival. Others, such
// as those for tracks, leave no line, so an empty list speaks for these kinds only.
struct Heard_t : Observer_t {
  std::vector<std::string> heard;
  void wpt_erase(gdb::WaypointId_t const& key) override { heard.push_back("wpt_erase " + base::string::ToUtf8(key.Name().Str())); }
  void bulk_erase(std::set<gdb::WaypointId_t> const&, std::set<gdb::RouteId_t> const&, std::set<gdb::TrackId_t> const&,
                  std::set<gdb::KmlOverlayDataId_t> const&, std::set<gdb::JnxOverlayDataId_t> const&,
                  std::set<gdb::KmlGroundOverlayId_t> const&) override {
    heard.push_back("bulk_erase");
  }
  void wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const&) override {
    heard.push_back("wpt_insert " + base::string::ToUtf8(key.Name().Str()));
  }
  void DatabaseUpdated(Adventure_t const&) override { heard.push_back("DatabaseUpdated"); }
  void MetadataUpdated(Adventure_t const&, MetadataType_t type) override {
    heard.push_back("MetadataUpdated " + std::to_string(type));
  }
};

class AdvContent : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring const data = mFolder.PathOf("data");
    InstallCurrentVersionPathProvider([data] { return data; });
  }
  void TearDown() override { InstallCurrentVersionPathProvider(nullptr); }
  // The content includes the file name, so two photos can be told apart by their bytes. It is no
  // real image: these tests copy files and never decode them.
  std::wstring Photo(std::string const& name) { return mFolder.MakeTextFile("src/" + name, "jpeg bytes " + name); }
  std::size_t PhotoCount(Adventure_t const& adventure) const {
    std::string const folder = base::string::ToUtf8(adventure.PhotosFolderPath());
    // A directory_iterator on a missing folder throws, and the folder may not exist before the
    // first photo is copied.
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
  }

  tlx::test::TempFolder_t mFolder{"adv_content_"};
};

TEST_F(AdvContent, PhotosVideosAndAnnotations) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c1");

  // A video path wins over a photo: nothing is copied.
  gdb::Waypoint_t withBoth(geo::Position_t(10, 10));
  withBoth.VideoPath(L"/videos/clip.mp4");
  withBoth.PhotoPath(Photo("a.jpg"));
  gdb::WaypointId_t const video = adventure.AddWaypoint(Key(L"V"), withBoth);
  // The kind is set from what the waypoint holds, so the key that comes back can differ from the
  // one passed in: callers go on with the returned key.
  EXPECT_EQ(video.Type().Type(), 16);
  EXPECT_EQ(PhotoCount(adventure), 0u);

  // A long name is shortened to 45 bytes; the same photo twice gives two files and keys.
  std::string const longName = std::string(60, 'p') + ".jpg";
  gdb::WaypointId_t const first = adventure.AddPhoto(L"P", geo::Position_t(1, 1), Photo(longName), L"");
  gdb::WaypointId_t const second = adventure.AddPhoto(L"P", geo::Position_t(1, 1), Photo(longName), L"");
  EXPECT_EQ(first.Type().Type(), 14);
  // Name, position and source are the same in both calls, so the second photo gets another name
  // rather than replacing the first.
  EXPECT_NE(first.Name().Str(), second.Name().Str());
  EXPECT_EQ(PhotoCount(adventure), 2u);
  for (auto const& entry : std::filesystem::directory_iterator(base::string::ToUtf8(adventure.PhotosFolderPath()))) {
    EXPECT_LE(entry.path().filename().string().size(), 45u) << entry.path();
  }
  std::wstring const copied = adventure.Database().wpt_find(first)->second.PhotoPath();
  // rfind with start 0 can match at the front only, so this tests that the path starts with the
  // photos folder: the waypoint points at the copy, not at the source.
  EXPECT_EQ(copied.rfind(adventure.PhotosFolderPath(), 0), 0u);

  // An annotation is removed by the photo remover; renaming onto a taken name.
  adventure.AddAnnotation(L"Note", geo::Position_t(2, 2), L"text");
  // Two ways to meet a taken name: RenamePhoto throws, while RenameWaypoint below returns normally
  // and leaves the waypoint under its old name.
  EXPECT_THROW(adventure.RenamePhoto(L"Note", first.Name().Str()), gdb::KeyExists_t);
  adventure.RenameWaypoint(Key(L"Note"), Key(first.Name().Str()));
  EXPECT_TRUE(adventure.Database().wpt_find(Key(L"Note")) != adventure.Database().wpt_end());
  adventure.RemovePhoto(L"Note");
  EXPECT_TRUE(adventure.Database().wpt_find(Key(L"Note")) == adventure.Database().wpt_end());
}

TEST_F(AdvContent, APhotoThatCannotBeCopiedKeepsItsSource) {
  std::wstring const file = mFolder.MakeTextFile("blocker", "x");
  // The data path is now a regular file, so no folder can be created beneath it and the copy has
  // to fail.
  InstallCurrentVersionPathProvider([file] { return file; });
  Adventure_t adventure(TrackKey(L"M"), TrackOf(2), L"", "c2");
  std::wstring const source = Photo("b.jpg");
  gdb::WaypointId_t const key = adventure.AddPhoto(L"B", geo::Position_t(1, 1), source, L"");
  // AddPhoto does not throw when copying fails: the waypoint is added all the same and keeps the
  // path it was given.
  EXPECT_EQ(adventure.Database().wpt_find(key)->second.PhotoPath(), source);
}

TEST_F(AdvContent, UpdatingAPhotoKeepsAnotherWaypointsFile) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(2), L"", "c3");
  gdb::WaypointId_t const a = adventure.AddPhoto(L"A", geo::Position_t(1, 1), Photo("same.jpg"), L"");
  gdb::WaypointId_t const b = adventure.AddPhoto(L"B", geo::Position_t(1, 1), Photo("other.jpg"), L"");
  std::wstring const aFile = adventure.Database().wpt_find(a)->second.PhotoPath();
  std::string const before = "jpeg bytes same.jpg";
  // The same file name as the photo of A but other bytes: a copy that went by the name alone would
  // overwrite A's file when B is updated.
  std::wstring const newer = mFolder.MakeTextFile("newer/same.jpg", "a different photo");
  adventure.UpdatePhoto(L"B", newer, L"");
  std::wstring const bFile = adventure.Database().wpt_find(b)->second.PhotoPath();
  EXPECT_NE(bFile, aFile);
  std::ifstream in(base::string::ToUtf8(aFile));
  std::string const content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compares the bytes as well as the paths, since A's path could stay the same while its file was
  // overwritten.
  EXPECT_EQ(content, before);
}

TEST_F(AdvContent, TracksAndTheMainTrack) {
  // The two points are 150000 hours, or 540000000 seconds, apart, more than a duration can show:
  // it stops at 99999999 seconds.
  Adventure_t adventure(TrackKey(L"M"), TrackOf(2, 150000.0 * 3600.0), L"", "c4");
  EXPECT_EQ(adventure.Duration().Value().Seconds(), 99999999.0);
  EXPECT_THROW(adventure.RemoveTrack(TrackKey(L"M")), CannotRemoveMainTrack_t);
  // B is added before A, so that the choice of A further down shows that the first key in order is
  // taken and not the track added first.
  adventure.AddTrack(TrackKey(L"B"), TrackOf(3));
  adventure.AddTrack(TrackKey(L"A"), TrackOf(3));
  EXPECT_EQ(adventure.Metadata().MainTrackId().Name().Str(), L"M");

  Heard_t heard;
  adventure.Attach(heard);
  // Erased straight from the database, which does not refuse the main track as RemoveTrack does;
  // the adventure has to follow and pick another.
  adventure.Database().trk_erase(TrackKey(L"M"));
  EXPECT_EQ(adventure.Metadata().MainTrackId().Name().Str(), L"A");
  adventure.Database().trk_erase(TrackKey(L"B"));
  // Cleared so that the list covers the last erasure alone.
  heard.heard.clear();
  // With no track left there is nothing to move to: the main track id stays on A and no change of
  // metadata is announced.
  adventure.Database().trk_erase(TrackKey(L"A"));
  EXPECT_EQ(adventure.Metadata().MainTrackId().Name().Str(), L"A");
  EXPECT_TRUE(heard.heard.empty());
  adventure.Detach(heard);

  // From here on the database has no tracks, and each call names an item that does not exist. Such
  // calls do not throw; they change nothing, and those checked below leave a line on the error
  // stream.
  testing::internal::CaptureStderr();
  adventure.MainTrackId(TrackKey(L"Nowhere"));
  adventure.RemoveTrack(TrackKey(L"Nowhere"));
  adventure.RemovePhoto(L"Nowhere");
  adventure.UpdateAnnotation(L"Nowhere", L"");
  std::string const log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(adventure.Metadata().MainTrackId().Name().Str(), L"A");
  // The searched texts must match the log lines letter for letter, spelling included.
  EXPECT_NE(log.find("Error: Attempted to remove nonexistant track"), std::string::npos) << log;
  EXPECT_NE(log.find("Error: Attempted to remove nonexistant photo waypoint"), std::string::npos);
  EXPECT_NE(log.find("Error: Attempted to update nonexistant annotation waypoint"), std::string::npos);
}

TEST_F(AdvContent, DistancesAndTimesAlongTheMainTrack) {
  // Five points a minute apart, the same distance apart. The distance by time runs up to
  // the point before the first one at or past the offset.
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c4t");
  struct Case {
    double seconds;
    double legs;
  };
  // The points lie at 0, 60, 120, 180 and 240 seconds. For 61 the first point at or past the
  // offset is the one at 120, so the distance ends at the point before it, at 60: exactly one leg,
  // the unit for the cases below.
  glo::Optional_t<double> const one = adventure.FindDistanceIntoMainTrackByTime(glo::TimeSpan_t(61.0));
  ASSERT_TRUE(one.IsKnown());
  double const leg = one.Value();
  // Makes sure the unit is a real length: with a leg of zero, every case below would compare zero
  // with zero.
  EXPECT_GT(leg, 9.0);
  // An offset right on a point still counts up to the point before it: 120 gives one leg, 121
  // gives two, and 239 gives three because the point at 240 is the first one past it.
  for (Case const& c : {Case{0.0, 0.0}, Case{60.0, 0.0}, Case{120.0, 1.0}, Case{121.0, 2.0}, Case{239.0, 3.0}}) {
    glo::Optional_t<double> const metres = adventure.FindDistanceIntoMainTrackByTime(glo::TimeSpan_t(c.seconds));
    ASSERT_TRUE(metres.IsKnown()) << c.seconds;
    EXPECT_NEAR(metres.Value(), c.legs * leg, 1e-6) << c.seconds;
  }
  // The track ends at 240 seconds; an offset past its end gives an unknown value, not the full
  // length.
  EXPECT_FALSE(adventure.FindDistanceIntoMainTrackByTime(glo::TimeSpan_t(241.0)).IsKnown());

  EXPECT_EQ(adventure.FindTimeIntoMainTrackByDistance(0.0).Value().Seconds(), 0.0);
  // The way back from distance to time does interpolate: one and a half legs of 60 seconds give
  // 90.
  EXPECT_NEAR(adventure.FindTimeIntoMainTrackByDistance(1.5 * leg).Value().Seconds(), 90.0, 0.1);
  // Five points make four legs, so five legs lie beyond the end.
  EXPECT_FALSE(adventure.FindTimeIntoMainTrackByDistance(5.0 * leg).IsKnown());

  AdventureMetadata_t metadata = adventure.Metadata();
  metadata.MainTrackId(TrackKey(L"Gone"));
  adventure.Metadata(metadata, MetadataType_t::MainTrack);
  // Both lookups need the main track to be in the database and end the process when it is not.
  // EXPECT_DEATH runs each in a child process, so the test itself goes on.
  EXPECT_DEATH(adventure.FindDistanceIntoMainTrackByTime(glo::TimeSpan_t(0.0)), "");
  EXPECT_DEATH(adventure.FindTimeIntoMainTrackByDistance(0.0), "");
}

TEST_F(AdvContent, CoverPhotoFollowsErasures) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c5");
  adventure.AddPhoto(L"C", geo::Position_t(1, 1), Photo("c.jpg"), L"");
  adventure.AddPhoto(L"B", geo::Position_t(1, 1), Photo("b.jpg"), L"");
  // A sorts before both photos but has no photo of its own, so it must never become the cover.
  adventure.AddWaypoint(Key(L"A"), gdb::Waypoint_t(geo::Position_t(3, 3)));
  ASSERT_TRUE(adventure.Metadata().CoverPhotoId().IsKnown());
  // The first photo added became the cover, and the later one did not take its place.
  EXPECT_EQ(adventure.Metadata().CoverPhotoId().Value().Name().Str(), L"C");
  Heard_t heard;
  adventure.Attach(heard);
  adventure.Database().wpt_erase(Key(L"C"));
  EXPECT_EQ(adventure.Metadata().CoverPhotoId().Value().Name().Str(), L"B");
  // Erasing the cover announces the change once, not once for the loss and again for the new
  // choice.
  EXPECT_EQ(std::count(heard.heard.begin(), heard.heard.end(), "MetadataUpdated 15"), 1);
  adventure.Database().wpt_erase(Key(L"B"));
  // The plain waypoint A is still there, yet the cover becomes unknown.
  EXPECT_FALSE(adventure.Metadata().CoverPhotoId().IsKnown());
  adventure.Detach(heard);
}

TEST_F(AdvContent, BulkEraseAndNonUserWaypoints) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c6");
  for (wchar_t const* name : {L"W1", L"W2", L"W3"}) {
    adventure.AddWaypoint(Key(name), gdb::Waypoint_t(geo::Position_t(5, 5)));
  }
  EXPECT_EQ(adventure.WaypointOrder().size(), 3u);
  // A waypoint of another kind than 0 goes into the database but gets no place in the order when
  // it is added.
  adventure.AddWaypoint(Key(L"Fuel", 5), gdb::Waypoint_t(geo::Position_t(5, 5)));
  EXPECT_EQ(adventure.WaypointOrder().size(), 3u);
  Heard_t heard;
  adventure.Attach(heard);
  // Every waypoint is announced on its own first, in key order, and one bulk_erase closes the
  // removal.
  adventure.Remove({Key(L"W1"), Key(L"W2"), Key(L"W3")}, {}, {}, {}, {});
  adventure.Detach(heard);
  std::vector<std::string> erasures;
  // Other lines, such as DatabaseUpdated, are left out: this test is about the erasures and their
  // order.
  for (std::string const& line : heard.heard) {
    if (line.rfind("wpt_erase", 0) == 0 || line == "bulk_erase") erasures.push_back(line);
  }
  EXPECT_EQ(erasures, (std::vector<std::string>{"wpt_erase W1", "wpt_erase W2", "wpt_erase W3", "bulk_erase"}));
  EXPECT_TRUE(adventure.WaypointOrder().empty());
}

TEST_F(AdvContent, AnUpdatedMainTrackMeasuresEveryWaypointAgain) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c6b");
  // Lies on the fourth point of the track (3 times 1000 units).
  gdb::Waypoint_t const near(geo::Position_t(536870912 + 3000, 134217728));
  adventure.AddWaypoint(Key(L"W"), near);
  adventure.AddWaypoint(Key(L"Fuel", 5), near);
  ASSERT_EQ(adventure.WaypointOrder().size(), 1u);

  // The track now starts further back: every waypoint of the database is placed along it.
  gdb::Track_t longer = TrackOf(5);
  // A copy of the first point, so the new one keeps its time; only its position moves, 5000 units
  // further back. The waypoint at 3000 is then 8000 units from the start.
  gdb::Trackpoint_t before = *longer.begin();
  before.Position = geo::Position_t(536870912 - 5000, 134217728);
  longer.insert(longer.begin(), before);
  adventure.Database().trk_update(TrackKey(L"M"), longer);

  auto const& byIndex = adventure.WaypointOrder().get<WaypointOrderByIndexTag_t>();
  std::vector<std::wstring> names;
  for (WaypointOrderItem_t const& item : byIndex) names.push_back(item.mWptId.Name().Str());
  // Fuel had no place in the order before. Measuring again covers it too, and it lies at the same
  // distance as W.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Fuel", L"W"}));
  // The order holds whole numbers, so the measured distance is cut down in the same way before it
  // is compared.
  std::uint32_t const expected = static_cast<std::uint32_t>(adventure.FindDistanceIntoMainTrack(near));
  // Rules out that the order matches merely because both distances are zero.
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(adventure.OrderForWaypoint(Key(L"W")), expected);
  EXPECT_EQ(adventure.OrderForWaypoint(Key(L"Fuel", 5)), expected);
}

TEST_F(AdvContent, ADeletedAdventureFollowsItsDatabaseSilently) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c7");
  adventure.IsDeleted(true);
  Heard_t heard;
  // Attached after IsDeleted, so nothing that call may announce gets into the list.
  adventure.Attach(heard);
  adventure.AddWaypoint(Key(L"W"), gdb::Waypoint_t(geo::Position_t(5, 5)));
  adventure.TransactionComplete();
  adventure.Detach(heard);
  // The database's own insertion is still passed on, but neither DatabaseUpdated nor
  // MetadataUpdated follows, not even at the end of the transaction. The order and the dirty flag
  // are kept up all the same.
  EXPECT_EQ(heard.heard, (std::vector<std::string>{"wpt_insert W"}));
  EXPECT_EQ(adventure.WaypointOrder().size(), 1u);
  EXPECT_TRUE(adventure.Dirty());
}

TEST_F(AdvContent, UserDataFiles) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(2), L"", "c8");
  adventure.AddUserDataFilePath({L"GpsData", L"/media/Card/GPX/Track.gpx"});
  EXPECT_FALSE(adventure.RemoveUserDataFilePath(L"/media/Card/GPX/Other.gpx"));
  // Paths are compared without regard to case, folders included; the result tells whether an entry
  // was removed.
  EXPECT_TRUE(adventure.RemoveUserDataFilePath(L"/media/card/gpx/track.GPX"));
  EXPECT_TRUE(adventure.DeviceUserDataFiles().empty());
}

}  // namespace adv::contenttest

#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteWaypoint.h"

namespace adv::contenttest {

std::size_t WaypointCount(gdb::Database_t const& db) {
  std::size_t count = 0;
  for (auto w = db.wpt_begin(); w != db.wpt_end(); ++w) ++count;
  return count;
}

// Builds a route through the named waypoints. A name the database lacks does not fail here: it
// gets a bare key at position (0, 0), which is how the test below makes a broken route.
gdb::Route_t RouteThrough(gdb::Database_t const& db, std::vector<std::wstring> const& names) {
  gdb::Route_t route;
  for (std::wstring const& name : names) {
    auto const found = db.wpt_find(Key(name));
    geo::Position_t const at = found == db.wpt_end() ? geo::Position_t(0, 0) : found->second.Position();
    // The stored key is used where there is one, because it carries the waypoint's actual kind.
    // Each path runs from the point to itself: these tests look at the via points, not at the way
    // between them.
    route.push_back(gdb::RouteWaypoint_t(found == db.wpt_end() ? Key(name) : found->first, gdb::Path_t(at, at)),
                    gdb::Path_t(at, at), false);
  }
  return route;
}

TEST_F(AdvContent, RoutesAndMerging) {
  Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c9");
  // Same has one position on both sides, Clash has two different ones, and End exists in the
  // source alone: the three cases a merge must tell apart.
  adventure.AddWaypoint(Key(L"Same"), gdb::Waypoint_t(geo::Position_t(100, 100)));
  adventure.AddWaypoint(Key(L"Clash"), gdb::Waypoint_t(geo::Position_t(200, 200)));

  gdb::Database_t source(gdb::Name_t(), 32);
  source.wpt_insert(Key(L"Same"), gdb::Waypoint_t(geo::Position_t(100, 100)));
  source.wpt_insert(Key(L"Clash"), gdb::Waypoint_t(geo::Position_t(90000, 90000)));
  source.wpt_insert(Key(L"End"), gdb::Waypoint_t(geo::Position_t(300, 300)));

  // A via point missing from the source: nothing is added.
  std::size_t const before = WaypointCount(adventure.Database());
  // The good point comes first on purpose: adding waypoints while walking along the route would
  // leave End behind when Nowhere fails.
  gdb::Route_t const broken = RouteThrough(source, {L"End", L"Nowhere"});
  EXPECT_THROW(adventure.AddRoute(gdb::RouteId_t(gdb::Name_t(L"R0")), broken, source), gdb::KeyNotFound_t);
  EXPECT_EQ(WaypointCount(adventure.Database()), before);
  EXPECT_TRUE(adventure.Database().rte_begin() == adventure.Database().rte_end());

  gdb::RouteId_t routeKey(gdb::Name_t(L"R1"));
  source.rte_insert(routeKey, RouteThrough(source, {L"Clash", L"End"}));
  adventure.Merge(source);
  EXPECT_TRUE(adventure.Dirty());
  // Same is recognised as already there and not added again.
  EXPECT_EQ(WaypointCount(adventure.Database()), before + 2);  // the different "Clash" and "End"
  auto const route = adventure.Database().rte_begin();
  ASSERT_TRUE(route != adventure.Database().rte_end());
  // The imported Clash had to take a new name, and the route must name it by that one; otherwise
  // it would lead through the adventure's own Clash at 200.
  std::wstring const first = route->second.via_begin()->via.WaypointId().Name().Str();
  EXPECT_NE(first, L"Clash");
  auto const moved = adventure.Database().wpt_find(Key(first));
  ASSERT_TRUE(moved != adventure.Database().wpt_end());
  EXPECT_EQ(moved->second.Position().Lat(), 90000);
  EXPECT_EQ(adventure.Database().wpt_find(Key(L"Clash"))->second.Position().Lat(), 200);
}

// An import that holds "Clash" and "Clash1" into an adventure that holds "Clash": the
// imported "Clash" becomes "Clash1", whose name the import also uses. The import comes
// across whole, its route through both waypoints included.
TEST_F(AdvContent, MergingWhenANewNameIsAlsoImported) {
  struct Case_t {
    std::int32_t secondLat;  // the imported "Clash1": another place, or that of the imported "Clash"
    // How many waypoints the merge adds.
    std::size_t added;
  };
  // At 70000 the imported Clash1 is a place of its own, so both waypoints are added. At 90000 it
  // equals the imported Clash, which has just become Clash1, so the two fall together and one is
  // added.
  for (Case_t const c : {Case_t{70000, 2}, Case_t{90000, 1}}) {
    Adventure_t adventure(TrackKey(L"M"), TrackOf(5), L"", "c10");
    adventure.AddWaypoint(Key(L"Clash"), gdb::Waypoint_t(geo::Position_t(200, 200)));
    gdb::Database_t source(gdb::Name_t(), 32);
    source.wpt_insert(Key(L"Clash"), gdb::Waypoint_t(geo::Position_t(90000, 90000)));
    source.wpt_insert(Key(L"Clash1"), gdb::Waypoint_t(geo::Position_t(c.secondLat, c.secondLat)));
    gdb::RouteId_t routeKey(gdb::Name_t(L"R1"));
    source.rte_insert(routeKey, RouteThrough(source, {L"Clash", L"Clash1"}));
    source.trk_insert(TrackKey(L"Imported"), TrackOf(4));
    std::size_t const before = WaypointCount(adventure.Database());

    ASSERT_NO_THROW(adventure.Merge(source)) << c.secondLat;
    gdb::Database_t const& db = adventure.Database();
    EXPECT_EQ(WaypointCount(db), before + c.added);
    EXPECT_EQ(db.wpt_find(Key(L"Clash"))->second.Position().Lat(), 200);
    EXPECT_TRUE(db.trk_find(TrackKey(L"Imported")) != db.trk_end());
    auto const route = db.rte_begin();
    ASSERT_TRUE(route != db.rte_end());
    // The route is followed by position and not by name, since the merge may rename either
    // waypoint. Each via point must also lead to a waypoint that exists in the adventure.
    std::vector<std::int32_t> vias;
    for (auto via = route->second.via_begin(); via != route->second.via_end(); ++via) {
      auto const found = db.wpt_find(via->via.WaypointId());
      ASSERT_TRUE(found != db.wpt_end());
      vias.push_back(found->second.Position().Lat());
    }
    EXPECT_EQ(vias, (std::vector<std::int32_t>{90000, c.secondLat}));
  }
}

}  // namespace adv::contenttest
