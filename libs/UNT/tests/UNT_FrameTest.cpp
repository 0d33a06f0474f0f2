// The engine frame: the block heap, the engine assertion, work-area copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BASE_Exception.h"
#include "MDB_Frame.h"
#include "MDB_MapInfo.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "TLX_MapTileFolder.h"

namespace {

using namespace tlx::mapbuild;

TEST(MdbBlockHeap, CreateChecksSizesAndRaisesSmallBlocks) {
  alignas(8) uint8_t memory[64];
  mdb_blk_heap_wa_type heap;
  // A block size of 4 is raised to 8, so 64 bytes make 8 blocks.
  EXPECT_EQ(MDB_OK, mdb_create_blk_heap(&heap, memory, 64, 4));
  EXPECT_EQ(8u, heap.blk_sz);
  EXPECT_EQ(8u, heap.blk_cnt);
  // 15 bytes hold one whole block, and the bitmap takes its space from the same memory, so nothing
  // would remain to hand out. The failure also clears the fields left by the successful call
  // before it.
  EXPECT_EQ(MDB_NO_ROOM, mdb_create_blk_heap(&heap, memory, 15, 8));
  EXPECT_EQ(nullptr, heap.mem);
  EXPECT_EQ(0u, heap.blk_cnt);
  EXPECT_EQ(MDB_FAIL, mdb_create_blk_heap(&heap, nullptr, 64, 8));
}

TEST(MdbBlockHeap, HundredBlocksAllocateUntilFullAndFreeOnce) {
  alignas(8) uint8_t memory[800];
  mdb_blk_heap_wa_type heap;
  ASSERT_EQ(MDB_OK, mdb_create_blk_heap(&heap, memory, 800, 8));
  // 100 blocks need 100 bits, or 13 bytes, which round up to two 8-byte blocks; the other 98 can
  // be handed out.
  EXPECT_EQ(2u, heap.bitmap_blks);
  EXPECT_EQ(98u, heap.free_cnt);
  std::vector<void*> blocks;
  for (int i = 0; i < 98; ++i) {
    void* block = mdb_blk_heap_alloc(&heap);
    ASSERT_NE(nullptr, block) << i;
    // Never a bitmap block, never one handed out twice.
    EXPECT_GE(static_cast<uint8_t*>(block), memory + 16);
    for (void* other : blocks) ASSERT_NE(other, block);
    blocks.push_back(block);
  }
  EXPECT_EQ(nullptr, mdb_blk_heap_alloc(&heap));
  // low_water holds the smallest free count reached so far, here 0 once the heap is exhausted.
  EXPECT_EQ(0u, heap.low_water);

  mdb_blk_heap_free(&heap, blocks[10]);
  // The snapshot shows that a repeated free changes nothing. Counting it again would report two
  // free blocks where there is one, and the same memory could go to two owners.
  mdb_blk_heap_wa_type const once = heap;
  mdb_blk_heap_free(&heap, blocks[10]);
  EXPECT_EQ(once.free_cnt, heap.free_cnt);
  EXPECT_EQ(once.first_free, heap.first_free);
  EXPECT_EQ(1u, heap.free_cnt);
  EXPECT_EQ(blocks[10], mdb_blk_heap_alloc(&heap));
  EXPECT_EQ(0u, heap.low_water);
}

TEST(MdbBlockHeap, ResizeKeepsAllocatedBlocks) {
  alignas(8) uint8_t memory[800];
  mdb_blk_heap_wa_type heap;
  ASSERT_EQ(MDB_OK, mdb_create_blk_heap(&heap, memory, 800, 8));
  // A size above the current one is refused with MDB_FAIL; a shrink that would lose a block in use
  // gives MDB_NO_ROOM instead.
  EXPECT_EQ(MDB_FAIL, mdb_resize_heap(&heap, 801));
  // Allocate the first 50 blocks (indexes 2 to 51).
  for (int i = 0; i < 50; ++i) ASSERT_NE(nullptr, mdb_blk_heap_alloc(&heap));
  mdb_blk_heap_wa_type const before = heap;
  EXPECT_EQ(MDB_NO_ROOM, mdb_resize_heap(&heap, 51 * 8));  // would cut off block 51
  // A refused resize must leave the whole heap record as it was.
  EXPECT_EQ(0, std::memcmp(&before, &heap, sizeof heap));
  EXPECT_EQ(MDB_OK, mdb_resize_heap(&heap, 60 * 8));
  EXPECT_EQ(60u, heap.blk_cnt);
  // Indexes 52 to 59 remain free. low_water drops with them, from 48 to 8, although nothing was
  // allocated.
  EXPECT_EQ(8u, heap.free_cnt);
  EXPECT_EQ(8u, heap.low_water);
  int more = 0;
  while (void* block = mdb_blk_heap_alloc(&heap)) {
    // A block at or past this address would lie in memory the heap has given up.
    EXPECT_LT(static_cast<uint8_t*>(block), memory + 60 * 8);
    ++more;
  }
  EXPECT_EQ(8, more);
}

// The bitmap beyond the blocks handed out is not cleared when the heap is made: a heap over
// memory full of old bytes answers every step as one over cleared memory, and as a plain model
// of the blocks in use (frees of blocks never handed out, of the bitmap's own blocks and
// repeated frees are ignored; shrinking keeps blocks in use).
TEST(MdbBlockHeap, OldBytesInTheBitmapChangeNothing) {
  constexpr uint32_t kBlk = 16, kSize = 16 * 1000;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    // Vectors of uint64_t give the blocks 8-byte alignment, and the seed varies the old bytes from
    // round to round.
    std::vector<uint64_t> clean(kSize / 8, 0), old(kSize / 8, 0xA5FF3C0FFFFFFFFFull ^ seed);
    auto* a = reinterpret_cast<uint8_t*>(clean.data());
    auto* b = reinterpret_cast<uint8_t*>(old.data());
    mdb_blk_heap_wa_type ha, hb;
    ASSERT_EQ(MDB_OK, mdb_create_blk_heap(&ha, a, kSize, kBlk));
    ASSERT_EQ(MDB_OK, mdb_create_blk_heap(&hb, b, kSize, kBlk));
    std::vector<bool> used(ha.blk_cnt, false);
    // The model counts the bitmap's own blocks as in use for good, so an attempt to free one must
    // not change it.
    for (uint32_t i = 0; i < ha.bitmap_blks; ++i) used[i] = true;
    uint32_t rnd = seed * 2654435761u;
    auto next = [&rnd](uint32_t n) {
      rnd = rnd * 1664525u + 1013904223u;
      // The low bits of such a generator repeat after short periods, so they are dropped.
      return (rnd >> 8) % n;
    };
    for (int step = 0; step < 4000; ++step) {
      uint32_t const what = next(10);
      // Of ten draws, five allocate, four free and one shrinks, so the heap keeps filling up while
      // blocks are also returned.
      if (what < 5) {
        void* pa = mdb_blk_heap_alloc(&ha);
        void* pb = mdb_blk_heap_alloc(&hb);
        ASSERT_EQ(pa == nullptr, pb == nullptr);
        if (pa == nullptr) continue;
        auto const k = static_cast<uint32_t>((static_cast<uint8_t*>(pa) - a) / kBlk);
        // The two heaps live at different addresses, so offsets are compared: both must choose the
        // same block.
        ASSERT_EQ(static_cast<uint8_t*>(pb) - b, static_cast<uint8_t*>(pa) - a) << "step " << step;
        ASSERT_FALSE(used[k]);
        used[k] = true;
        // The owner writes into the block.
        std::memset(pa, 0x5A, kBlk);
        std::memset(pb, 0x5A, kBlk);
      } else if (what < 9) {
        // Any block: in use, free, never handed out or one of the bitmap's.
        uint32_t const k = next(ha.blk_cnt);
        mdb_blk_heap_free(&ha, a + size_t{k} * kBlk);
        mdb_blk_heap_free(&hb, b + size_t{k} * kBlk);
        if (k >= ha.bitmap_blks) used[k] = false;
      } else {
        // At most an eighth is cut off: from 1000 blocks, n falls between 875 and 1000, and the
        // unchanged size is possible too.
        uint32_t const n = ha.blk_cnt - next(ha.blk_cnt / 8 + 1);
        unsigned const ra = mdb_resize_heap(&ha, n * kBlk);
        ASSERT_EQ(ra, mdb_resize_heap(&hb, n * kBlk));
        // The model shrinks only on success. A refused resize leaves blk_cnt alone, and the checks
        // below depend on both sizes agreeing.
        if (ra == MDB_OK) used.resize(n);
      }
      ASSERT_EQ(ha.free_cnt, hb.free_cnt) << "step " << step;
      ASSERT_EQ(ha.blk_cnt, hb.blk_cnt);
      uint32_t in_use = 0;
      for (uint32_t k = 0; k < ha.blk_cnt; ++k) {
        ASSERT_EQ(used[k], mdb_blk_heap_block_in_use(&ha, k)) << "seed " << seed << " step " << step << " block " << k;
        ASSERT_EQ(used[k], mdb_blk_heap_block_in_use(&hb, k)) << "seed " << seed << " step " << step << " block " << k;
        in_use += used[k];
      }
      // in_use includes the bitmap's blocks, which free_cnt does not count either.
      ASSERT_EQ(ha.blk_cnt - in_use, ha.free_cnt);
    }
  }
}

