// Reading GPX 1.1 files into the geodata database: waypoints with their extensions and
// geocache data, routes with their trip and route-point extensions and the profile they
// get, tracks under each segment handling with their extensions, the sail-race starting
// lines, a phone app's export, and cancellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Registry.h"
#include "GDB_Route.h"
#include "GDB_RouteTrail.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GDB_Waypoint.h"
#include "GPXEX_ImportSamples.h"
#include "GPXEX_Symbol.h"
#include "GPXEX_TestSupport.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gpxex_importtests {

// Latitude comes first. The tests compare positions for equality with no tolerance, so the numbers
// passed here must be the ones written in the sample.
geo::Position_t Deg(double lat, double lon) {
  geo::Position_t position;
  position.LatDegrees(lat);
  position.LonDegrees(lon);
  return position;
}

// Makes a key from the name alone. The tests also find waypoints of types 14, 15 and 17 with it,
// which is why Waypoint checks the type on the key it found and not through the lookup.
gdb::WaypointId_t Key(const std::wstring& name) { return gdb::WaypointId_t(gdb::Name_t(name)); }

// Each test gets a new fixture with an empty database and folder of its own. The segment handling
// is the exception: it lives in the registry shared by the whole process, so it is saved before
// each test and put back afterwards.
class GpxImport : public ::testing::Test {
 protected:
  void SetUp() override {
    gpxtest::UseProgramResources();
    mSavedHandling = gdb::Registry().SegmentHandling().TryGet(gdb::SegmentHandling_t(0));
  }
  // GoogleTest runs this even when an assertion ended the test early, so a failing segment test
  // does not pass its setting on to the next one.
  void TearDown() override { gdb::Registry().SegmentHandling().Set(mSavedHandling); }

  // Reads the document into the database through the reader of GPX files of any version.
  void Import(const std::string& document, gdb::Database_t& database) {
    // The counter gives each import a file of its own, in0.gpx, in1.gpx and so on, as some tests
    // import several documents.
    const std::string path = mFolder.File("in" + std::to_string(mCount++) + ".gpx");
    gpxtest::WriteFile(path, document);
    // Nobody sets this functor, so the read runs to its end. The cancellation test needs one that
    // is set and therefore calls the reader itself.
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::ReadDatabaseFromDocument(base::string::FromUtf8(path), cancel, database);
  }

  // Returns a copy of the named waypoint, and checks its type unless the type is negative. A
  // missing name records a failure and returns a default waypoint, so the caller goes on and may
  // report further mismatches. The ASSERT macros cannot be used here because they need a function
  // that returns void.
  gdb::Waypoint_t Waypoint(const gdb::Database_t& database, const std::wstring& name, int type = -1) {
    const gdb::wpt_iterator found = database.wpt_find(Key(name));
    // The name is narrowed character by character for the message, which is readable only for
    // ASCII names such as those in the samples.
    EXPECT_NE(found, database.wpt_end()) << std::string(name.begin(), name.end());
    if (found == database.wpt_end()) return gdb::Waypoint_t();
    if (type >= 0) {
      EXPECT_EQ((*found).first.Type().Type(), type) << std::string(name.begin(), name.end());
    }
    return (*found).second;
  }

  // Call this before Import. Tests whose result depends on the segment handling set it themselves,
  // as the value saved from the registry may be anything.
  static void SetSegmentHandling(int value) { gdb::Registry().SegmentHandling().Set(gdb::SegmentHandling_t(value)); }

  // Declared first, so it is constructed before the other members and destroyed after them, and it
  // exists during every import of the test.
  xml::Lib_t mLib;
  gpxtest::Folder_t mFolder;
  int mCount = 0;
  gdb::Database_t mDatabase{gdb::Name_t(L"Test"), 20};
  gdb::SegmentHandling_t mSavedHandling{};
};

