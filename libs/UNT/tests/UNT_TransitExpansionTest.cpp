// The transit expansion over the builder's sample timetable: successors of a stop with their
// allowances, costs and flags, the path rules (no step to the stop the entry stands on, no
// second boarding of a strand), mode folding, the walking limit, the next-day query near
// midnight, and the straight walking time, speeds and the forward/reverse decision.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MDB_Dates.h"
#include "MDB_RouteConfig.h"
#include "RTE_TransitExpansion.h"
#include "UNT_TransitFileFixture.h"

namespace unt_transit_expansion_test {

namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;
using Entry = _rte_multi_entry_type;

constexpr uint32_t kNone = 0xFFFFFFFFu;

class TransitExpansion : public ::testing::Test {
 protected:
  void SetUp() override {
    model = tt::SampleTimetable();
    date_type const monday{12, 21, 2026};
    time_type const six{6, 0, 0};
    MDB_rte_multi_init_config(&cfg, &monday, &six);
  }
  void Open() {
    ASSERT_EQ(folder.Open(model, &layout), MDB_OK);
    ws = std::make_unique<_rte_multimodal_ws_type>();
    ASSERT_EQ(mdb_create_blk_heap(&heap, memory.data(), static_cast<uint32_t>(memory.size()), 64), MDB_OK);
    ws->transitWa = &folder.wa;
    ws->fronts.heap = &heap;
    ws->mapIds[0] = model.maps[0];
    ws->mapCount = 1;
    ws->startMinutes = 360;
    ws->queryDay = 2;
    ws->targetPos[0] = scposn_type{model.stops[5].lat, model.stops[5].lon};
    rte_multi_init_speeds(ws.get(), &cfg);
  }
  // An entry at a stop (1-based id).
  Entry Stop(uint32_t id, uint32_t mode = 1) {
    Entry e;
    e.entryNode = id;
    rte_multi_entry_set_kind(&e, kRteMultiKindStop);
    e.entryFlags |= mode << 16;
    return e;
  }
  std::vector<Entry*> Open0() {
    std::vector<Entry*> all;
    RTE_multi_open_list_iter it;
    RTE_multi_open_list_init_iter(&ws->fronts.open[0], &it);
    for (RTE_multi_open_list_start_iter_least(&it); RTE_multi_open_list_get_iter(&it) != nullptr;
         RTE_multi_open_list_incr_iter(&it)) {
      all.push_back(RTE_multi_open_list_get_iter(&it));
    }
    return all;
  }
  static uint32_t Mode(Entry const* e) { return (e->entryFlags >> 16) & 31; }

