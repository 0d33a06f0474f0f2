// The route request's calculation attempts over stand-in steps: request checks, the repeat of
// a detour, the memory repeats, the loosening after no route, and the monetary costs of a
// failed attempt rolled back.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_RouteConfig.h"
#include "MDB_Lines.h"
#include "RTE_CalcRoute.h"

namespace unt_calc_route_test {

// A finder that answers from a script, laying a route of the scripted length at the search
// buffer's aligned start on success, and recording each attempt's settings.
struct Script_t {
  std::vector<unsigned> answers;
  std::vector<uint32_t> route_m;
  uint8_t level = 2;
  int locates = 0;
  size_t calls = 0;
  std::vector<uint8_t> max_lvl, max_solutions;
  static unsigned Locate(MDB_rte_srch_wa_type* s, RTE_located_type* out, void* ud) {
    ++static_cast<Script_t*>(ud)->locates;
    s->start_goal.map_id = s->dest_goal.map_id = 1;
    *out = RTE_located_type{};
    return 0;
  }
  static unsigned Find(MDB_rte_srch_wa_type* s, MDB_work_area_tag_type*, void* buf, uint32_t, RTE_attempt_report_type* r,
                       void* ud) {
    auto* sc = static_cast<Script_t*>(ud);
    size_t const i = sc->calls++;
    sc->max_lvl.push_back(s->cfg->max_lvl);
    sc->max_solutions.push_back(s->cfg->max_solutions);
    if (s->money_wa) {
      // Every attempt records one key; a failed one must leave no trace.
      s->money_wa->items[s->money_wa->cnt++] = 100 + i;
      s->money_wa->status += 10;
    }
    // A calculation that keeps repeating is stopped here with an answer no attempt gives.
    if (i >= 300) return 99;
    unsigned const rc = i < sc->answers.size() ? sc->answers[i] : 3;
    if (rc == 0) {
      auto* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(buf) + 7) & ~uintptr_t{7});
      auto* rte = new (at) MDB_rte_type{};
      rte->links = reinterpret_cast<MDB_rte_node_id_type*>(at + sizeof(MDB_rte_type));
      rte->link_cnt = 1;
      new (rte->links) MDB_rte_node_id_type{};
      rte->links[0].dist = 77;
      rte->dist = i < sc->route_m.size() ? sc->route_m[i] : 1000;
      r->level = sc->level;
    }
    return rc;
  }
};

class Calc_t : public ::testing::Test {
 public:
  Calc_t() : mBuf(1 << 17) {
    MDB_init_route_config(&mCfg);
    MDB_init_rte_srch_wa(&mSrch);
    mSrch.start_posn = {0x10000000, 0x01000000};
    mSrch.goal_posn = {0x10000000 + 100000 * 107, 0x01000000};  // 100 km north
    mSrch.start_radius = 500;
    mSrch.buf = reinterpret_cast<uint8_t*>(mBuf.data()) + 4;  // an unaligned buffer
    mSrch.buf_size = static_cast<uint32_t>(mBuf.size() * 8 - 4);
    mSrch.cfg = &mCfg;
    mSrch.map_enum_ud = &mScript;
    mSteps.locate = Script_t::Locate;
    mSteps.find = Script_t::Find;
    mSteps.ud = &mScript;
  }
  uint32_t Run() { return rte_calc_route(&mSrch, &mSteps); }

  std::vector<uint64_t> mBuf;
  MDB_rte_cfg_type mCfg{};
  MDB_rte_srch_wa_type mSrch;
  Script_t mScript;
  RTE_calc_route_steps_type mSteps;
};

TEST_F(Calc_t, BadRequestsTouchNoMap) {
  mSrch.start_radius = 0;
  EXPECT_EQ(Run(), 1u);
  mSrch.start_radius = 500;
  void* const buf = mSrch.buf;
  mSrch.buf = nullptr;
  EXPECT_EQ(Run(), 1u);
  mSrch.buf = buf;
  uint64_t const size = mSrch.buf_size;
  mSrch.buf_size = (uint64_t{1} << 32) + 65536;
  EXPECT_EQ(Run(), 1u) << "4 GiB is not wrapped to a small size";
  mSrch.buf_size = size;
  mSrch.map_enum_ud = nullptr;
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(mScript.locates, 0);
  EXPECT_EQ(mScript.calls, 0u);
  // The request's own locator needs the map enumeration.
  mSrch.map_enum_ud = &mScript;
  EXPECT_EQ(MDB_calc_route(&mSrch), 1u);
}

TEST_F(Calc_t, ALongDetourIsRepeatedOnceAtLevelZero) {
  mCfg.max_lvl = 4;
  mCfg.toll_factor = 3;
  uint32_t const straight = MDB_flat_dist(&mSrch.start_posn, &mSrch.goal_posn) / 107;
  mScript.answers = {0, 0};
  mScript.route_m = {2 * straight + 10001, 2 * straight + 10001};
  ASSERT_EQ(Run(), 0u);
  EXPECT_EQ(mSrch.attempt_cnt, 2);
  ASSERT_EQ(mScript.max_lvl.size(), 2u);
  EXPECT_EQ(mScript.max_lvl[0], 3) << "forbidden tolls cap the level at 3";
  EXPECT_EQ(mScript.max_lvl[1], 0);
  EXPECT_EQ(mCfg.toll_factor, 255);
  // The route lies at the buffer's first aligned byte, sized as a block.
  ASSERT_NE(mSrch.rte, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(mSrch.rte) % 8, 0u);
  EXPECT_LT(reinterpret_cast<uint8_t*>(mSrch.rte) - static_cast<uint8_t*>(mSrch.buf), 8);
  EXPECT_EQ(mSrch.rte->links[0].dist, 77u);
  EXPECT_EQ(mSrch.rte_size, 112u + 48);

  // A route within twice the distance plus 10 km is kept at once.
  mScript = Script_t{};
  mScript.answers = {0};
  mScript.route_m = {2 * straight + 10000};
  MDB_init_route_config(&mCfg);
  ASSERT_EQ(Run(), 0u);
  EXPECT_EQ(mSrch.attempt_cnt, 1);
}

