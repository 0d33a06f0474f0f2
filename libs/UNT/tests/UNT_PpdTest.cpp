// The partition heuristic side file: files of the test map builder's writer listed as the
// side files of the thread's map factory; the file chosen by box and family, the tree
// decoded and searched, the matrix read through the row caches and without them, against
// the generator's partitions and values; all-ones values, one partition, an invalid first
// node, a second open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPL_MapFactory.h"
#include "TLX_PpdFile.h"
#include "UNT_PpdFiles.h"
#include "mdb_ppd.h"

namespace unt_ppd_test {

namespace ppd = tlx::mapbuild::ppd;
namespace road = tlx::mapbuild::road;
using unt_ppd_files::Listed_t;
using unt_ppd_files::Opened_t;
using unt_ppd_files::TwoPartitions;

TEST(MdbPpd, FileChoiceByBoxAndFamily) {
  scposn_type const at{1000000, 1000000};
  ppd::Ppd_t wide = TwoPartitions(40000000, 40000000, -40000000, -40000000, 111);
  ppd::Ppd_t narrow = TwoPartitions(2000000, 2000000, 0, 0, 222);
  ppd::Ppd_t elsewhere = TwoPartitions(-1000000, -1000000, -2000000, -2000000, 333);
  // The smaller box diagonal wins, whichever comes first; a box without the position is
  // never taken.
  for (auto const& files : {std::vector<ppd::Ppd_t>{wide, narrow, elsewhere}, std::vector<ppd::Ppd_t>{elsewhere, narrow, wide}}) {
    Listed_t listed(files);
    Opened_t o;
    ASSERT_EQ(MDB_open_ppd_wa(&o.wa, &at), MDB_OK);
    EXPECT_EQ(o.wa.header.box.north, 2000000);
    EXPECT_EQ(MDB_ppd_heuristic_wo_cache(0, 1, &o.wa.header, o.wa.sid.file), 222u);
  }
  // Families: 0 on either side matches, two different ones do not.
  struct Case {
    uint16_t file, asked;
    unsigned status;
  };
  for (Case c : {Case{0, 0, MDB_OK}, Case{0, 9, MDB_OK}, Case{9, 0, MDB_OK}, Case{9, 9, MDB_OK}, Case{8, 9, MDB_NONE}}) {
    ppd::Ppd_t f = narrow;
    f.familyId = c.file;
    Listed_t listed({f});
    Opened_t o;
    EXPECT_EQ(MDB_open_ppd_wa_with_family_id(&o.wa, &at, c.asked), c.status) << c.file << " " << c.asked;
  }
  // No file holds the position: 3.
  Listed_t listed({elsewhere});
  Opened_t o;
  EXPECT_EQ(MDB_open_ppd_wa(&o.wa, &at), MDB_NONE);
  EXPECT_EQ(o.wa.tree, nullptr);
}

TEST(MdbPpd, TreeOpenAgainAndInvalidNode) {
  ppd::Ppd_t f = TwoPartitions(2000000, 2000000, 0, 0, 5);
  scposn_type const south{10, 10}, north{1999999, 10};
  {
    Listed_t listed({f});
    Opened_t o;
    ASSERT_EQ(MDB_open_ppd_wa(&o.wa, &south), MDB_OK);
    EXPECT_EQ(MDB_ppd_find_partition(&o.wa, &south), 0u);
    EXPECT_EQ(MDB_ppd_find_partition(&o.wa, &north), 1u);
    void* const tree = o.wa.tree;
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(MDB_open_ppd_wa(&o.wa, &north), MDB_OK);
    EXPECT_EQ(o.wa.tree, tree) << "the same file keeps its tree";
    EXPECT_EQ(MDB_ppd_find_partition(&o.wa, &north), 1u);
  }
  ppd::Ppd_t bad = f;
  bad.tree[0].kind = 3;
  Listed_t listed({bad});
  Opened_t o;
  EXPECT_EQ(MDB_open_ppd_wa(&o.wa, &south), MDB_FAIL);
  EXPECT_EQ(o.wa.tree, nullptr);
}

// A generated graph cut into 16 partitions in blocks of 4: every node finds the generator's
// partition; every pair reads the generator's value both ways, through the caches (hits
// and misses counted) and without them; a partition with itself gives 0. Then 32 partitions
// in one block of side 32.
TEST(MdbPpd, GraphPartitionsAndValues) {
  road::Graph_t const g = road::GridGraph(12, 10, 8);
  for (uint8_t leafIdWidth : {8, 0}) {
    ppd::Partitioned_t part = ppd::PartitionGraph(g, 4, 4);
    part.ppd.leafIdWidth = leafIdWidth;
    part.ppd.valueWidth = 20;
    part.ppd.baseBytes = 3;
    // One pair without a connection.
    part.ppd.values[1 * 16 + 14] = ppd::kNone;
    Listed_t listed({part.ppd});
    Opened_t o;
    scposn_type const first{g.nodes[0].lat, g.nodes[0].lon};
    ASSERT_EQ(MDB_open_ppd_wa(&o.wa, &first), MDB_OK);
    for (size_t k = 0; k < g.nodes.size(); ++k) {
      scposn_type const at{g.nodes[k].lat, g.nodes[k].lon};
      ASSERT_EQ(MDB_ppd_find_partition(&o.wa, &at), part.partitionOf[k]) << k;
    }
    uint32_t const n = part.ppd.partitions;
    for (uint32_t r = 0; r < n; ++r)
      for (uint32_t c = 0; c < n; ++c)
        EXPECT_EQ(MDB_ppd_heuristic_wo_cache(r, c, &o.wa.header, o.wa.sid.file), r == c ? 0 : part.ppd.values[r * n + c]);
    EXPECT_EQ(MDB_ppd_heuristic_wo_cache(1, 14, &o.wa.header, o.wa.sid.file), 0xFFFFFFFFu);
    // Caches of two rows a direction; the search's far ends are the partitions of two nodes.
    uint32_t storage[2][2][4];
    MDB_ppd_row_type rows[2][2] = {{{0, storage[0][0]}, {0, storage[0][1]}}, {{0, storage[1][0]}, {0, storage[1][1]}}};
    o.wa.capacity = 2;
    o.wa.cache[0].rows = rows[0];
    o.wa.cache[1].rows = rows[1];
    MDB_ppd_stats_type stats;
    for (uint32_t start : {0u, 17u}) {
      for (uint32_t end : {5u, 119u}) {
        o.wa.far_end[0] = part.partitionOf[start];
        o.wa.far_end[1] = part.partitionOf[end];
        o.wa.cache[0].count = o.wa.cache[1].count = 0;
        for (size_t k = 0; k < g.nodes.size(); ++k) {
          scposn_type const at{g.nodes[k].lat, g.nodes[k].lon};
          uint32_t const p = part.partitionOf[k];
          uint32_t const forward = o.wa.far_end[0] == p ? 0 : part.ppd.values[o.wa.far_end[0] * n + p];
          uint32_t const backward = o.wa.far_end[1] == p ? 0 : part.ppd.values[p * n + o.wa.far_end[1]];
          ASSERT_EQ(MDB_ppd_heuristic(&at, 0, &o.wa, &stats), forward) << k;
          ASSERT_EQ(MDB_ppd_heuristic(&at, 1, &o.wa, &stats), backward) << k;
        }
      }
    }
    EXPECT_GT(stats.cache_hits, 10 * stats.cache_misses);
    EXPECT_GT(stats.cache_misses, 0u);
  }
  // A block larger than the reader keeps at hand (32 x 32 values of 23 bits, 2,945 bytes) is
  // read into memory of its own.
  ppd::Partitioned_t big = ppd::PartitionGraph(g, 5, 32);
  big.ppd.valueWidth = 23;
  big.ppd.baseBytes = 1;
  big.ppd.values[3 * 32 + 30] = ppd::kNone;
  Listed_t listed({big.ppd});
  Opened_t o;
  scposn_type const first{g.nodes[0].lat, g.nodes[0].lon};
  ASSERT_EQ(MDB_open_ppd_wa(&o.wa, &first), MDB_OK);
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t c = 0; c < 32; ++c)
      ASSERT_EQ(MDB_ppd_heuristic_wo_cache(r, c, &o.wa.header, o.wa.sid.file), r == c ? 0 : big.ppd.values[r * 32 + c])
          << r << " " << c;
}

