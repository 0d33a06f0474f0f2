// Eight threads asking the time-zone lookup at once get the answers one thread gets: each
// has its own state and its own copy of the time-zone image; the table of states, the once-
// per-reason log and the thread-exit clean-up are shared (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "FND_Bundle.h"
#include "GEO_Position.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneStartUp.h"
#include "TLX_MapImage.h"
#include "TLX_TestFolder.h"
#include "TLX_ZoneRecords.h"

namespace mpl_time_zone_thread_tests {

std::vector<int> Ask(mpl::TimeZone_t const& zone) {
  std::vector<int> answers;
  // Across the two zones of the map and the sea beside them (24-bit semicircles).
  for (int i = 0; i < 60; ++i) {
    geo::Position_t const place((i % 5 - 2) * 0x1000 * 256, (i % 7 - 3) * 0x2400 * 256);
    answers.push_back(zone.OffsetFromUtcInSeconds(place, 1600000000L + 86400L * 13 * i));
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
      using namespace tlx::mapbuild;
      ZoneTable_t const table = BuildZoneTable({NorthernZone(), SouthernZone()});
      std::vector<ZoneSquare_t> const squares = {{0x4000, 0, 0x3000, static_cast<uint16_t>(table.offsets[0])},
                                                 {-0x4000, 0, 0x3000, static_cast<uint16_t>(table.offsets[1])}};
      WriteMapImage((folder.Path() / "tmaptz.img").string(),
                    std::vector<Built_t>{Build(ZoneMapTile(squares, table, 1))});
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
    // With the map, both zones answer (+01:00 or +02:00 and -03:00 or -02:00) beside Berlin's.
    if (withImage) {
      EXPECT_NE(std::find(one.begin(), one.end(), -3 * 3600), one.end());
      EXPECT_NE(std::find(one.begin(), one.end(), -2 * 3600), one.end());
    }
    fnd::Bundle_t::ResetMainForTesting();
  }
  unsetenv("TZ");
  tzset();
}

}  // namespace mpl_time_zone_thread_tests
