// The route search's doors into the routing graph and its tiles: node work areas, vehicle
// access bits, first-format adjacency lists assembled by hand, the routing map cache over a
// product of builder tiles (adding, auto-closing, lending) and the continuation of a road
// across tile borders through the edge-node tables.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "RTE_EdgeNodes.h"
#include "RTE_MapCache.h"
#include "RTE_util.h"
#include "TLX_MapHost.h"
#include "TLX_MapProduct.h"
#include "TLX_RoadGraphF1.h"
#include "TLX_RoadProduct.h"
#include "RTE_EntryMemory.h"
#include "RTE_WorkArea.h"
#include "TLX_TestFolder.h"
#include "UNT_SearchFixture.h"
#include "RTE_NodeExpansion.h"
#include "RTE_SearchLists.h"
#include "RTE_SearchLoop.h"
#include "UNT_RouteWorkArea.h"

namespace unt_route_maps_test {

namespace mb = tlx::mapbuild;
using Bytes = std::vector<uint8_t>;

TEST(RouteNodeAccess, AccessFlagDefaultsAndMask) {
  struct Case_t {
    uint8_t kind;
    uint16_t bits, mask;
    uint8_t want;
  } const cases[] = {
      {9, 0x0001, 0x0000, 0},    // kind 9 without its mask bit: no, even with the car bit
      {4, 0x0001, 0x0000, 0},    // likewise kind 4
      {11, 0x0000, 0x0000, 1},   // kind 11 without its mask bit: yes
      {2, 0x0001, 0x0000, 1},    // other kinds follow the car bit
      {2, 0x0000, 0x0000, 0},
      {9, 0x0200, 0x0200, 1},    // with the mask bit, the kind's own bit
      {11, 0x0000, 0x0800, 0},
      {6, 0x0001, 0x0040, 0},
  };
  for (Case_t const& c : cases)
    EXPECT_EQ(mdb_is_access_flag_set(c.kind, c.bits, c.mask), c.want) << int(c.kind) << " " << c.bits << " " << c.mask;
}

// A first-format graph written by the builder's hand-packed list writer, opened from a
// folder.
class FirstFormat_t : public ::testing::Test {
 public:
  ~FirstFormat_t() override {
    mdb_fclose(&mWa.nod.file);
    mdb_fclose(&mWa.nod.file2);
  }
  void Open(mb::road::F1Graph_t& g) {
    mb::Tile_t tile;
    tile.name = "ROADF1";
    tile.nodHeaderLength = 127;
    mb::Built_t built = mb::Build(tile);
    built.Truncate(".NOD", 0);
    built.Patch(".NOD", 0, mb::road::BuildF1Nod(g));
    built.Write(mFolder.Path().string());
    mHost = mb::BundleHost(mFolder.Path());
    mdb_fclose(&mWa.nod.file);
    mdb_fclose(&mWa.nod.file2);
    mWa = MDB_rte_nod_wa_type{};
    mWa.map_id = 5;
    ASSERT_EQ(MDB_open_nod_file(&mWa.nod, "ROADF1", mHost.Get(), nullptr, 0), 0u);
    ASSERT_FALSE(mdb_nod_is_frmt2(&mWa.nod));
  }
  unsigned List(uint32_t node, MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt,
                MDB_rte_adj_filter_type const* filter = nullptr, uint32_t* end = nullptr) {
    MDB_rte_node_info_type info;
    info.node_id = node;
    MDB_rte_node_block_type blk;
    if (unsigned const s = MDB_get_node_info(&mWa, &blk, &info)) return s;
    return MDB_rte_get_node_adj_list(&mWa, nullptr, nullptr, &info, &blk, out, max, cnt, end, filter);
  }
  tlx::test::TempFolder_t mFolder{"tlx_rte_f1_"};
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  MDB_rte_nod_wa_type mWa{};
};

TEST_F(FirstFormat_t, LengthCodesHeadingsAndLinks) {
  mb::road::F1Graph_t g = mb::road::SampleF1Graph();
  Open(g);
  MDB_adj_node_info_type out[8];
  uint8_t cnt = 0;
  uint32_t end = 0;
  MDB_rte_adj_filter_type all;
  all.all_levels = 1;
  ASSERT_EQ(List(g.nodeIds[0], out, 8, &cnt, &all, &end), 0u);
  ASSERT_EQ(cnt, 4);
  // Entry 0: link index 1, forward, prefix byte 0xC5 and a 16-bit value 3: 3 x 64 + 5 before
  // the shift of 1; nibble mode (first entry's bit 7): heading byte 0xA3 gives 0x30.
  EXPECT_EQ(out[0].dist, ((3u * 64 + 5) << 1) * 256);
  EXPECT_EQ(out[0].heading, 0x30);
  EXPECT_EQ(out[0].adj_link, g.linkIds[1]);
  EXPECT_EQ(out[0].adj_node, g.nodeIds[1]);
  EXPECT_EQ(out[0].adj_flags & kMdbAdjForward, kMdbAdjForward);
  EXPECT_EQ((out[0].adj_flags >> 11) & 7, 2u);
  EXPECT_EQ(out[0].adj_flags & kMdbAdjShape, kMdbAdjShape);  // a class byte followed
  EXPECT_EQ(out[0].end_heading, static_cast<uint8_t>(0x40 * 8));
  EXPECT_EQ(out[0].straightness, ((0x40 >> 1) & 0x70) | 0x80);
  EXPECT_EQ(out[0].dist_m, static_cast<uint32_t>((uint64_t{out[0].dist} * 40076594 / (1ull << 31) + 1) / 2));
  // Entry 1: a new adjacency sharing the heading byte: the high nibble, 0xA0; backward; a
  // one-byte length 7 (bits 3-4 of W give 256 x 1 more).
  EXPECT_EQ(out[1].heading, 0xA0);
  EXPECT_EQ(out[1].adj_flags & kMdbAdjForward, 0u);
  EXPECT_EQ(out[1].dist, ((7u + 256) << 1) * 256);
  EXPECT_EQ(out[1].straightness, 0xFF);
  EXPECT_EQ(out[1].end_heading, out[1].heading);
  EXPECT_EQ(out[1].adj_primary_ordinal, 1);
  // Entry 2: continues entry 1 (no link index byte, same direction): its length adds on,
  // it keeps the heading and is stored only because all levels are kept.
  EXPECT_EQ(out[2].adj_flags & kMdbAdjSecondary, kMdbAdjSecondary);
  EXPECT_EQ(out[2].dist, out[1].dist + ((9u << 1) * 256));
  EXPECT_EQ(out[2].heading, 0xA0);
  EXPECT_EQ(out[2].primary_node, out[1].adj_node);
  EXPECT_EQ(out[2].adj_primary_ordinal, 1);
  // Entry 3: an external neighbour (index 0 of the block's external ids), prefix byte with
  // bit 7 set and bit 6 clear: M x 64 + (L & 0x3F), no class byte; link type 12 from the
  // block's first count.
  EXPECT_EQ(out[3].adj_node, g.externalId);
  EXPECT_EQ(out[3].dist, ((2u * 64 + 1) << 1) * 256);
  EXPECT_EQ((out[3].adj_class >> 2) & 0xF, 12);
  EXPECT_EQ(out[3].adj_ordinal, 3);
  EXPECT_EQ(end, g.listEnd);

  // Without all levels: level 0 entries are below min_level 1, the continuation is not
  // stored again.
  MDB_rte_adj_filter_type lvl;
  lvl.min_level = 1;
  ASSERT_EQ(List(g.nodeIds[0], out, 8, &cnt, &lvl), 0u);
  ASSERT_EQ(cnt, 2);
  EXPECT_EQ(out[0].adj_link, g.linkIds[1]);
  EXPECT_EQ(out[1].adj_node, g.nodeIds[2]);

  // Filters: direction, link, node; room for one of two gives 2.
  uint8_t const fwd = 1;
  MDB_rte_adj_filter_type dir;
  dir.all_levels = 1;
  dir.want_dir = &fwd;
  ASSERT_EQ(List(g.nodeIds[0], out, 8, &cnt, &dir), 0u);
  EXPECT_EQ(cnt, 2);
  uint32_t const node = g.externalId;
  MDB_rte_adj_filter_type want;
  want.all_levels = 1;
  want.want_node = &node;
  ASSERT_EQ(List(g.nodeIds[0], out, 8, &cnt, &want), 0u);
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(out[0].adj_ordinal, 3);
  EXPECT_EQ(List(g.nodeIds[0], out, 1, &cnt, &all), 2u);
  EXPECT_EQ(cnt, 1);
  // A node without a list (header length 0) has no adjacencies.
  ASSERT_EQ(List(g.nodeIds[2], out, 8, &cnt, &all), 0u);
  EXPECT_EQ(cnt, 0);
  // The highest routing level of a first-format node is its flags' low three bits.
  MDB_rte_node_info_type info;
  info.node_id = g.nodeIds[0];
  MDB_rte_node_block_type blk;
  ASSERT_EQ(MDB_get_node_info(&mWa, &blk, &info), 0u);
  uint8_t level = 9;
  ASSERT_EQ(RTE_get_node_max_rte_lvl(&mWa, nullptr, &blk, &info, &level), 0u);
  EXPECT_EQ(level, g.nodeFlags0 & 7);
}

TEST_F(FirstFormat_t, ExtraFieldsAndByteHeadingsReadTheSame) {
  mb::road::F1Graph_t base = mb::road::SampleF1Graph();
  Open(base);
  MDB_adj_node_info_type want[8];
  uint8_t n = 0;
  MDB_rte_adj_filter_type all;
  all.all_levels = 1;
  ASSERT_EQ(List(base.nodeIds[0], want, 8, &n, &all), 0u);
  ASSERT_EQ(n, 4);
  for (uint8_t extra = 0; extra < 4; ++extra) {
    for (bool bytes : {false, true}) {
      mb::road::F1Graph_t g;
      g.extraField = extra;
      g.byteHeadings = bytes;
      mb::road::BuildF1Nod(g);
      Open(g);
      MDB_adj_node_info_type out[8];
      uint8_t cnt = 0;
      uint32_t end = 0;
      ASSERT_EQ(List(g.nodeIds[0], out, 8, &cnt, &all, &end), 0u) << int(extra) << bytes;
      ASSERT_EQ(cnt, 4) << int(extra) << bytes;
      EXPECT_EQ(end, g.listEnd);
      uint32_t const nodes[4] = {g.nodeIds[1], g.nodeIds[2], g.nodeIds[1], g.externalId};
      for (uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].adj_node, nodes[i]) << int(extra) << bytes << int(i);
        EXPECT_EQ(out[i].dist, want[i].dist) << int(extra) << bytes << int(i);
        EXPECT_EQ(out[i].heading, bytes && i == 3 ? 0x5B : want[i].heading) << int(extra) << bytes << int(i);
        EXPECT_EQ(out[i].adj_link, want[i].adj_link) << int(extra) << bytes << int(i);
      }
    }
  }
}

