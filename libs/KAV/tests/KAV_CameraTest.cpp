// Camera metadata read from movie files, and the offset between a movie and its track.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "KAV_CameraFiles.h"
#include "GDB_TrackMovieOffset.h"
#include "KAV_TrackOffset.h"
#include "KAV_VideoInfo.h"
#include "TLX_NamedPipe.h"
#include "TLX_TestFolder.h"

namespace {

using kav_camera_files::Atom;
using kav_camera_files::CameraFile;

TEST(KavVideoInfo, CameraAtomFieldsAndMalformedTexts) {
  struct Case {
    std::string text;
    bool known;
    double rate;
    bool hasSequence;
  };
  const Case cases[] = {
      {"Cam_1080p30_1920_1080_59.94", true, 59.94, false},
      {" Cam_720p_1280_720_120_DEV_CLIP_7 trailing words", true, 120, true},
      {"Cam_a_1_2_3_d_c_9_extra", true, 3, true},  // more fields than expected: still read
      {"Cam_1080p_1920_1080", false, 0, false},     // too few fields
      {"Cam_1080p_wide_1080_30", false, 0, false},  // a number that does not parse
      {"Cam_1080p_1920_1080_30_D_C_-1", false, 0, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = CameraFile(c.text);
    const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfoFromBytes(file.data(), file.size());
    ASSERT_EQ(info.IsKnown(), c.known) << c.text;
    if (!c.known) continue;
    EXPECT_EQ(info.Value().mRecordedFrameRate, c.rate) << c.text;
    EXPECT_EQ(info.Value().mClipSequenceNum.IsKnown(), c.hasSequence) << c.text;
  }
  const std::vector<uint8_t> file = CameraFile("KavoOne_4K_3840_2160_25_D7_C9_12 notes");
  tlx::test::TempFolder_t folder("kav_camera_");
  const std::wstring path = folder.MakeFile("movie.mp4", tlx::test::Bytes(file.begin(), file.end()));
  const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfo(path);
  ASSERT_TRUE(info.IsKnown());
  EXPECT_EQ(info.Value().mCameraName, L"KavoOne");  // one whitespace-delimited text
  EXPECT_EQ(info.Value().mClipSequenceNum.Value(), 12u);
  EXPECT_FALSE(kav::GetVideoInfo(folder.PathOf("missing.mp4")).IsKnown());
  // A named pipe no one writes to, or a folder, in the movie's place is refused at once.
  const std::string fifo = (folder.Path() / "pipe.mp4").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  tlx::test::WithinTimeOnPipe(fifo, [&] {
    EXPECT_FALSE(kav::GetVideoInfo(folder.PathOf("pipe.mp4")).IsKnown());
    EXPECT_FALSE(kav::GetVideoInfo(folder.PathOf("")).IsKnown());
  });
  // An atom size below 8 ends the walk before the camera atom.
  std::vector<uint8_t> broken = {0, 0, 0, 4, 'f', 'r', 'e', 'e'};
  const std::vector<uint8_t> rest = CameraFile("Cam_m_1_2_3");
  broken.insert(broken.end(), rest.begin(), rest.end());
  EXPECT_FALSE(kav::GetVideoInfoFromBytes(broken.data(), broken.size()).IsKnown());
}

TEST(KavTrackOffset, ReadingsOfTheMovieStartInOrder) {
  setenv("TZ", "America/New_York", 1);  // this computer: UTC-4 in June
  tzset();
  const double trackStart = 1622888400;  // 2021-06-05 10:20:00 UTC
  struct Case {
    double movieStart, zone;
    bool known;
    double offset;
  };
  const Case cases[] = {
      {trackStart + 7200 + 30, 7200, true, 30},         // local time at the track's place
      {trackStart - 4 * 3600 + 30, 3600 * 9, true, 30},  // local time of this computer
      {trackStart + 30, 3600 * 9, true, 30},            // UTC
      {trackStart + 86400, 0, false, 0},                // no reading overlaps
  };
  for (const Case& c : cases) {
    const glo::Optional_t<double> offset = kav::TrackOffsetFromMovie(c.movieStart, 60, trackStart, 600, c.zone);
    ASSERT_EQ(offset.IsKnown(), c.known) << c.movieStart;
    if (c.known) EXPECT_EQ(offset.Value(), c.offset) << c.movieStart;
  }
  unsetenv("TZ");
  tzset();
}

TEST(KavTrackOffset, MovieLinkOfTheTrack) {
  gdb::Track_t track;
  EXPECT_FALSE(kav::TrackOffsetExtensionForMovie(track, L"GOPR0001.MP4").IsKnown());
  track.Extensions().AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(12.5), 0);
  track.AddLinks(gdb::Links_t({L"/Volumes/CAM/DCIM//gopr0001.mp4"}));
  EXPECT_EQ(kav::TrackOffsetExtensionForMovie(track, L"GOPR0001.MP4").Value(), -12.5);
  EXPECT_FALSE(kav::TrackOffsetExtensionForMovie(track, L"GOPR0002.MP4").IsKnown());
}

}  // namespace