TEST_F(GpxImport, WaypointsTakeTypeTextsTimesLinksAndSymbols) {
  // A default-constructed time is the current one. This one and the one taken after the import
  // enclose the moment at which a waypoint without a time is stamped. The bounds below are
  // inclusive because all three may fall in the same second.
  const glo::Time_t before;
  Import(gpxtest::WaypointsDocument(), mDatabase);
  const glo::Time_t after;

  // The type word "geocache" without a cache element leaves the type at 0 and gives no geocache
  // data.
  EXPECT_FALSE(Waypoint(mDatabase, L"NoCache", 0).GeocacheData().IsKnown());
  EXPECT_EQ(Waypoint(mDatabase, L"Both").Description(), L"from cmt");
  EXPECT_EQ(Waypoint(mDatabase, L"NoTime").Description(), L"only desc");

  // A time before the limit leaves the creation time unknown. That differs from having no time at
  // all: "NoTime" is stamped with the moment of the import.
  EXPECT_FALSE(Waypoint(mDatabase, L"Early").CreationTime().IsKnown());
  ASSERT_TRUE(Waypoint(mDatabase, L"Epoch").CreationTime().IsKnown());
  EXPECT_EQ(Waypoint(mDatabase, L"Epoch").CreationTime().Value(), glo::Time_t(1989, 12, 31, 0, 0, 0));
  const gdb::Waypoint_t noTime = Waypoint(mDatabase, L"NoTime");
  ASSERT_TRUE(noTime.CreationTime().IsKnown());
  EXPECT_LE(before.Seconds(), noTime.CreationTime().Value().Seconds());
  EXPECT_GE(after.Seconds(), noTime.CreationTime().Value().Seconds());

  // For a photo the first link becomes the path, with %20 decoded to a space. No link remains in
  // the list, so the second one is dropped too.
  const gdb::Waypoint_t photo = Waypoint(mDatabase, L"Photo", 14);
  EXPECT_EQ(photo.PhotoPath(), L"/photos/my summit.jpg");
  EXPECT_TRUE(photo.Links().Links().empty());
  EXPECT_EQ(photo.DisplayMode(), gdb::DisplayMode_t(3));
  EXPECT_TRUE(photo.CreationTime().IsKnown());

  const gdb::Waypoint_t linked = Waypoint(mDatabase, L"Linked", 15);
  // Other waypoints keep all their links in file order, relative ones included, with the encoded
  // space decoded.
  EXPECT_EQ(linked.Links().Links(), (gdb::Links_t::List_t{L"http://example.org/a b", L"notes.txt"}));
  // The file spells the symbol in lower case, so this match shows that case is ignored. The next
  // check is needed as well: 18 is what an unknown name yields, and two failed lookups would also
  // be equal.
  EXPECT_EQ(linked.Symbol(), gpxex::SymbolFromName(L"Flag, Blue"));
  EXPECT_NE(linked.Symbol(), gdb::Symbol_t(18));
  EXPECT_EQ(Waypoint(mDatabase, L"OddSymbol", 0).Symbol(), gdb::Symbol_t(18));
  EXPECT_EQ(Waypoint(mDatabase, L"Both").Position(), Deg(47.2, 8.2));
}

TEST_F(GpxImport, TheFirstWaypointExtensionFoundSuppliesDetailsAndCategories) {
  Import(gpxtest::WaypointsDocument(), mDatabase);

  // The block that wins supplies everything and nothing is merged. The v3 category, street and
  // phone number 333 are absent below, although the v3 block comes first in the file. Several
  // street lines are joined with a line break.
  const gdb::Waypoint_t v1 = Waypoint(mDatabase, L"V1First");
  EXPECT_EQ(v1.Elevation().Value(), 512.5);
  EXPECT_EQ(v1.Proximity().Value(), 25.0);
  EXPECT_EQ(v1.Temperature().Value(), 4.5);
  EXPECT_EQ(v1.Depth().Value(), 1.5);
  EXPECT_EQ(v1.DisplayMode(), gdb::gcSymbolAndDescription);
  EXPECT_EQ(v1.UserCategories(), (gdb::Waypoint_t::UserCategories_t{L"Hut", L"Food"}));
  EXPECT_EQ(v1.StreetAddress(), L"Main Street 1\nBack door");
  EXPECT_EQ(v1.City(), L"Alpstadt");
  EXPECT_EQ(v1.State(), L"GR");
  EXPECT_EQ(v1.Country(), L"CH");
  EXPECT_EQ(v1.PostalCode(), L"7000");
  ASSERT_EQ(v1.ContactInfos().size(), 2u);
  EXPECT_EQ(v1.ContactInfos()[0].Number(), L"+41 79 000 00 00");
  EXPECT_EQ(v1.ContactInfos()[0].Category().Value(), L"Mobile");
  EXPECT_FALSE(v1.ContactInfos()[1].Category().IsKnown());
  EXPECT_EQ(v1.Samples().Value(), 4);
  EXPECT_EQ(v1.ExpirationTime().Value(), glo::Time_t(2030, 1, 2, 3, 4, 5));

  // The v2 proximity of 7 loses to 50. The categories stay empty because the chosen v3 block has
  // none.
  const gdb::Waypoint_t v3 = Waypoint(mDatabase, L"V3Only");
  EXPECT_EQ(v3.Proximity().Value(), 50.0);
  EXPECT_EQ(v3.DisplayMode(), gdb::gcSymbolOnly);
  EXPECT_EQ(v3.City(), L"Bergdorf");
  EXPECT_TRUE(v3.UserCategories().empty());

  const gdb::Waypoint_t v2 = Waypoint(mDatabase, L"V2Only");
  EXPECT_EQ(v2.Temperature().Value(), -3.0);
  EXPECT_FALSE(v2.Proximity().IsKnown());
  // The v2 block states no display mode, so this is the value a waypoint has without one.
  EXPECT_EQ(v2.DisplayMode(), gdb::gcSymbolAndName);
  EXPECT_EQ(v2.UserCategories(), (gdb::Waypoint_t::UserCategories_t{L"Old"}));
}