// In rush-hour routing each adjacency's road class is its link's rush-hour category (the
// first with choice 1, the second otherwise) and the speed class is 7; choice 0 and a graph
// without rush-hour data keep the record's road class.
TEST_F(FirstFormat_t, RushHourCategoriesReplaceTheRoadClass) {
  mb::road::F1Graph_t g;
  g.rushHour = {0x01 | 4 << 3, 0x02 | 5 << 3, 0x03 | 6 << 3};  // link index i: i + 1 and i + 4
  Open(g);
  auto read = [&](uint8_t mode, std::vector<MDB_adj_node_info_type>* out) {
    MDB_rte_cfg_type cfg{};
    cfg.vehicle_subkind = 255;
    cfg.rush_hour_mode = mode;
    MDB_rte_node_info_type info;
    info.node_id = g.nodeIds[0];
    MDB_rte_node_block_type blk;
    ASSERT_EQ(MDB_get_node_info(&mWa, &blk, &info), 0u);
    MDB_adj_node_info_type adj[8];
    uint8_t cnt = 0;
    MDB_rte_adj_filter_type all;
    all.all_levels = 1;
    ASSERT_EQ(MDB_rte_get_node_adj_list(&mWa, nullptr, &cfg, &info, &blk, adj, 8, &cnt, nullptr, &all), 0u);
    out->assign(adj, adj + cnt);
  };
  std::vector<MDB_adj_node_info_type> plain, first, second;
  read(0, &plain);
  read(1, &first);
  read(2, &second);
  ASSERT_EQ(plain.size(), 4u);
  ASSERT_EQ(first.size(), 4u);
  ASSERT_EQ(second.size(), 4u);
  uint8_t const recordClass[3] = {0x01 & 7, 0x25 & 7, 0x13 & 7};  // the link records' attribute bytes
  for (size_t i = 0; i < plain.size(); ++i) {
    uint32_t const ndx = plain[i].adj_link_ndx;
    EXPECT_EQ((plain[i].adj_flags >> 14) & 7, recordClass[ndx]) << i;
    EXPECT_EQ((first[i].adj_flags >> 14) & 7, ndx + 1) << i;
    EXPECT_EQ((second[i].adj_flags >> 14) & 7, ndx + 4) << i;
    EXPECT_EQ(first[i].adj_attr_lo & 7, 7) << i;
    // Nothing else of the record changes.
    EXPECT_EQ(first[i].adj_flags & ~(7u << 14), plain[i].adj_flags & ~(7u << 14)) << i;
    EXPECT_EQ(first[i].adj_node, plain[i].adj_node) << i;
  }
  // The same choice over the graph without rush-hour data.
  mb::road::F1Graph_t none;
  Open(none);
  std::vector<MDB_adj_node_info_type> without;
  read(1, &without);
  ASSERT_EQ(without.size(), 4u);
  for (size_t i = 0; i < without.size(); ++i)
    EXPECT_EQ((without[i].adj_flags >> 14) & 7, recordClass[without[i].adj_link_ndx]) << i;
}

TEST_F(FirstFormat_t, CutListEndsWithTheReadError) {
  mb::road::F1Graph_t g = mb::road::SampleF1Graph();
  Open(g);
  MDB_adj_node_info_type out[8];
  uint8_t cnt = 0;
  MDB_rte_adj_filter_type all;
  all.all_levels = 1;
  ASSERT_EQ(List(g.nodeIds[0], out, 8, &cnt, &all), 0u);
  // Every entry marked not last: the list runs on into the bytes behind it and stops with
  // an error or at a later mark, never past what it can read; records stored stay counted.
  g.neverLast = true;
  Open(g);
  unsigned const s = List(g.nodeIds[0], out, 8, &cnt, &all);
  EXPECT_LE(cnt, 8);
  EXPECT_TRUE(s == 0u || s == 1u || s == 2u) << s;
}

