// The transit routing entry over the builder's sample timetable: the retry policy (walking
// limit widened when nothing is found, speed lowered and limit halved when memory runs out),
// equal ends, the caller's configuration left untouched; the instruction kinds of guidance
// and the validation of a stored journey for a new departure.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MDB_Dates.h"
#include "MDB_RouteConfig.h"
#include "RTE_CalcRoute.h"
#include "RTE_TransitGuidance.h"
#include "RTE_TransitRoute.h"
#include "RTE_TransitSolutions.h"
#include "UNT_TransitFileFixture.h"

namespace unt_transit_route_test {

namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;
using Node = _MDB_rte_multi_sol_node_type;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// The location step of these tests: both ends stand on stops as the test set them.
unsigned KeepEnds(MDB_rte_srch_wa_type*, RTE_located_type*, void*) { return MDB_OK; }

unsigned OpenTransit(void*, uint32_t const*, _MDB_multi_nod_wa_type* wa, uint8_t, uint8_t* opened, void* user) {
  *opened = 0;
  if (unsigned const s = static_cast<TransitFolder_t*>(user)->OpenInto(wa)) return s;
  *opened = 1;
  return MDB_OK;
}

struct Script_t {
  _MDB_rte_multi_config_type* cfg = nullptr;
  unsigned answer = 3;
  std::vector<std::pair<uint32_t, uint32_t>> seen;  // (walk heuristic mph, walking limit)
};

unsigned Scripted(void* user) {
  auto* s = static_cast<Script_t*>(user);
  s->seen.push_back({s->cfg->walkHeuristicMph, s->cfg->maxWalkDistance});
  return s->answer;
}

_MDB_rte_multi_config_type Defaults() {
  _MDB_rte_multi_config_type cfg;
  date_type const monday{12, 21, 2026};
  time_type const six{6, 3, 0};
  MDB_rte_multi_init_config(&cfg, &monday, &six);
  return cfg;
}

TEST(TransitRouteAttempts, RetryPolicy) {
  using Seen = std::vector<std::pair<uint32_t, uint32_t>>;
  struct Case_t {
    unsigned answer;
    uint8_t mph;
    uint32_t limit;
    unsigned result;
    Seen seen;
  } const cases[] = {
      // No route: the walking limit doubles up to 96560 metres.
      {3, 10, 13000, 3, {{10, 13000}, {10, 26000}, {10, 52000}, {10, 96560}}},
      // Memory: lower the speed, halve the limit, lower the speed, halve the limit.
      {2, 10, 13000, 2, {{10, 13000}, {8, 13000}, {8, 6500}, {6, 6500}}},
      // The speed cannot be lowered and the limit is too small to halve: 2 at once.
      {2, 4, 3218, 2, {{4, 3218}}},
  };
  for (Case_t const& c : cases) {
    _MDB_rte_multi_config_type cfg = Defaults();
    cfg.walkHeuristicMph = c.mph;
    cfg.maxWalkDistance = c.limit;
    Script_t script;
    script.cfg = &cfg;
    script.answer = c.answer;
    EXPECT_EQ(rte_multimodal_attempts(&cfg, Scripted, &script), c.result);
    EXPECT_EQ(script.seen, c.seen);
    if (c.answer == 2 && c.limit == 13000) {
      EXPECT_EQ(cfg.walkHeuristicMph, 6);
      EXPECT_EQ(cfg.maxWalkDistance, 3250u);
    }
  }
}

class TransitRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    model = tt::SampleTimetable();
    // A second strand of line A from stop 1 to stop 3, for changes within one line.
    model.strands.push_back(tt::Strand_t{0, {1, 2, 3}});
    ASSERT_EQ(folder.Open(model, &layout), MDB_OK);
    cfg = Defaults();
    std::memset(cfg.modeWeight, 0, sizeof cfg.modeWeight);
    MDB_init_rte_srch_wa(&srch);
    memory.resize(256 * 1024);
    srch.buf = memory.data();
    srch.buf_size = memory.size();
    srch.transit_cfg = &cfg;
    srch.aux_cb = OpenTransit;
    srch.aux_ud = &folder;
  }
  void Ends(uint32_t from, uint32_t to) {
    auto const goal = [&](uint32_t stop) {
      MDB_rte_goal_type g;
      g.posn = scposn_type{model.stops[stop].lat, model.stops[stop].lon};
      g.node_a = stop + 1, g.node_b = kNone, g.lnk = kNone, g.map_id = model.maps[0], g.flags = 0x4000002u;
      return g;
    };
    srch.start_goal = goal(from), srch.dest_goal = goal(to);
    srch.start_posn = srch.start_goal.posn, srch.goal_posn = srch.dest_goal.posn;
  }
  Node StopNode(uint32_t stop, uint32_t strand) {
    Node n;
    n.solTransitId = stop + 1;
    n.solLink = strand;
    n.solMapId = model.maps[0];
    return n;
  }

  TransitFolder_t folder;
  tt::File_t model;
  tt::Layout_t layout;
  _MDB_rte_multi_config_type cfg;
  MDB_rte_srch_wa_type srch;
  std::vector<uint8_t> memory;
};