TEST_F(GpxImport, GeocacheAndOpenCachingExtensionsBecomeGeocacheData) {
  Import(gpxtest::GeocachesDocument(), mDatabase);

  // The named copy keeps alive whatever "data" refers to. Taking the reference from the temporary
  // that Waypoint returns could leave it dangling.
  const gdb::Waypoint_t full = Waypoint(mDatabase, L"GC42", 17);
  ASSERT_TRUE(full.GeocacheData().IsKnown());
  const gdb::GeocacheData_t& data = full.GeocacheData().Value();
  EXPECT_EQ(data.Name(), L"Old Mill");
  EXPECT_EQ(data.PlacedBy(), L"Miller");
  ASSERT_EQ(data.Owners().size(), 2u);
  // A person is the id followed by the name. A missing id reads as an empty string and does not
  // drop the person.
  EXPECT_EQ(data.Owners()[0], (gdb::GeocacheData_t::Person_t{L"7", L"Miller"}));
  EXPECT_EQ(data.Owners()[1], (gdb::GeocacheData_t::Person_t{L"", L"Helper"}));
  EXPECT_EQ(data.Type(), L"Traditional Cache");
  EXPECT_EQ(data.Container(), L"Small");
  EXPECT_EQ(data.Difficulty(), 4.0f);  // the OpenCaching rating replaces the cache's 2
  EXPECT_EQ(data.Terrain(), 3.0f);     // "3 stars"
  EXPECT_EQ(data.Awesomeness(), 3.5f);
  EXPECT_EQ(data.Size(), 2.0f);
  EXPECT_EQ(data.Country(), L"Switzerland");
  EXPECT_EQ(data.State(), L"Zurich");
  // Only html="True" marks a description as HTML here. "yes", "false" and a missing attribute all
  // give false. The escaped tags arrive as literal characters.
  EXPECT_EQ(data.ShortDescriptions(), (std::vector<gdb::GeocacheData_t::Description_t>{{L"<b>short</b>", true},
                                                                                        {L"plain", false}}));
  EXPECT_EQ(data.LongDescriptions(), (std::vector<gdb::GeocacheData_t::Description_t>{{L"first long", false},
                                                                                       {L"second long", false}}));
  EXPECT_EQ(data.EncodedHints(), L"under the stone");
  ASSERT_EQ(data.Logs().size(), 2u);
  // Of the three log positions two survive. "north" has no number at its start and reads as 0,
  // while "8.5e0x" is read up to the "x" and gives 8.5. The date and the "encoded" attribute are
  // kept as the text in the file, without being interpreted.
  const gdb::GeocacheData_t::Log_t& log = data.Logs()[0];
  EXPECT_EQ(log.date, L"2020-05-01T00:00:00");
  EXPECT_EQ(log.type, L"Found it");
  EXPECT_EQ(log.finders, (std::vector<gdb::GeocacheData_t::Person_t>{{L"9", L"Finder"}}));
  EXPECT_EQ(log.texts, (std::vector<gdb::GeocacheData_t::Text_t>{{L"TFTC", L"False"}}));
  // The position without "lon" is skipped; non-numeric text reads as 0 degrees.
  EXPECT_EQ(log.logWpts, (std::vector<geo::Position_t>{Deg(47.5, 8.25), Deg(0, 8.5)}));
  EXPECT_EQ(log.id, L"1001");
  EXPECT_EQ(data.Logs()[1].finders, (std::vector<gdb::GeocacheData_t::Person_t>{{L"", L"Anonymous"}}));
  // A travel bug is its name, id and reference, in that order. The second one has only a
  // reference, and the other two fields are empty strings.
  EXPECT_EQ(data.TravelBugs(), (std::vector<gdb::GeocacheData_t::TravelBug_t>{{L"Bug", L"55", L"TB55"},
                                                                               {L"", L"", L"TB56"}}));
  EXPECT_EQ(data.Id(), L"42");
  EXPECT_EQ(data.Available(), L"True");
  EXPECT_EQ(data.Archived(), L"False");
  EXPECT_TRUE(data.IsOpenCaching());
  EXPECT_EQ(data.Tags(), (std::vector<std::wstring>{L"Historic", L"Water"}));

  // Children in any order, "exported" and "lastUpdated" passed over, and a second "name"
  // ends the reading.
  const gdb::Waypoint_t lenient = Waypoint(mDatabase, L"GC43", 17);
  ASSERT_TRUE(lenient.GeocacheData().IsKnown());
  EXPECT_EQ(lenient.GeocacheData().Value().Difficulty(), 1.5f);
  EXPECT_EQ(lenient.GeocacheData().Value().Name(), L"Reordered");
  EXPECT_EQ(lenient.GeocacheData().Value().Type(), L"Multi-cache");
  // "Lost" stands behind the repeated name, so an empty container proves that reading stopped
  // there, while what was read before it is kept.
  EXPECT_EQ(lenient.GeocacheData().Value().Container(), L"");
  EXPECT_FALSE(lenient.GeocacheData().Value().IsOpenCaching());

  // A description written as markup is read as its text, and the rest of the cache with it.
  const gdb::Waypoint_t markup = Waypoint(mDatabase, L"GC44", 17);
  ASSERT_TRUE(markup.GeocacheData().IsKnown());
  EXPECT_EQ(markup.GeocacheData().Value().Name(), L"Markup");
  EXPECT_EQ(markup.GeocacheData().Value().LongDescriptions(),
            (std::vector<gdb::GeocacheData_t::Description_t>{{L"Walk north.", true}}));
  EXPECT_EQ(markup.GeocacheData().Value().EncodedHints(), L"tree");

  // Neither a "cache" from another namespace nor an OpenCaching element on its own makes a
  // geocache. Both waypoints are imported as type 0.
  EXPECT_FALSE(Waypoint(mDatabase, L"Elsewhere", 0).GeocacheData().IsKnown());
  EXPECT_FALSE(Waypoint(mDatabase, L"OnlyOC", 0).GeocacheData().IsKnown());
}

