// The tables of the gauge data kinds are built on first use, which can come from several
// threads at once (drawing, catalogue thumbnails, export): every thread must see them whole.
// Runs under ThreadSanitizer with the other threading tests.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "HUD_ValueData.h"
#include "HUD_WidgetType.h"

namespace hud_valuedata_thread_tests {

using hud::ValueData_t;
using hud::ValueDataType_t;

// What one thread reads of the tables, starting from its first use.
struct Seen_t {
  size_t keys = 0, titles = 0, labels = 0, types = 0, laps = 0;
  std::wstring lapTitle, speedLabel, paceText;
  ValueDataType_t fromKey = ValueDataType_t::none, fromTitle = ValueDataType_t::none;
};

TEST(HudValueDataThreads, FirstUseFromManyThreadsSeesWholeTables) {
  constexpr int cThreads = 8;
  std::vector<Seen_t> seen(cThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < cThreads; ++i) {
    threads.emplace_back([&seen, i] {
      Seen_t& mine = seen[static_cast<size_t>(i)];
      std::wostringstream errors;
      // Each thread starts with a different table.
      switch (i % 4) {
        case 0: mine.titles = ValueData_t::TypeToLocalizedTitleMap().size(); break;
        case 1: mine.keys = ValueData_t::StringToTypeMap().size(); break;
        case 2: mine.labels = ValueData_t::TypeToLocalizedLabelMap().size(); break;
        default: mine.types = ValueData_t::Types().size(); break;
      }
      mine.keys = ValueData_t::StringToTypeMap().size();
      mine.titles = ValueData_t::TypeToLocalizedTitleMap().size();
      mine.labels = ValueData_t::TypeToLocalizedLabelMap().size();
      mine.types = ValueData_t::Types().size();
      mine.laps = ValueData_t::LapTypes().size();
      mine.lapTitle = hud::TitleStringForWidgetType(hud::WidgetType_t(ValueDataType_t::currentLapNumber));
      mine.speedLabel = ValueData_t::LabelStringForType(ValueDataType_t::speed);
      mine.paceText = ValueData_t::ValueStringForType(0.2, 0, 0, ValueDataType_t::pace, L"-");
      mine.fromKey = ValueData_t::TypeFromString(L"totalLapCount", errors);
      mine.fromTitle = ValueData_t::TypeFromLocalizedTitle(mine.lapTitle);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Seen_t& mine : seen) {
    EXPECT_EQ(mine.keys, 38u);
    EXPECT_EQ(mine.titles, 38u);
    EXPECT_EQ(mine.labels, 37u);
    EXPECT_EQ(mine.types, 38u);
    EXPECT_EQ(mine.laps, 7u);
    EXPECT_EQ(mine.lapTitle, seen[0].lapTitle);
    EXPECT_FALSE(mine.lapTitle.empty());
    EXPECT_EQ(mine.speedLabel, seen[0].speedLabel);
    EXPECT_EQ(mine.paceText, L"0:05");
    EXPECT_EQ(mine.fromKey, ValueDataType_t::totalLapCount);
    EXPECT_EQ(mine.fromTitle, ValueDataType_t::currentLapNumber);
  }
}

}  // namespace hud_valuedata_thread_tests
