// The project's composition is handed to other threads (a render, the export) while the
// main thread drops and rebuilds it: a reader must only ever see a whole composition.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TestSupport.h"
#include "TLX_TestFolder.h"

namespace project_movie_thread_test {

TEST(ProjectMovieThreads, ReadersSeeOnlyWholeCompositions) {
  tlx::test::TempFolder_t folder{"project_movie_thread_"};
  project_test::Library_t library(folder.Path() / "Library");
  std::filesystem::create_directories(project_test::Narrow(app::AppProjectInfosPath()));
  std::vector<std::shared_ptr<RawMovieInfo>> records;
  for (const char* name : {"a", "b", "c"}) {
    av_movie_fixtures::MovieSpec_t spec;
    // Whole strings assigned: GCC 12's optimised build reports a false overflow on a literal here.
    spec.width = 80, spec.height = 60, spec.rate = std::string("10"), spec.seconds = std::string("1");
    records.push_back(RawMovieInfo::initWithMovieFile(
        project_test::Wide(project_test::MakeMovie(folder.Path() / (std::string(name) + ".mp4"), spec))));
    ASSERT_TRUE(records.back());
  }
  auto project = ProjectInfo::initWithRawMovieInfos(records);

  std::atomic<bool> done{false};
  std::atomic<int> seen{0}, partial{0};
  std::thread reader([&] {
    while (!done.load()) {
      std::shared_ptr<const av::MutableComposition_t> movie = project->currentMovie();
      if (!movie) continue;
      ++seen;
      av::Time_t covered = av::gcTimeZero;
      for (const av::MutableCompositionTrack_t* track : movie->tracksWithMediaType(av::MediaType_t::video)) {
        for (const auto& segment : track->segments()) {
          if (!segment.isEmpty()) covered = av::Add(covered, segment.timeMapping.target.duration);
        }
      }
      if (av::GetSeconds(movie->duration()) != 3.0 || av::GetSeconds(covered) != 3.0) ++partial;
    }
  });
  for (int round = 0; round < 30; ++round) {
    ASSERT_TRUE(project->movie());
    ASSERT_TRUE(project->videoCompositionForRenderSize({80, 60}));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    project->flushMovie();
  }
  ASSERT_TRUE(project->movie());
  while (seen.load() == 0) std::this_thread::yield();
  done = true;
  reader.join();
  EXPECT_EQ(partial.load(), 0);
}

}  // namespace project_movie_thread_test
