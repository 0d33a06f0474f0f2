// Camera metadata read from movie files, and the offset between a movie and its track.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GDB_Links.h"
#include "GDB_Track.h"
#include "GDB_TrackMovieOffset.h"
#include "GLO_Time.h"
#include "KAV_CameraFiles.h"
#include "KAV_TrackOffset.h"
#include "KAV_VideoInfo.h"
#include "TLX_NamedPipe.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_CommaLocale.h"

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
      {"Cam_a_1_2_3_d_c_9_extra", true, 3, true},   // more fields than expected: still read
      {"Cam_1080p_1920_1080", false, 0, false},     // too few fields
      {"Cam_1080p_wide_1080_30", false, 0, false},  // a number that does not parse
      {"Cam_1080p_1920_1080_30_D_C_-1", false, 0, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = CameraFile(c.text);
    const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfoFromBytes(file.data(), file.size());
    ASSERT_EQ(info.IsKnown(), c.known) << c.text;
    if (!c.known) continue;
    EXPECT_EQ(info.Value().recordedFrameRate, c.rate) << c.text;
    EXPECT_EQ(info.Value().clipSequenceNumber.IsKnown(), c.hasSequence) << c.text;
  }
  const std::vector<uint8_t> file = CameraFile("KavoOne_4K_3840_2160_25_D7_C9_12 notes");
  tlx::test::TempFolder_t folder("kav_camera_");
  const std::wstring path = folder.MakeFile("movie.mp4", tlx::test::Bytes(file.begin(), file.end()));
  const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfo(path);
  ASSERT_TRUE(info.IsKnown());
  EXPECT_EQ(info.Value().cameraName, L"KavoOne");
  EXPECT_EQ(info.Value().clipSequenceNumber.Value(), 12u);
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

