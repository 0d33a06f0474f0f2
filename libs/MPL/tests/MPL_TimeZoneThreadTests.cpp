// Eight threads asking the time-zone lookup at once get the answers one thread gets: each
// has its own state and its own copy of the time-zone image; the table of states, the once-
// per-reason log and the thread-exit clean-up are shared (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <thread>
#include <vector>

#include "FND_Bundle.h"
#include "GEO_Position.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneStartUp.h"
#include "TLX_MapImage.h"
#include "TLX_TestFolder.h"

namespace mpl_time_zone_thread_tests {

std::vector<int> Ask(mpl::TimeZone_t const& zone) {
  std::vector<int> answers;
  geo::Position_t place;
  for (int i = 0; i < 40; ++i) {
    place.LatDegrees(-60 + 3 * i);
    place.LonDegrees(-170 + 8 * i);
    answers.push_back(zone.OffsetFromUtcInSeconds(place, 1600000000L + 86400L * 9 * i));
  }
  return answers;
}

TEST(MplTimeZoneThreads, EightThreadsAtOnceAnswerAsOne) {
  mpl_time_zone_start_up::RegisterTimeZoneMapStrategy();
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  for (bool withImage : {false, true}) {
    SCOPED_TRACE(withImage);
    tlx::test::TempFolder_t folder("tlx_tz_threads_");
    if (withImage) {
      tlx::mapbuild::Tile_t tile;
      tile.name = "TIMEZONE";
      tlx::mapbuild::WriteMapImage((folder.Path() / "tmaptz.img").string(),
                                   std::vector<tlx::mapbuild::Built_t>{tlx::mapbuild::Build(tile)});
    }
    fnd::Bundle_t::ResetMainForTesting(folder.Path().string());
    mpl::TimeZone_t zone;
    std::vector<int> one;
    std::thread([&] { one = Ask(zone); }).join();
    std::vector<std::vector<int>> many(8);
    std::vector<std::thread> threads;
    for (auto& answers : many) threads.emplace_back([&zone, &answers] { answers = Ask(zone); });
    for (std::thread& thread : threads) thread.join();
    for (auto const& answers : many) EXPECT_EQ(answers, one);
    fnd::Bundle_t::ResetMainForTesting();
  }
  unsetenv("TZ");
  tzset();
}

}  // namespace mpl_time_zone_thread_tests