// A product of 3 x 3 road tiles opened through one host, each tile in a map work area and
// a routing node work area that owns its files and may be auto-closed.
class Product_t : public ::testing::Test {
 public:
  void SetUp() override {
    mProduct = mb::road::GridRoadProduct(3, 3, 3, 7, 0x0102, 101, 0x30);
    mProduct.Write(mFolder.Path().string());
    mHost = mb::BundleHost(mFolder.Path());
    for (auto const& t : mProduct.tiles) {
      auto* map = new MDB_work_area_tag_type;
      MDB_create_work_area(map);
      mMaps.emplace_back(map);
      ASSERT_EQ(MDB_open(map, mb::ImageName(t.mapId).c_str(), nullptr, mHost.Get()), 0u);
      ASSERT_EQ(map->map_id, t.mapId);
    }
  }
  void TearDown() override {
    for (auto& wa : mOwned) MDB_close_rte_nod_work_area(wa.get());
    for (auto& slot : mSlots) MDB_close_rte_nod_work_area(&slot);
    for (auto& map : mMaps) {
      MDB_close(map.get());
      MDB_destroy_work_area(map.get());
    }
  }
  // A fresh node work area over tile i that owns its files (auto-close allowed).
  MDB_rte_nod_wa_type* NodWa(uint32_t i) {
    mOwned.emplace_back(new MDB_rte_nod_wa_type);
    MDB_rte_nod_wa_type* wa = mOwned.back().get();
    EXPECT_EQ(MDB_open_rte_nod_work_area(mMaps.at(i).get(), wa, 1, 1), 0u);
    return wa;
  }
  // A cache over room for `slots` work areas at the end of its memory, no block heap.
  void MakeCache(int16_t maxOpen, uint32_t slots, uint16_t maxMaps = 16) {
    for (auto& slot : mSlots) MDB_close_rte_nod_work_area(&slot);
    mNext = 0;
    mSlots.assign(16, MDB_rte_nod_wa_type{});
    mTable.assign(maxMaps, nullptr);
    mNodes.assign(16, RTE_map_cache_node_type{});
    mCache = RTE_map_cache_type{};
    mCache.wa_tbl = mTable.data();
    mCache.wa_free = mSlots.data() + mSlots.size();
    mCache.free_bytes = static_cast<uint32_t>(slots * sizeof(MDB_rte_nod_wa_type));
    mCache.max_open = maxOpen;
    mCache.max_maps = maxMaps;
  }
  unsigned Add(MDB_rte_nod_wa_type* wa, int16_t* ndx, uint8_t copy = 1, uint8_t bits = 24) {
    return rte_add_map_with_mem(&mCache, wa, ndx, copy, nullptr, bits, &mNodes.at(mNext++));
  }
  uint32_t Tile(uint32_t col, uint32_t row) const { return row * 3 + col; }
  // A calculation whose configuration allows `tiles` tiles and `was` work areas, with a map
  // cache over room for as many work areas (apart from the heap: no slot is carved from it).
  void Calculation(unt_search_fixture::Search_t& search, MDB_rte_cfg_type* cfg, uint16_t tiles, uint16_t was) {
    std::memset(cfg, 0, sizeof *cfg);
    cfg->map_slot_cnt = tiles;
    cfg->map_cache_cap2 = was;
    cfg->node_index_bits = 24;
    search->cfg = cfg;
    MakeCache(static_cast<int16_t>(was), was);
    search->maps = mCache;
  }

  tlx::test::TempFolder_t mFolder{"tlx_rte_maps_"};
  mb::road::RoadProduct_t mProduct;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  std::vector<std::unique_ptr<MDB_work_area_tag_type>> mMaps;
  std::vector<std::unique_ptr<MDB_rte_nod_wa_type>> mOwned;
  std::vector<MDB_rte_nod_wa_type> mSlots;
  std::vector<MDB_rte_nod_wa_type*> mTable;
  std::vector<RTE_map_cache_node_type> mNodes;
  uint32_t mNext = 0;
  RTE_map_cache_type mCache{};
};

TEST_F(Product_t, NodeWorkAreaTakesTheMapsIdentity) {
  MDB_rte_nod_wa_type* wa = NodWa(4);
  EXPECT_EQ(wa->map_id, mProduct.tiles[4].mapId);
  EXPECT_EQ(wa->series_id, 7);
  EXPECT_EQ(wa->family_id, 0x0102);
  EXPECT_EQ(wa->wa_flags, 3);
  EXPECT_STREQ(wa->map_name, mb::ImageName(mProduct.tiles[4].mapId).c_str());
  EXPECT_NE(wa->nod.file, mMaps[4]->nod.file);
  // Sharing the map's files: closing closes nothing and still clears the flags.
  MDB_rte_nod_wa_type shared;
  ASSERT_EQ(MDB_open_rte_nod_work_area(mMaps[4].get(), &shared, 0, 1), 0u);
  EXPECT_EQ(shared.wa_flags, 1);
  EXPECT_EQ(shared.nod.file, mMaps[4]->nod.file);
  EXPECT_EQ(MDB_close_rte_nod_work_area(&shared), 0);
  EXPECT_EQ(shared.wa_flags, 0);
  EXPECT_TRUE(MDB_fopen_chk(mMaps[4]->nod.file));
  // Owning its files: closing closes both handles.
  EXPECT_EQ(MDB_close_rte_nod_work_area(wa), 0);
  EXPECT_EQ(wa->nod.file, nullptr);
  EXPECT_EQ(wa->nod.file2, nullptr);
  EXPECT_EQ(wa->wa_flags, 0);
}

TEST_F(Product_t, AddingTwiceGivesTheFirstIndex) {
  MakeCache(16, 4);
  int16_t a = -1, b = -1, again = -1;
  ASSERT_EQ(Add(NodWa(0), &a), 0u);
  ASSERT_EQ(Add(NodWa(1), &b), 0u);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  int16_t const maps = mCache.map_cnt, was = mCache.wa_cnt, open = mCache.open_cnt;
  MDB_rte_nod_wa_type* twice = NodWa(0);
  ASSERT_EQ(Add(twice, &again), 0u);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(mCache.map_cnt, maps);
  EXPECT_EQ(mCache.wa_cnt, was);
  EXPECT_EQ(mCache.open_cnt, open);
  EXPECT_TRUE(MDB_fopen_chk(twice->nod.file)) << "the second work area is not taken";
  EXPECT_EQ(RTE_get_map_cache_idx(&mCache, mProduct.tiles[1].mapId), 1);
  EXPECT_EQ(RTE_get_map_cache_idx(&mCache, 999), -1);
  EXPECT_EQ(rte_get_map(&mCache, -1, 1, nullptr), nullptr);
  EXPECT_EQ(rte_get_map(&mCache, 2, 1, nullptr), nullptr);
}

TEST_F(Product_t, RefusedWhenNodeIdsTooWideOrCacheFull) {
  MakeCache(16, 4, 2);
  int16_t ndx = -1;
  EXPECT_EQ(Add(NodWa(0), &ndx, 1, 2), 1u);
  EXPECT_EQ(mCache.map_cnt, 0);
  ASSERT_EQ(Add(NodWa(0), &ndx), 0u);
  ASSERT_EQ(Add(NodWa(1), &ndx), 0u);
  EXPECT_EQ(Add(NodWa(2), &ndx), 1u);
  // A new tile without a node to keep it: 2.
  EXPECT_EQ(rte_add_map_with_mem(&mCache, NodWa(3), &ndx, 1, nullptr, 24, nullptr), 1u);
  MakeCache(16, 4, 4);
  EXPECT_EQ(rte_add_map_with_mem(&mCache, NodWa(3), &ndx, 1, nullptr, 24, nullptr), 2u);
}

TEST_F(Product_t, OneOpenFileAlternates) {
  // One open file, which also limits the work areas to one: the second tile takes the
  // first one's, and each use of the other tile closes one file and reopens the other.
  MakeCache(1, 4);
  int16_t a = -1, b = -1;
  ASSERT_EQ(Add(NodWa(0), &a), 0u);
  EXPECT_EQ(mCache.open_cnt, 1);
  ASSERT_EQ(Add(NodWa(1), &b), 0u);
  EXPECT_EQ(mCache.open_cnt, 1);
  EXPECT_EQ(mCache.wa_cnt, 1);
  auto closed = [this](int16_t ndx) {
    MDB_rte_nod_wa_type const* wa = mCache.wa_tbl[ndx];
    return wa == nullptr || !MDB_fopen_chk(wa->nod.file);
  };
  EXPECT_TRUE(closed(a));
  EXPECT_FALSE(closed(b));
  RTE_map_cache_stats_type stats{};
  for (int round = 0; round < 4; ++round) {
    int16_t const want = round % 2 == 0 ? a : b, other = round % 2 == 0 ? b : a;
    MDB_rte_nod_wa_type* wa = rte_get_map(&mCache, want, 1, &stats);
    ASSERT_NE(wa, nullptr);
    EXPECT_EQ(wa->map_id, mProduct.tiles[static_cast<size_t>(want)].mapId);
    EXPECT_TRUE(MDB_fopen_chk(wa->nod.file));
    EXPECT_TRUE(closed(other));
    EXPECT_EQ(mCache.open_cnt, 1);
    // The reopened file reads: the node of the tile's first lattice position.
    MDB_rte_node_info_type info;
    info.node_id = mProduct.tiles[static_cast<size_t>(want)].nodeIds[0];
    MDB_rte_node_block_type blk;
    ASSERT_EQ(MDB_get_node_info(wa, &blk, &info), 0u);
    mb::road::Node_t const at = mProduct.At(mProduct.tiles[static_cast<size_t>(want)].gx[0],
                                            mProduct.tiles[static_cast<size_t>(want)].gy[0]);
    EXPECT_EQ(info.posn.lon, at.lon);
  }
  EXPECT_EQ(stats.reopens, 4u);
  EXPECT_EQ(stats.hits, 0u);
  rte_get_map(&mCache, b, 1, &stats);
  EXPECT_EQ(stats.hits, 1u);
}