// One segment handling and what it should make of a track with segments of 4, 0 and 2 points. The
// marks are zero-based indexes over the whole track and are compared only when a single track is
// expected.
struct SegmentCase_t {
  int handling;
  std::vector<unsigned long long> pointsPerTrack;  // ascending
  std::vector<size_t> newSegmentAt;                // marked points of the single track
};

TEST_F(GpxImport, SegmentHandlingDecidesHowSegmentsBecomeTracks) {
  // Handling 0 joins the segments to 6 points and keeps no trace of the break. Handling 1 makes
  // one track for each segment that has points, here 4 and 2. Handling 2 joins them too but marks
  // index 4, the first point after the break. The empty segment in between adds no second mark.
  const std::vector<SegmentCase_t> cases = {
      {0, {6}, {}},
      {1, {2, 4}, {}},
      {2, {6}, {4}},  // the track keeps no mark on its first point
  };
  for (const SegmentCase_t& c : cases) {
    SCOPED_TRACE("SegmentHandling " + std::to_string(c.handling));
    SetSegmentHandling(c.handling);
    // Each case needs an empty database, since the tracks of the previous case would otherwise be
    // counted again.
    gdb::Database_t database(gdb::Name_t(L"Test"), 20);
    // An empty segment in the middle adds nothing and, read one track per segment, no track.
    Import(gpxtest::ImportDocument(gpxtest::TrackElement("Run", {4, 0, 2}) + gpxtest::TrackElement("Empty", {0, 0})),
           database);
    std::vector<unsigned long long> counts;
    std::vector<std::wstring> names;
    for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) {
      const gdb::Track_t& track = (*it).second;
      counts.push_back(gdb::Track_t::distance(track.begin(), track.end()));
      names.push_back((*it).first.Name().Str());
      EXPECT_EQ(track.Description(), L"line one\nline two");
      EXPECT_EQ(track.Links().Links(), (gdb::Links_t::List_t{L"http://example.org/t rack"}));
    }
    // The tracks come in the order of their keys, which need not follow their length, so the
    // counts are sorted to match the ascending list.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, c.pointsPerTrack);
    // Only the start of the name is compared, because two tracks split from "Run" cannot both have
    // that exact name. The check also shows that "Empty" left no track under any handling.
    for (const std::wstring& name : names) EXPECT_EQ(name.compare(0, 3, L"Run"), 0);
    if (c.pointsPerTrack.size() != 1) continue;
    const gdb::Track_t& track = (*database.trk_begin()).second;
    std::vector<size_t> marks;
    size_t index = 0;
    for (const gdb::Trackpoint_t& point : track) {
      if (point.NewSegment) marks.push_back(index);
      // Heart rate on every point shows that joining or splitting segments does not lose the
      // extensions of the points.
      ASSERT_TRUE(point.HeartRate.IsKnown());
      ++index;
    }
    EXPECT_EQ(marks, c.newSegmentAt);
  }
}

