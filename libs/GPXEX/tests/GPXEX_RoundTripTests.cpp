// A geodata database written as GPX 1.1 and read back into a new database: tracks under
// every segment handling with their statistics, movie index and movie offset, a sail race
// (starting lines out and back), and a waypoint with every detail.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GDB_DeviceTrackStats.h"
#include "GDB_Links.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GDB_Waypoint.h"
#include "GPXEX_ExportSupport.h"
#include "GPXEX_TestSupport.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gpxex_roundtriptests {

using gpxexport::At;

gdb::TrackId_t TrackKey(const std::wstring& name) { return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t(0)); }

class GpxRoundTrip : public gpxexport::ExportTest {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  // Writes the database and reads the file into `mBack`.
  void WriteAndRead(gpxex::WriteExtensionMode_t mode = gpxex::eWriteBothExtensions) {
    const std::string path = mFolder.File("roundtrip.gpx");
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::WriteDocument(base::string::FromUtf8(path), mDatabase, cancel, mode, false, false);
    mBack = std::make_unique<gdb::Database_t>(gdb::Name_t(L"Back"), 32);
    gpxex::ReadDatabaseFromDocument(base::string::FromUtf8(path), cancel, *mBack);
    mBack->transaction_complete();
  }

  // A track of four points whose segment marks are off, on, off, on, with sensor values,
  // colour, description, device statistics, a movie index and a movie offset.
  static gdb::Track_t RideTrack() {
    gdb::Track_t track;
    for (int i = 0; i < 4; ++i) {
      gdb::Trackpoint_t point = gpxexport::Point(47.0 + 0.001 * i, 8.0 + 0.002 * i, i % 2 == 1);
      point.Altitude = 500.25 + i;
      point.Time = glo::Time_t(2021, 3, 4, 6, 0, static_cast<uint16_t>(10 * i));
      point.HeartRate = static_cast<unsigned char>(120 + i);
      point.Cadence = static_cast<unsigned char>(80 + i);
      track.push_back(point);
    }
    track.Color(gdb::Color_t(13));
    track.Description(L"Morning ride");
    gdb::DeviceTrackStats_t stats;
    stats.Distance = 1234.5;
    stats.TimerTime = 30u;
    stats.MovingTime = 28u;
    stats.MaxSpeed = 9.75;
    stats.Ascent = 3.0;
    stats.Calories = 75u;
    stats.AvgHeartRate = 121.5;
    track.DeviceStats(stats);
    track.MoviePath(L"/videos/ride.mp4");
    track.AddMovieTimeIndex(0, 5u, 0);
    track.AddMovieTimeIndex(1000, {}, 1);
    track.Extensions().AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(-2.5), 0);
    return track;
  }

  std::vector<const gdb::Track_t*> BackTracks() const {
    std::vector<const gdb::Track_t*> tracks;
    for (gdb::trk_iterator it = mBack->trk_begin(); it != mBack->trk_end(); ++it) tracks.push_back(&it->second);
    return tracks;
  }

  gpxtest::Folder_t mFolder;
  std::unique_ptr<gdb::Database_t> mBack;
};

