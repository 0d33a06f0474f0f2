// The export asks a project for the clip, the graph factory and the gauge values of each frame
// from its own queue while the main thread flushes and rebuilds the project's tracks: the
// reader must only ever see one whole build, and what it holds must outlive the flush.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AV_Time.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "TLX_FakeTimeZone.h"

namespace project_telemetry_thread_test {

using project_telemetry_support::Log;

TEST(ProjectTelemetryThreads, ExportReadsWhileTheMainThreadRebuilds) {
  project_telemetry_support::TelemetryProjects_t projects("project_telemetry_thread_");
  constexpr long start = 1600000000;
  auto a = projects.Record(4, *Log(start, 30), 0, "a");
  auto b = projects.Record(4, *Log(start + 500, 30), 1, "b");
  auto fit = projects.FitRecord(4, projects.Activity(60), 10, "fit");
  auto project = projects.Project({a, b, fit, a});
  ASSERT_EQ(project->clips().size(), 4u);
  // The reader alone asks the time zone (the fake is not made for two threads).
  tlx::test::FakeTimeZone_t zone(0);
  project->buildTracksIfNecessary();

  std::atomic<bool> done{false};
  std::atomic<int> frames{0}, withData{0}, wrong{0};
  std::thread exporter([&] {
    for (int frame = 0; !done.load() || frame < 200; ++frame) {
      const av::Time_t t = av::Time_t::Make(frame % 160, 10);  // 0 to 15.9 s
      const std::shared_ptr<ClipInfo> clip = project->clipAtTime(t);
      const auto factory = project->graphFactoryForClip(clip);
      const auto values = project->getValueDataMapAtTime(&t);
      ++frames;
      const auto movieTime = values->find(hud::ValueDataType_t::movieTime);
      if (!clip || !factory || movieTime == values->end() || movieTime->second.value.value() != av::GetSeconds(t)) {
        ++wrong;
      }
      if (values->size() == 39) ++withData;
    }
  });
  for (int round = 0; round < 40; ++round) {
    project->flushTrack();
    if (round % 2 == 0) {
      project->buildTracksIfNecessary();
      const av::Time_t t = av::Time_t::Make(round, 4);
      (void)project->interpolatedTrackStatsAtTime(&t);
      EXPECT_FALSE(project->track()->empty());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  done = true;
  exporter.join();
  EXPECT_GE(frames.load(), 200);
  EXPECT_GT(withData.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace project_telemetry_thread_test
