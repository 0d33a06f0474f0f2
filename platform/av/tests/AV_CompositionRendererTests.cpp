// Rendering compositions: three clips with one-second cross-fades against ffmpeg's xfade
// (pictures) and afade/amix (sound) of the same clips; layers placed, turned, faded and
// slowed against ffmpeg's own filters; the frame source's order, reuse and cancelling; the
// image generator over a composition; and compositions that cannot be rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_AudioRenderer.h"
#include "AV_CompositionRenderer.h"
#include "AV_FramePsnr.h"
#include "AV_ImageGenerator.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"
#include "AV_RgbToYuv.h"
#include "AV_TestMovies.h"
#include "AV_VideoComposition.h"
#include "AV_YuvToRgb.h"
#include "CG_Image.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace av_composition_renderer_tests {

using namespace av;
using av_test_movies::Movie;

constexpr int kWidth = 320, kHeight = 240;

Time_t T(int64_t value, int32_t scale = 1) { return Time_t::Make(value, scale); }
TimeRange_t R(int64_t start, int64_t duration) { return TimeRange_t::Make(T(start), T(duration)); }

const AssetTrack_t& First(const Asset_t& asset, MediaType_t type) { return *asset.tracksWithMediaType(type).front(); }

// Three 3 s clips, each overlapping the one before by 1 s, on alternating tracks, with
// the outgoing clip on top fading out, and the sound ramped as the clips set it.
struct CrossFade_t {
  Asset_t clips[3] = {Asset_t(Movie("fade1.mp4")), Asset_t(Movie("fade2.mp4")), Asset_t(Movie("fade3.mp4"))};
  MutableComposition_t composition;
  VideoComposition_t video;
  AudioMix_t mix;

  CrossFade_t() {
    MutableCompositionTrack_t* pictures[2] = {composition.addMutableTrackWithMediaType(MediaType_t::video),
                                              composition.addMutableTrackWithMediaType(MediaType_t::video)};
    MutableCompositionTrack_t* sound[2] = {composition.addMutableTrackWithMediaType(MediaType_t::audio),
                                           composition.addMutableTrackWithMediaType(MediaType_t::audio)};
    for (int i = 0; i < 3; ++i) {
      pictures[i % 2]->insertTimeRange(R(0, 3), clips[i], First(clips[i], MediaType_t::video), T(2 * i));
      sound[i % 2]->insertTimeRange(R(0, 3), clips[i], First(clips[i], MediaType_t::audio), T(2 * i));
    }
    video.frameDuration = T(1, 30);
    video.renderSize = cg::Size_t{kWidth, kHeight};
    auto layer = [&](int track) {
      VideoCompositionLayerInstruction_t l(pictures[track]->trackID());
      l.setTransformRamp(cg::AffineTransform_t{}, cg::AffineTransform_t{}, R(0, 7));
      return l;
    };
    auto fading = [&](int track, int at) {
      VideoCompositionLayerInstruction_t l = layer(track);
      l.setOpacityRamp(1, 0, R(at, 1));
      return l;
    };
    video.instructions = {{R(0, 2), {layer(0)}},
                          {R(2, 1), {fading(0, 2), layer(1)}},
                          {R(3, 1), {layer(1)}},
                          {R(4, 1), {fading(1, 4), layer(0)}},
                          {R(5, 2), {layer(0)}}};
    auto a = AudioMixInputParameters_t::audioMixInputParametersWithTrack(*sound[0]);
    auto b = AudioMixInputParameters_t::audioMixInputParametersWithTrack(*sound[1]);
    a->setVolumeRampFromStartVolume(1, 1, R(0, 2));
    a->setVolumeRampFromStartVolume(1, 0, R(2, 1));
    b->setVolumeRampFromStartVolume(0, 1, R(2, 1));
    b->setVolumeRampFromStartVolume(1, 1, R(3, 1));
    b->setVolumeRampFromStartVolume(1, 0, R(4, 1));
    a->setVolumeRampFromStartVolume(0, 1, R(4, 1));
    a->setVolumeRampFromStartVolume(1, 1, R(5, 2));
    mix.inputParameters = {a, b};
  }
};