TEST_F(GpxImport, TrackExtensionsGiveColourStatisticsMovieAndOffset) {
  SetSegmentHandling(0);
  // The first table names a movie but has no time index, while the second is complete. The unnamed
  // track should end up without a movie, which shows that the reader does not move on to the
  // second table.
  const std::string emptyFirstTable =
      "<vidx1:VideoExtension><vidx1:TimeIndexTable MoviePath=\"/movies/none.mp4\"/>"
      "<vidx1:TimeIndexTable MoviePath=\"/movies/late.mp4\"><vidx1:TimeIndex MovieTime=\"1\" "
      "TrackSegmentIndex=\"0\"/></vidx1:TimeIndexTable></vidx1:VideoExtension>";
  Import(gpxtest::ImportDocument(gpxtest::TrackElement("Ride", {3}, gpxtest::TrackExtensions()) +
                                 gpxtest::TrackElement("", {2}, emptyFirstTable)),
         mDatabase);

  const gdb::trk_iterator ride = mDatabase.trk_find(gdb::TrackId_t(gdb::Name_t(L"Ride"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(ride, mDatabase.trk_end());
  const gdb::Track_t& track = (*ride).second;
  // The colour name "DarkBlue" in the sample corresponds to colour 5.
  EXPECT_EQ(track.Color(), gdb::Color_t(5));
  ASSERT_TRUE(track.DeviceStats().IsKnown());
  const gdb::DeviceTrackStats_t& stats = track.DeviceStats().Value();
  EXPECT_EQ(stats.Distance.Value(), 1234.5);
  EXPECT_EQ(stats.TimerTime.Value(), 600u);
  EXPECT_EQ(stats.MovingTime.Value(), 550u);
  EXPECT_EQ(stats.MaxSpeed.Value(), 4.25);
  EXPECT_EQ(stats.Ascent.Value(), 120.0);
  EXPECT_EQ(stats.Calories.Value(), 321u);
  EXPECT_EQ(stats.AvgHeartRate.Value(), 141.5);
  EXPECT_EQ(stats.AvgCadence.Value(), 85.0);
  // Statistics that the extension does not contain stay unknown and do not become 0.
  EXPECT_FALSE(stats.TotalElapsedTime.IsKnown());
  EXPECT_FALSE(stats.Descent.IsKnown());
  // Only the first movie table is taken. Its two entries are here, and /movies/other.mp4 appears
  // nowhere.
  EXPECT_EQ(track.MoviePath(), L"/movies/run.mp4");
  ASSERT_EQ(track.MovieTimeIndex().size(), 2u);
  EXPECT_EQ(track.MovieTimeIndex()[0].MovieTime, 0u);
  EXPECT_EQ(track.MovieTimeIndex()[0].TrackTime.Value(), 5u);
  EXPECT_EQ(track.MovieTimeIndex()[1].MovieTime, 10u);
  EXPECT_FALSE(track.MovieTimeIndex()[1].TrackTime.IsKnown());
  EXPECT_EQ(track.MovieTimeIndex()[1].TrackSegmentIndex, 1u);
  const auto offset = track.Extensions().GetExtension<gdb::TrackMovieOffset_t>(0);
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->StartOffsetSeconds(), -2.5);

  // Without a name the track takes the default track name; an empty first table leaves it
  // without movie.
  const gdb::trk_iterator unnamed =
      mDatabase.trk_find(gdb::TrackId_t(gdb::Name_t(L"Track"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(unnamed, mDatabase.trk_end());
  EXPECT_TRUE((*unnamed).second.MoviePath().empty());
  EXPECT_TRUE((*unnamed).second.MovieTimeIndex().empty());
  EXPECT_FALSE((*unnamed).second.DeviceStats().IsKnown());
  // Compared with a new track instead of a fixed number, so the check holds whatever the default
  // colour is.
  EXPECT_EQ((*unnamed).second.Color(), gdb::Track_t().Color());
}

TEST_F(GpxImport, SailRaceStartingLinesMoveOntoTheirTracks) {
  Import(gpxtest::SailRaceDocument(), mDatabase);
  // The race track loses its "SR_" prefix when it receives the line, so it has to be looked up as
  // "A". The line runs from the SL1_ to the SL2_ waypoint.
  const gdb::trk_iterator a = mDatabase.trk_find(gdb::TrackId_t(gdb::Name_t(L"A"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(a, mDatabase.trk_end());
  ASSERT_TRUE((*a).second.StartingLine().IsKnown());
  EXPECT_EQ((*a).second.StartingLine().Value().first, Deg(47.20, 8.70));
  EXPECT_EQ((*a).second.StartingLine().Value().second, Deg(47.21, 8.71));
  EXPECT_EQ(mDatabase.trk_find(gdb::TrackId_t(gdb::Name_t(L"SR_A"), gdb::TrackType_t::Type_t(0))),
            mDatabase.trk_end());
  // Race B has no end point: its start point goes, its track stays as it was.
  const gdb::trk_iterator b = mDatabase.trk_find(gdb::TrackId_t(gdb::Name_t(L"SR_B"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(b, mDatabase.trk_end());
  EXPECT_FALSE((*b).second.StartingLine().IsKnown());
  // The line waypoints are removed even for race B, which got no line. "Buoy" does not follow
  // their naming and stays.
  for (const wchar_t* gone : {L"SL1_A", L"SL2_A", L"SL1_B"}) {
    EXPECT_EQ(mDatabase.wpt_find(Key(gone)), mDatabase.wpt_end());
  }
  EXPECT_NE(mDatabase.wpt_find(Key(L"Buoy")), mDatabase.wpt_end());

  // Without the keyword nothing moves.
  gdb::Database_t plain(gdb::Name_t(L"Test"), 20);
  std::string document = gpxtest::SailRaceDocument();
  // 9 is the length of "sail_race". The metadata comes before the waypoints and tracks, so the
  // first match is the keyword. A keywords element remains, only with a different word in it.
  document.replace(document.find("sail_race"), 9, "sailing");
  Import(document, plain);
  EXPECT_NE(plain.wpt_find(Key(L"SL1_A")), plain.wpt_end());
  EXPECT_NE(plain.trk_find(gdb::TrackId_t(gdb::Name_t(L"SR_A"), gdb::TrackType_t::Type_t(0))), plain.trk_end());
}

// The database already holds a track named "SR_A", read-only (as a device's archive) or
// the user's own: the line goes onto the track the file brought, which becomes "A", and
// the track that was there stays as it was, under its name. Likewise for a track "A".
TEST_F(GpxImport, SailRaceLinesLeaveATrackAlreadyNamedLikeTheRaceAlone) {
  // The assertions that abort return from this lambda only, so the second call still runs when the
  // first one fails.
  const auto check = [this](bool readOnly) {
    SCOPED_TRACE(readOnly ? "read-only" : "user's own");
    gdb::Database_t database(gdb::Name_t(L"Test"), 20);
    // Five points against the three of the file's SR_A, and a description of its own, tell the two
    // tracks apart after the import.
    gdb::Track_t own;
    for (int i = 0; i < 5; ++i) {
      gdb::Trackpoint_t point;
      point.Position = Deg(46.0 + 0.001 * i, 7.0);
      own.push_back(point);
    }
    own.Description(L"kept");
    database.trk_insert(gdb::TrackId_t(gdb::Name_t(L"SR_A"), gdb::TrackType_t::Type_t(0)), own);
    // Set after the insert, so the track is already in the database when it becomes read-only. The
    // flag on its key should then be true, while the track that the import adds has it false.
    if (readOnly) database.SetReadOnly();
    Import(gpxtest::SailRaceDocument(), database);

    std::vector<std::wstring> names;
    for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it)
      names.push_back((*it).first.Name().Str());
    // Three names in key order: the held track, the file's race A under its new name, and race B.
    // No numbered copy of SR_A may be left over from the name clash during the import.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"SR_A", L"SR_B"}));
    const gdb::trk_iterator kept = database.trk_find(gdb::TrackId_t(gdb::Name_t(L"SR_A"), gdb::TrackType_t::Type_t(0)));
    ASSERT_NE(kept, database.trk_end());
    EXPECT_EQ((*kept).first.Flag(), readOnly);
    EXPECT_EQ((*kept).second.Description(), L"kept");
    EXPECT_EQ(gdb::Track_t::distance((*kept).second.begin(), (*kept).second.end()), 5u);
    EXPECT_FALSE((*kept).second.StartingLine().IsKnown());
    const gdb::trk_iterator a = database.trk_find(gdb::TrackId_t(gdb::Name_t(L"A"), gdb::TrackType_t::Type_t(0)));
    ASSERT_NE(a, database.trk_end());
    EXPECT_FALSE((*a).first.Flag());
    EXPECT_EQ(gdb::Track_t::distance((*a).second.begin(), (*a).second.end()), 3u);
    ASSERT_TRUE((*a).second.StartingLine().IsKnown());
    EXPECT_EQ((*a).second.StartingLine().Value().first, Deg(47.20, 8.70));
  };
  check(true);
  check(false);

  // A track already named like the race itself keeps its name; the race takes a numbered one.
  gdb::Database_t database(gdb::Name_t(L"Test"), 20);
  gdb::Track_t own;
  gdb::Trackpoint_t point;
  point.Position = Deg(46.0, 7.0);
  own.push_back(point);
  database.trk_insert(gdb::TrackId_t(gdb::Name_t(L"A"), gdb::TrackType_t::Type_t(0)), own);
  ASSERT_NO_THROW(Import(gpxtest::SailRaceDocument(), database));
  const gdb::trk_iterator kept = database.trk_find(gdb::TrackId_t(gdb::Name_t(L"A"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(kept, database.trk_end());
  EXPECT_FALSE((*kept).second.StartingLine().IsKnown());
  EXPECT_EQ(gdb::Track_t::distance((*kept).second.begin(), (*kept).second.end()), 1u);
  // "A" is taken, so the race gets the next free form of the name, "A 001". The one-point track
  // that was there before has neither gained points nor a line.
  const gdb::trk_iterator race = database.trk_find(gdb::TrackId_t(gdb::Name_t(L"A 001"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(race, database.trk_end());
  EXPECT_TRUE((*race).second.StartingLine().IsKnown());
  EXPECT_EQ(database.trk_find(gdb::TrackId_t(gdb::Name_t(L"SR_A"), gdb::TrackType_t::Type_t(0))), database.trk_end());
}

// Line waypoints the database held before the read are its own: they stay, and the race
// takes its line from the file's waypoints (or from an equal one they merged into).
TEST_F(GpxImport, SailRaceLinesLeaveTheDatabasesOwnLineWaypointsAlone) {
  gdb::Database_t database(gdb::Name_t(L"Test"), 20);
  // This position differs from that of the file's SL1_A, so the two share a name without being
  // equal and must not be merged. SL1_C belongs to no race in the file and shows that the cleanup
  // does not simply remove everything with that prefix.
  gdb::Waypoint_t elsewhere;
  elsewhere.Position(Deg(10.0, 10.0));
  database.wpt_insert(Key(L"SL1_A"), elsewhere);
  database.wpt_insert(Key(L"SL1_C"), elsewhere);
  // Equal to the file's own: the file's waypoint merges into it, and it stays.
  gdb::Waypoint_t same;
  same.Position(Deg(47.21, 8.71));
  database.wpt_insert(Key(L"SL2_A"), same);
  Import(gpxtest::SailRaceDocument(), database);

  std::vector<std::wstring> names;
  for (gdb::wpt_iterator it = database.wpt_begin(); it != database.wpt_end(); ++it)
    names.push_back((*it).first.Name().Str());
  // The list is complete, so it also shows that the file's own SL1_A and SL1_B are gone and that
  // no renamed copy of them remains.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Buoy", L"SL1_A", L"SL1_C", L"SL2_A"}));
  EXPECT_EQ(Waypoint(database, L"SL1_A").Position(), Deg(10.0, 10.0));
  const gdb::trk_iterator a = database.trk_find(gdb::TrackId_t(gdb::Name_t(L"A"), gdb::TrackType_t::Type_t(0)));
  ASSERT_NE(a, database.trk_end());
  ASSERT_TRUE((*a).second.StartingLine().IsKnown());
  // The start comes from the file's SL1_A and not from the database's waypoint of that name at 10,
  // 10. The end equals the waypoint that both had in common.
  EXPECT_EQ((*a).second.StartingLine().Value().first, Deg(47.20, 8.70));
  EXPECT_EQ((*a).second.StartingLine().Value().second, Deg(47.21, 8.71));
}

TEST_F(GpxImport, APhoneAppExportImportsWithEveryPoint) {
  SetSegmentHandling(0);
  // 150 points span two and a half minutes, so the minutes change and the heart rate and cadence
  // cycles repeat.
  Import(gpxtest::PhoneAppExport(150), mDatabase);
  ASSERT_NE(mDatabase.trk_begin(), mDatabase.trk_end());
  // One step from the first track reaches the end, so there is exactly one track.
  EXPECT_EQ(++mDatabase.trk_begin(), mDatabase.trk_end());
  EXPECT_EQ((*mDatabase.trk_begin()).first.Name().Str(), L"Morning Run");
  const gdb::Track_t& track = (*mDatabase.trk_begin()).second;
  ASSERT_EQ(gdb::Track_t::distance(track.begin(), track.end()), 150u);
  size_t i = 0;
  for (const gdb::Trackpoint_t& point : track) {
    ASSERT_TRUE(point.HeartRate.IsKnown()) << i;
    // This formula and the next repeat those in PhoneAppExport and have to change with them.
    EXPECT_EQ(point.HeartRate.Value(), 120 + i % 40);
    EXPECT_EQ(point.Cadence.Value(), 80 + i % 10);
    EXPECT_FALSE(point.Altitude.IsKnown());
    ASSERT_TRUE(point.Time.IsKnown());
    // Whole seconds are compared, and the fraction must not round up: point 3 is written as 03.750
    // and still belongs to second 3.
    EXPECT_EQ(point.Time.Value().Seconds(),
              glo::Time_t(2024, 5, 1, 6, static_cast<uint16_t>(i / 60), static_cast<uint16_t>(i % 60)).Seconds());
    ++i;
  }
}

// Values a time or a position cannot hold are dropped one by one instead of failing the
// whole file: an expiry or a via-point time before 1970, a log position beyond a pole.
TEST_F(GpxImport, UnrepresentableValuesAreDroppedAndTheRestIsRead) {
  const std::string document = gpxtest::ImportDocument(
      gpxtest::Wpt("lat=\"46.1\" lon=\"7.1\"",
                   "<name>Expired</name><extensions><wptx1:WaypointExtension><wptx1:Proximity>5</wptx1:Proximity>"
                   "<wptx1:Expiration>1969-07-20T20:17:00Z</wptx1:Expiration></wptx1:WaypointExtension>"
                   "</extensions>") +
      gpxtest::Wpt("lat=\"46.2\" lon=\"7.2\"",
                   "<name>Polar</name><extensions><groundspeak:cache><groundspeak:logs><groundspeak:log>"
                   "<groundspeak:log_wpt lat=\"95\" lon=\"8\"/><groundspeak:log_wpt lat=\"-45\" lon=\"8\"/>"
                   "</groundspeak:log></groundspeak:logs></groundspeak:cache></extensions>") +
      "<rte><name>Moon</name>" +
      gpxtest::Rtept("M1", "lat=\"46.3\" lon=\"7.3\"",
                     "<trp:ViaPoint><trp:DepartureTime>1969-07-21T02:56:00Z</trp:DepartureTime></trp:ViaPoint>") +
      "</rte>\n");
  // Stands in for the profile manager while the route is imported. The guard comes after the
  // manager it installs, so it is destroyed first, and both must exist before Import is called.
  gdbtest::FakeProfileManager_t profiles;
  const gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  Import(document, mDatabase);

  const gdb::Waypoint_t expired = Waypoint(mDatabase, L"Expired");
  // The proximity from the same extension shows that only the expiry was dropped and not the whole
  // block.
  EXPECT_EQ(expired.Proximity().Value(), 5.0);
  EXPECT_FALSE(expired.ExpirationTime().IsKnown());
  const gdb::Waypoint_t polar = Waypoint(mDatabase, L"Polar", 17);
  ASSERT_TRUE(polar.GeocacheData().IsKnown());
  ASSERT_EQ(polar.GeocacheData().Value().Logs().size(), 1u);
  // Latitude 95 lies beyond the pole and is left out, while the valid position after it in the
  // same log is still read.
  EXPECT_EQ(polar.GeocacheData().Value().Logs()[0].logWpts, (std::vector<geo::Position_t>{Deg(-45, 8)}));
  const gdb::rte_iterator moon = mDatabase.rte_find(gdb::RouteId_t(gdb::Name_t(L"Moon")));
  ASSERT_NE(moon, mDatabase.rte_end());
  EXPECT_FALSE((*moon).second.Segments().front().via.DepartureTime().IsKnown());
}

// Times after the last second the geodata records store (2038-01-19 03:14:07 UTC) are
// dropped where they enter the imported items, so that the imported database saves.
TEST_F(GpxImport, TimesBeyondTheStoredRangeAreDroppedAndTheDatabaseSaves) {
  // One late time is used for the waypoint, its expiry and both via-point times, so each place
  // where a time enters is covered. The track tests the limit itself: its first point has the last
  // second that can be stored, its second lies far beyond it.
  const std::string late = "2100-03-01T00:00:00Z";
  const std::string document = gpxtest::ImportDocument(
      gpxtest::Wpt("lat=\"46.1\" lon=\"7.1\"",
                   "<time>" + late + "</time><name>Late</name><extensions><wptx1:WaypointExtension>"
                   "<wptx1:Expiration>" + late + "</wptx1:Expiration></wptx1:WaypointExtension></extensions>") +
      "<rte><name>Later</name>" +
      gpxtest::Rtept("L1", "lat=\"46.3\" lon=\"7.3\"",
                     "<trp:ViaPoint><trp:DepartureTime>" + late + "</trp:DepartureTime><trp:ArrivalTime>" + late +
                         "</trp:ArrivalTime></trp:ViaPoint>") +
      "</rte>\n<trk><name>Log</name><trkseg>"
      "<trkpt lat=\"47.5\" lon=\"8.5\"><time>2038-01-19T03:14:07Z</time></trkpt>"
      "<trkpt lat=\"47.6\" lon=\"8.5\"><time>5546-06-01T10:00:28Z</time></trkpt>"
      "</trkseg></trk>\n");
  gdbtest::FakeProfileManager_t profiles;
  const gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  SetSegmentHandling(0);
  const glo::Time_t before;
  Import(document, mDatabase);

  const gdb::Waypoint_t waypoint = Waypoint(mDatabase, L"Late");
  // Without a time it can keep, the waypoint is stamped as one made now.
  ASSERT_TRUE(waypoint.CreationTime().IsKnown());
  EXPECT_LE(before.Seconds(), waypoint.CreationTime().Value().Seconds());
  // The upper bound is the time at this check, which is later than the import.
  EXPECT_LE(waypoint.CreationTime().Value().Seconds(), glo::Time_t().Seconds());
  EXPECT_FALSE(waypoint.ExpirationTime().IsKnown());
  const gdb::rte_iterator route = mDatabase.rte_find(gdb::RouteId_t(gdb::Name_t(L"Later")));
  ASSERT_NE(route, mDatabase.rte_end());
  EXPECT_FALSE((*route).second.Segments().front().via.DepartureTime().IsKnown());
  EXPECT_FALSE((*route).second.Segments().front().via.ArrivalTime().IsKnown());
  ASSERT_NE(mDatabase.trk_begin(), mDatabase.trk_end());
  const gdb::Track_t& track = (*mDatabase.trk_begin()).second;
  ASSERT_EQ(gdb::Track_t::distance(track.begin(), track.end()), 2u);
  // 2147483647 is 2^31 - 1, the largest signed 32-bit value. The limit itself is kept. The later
  // point loses only its time, so the track still has both points.
  EXPECT_EQ(track.begin()->Time.Value().Seconds(), 2147483647L);
  EXPECT_FALSE((++track.begin())->Time.IsKnown());
  // The dump has to come last, as it shows that none of the items imported above still holds a
  // time that would make writing fail.
  EXPECT_NO_THROW(gdbtest::Dump(mDatabase));
}

TEST_F(GpxImport, ACancelledReadStoresNothingMore) {
  const std::string path = mFolder.File("cancel.gpx");
  gpxtest::WriteFile(path, gpxtest::WaypointsDocument());
  thr::CancelRequestedFunctor_t cancel;
  // Set before the read starts, so the result does not depend on timing: not even the first
  // waypoint may reach the database.
  cancel.Set();
  gpxex::ReadDatabaseFromDocument(base::string::FromUtf8(path), cancel, mDatabase);
  EXPECT_EQ(mDatabase.wpt_begin(), mDatabase.wpt_end());
}

// A route point fixed to leave 30 s after 1970 (a unit without a set clock) after an hour's
// stop: the file imports, the route with it.
TEST_F(GpxImport, ARouteTimedJustAfter1970Imports) {
  // The departure is 30 s after 1970 and the stop lasts 3600 s. An arrival worked back from them
  // would be at 30 - 3600 = -3570 s, before 1970, and that must not make the import throw.
  const std::string document = gpxtest::ImportDocument(
      "<rte><name>Early</name>" + gpxtest::Rtept("E1", "lat=\"46.3\" lon=\"7.3\"") +
      gpxtest::Rtept("E2", "lat=\"46.4\" lon=\"7.4\"",
                     "<trp:ViaPoint><trp:DepartureTime>1970-01-01T00:00:30Z</trp:DepartureTime>"
                     "<trp:StopDuration>PT1H</trp:StopDuration></trp:ViaPoint>") +
      "</rte>\n");
  gdbtest::FakeProfileManager_t profiles;
  const gdbtest::FakeProfileManager_t::Installed_t installed(profiles);
  ASSERT_NO_THROW(Import(document, mDatabase));
  const gdb::rte_iterator route = mDatabase.rte_find(gdb::RouteId_t(gdb::Name_t(L"Early")));
  ASSERT_NE(route, mDatabase.rte_end());
  // Via counts from 0, so 1 is E2, the point with the fixed departure. The departure keeps its 30
  // s unchanged.
  EXPECT_EQ((*route).second.Via(1)->via.DepartureTime().Value().Seconds(), 30);
}

}  // namespace gpxex_importtests