TEST_F(Calc_t, APedestrianOutOfMemoryGetsMoreSolutionsOnce) {
  mCfg.vehicle_kind = 4;
  mCfg.max_solutions = 12;
  mCfg.max_lvl = 2;
  mCfg.mem_retry_mark = 0;
  mScript.answers = {2, 0};
  mScript.route_m = {1000, 1000};
  ASSERT_EQ(Run(), 0u);
  ASSERT_EQ(mScript.max_solutions.size(), 2u);
  EXPECT_EQ(mScript.max_solutions[0], 12);
  EXPECT_EQ(mScript.max_solutions[1], 18);
  EXPECT_EQ(mCfg.mem_retry_mark, 0) << "cleared after the repeat at the configured level";
}

TEST_F(Calc_t, NoRouteLoosensAvoidancesUntilNothingIsLeft) {
  mCfg.road_class_avoid[3] = 255;
  mCfg.road_class_avoid[0] = 10;
  mCfg.max_distance = 0xFFFFFFFF;
  mScript.answers = {3, 3, 0};
  ASSERT_EQ(Run(), 0u);
  EXPECT_EQ(mSrch.attempt_cnt, 3);
  EXPECT_NE(mSrch.relaxed2 & 0x02, 0) << "road-class group 3 loosened";
  // Everything answered with no route: 7 once nothing is left to loosen.
  mScript = Script_t{};
  MDB_init_route_config(&mCfg);
  mCfg.max_distance = 0xFFFFFFFF;
  EXPECT_EQ(Run(), kRteNoRoute);
  EXPECT_GT(mSrch.attempt_cnt, 1);
  // A vehicle kind that the access loosening prohibits again still runs out of loosenings.
  mScript = Script_t{};
  MDB_init_route_config(&mCfg);
  mCfg.max_distance = 0xFFFFFFFF;
  mCfg.vehicle_kind = 9;
  mCfg.access_cost_general = 0xFFFFFFFF;
  EXPECT_EQ(Run(), kRteNoRoute);
  EXPECT_LT(mScript.calls, 300u);
  // A bounded search is not loosened.
  mScript = Script_t{};
  MDB_init_route_config(&mCfg);
  mCfg.max_distance = 50000;
  EXPECT_EQ(Run(), kRteNoRoute);
  EXPECT_EQ(mSrch.attempt_cnt, 1);
}

TEST_F(Calc_t, SettingsPreparedBeforeTheFirstAttempt) {
  struct Case_t {
    uint8_t start_class, goal_class;
    uint8_t in[4], out[4];
  };
  // Ends on class-3 roads (group 2) lift a forbidden group-2 level; an end on a class-1 road
  // (group 1) does not. Equal open levels become 0 first.
  for (Case_t const c : {Case_t{3, 3, {128, 128, 255, 128}, {0, 0, 0, 0}}, Case_t{1, 3, {128, 128, 255, 128}, {0, 0, 255, 0}},
                         Case_t{3, 3, {1, 2, 3, 255}, {1, 2, 3, 255}}}) {
    Script_t script;
    script.answers = {0};
    mSteps.ud = &script;
    mSrch.map_enum_ud = &script;
    MDB_init_route_config(&mCfg);
    for (int i = 0; i < 4; ++i) mCfg.road_class_avoid[i] = c.in[i];
    mCfg.unpaved_factor = 3;
    mCfg.extra_cost_on = 0;
    struct Locate_t {
      static unsigned Fn(MDB_rte_srch_wa_type*, RTE_located_type* out, void*) {
        *out = RTE_located_type{};
        return 0;
      }
    };
    mSteps.locate = Locate_t::Fn;
    mSrch.start_goal.flags = uint32_t{c.start_class} << 6;
    mSrch.dest_goal.flags = uint32_t{c.goal_class} << 6;
    ASSERT_EQ(Run(), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mCfg.road_class_avoid[i], c.out[i]) << int{c.start_class} << " " << i;
    EXPECT_EQ(mCfg.unpaved_factor, 20);
  }
}

TEST_F(Calc_t, AFailedAttemptLeavesNoMonetaryCosts) {
  uint64_t keys[8] = {};
  MDB_rte_monetary_cost_wa_t money;
  MDB_rte_init_monetary_cost_wa(&money);
  money.items = keys;
  money.cap = 8;
  money.cnt = 1;
  keys[0] = 500;  // from an earlier calculation
  money.status = 5;
  mSrch.money_wa = &money;
  mCfg.max_lvl = 3;
  mCfg.vehicle_kind = 0;
  mCfg.ppd_on = 0;
  mCfg.avoid_ferries = 0;
  mScript.answers = {2, 0};
  mScript.route_m = {1000, 1000};
  ASSERT_EQ(Run(), 0u);
  EXPECT_EQ(money.mark, 1u);
  ASSERT_EQ(money.cnt, 2u) << "the first attempt's key was dropped";
  // Both runs sorted as one at the end.
  EXPECT_EQ(keys[0], 101u);
  EXPECT_EQ(keys[1], 500u);
  EXPECT_EQ(money.status, 15u);
  money.items = nullptr;
}

}  // namespace unt_calc_route_test