TEST_F(Product_t, AutoCloseWithRoomForBoth) {
  // Two work areas and two open files: both stay open in their own work areas.
  MakeCache(2, 4);
  int16_t a = -1, b = -1;
  ASSERT_EQ(Add(NodWa(0), &a), 0u);
  ASSERT_EQ(Add(NodWa(1), &b), 0u);
  EXPECT_EQ(mCache.open_cnt, 2);
  EXPECT_EQ(mCache.wa_cnt, 2);
  MDB_rte_nod_wa_type* wa_a = mCache.wa_tbl[a];
  MDB_rte_nod_wa_type* wa_b = mCache.wa_tbl[b];
  ASSERT_NE(wa_a, wa_b);
  EXPECT_EQ(rte_get_map(&mCache, a, 1, nullptr), wa_a);
  EXPECT_EQ(rte_get_map(&mCache, b, 0, nullptr), wa_b);
  EXPECT_TRUE(MDB_fopen_chk(wa_a->nod.file));
  EXPECT_TRUE(MDB_fopen_chk(wa_b->nod.file));
  // The two slots lie side by side below the end of the memory.
  EXPECT_EQ(mCache.wa_free, mSlots.data() + mSlots.size() - 2);
  EXPECT_EQ(mCache.free_bytes, 2 * sizeof(MDB_rte_nod_wa_type));
  EXPECT_EQ(rte_add_auto_close_map(&mCache, 2), 1u);
  EXPECT_EQ(rte_add_auto_close_map(&mCache, -1), 1u);
  // Clean-up closes the tiles off the route (all of them without one).
  uint32_t const route[1] = {mProduct.tiles[1].mapId};
  rte_cleanup_map_cache(&mCache, route, 1);
  EXPECT_FALSE(MDB_fopen_chk(wa_a->nod.file));
  EXPECT_TRUE(MDB_fopen_chk(wa_b->nod.file));
  rte_cleanup_map_cache(&mCache, nullptr, 0);
  EXPECT_FALSE(MDB_fopen_chk(wa_b->nod.file));
}

// Random uses of nine auto-close tiles under small limits: every use hands out the tile's own
// work area with its file open and readable, at most max_open cache-owned files are open and
// open_cnt counts them, and no work area serves two tiles.
TEST_F(Product_t, RandomUsesKeepTheLimits) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int config = 0; config < 6; ++config) {
    int16_t const maxOpen = static_cast<int16_t>(1 + config % 3);
    uint32_t const slots = 1 + static_cast<uint32_t>(config / 2) % 3;
    MakeCache(maxOpen, slots);
    int16_t ndx[9];
    for (uint32_t i = 0; i < 9; ++i) {
      unsigned const s = Add(NodWa(i), &ndx[i]);
      ASSERT_EQ(s, 0u) << config << " " << i;
    }
    for (int step = 0; step < 200; ++step) {
      uint32_t const t = next(9);
      MDB_rte_nod_wa_type* wa = rte_get_map(&mCache, ndx[t], 1, nullptr);
      ASSERT_NE(wa, nullptr) << config << " " << step;
      ASSERT_EQ(wa->map_id, mProduct.tiles[t].mapId);
      ASSERT_TRUE(MDB_fopen_chk(wa->nod.file));
      MDB_rte_node_info_type info;
      info.node_id = mProduct.tiles[t].nodeIds[next(9)];
      MDB_rte_node_block_type blk;
      ASSERT_EQ(MDB_get_node_info(wa, &blk, &info), 0u);
      int16_t open = 0;
      for (int16_t i = 0; i < mCache.map_cnt; ++i) {
        MDB_rte_nod_wa_type const* w = mCache.wa_tbl[i];
        if (w == nullptr) continue;
        EXPECT_EQ(w->map_id, mProduct.tiles[static_cast<size_t>(i)].mapId);
        if (MDB_fopen_chk(w->nod.file)) ++open;
        for (int16_t j = 0; j < i; ++j) EXPECT_NE(mCache.wa_tbl[j], w);
      }
      ASSERT_EQ(open, mCache.open_cnt) << config << " " << step;
      ASSERT_LE(open, maxOpen);
      ASSERT_LE(mCache.wa_cnt, maxOpen);
    }
  }
}

TEST_F(Product_t, LendingAWorkAreaAndTakingItBack) {
  MakeCache(16, 1);
  int16_t a = -1, b = -1;
  ASSERT_EQ(Add(NodWa(0), &a), 0u);
  MDB_rte_nod_wa_type* first = mCache.wa_tbl[a];
  ASSERT_EQ(Add(NodWa(1), &b), 0u);
  EXPECT_EQ(mCache.wa_cnt, 1);
  EXPECT_EQ(mCache.wa_tbl[a], nullptr);
  EXPECT_EQ(mCache.wa_tbl[b], first);
  EXPECT_EQ(first->map_id, mProduct.tiles[1].mapId);
  RTE_map_cache_stats_type stats{};
  MDB_rte_nod_wa_type* back = rte_get_map(&mCache, a, 1, &stats);
  ASSERT_EQ(back, first);
  EXPECT_EQ(back->map_id, mProduct.tiles[0].mapId);
  EXPECT_STREQ(back->map_name, mb::ImageName(mProduct.tiles[0].mapId).c_str());
  EXPECT_EQ(mCache.wa_tbl[b], nullptr);
  EXPECT_TRUE(MDB_fopen_chk(back->nod.file));
  EXPECT_EQ(stats.reopens, 1u);
  MDB_rte_node_info_type info;
  info.node_id = mProduct.tiles[0].nodeIds[4];
  MDB_rte_node_block_type blk;
  ASSERT_EQ(MDB_get_node_info(back, &blk, &info), 0u);
  mb::road::Node_t const want = mProduct.At(mProduct.tiles[0].gx[4], mProduct.tiles[0].gy[4]);
  EXPECT_EQ(info.posn.lat, want.lat);
  EXPECT_EQ(info.posn.lon, want.lon);
  // Without a copy the cache keeps the caller's work area, which is not lent.
  MakeCache(16, 0);
  MDB_rte_nod_wa_type* own = NodWa(2);
  ASSERT_EQ(Add(own, &a, 0), 0u);
  EXPECT_EQ(mCache.wa_tbl[a], own);
  EXPECT_EQ(Add(NodWa(3), &b, 1), 2u) << "no slot and nothing to take from";
}