// The text cases of the camera box: pieces cut at "_", numbers read as the standard
// conversions read them, warnings in the debug log.
TEST(KavVideoInfo, TextPiecesNumbersAndWarnings) {
  struct Case {
    std::string text;
    bool known;
    const wchar_t* name;
    int32_t width;
    double rate;
    int optional;  // how many of the optional fields are set
    const char* log;
  };
  const char* unexpected = "Log: WARNING: Video UUID Atom had unexpected value type\n";
  const Case cases[] = {
      {"KAVO Veltra_1080p_1920_1080_29.97", true, L"KAVO Veltra", 1920, 29.97, 0, ""},
      {"KAVO Veltra_1080p_1920_1080_29.97_DEV1_CLIP9_7", true, L"KAVO Veltra", 1920, 29.97, 3, ""},
      {"Cam__1080p_1920_1080_30", true, L"Cam", 1920, 30, 0, ""},  // two "_" are one separator
      {"_Cam_1080p_1920_1080_30_", true, L"Cam", 1920, 30, 0, ""},
      {"Cam_m_1920x_1080_30fps", true, L"Cam", 1920, 30, 0, ""},  // digits, then letters
      {"Cam_m_ 1920_1080_30", true, L"Cam", 1920, 30, 0, ""},     // leading white space
      {"Cam_m_x1920_1080_30", false, L"", 0, 0, 0, unexpected},
      {"Cam_m_1920_1080_fast", false, L"", 0, 0, 0, unexpected},
      {"Cam_m_1920_1080_30_D_C_many", false, L"", 0, 0, 0, unexpected},
      {"Cam_m_99999999999_1080_30", false, L"", 0, 0, 0, unexpected},  // beyond 32 bits
      {"Cam_m_1920_1080", false, L"", 0, 0, 0, ""},                    // four pieces
      {"", false, L"", 0, 0, 0, ""},
      {"Cam_m_1920_1080_25_D_C_8_nine", true, L"Cam", 1920, 25, 3,
       "Log: WARNING: Video UUID Atom has more values than expected\n"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = CameraFile(c.text);
    testing::internal::CaptureStderr();
    const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfoFromBytes(file.data(), file.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log) << c.text;
    ASSERT_EQ(info.IsKnown(), c.known) << c.text;
    if (!c.known) continue;
    const kav::VideoInfo_t& v = info.Value();
    EXPECT_EQ(v.cameraName, c.name) << c.text;
    EXPECT_EQ(v.videoWidth, c.width) << c.text;
    EXPECT_EQ(v.videoHeight, 1080) << c.text;
    EXPECT_EQ(v.recordedFrameRate, c.rate) << c.text;
    EXPECT_EQ(int(v.deviceIdentifier.IsKnown()) + int(v.clipIdentifier.IsKnown()) + int(v.clipSequenceNumber.IsKnown()),
              c.optional)
        << c.text;
  }
  const std::vector<uint8_t> file = CameraFile("KAVO Veltra_1080p_1920_1080_29.97_DEV1_CLIP9_7_extra");
  const kav::VideoInfo_t v = kav::GetVideoInfoFromBytes(file.data(), file.size()).Value();
  EXPECT_EQ(v.videoMode, L"1080p");
  EXPECT_EQ(v.deviceIdentifier.Value(), L"DEV1");
  EXPECT_EQ(v.clipIdentifier.Value(), L"CLIP9");
  EXPECT_EQ(v.clipSequenceNumber.Value(), 7u);
  EXPECT_EQ(kav::VideoInfo_t().recordedFrameRate, 30.0);
}

// The walk over the top-level boxes.
TEST(KavVideoInfo, BoxWalk) {
  const std::string text = "Cam_m_1920_1080_30";
  // A box of size 1 (a 64-bit size follows) before the camera box ends the walk.
  std::vector<uint8_t> large = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 16};
  const std::vector<uint8_t> camera = CameraFile(text);
  large.insert(large.end(), camera.begin(), camera.end());
  EXPECT_FALSE(kav::GetVideoInfoFromBytes(large.data(), large.size()).IsKnown());
  // A text without its NUL before the end of the file is empty; the text runs to the NUL,
  // not to the end of its box.
  std::vector<uint8_t> open;
  Atom(open, "uuid", "KAVO" + text);
  EXPECT_FALSE(kav::GetVideoInfoFromBytes(open.data(), open.size()).IsKnown());
  std::vector<uint8_t> spill;
  Atom(spill, "uuid", "KAVOCam_m_1920");
  spill.insert(spill.end(), {'_', '1', '0', '8', '0', '_', '5', '0', 0});
  ASSERT_TRUE(kav::GetVideoInfoFromBytes(spill.data(), spill.size()).IsKnown());
  EXPECT_EQ(kav::GetVideoInfoFromBytes(spill.data(), spill.size()).Value().recordedFrameRate, 50);
  // Only the first camera box counts, whatever its text.
  std::vector<uint8_t> two = CameraFile("Cam_m_1920");
  Atom(two, "uuid", std::string("KAVOCam_m_1920_1080_2") + '\0');
  EXPECT_FALSE(kav::GetVideoInfoFromBytes(two.data(), two.size()).IsKnown());
  // An empty or missing file: nothing, and nothing logged.
  tlx::test::TempFolder_t folder("kav_camera_");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(kav::GetVideoInfo(folder.MakeFile("empty.mp4", {})).IsKnown());
  EXPECT_FALSE(kav::GetVideoInfo(folder.PathOf("missing.mp4")).IsKnown());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Box bodies are skipped by seeking: a sparse file whose camera box lies beyond 8 GB.
TEST(KavVideoInfo, CameraBoxBehindHugeBoxes) {
  tlx::test::TempFolder_t folder("kav_camera_");
  const std::string path = folder.Path().string() + "/huge.mp4";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const uint8_t big[8] = {0xff, 0xff, 0xff, 0xf0, 'm', 'd', 'a', 't'};
  const off_t second = 0xfffffff0;
  ASSERT_EQ(::pwrite(fd, big, 8, 0), 8);
  ASSERT_EQ(::pwrite(fd, big, 8, second), 8);
  std::vector<uint8_t> box;
  Atom(box, "uuid", std::string("KAVOKAVO Veltra_1080p_1920_1080_29.97") + '\0');
  ASSERT_EQ(::pwrite(fd, box.data(), box.size(), 2 * second), static_cast<ssize_t>(box.size()));
  ::close(fd);
  const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfo(folder.PathOf("huge.mp4"));
  ASSERT_TRUE(info.IsKnown());
  EXPECT_EQ(info.Value().cameraName, L"KAVO Veltra");
}

// A movie made by ffmpeg with the camera box appended after its media data still plays, and
// its camera box reads.
TEST(KavVideoInfo, MovieWithAppendedCameraBox) {
  tlx::test::TempFolder_t folder("kav_camera_");
  const std::string path = folder.Path().string() + "/clip.mp4";
  ASSERT_EQ(tlx::test::Spawn({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x36:rate=30000/1001", "-t",
                              "0.3", "-c:v", "mpeg4", "-y", path}),
            0);
  {
    std::vector<uint8_t> box;
    Atom(box, "uuid", std::string("KAVOKAVO Veltra_1080p_1920_1080_29.97") + '\0');
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(box.data()), static_cast<std::streamsize>(box.size()));
  }
  int status = -1;
  const std::string frames =
      tlx::test::SpawnOutput({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", path},
                             &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(frames, "9\n");
  const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfo(folder.PathOf("clip.mp4"));
  ASSERT_TRUE(info.IsKnown());
  EXPECT_EQ(info.Value().cameraName, L"KAVO Veltra");
  EXPECT_EQ(info.Value().videoMode, L"1080p");
  EXPECT_EQ(info.Value().videoWidth, 1920);
  EXPECT_EQ(info.Value().videoHeight, 1080);
  EXPECT_EQ(info.Value().recordedFrameRate, 29.97);
}

TEST(KavVideoInfo, FrameRateFamilies) {
  const struct {
    std::set<double> rates;
    bool ntsc;
  } cases[] = {
      {{25, 60}, false}, {{30, 50}, true}, {{48}, true},    {{50}, false},   {{}, true},      {{23.976}, false},
      {{24}, false},     {{25.01}, true},  {{48.5}, false}, {{50.01}, true}, {{59.94}, true}, {{120, 100}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kav::IsNtscFrameRate(c.rates), c.ntsc) << c.rates.size();
    EXPECT_EQ(kav::IsPalFrameRate(c.rates), !c.ntsc) << c.rates.size();
  }
}

TEST(KavTrackOffset, ReadingsOfTheMovieStartInOrder) {
  setenv("TZ", "America/New_York", 1);  // this computer: UTC-4 in June
  tzset();
  const double trackStart = 1622888400;  // 2021-06-05 10:20:00 UTC
  struct Case {
    double movieStart;
    int zone;
    bool known;
    double offset;
  };
  const Case cases[] = {
      {trackStart + 7200 + 30, 7200, true, 30},          // local time at the track's place
      {trackStart - 4 * 3600 + 30, 3600 * 9, true, 30},  // local time of this computer
      {trackStart + 30, 3600 * 9, true, 30},             // UTC
      {trackStart + 86400, 0, false, 0},                 // no reading overlaps
  };
  for (const Case& c : cases) {
    const glo::Optional_t<double> offset =
        kav::TrackOffsetFromMovie(glo::Time_t(static_cast<long>(c.movieStart)), glo::TimeSpan_t(60),
                                  glo::Time_t(static_cast<long>(trackStart)), glo::TimeSpan_t(600), c.zone);
    ASSERT_EQ(offset.IsKnown(), c.known) << c.movieStart;
    if (c.known) {
      EXPECT_EQ(offset.Value(), c.offset) << c.movieStart;
    }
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

// A fixed time zone for this computer while the object lives.
class ComputerZone_t {
 public:
  explicit ComputerZone_t(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ComputerZone_t() {
    unsetenv("TZ");
    tzset();
  }
};

TEST(KavTrackOffset, ClockAssumptionsUnderUtc) {
  const ComputerZone_t utc("UTC");  // this computer's own reading equals the UTC one
  struct Case {
    long trackStart;
    bool known;
    double offset;
  };
  const Case cases[] = {
      {992700, true, 100},   // the place's local time: the movie covers [992800, 992860]
      {992200, false, 0},    // the track ends where the movie begins on every reading
      {999990, true, 10},    // only the unshifted times overlap
      {1000060, false, 0},   // the track begins where the unshifted movie ends
      {1000100, false, 0},   // after the movie on every reading
      {999430, true, 570},   // the track's last second overlaps the unshifted movie
  };
  for (const Case& c : cases) {
    const glo::Optional_t<double> offset = kav::TrackOffsetFromMovie(
        glo::Time_t(1000000), glo::TimeSpan_t(60), glo::Time_t(c.trackStart), glo::TimeSpan_t(600), 7200);
    ASSERT_EQ(offset.IsKnown(), c.known) << c.trackStart;
    if (c.known) {
      EXPECT_EQ(offset.Value(), c.offset) << c.trackStart;
    }
  }
}

TEST(KavTrackOffset, OnlyTheFirstLinkNamesTheMovie) {
  const auto trackWith = [](std::vector<std::wstring> const& links, bool extension) {
    gdb::Track_t track;
    if (extension) track.Extensions().AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(-12.5), 0);
    if (!links.empty()) track.AddLinks(gdb::Links_t(links));
    return track;
  };
  struct Case {
    std::vector<std::wstring> links;
    bool extension;
    std::wstring movie;
    bool known;
  };
  const Case cases[] = {
      {{L"/Volumes/CAM/DCIM/clip0001.mp4"}, true, L"CLIP0001.MP4", true},
      {{L"/Volumes/CAM/DCIM/clip0001.mp4"}, true, L"/x/y/CLIP0001.MP4", true},
      {{L"DCIM\\clip0001.mp4"}, true, L"CLIP0001.MP4", true},
      {{L"clip0001.mp4"}, true, L"x\\CLIP0001.MP4", true},
      {{L"/Volumes/CAM/DCIM/clip0001.mp4"}, true, L"clip0001.mov", false},
      {{L"/Volumes/CAM/DCIM/clip0001.mp4"}, true, L"CLIP0001", false},
      {{L"/Volumes/CAM/DCIM/other.mp4", L"/Volumes/CAM/DCIM/clip0001.mp4"}, true, L"CLIP0001.MP4", false},
      {{}, true, L"CLIP0001.MP4", false},
      {{L"/Volumes/CAM/DCIM/clip0001.mp4"}, false, L"CLIP0001.MP4", false},
  };
  for (const Case& c : cases) {
    const gdb::Track_t track = trackWith(c.links, c.extension);
    const glo::Optional_t<double> offset = kav::TrackOffsetExtensionForMovie(track, c.movie);
    ASSERT_EQ(offset.IsKnown(), c.known) << std::string(c.movie.begin(), c.movie.end());
    if (c.known) {
      EXPECT_EQ(offset.Value(), 12.5);
    }
  }
}

TEST(KavTrackOffset, PerfectAlignmentIsExact) {
  gdb::Track_t bare;
  EXPECT_FALSE(kav::IsTrackPerfectlyAligned(bare, 12.5));
  EXPECT_FALSE(kav::IsTrackPerfectlyAligned(bare, 0.0));
  gdb::Track_t track;
  track.Extensions().AddOrReplaceExtension(std::make_shared<gdb::TrackMovieOffset_t>(-12.5), 0);
  EXPECT_TRUE(kav::IsTrackPerfectlyAligned(track, 12.5));
  EXPECT_FALSE(kav::IsTrackPerfectlyAligned(track, 12.500001));
  EXPECT_FALSE(kav::IsTrackPerfectlyAligned(track, -12.5));
  EXPECT_FALSE(kav::IsTrackPerfectlyAligned(track, std::nan("")));
}

// A user's locale with a decimal comma does not cut the camera's frame rate to 29.
TEST(KavVideoInfo, FrameRateUnderACommaLocale) {
  const tlx::test::CommaLocale_t comma;
  if (!comma.Available()) GTEST_SKIP() << comma.Why();
  const struct {
    const char* text;
    double rate;
  } cases[] = {{"KAVO Veltra_1080p_1920_1080_29.97", 29.97}, {"Cam_720p_1280_720_59.94_D1_C2_3", 59.94}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = CameraFile(c.text);
    const glo::Optional_t<kav::VideoInfo_t> info = kav::GetVideoInfoFromBytes(file.data(), file.size());
    ASSERT_TRUE(info.IsKnown()) << c.text;
    EXPECT_EQ(info.Value().recordedFrameRate, c.rate) << c.text;
  }
}

}  // namespace
