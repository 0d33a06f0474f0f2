// The worker threads of a track's ascent and descent: every item of a call runs once,
// also while other threads make calls of their own or an item makes one, and after the
// workers were woken ahead of a call; what an item throws reaches the caller; and tracks
// on several threads at once, their legs measured and their batches computed on the
// workers, answer what one thread alone computes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GDB_AscentBatches.h"
#include "GDB_BatchWorkers.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"

namespace gdbascentbatchesthreadtest {

using gdb::BatchWorkers_t;
using gdb::Track_t;
using gdb::Trackpoint_t;

// Counts the runs of each item of one call.
struct Counted_t {
  explicit Counted_t(std::size_t count) : runs(count) {}
  void operator()(std::size_t i) { runs[i].fetch_add(1); }
  bool EachOnce() const {
    for (auto const& r : runs) {
      if (r.load() != 1) return false;
    }
    return true;
  }
  std::vector<std::atomic<int>> runs;
};

TEST(GdbBatchWorkers, RunEveryItemOnceAlsoWhenCallsMeet) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{9}, std::size_t{5000}}) {
    Counted_t counted(count);
    BatchWorkers_t::Run(count, counted);
    EXPECT_TRUE(counted.EachOnce()) << count << " items";
  }
  // Workers woken ahead of a call that comes late, or not at all, serve the calls after.
  BatchWorkers_t::Prepare();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  BatchWorkers_t::Prepare();
  for (const std::size_t count : {std::size_t{2}, std::size_t{700}}) {
    Counted_t counted(count);
    BatchWorkers_t::Run(count, counted);
    EXPECT_TRUE(counted.EachOnce()) << count << " items after a wake-up";
  }
  // Four threads calling at once, some waking the workers first: one of them has the
  // workers, the others run alone.
  std::vector<std::thread> callers;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&good, t] {
      for (int round = 0; round < 40; ++round) {
        Counted_t counted(300);
        if ((round + t) % 3 != 0) BatchWorkers_t::Prepare();
        BatchWorkers_t::Run(counted.runs.size(), counted);
        if (counted.EachOnce()) good.fetch_add(1);
      }
    });
  }
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(good.load(), 160);
  // An item that makes a call of its own.
  Counted_t inner(50);
  std::atomic<int> outerRuns{0};
  auto outer = [&](std::size_t i) {
    outerRuns.fetch_add(1);
    if (i == 3) BatchWorkers_t::Run(inner.runs.size(), inner);
  };
  BatchWorkers_t::Run(8, outer);
  EXPECT_EQ(outerRuns.load(), 8);
  EXPECT_TRUE(inner.EachOnce());
}

// With a look-ahead every item runs once and is announced once, on the thread that runs
// it, before it runs; every item but each thread's first is announced, the rest never.
TEST(GdbBatchWorkers, LookAheadAnnouncesEachItemOnItsOwnThreadBeforeItRuns) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{64}, std::size_t{3000}}) {
    std::vector<std::atomic<int>> runs(count);
    std::vector<std::atomic<int>> announced(count);
    std::vector<std::atomic<int>> announcedFirst(count);  // announced before it ran
    std::vector<std::thread::id> announcer(count);
    std::vector<std::thread::id> runner(count);
    std::atomic<int> wrongThread{0};
    auto item = [&](std::size_t i) {
      runner[i] = std::this_thread::get_id();
      if (announced[i].load() == 1 && announcer[i] != runner[i]) wrongThread.fetch_add(1);
      runs[i].fetch_add(1);
    };
    auto ahead = [&](std::size_t i) {
      announcer[i] = std::this_thread::get_id();
      if (runs[i].load() == 0) announcedFirst[i].fetch_add(1);
      announced[i].fetch_add(1);
    };
    BatchWorkers_t::Prepare();
    BatchWorkers_t::Run(count, item, ahead);
    std::size_t notAnnounced = 0;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(runs[i].load(), 1) << i << " of " << count;
      EXPECT_LE(announced[i].load(), 1) << i << " of " << count;
      EXPECT_EQ(announced[i].load(), announcedFirst[i].load()) << i << " of " << count;
      if (announced[i].load() == 0) ++notAnnounced;
    }
    EXPECT_EQ(wrongThread.load(), 0) << count << " items";
    // Only each thread's first item goes unannounced.
    EXPECT_GE(notAnnounced, std::size_t{1}) << count << " items";
    EXPECT_LE(notAnnounced, std::size_t{BatchWorkers_t::WorkerCount()} + 1) << count << " items";
  }
}