TEST_F(GpxRoundTrip, TracksKeepPointsSegmentsAndExtensionsUnderEverySegmentHandling) {
  const gdb::Track_t ride = RideTrack();
  mDatabase.trk_insert(TrackKey(L"Ride"), ride);
  for (const int handling : {0, 1, 2}) {
    SCOPED_TRACE("SegmentHandling " + std::to_string(handling));
    const gpxexport::SegmentHandling_t setting(handling);
    WriteAndRead();
    // Segments are written only under 2, so every handling reads one track back.
    const std::vector<const gdb::Track_t*> tracks = BackTracks();
    ASSERT_EQ(tracks.size(), 1u);
    const gdb::Track_t& back = *tracks[0];
    EXPECT_EQ(mBack->trk_begin()->first.Name().Str(), L"Ride");

    std::vector<bool> marks;
    std::size_t index = 0;
    for (gdb::Track_t::const_iterator it = back.begin(), original = ride.begin(); it != back.end() && original != ride.end();
         ++it, ++original, ++index) {
      EXPECT_TRUE(it->Position.Equals(original->Position)) << index;
      EXPECT_EQ(it->Altitude.Value(), original->Altitude.Value()) << index;
      EXPECT_EQ(it->Time.Value().Seconds(), original->Time.Value().Seconds()) << index;
      EXPECT_EQ(it->HeartRate.Value(), original->HeartRate.Value()) << index;
      EXPECT_EQ(it->Cadence.Value(), original->Cadence.Value()) << index;
      if (index > 0) marks.push_back(it->NewSegment);  // the first point starts a segment anyway
    }
    EXPECT_EQ(index, 4u);
    // Under 2 the segment starts come back where they were; otherwise they are lost.
    if (handling == 2) EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
    else EXPECT_EQ(marks, (std::vector<bool>{false, false, false}));

    EXPECT_EQ(back.Color(), gdb::Color_t(13));
    EXPECT_EQ(back.Description(), L"Morning ride");
    ASSERT_TRUE(back.DeviceStats().IsKnown());
    const gdb::DeviceTrackStats_t& stats = back.DeviceStats().Value();
    EXPECT_EQ(stats.Distance.Value(), 1234.5);
    EXPECT_EQ(stats.TimerTime.Value(), 30u);
    EXPECT_EQ(stats.MovingTime.Value(), 28u);
    EXPECT_EQ(stats.MaxSpeed.Value(), 9.75);
    EXPECT_EQ(stats.Ascent.Value(), 3.0);
    EXPECT_EQ(stats.Calories.Value(), 75u);
    EXPECT_EQ(stats.AvgHeartRate.Value(), 121.5);
    EXPECT_FALSE(stats.TotalElapsedTime.IsKnown());
    EXPECT_FALSE(stats.Descent.IsKnown());

    EXPECT_EQ(back.MoviePath(), L"/videos/ride.mp4");
    ASSERT_EQ(back.MovieTimeIndex().size(), 2u);
    EXPECT_EQ(back.MovieTimeIndex()[0].TrackTime.Value(), 5u);
    EXPECT_FALSE(back.MovieTimeIndex()[1].TrackTime.IsKnown());
    EXPECT_EQ(back.MovieTimeIndex()[1].MovieTime, 1000u);
    EXPECT_EQ(back.MovieTimeIndex()[1].TrackSegmentIndex, 1u);
    ASSERT_TRUE(back.Extensions().ContainsExtension<gdb::TrackMovieOffset_t>(0));
    EXPECT_EQ(back.Extensions().GetExtension<gdb::TrackMovieOffset_t>(0)->StartOffsetSeconds(), -2.5);
  }
}

TEST_F(GpxRoundTrip, SailRaceStartingLinesGoOutAsWaypointsAndComeBackAsLines) {
  gdb::Track_t race = RideTrack();
  race.StartingLine({At(46.999, 7.999), At(46.999, 8.001)});
  mDatabase.trk_insert(TrackKey(L"Regatta"), race);
  // A name that fills more than the waypoint name length (32) with the line's prefix: the
  // line's waypoints carry it whole, else they would not find their track again.
  const std::wstring longName = L"Regatta on the lake, second day";
  ASSERT_GT(longName.size() + 4, mDatabase.WaypointNameLength());
  mDatabase.trk_insert(TrackKey(longName), race);
  mDatabase.trk_insert(TrackKey(L"Harbour"), RideTrack());
  gdb::Waypoint_t buoy(At(47.01, 8.02));
  buoy.Symbol(gdb::gcWaypointSymbol);
  mDatabase.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Buoy")), buoy);
  WriteAndRead();

  // Back in the database: the tracks under their own names, the line on the race only, and
  // no waypoints but the buoy.
  std::vector<std::wstring> waypoints;
  for (gdb::wpt_iterator it = mBack->wpt_begin(); it != mBack->wpt_end(); ++it) waypoints.push_back(it->first.Name().Str());
  EXPECT_EQ(waypoints, std::vector<std::wstring>{L"Buoy"});
  for (const std::wstring& name : {std::wstring(L"Regatta"), longName}) {
    SCOPED_TRACE(base::string::ToUtf8(name));
    const gdb::trk_iterator back = mBack->trk_find(TrackKey(name));
    ASSERT_NE(back, mBack->trk_end());
    ASSERT_TRUE(back->second.StartingLine().IsKnown());
    EXPECT_TRUE(back->second.StartingLine().Value().first.Equals(At(46.999, 7.999)));
    EXPECT_TRUE(back->second.StartingLine().Value().second.Equals(At(46.999, 8.001)));
    EXPECT_EQ(mBack->trk_find(TrackKey(L"SR_" + name)), mBack->trk_end());
  }
  const gdb::trk_iterator harbour = mBack->trk_find(TrackKey(L"Harbour"));
  ASSERT_NE(harbour, mBack->trk_end());
  EXPECT_FALSE(harbour->second.StartingLine().IsKnown());
}