TEST_F(TransitRoute, EndsAndConfiguration) {
  // Equal positions: 1, nothing else touched.
  Ends(0, 3);
  srch.goal_posn = srch.start_posn;
  EXPECT_EQ(rte_multimodal_route(&srch, KeepEnds, nullptr), 1u);
  // One semicircle apart: the journey is planned.
  Ends(0, 3);
  srch.goal_posn.lat = srch.start_posn.lat + 1;
  _MDB_rte_multi_config_type const before = cfg;
  ASSERT_EQ(rte_multimodal_route(&srch, KeepEnds, nullptr), MDB_OK);
  EXPECT_EQ(srch.transit_sol_cnt, 1);
  ASSERT_NE(srch.transit_sols, nullptr);
  EXPECT_EQ(srch.transit_sols->solTotalTime, 13 * 60u);
  EXPECT_EQ(std::memcmp(&before, &cfg, sizeof cfg), 0);
  // No route to stop 4 (no ride arrives there): the walking limit was widened between the
  // attempts, and the caller's configuration is bit for bit as it was.
  Ends(0, 4);
  EXPECT_EQ(rte_multimodal_route(&srch, KeepEnds, nullptr), MDB_NONE);
  EXPECT_EQ(std::memcmp(&before, &cfg, sizeof cfg), 0);
  // Too little memory on every attempt: 2, and again the configuration is unchanged.
  Ends(0, 3);
  srch.buf_size = 256;
  EXPECT_EQ(rte_multimodal_route(&srch, KeepEnds, nullptr), MDB_NO_ROOM);
  EXPECT_EQ(std::memcmp(&before, &cfg, sizeof cfg), 0);
}

// A preset start stop is hidden from the location of the ends and put back for the move onto
// it: the start then stands on that stop, without a nearest-stop search.
TEST_F(TransitRoute, APresetStartStopIsKeptOutOfTheLocation) {
  struct Seen_t {
    bool called = false;
    uint32_t const* preset = nullptr;
  } seen;
  auto const locate = [](MDB_rte_srch_wa_type* s, RTE_located_type*, void* ud) -> unsigned {
    auto* seen = static_cast<Seen_t*>(ud);
    seen->called = true;
    seen->preset = s->start_multi_sol;
    return MDB_OK;
  };
  Ends(0, 3);
  uint32_t const stop = 1;  // stop 0's id
  srch.transit_start = 1;
  srch.start_multi_sol = &stop;
  srch.start_goal.node_a = kNone;
  ASSERT_EQ(rte_multimodal_route(&srch, locate, &seen), MDB_OK);
  EXPECT_TRUE(seen.called);
  EXPECT_EQ(seen.preset, nullptr);
  EXPECT_EQ(srch.start_multi_sol, &stop);
  EXPECT_EQ(srch.start_goal.node_a, stop);
  EXPECT_EQ(srch.start_goal.lnk, kNone);
  EXPECT_EQ(srch.start_goal.flags, 0x4000002u);
  // A failing location step's code comes back, and the preset is put back all the same.
  auto const fails = [](MDB_rte_srch_wa_type*, RTE_located_type*, void*) -> unsigned { return 5; };
  EXPECT_EQ(rte_multimodal_route(&srch, fails, nullptr), 5u);
  EXPECT_EQ(srch.start_multi_sol, &stop);
}