TEST(MdbAssert, ReleaseBuildThrowsTheMapLayersException) {
  // A condition that holds returns normally. The last argument selects what a failed one does:
  // true throws, false ends the process, as the death test below shows.
  mdb_utl_assert_for_build(true, "libs/UNT/MDB/mdb_test", 12, true);
  try {
    mdb_utl_assert_for_build(false, "libs/UNT/MDB/mdb_test", 12, true);
    // Without this, a call that simply returned would pass the test.
    FAIL() << "no exception";
  } catch (mpl::MdbException_t const& e) {
    EXPECT_EQ("libs/UNT/MDB/mdb_test", e.File());
    EXPECT_EQ(12, e.Line());
    EXPECT_EQ("1", e.SubId());
    EXPECT_NE(std::wstring::npos, e.Message().find(L"Assertion failed"));
    EXPECT_NE(std::wstring::npos, e.Message().find(L"Error code: 1\n"));
  }
  MDB_utl_assert_impl(true, "libs/UNT/MDB/mdb_test", 13);
}

TEST(MdbAssertDeathTest, OtherBuildsRaiseTheBrokenPrecondition) {
  // The call runs in a child process, so its end does not stop the test run; the empty pattern
  // accepts any error output.
  EXPECT_DEATH(mdb_utl_assert_for_build(false, "libs/UNT/MDB/mdb_test", 14, false), "");
}