TEST(GdbBatchWorkers, WhatAnItemThrowsReachesTheCallerAfterEveryItemRan) {
  Counted_t counted(400);
  auto item = [&counted](std::size_t i) {
    counted(i);
    if (i % 97 == 5) throw std::runtime_error("item " + std::to_string(i));
  };
  EXPECT_THROW(BatchWorkers_t::Run(counted.runs.size(), item), std::runtime_error);
  EXPECT_TRUE(counted.EachOnce());
  // The workers serve the next call as before.
  Counted_t next(400);
  BatchWorkers_t::Run(next.runs.size(), next);
  EXPECT_TRUE(next.EachOnce());
}

// About 6 m apart, a second apart, hills and noise that differ from track to track.
Track_t Hills(int points, int seed) {
  Track_t track;
  for (int i = 0; i < points; ++i) {
    Trackpoint_t p;
    p.Position = geo::Position_t(500000000 + i * 500 + seed * 1000, 100000000 + (i * 53 + seed) % 577);
    p.Time.Value(glo::Time_t(1600000000 + i));
    if ((i + seed) % 13 != 0) p.Altitude.Value(250.0 + 30.0 * std::sin((i + seed * 7) / 90.0) + ((i * 7919) % 17) * 0.1);
    track.push_back(p);
  }
  return track;
}

TEST(GdbBatchWorkers, TracksOnSeveralThreadsAnswerWhatOneThreadComputes) {
  gdb::AscentBatches_t::ParallelFrom(1);
  const std::size_t before = BatchWorkers_t::ItemsOnWorkers();
  constexpr int kThreads = 3;
  std::vector<Track_t> tracks;
  std::vector<std::pair<double, double>> expected;
  for (int t = 0; t < kThreads; ++t) {
    // The same points in a track of their own, computed on this thread alone; the track
    // of the threads below measures its legs on the workers.
    const Track_t alone = Hills(12000, t);
    double up = 0.0;
    double down = 0.0;
    ASSERT_TRUE(gdb::AscentDescentImpl(alone, alone.begin(), alone.end(), up, down));
    expected.emplace_back(up, down);
    tracks.push_back(Hills(12000, t));
  }
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Track_t& track = tracks[static_cast<std::size_t>(t)];
      auto const& [up, down] = expected[static_cast<std::size_t>(t)];
      if (track.Ascent().IsKnown() && track.Ascent().Value() == up && track.Descent().Value() == down) {
        good.fetch_add(1);
      }
      for (int round = 0; round < 12; ++round) {
        // An edit at the first point moves every batch, one more point and one less.
        Trackpoint_t extra = *track.begin();
        track.insert(track.begin(), extra);
        (void)track.Ascent();
        track.erase(track.begin());
        if (track.Ascent().IsKnown() && track.Ascent().Value() == up && track.Descent().Value() == down) {
          good.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  gdb::AscentBatches_t::ParallelFrom(0);
  EXPECT_EQ(good.load(), kThreads * 13);
  // The workers took part (where there are any).
  if (BatchWorkers_t::WorkerCount() > 0) {
    EXPECT_GT(BatchWorkers_t::ItemsOnWorkers(), before);
  }
}

}  // namespace gdbascentbatchesthreadtest