  TransitFolder_t folder;
  tt::File_t model;
  tt::Layout_t layout;
  _MDB_rte_multi_config_type cfg;
  std::vector<uint8_t> memory = std::vector<uint8_t>(64 * 200);
  mdb_blk_heap_wa_type heap;
  std::unique_ptr<_rte_multimodal_ws_type> ws;
};

TEST_F(TransitExpansion, StopSuccessors) {
  // A ride from stop 2 back to itself is never a successor.
  tt::Segment_t loop = model.stops[2].forward[0];
  loop.target = 2;
  model.stops[2].forward.push_back(loop);
  Open();
  Entry e = Stop(3);
  ASSERT_EQ(expand_multi_adjs(&e, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  std::vector<Entry*> const s = Open0();
  ASSERT_EQ(s.size(), 2u);
  // Line A to stop 3: leaves 06:04, 2 minutes: allowance max(120, 5) + 240.
  EXPECT_EQ(s[0]->entryNode, 4u);
  EXPECT_EQ(s[0]->entryLink, layout.strandIds[0]);
  EXPECT_EQ(s[0]->entryTime, 360);
  EXPECT_EQ(s[0]->entryCost, 360 + 120);
  EXPECT_EQ(rte_multi_entry_kind(s[0]), kRteMultiKindStop);
  EXPECT_EQ(Mode(s[0]), 2u);
  EXPECT_TRUE(s[0]->entryFlags & kRteMultiEntryTransit);
  EXPECT_TRUE(s[0]->entryFlags & (1u << 21));  // it waited
  EXPECT_EQ((s[0]->entryFlags >> 22) & 0xFF, 0u);  // the first ride is no transfer
  EXPECT_EQ(s[0]->entryParent, &e);
  // Line B to stop 5: leaves 06:05, 3 minutes.
  EXPECT_EQ(s[1]->entryNode, 6u);
  EXPECT_EQ(s[1]->entryTime, 300 + 180);
  EXPECT_EQ(s[1]->entryHeur, 0);  // stop 5 is the target
  EXPECT_GT(s[0]->entryHeur, 0);
  EXPECT_EQ(rte_multi_entry_children(&e), 2u);
  EXPECT_EQ(ws->restrictedLinkOk[0], 0);
}

TEST_F(TransitExpansion, NoSecondBoardingAndTransfers) {
  // Stop 3 also has a ride back on line A.
  tt::Segment_t back = model.stops[2].forward[0];
  back.target = 2;
  model.stops[3].forward.push_back(back);
  model.stops[3].forward[0].flags |= tt::kSegStoredLength;
  Open();
  Entry rode = Stop(3, 2);
  rode.entryLink = layout.strandIds[0];
  rode.entryFlags |= kRteMultiEntryTransit;
  Entry walked = Stop(4, 1);
  walked.entryParent = &rode;
  walked.entryFlags |= kRteMultiEntryTransit;
  ASSERT_EQ(expand_multi_adjs(&walked, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  std::vector<Entry*> s = Open0();
  ASSERT_EQ(s.size(), 1u);  // line A is not boarded again; the walk stays
  EXPECT_EQ(s[0]->entryNode, 6u);
  EXPECT_EQ(Mode(s[0]), 1u);
  EXPECT_EQ(s[0]->entryWalk, 900);
  // On line A at stop 2: staying is no transfer, line B is one.
  Open();
  Entry on_a = Stop(3, 2);
  on_a.entryLink = layout.strandIds[0];
  on_a.entryFlags |= kRteMultiEntryTransit;
  ASSERT_EQ(expand_multi_adjs(&on_a, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  s = Open0();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ((s[0]->entryFlags >> 22) & 0xFF, 0u);
  EXPECT_EQ((s[1]->entryFlags >> 22) & 0xFF, 1u);
  cfg.maxTransfers = 0;
  Open();
  ASSERT_EQ(expand_multi_adjs(&on_a, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  EXPECT_EQ(Open0().size(), 1u);
}

TEST_F(TransitExpansion, RideSummaryRefusesASecondBoarding) {
  // With the path's summary of rides kept as the search keeps it: line A, ridden before the
  // walk, is not boarded again, and the summary is what says so.
  tt::Segment_t back = model.stops[2].forward[0];
  back.target = 2;
  model.stops[3].forward.push_back(back);
  model.stops[3].forward[0].flags |= tt::kSegStoredLength;
  Open();
  // Line A was ridden at stop 1, two steps back: neither the parent rule nor the nearest-stop
  // rule stands in the way of the ride from stop 4 back to stop 3.
  Entry root = Stop(2, 1);
  Entry rode = Stop(1, 2);
  rode.entryLink = layout.strandIds[0];
  rode.entryFlags |= kRteMultiEntryTransit;
  rode.entryParent = &root;
  rode.entryRides = rte_multi_child_rides(&root);
  Entry walked = Stop(4, 1);
  walked.entryParent = &rode;
  walked.entryFlags |= kRteMultiEntryTransit;
  walked.entryRides = rte_multi_child_rides(&rode);
  ASSERT_TRUE(rte_multi_rides_complete(&walked));
  EXPECT_NE(walked.entryRides & rte_multi_ride_bit(layout.strandIds[0], 2), 0u);
  ASSERT_EQ(expand_multi_adjs(&walked, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  std::vector<Entry*> s = Open0();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(Mode(s[0]), 1u);
  EXPECT_EQ(s[0]->entryRides, rte_multi_child_rides(&walked)) << "successors carry the summary on";
  // A summary without the ride (its bit cleared) lets the strand be boarded: it is trusted.
  Open();
  walked.entryRides = 1;
  ASSERT_EQ(expand_multi_adjs(&walked, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  EXPECT_EQ(Open0().size(), 2u);
}

TEST_F(TransitExpansion, ModeFolding) {
  cfg.modeEnabled[9] = 0, cfg.modeEnabled[8] = 0, cfg.modeEnabled[4] = 1;
  EXPECT_EQ(rte_multi_fold_mode(&cfg, 9), 2);  // 9 folds into 8 only, not into 4
  EXPECT_EQ(rte_multi_fold_mode(&cfg, 8), 4);
  EXPECT_EQ(rte_multi_fold_mode(&cfg, 6), 6);  // enabled by default
  cfg.modeEnabled[8] = 1;
  EXPECT_EQ(rte_multi_fold_mode(&cfg, 9), 8);
  cfg.modeEnabled[8] = 0;
  cfg.modeEnabled[10] = 0;
  EXPECT_EQ(rte_multi_fold_mode(&cfg, 10), 7);
  cfg.modeWeight[2] = 255;  // mode 2 excluded: so are the modes folded into it
  uint16_t const mask = rte_multi_mode_mask(&cfg);
  EXPECT_FALSE(mask & (1u << 2));
  EXPECT_FALSE(mask & (1u << 9));
  EXPECT_TRUE(mask & (1u << 8));
  cfg.modeWeight[2] = 128;
  model.stops[2].forward[1].mode = 9;
  Open();
  Entry e = Stop(3);
  ASSERT_EQ(expand_multi_adjs(&e, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  std::vector<Entry*> const s = Open0();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(Mode(s[1]), 2u);
}

TEST_F(TransitExpansion, WalkingLimit) {
  model.stops[3].forward[0].flags |= tt::kSegStoredLength;  // 900 m
  for (auto [walked, created] : {std::pair{12100, true}, std::pair{12101, false}}) {
    Open();
    Entry e = Stop(4);
    e.entryWalk = static_cast<uint16_t>(walked);
    ASSERT_EQ(expand_multi_adjs(&e, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
    EXPECT_EQ(Open0().size(), created ? 1u : 0u) << walked;
  }
}

TEST_F(TransitExpansion, NextDayNearMidnight) {
  Open();
  ws->startMinutes = 1430;  // 23:50
  ws->maxHeur = 65535;
  Entry e = Stop(1);
  e.entryFlags |= 1u << 31;
  ASSERT_EQ(expand_multi_adjs(&e, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  std::vector<Entry*> const s = Open0();
  ASSERT_EQ(s.size(), 1u);
  // None today after 23:50; tomorrow 06:00, and the 10 minutes to midnight on top.
  EXPECT_EQ(s[0]->entryTime, 120 + 360 * 60 + 600);
  // Without the bit only today is asked.
  Open();
  ws->startMinutes = 1430;
  Entry late = Stop(1);
  ASSERT_EQ(expand_multi_adjs(&late, nullptr, nullptr, &cfg, ws.get(), nullptr), MDB_OK);
  EXPECT_TRUE(Open0().empty());
}

TEST(TransitSearchBasics, StraightTimeSpeedsAndDirection) {
  EXPECT_EQ(rte_multi_speed_cms(10), 447u);
  EXPECT_EQ(rte_multi_speed_cms(3), 134u);
  scposn_type const a{0, 0}, b{1 << 20, 0};  // 9784 m apart
  EXPECT_EQ(rte_multi_straight_time(&a, &b, 1u << 31, 447), (2u * 9784 * 100 + 1) / (2 * 447));
  EXPECT_EQ(rte_multi_straight_time(&a, &b, 1u << 31, 0), 0u);
  date_type const d{12, 21, 2026}, next{12, 22, 2026};
  time_type const t{8, 0, 0}, later{8, 1, 0}, with_seconds{8, 0, 30};
  EXPECT_FALSE(rte_multi_is_reverse(&d, &t, &d, &t));  // equal: forward
  EXPECT_TRUE(rte_multi_is_reverse(&d, &t, &d, &later));
  EXPECT_FALSE(rte_multi_is_reverse(&d, &later, &d, &t));
  EXPECT_TRUE(rte_multi_is_reverse(&d, &later, &next, &t));
  EXPECT_FALSE(rte_multi_is_reverse(&d, &with_seconds, &d, &later));  // 08:00:30 counts as 08:01
}

}  // namespace unt_transit_expansion_test
