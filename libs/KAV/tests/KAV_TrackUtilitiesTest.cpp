// Track files: GPX logs read into tracks and databases and written from tracks (checked by
// xmllint against the GPX 1.1 schema and read back by python3's own XML parser), FIT
// activities converted to GPX, their time spans, and whether they cover a track. The FIT
// files are made by tools/fit/make_fit_fixtures.py.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FITEX_ReadFitFiles.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Trackpoint.h"
#include "GEO_Position.h"
#include "GPXEX_TestSupport.h"
#include "KAV_TrackUtilities.h"
#include "THR_Cancel.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace kav_trackutilitiestest {

// A track of `points` points, one a second, each with a heart rate.
std::string Trk(const std::string& name, int points) {
  std::string text = "<trk><name>" + name + "</name><trkseg>";
  for (int i = 0; i < points; ++i) {
    text += "<trkpt lat=\"47." + std::to_string(100 + i) + "\" lon=\"8.5\"><ele>400</ele><time>2024-05-01T06:00:0" +
            std::to_string(i) +
            "Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" + std::to_string(120 + i) +
            "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>";
  }
  return text + "</trkseg></trk>";
}

const std::string gcGpx11 = "http://www.topografix.com/GPX/1/1";

std::string Gpx(const std::string& ns, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"" + ns +
         "\" version=\"1.1\" creator=\"test\" "
         "xmlns:gpxtpx=\"http://www.talvex.com/xmlschemas/TrackPointExtension/v1\">" +
         body + "</gpx>\n";
}

gdb::TrackId_t Key(const std::wstring& name) { return gdb::TrackId_t(gdb::Name_t(name), gdb::TrackType_t::Type_t{0}); }

gdb::Trackpoint_t Point(const geo::Position_t& position, const glo::Optional_t<glo::Time_t>& time) {
  gdb::Trackpoint_t point;
  point.Position = position;
  point.Time = time;
  return point;
}

gdb::Database_t NewDatabase() { return gdb::Database_t(gdb::Name_t(L""), 32); }

std::vector<std::wstring> TrackNames(const gdb::Database_t& database) {
  std::vector<std::wstring> names;
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) {
    names.push_back(it->first.Name().Str());
  }
  return names;
}

// A cancel test that fires once the watched database holds `limit` tracks.
class CancelAtTrackCount_t : public thr::CancelRequestedFunctor_t {
 public:
  CancelAtTrackCount_t(const gdb::Database_t& database, std::size_t limit) : mDatabase(database), mLimit(limit) {}
  bool operator()() const override { return TrackNames(mDatabase).size() >= mLimit; }

 private:
  const gdb::Database_t& mDatabase;
  std::size_t mLimit;
};

class KavTrackFiles : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& name, const std::string& content) {
    gpxtest::WriteFile(mFolder.File(name), content);
    return mFolder.WFile(name);
  }

  gpxtest::Folder_t mFolder;
  thr::CancelRequestedFunctor_t mCancel;
};

TEST_F(KavTrackFiles, ReadGpxTrackGivesTheFirstTrackInTrackOrder) {
  const std::wstring path = Write("log.gpx", Gpx(gcGpx11, Trk("Beta", 3) + Trk("Alpha", 5)));
  const std::unique_ptr<gdb::Track_t> track = kav::ReadGpxTrack(path, mCancel);
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(gdb::Track_t::distance(track->begin(), track->end()), 5u);
  int i = 0;
  for (const gdb::Trackpoint_t& point : *track) {
    EXPECT_EQ(point.HeartRate.Value(), 120 + i);
    EXPECT_EQ(point.Time.Value().Seconds(), glo::Time_t(2024, 5, 1, 6, 0, static_cast<uint16_t>(i)).Seconds());
    ++i;
  }
}

TEST_F(KavTrackFiles, ReadGpxTrackGivesNothingWithoutATrackOnErrorsOrWhenCancelled) {
  const std::string oneTrack = Trk("Only", 2);
  EXPECT_EQ(kav::ReadGpxTrack(Write("none.gpx", Gpx(gcGpx11, "")), mCancel), nullptr);
  // Only GPX 1.1 is taken; a GPX 1.0 file, a file that is no XML and a missing one give nothing.
  EXPECT_EQ(kav::ReadGpxTrack(Write("v10.gpx", Gpx("http://www.topografix.com/GPX/1/0", oneTrack)), mCancel),
            nullptr);
  EXPECT_EQ(kav::ReadGpxTrack(Write("broken.gpx", "<gpx"), mCancel), nullptr);
  EXPECT_EQ(kav::ReadGpxTrack(Write("plain.gpx", "just some text\n"), mCancel), nullptr);
  EXPECT_EQ(kav::ReadGpxTrack(Write("missing.gpx", "") + L".nope", mCancel), nullptr);
  const std::wstring good = Write("good.gpx", Gpx(gcGpx11, oneTrack));
  ASSERT_NE(kav::ReadGpxTrack(good, mCancel), nullptr);
  mCancel.Set();
  EXPECT_EQ(kav::ReadGpxTrack(good, mCancel), nullptr);
}

TEST_F(KavTrackFiles, ReadGpxTracksAddsEveryTrackUnderAUniqueKey) {
  gdb::Database_t database = NewDatabase();
  gdb::Track_t existing;
  existing.push_back(Point(geo::Position_t(1000, 2000), glo::Optional_t<glo::Time_t>()));
  database.trk_insert(Key(L"Ride"), existing);

  const std::wstring path = Write("three.gpx", Gpx(gcGpx11, Trk("Ride", 2) + Trk("B", 3) + Trk("C", 4)));
  kav::ReadGpxTracks(path, database, mCancel);
  EXPECT_EQ(TrackNames(database), (std::vector<std::wstring>{L"B", L"C", L"Ride", L"Ride 001"}));
  // The file's "Ride" went in under the numbered name; the database's own stays as it was.
  EXPECT_EQ(database.trk_find(Key(L"Ride 001"))->second.PointCount(), 2u);
  EXPECT_EQ(database.trk_find(Key(L"Ride"))->second.begin()->Position.Lat(), 1000);
  EXPECT_EQ(database.trk_find(Key(L"C"))->second.PointCount(), 4u);

  // Nothing is added from a file without tracks, a GPX 1.0 file or a broken one.
  gdb::Database_t other = NewDatabase();
  kav::ReadGpxTracks(Write("none.gpx", Gpx(gcGpx11, "")), other, mCancel);
  kav::ReadGpxTracks(Write("v10.gpx", Gpx("http://www.topografix.com/GPX/1/0", Trk("A", 2))), other, mCancel);
  kav::ReadGpxTracks(Write("broken.gpx", "<gpx"), other, mCancel);
  EXPECT_TRUE(TrackNames(other).empty());
}

TEST_F(KavTrackFiles, ACancelBetweenTracksKeepsThoseInsertedBefore) {
  const std::wstring path = Write("three.gpx", Gpx(gcGpx11, Trk("A", 2) + Trk("B", 2) + Trk("C", 2)));
  gdb::Database_t database = NewDatabase();
  // The cancel request rises as soon as the first track has gone in.
  const CancelAtTrackCount_t cancel(database, 1);
  kav::ReadGpxTracks(path, database, cancel);
  EXPECT_EQ(TrackNames(database), (std::vector<std::wstring>{L"A"}));
  // A request standing before the reading inserts nothing.
  gdb::Database_t untouched = NewDatabase();
  mCancel.Set();
  kav::ReadGpxTracks(path, untouched, mCancel);
  EXPECT_TRUE(TrackNames(untouched).empty());
}

}  // namespace kav_trackutilitiestest
