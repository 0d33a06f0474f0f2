// Candidate maps of a route request's ends: enumeration, order of trial, the base map, the
// winner rule and the chain of overlapping maps between the start's and the goal's map.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MDB_RouteConfig.h"
#include "RTE_EndMaps.h"

namespace unt_end_maps_test {

MDB_rte_map_info_type Map(uint32_t id, MDB_bbox_type box, uint16_t product = 1, uint8_t base = 0) {
  MDB_rte_map_info_type m;
  m.map_id = id;
  m.bbox = box;
  m.product_id = product;
  m.family_id = 1;
  m.is_base = base;
  m.map_flags = 1u << 14;
  return m;
}

struct Client_t {
  std::vector<MDB_rte_map_info_type> maps;
  size_t next = 0;
  static uint8_t Enum(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                      MDB_rte_cfg_type const*, void* ud) {
    auto* c = static_cast<Client_t*>(ud);
    if (first) c->next = 0;
    if (c->next >= c->maps.size()) return 1;
    *info = c->maps[c->next++];
    return 0;
  }
};

TEST(EndMaps, CandidatesAreRoutableNearAndCountedOnce) {
  MDB_bbox_type const near{1000, 1000, 0, 0}, far{90000, 90000, 80000, 80000};
  Client_t client;
  client.maps = {Map(5, near), Map(5, near), Map(6, far), Map(7, near, 2)};
  MDB_rte_map_info_type unroutable = Map(8, near);
  unroutable.map_flags = 0;
  client.maps.push_back(unroutable);
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.mixed_families = 0;
  MDB_bbox_type const start{600, 600, 400, 400}, goal{700, 700, 500, 500};
  MDB_rte_map_info_type out[8];
  uint32_t cnt = 0;
  ASSERT_EQ(rte_collect_candidate_maps(Client_t::Enum, &client, &start, &goal, &cfg, out, 8, &cnt, nullptr, nullptr),
            0u);
  ASSERT_EQ(cnt, 2u);
  EXPECT_EQ(out[0].map_id, 5u);
  EXPECT_EQ(out[1].map_id, 7u);
  EXPECT_EQ(cfg.map_slot_cnt, 3) << "the far map takes a slot but is not kept; the repeat does neither";
  EXPECT_EQ(cfg.mixed_families, 1) << "map 7 is of another product";
  // Room for fewer candidates than the client offers.
  EXPECT_EQ(rte_collect_candidate_maps(Client_t::Enum, &client, &start, &goal, &cfg, out, 1, &cnt, nullptr, nullptr),
            2u);
}

TEST(EndMaps, AClientThatSetsTheMapCountOnItsLastCallKeepsIt) {
  // A client that offers only the maps near the ends but routes over a product of more tiles
  // says on its last call how many maps a calculation may hold: that number stands, capped by
  // the node index bits (the tiles between the ends are loaded while the search runs).
  struct Counting_t : Client_t {
    uint16_t last = 0;
    static uint8_t Enum(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const* a, MDB_bbox_type const* b,
                        MDB_rte_cfg_type const* cfg, void* ud) {
      auto* c = static_cast<Counting_t*>(ud);
      uint8_t const done = Client_t::Enum(first, info, a, b, cfg, ud);
      if (done) const_cast<MDB_rte_cfg_type*>(cfg)->map_slot_cnt = c->last;
      return done;
    }
  };
  MDB_bbox_type const near{1000, 1000, 0, 0};
  Counting_t client;
  client.maps = {Map(5, near), Map(6, near)};
  MDB_bbox_type const start{600, 600, 400, 400}, goal{700, 700, 500, 500};
  MDB_rte_map_info_type out[8];
  uint32_t cnt = 0;
  struct Case_t {
    uint16_t said;
    uint8_t bits;
    uint16_t kept;
  } const cases[] = {{17, 24, 17}, {300, 24, 255}, {1, 24, 1}};
  for (Case_t const& c : cases) {
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.node_index_bits = c.bits;
    client.last = c.said;
    ASSERT_EQ(rte_collect_candidate_maps(Counting_t::Enum, &client, &start, &goal, &cfg, out, 8, &cnt, nullptr, nullptr),
              0u);
    EXPECT_EQ(cnt, 2u);
    EXPECT_EQ(cfg.map_slot_cnt, c.kept) << c.said;
  }
}

TEST(EndMaps, OrderOfTrial) {
  scposn_type const at{500, 500};
  MDB_rte_map_info_type a = Map(1, {100, 100, 0, 0}), b = Map(2, {1000, 1000, 0, 0});
  a.sort_posn = b.sort_posn = &at;
  EXPECT_GT(cmp_maps(&a, &b), 0) << "of one product, the map holding the position first";
  EXPECT_LT(cmp_maps(&b, &a), 0);
  MDB_rte_map_info_type base = Map(3, {1000, 1000, 0, 0}, 1, 1);
  EXPECT_GT(cmp_maps(&base, &a), 0) << "base maps last";
  a.preferred = 1;
  EXPECT_LT(cmp_maps(&a, &b), 0) << "preferred first";
  a.preferred = 0;
  MDB_rte_map_info_type p22 = Map(4, {100, 100, 0, 0}, 22), p17 = Map(5, {100, 100, 0, 0}, 17),
                        p3 = Map(6, {100, 100, 0, 0}, 3);
  std::vector<MDB_rte_map_info_type> v = {p3, p22, a, p17};
  std::sort(v.begin(), v.end(), [](auto const& x, auto const& y) { return cmp_maps(&x, &y) < 0; });
  EXPECT_EQ(v[0].product_id, 17);
  EXPECT_EQ(v[1].product_id, 22);
  EXPECT_EQ(v[2].product_id, 1);
  EXPECT_EQ(v[3].product_id, 3);
  uint16_t const prefer = 3;
  p22.sort_product = &prefer;
  EXPECT_GT(cmp_maps(&p22, &p3), 0) << "the start map's product first for the goal";
}

TEST(EndMaps, BaseMapAndWinnerRule) {
  std::vector<MDB_rte_map_info_type> maps = {Map(1, {100, 100, 0, 0}), Map(2, {5000, 5000, 0, 0}, 9, 1),
                                             Map(3, {3000, 3000, 0, 0}, 9, 1), Map(4, {3000, 4000, 0, 0}, 9, 1)};
  EXPECT_EQ(rte_choose_base_map(maps.data(), 4, 99), 2) << "the smallest base map";
  EXPECT_EQ(rte_choose_base_map(maps.data(), 4, 4), 3) << "the start's own base map";
  EXPECT_EQ(rte_choose_base_map(maps.data(), 1, 4), -1);

  // A detailed best outside its own map, 100,000 units from the road.
  RTE_end_best_type best;
  RTE_end_candidate_type detail{100000, 0, 1, 1, 0};
  ASSERT_TRUE(rte_candidate_wins(&best, &detail, nullptr)) << "the first candidate wins";
  rte_take_winner(&best, &detail, 0);
  RTE_end_candidate_type base400{100000 - 400 * 107, 1, 9, 1, 0}, base200{100000 - 200 * 107, 1, 9, 1, 0};
  EXPECT_TRUE(rte_candidate_wins(&best, &base400, nullptr)) << "400 m nearer";
  EXPECT_FALSE(rte_candidate_wins(&best, &base200, nullptr)) << "200 m nearer";
  // Inside its map the detailed best keeps the base map out.
  RTE_end_best_type inside = best;
  inside.inside = 1;
  EXPECT_FALSE(rte_candidate_wins(&inside, &base400, nullptr));
  // Another product wins outside, or inside when nearer by more than 53500.
  RTE_end_candidate_type other{60000, 0, 2, 1, 0}, other_close{90000, 0, 2, 1, 0};
  EXPECT_TRUE(rte_candidate_wins(&best, &other_close, nullptr));
  EXPECT_FALSE(rte_candidate_wins(&inside, &other_close, nullptr));
  EXPECT_FALSE(rte_candidate_wins(&inside, &other, nullptr)) << "40000 nearer is not enough";
  RTE_end_candidate_type other_far{40000, 0, 2, 1, 0};
  EXPECT_TRUE(rte_candidate_wins(&inside, &other_far, nullptr));
  uint16_t const start_product = 1;
  EXPECT_FALSE(rte_candidate_wins(&inside, &other_far, &start_product)) << "the goal keeps the start's product";
  RTE_end_candidate_type known{200000, 0, 5, 5, 1};
  EXPECT_TRUE(rte_candidate_wins(&inside, &known, nullptr));
  // Skips: a base map near a close best; another product near an inside best.
  RTE_end_best_type close = inside;
  close.dist = 30000;
  EXPECT_TRUE(rte_skip_candidate_map(&close, &maps[1]));
  EXPECT_TRUE(rte_skip_candidate_map(&close, &maps[1]));
  MDB_rte_map_info_type p2 = Map(9, {}, 2);
  EXPECT_TRUE(rte_skip_candidate_map(&close, &p2));
  close.inside = 0;
  EXPECT_FALSE(rte_skip_candidate_map(&close, &p2));
}

TEST(EndMaps, MapsJoinedThroughAChainOfOverlaps) {
  // A row of maps, each overlapping the next; the goal's map at its far end.
  EXPECT_EQ(rte_maps_joined_at_once(1, 9, 4, 4), 1) << "start and goal in one map";
  EXPECT_EQ(rte_maps_joined_at_once(1, 9, 4, 5), 0);
  EXPECT_EQ(rte_maps_joined_at_once(1, 9, 9, 5), 1) << "the base map is the start's";
  EXPECT_EQ(rte_maps_joined_at_once(0, 0, 4, 5), 1) << "no base map";
  std::vector<MDB_bbox_type> row = {{100, 300, 0, 200}, {100, 110, 0, 0}, {100, 210, 0, 100}, {100, 500, 0, 400}};
  MDB_bbox_type const goal{100, 420, 0, 305};
  uint32_t order[4];
  EXPECT_EQ(rte_maps_chain_joined(row.data(), 3, 1, &goal, order), 0) << "no map reaches the goal";
  MDB_bbox_type const goal2{100, 350, 0, 290};
  EXPECT_EQ(rte_maps_chain_joined(row.data(), 3, 1, &goal2, order), 1) << "1 -> 2 -> 0 reaches it";
  EXPECT_EQ(rte_maps_chain_joined(row.data(), 4, 1, &goal, order), 0) << "map 3 is not chained";
}

}  // namespace unt_end_maps_test
