// The export pipeline's threads (the frame source's, the loops' queue, the writer's converters
// and encoders, its finishing thread) also run under ThreadSanitizer: a whole export with
// sound, and a cancel from another thread in the middle of one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AV_ExportLoop.h"
#include "AV_ExportMovies.h"
#include "TLX_TestFolder.h"

namespace av_export_thread_tests {

using namespace av;

TEST(AvExportThreads, AWholeExportWithSound) {
  tlx::test::TempFolder_t folder("av_export_threads_");
  av_export_loop::Options_t options;
  options.size = cg::Size_t{160, 120};
  const std::string path = (folder.Path() / "movie.mp4").string();
  const auto outcome =
      av_export_loop::Export(av_export_movies::CompositionOf(av_export_movies::Movie("indexfirst4.mp4")), path, options);
  ASSERT_TRUE(outcome.ended);
  ASSERT_FALSE(outcome.error) << outcome.error->Text();
  EXPECT_EQ(outcome.writerStatus, AssetWriterStatus_t::completed);
  EXPECT_EQ(outcome.videoFrames, 120);
  EXPECT_GT(outcome.audioFrames, 44100 * 4 - 100);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(AvExportThreads, ACancelFromAnotherThread) {
  tlx::test::TempFolder_t folder("av_export_threads_");
  std::atomic<bool> cancel{false};
  std::atomic<int> frames{0};
  av_export_loop::Options_t options;
  options.size = cg::Size_t{160, 120};
  options.cancel = &cancel;
  options.onVideoFrame = [&](const SampleBuffer_t&) { ++frames; };
  std::thread canceller([&] {
    while (frames.load() < 30) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancel = true;
  });
  const std::string path = (folder.Path() / "movie.mp4").string();
  const auto outcome =
      av_export_loop::Export(av_export_movies::CompositionOf(av_export_movies::Movie("indexfirst4.mp4")), path, options);
  canceller.join();
  ASSERT_TRUE(outcome.ended);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_LT(outcome.videoFrames, 120);
  EXPECT_TRUE(av_export_movies::FolderNames(folder.Path()).empty());
}

}  // namespace av_export_thread_tests