double Psnr(const cg::Image_t& image, const std::string& bgra) {
  return av_test::FramePsnr(image, bgra, av_test::ReferenceLayout_t::bgra);
}

std::vector<std::string> Ffmpeg(std::vector<std::string> arguments) {
  std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

TEST(AvCompositionRenderer, CrossFadesAgreeWithFfmpegsXfade) {
  const CrossFade_t project;
  const std::string reference = tlx::test::SpawnOutput(Ffmpeg(
      {"-i", Movie("fade1.mp4"), "-i", Movie("fade2.mp4"), "-i", Movie("fade3.mp4"), "-filter_complex",
       // Each clip converted to RGB as ffmpeg converts by default, so that xfade fades the
       // same RGB pictures that the renderer composites.
       "[0:v]format=bgra,format=gbrp[a];[1:v]format=bgra,format=gbrp[b];[2:v]format=bgra,format=gbrp[c];"
       "[a][b]xfade=transition=fade:duration=1:offset=2[ab];[ab][c]xfade=transition=fade:duration=1:offset=4[v]",
       "-map", "[v]", "-f", "rawvideo", "-pix_fmt", "bgra", "-"}));
  const std::size_t frameBytes = std::size_t(kWidth) * kHeight * 4;
  ASSERT_EQ(reference.size(), 210 * frameBytes);

  CompositionFrameSource_t source(project.composition, project.video, TimeRange_t::Make(gcTimeZero, T(7)), 3, 4);
  ASSERT_EQ(source.frameCount(), 210u);
  CompositionRenderer_t single(project.composition, project.video);
  cg::Image_t frame, alone;
  Time_t time;
  std::size_t index = 0;
  double worst = 99;
  while (source.Next(frame, time)) {
    ASSERT_LT(index, 210u);
    EXPECT_EQ(Compare(time, T(static_cast<int64_t>(index), 30)), 0);
    ASSERT_EQ(frame.Width(), kWidth);
    const double psnr = Psnr(frame, reference.substr(index * frameBytes, frameBytes));
    worst = std::min(worst, psnr);
    EXPECT_GE(psnr, 35) << "frame " << index;
    // Single frames render the same pictures as the threaded source, in any order.
    if (index % 23 == 5) {
      single.RenderFrame(T(static_cast<int64_t>(209 - index), 30), alone);
      single.RenderFrame(time, alone);
      EXPECT_EQ(std::memcmp(alone.Data(), frame.Data(), std::size_t(alone.Stride()) * kHeight), 0) << index;
    }
    ++index;
  }
  EXPECT_EQ(index, 210u);
  std::printf("cross-fade: lowest PSNR against xfade %.1f dB\n", worst);
}

// Two 2 s 1080p clips with B-frames, the second starting at 1 s under the first as it fades
// out. A few frames are compared: the first, those around each clip's key frame at 1 s
// (pictures decoded out of display order there), through the fade and the last.
TEST(AvCompositionRenderer, CameraClipsCrossFadeAgreesWithFfmpegsXfadeAt1080p) {
  constexpr int kW = 1920, kH = 1080;
  const Asset_t clips[2] = {Asset_t(Movie("camera1.mp4")), Asset_t(Movie("camera2.mp4"))};
  MutableComposition_t composition;
  MutableCompositionTrack_t* tracks[2] = {composition.addMutableTrackWithMediaType(MediaType_t::video),
                                          composition.addMutableTrackWithMediaType(MediaType_t::video)};
  for (int i = 0; i < 2; ++i) tracks[i]->insertTimeRange(R(0, 2), clips[i], First(clips[i], MediaType_t::video), T(i));
  VideoComposition_t video;
  video.frameDuration = T(1, 30);
  video.renderSize = cg::Size_t{kW, kH};
  VideoCompositionLayerInstruction_t fading(tracks[0]->trackID());
  fading.setOpacityRamp(1, 0, R(1, 1));
  video.instructions = {{R(0, 1), {VideoCompositionLayerInstruction_t(tracks[0]->trackID())}},
                        {R(1, 1), {fading, VideoCompositionLayerInstruction_t(tracks[1]->trackID())}},
                        {R(2, 1), {VideoCompositionLayerInstruction_t(tracks[1]->trackID())}}};
  const std::vector<int> compared = {0, 28, 29, 30, 31, 45, 59, 60, 89};
  std::string select;
  for (const int index : compared) {
    if (!select.empty()) select += '+';
    select += "eq(n\\,";
    select += std::to_string(index);
    select += ')';
  }
  const std::string reference = tlx::test::SpawnOutput(Ffmpeg(
      {"-i", Movie("camera1.mp4"), "-i", Movie("camera2.mp4"), "-filter_complex",
       "[0:v]format=bgra,format=gbrp[a];[1:v]format=bgra,format=gbrp[b];"
       "[a][b]xfade=transition=fade:duration=1:offset=1,select='" + select + "'[v]",
       "-map", "[v]", "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "bgra", "-"}));
  const std::size_t frameBytes = std::size_t(kW) * kH * 4;
  ASSERT_EQ(reference.size(), compared.size() * frameBytes);

  CompositionFrameSource_t source(composition, video, TimeRange_t::Make(gcTimeZero, T(3)));
  ASSERT_EQ(source.frameCount(), 90u);
  cg::Image_t frame;
  Time_t time;
  std::size_t index = 0, next = 0;
  double worst = 99;
  while (source.Next(frame, time)) {
    if (next < compared.size() && int(index) == compared[next]) {
      const double psnr = Psnr(frame, reference.substr(next * frameBytes, frameBytes));
      worst = std::min(worst, psnr);
      EXPECT_GE(psnr, 35) << "frame " << index;
      ++next;
    }
    ++index;
  }
  EXPECT_EQ(index, 90u);
  EXPECT_EQ(next, compared.size());
  std::printf("1080p cross-fade: lowest PSNR against xfade %.1f dB\n", worst);
}

// Pictures shown whole at their own size are converted to RGB by the colour matrix and the
// sample range they are tagged with: within one step of the exact conversion (the matrix's
// own weights in floating point, from the YUV samples ffmpeg decodes) and close to ffmpeg's
// own conversion, whose fast path is off by up to three steps. Widths that do not fill
// whole 16-pixel steps too.
TEST(AvCompositionRenderer, PicturesConvertByTheirColourMatrix) {
  struct Case_t {
    const char* name;
    int width, height;
    const char* matrix;
    double kr, kb;           // the luma weights of red and blue
    bool fullRange = false;  // samples of 0 to 255 (as the decoder gives them: YUVJ 4:2:0)
  };
  const Case_t cases[] = {
      {"untagged (BT.601)", 320, 240, "", 0.299, 0.114},
      {"BT.709", 320, 240, "bt709", 0.2126, 0.0722},
      {"BT.2020", 320, 240, "bt2020nc", 0.2627, 0.0593},
      {"width 16n + 10, odd rows of chroma", 330, 246, "bt709", 0.2126, 0.0722},
      {"full range (BT.601)", 320, 240, "", 0.299, 0.114, true},
  };
  const tlx::test::TempFolder_t folder("av_convert_");
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = c.width, spec.height = c.height, spec.colorMatrix = c.matrix, spec.crf = 18;
    if (c.fullRange) spec.colorRange = "pc";
    const std::string path =
        (folder.Path() / (std::to_string(c.width) + c.matrix + (c.fullRange ? "pc" : "") + ".mp4")).string();
    ASSERT_TRUE(av_movie_fixtures::MakeMovie(spec, path));
    const Asset_t clip(path);
    MutableComposition_t composition;
    MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::video);
    track->insertTimeRange(R(0, 1), clip, First(clip, MediaType_t::video), gcTimeZero);
    VideoComposition_t video;
    video.renderSize = cg::Size_t{double(c.width), double(c.height)};
    video.instructions = {{R(0, 1), {VideoCompositionLayerInstruction_t(track->trackID())}}};
    CompositionRenderer_t renderer(composition, video);
    cg::Image_t frame;
    renderer.RenderFrame(T(10, 30), frame);
    auto frame10 = [&](const char* format, const char* filter) {
      return tlx::test::SpawnOutput(Ffmpeg({"-i", path, "-vf", std::string("select=eq(n\\,10)") + filter, "-frames:v",
                                            "1", "-f", "rawvideo", "-pix_fmt", format, "-"}));
    };
    const std::string yuv = frame10(c.fullRange ? "yuvj420p" : "yuv420p", "");
    const std::string bgra = frame10("bgra", ",format=bgra");
    const int cw = (c.width + 1) / 2, ch = (c.height + 1) / 2;
    ASSERT_EQ(yuv.size(), std::size_t(c.width) * c.height + 2 * std::size_t(cw) * ch);
    const auto* luma = reinterpret_cast<const unsigned char*>(yuv.data());
    const unsigned char* cb = luma + std::size_t(c.width) * c.height;
    const unsigned char* cr = cb + std::size_t(cw) * ch;
    double largest = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const double lumaScale = c.fullRange ? 1.0 : 255.0 / 219, chromaScale = c.fullRange ? 1.0 : 255.0 / 224;
        const double l = (luma[y * c.width + x] - (c.fullRange ? 0 : 16)) * lumaScale;
        const double u = (cb[(y / 2) * cw + x / 2] - 128) * chromaScale;
        const double v = (cr[(y / 2) * cw + x / 2] - 128) * chromaScale;
        const double red = l + 2 * (1 - c.kr) * v, blue = l + 2 * (1 - c.kb) * u;
        const double green = (l - c.kr * red - c.kb * blue) / (1 - c.kr - c.kb);
        const uint32_t p = frame.Row(y)[x];
        const double exact[3] = {blue, green, red};
        for (int channel = 0; channel < 3; ++channel) {
          const double want = std::clamp(exact[channel], 0.0, 255.0);
          largest = std::max(largest, std::fabs(double((p >> (8 * channel)) & 255) - want));
        }
      }
    }
    // swscale, which converts where the processor lacks the vector conversion and every
    // full-range picture, is off by up to three.
    EXPECT_LE(largest, ffmpeg::FastYuv420ToRgb32Available() && !c.fullRange ? 1.0 : 3.0);
    EXPECT_GE(Psnr(frame, bgra), 45);
  }
}