TEST_F(TransitRoute, InstructionKinds) {
  uint32_t const a1 = layout.strandIds[0], b1 = layout.strandIds[1], a2 = layout.strandIds[2];
  struct Case_t {
    uint32_t in, out, wait;
    uint8_t kind;
  } const cases[] = {
      {a1, a1, 300, kRteGuideStay},    // one strand
      {a1, a2, 299, kRteGuideStay},    // strands of one line, a short wait
      {a1, a2, 300, kRteGuideChange},  // strands of one line, a long wait
      {a1, b1, 0, kRteGuideChange},    // another line
      {a1, kNone, 600, kRteGuideStay},
  };
  for (Case_t const& c : cases) {
    Node prev = StopNode(0, c.in), node = StopNode(1, c.out), next = StopNode(2, kNone);
    node.solWait = c.wait;
    EXPECT_EQ(rte_multimodal_guide_kind(&folder.wa, &prev, &node, &next), c.kind) << c.wait;
  }
  Node road;
  Node access = StopNode(0, kNone);
  access.solFlags |= kRteSolAccess;
  Node stop = StopNode(0, a1);
  EXPECT_EQ(rte_multimodal_guide_kind(&folder.wa, &road, &stop, &stop), kRteGuideBoard);
  EXPECT_EQ(rte_multimodal_guide_kind(&folder.wa, &stop, &stop, &road), kRteGuideAlight);
  EXPECT_EQ(rte_multimodal_guide_kind(&folder.wa, &road, &access, &stop), kRteGuideEnter);
  EXPECT_EQ(rte_multimodal_guide_kind(&folder.wa, &stop, &access, &road), kRteGuideLeave);
  EXPECT_EQ(rte_multimodal_guide_kind(&folder.wa, &road, &stop, nullptr), kRteGuideStopOnly);
}

TEST_F(TransitRoute, GuidanceLabelsAJourney) {
  Ends(0, 3);
  ASSERT_EQ(rte_multimodal_route(&srch, KeepEnds, nullptr), MDB_OK);
  MDB_rte_multi_sol_type const& sol = *srch.transit_sols;
  // Stop 0 boards, stops 1 and 2 stay on, stop 3 alights; no manoeuvre at stops.
  ASSERT_EQ(sol.solNodeCount, 4u);
  uint8_t const kinds[] = {kRteGuideBoard, kRteGuideStay, kRteGuideStay, kRteGuideAlight};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sol.solNodes[i].solGuideFlags & 15u, kinds[i]) << i;
    EXPECT_EQ(sol.solNodes[i].solManeuver, 31);
  }
}

