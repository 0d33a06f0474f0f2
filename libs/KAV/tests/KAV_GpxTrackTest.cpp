// The GPS log of a movie read from a GPX file: the first track of the file, or nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "BASE_Utf.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "KAV_GpxTrack.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"

namespace kav_gpxtracktest {

// A track of `points` points, one a second, each with a heart rate.
std::string Trk(const std::string& name, int points) {
  std::string text = "<trk><name>" + name + "</name><trkseg>";
  for (int i = 0; i < points; ++i) {
    // The seconds are a fixed 0 plus the index, so the times are well formed for at most ten
    // points.
    text += "<trkpt lat=\"47." + std::to_string(100 + i) + "\" lon=\"8.5\"><ele>400</ele><time>2024-05-01T06:00:0" +
            std::to_string(i) +
            "Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" + std::to_string(120 + i) +
            "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>";
  }
  return text + "</trkseg></trk>";
}

// Wraps the body in a GPX root. Only the namespace varies, the version attribute stays 1.1, and
// the gpxtpx prefix used by Trk is bound here.
std::string Gpx(const std::string& ns, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"" + ns +
         "\" version=\"1.1\" creator=\"test\" "
         "xmlns:gpxtpx=\"http://www.talvex.com/xmlschemas/TrackPointExtension/v1\">" +
         body + "</gpx>\n";
}

class KavGpxTrack : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of its statement, so the content is on disk
  // before the path is returned.
  std::wstring Write(const std::string& name, const std::string& content) {
    const std::string path = (mFolder.Path() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return base::string::FromUtf8(path);
  }

  tlx::test::TempFolder_t mFolder{"kavgpx."};
  // Each test gets a fresh fixture, so a cancel set in one does not reach the next.
  thr::CancelRequestedFunctor_t mCancel;
};

TEST_F(KavGpxTrack, TheFirstTrackOfTheFileInTrackOrder) {
  const std::wstring path =
      Write("log.gpx", Gpx("http://www.topografix.com/GPX/1/1", Trk("Beta", 3) + Trk("Alpha", 5)));
  const std::unique_ptr<gdb::Track_t> track = kav::ReadGpxTrack(path, mCancel);
  ASSERT_NE(track, nullptr);
  // The different lengths show which track came back: five points means Alpha, although Beta with
  // its three stands first in the file.
  ASSERT_EQ(gdb::Track_t::distance(track->begin(), track->end()), 5u);
  int i = 0;
  for (const gdb::Trackpoint_t& point : *track) {
    EXPECT_EQ(point.HeartRate.Value(), 120 + i);
    EXPECT_EQ(point.Time.Value().Seconds(), glo::Time_t(2024, 5, 1, 6, 0, static_cast<uint16_t>(i)).Seconds());
    ++i;
  }
}

TEST_F(KavGpxTrack, NothingWithoutATrackOnErrorsOrWhenCancelled) {
  const std::string oneTrack = Trk("Only", 2);
  // A well-formed file without tracks gives a null pointer, not an empty track.
  EXPECT_EQ(kav::ReadGpxTrack(Write("none.gpx", Gpx("http://www.topografix.com/GPX/1/1", "")), mCancel), nullptr);
  // Only GPX 1.1 is taken; a GPX 1.0 file, a broken file and a missing one give nothing.
  EXPECT_EQ(kav::ReadGpxTrack(Write("v10.gpx", Gpx("http://www.topografix.com/GPX/1/0", oneTrack)), mCancel),
            nullptr);
  EXPECT_EQ(kav::ReadGpxTrack(Write("broken.gpx", "<gpx"), mCancel), nullptr);
  // Write does create missing.gpx, but the suffix added to the returned path names a file that
  // does not exist.
  EXPECT_EQ(kav::ReadGpxTrack(Write("missing.gpx", "") + L".nope", mCancel), nullptr);
  const std::wstring good = Write("good.gpx", Gpx("http://www.topografix.com/GPX/1/1", oneTrack));
  // The same file must first be read with success, so that the null after Set can only come from
  // the cancel request.
  ASSERT_NE(kav::ReadGpxTrack(good, mCancel), nullptr);
  mCancel.Set();
  EXPECT_EQ(kav::ReadGpxTrack(good, mCancel), nullptr);
}

}  // namespace kav_gpxtracktest