// A clip with B-frames played through sends each of its packets to a decoder once; two
// clips of that movie cross-faded on two tracks are each decoded in order, not by seeking
// between the two times on every frame of the fade.
TEST(AvCompositionRenderer, PlayingThroughDecodesEachPacketOnce) {
  const std::string path = Movie("camera-small.mp4");
  const int64_t packets = std::strtoll(
      tlx::test::SpawnOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                              "stream=nb_read_packets", "-of", "csv=p=0", path})
          .c_str(),
      nullptr, 10);
  ASSERT_EQ(packets, 90);
  const Asset_t clip(path);
  auto playThrough = [](const MutableComposition_t& composition, const VideoComposition_t& video) {
    CompositionFrameSource_t source(composition, video, TimeRange_t::Make(gcTimeZero, composition.duration()));
    cg::Image_t frame;
    Time_t time;
    std::size_t frames = 0;
    while (source.Next(frame, time)) ++frames;
    EXPECT_EQ(frames, source.frameCount());
    return source.packetsDecoded();
  };
  VideoComposition_t video;
  video.renderSize = cg::Size_t{kWidth, kHeight};
  video.frameDuration = T(1, 30);

  MutableComposition_t alone;
  MutableCompositionTrack_t* track = alone.addMutableTrackWithMediaType(MediaType_t::video);
  track->insertTimeRange(R(0, 3), clip, First(clip, MediaType_t::video), gcTimeZero);
  video.instructions = {{R(0, 3), {VideoCompositionLayerInstruction_t(track->trackID())}}};
  EXPECT_EQ(playThrough(alone, video), packets);

  // The first two seconds twice, the second copy starting at 1 s under the first as it fades:
  // over the fade the two show pictures a second (a key frame) apart.
  MutableComposition_t twice;
  MutableCompositionTrack_t* tracks[2] = {twice.addMutableTrackWithMediaType(MediaType_t::video),
                                          twice.addMutableTrackWithMediaType(MediaType_t::video)};
  for (int i = 0; i < 2; ++i) tracks[i]->insertTimeRange(R(0, 2), clip, First(clip, MediaType_t::video), T(i));
  VideoCompositionLayerInstruction_t fading(tracks[0]->trackID());
  fading.setOpacityRamp(1, 0, R(1, 1));
  video.instructions = {{R(0, 1), {VideoCompositionLayerInstruction_t(tracks[0]->trackID())}},
                        {R(1, 1), {fading, VideoCompositionLayerInstruction_t(tracks[1]->trackID())}},
                        {R(2, 1), {VideoCompositionLayerInstruction_t(tracks[1]->trackID())}}};
  // Each copy's 60 pictures, and what its decoder reads ahead.
  const int64_t sent = playThrough(twice, video);
  EXPECT_GE(sent, 120);
  EXPECT_LE(sent, 2 * packets);
}

