// The shared binary search over sorted tables, the lowest-set-bit scan, the reset of the
// object iteration and the progress callback of a work area.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_Search.h"

namespace unt_search_test {

// A sorted table with a key; records every probe, and fails on the probe numbers asked.
struct Table_t {
  std::vector<int> entries;
  int key = 0;
  int failAtProbe = -1;
  std::vector<int32_t> probes;
};

mdb_bscf_rslt_type Compare(void* context, int32_t index) {
  auto* t = static_cast<Table_t*>(context);
  t->probes.push_back(index);
  if (static_cast<int>(t->probes.size()) - 1 == t->failAtProbe) return MDB_BSCF_FAIL;
  int const entry = t->entries.at(static_cast<std::size_t>(index - 100));  // the table starts at index 100
  if (t->key == entry) return MDB_BSCF_MATCH;
  return t->key < entry ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
}

struct Result_t {
  int32_t count;
  int32_t index;
};

Result_t Search(Table_t& t) {
  int32_t index = -7;
  int32_t const first = 100;
  int32_t const last = 100 + static_cast<int32_t>(t.entries.size()) - 1;
  int32_t const count = mdb_binary_search(Compare, &t, first, last, &index);
  for (int32_t p : t.probes) {
    EXPECT_GE(p, first);
    EXPECT_LE(p, last);
  }
  return {count, index};
}

TEST(MdbBinarySearch, CountsAndPositions) {
  struct Case {
    std::vector<int> entries;
    int key;
    int32_t count, index;
  };
  std::vector<Case> const cases = {
      {{}, 5, 0, 100},                         // empty range: first
      {{10, 20, 30, 40, 50}, 5, 0, 100},       // below all: first
      {{10, 20, 30, 40, 50}, 55, 0, 105},      // above all: last + 1
      {{10, 20, 30, 40, 50}, 35, 0, 103},      // between: the insertion position
      {{10, 20, 30, 40, 50}, 25, 0, 102},
      {{10, 20, 30, 40, 50}, 30, 1, 102},
      {{10, 20, 30, 40, 50}, 10, 1, 100},
      {{10, 20, 30, 40, 50}, 50, 1, 104},
      {{7, 7, 7, 7, 7, 7, 7}, 7, 7, 100},      // seven equal entries
      {{1, 7, 7, 7, 7, 7, 7, 7}, 7, 7, 101},   // a run at the end
      {{7, 7, 7, 7, 7, 7, 7, 9}, 7, 7, 100},   // a run at the start
      {{1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10}, 4, 2, 103},
      {{4}, 4, 1, 100},
      {{4}, 3, 0, 100},
      {{4}, 5, 0, 101},
  };
  for (auto const& c : cases) {
    Table_t t{c.entries, c.key, -1, {}};
    Result_t const r = Search(t);
    EXPECT_EQ(c.count, r.count) << "key " << c.key << " in " << c.entries.size() << " entries";
    EXPECT_EQ(c.index, r.index) << "key " << c.key << " in " << c.entries.size() << " entries";
  }
}

TEST(MdbBinarySearch, EmptyRangeAsksNothing) {
  Table_t t{{}, 1, -1, {}};
  EXPECT_EQ(0, Search(t).count);
  EXPECT_TRUE(t.probes.empty());
}

TEST(MdbBinarySearch, RunsOfEveryLengthAndPlaceAreCountedWhole) {
  // Whatever entry the search meets first, the whole run is counted and its first index
  // returned; probes stay logarithmic.
  for (int size = 1; size <= 40; ++size) {
    for (int start = 0; start < size; ++start) {
      for (int length = 1; start + length <= size; ++length) {
        Table_t t;
        for (int i = 0; i < size; ++i) t.entries.push_back(i < start ? 0 : (i < start + length ? 5 : 9));
        t.key = 5;
        Result_t const r = Search(t);
        ASSERT_EQ(length, r.count) << size << " " << start << " " << length;
        ASSERT_EQ(100 + start, r.index) << size << " " << start << " " << length;
        ASSERT_LE(t.probes.size(), 3u * 7u) << size << " " << start << " " << length;
      }
    }
  }
}

TEST(MdbBinarySearch, FailureOnTheFirstProbeStopsAtThatProbe) {
  Table_t t{{10, 20, 30, 40, 50, 60, 70}, 40, -1, {}};
  t.failAtProbe = 0;
  Result_t const r = Search(t);
  EXPECT_EQ(0, r.count);
  ASSERT_EQ(1u, t.probes.size());
  EXPECT_EQ(t.probes[0], r.index);
  EXPECT_EQ(103, r.index);
}

TEST(MdbBitScan, LowestSetBit) {
  struct Case {
    uint32_t value, bit;
  };
  Case const cases[] = {{0, 32}, {1, 0}, {0x80000000u, 31}, {12, 2}, {0xFFFFFFFFu, 0}, {0x00010000u, 16}, {0x60000000u, 29}};
  for (auto const& c : cases) EXPECT_EQ(c.bit, mdb_bsf(c.value)) << std::hex << c.value;
  for (uint32_t bit = 0; bit < 32; ++bit) {
    EXPECT_EQ(bit, mdb_bsf(1u << bit));
    EXPECT_EQ(bit, mdb_bsf(0xFFFFFFFFu << bit));
  }
}

uint8_t Proceed(uint8_t, uint8_t, void*) { return 1; }

TEST(MdbSearchPlumbing, ResetAndProgressCallback) {
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  EXPECT_EQ(nullptr, area.srch_prg_cb);
  for (auto& cursor : area.lvl_rgn) cursor = 3;
  area.pnt_lctn = area.line_lctn = area.area_lctn = 0x10001;
  area.cur_subdiv = 5;
  EXPECT_EQ(0u, mdb_reset_srch_wa(&area));
  for (auto cursor : area.lvl_rgn) EXPECT_EQ(0u, cursor);
  EXPECT_EQ(0u, area.pnt_lctn);
  EXPECT_EQ(0u, area.line_lctn);
  EXPECT_EQ(0u, area.area_lctn);
  EXPECT_EQ(5, area.cur_subdiv);  // only the iteration cursors are cleared

  int context = 0;
  MDB_set_srch_prg_cb(&area, Proceed, &context);
  EXPECT_EQ(&Proceed, area.srch_prg_cb);
  EXPECT_EQ(&context, area.srch_prg_ctx);
  MDB_set_srch_prg_cb(&area, nullptr, nullptr);
  EXPECT_EQ(nullptr, area.srch_prg_cb);
  MDB_destroy_work_area(&area);
}

}  // namespace unt_search_test
