// The decoder behind the renderers on movies encoded like camera footage (pictures stored
// out of display order, long groups between key frames): played through, every packet of
// the track reaches the decoder once and every frame starts where it should; a jump far
// ahead still skips to the key frame before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "AV_MovieFixtures.h"
#include "AV_Time.h"
#include "AV_VideoDecoder.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace av_video_decoder_tests {

using av::Time_t;
using av::ffmpeg::VideoDecoder_t;
using av_movie_fixtures::MovieSpec_t;

constexpr int kFrames = 90;  // 3 s at 30 frames a second, a key frame every 30

// ffprobe's count of the video packets in the file.
int64_t PacketCount(const std::string& path) {
  const std::string out = tlx::test::SpawnOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                                                  "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
  return std::strtoll(out.c_str(), nullptr, 10);
}

struct Clip_t {
  const char* name;
  const char* codec;
  const char* preset;
};

// The kinds of camera-like movies: x264 quick and thorough (B-frames, CABAC), x265 (open
// groups: pictures after a key frame in the file that are shown before it).
const Clip_t kClips[] = {
    {"x264 veryfast", "libx264", "veryfast"},
    {"x264 medium", "libx264", "medium"},
    {"x265 medium", "libx265", "medium"},
};

std::string MakeClip(const tlx::test::TempFolder_t& folder, const Clip_t& clip) {
  MovieSpec_t spec;
  spec.seconds = "3", spec.keyInterval = 30, spec.cameraCodec = clip.codec, spec.cameraPreset = clip.preset;
  const std::string path = (folder.Path() / (std::string(clip.codec) + "-" + clip.preset + ".mp4")).string();
  if (!av_movie_fixtures::MakeMovie(spec, path)) ADD_FAILURE() << "ffmpeg could not make " << clip.name;
  return path;
}

TEST(AvVideoDecoder, PlayingThroughSendsEveryPacketOnce) {
  const tlx::test::TempFolder_t folder("av_decoder_");
  for (const Clip_t& clip : kClips) {
    SCOPED_TRACE(clip.name);
    const std::string path = MakeClip(folder, clip);
    const int64_t packets = PacketCount(path);
    ASSERT_EQ(packets, kFrames);
    // Every frame in turn, as playback and export ask; then every other frame, as a
    // composition at half the movie's rate does.
    for (const int step : {1, 2}) {
      SCOPED_TRACE(step);
      VideoDecoder_t decoder(path, 0);
      for (int i = 0; i < kFrames; i += step) {
        Time_t start;
        const AVFrame* frame = decoder.FrameAt(Time_t::Make(i, 30), &start);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(av::Compare(start, Time_t::Make(i, 30)), 0) << "frame " << i << " shows " << av::GetSeconds(start);
      }
      EXPECT_EQ(decoder.PacketsSent(), packets);
    }
  }
}

TEST(AvVideoDecoder, JumpingFarAheadSkipsToTheKeyFrameBeforeIt) {
  const tlx::test::TempFolder_t folder("av_decoder_");
  for (const Clip_t& clip : kClips) {
    SCOPED_TRACE(clip.name);
    const std::string path = MakeClip(folder, clip);
    VideoDecoder_t decoder(path, 0);
    Time_t start;
    decoder.FrameAt(Time_t::Make(0, 30), &start);
    const int64_t atStart = decoder.PacketsSent();
    // Frame 75 lies 15 frames past the key frame at 60: decoding from there, not from 0.
    decoder.FrameAt(Time_t::Make(75, 30), &start);
    EXPECT_EQ(av::Compare(start, Time_t::Make(75, 30)), 0) << av::GetSeconds(start);
    EXPECT_LT(decoder.PacketsSent() - atStart, 45);
    // Just before a key frame that is stored before the frames shown ahead of it.
    for (const int i : {58, 59, 60, 29, 30}) {
      decoder.FrameAt(Time_t::Make(i, 30), &start);
      EXPECT_EQ(av::Compare(start, Time_t::Make(i, 30)), 0) << "frame " << i << " shows " << av::GetSeconds(start);
    }
  }
}

// A request whose caller stops wanting the frame (a newer seek) ends after a few packets and
// gives no frame; the decoder stays usable and the next request, behind or ahead of where
// it stopped, shows exactly its frame.
TEST(AvVideoDecoder, AStoppedRequestEndsEarlyAndLeavesTheDecoderUsable) {
  const tlx::test::TempFolder_t folder("av_decoder_");
  for (const Clip_t& clip : kClips) {
    SCOPED_TRACE(clip.name);
    const std::string path = MakeClip(folder, clip);
    for (const int next : {20, 50, 85}) {
      SCOPED_TRACE(next);
      VideoDecoder_t decoder(path, 0);
      int asked = 0;
      const VideoDecoder_t::Stop_t stop = [&asked] { return ++asked > 3; };
      Time_t start;
      EXPECT_EQ(decoder.FrameAt(Time_t::Make(45, 30), &start, &stop), nullptr);
      EXPECT_LE(decoder.PacketsSent(), 3);
      const AVFrame* frame = decoder.FrameAt(Time_t::Make(next, 30), &start);
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(av::Compare(start, Time_t::Make(next, 30)), 0) << av::GetSeconds(start);
    }
  }
}

}  // namespace av_video_decoder_tests
