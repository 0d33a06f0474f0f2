// The frame source's threads (one decoding, several compositing, the reader) under
// ThreadSanitizer as well: frames come in order and equal the frames rendered on one
// thread, and a cancel from another thread while the reader waits ends the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "AV_Asset.h"
#include "AV_CompositionRenderer.h"
#include "AV_MutableComposition.h"
#include "AV_TestMovies.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"

namespace av_frame_source_thread_tests {

using namespace av;

Time_t T(int64_t value, int32_t scale = 1) { return Time_t::Make(value, scale); }
TimeRange_t R(int64_t start, int64_t duration) { return TimeRange_t::Make(T(start), T(duration)); }

// Two clips overlapping by a second, the first fading out over the second.
struct TwoClips_t {
  Asset_t first{av_test_movies::Movie("fade1.mp4")};
  Asset_t second{av_test_movies::Movie("fade2.mp4")};
  MutableComposition_t composition;
  VideoComposition_t video;

  TwoClips_t() {
    MutableCompositionTrack_t* a = composition.addMutableTrackWithMediaType(MediaType_t::video);
    MutableCompositionTrack_t* b = composition.addMutableTrackWithMediaType(MediaType_t::video);
    a->insertTimeRange(R(0, 3), first, *first.tracksWithMediaType(MediaType_t::video).front(), gcTimeZero);
    b->insertTimeRange(R(0, 3), second, *second.tracksWithMediaType(MediaType_t::video).front(), T(2));
    video.renderSize = cg::Size_t{160, 120};
    VideoCompositionLayerInstruction_t fading(a->trackID());
    fading.setTransform(cg::AffineTransform_t{0.5, 0, 0, 0.5, 0, 0}, gcTimeZero);
    fading.setOpacityRamp(1, 0, R(2, 1));
    VideoCompositionLayerInstruction_t under(b->trackID());
    under.setTransform(cg::AffineTransform_t{0.5, 0, 0, 0.5, 0, 0}, gcTimeZero);
    video.instructions = {{R(0, 2), {fading}}, {R(2, 1), {fading, under}}, {R(3, 2), {under}}};
  }
};

TEST(AvFrameSourceThreads, FramesComeInOrderAndMatchSingleRendering) {
  const TwoClips_t project;
  CompositionFrameSource_t source(project.composition, project.video, TimeRange_t::Make(T(1), T(3)), 3, 3);
  CompositionRenderer_t single(project.composition, project.video);
  cg::Image_t frame, expected;
  Time_t time;
  int64_t index = 30;
  int64_t packets = 0;
  while (source.Next(frame, time)) {
    ASSERT_EQ(Compare(time, T(index, 30)), 0);
    // The decoding thread counts its packets while the reader asks.
    EXPECT_GE(source.packetsDecoded(), packets);
    packets = source.packetsDecoded();
    if (index % 7 == 0) {
      single.RenderFrame(time, expected);
      ASSERT_EQ(std::memcmp(frame.Data(), expected.Data(), std::size_t(frame.Stride()) * frame.Height()), 0) << index;
    }
    ++index;
  }
  EXPECT_EQ(index, 120);
  EXPECT_GT(packets, 0);
}

TEST(AvFrameSourceThreads, CancelFromAnotherThreadEndsTheRun) {
  const TwoClips_t project;
  for (int round = 0; round < 3; ++round) {
    CompositionFrameSource_t source(project.composition, project.video, TimeRange_t::Make(gcTimeZero, T(5)), 2, 2);
    std::atomic<int> read{0};
    std::thread reader([&] {
      cg::Image_t frame;
      Time_t time;
      while (source.Next(frame, time)) ++read;
    });
    while (read.load() < 5 + round * 10) std::this_thread::yield();
    source.Cancel();
    reader.join();
    EXPECT_LT(read.load(), 150);
  }
}

}  // namespace av_frame_source_thread_tests