TEST(AvCompositionRenderer, CrossFadedSoundAgreesWithFfmpegsFades) {
  const CrossFade_t project;
  const std::string reference = tlx::test::SpawnOutput(Ffmpeg(
      {"-i", Movie("fade1.mp4"), "-i", Movie("fade2.mp4"), "-i", Movie("fade3.mp4"), "-filter_complex",
       "[0:a]afade=t=out:st=2:d=1[a0];"
       "[1:a]afade=t=in:st=0:d=1,afade=t=out:st=2:d=1,adelay=delays=2000:all=1[a1];"
       "[2:a]afade=t=in:st=0:d=1,adelay=delays=4000:all=1[a2];"
       "[a0][a1][a2]amix=inputs=3:normalize=0:duration=longest[a]",
       "-map", "[a]", "-ac", "2", "-ar", "48000", "-f", "f32le", "-"}));
  std::vector<float> expected(reference.size() / sizeof(float));
  std::memcpy(expected.data(), reference.data(), expected.size() * sizeof(float));

  AudioRenderer_t renderer(project.composition, &project.mix, 48000, 2);
  EXPECT_EQ(renderer.frameCount(), 7 * 48000);
  std::vector<float> mixed;
  std::vector<float> chunk(1001 * 2);  // an odd chunk size: pieces start inside chunks
  while (std::size_t got = renderer.Read(chunk.data(), 1001)) mixed.insert(mixed.end(), chunk.begin(), chunk.begin() + got * 2);
  ASSERT_EQ(mixed.size(), std::size_t(7 * 48000 * 2));
  ASSERT_GE(expected.size(), mixed.size() - 2 * 4800);
  const std::size_t compared = std::min(expected.size(), mixed.size());
  double worst = 0, energy = 0, error = 0;
  for (std::size_t i = 0; i < compared; ++i) {
    worst = std::max(worst, double(std::fabs(mixed[i] - expected[i])));
    energy += double(expected[i]) * expected[i];
    error += double(mixed[i] - expected[i]) * (mixed[i] - expected[i]);
  }
  std::printf("sound: largest difference %.5f, error energy %.2e of the signal's\n", worst, error / energy);
  EXPECT_LT(worst, 0.005);
  EXPECT_LT(error / energy, 1e-4);

  // Seeking into the middle gives the same samples as reading through.
  renderer.Seek(T(5, 2));
  std::vector<float> again(4800 * 2);
  ASSERT_EQ(renderer.Read(again.data(), 4800), 4800u);
  const std::size_t from = 120000 * 2;
  for (std::size_t i = 0; i < again.size(); ++i) ASSERT_NEAR(again[i], mixed[from + i], 1e-4) << i;
}

