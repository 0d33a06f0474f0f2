// Departure schedules: the best interval, time of day and departure as tables of cases, the
// schedule record's fields (day masks, the packing of times, the 64-entry limit) and the
// seven-day search for the next departure.
#include <gtest/gtest.h>

#include "MDB_Dates.h"
#include "RTE_TransitSchedules.h"
#include "UNT_TransitFileFixture.h"

namespace unt_transit_schedules_test {

namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;

TEST(TransitSchedules, BestInterval) {
  struct Case_t {
    _rte_interval_frequency iv;
    bool reverse;
    uint16_t time;
    unsigned status;
    uint16_t best, wait;
  };
  _rte_interval_frequency const every15{360, 15, 4};  // 06:00, 06:15, 06:30, 06:45
  _rte_interval_frequency const once{500, 0, 1};
  Case_t const cases[] = {
      {every15, false, 380, MDB_OK, 390, 10},  {every15, true, 380, MDB_OK, 375, 5},
      {every15, true, 360, MDB_OK, 360, 0},    {every15, false, 410, MDB_NONE, 1440, 1440},
      {every15, false, 300, MDB_OK, 360, 60},  {every15, true, 500, MDB_OK, 405, 95},  // the last departure
      {every15, true, 359, MDB_NONE, 1440, 1440}, {once, false, 499, MDB_OK, 500, 1},
      {once, true, 600, MDB_OK, 500, 100},
  };
  for (Case_t const& c : cases) {
    uint8_t index = 0;
    uint16_t best = 0, wait = 0;
    EXPECT_EQ(rte_sched_get_best_interval(&c.iv, 1, c.reverse, c.time, &index, &best, &wait), c.status) << c.time;
    EXPECT_EQ(best, c.best) << c.time << (c.reverse ? " reverse" : "");
    EXPECT_EQ(wait, c.wait) << c.time;
  }
  // Of several, the smallest wait; the first wins a tie.
  _rte_interval_frequency const two[] = {{365, 10, 5}, {367, 10, 5}, {363, 10, 5}};
  uint8_t index = 9;
  uint16_t best = 0, wait = 0;
  ASSERT_EQ(rte_sched_get_best_interval(two, 3, false, 366, &index, &best, &wait), MDB_OK);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(wait, 1);
  _rte_interval_frequency const tie[] = {{370, 0, 1}, {370, 0, 1}};
  ASSERT_EQ(rte_sched_get_best_interval(tie, 2, false, 366, &index, &best, &wait), MDB_OK);
  EXPECT_EQ(index, 0);
}

TEST(TransitSchedules, BestTimeOfDayAndCombined) {
  uint16_t const times[] = {300, 420, 600};
  struct Case_t {
    bool reverse;
    uint16_t time;
    unsigned status;
    uint16_t best, wait;
  };
  Case_t const cases[] = {{false, 420, MDB_OK, 420, 0}, {true, 419, MDB_OK, 300, 119}, {false, 601, MDB_NONE, 1440, 1440},
                          {true, 299, MDB_NONE, 1440, 1440}, {false, 301, MDB_OK, 420, 119}, {true, 600, MDB_OK, 600, 0}};
  for (Case_t const& c : cases) {
    uint16_t best = 0, wait = 0;
    EXPECT_EQ(rte_sched_get_best_tod(times, 3, c.reverse, c.time, &best, &wait), c.status) << c.time;
    EXPECT_EQ(best, c.best) << c.time;
    EXPECT_EQ(wait, c.wait) << c.time;
  }
  uint16_t best = 0, wait = 0;
  // Interval wait 7 against a time of day with wait 3: the time of day.
  _rte_interval_frequency const iv{407, 0, 1};
  uint16_t const tod[] = {403};
  ASSERT_EQ(rte_sched_get_best_time(&iv, 1, tod, 1, false, 400, &best, &wait), MDB_OK);
  EXPECT_EQ(best, 403);
  EXPECT_EQ(wait, 3);
  // Interval wait 0: taken without looking at the times.
  _rte_interval_frequency const now{400, 0, 1};
  uint16_t const same[] = {400};
  ASSERT_EQ(rte_sched_get_best_time(&now, 1, same, 1, false, 400, &best, &wait), MDB_OK);
  EXPECT_EQ(wait, 0);
  // Interval wait 7 and no time of day after the time: the interval stands.
  uint16_t const early[] = {390};
  ASSERT_EQ(rte_sched_get_best_time(&iv, 1, early, 1, false, 400, &best, &wait), MDB_OK);
  EXPECT_EQ(best, 407);
  EXPECT_EQ(rte_sched_get_best_time(&iv, 1, early, 1, false, 408, &best, &wait), MDB_NONE);
  EXPECT_EQ(rte_sched_get_best_time(&iv, 0, early, 0, false, 408, &best, &wait), MDB_OK);  // both empty
  EXPECT_EQ(best, 1440);
}

TEST(TransitSchedules, RecordFields) {
  TransitFolder_t folder;
  tt::File_t f;
  tt::Schedule_t s;
  s.days = tt::Day(2) | tt::Day(3);
  s.intervals = {tt::Interval_t{tt::Day(2), 360, 4, 15}, tt::Interval_t{tt::Day(3), 1000, 2, 30}};
  // Three times in one group: a pair in three bytes, the third in two; 4095 uses all 12 bits.
  s.groups = {tt::Group_t{tt::Day(2), {700, 1439, 1200}}, tt::Group_t{tt::Day(3), {50}}};
  tt::Schedule_t big;
  big.days = 0x7F;
  big.groups = {tt::Group_t{0x7F, {}}};
  for (uint16_t t = 0; t < 65; ++t) big.groups[0].times.push_back(static_cast<uint16_t>(10 * t));
  f.schedules = {s, big};
  tt::Layout_t layout;
  ASSERT_EQ(folder.Open(f, &layout), MDB_OK);
  _rte_interval_frequency iv[64];
  uint16_t times[64];
  uint8_t ni = 0, nt = 0;
  ASSERT_EQ(read_adjacency_schedules(&folder.wa, layout.scheduleRefs[0], false, tt::Day(2), 0, iv, &ni, times, &nt),
            MDB_OK);
  ASSERT_EQ(ni, 1);
  EXPECT_EQ(iv[0].ivStart, 360);
  EXPECT_EQ(iv[0].ivPeriod, 15);
  EXPECT_EQ(iv[0].ivCount, 4);
  ASSERT_EQ(nt, 3);
  EXPECT_EQ(times[0], 700);  // sorted
  EXPECT_EQ(times[1], 1200);
  EXPECT_EQ(times[2], 1439);
  // Forward keeps what is still to come; reverse what has been.
  ASSERT_EQ(read_adjacency_schedules(&folder.wa, layout.scheduleRefs[0], false, tt::Day(2), 1000, iv, &ni, times, &nt),
            MDB_OK);
  EXPECT_EQ(ni, 0);
  EXPECT_EQ(nt, 2);
  ASSERT_EQ(read_adjacency_schedules(&folder.wa, layout.scheduleRefs[0], true, tt::Day(2), 1000, iv, &ni, times, &nt),
            MDB_OK);
  EXPECT_EQ(ni, 1);
  EXPECT_EQ(nt, 1);
  ASSERT_EQ(read_adjacency_schedules(&folder.wa, layout.scheduleRefs[0], false, tt::Day(3), 0, iv, &ni, times, &nt),
            MDB_OK);
  EXPECT_EQ(ni, 1);
  EXPECT_EQ(iv[0].ivStart, 1000);
  ASSERT_EQ(nt, 1);
  EXPECT_EQ(times[0], 50);
  EXPECT_EQ(read_adjacency_schedules(&folder.wa, layout.scheduleRefs[0], false, tt::Day(1), 0, iv, &ni, times, &nt),
            MDB_NONE);
  // 65 valid times: 2 with the first 64 kept; fewer valid at a later time fit.
  EXPECT_EQ(read_adjacency_schedules(&folder.wa, layout.scheduleRefs[1], false, tt::Day(5), 0, iv, &ni, times, &nt),
            MDB_NO_ROOM);
  EXPECT_EQ(nt, 64);
  EXPECT_EQ(read_adjacency_schedules(&folder.wa, layout.scheduleRefs[1], false, tt::Day(5), 5, iv, &ni, times, &nt),
            MDB_OK);
  EXPECT_EQ(nt, 64);
}

TEST(TransitSchedules, NextDepartureWithinSevenDays) {
  TransitFolder_t folder;
  tt::File_t f = tt::SampleTimetable();
  // Stop 0's ride leaves once a day at 06:00.
  f.schedules[0].intervals = {tt::Interval_t{0x7F, 360, 1, 0}};
  tt::Layout_t layout;
  ASSERT_EQ(folder.Open(f, &layout), MDB_OK);
  date_type date{12, 19, 2026};  // a Saturday, day 7
  ASSERT_EQ(mdb_get_day_of_week(&date), 7);
  time_type time{23, 50, 0};
  RTE_get_multi_adj_next_time(&folder.wa, &date, &time, f.maps[0], 1, nullptr, nullptr);
  EXPECT_EQ(date.day, 20);
  EXPECT_EQ(time.hour, 6);
  EXPECT_EQ(time.minute, 0);
  // A departure later the same day.
  time = {5, 59, 0}, date = {12, 19, 2026};
  RTE_get_multi_adj_next_time(&folder.wa, &date, &time, f.maps[0], 1, nullptr, nullptr);
  EXPECT_EQ(date.day, 19);
  EXPECT_EQ(time.hour, 6);
  // Stop 2 has two rides: the earlier departure of either (line B runs on weekdays only).
  date = {12, 21, 2026}, time = {6, 3, 0};  // a Monday
  RTE_get_multi_adj_next_time(&folder.wa, &date, &time, f.maps[0], 3, nullptr, nullptr);
  EXPECT_EQ(time.minute, 4);  // line A at 06:04 before line B at 06:05
  uint32_t const strand_b = layout.strandIds[1];
  date = {12, 21, 2026}, time = {6, 3, 0};
  RTE_get_multi_adj_next_time(&folder.wa, &date, &time, f.maps[0], 3, nullptr, &strand_b);
  EXPECT_EQ(time.minute, 5);
}

}  // namespace unt_transit_schedules_test