TEST_F(GpxRoundTrip, WaypointDetailsComeBackInEveryMode) {
  gdb::Waypoint_t w(At(47.25, 8.5));
  w.Elevation(512.5);
  w.CreationTime(glo::Time_t(2021, 3, 4, 5, 6, 7));
  w.Description(L"Bench by the lake");
  w.Symbol(gdb::Symbol_t(18));
  w.Proximity(25.0);
  w.Temperature(12.5);
  w.Depth(3.0);
  w.DisplayMode(gdb::gcSymbolAndDescription);
  w.UserCategories({L"Rest", L"Lake"});
  w.StreetAddress(L"Seestrasse 1");
  w.City(L"Bern");
  w.PostalCode(L"3000");
  w.ContactInfos({gdb::ContactInfo_t(L"+41 31 000", std::wstring(L"Office"))});
  mDatabase.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Bench")), w);
  for (const gpxex::WriteExtensionMode_t mode :
       {gpxex::eWriteBothExtensions, gpxex::eWriteV3ExtensionsOnly, gpxex::eWriteV1ExtensionsOnly}) {
    SCOPED_TRACE(mode);
    WriteAndRead(mode);
    const gdb::wpt_iterator back = mBack->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"Bench")));
    ASSERT_NE(back, mBack->wpt_end());
    const gdb::Waypoint_t& b = back->second;
    EXPECT_TRUE(b.Position().Equals(w.Position()));
    EXPECT_EQ(b.Elevation().Value(), 512.5);
    EXPECT_EQ(b.CreationTime().Value().Seconds(), w.CreationTime().Value().Seconds());
    EXPECT_EQ(b.Description(), w.Description());
    EXPECT_EQ(b.Symbol(), w.Symbol());
    EXPECT_EQ(b.Proximity().Value(), 25.0);
    EXPECT_EQ(b.Temperature().Value(), 12.5);
    EXPECT_EQ(b.Depth().Value(), 3.0);
    EXPECT_EQ(b.DisplayMode(), gdb::gcSymbolAndDescription);
    EXPECT_EQ(b.UserCategories(), w.UserCategories());
    EXPECT_EQ(b.StreetAddress(), L"Seestrasse 1");
    EXPECT_EQ(b.City(), L"Bern");
    EXPECT_EQ(b.PostalCode(), L"3000");
    ASSERT_EQ(b.ContactInfos().size(), 1u);
    EXPECT_EQ(b.ContactInfos()[0].Number(), L"+41 31 000");
    EXPECT_EQ(b.ContactInfos()[0].Category().Value(), L"Office");
  }
}

