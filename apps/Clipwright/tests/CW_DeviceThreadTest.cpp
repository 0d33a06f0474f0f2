// Threads asking a camera for its logs at once (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "CW_CameraVolumes.h"
#include "CW_Device.h"
#include "THR_Cancel.h"
#include "TLX_TestFolder.h"

namespace cw_devicethreadtest {

class Counting_t : public thr::CancelRequestedFunctor_t {
 public:
  bool operator()() const override {
    ++calls;
    return false;
  }
  mutable std::atomic<long> calls{0};
};

TEST(DeviceThreads, TwoThreadsAskingAtOnceReadTheLogsOnce) {
  tlx::test::TempFolder_t volume("cw_threads_");
  cw_camera_volumes::MakeCamera(volume.Path(), 6, 20);
  const std::string root = volume.Path().string();
  const std::string movie = root + "/DCIM/100KAVO/CLIP0003.MP4";

  // The cancel tests of one whole read and of one lookup, asked on one thread.
  Counting_t alone;
  EXPECT_EQ(Device(root).gpxFileForMovieFile(movie, &alone), root + "/GPX/TRACK0003.gpx");
  Counting_t lookup;
  Device once(root);
  once.receiveDatabaseIfNeeded(nullptr);
  once.gpxFileForMovieFile(movie, &lookup);
  ASSERT_GT(alone.calls.load(), lookup.calls.load());

  for (int round = 0; round < 5; ++round) {
    Device device(root);
    Counting_t first;
    Counting_t second;
    std::optional<std::string> found[2];
    std::thread a([&] { found[0] = device.gpxFileForMovieFile(movie, &first); });
    std::thread b([&] { found[1] = device.gpxFileForMovieFile(movie, &second); });
    a.join();
    b.join();
    EXPECT_EQ(found[0], root + "/GPX/TRACK0003.gpx");
    EXPECT_EQ(found[1], found[0]);
    // One thread read the logs and looked up; the other only looked up.
    EXPECT_EQ(first.calls.load() + second.calls.load(), alone.calls.load() + lookup.calls.load());
  }
}

// A lookup whose own read is cancelled at its first log while another thread starts to read
// the logs: the lookup reads the logs under the lock that the filling holds, so the two never
// touch the logs at once.
class StartsTheFillerThenCancels_t : public thr::CancelRequestedFunctor_t {
 public:
  explicit StartsTheFillerThenCancels_t(std::function<void()> start) : mStart(std::move(start)) {}
  bool operator()() const override {
    if (!mStarted) {
      mStarted = true;
      mStart();
    }
    return true;
  }

 private:
  std::function<void()> mStart;
  mutable bool mStarted = false;
};

TEST(DeviceThreads, ALookupAfterACancelledReadWhileAnotherThreadReads) {
  tlx::test::TempFolder_t volume("cw_threads_");
  cw_camera_volumes::MakeCamera(volume.Path(), 6, 20);
  const std::string root = volume.Path().string();
  const std::string movie = root + "/DCIM/100KAVO/CLIP0005.MP4";
  Device device(root);
  std::thread filler;
  const StartsTheFillerThenCancels_t cancel([&] { filler = std::thread([&] { device.receiveDatabaseIfNeeded(nullptr); }); });
  EXPECT_EQ(device.gpxFileForMovieFile(movie, &cancel), std::nullopt);
  ASSERT_TRUE(filler.joinable());
  filler.join();
  EXPECT_EQ(device.gpxFileForMovieFile(movie, nullptr), root + "/GPX/TRACK0005.gpx");
}

}  // namespace cw_devicethreadtest