TEST(MdbWorkArea, NamesAreCutAtTenCharacters) {
  TileFolder_t folder;
  Tile_t tile;
  // Twelve characters: the last two are lost both in map_name and in the names of the files on
  // disk.
  tile.name = "ABCDEFGHIJKL";
  ASSERT_EQ(MDB_OK, folder.Open(Build(tile)));
  EXPECT_STREQ("ABCDEFGHIJ", folder.Area().map_name);
  EXPECT_TRUE(folder.FileExists("ABCDEFGHIJ.TRE"));
}

TEST(MdbWorkArea, ACopyIsAShortLivedSecondReader) {
  TileFolder_t folder;
  Tile_t tile;
  tile.name = "COPY";
  tile.levels = {{0, false, 24, 4}, {1, false, 20, 1}};
  ASSERT_EQ(MDB_OK, folder.Open(Build(tile)));
  MDB_work_area_tag_type& source = folder.Area();
  for (uint16_t type : {1, 2, 3}) source.point_filter.insert(type);
  mpl::Filter_t const filter = source.point_filter;
  // Both start zeroed because memcmp also compares padding and any bytes the call leaves
  // unwritten.
  MDB_map_info_tag_type before{}, info{};
  ASSERT_EQ(MDB_OK, MDB_get_map_info(&source, &before, 0, nullptr));
  {
    MDB_work_area_tag_type copy;
    MDB_create_work_area(&copy);
    MDB_copy_work_area(&copy, &source);
    EXPECT_EQ(source.tre_file, copy.tre_file);
    EXPECT_TRUE(filter.Equals(copy.point_filter));
    // Changing the level on the copy must not move the source, which is checked to be still at
    // level 0 afterwards.
    MDB_set_rsltn(&copy, 20, 0);
    ASSERT_EQ(MDB_OK, MDB_get_map_info(&copy, &info, 0, nullptr));
    MDB_destroy_work_area(&copy);
  }
  EXPECT_EQ(0u, source.cur_lvl);
  // The source is read again after the copy is destroyed: destroying the copy must not close the
  // files they share or empty the source's filter.
  ASSERT_EQ(MDB_OK, MDB_get_map_info(&source, &info, 0, nullptr));
  EXPECT_EQ(0, std::memcmp(&before, &info, sizeof info));
  EXPECT_TRUE(filter.Equals(source.point_filter));
}

TEST(MdbWorkArea, InitClearsStateAndKeepsFiltersExclusive) {
  MDB_work_area_tag_type area;
  MDB_create_work_area(&area);
  area.map_id = 5;
  area.cur_lvl = 3;
  // The filter is made inclusive and filled first, so the checks after the init prove that it goes
  // back to exclusive and empty.
  area.line_filter.make_inclusive();
  area.line_filter.insert(7);
  MDB_init_work_area(&area);
  EXPECT_EQ(0u, area.map_id);
  EXPECT_EQ(0u, area.cur_lvl);
  EXPECT_TRUE(area.line_filter.exclusive());
  EXPECT_TRUE(area.line_filter.empty());
  MDB_destroy_work_area(&area);
}

TEST(MdbFrame, FixedAnswers) {
  MDB_bbox_type const invalid = MDB_get_invalid_bbox();
  // One unit below minus a quarter turn, the south pole, so no real latitude can equal it.
  EXPECT_EQ(-(1 << 30) - 1, invalid.north);
  EXPECT_EQ(-(1 << 30) - 1, invalid.south);
  EXPECT_EQ(0x7FFFFFFF, invalid.east);
  EXPECT_EQ(0x7FFFFFFF, invalid.west);
  uint16_t const* roads = MDB_get_rd_line_typs();
  EXPECT_EQ(1, roads[0]);
  EXPECT_EQ(11, roads[8]);
  EXPECT_EQ(7, roads[11]);
  EXPECT_EQ(47, roads[24]);
  EXPECT_EQ(1u, MDB_htfv3_open_wa(nullptr));
  EXPECT_EQ(0u, rte_apply_lnk_speed_correction(nullptr));
  EXPECT_EQ(0u, MDB_match_chinese(L"a", L"b").cnt);
}

}  // namespace