// A sound segment stretched to twice its length plays at half speed: as long as its target
// range, at half the pitch.
TEST(AvCompositionRenderer, StretchedSoundPlaysSlower) {
  const Asset_t clip(Movie("fade1.mp4"));  // a 440 Hz tone
  MutableComposition_t composition;
  MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::audio);
  track->insertTimeRange(R(1, 1), clip, First(clip, MediaType_t::audio), gcTimeZero);
  track->scaleTimeRange(R(0, 1), T(2));
  AudioRenderer_t renderer(composition, nullptr, 48000, 1);
  ASSERT_EQ(renderer.frameCount(), 96000);
  std::vector<float> samples(96000);
  ASSERT_EQ(renderer.Read(samples.data(), samples.size()), samples.size());
  // Upward zero crossings over the middle second: the frequency.
  int crossings = 0;
  for (std::size_t i = 24001; i < 72000; ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
  EXPECT_NEAR(crossings, 220, 2);
}

TEST(AvCompositionRenderer, LayersArePlacedTurnedFadedAndSlowed) {
  const Asset_t clip(Movie("fade1.mp4"));
  struct Case_t {
    const char* name;
    cg::AffineTransform_t transform;
    float opacity;
    const char* filter;  // what ffmpeg does to frame 30 for the same picture, in RGB
  };
  const Case_t cases[] = {
      {"as it is", {}, 1, "format=bgra"},
      // Scaled and converted by one conversion, as the renderer does.
      {"half size, moved", {0.5, 0, 0, 0.5, 80, 60}, 1, "scale=160:120:flags=area,format=bgra,pad=320:240:80:60:black"},
      {"turned half round", {-1, 0, 0, -1, kWidth, kHeight}, 1, "format=bgra,hflip,vflip"},
      {"half opaque", {}, 0.5f, "format=bgra,lutrgb=r=val*0.5:g=val*0.5:b=val*0.5"},
  };
  for (const Case_t& c : cases) {
    MutableComposition_t composition;
    MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::video);
    track->insertTimeRange(R(0, 3), clip, First(clip, MediaType_t::video), gcTimeZero);
    VideoComposition_t video;
    video.renderSize = cg::Size_t{kWidth, kHeight};
    VideoCompositionLayerInstruction_t layer(track->trackID());
    layer.setTransform(c.transform, gcTimeZero);
    layer.setOpacityRamp(c.opacity, c.opacity, R(0, 3));
    video.instructions = {{R(0, 3), {layer}}};
    CompositionRenderer_t renderer(composition, video);
    cg::Image_t frame;
    renderer.RenderFrame(T(1), frame);
    const std::string expected = tlx::test::SpawnOutput(
        Ffmpeg({"-i", Movie("fade1.mp4"), "-vf", std::string("select=eq(n\\,30),") + c.filter, "-frames:v", "1",
                "-f", "rawvideo", "-pix_fmt", "bgra", "-"}));
    EXPECT_GE(Psnr(frame, expected), 35) << c.name;
  }

  // Slowed to half speed: movie time 2 s shows the source's 1 s (frame 30).
  MutableComposition_t composition;
  MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::video);
  track->insertTimeRange(R(0, 3), clip, First(clip, MediaType_t::video), gcTimeZero);
  track->scaleTimeRange(R(0, 3), T(6));
  VideoComposition_t video;
  video.renderSize = cg::Size_t{kWidth, kHeight};
  video.instructions = {{R(0, 6), {VideoCompositionLayerInstruction_t(track->trackID())}}};
  CompositionRenderer_t renderer(composition, video);
  cg::Image_t frame;
  renderer.RenderFrame(T(2), frame);
  const std::string expected = tlx::test::SpawnOutput(Ffmpeg(
      {"-i", Movie("fade1.mp4"), "-vf", "select=eq(n\\,30)", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-"}));
  EXPECT_GE(Psnr(frame, expected), 45);
  // Outside every instruction the frame is black.
  video.instructions.front().timeRange = R(0, 1);
  CompositionRenderer_t blank(composition, video);
  blank.RenderFrame(T(2), frame);
  EXPECT_EQ(frame.Row(120)[160], 0xFF000000u);
}

TEST(AvCompositionRenderer, FrameSourceStopsWhenCancelled) {
  const CrossFade_t project;
  {
    CompositionFrameSource_t source(project.composition, project.video, TimeRange_t::Make(gcTimeZero, T(7)), 2, 2);
    cg::Image_t frame;
    Time_t time;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(source.Next(frame, time));
    source.Cancel();
    EXPECT_FALSE(source.Next(frame, time));
  }
  {
    // Never read: the threads wait on the full queue and the destructor stops them.
    CompositionFrameSource_t source(project.composition, project.video, TimeRange_t::Make(T(1), T(3)), 2, 2);
    EXPECT_EQ(source.frameCount(), 90u);
  }
  // A range reaching past the end is cut at the end.
  CompositionFrameSource_t tail(project.composition, project.video, TimeRange_t::Make(T(6), T(5)));
  EXPECT_EQ(tail.frameCount(), 30u);
}

TEST(AvCompositionRenderer, ImageGeneratorRendersTheComposition) {
  const CrossFade_t project;
  ImageGenerator_t generator(project.composition, project.video);
  Time_t actual;
  cg::Image_t full = generator.copyCGImageAtTime(T(2501, 1000), &actual);
  EXPECT_EQ(Compare(actual, T(75, 30)), 0);  // the frame that holds 2.501 s
  EXPECT_EQ(full.Width(), kWidth);
  generator.setMaximumSize(cg::Size_t{160, 0});
  cg::Image_t small = generator.copyCGImageAtTime(T(7), &actual);
  EXPECT_EQ(small.Width(), 160);
  EXPECT_EQ(small.Height(), 120);
  EXPECT_EQ(Compare(actual, T(209, 30)), 0);  // the end gives the last frame
  EXPECT_THROW(generator.copyCGImageAtTime(T(8), nullptr), MediaError_t);
}

TEST(AvCompositionRenderer, CompositionsThatCannotBeRenderedGiveClearErrors) {
  tlx::test::TempFolder_t folder("av_render_");
  const std::string copy = (folder.Path() / "gone.mp4").string();
  std::filesystem::copy_file(Movie("fade1.mp4"), copy);
  const Asset_t clip(Movie("fade1.mp4"));
  const Asset_t gone(copy);
  std::filesystem::remove(copy);

  VideoComposition_t video;
  video.renderSize = cg::Size_t{kWidth, kHeight};
  video.instructions = {{R(0, 3), {VideoCompositionLayerInstruction_t(1)}}};
  auto make = [&](const Asset_t& asset, TimeRange_t range) {
    MutableComposition_t composition;
    MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(MediaType_t::video);
    track->insertTimeRange(range, asset, First(asset, MediaType_t::video), gcTimeZero);
    composition.addMutableTrackWithMediaType(MediaType_t::audio)
        ->insertTimeRange(range, asset, First(asset, MediaType_t::audio), gcTimeZero);
    return composition;
  };
  const MutableComposition_t fine = make(clip, R(0, 3));
  VideoComposition_t nothing = video;
  nothing.renderSize = cg::Size_t{0, 0};
  struct Case_t {
    const char* name;
    MutableComposition_t composition;
    const VideoComposition_t* video;
    MediaError_t::Kind_t kind;
  };
  const Case_t cases[] = {
      {"empty composition", MutableComposition_t(), &video, MediaError_t::Kind_t::invalidComposition},
      {"segment past the source's end", make(clip, R(2, 3)), &video, MediaError_t::Kind_t::invalidComposition},
      {"missing source file", make(gone, R(0, 3)), &video, MediaError_t::Kind_t::unreadable},
      {"no render size", fine, &nothing, MediaError_t::Kind_t::invalidComposition},
  };
  for (const Case_t& c : cases) {
    try {
      CompositionRenderer_t renderer(c.composition, *c.video);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const MediaError_t& error) {
      EXPECT_EQ(error.Kind(), c.kind) << c.name;
    }
    if (c.video == &video) {
      try {
        AudioRenderer_t sound(c.composition, nullptr);
        if (Compare(c.composition.duration(), gcTimeZero) != 0) ADD_FAILURE() << c.name << ": no sound error";
      } catch (const MediaError_t& error) {
        EXPECT_EQ(error.Kind(), c.kind) << c.name;
      }
    }
  }
  CompositionRenderer_t renderer(fine, video);
  cg::Image_t frame;
  for (const Time_t time : {T(3), T(-1), gcTimeInvalid, gcTimePositiveInfinity}) {
    try {
      renderer.RenderFrame(time, frame);
      ADD_FAILURE() << GetSeconds(time);
    } catch (const MediaError_t& error) {
      EXPECT_EQ(error.Kind(), MediaError_t::Kind_t::noFrame);
    }
  }
  EXPECT_THROW(CompositionFrameSource_t(fine, video, TimeRange_t::Make(T(3), T(1))), MediaError_t);

  // A source whose bytes are no longer a movie fails when it is read, with the file named.
  const std::string spoiled = (folder.Path() / "spoiled.mp4").string();
  std::filesystem::copy_file(Movie("fade1.mp4"), spoiled);
  const Asset_t later(spoiled);
  std::ofstream(spoiled, std::ios::trunc) << "no movie";
  CompositionRenderer_t broken(make(later, R(0, 3)), video);
  EXPECT_THROW(broken.RenderFrame(T(1), frame), MediaError_t);
  // The frame source hands its threads' error to the reader.
  CompositionFrameSource_t source(make(later, R(0, 3)), video, TimeRange_t::Make(gcTimeZero, T(3)));
  Time_t time;
  EXPECT_THROW(while (source.Next(frame, time)) {}, MediaError_t);
}

TEST(AvCompositionRenderer, FramesAreDrawnIntoTheCallersMemory) {
  const CrossFade_t project;
  CompositionRenderer_t renderer(project.composition, project.video);
  std::vector<unsigned char> memory(std::size_t(kWidth) * 4 * kHeight, 0);
  cg::Image_t wrapped = cg::Image_t::Wrap(memory.data(), kWidth, kHeight, kWidth * 4);
  renderer.RenderFrame(T(1), wrapped);
  EXPECT_EQ(wrapped.Data(), memory.data());
  cg::Image_t owned;
  renderer.RenderFrame(T(1), owned);
  EXPECT_EQ(std::memcmp(owned.Data(), memory.data(), memory.size()), 0);
}

// A frame source of 4:2:0 frames: a frame of one picture at its own size is that decoded
// picture itself (ffmpeg's decoding of the clip, sample for sample), a cross-faded frame is
// the ARGB32 frame converted; the frames handed back are reused.
TEST(AvCompositionRenderer, FourTwoZeroFramesAreThePicturesOrTheCompositeConverted) {
  const CrossFade_t project;
  const TimeRange_t range = TimeRange_t::Make(gcTimeZero, T(3));
  CompositionFrameSource_t argb(project.composition, project.video, range, 2, 2);
  CompositionFrameSource_t yuv(project.composition, project.video, range, 2, 2, FramePixels_t::yuv420);
  const std::string decoded = tlx::test::SpawnOutput(
      Ffmpeg({"-i", Movie("fade1.mp4"), "-frames:v", "60", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}));
  const std::size_t planeSize = std::size_t(kWidth) * kHeight, frameSize = planeSize * 3 / 2;
  ASSERT_EQ(decoded.size(), 60 * frameSize);
  cg::Image_t image;
  std::shared_ptr<AVFrame> frame;
  std::vector<uint8_t> converted(frameSize);
  std::set<const uint8_t*> memory;
  for (int n = 0; n < 90; ++n) {
    SCOPED_TRACE(n);
    Time_t time, yuvTime;
    ASSERT_TRUE(argb.Next(image, time));
    ASSERT_TRUE(yuv.Next(frame, yuvTime));
    ASSERT_EQ(Compare(time, yuvTime), 0);
    ASSERT_EQ(frame->width, kWidth);
    ASSERT_EQ(frame->height, kHeight);
    memory.insert(frame->data[0]);
    uint8_t* const planes[3] = {converted.data(), converted.data() + planeSize, converted.data() + planeSize * 5 / 4};
    const int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
    ffmpeg::ConvertRgb32ToYuv420(image.Data(), image.Stride(), kWidth, kHeight, planes, strides);
    // The first 2 s show the first clip alone, then its fade over the second.
    const uint8_t* want = n < 60 ? reinterpret_cast<const uint8_t*>(decoded.data()) + n * frameSize : converted.data();
    int differ = 0;
    for (int plane = 0; plane < 3; ++plane) {
      const int w = plane == 0 ? kWidth : kWidth / 2, h = plane == 0 ? kHeight : kHeight / 2;
      for (int y = 0; y < h; ++y) {
        differ += std::memcmp(frame->data[plane] + y * frame->linesize[plane], want + (plane == 0 ? 0 : plane == 1 ? planeSize : planeSize * 5 / 4) + y * w, w) != 0;
      }
    }
    EXPECT_EQ(differ, 0);
  }
  // Frames handed back go round: a few frames' memory serves all 90.
  EXPECT_LE(memory.size(), 12u);
}

}  // namespace av_composition_renderer_tests