TEST_F(Product_t, SlotsComeFromTheHeapsEnd) {
  // The calculation's memory: a block heap over its start, no spare room after it; each new
  // slot shrinks the heap by one work area and lies just below the one before.
  constexpr uint32_t kWa = sizeof(MDB_rte_nod_wa_type);
  constexpr uint32_t kBlock = 144;
  uint32_t const size = 40 * kBlock + 2 * kWa;
  std::vector<uint64_t> memory(size / 8 + 1);
  auto* base = reinterpret_cast<uint8_t*>(memory.data());
  mdb_blk_heap_wa_type heap;
  ASSERT_EQ(mdb_create_blk_heap(&heap, base, size, kBlock), 0u);
  MakeCache(16, 0);
  mCache.wa_free = reinterpret_cast<MDB_rte_nod_wa_type*>(base + size);
  int16_t a = -1, b = -1, c = -1;
  ASSERT_EQ(rte_add_map_with_mem(&mCache, NodWa(0), &a, 1, &heap, 24, &mNodes.at(0)), 0u);
  EXPECT_EQ(heap.mem_sz, size - kWa);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(mCache.wa_tbl[a]), base + size - kWa);
  ASSERT_EQ(rte_add_map_with_mem(&mCache, NodWa(1), &b, 1, &heap, 24, &mNodes.at(1)), 0u);
  EXPECT_EQ(heap.mem_sz, size - 2 * kWa);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(mCache.wa_tbl[b]), base + size - 2 * kWa);
  EXPECT_EQ(mCache.free_bytes, 0u);
  EXPECT_EQ(mCache.wa_cnt, 2);
  // Blocks in use at the heap's end keep their room: the third tile borrows a work area.
  std::vector<void*> blocks;
  while (void* blk = mdb_blk_heap_alloc(&heap)) blocks.push_back(blk);
  uint32_t const before = heap.mem_sz;
  ASSERT_EQ(rte_add_map_with_mem(&mCache, NodWa(2), &c, 1, &heap, 24, &mNodes.at(2)), 0u);
  EXPECT_EQ(heap.mem_sz, before);
  EXPECT_EQ(mCache.wa_cnt, 2);
  EXPECT_EQ(mCache.wa_tbl[a], nullptr) << "the least recently used tile lent its work area";
  EXPECT_EQ(mCache.wa_tbl[c]->map_id, mProduct.tiles[2].mapId);
  for (auto& slot : {mCache.wa_tbl[b], mCache.wa_tbl[c]}) MDB_close_rte_nod_work_area(slot);
}

TEST_F(Product_t, CalculationTakesLimitsAndNodesFromItsWorkArea) {
  // The calculation's map cache: limits from its configuration, nodes from its block heap.
  unt_search_fixture::Search_t search(4);
  MDB_rte_cfg_type cfg;
  Calculation(search, &cfg, 3, 2);
  uint32_t const free_before = search->heap.free_cnt;
  int16_t a = -1, b = -1, c = -1;
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(0), &a, 1), 0u);
  EXPECT_EQ(search->heap.free_cnt, free_before - 1) << "the node is a block of the heap";
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(1), &b, 1), 0u);
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(2), &c, 1), 0u);
  EXPECT_EQ(search->maps.wa_cnt, 2) << "map_cache_cap2 work areas, then lending";
  EXPECT_EQ(RTE_add_map(search.wa.get(), NodWa(3), &c, 1), 1u) << "map_slot_cnt tiles";
  MDB_rte_nod_wa_type* wa = RTE_get_map(search.wa.get(), a, 1);
  ASSERT_NE(wa, nullptr);
  EXPECT_EQ(wa->map_id, mProduct.tiles[0].mapId);
  EXPECT_EQ(search.stats.map_cache.reopens, 1u);
  EXPECT_EQ(RTE_get_map(search.wa.get(), -1, 1), nullptr);
  // Node ids wider than node_index_bits are refused.
  cfg.map_slot_cnt = 9;
  cfg.node_index_bits = 2;
  EXPECT_EQ(RTE_add_map(search.wa.get(), NodWa(3), &c, 1), 1u);
  for (int16_t i = 0; i < search->maps.map_cnt; ++i)
    if (search->maps.wa_tbl[i] != nullptr) MDB_close_rte_nod_work_area(search->maps.wa_tbl[i]);
}

TEST_F(Product_t, ExhaustedHeapGivesUpDeadEnds) {
  unt_search_fixture::Search_t search(2);
  MDB_rte_cfg_type cfg;
  Calculation(search, &cfg, 9, 9);
  // Two closed dead ends fill the heap's last block; a third block is in use by an open entry.
  ASSERT_NE(search.Closed(7, nullptr, 1), nullptr);
  ASSERT_NE(search.Closed(8, nullptr, 2), nullptr);
  ASSERT_NE(search.Open(9, nullptr, 3, 10), nullptr);
  ASSERT_EQ(search->heap.free_cnt, 0u);
  search->sol_cnt = 1;  // a solution exists: the frontier stays, dead ends go
  int16_t a = -1;
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(0), &a, 1), 0u) << "the dead ends made room";
  EXPECT_EQ(a, 0);
  // Nothing left to give up: 2, and the caller keeps its work area and files.
  MDB_rte_nod_wa_type* second = NodWa(1);
  EXPECT_EQ(RTE_add_map(search.wa.get(), second, &a, 1), 2u);
  EXPECT_TRUE(MDB_fopen_chk(second->nod.file));
  EXPECT_EQ(search->maps.map_cnt, 1);
  MDB_close_rte_nod_work_area(search->maps.wa_tbl[0]);
}

TEST_F(Product_t, BorderNodesInTheirEdgeTables) {
  mb::road::ProductTile_t const& centre = mProduct.tiles[Tile(1, 1)];
  MDB_rte_nod_wa_type* wa = NodWa(Tile(1, 1));
  for (size_t i = 0; i < centre.gx.size(); ++i) {
    mb::road::Node_t const p = mProduct.At(centre.gx[i], centre.gy[i]);
    scposn_type const posn{p.lat, p.lon};
    uint32_t id = 0;
    bool const border = i != 4;  // the middle node of the 3 x 3 square
    ASSERT_EQ(RTE_find_edge_node(wa, &posn, &id, 0), border ? 0u : 3u) << i;
    if (border) { EXPECT_EQ(id, centre.nodeIds[i]); }
  }
  // Without its precision bits the position is not listed.
  mb::road::Node_t const p = mProduct.At(centre.gx[0], centre.gy[0]);
  scposn_type const coarse{p.lat & ~0xFF, p.lon & ~0xFF};
  uint32_t id = 0;
  EXPECT_EQ(RTE_find_edge_node(wa, &coarse, &id, 0), 3u);
  // A tile without a table: 3; a record size of 0: 1.
  // Read as a first-format graph the records carry no precision bits: the exact position
  // is no longer found, its 24-bit grid point is.
  scposn_type const corner{p.lat, p.lon};
  MDB_rte_nod_wa_type f1 = *wa;
  f1.nod.f1_node_len = f1.nod.f2_node_len;
  f1.nod.f2_node_len = 0;
  EXPECT_EQ(RTE_find_edge_node(&f1, &corner, &id, 0), 3u);
  EXPECT_EQ(RTE_find_edge_node(&f1, &coarse, &id, 0), 0u);
  EXPECT_EQ(id, centre.nodeIds[0]);
  MDB_rte_nod_wa_type none = *wa;
  none.nod.edge_tbl_ofst = 0;
  EXPECT_EQ(RTE_find_edge_node(&none, &corner, &id, 0), 3u);
  none.nod.edge_tbl_ofst = wa->nod.edge_tbl_ofst;
  none.nod.edge_rec_size = 0;
  EXPECT_EQ(RTE_find_edge_node(&none, &corner, &id, 0), 1u);
}