// The merge pass without walking pieces (no map cache): a street node between two accesses,
// reached along the first access's street and left back along it, is folded into the first
// access (the walk between the accesses is what remains); a last street node on the link of
// the access before it, walked the other way, is folded into that access and the header's
// total and time move by the change.
TEST_F(TransitRoute, GuidanceFoldsWalksBackAlongOneStreet) {
  constexpr uint32_t kStreet = 40;
  auto const access = [&](uint32_t id, uint32_t link, uint32_t walk, uint32_t time, bool back) {
    Node n = StopNode(id, link);
    n.solFlags |= kRteSolAccess | (back ? 1u << 6 : 0u);
    n.solLegWalk = walk, n.solLegTime = time;
    return n;
  };
  auto const road = [&](uint32_t id, uint32_t link, uint32_t walk, uint32_t time, bool back) {
    Node n;
    n.solRoadNode = id, n.solLink = link, n.solMapId = model.maps[0];
    n.solFlags = back ? 1u << 6 : 0u;
    n.solLegWalk = walk, n.solLegTime = time;
    return n;
  };
  uint32_t const a1 = layout.strandIds[0];
  // Stop, exit onto the street, 50 m to its node, 30 m back to the next entrance, stop.
  std::vector<Node> nodes = {StopNode(0, a1), access(5, kStreet, 50, 40, false), road(7, kStreet, 30, 25, true),
                             access(6, kNone, 0, 0, false), StopNode(1, kNone)};
  MDB_rte_multi_sol_type sol;
  sol.solNodes = nodes.data();
  sol.solNodeCount = static_cast<uint32_t>(nodes.size());
  EXPECT_EQ(RTE_get_multimodal_guidance(nullptr, &folder.wa, &sol, nullptr, nullptr, nullptr, &cfg, nullptr, 0), MDB_OK);
  ASSERT_EQ(sol.solNodeCount, 4u);
  EXPECT_EQ(nodes[1].solTransitId, 6u);
  EXPECT_EQ(nodes[1].solLegWalk, 20u);
  EXPECT_EQ(nodes[1].solLegTime, 15u);
  EXPECT_EQ(nodes[2].solTransitId, 7u);
  // Stop, exit, 80 m along the street to its node; the destination lies back the other way.
  nodes = {StopNode(0, a1), access(5, kStreet, 80, 300, false), road(7, kStreet, 0, 120, true)};
  sol = MDB_rte_multi_sol_type();
  sol.solNodes = nodes.data();
  sol.solNodeCount = 3;
  sol.solTotalTime = 1000;
  sol.solTime = time_type{8, 30, 0};
  EXPECT_EQ(RTE_get_multimodal_guidance(nullptr, &folder.wa, &sol, nullptr, nullptr, nullptr, &cfg, nullptr, 0), MDB_OK);
  ASSERT_EQ(sol.solNodeCount, 2u);
  EXPECT_EQ(nodes[1].solLegTime, 180u);
  EXPECT_EQ(sol.solTotalTime, 1000u - 240u);
  EXPECT_EQ(sol.solTime.hour * 60 + sol.solTime.minute, 8 * 60 + 26);
}

TEST_F(TransitRoute, Validation) {
  MDB_rte_validate_wa_type v;
  v.transitCb = OpenTransit;
  v.transitUser = &folder;
  v.config = &cfg;
  time_type t;
  date_type d;
  Node two[2] = {StopNode(0, layout.strandIds[0]), StopNode(1, kNone)};
  EXPECT_EQ(MDB_multimodal_validate(&v, two, 2, 0, &t, &d), MDB_NONE);
  // The stored journey from stop 0 to stop 3, validated for its own departure: boarding
  // takes 4 minutes (06:07), line A leaves 06:10 and reaches stop 3 at 06:16.
  Ends(0, 3);
  ASSERT_EQ(rte_multimodal_route(&srch, KeepEnds, nullptr), MDB_OK);
  std::vector<Node> nodes(srch.transit_sols->solNodes, srch.transit_sols->solNodes + srch.transit_sols->solNodeCount);
  ASSERT_EQ(MDB_multimodal_validate(&v, nodes.data(), static_cast<uint32_t>(nodes.size()), 0, &t, &d), MDB_OK);
  EXPECT_EQ(t.hour, 6);
  EXPECT_EQ(t.minute, 16);
  EXPECT_EQ(nodes[0].solTime.minute, 10);
  // On Sunday at 07:47 the stop is reached at 07:51, after the last run of line A (07:50).
  cfg.departDate = date_type{12, 20, 2026};
  cfg.departTime = time_type{7, 47, 0};
  EXPECT_EQ(MDB_multimodal_validate(&v, nodes.data(), static_cast<uint32_t>(nodes.size()), 0, &t, &d), MDB_NONE);
}

}  // namespace unt_transit_route_test