// The stored values are lower bounds of the graph's distances: a plain Dijkstra from a few
// nodes over the same links never beats the value of the partitions' pair.
TEST(MdbPpd, ValuesAreLowerBounds) {
  road::Graph_t const g = road::GridGraph(9, 9, 3);
  ppd::Partitioned_t const part = ppd::PartitionGraph(g, 3, 2);
  size_t const n = g.nodes.size();
  std::vector<std::vector<std::pair<uint32_t, uint64_t>>> out(n);
  for (road::Link_t const& l : g.links) {
    out[l.from].push_back({l.to, l.length});
    if (!l.oneWay) out[l.to].push_back({l.from, l.length});
  }
  for (uint32_t source : {0u, 40u, 80u}) {
    std::vector<uint64_t> dist(n, UINT64_MAX);
    dist[source] = 0;
    std::vector<bool> done(n, false);
    for (size_t step = 0; step < n; ++step) {
      size_t best = n;
      for (size_t k = 0; k < n; ++k)
        if (!done[k] && dist[k] != UINT64_MAX && (best == n || dist[k] < dist[best])) best = k;
      if (best == n) break;
      done[best] = true;
      for (auto const& [to, len] : out[best]) dist[to] = std::min(dist[to], dist[best] + len);
    }
    for (size_t k = 0; k < n; ++k) {
      if (dist[k] == UINT64_MAX) continue;
      uint32_t const v = part.ppd.values[part.partitionOf[source] * part.ppd.partitions + part.partitionOf[k]];
      EXPECT_LE(uint64_t{v} * 256, dist[k]) << source << " " << k;
    }
  }
}

}  // namespace unt_ppd_test