TEST_F(Product_t, BorderAdjacencyReachesTheNeighboursNode) {
  MakeCache(16, 9);
  int16_t ndx[9];
  for (uint32_t i = 0; i < 9; ++i) ASSERT_EQ(Add(NodWa(i), &ndx[i]), 0u);
  MDB_rte_nod_wa_type* centre = rte_get_map(&mCache, ndx[Tile(1, 1)], 1, nullptr);
  mb::road::ProductTile_t const& c = mProduct.tiles[Tile(1, 1)];
  // The middle of the centre tile's east edge: lattice (4, 3).
  mb::road::Node_t const p = mProduct.At(4, 3);
  scposn_type const posn{p.lat, p.lon};
  int16_t found = -1;
  MDB_rte_goal_type goal;
  ASSERT_EQ(search_cache_for_same_series_adj(&posn, centre, 0, &mCache, nullptr, nullptr, &found, &goal), 0u);
  mb::road::ProductTile_t const& east = mProduct.tiles[Tile(2, 1)];
  EXPECT_EQ(found, ndx[Tile(2, 1)]);
  EXPECT_EQ(goal.node_a, mProduct.NodeId(east, 4, 3));
  EXPECT_EQ(goal.node_b, 0xFFFFFFFFu);
  EXPECT_NE(goal.node_a, mProduct.NodeId(c, 4, 3)) << "a node id of the other tile";
  MDB_rte_nod_wa_type* other = rte_get_map(&mCache, found, 1, nullptr);
  RTE_position_factor_type const factor{0x7FFFFFFF};
  MDB_adj_node_info_type out[2];
  uint8_t cnt = 0;
  ASSERT_EQ(convert_goal_to_adj(&goal, other, &factor, &posn, 0, nullptr, out, &cnt), 0u);
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(out[0].adj_node, goal.node_a);
  EXPECT_EQ(out[0].adj_link, 0xFFFFFFFFu);
  EXPECT_EQ(out[0].adj_link_ndx, 0xFF);
  EXPECT_EQ(out[0].dist_m, 0u);
  // The neighbour's node lies at the border position and leads on into that tile.
  MDB_rte_node_info_type info;
  info.node_id = out[0].adj_node;
  MDB_rte_node_block_type blk;
  ASSERT_EQ(MDB_get_node_info(other, &blk, &info), 0u);
  EXPECT_EQ(info.posn.lat, posn.lat);
  EXPECT_EQ(info.posn.lon, posn.lon);
  MDB_adj_node_info_type adjs[8];
  uint8_t n = 0;
  ASSERT_EQ(MDB_get_node_adj_list(other, info.node_id, adjs, 8, &n, nullptr, nullptr, 1), 0u);
  bool eastwards = false;
  for (uint8_t i = 0; i < n; ++i) eastwards |= adjs[i].adj_node == mProduct.NodeId(east, 5, 3);
  EXPECT_TRUE(eastwards);
  // Levels below the minimum give no record.
  cnt = 0;
  ASSERT_EQ(convert_goal_to_adj(&goal, other, &factor, &posn, 1, nullptr, out, &cnt), 0u);
  EXPECT_EQ(cnt, 0);
  // An interior position has no continuation.
  mb::road::Node_t const q = mProduct.At(3, 3);
  scposn_type const inner{q.lat, q.lon};
  EXPECT_EQ(search_cache_for_same_series_adj(&inner, centre, 0, &mCache, nullptr, nullptr, &found, &goal), 3u);
}

TEST_F(Product_t, EarlierInUseOrderWins) {
  MakeCache(16, 9);
  int16_t ndx[9];
  for (uint32_t i = 0; i < 9; ++i) ASSERT_EQ(Add(NodWa(i), &ndx[i]), 0u);
  // The centre tile's north-east corner lies in the east, north and north-east tiles.
  mb::road::Node_t const p = mProduct.At(4, 4);
  scposn_type const posn{p.lat, p.lon};
  uint32_t const rivals[3] = {Tile(2, 1), Tile(1, 2), Tile(2, 2)};
  for (uint32_t front : rivals) {
    // Using a tile moves it to the front; the centre tile is used last by the search itself.
    rte_get_map(&mCache, ndx[front], 1, nullptr);
    MDB_rte_nod_wa_type* centre = rte_get_map(&mCache, ndx[Tile(1, 1)], 1, nullptr);
    int16_t found = -1;
    MDB_rte_goal_type goal;
    ASSERT_EQ(search_cache_for_same_series_adj(&posn, centre, 0, &mCache, nullptr, nullptr, &found, &goal), 0u);
    EXPECT_EQ(found, ndx[front]);
    EXPECT_EQ(goal.node_a, mProduct.NodeId(mProduct.tiles[front], 4, 4));
  }
  // The caller's open map is passed over.
  rte_get_map(&mCache, ndx[Tile(2, 2)], 1, nullptr);
  MDB_rte_nod_wa_type* centre = rte_get_map(&mCache, ndx[Tile(1, 1)], 1, nullptr);
  int16_t found = -1;
  MDB_rte_goal_type goal;
  ASSERT_EQ(search_cache_for_same_series_adj(&posn, centre, 0, &mCache, mMaps[Tile(2, 2)].get(), nullptr, &found, &goal),
            0u);
  EXPECT_NE(found, ndx[Tile(2, 2)]);
}

// The map-loading callback of the tests: the work areas the test prepared.
struct Loader_t {
  std::vector<MDB_rte_nod_wa_type*> candidates;
  uint32_t calls = 0;
  static uint8_t Load(scposn_type const*, RTE_map_cache_node_type*, MDB_rte_nod_wa_type* buf, uint8_t max, uint16_t,
                      void* ud) {
    auto* self = static_cast<Loader_t*>(ud);
    ++self->calls;
    uint8_t n = 0;
    for (MDB_rte_nod_wa_type* wa : self->candidates) {
      if (n == max) break;
      buf[n++] = *wa;
      *wa = MDB_rte_nod_wa_type{};  // the buffer owns the files now
    }
    return n;
  }
};

TEST_F(Product_t, MatchingMapFromCacheOrLoader) {
  MakeCache(16, 4);
  std::vector<MDB_rte_nod_wa_type> buffer(4);
  mCache.map_buf = buffer.data();
  int16_t a = -1;
  ASSERT_EQ(Add(NodWa(0), &a), 0u);
  Loader_t loader;
  MDB_rte_nod_wa_type* out = nullptr;
  scposn_type const posn{mProduct.lat0, mProduct.lon0};
  ASSERT_EQ(rte_get_matching_map(mProduct.tiles[0].mapId, &posn, &mCache, &Loader_t::Load, &loader, &out), 0u);
  EXPECT_EQ(out, mCache.wa_tbl[a]);
  EXPECT_EQ(loader.calls, 0u);
  loader.candidates = {NodWa(1), NodWa(2)};
  ASSERT_EQ(rte_get_matching_map(mProduct.tiles[2].mapId, &posn, &mCache, &Loader_t::Load, &loader, &out), 0u);
  EXPECT_EQ(out, &buffer[1]);
  EXPECT_FALSE(MDB_fopen_chk(buffer[0].nod.file)) << "the other candidate is closed";
  EXPECT_TRUE(MDB_fopen_chk(buffer[1].nod.file));
  MDB_close_rte_nod_work_area(&buffer[1]);
  loader.candidates.clear();
  EXPECT_EQ(rte_get_matching_map(999, &posn, &mCache, &Loader_t::Load, &loader, &out), 3u);
  EXPECT_EQ(loader.calls, 2u);
}

TEST_F(Product_t, SameSeriesInTheMapBuffer) {
  MakeCache(16, 4);
  std::vector<MDB_rte_nod_wa_type> buffer(3);
  mCache.map_buf = buffer.data();
  MDB_rte_nod_wa_type* centre = NodWa(Tile(1, 1));
  // Candidates: the west tile, the east tile, the north-east tile.
  uint32_t const loaded[3] = {Tile(0, 1), Tile(2, 1), Tile(2, 2)};
  for (uint32_t i = 0; i < 3; ++i) {
    buffer[i] = *NodWa(loaded[i]);
    MDB_init_node_work_area(&mOwned.back()->nod);  // the buffer owns the files now
  }
  mb::road::Node_t const p = mProduct.At(4, 4);  // the centre's north-east corner
  scposn_type const posn{p.lat, p.lon};
  int16_t found = -1;
  MDB_rte_goal_type goal;
  ASSERT_EQ(search_map_buff_for_same_series_adj(&posn, centre, 0, &mCache, 3, 0, nullptr, &found, &goal), 0u);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(goal.node_a, mProduct.NodeId(mProduct.tiles[Tile(2, 1)], 4, 4));
  // With the skip flag, a tile holding the direction's goal is passed over.
  mb::road::Node_t const g = mProduct.At(6, 3);
  scposn_type const skip{g.lat, g.lon};
  ASSERT_EQ(search_map_buff_for_same_series_adj(&posn, centre, 0, &mCache, 3, 1, &skip, &found, &goal), 0u);
  EXPECT_EQ(found, 2);
  // Only the first n are searched; another series is not a candidate.
  EXPECT_EQ(search_map_buff_for_same_series_adj(&posn, centre, 0, &mCache, 1, 0, nullptr, &found, &goal), 3u);
  buffer[1].series_id = 8;
  buffer[2].family_id = 9;
  EXPECT_EQ(search_map_buff_for_same_series_adj(&posn, centre, 0, &mCache, 3, 0, nullptr, &found, &goal), 3u);
  for (auto& wa : buffer) MDB_close_rte_nod_work_area(&wa);
}