// File names in the links of photo, video and plain waypoints come back as they were,
// whatever they hold: an escape-like "%20", a lone "%", a space, one or two "#", non-ASCII
// letters.
TEST_F(GpxRoundTrip, LinkedFileNamesComeBackAsTheyWere) {
  const std::wstring names[] = {L"/photos/50%20off.jpg", L"/photos/100%.jpg", L"/photos/My Photo.jpg",
                                L"/photos/Take#2.jpg", L"/photos/Take #2 %41.jpg", L"/photos/Gr\u00fc\u00dfe%C3%BC.jpg",
                                L"photos/a#b#c.jpg", L"photos/a#b c#d%.jpg"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    gdb::Waypoint_t photo(At(47.0 + 0.01 * static_cast<double>(i), 8.0));
    photo.PhotoPath(names[i]);
    mDatabase.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"P" + std::to_wstring(i)), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(14))), photo);
    gdb::Waypoint_t video(At(47.0 + 0.01 * static_cast<double>(i), 8.1));
    video.VideoPath(names[i]);
    mDatabase.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"V" + std::to_wstring(i)), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(16))), video);
  }
  gdb::Waypoint_t plain(At(47.5, 8.5));
  const gdb::Links_t::List_t links(std::begin(names), std::end(names));
  plain.Links(gdb::Links_t(links));
  mDatabase.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Plain")), plain);
  WriteAndRead();

  for (std::size_t i = 0; i < std::size(names); ++i) {
    SCOPED_TRACE(base::string::ToUtf8(names[i]));
    const gdb::wpt_iterator photo = mBack->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"P" + std::to_wstring(i))));
    ASSERT_NE(photo, mBack->wpt_end());
    EXPECT_EQ(photo->second.PhotoPath(), names[i]);
    const gdb::wpt_iterator video = mBack->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"V" + std::to_wstring(i))));
    ASSERT_NE(video, mBack->wpt_end());
    EXPECT_EQ(video->second.VideoPath(), names[i]);
  }
  const gdb::wpt_iterator back = mBack->wpt_find(gdb::WaypointId_t(gdb::Name_t(L"Plain")));
  ASSERT_NE(back, mBack->wpt_end());
  EXPECT_EQ(back->second.Links().Links(), links);
}

// Names and descriptions as the editor writes a track beside a movie (both style sheets)
// and reads a log: XML reads a line break CR LF or a lone CR as LF unless it was written as
// a character reference, so these, markup characters and a character beyond the 16-bit
// range must all come back as they were.
TEST_F(GpxRoundTrip, NamesAndDescriptionsComeBackCharacterForCharacter) {
  const std::wstring texts[] = {L"Start\r\nFinish", L"Start\rFinish", L"a <b> & \"c\" 'd' ]]>", L"Z\u00fcrich \U0001F6B4"};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    gdb::Waypoint_t waypoint(At(47.0 + 0.01 * static_cast<double>(i), 8.0));
    waypoint.Description(texts[i]);
    mDatabase.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"W" + std::to_wstring(i) + L" " + texts[i])), waypoint);
    gdb::Track_t track;
    track.push_back(gpxexport::Point(47.0, 8.0 + 0.01 * static_cast<double>(i)));
    track.Description(texts[i]);
    mDatabase.trk_insert(TrackKey(L"T" + std::to_wstring(i) + L" " + texts[i]), track);
  }
  const std::string path = mFolder.File("texts.gpx");
  const thr::CancelRequestedFunctor_t cancel;
  gpxex::WriteDocument(base::string::FromUtf8(path), mDatabase, cancel, gpxex::eWriteBothExtensions, true, true);
  gdb::Database_t back(gdb::Name_t(L"Back"), 32);
  gpxex::ReadDatabaseFromDocument11(base::string::FromUtf8(path), cancel, back);

  std::vector<std::pair<std::wstring, std::wstring>> written;
  std::vector<std::pair<std::wstring, std::wstring>> read;
  for (gdb::wpt_iterator it = mDatabase.wpt_begin(); it != mDatabase.wpt_end(); ++it)
    written.emplace_back(it->first.Name().Str(), it->second.Description());
  for (gdb::trk_iterator it = mDatabase.trk_begin(); it != mDatabase.trk_end(); ++it)
    written.emplace_back(it->first.Name().Str(), it->second.Description());
  for (gdb::wpt_iterator it = back.wpt_begin(); it != back.wpt_end(); ++it)
    read.emplace_back(it->first.Name().Str(), it->second.Description());
  for (gdb::trk_iterator it = back.trk_begin(); it != back.trk_end(); ++it)
    read.emplace_back(it->first.Name().Str(), it->second.Description());
  ASSERT_EQ(written.size(), 2 * std::size(texts));
  EXPECT_EQ(read, written);
}

}  // namespace gpxex_roundtriptests
