// Date texts written by several threads at once, in every style, in several zones and with the
// locale changed between rounds: each text must be the one that a thread writing its first
// date would give (a thread that has made no formatter yet).
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BASE_Chrono.h"

namespace base_chrono_thread_test {

using namespace base::chrono;

struct Case_t {
  double seconds;
  double offset;
  DateFormatFlag_t date;
  TimeFormatFlag_t time;
};

std::vector<Case_t> Cases() {
  std::vector<Case_t> cases;
  for (double seconds : {1394003289.0, 1710000037.9}) {  // 2014-03-05 07:08:09, 2024-03-09 16:00:37 UTC
    for (double offset : {0.0, 3600.0, -19800.0, 45296.7}) {
      for (int date = 0; date <= 2; ++date) {
        for (int time = 0; time <= 2; ++time) {
          cases.push_back({seconds, offset, DateFormatFlag_t(date), TimeFormatFlag_t(time)});
        }
      }
    }
  }
  return cases;
}

std::wstring Text(const Case_t& c) { return StringFromTime(c.seconds, c.offset, c.date, c.time); }

// Each case's text as a new thread writes it first.
std::vector<std::wstring> FirstTexts(const std::vector<Case_t>& cases) {
  std::vector<std::wstring> texts(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) std::thread([&, i] { texts[i] = Text(cases[i]); }).join();
  return texts;
}

void SetLocale(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(locale, status);
  ASSERT_TRUE(U_SUCCESS(status));
}

TEST(ChronoTimeThreads, TextsAreThoseOfAFirstCallOnEveryThreadLocaleStyleAndZone) {
  const icu::Locale saved = icu::Locale::getDefault();
  const char* const locales[] = {"en_US", "de_DE", "ja_JP"};
  const std::vector<Case_t> cases = Cases();
  std::vector<std::vector<std::wstring>> expected;
  for (const char* name : locales) {
    SetLocale(icu::Locale(name));
    expected.push_back(FirstTexts(cases));
  }
  // The locales do write different texts, and the first ones are ICU's styles.
  const size_t shortShort = 4;  // first time, offset 0, short date, short time
  ASSERT_EQ(eShortDate, cases[shortShort].date);
  ASSERT_EQ(eShortTime, cases[shortShort].time);
  EXPECT_EQ(L"3/5/14, 7:08\u202FAM", expected[0][shortShort]);
  EXPECT_EQ(L"05.03.14, 07:08", expected[1][shortShort]);
  EXPECT_NE(expected[0][shortShort], expected[2][shortShort]);

  // Every worker goes through each locale twice, the cases shuffled anew in each round, so
  // that styles, zones and locales follow one another in every order.
  constexpr int kThreads = 4;
  constexpr int kRounds = 6;
  std::barrier sync(kThreads + 1);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kThreads; ++w) {
    workers.emplace_back([&, w] {
      std::mt19937 random(static_cast<unsigned>(w + 1));
      std::vector<size_t> order(cases.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      for (int round = 0; round < kRounds; ++round) {
        sync.arrive_and_wait();  // the locale of this round is set
        for (int pass = 0; pass < 2; ++pass) {
          std::shuffle(order.begin(), order.end(), random);
          for (size_t i : order) {
            if (Text(cases[i]) != expected[round % 3][i]) ++mismatches;
          }
        }
        sync.arrive_and_wait();  // done with this round
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    SetLocale(icu::Locale(locales[round % 3]));
    sync.arrive_and_wait();
    sync.arrive_and_wait();
  }
  for (std::thread& worker : workers) worker.join();
  SetLocale(saved);
  EXPECT_EQ(0, mismatches.load());
}

}  // namespace base_chrono_thread_test