TEST_F(Product_t, SearchContinuesIntoTheNeighbourTile) {
  unt_search_fixture::Search_t search(16);
  MDB_rte_cfg_type cfg;
  Calculation(search, &cfg, 9, 9);
  int16_t ndx[9];
  for (uint32_t i = 0; i < 9; ++i) ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(i), &ndx[i], 1), 0u);
  search->cos_lat = 0x7FFFFFFF;
  MDB_rte_nod_wa_type* centre = RTE_get_map(search.wa.get(), ndx[Tile(1, 1)], 1);
  auto node = [&](uint32_t gx, uint32_t gy) {
    MDB_rte_node_info_type info;
    info.node_id = mProduct.NodeId(mProduct.tiles[Tile(1, 1)], gx, gy);
    MDB_rte_node_block_type blk;
    EXPECT_EQ(MDB_get_node_info(centre, &blk, &info), 0u);
    return info;
  };
  MDB_rte_node_info_type const border = node(4, 3);
  MDB_adj_node_info_type out[4];
  uint8_t cnt = 0;
  int16_t map = ndx[Tile(1, 1)];
  ASSERT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, centre, &cnt, &map, 0, 0), 0u);
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(map, ndx[Tile(2, 1)]);
  EXPECT_EQ(out[0].adj_node, mProduct.NodeId(mProduct.tiles[Tile(2, 1)], 4, 3));
  EXPECT_EQ(out[0].adj_link, 0xFFFFFFFFu);
  // The goal node's levels are below the minimum: 3.
  centre = RTE_get_map(search.wa.get(), ndx[Tile(1, 1)], 1);
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 1, centre, &cnt, &map, 0, 0), 3u);
  EXPECT_EQ(cnt, 0);
  // An interior node has no continuation.
  MDB_rte_node_info_type const inner = node(3, 3);
  EXPECT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &inner, 3, 0, centre, &cnt, &map, 0, 0), 3u);
  for (int16_t i = 0; i < search->maps.map_cnt; ++i)
    if (search->maps.wa_tbl[i] != nullptr) MDB_close_rte_nod_work_area(search->maps.wa_tbl[i]);
}

TEST_F(Product_t, SearchLoadsTheNeighbourThroughTheCallback) {
  unt_search_fixture::Search_t search(16);
  MDB_rte_cfg_type cfg;
  Calculation(search, &cfg, 9, 9);
  cfg.maps_cached = 4;
  std::vector<MDB_rte_nod_wa_type> buffer(4);
  search->maps.map_buf = buffer.data();
  int16_t c = -1;
  ASSERT_EQ(RTE_add_map(search.wa.get(), NodWa(Tile(1, 1)), &c, 1), 0u);
  Loader_t loader;
  loader.candidates = {NodWa(Tile(0, 0)), NodWa(Tile(2, 1))};
  for (MDB_rte_nod_wa_type* wa : loader.candidates) wa->wa_flags = 3;
  search->map_nod_cb = &Loader_t::Load;
  search->map_nod_ud = &loader;
  MDB_rte_nod_wa_type* centre = RTE_get_map(search.wa.get(), c, 1);
  MDB_rte_node_info_type border;
  border.node_id = mProduct.NodeId(mProduct.tiles[Tile(1, 1)], 4, 3);
  MDB_rte_node_block_type blk;
  ASSERT_EQ(MDB_get_node_info(centre, &blk, &border), 0u);
  MDB_adj_node_info_type out[4];
  uint8_t cnt = 0;
  int16_t map = c;
  ASSERT_EQ(rte_get_multi_map_adjacency(search.wa.get(), &search->fwd, out, &border, 3, 0, centre, &cnt, &map, 0, 0), 0u);
  EXPECT_EQ(loader.calls, 1u);
  ASSERT_EQ(cnt, 1);
  EXPECT_EQ(search->maps.map_cnt, 2) << "the tile found joins the cache";
  EXPECT_EQ(map, 1);
  EXPECT_EQ(RTE_get_map(search.wa.get(), map, 1)->map_id, mProduct.tiles[Tile(2, 1)].mapId);
  EXPECT_EQ(out[0].adj_node, mProduct.NodeId(mProduct.tiles[Tile(2, 1)], 4, 3));
  EXPECT_FALSE(MDB_fopen_chk(buffer[0].nod.file)) << "the other candidate is closed";
  for (int16_t i = 0; i < search->maps.map_cnt; ++i)
    if (search->maps.wa_tbl[i] != nullptr) MDB_close_rte_nod_work_area(search->maps.wa_tbl[i]);
  for (auto& wa : buffer) MDB_close_rte_nod_work_area(&wa);
}

// Second-format lists: a link that the block's vehicle modifier marks for the configured
// vehicle carries adj_class bit 7, through the node access reader.
TEST(RouteNodeAccess, VehicleMarkFromTheConfiguration) {
  namespace road = mb::road;
  road::Graph_t g = road::GridGraph(3, 2, 4);
  g.vehModKinds = 1u << 6;
  uint32_t const marked = g.links[0].netId;
  g.vehMods[marked] = {0b010};
  mb::Tile_t tile;
  tile.name = "ROADVM";
  tile.roadGraph = g;
  tlx::test::TempFolder_t folder("tlx_rte_vm_");
  mb::Build(tile).Write(folder.Path().string());
  auto host = mb::BundleHost(folder.Path());
  MDB_rte_nod_wa_type wa;
  wa.map_id = 3;
  ASSERT_EQ(MDB_open_nod_file(&wa.nod, "ROADVM", host.Get(), nullptr, 0), 0u);
  uint32_t const id = road::BuildNod(g).nodeIds[g.links[0].from];
  MDB_rte_node_info_type info;
  info.node_id = id;
  MDB_rte_node_block_type blk;
  ASSERT_EQ(MDB_get_node_info(&wa, &blk, &info), 0u);
  MDB_rte_cfg_type cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.vehicle_kind = 6;
  struct Case_t {
    uint8_t subkind;
    bool mark;
  } const cases[] = {{1, true}, {0, false}, {255, false}};
  for (Case_t const& c : cases) {
    cfg.vehicle_subkind = c.subkind;
    MDB_adj_node_info_type out[8];
    uint8_t cnt = 0;
    ASSERT_EQ(MDB_rte_get_node_adj_list(&wa, nullptr, &cfg, &info, &blk, out, 8, &cnt, nullptr, nullptr), 0u);
    ASSERT_GT(cnt, 1);
    for (uint8_t i = 0; i < cnt; ++i)
      EXPECT_EQ((out[i].adj_class & 0x80) != 0, c.mark && out[i].adj_link == marked) << int(c.subkind) << " " << int(i);
  }
  mdb_fclose(&wa.nod.file);
  mdb_fclose(&wa.nod.file2);
}


// Node expansion at the middle of the centre tile's east edge, lattice (4, 3), with the
// east tile as the caller's current map: the continuation across the edge waits in the
// direction's jump buffer; where the node's own road goes on the way the root arrived, the
// continuation is left out; the per-entry hook hears of the edge.
class EdgeExpansion_t : public Product_t {
 public:
  struct Event_t {
    uint8_t kind;
    uint32_t node;
  };
  static std::vector<Event_t>* sEvents;
  static unsigned Hook(RTE_wa_type*, uint8_t kind, RTE_list_entry_base_tag const* e, uint32_t) {
    if (sEvents != nullptr) sEvents->push_back({kind, e->node_id});
    return 0;
  }

  // Expands an entry at (4, 3) of the centre tile arriving from lattice node (fx, fy).
  unsigned Expand(uint32_t fx, uint32_t fy, uint8_t cap, bool with_buffer) {
    mSearch = std::make_unique<unt_search_fixture::Search_t>(64);
    RTE_wa_type* wa = mSearch->wa.get();
    Calculation(*mSearch, &mCfg, 9, 9);
    unt_route_work_area::Fill(wa, &mCfg);
    for (uint8_t& l : mCfg.road_class_avoid) l = 0;
    for (uint8_t& l : mCfg.link_type_level) l = 0;
    mCfg.node_index_bits = 24;
    mCfg.map_slot_cnt = 9;
    mCfg.map_cache_cap2 = 9;
    mCfg.jump_buf_cap = cap;
    mCfg.no_entry_progress = 0;
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(RTE_add_map(wa, NodWa(i), &mNdx[i], 1), 0u);
    wa->cos_lat = 0x7FFFFFFF;
    wa->dist_time = 512;
    mb::road::Node_t const g = mProduct.At(8, 3);
    wa->goal_posn = {g.lat, g.lon};
    wa->start_posn = {mProduct.At(0, 3).lat, mProduct.At(0, 3).lon};
    rte_routing_level_controller_construct(&wa->fwd.lvl_ctl, &wa->start_posn, RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
    wa->stop_map = mNdx[Tile(2, 1)];
    wa->fwd.jump_buf = with_buffer ? mJumps : nullptr;
    wa->progress_cb = &Hook;
    // The root and the anchor it came from.
    MDB_rte_nod_wa_type* centre = RTE_get_map(wa, mNdx[Tile(1, 1)], 1);
    mb::road::ProductTile_t const& c = mProduct.tiles[Tile(1, 1)];
    uint32_t const from = mProduct.NodeId(c, fx, fy), at = mProduct.NodeId(c, 4, 3);
    MDB_adj_node_info_type adjs[8];
    uint8_t n = 0;
    EXPECT_EQ(MDB_get_node_adj_list(centre, from, adjs, 8, &n, nullptr, nullptr, 1), 0u);
    MDB_adj_node_info_type const* in = nullptr;
    for (uint8_t i = 0; i < n; ++i)
      if (adjs[i].adj_node == at) in = &adjs[i];
    EXPECT_NE(in, nullptr);
    if (in == nullptr) return 99;
    uint32_t const slot = static_cast<uint32_t>(mNdx[Tile(1, 1)]) << 24;
    RTE_clist_entry_tag* anchor = mSearch->Closed(slot | from, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    mRoot = mSearch->Open(slot | at, anchor, in->adj_link & 0xFFFFFF, 100, 0, &wa->fwd, ((in->adj_flags >> 2) & 1) << 8);
    mEvents.clear();
    sEvents = &mEvents;
    unsigned const r = rte_olist_expand_root(wa, &wa->fwd);
    sEvents = nullptr;
    return r;
  }
  uint32_t EastNode() const {
    return static_cast<uint32_t>(mNdx[Tile(2, 1)]) << 24 | mProduct.NodeId(mProduct.tiles[Tile(2, 1)], 4, 3);
  }
  bool InOpenList(uint32_t node) {
    return find_first_node(&mSearch->wa->fwd, node) != nullptr;
  }
  void TearDown() override {
    if (mSearch) {
      for (int16_t i = 0; i < mSearch->wa->maps.map_cnt; ++i)
        if (mSearch->wa->maps.wa_tbl[i] != nullptr) MDB_close_rte_nod_work_area(mSearch->wa->maps.wa_tbl[i]);
    }
    Product_t::TearDown();
  }

  std::unique_ptr<unt_search_fixture::Search_t> mSearch;
  MDB_rte_cfg_type mCfg{};
  int16_t mNdx[9] = {};
  RTE_olist_entry_tag* mJumps[16] = {};
  RTE_olist_entry_tag* mRoot = nullptr;
  std::vector<Event_t> mEvents;
};
std::vector<EdgeExpansion_t::Event_t>* EdgeExpansion_t::sEvents = nullptr;

TEST_F(EdgeExpansion_t, ContinuationIntoTheCurrentMapWaitsInTheJumpBuffer) {
  // Arriving eastwards from (3, 3): the own roads go north and south, the road east goes on
  // in the east tile only.
  ASSERT_EQ(Expand(3, 3, 4, true), 0u);
  RTE_srch_wa_type const& f = mSearch->wa->fwd;
  ASSERT_EQ(f.jump_cnt, 1);
  EXPECT_EQ(mJumps[0]->node_id, EastNode());
  ASSERT_NE(mJumps[0]->parent, nullptr);
  EXPECT_EQ(mJumps[0]->parent->node_id, static_cast<uint32_t>(mNdx[Tile(1, 1)]) << 24 |
                                            mProduct.NodeId(mProduct.tiles[Tile(1, 1)], 4, 3))
      << "linked below the expanded node, now closed";
  EXPECT_FALSE(InOpenList(EastNode())) << "held back";
  EXPECT_EQ(f.jumps_released, 0);
  ASSERT_FALSE(mEvents.empty());
  EXPECT_EQ(mEvents[0].kind, 4) << "the edge, with the node across it";
  EXPECT_EQ(mEvents[0].node, EastNode());
  // The search releases the buffer: the entry joins the open list.
  ASSERT_EQ(rte_add_bmap_jumps_to_open_list(mSearch->wa.get(), &mSearch->wa->fwd), 0u);
  EXPECT_TRUE(InOpenList(EastNode()));
  EXPECT_EQ(f.jump_cnt, 0);
}

TEST_F(EdgeExpansion_t, AFullJumpBufferIsReleasedAtOnce) {
  ASSERT_EQ(Expand(3, 3, 1, true), 0u);
  EXPECT_EQ(mSearch->wa->fwd.jump_cnt, 0);
  EXPECT_EQ(mSearch->wa->fwd.jumps_released, 1);
  EXPECT_TRUE(InOpenList(EastNode()));
}

TEST_F(EdgeExpansion_t, WithoutAJumpBufferTheStepFails) {
  EXPECT_EQ(Expand(3, 3, 4, false), 1u);
}

TEST_F(EdgeExpansion_t, OwnRoadStraightOnDropsTheContinuation) {
  // Arriving northwards from (4, 2): the node's own road goes on north to (4, 4).
  ASSERT_EQ(Expand(4, 2, 4, true), 0u);
  EXPECT_EQ(mSearch->wa->fwd.jump_cnt, 0);
  EXPECT_FALSE(InOpenList(EastNode()));
  ASSERT_FALSE(mEvents.empty());
  EXPECT_EQ(mEvents[0].kind, 5) << "the edge without a continuation";
}

TEST_F(EdgeExpansion_t, AfterAMapJumpTheTurnsFollowTheLinkBeforeIt) {
  // Arriving eastwards at the border node, then over the jump to the same node of the east
  // tile: its roads go on east (straight on) and along the border north and south.
  ASSERT_EQ(Expand(3, 3, 4, true), 0u);
  RTE_wa_type* wa = mSearch->wa.get();
  wa->stop_map = -1;
  ASSERT_EQ(rte_add_bmap_jumps_to_open_list(wa, &wa->fwd), 0u);
  ASSERT_NE(wa->fwd.olist.root, nullptr);
  ASSERT_EQ(wa->fwd.olist.root->node_id, EastNode()) << "the jump is the cheapest";
  mCfg.no_entry_progress = 1;
  ASSERT_EQ(rte_olist_expand_root(wa, &wa->fwd), 0u);
  std::map<uint32_t, uint8_t> angles;
  RTE_open_list_iter it;
  RTE_open_list_init_iter(&it, &wa->fwd.olist);
  for (RTE_olist_entry_tag* e = RTE_open_list_start_iter_least(&it); e != nullptr; e = RTE_open_list_incr_iter(&it))
    if (e->parent != nullptr && e->parent->node_id == EastNode()) angles[e->node_id] = e->turn_angle;
  // The turn at the node is measured from the arriving link: straight on east, a quarter
  // turn to either side along the border.
  mb::road::ProductTile_t const& east = mProduct.tiles[Tile(2, 1)];
  uint32_t const slot = static_cast<uint32_t>(mNdx[Tile(2, 1)]) << 24;
  struct Case_t {
    char const* what;
    uint32_t x, y;
    uint8_t angle;
  } const cases[] = {
      {"straight on", 5, 3, 0},
      {"north along the border", 4, 4, 192},
      {"south along the border", 4, 2, 64},
  };
  ASSERT_EQ(angles.size(), 3u);
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t const node = slot | mProduct.NodeId(east, c.x, c.y);
    ASSERT_EQ(angles.count(node), 1u);
    EXPECT_EQ(angles.at(node), c.angle);
  }
}

}  // namespace unt_route_maps_test
