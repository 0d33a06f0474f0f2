#include "MDB_Frame.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "MDB_KeptAreas.h"
#include "MPL_Exception.h"

namespace mdb_frame {

// The label reads' page copies are the work area's own (a copy of a work area makes its own):
// freed when the work area is reset, destroyed or overwritten by a copy.
void FreeLabelPages(MDB_work_area_tag_type* area) {
  std::free(area->lbl_buf[2]);
  area->lbl_buf[2] = nullptr;
}

void ResetFilter(mpl::Filter_t& filter) {
  filter.make_exclusive();
  filter.clear();
}

// Empty and exclusive, its element storage given back.
void ReleaseFilter(mpl::Filter_t& filter) { filter = mpl::Filter_t(mpl::Filter_t::Exclusive); }

// A block from the untouched run on was never handed out: its bit is clear, whatever the
// bitmap's bytes there hold (they are cleared as the run is handed out, not when the heap is made).
bool BitSet(mdb_blk_heap_wa_type const* heap, uint32_t index) {
  if (heap->untouched != 0 && index >= heap->untouched) return false;
  return (heap->mem[index / 8] >> (index % 8)) & 1u;
}

void SetBit(mdb_blk_heap_wa_type* heap, uint32_t index, bool on) {
  uint8_t const mask = static_cast<uint8_t>(1u << (index % 8));
  if (on) {
    heap->mem[index / 8] |= mask;
  } else {
    heap->mem[index / 8] &= static_cast<uint8_t>(~mask);
  }
}

// A free block's links: the previous and the next free block (0 = none).
uint32_t Link(mdb_blk_heap_wa_type const* heap, uint32_t index, int which) {
  uint32_t value;
  std::memcpy(&value, heap->mem + static_cast<size_t>(index) * heap->blk_sz + 4 * which, 4);
  return value;
}

void SetLink(mdb_blk_heap_wa_type* heap, uint32_t index, int which, uint32_t value) {
  std::memcpy(heap->mem + static_cast<size_t>(index) * heap->blk_sz + 4 * which, &value, 4);
}

constexpr int kPrev = 0;
constexpr int kNext = 1;

// Takes a free block out of the free list.
void Unlink(mdb_blk_heap_wa_type* heap, uint32_t index) {
  uint32_t const prev = Link(heap, index, kPrev);
  uint32_t const next = Link(heap, index, kNext);
  if (prev != 0) {
    SetLink(heap, prev, kNext, next);
  } else {
    heap->first_free = next;
  }
  if (next != 0) SetLink(heap, next, kPrev, prev);
}

constexpr uint16_t kRoadLineTypes[25] = {1, 2, 3, 4, 5, 6, 8, 9, 11, 10, 12, 7, 13,
                                         14, 15, 16, 17, 18, 19, 22, 27, 44, 45, 46, 47};

}  // namespace mdb_frame

MDB_work_area_tag_type* MDB_create_work_area(MDB_work_area_tag_type* area) {
  *area = MDB_work_area_tag_type{};
  mdb_frame::ReleaseFilter(area->point_filter);
  mdb_frame::ReleaseFilter(area->line_filter);
  mdb_frame::ReleaseFilter(area->area_filter);
  area->rdr_state = 0;
  return area;
}

void MDB_init_work_area(MDB_work_area_tag_type* area) {
  // Everything back to zero without releasing anything; the filters keep their storage.
  mpl::Filter_t point = std::move(area->point_filter);
  mpl::Filter_t line = std::move(area->line_filter);
  mpl::Filter_t areas = std::move(area->area_filter);
  mdb_frame::FreeLabelPages(area);
  mdb_free_subdiv_recs(area);
  *area = MDB_work_area_tag_type{};
  area->point_filter = std::move(point);
  area->line_filter = std::move(line);
  area->area_filter = std::move(areas);
  mdb_frame::ResetFilter(area->point_filter);
  mdb_frame::ResetFilter(area->line_filter);
  mdb_frame::ResetFilter(area->area_filter);
}

void MDB_copy_work_area(MDB_work_area_tag_type* dst, MDB_work_area_tag_type const* src) {
  if (dst == src) return;
  mdb_frame::FreeLabelPages(dst);
  mdb_free_subdiv_recs(dst);
  *dst = *src;
  // The records belong to the source; the copy decodes its own.
  dst->subdiv_recs = nullptr;
  dst->adj_cnt_buf = nullptr;
  dst->line_boxes = nullptr;
  dst->kept_areas_id = 0;
  // The label reads' page copies change with every read: the copy keeps its own.
  dst->lbl_buf[2] = nullptr;
}

void mdb_free_subdiv_recs(MDB_work_area_tag_type* area) {
  mdb_kept_areas_drop(area);
  std::free(area->subdiv_recs);
  area->subdiv_recs = nullptr;
  std::free(area->adj_cnt_buf);
  area->adj_cnt_buf = nullptr;
  mdb_free_line_boxes(area);
}

void MDB_destroy_work_area(MDB_work_area_tag_type* area) {
  mdb_frame::FreeLabelPages(area);
  mdb_free_subdiv_recs(area);
  mdb_frame::ReleaseFilter(area->point_filter);
  mdb_frame::ReleaseFilter(area->line_filter);
  mdb_frame::ReleaseFilter(area->area_filter);
}

void MDB_init_flist_cache(MDB_flist_cache_type* cache) { *cache = MDB_flist_cache_type{}; }

void mdb_cleanup_flist_cache(MDB_flist_cache_type* cache) {
  std::free(cache->types);
  std::free(cache->masks);
  std::free(cache->fltrs);
  *cache = MDB_flist_cache_type{};
}

void MDB_init_node_work_area(MDB_nod_wa_type* nod) { *nod = MDB_nod_wa_type{}; }
void MDB_copy_node_work_area(MDB_nod_wa_type* dst, MDB_nod_wa_type const* src) { *dst = *src; }
void MDB_init_dem_work_area(MDB_dem_wa_type* dem) { *dem = MDB_dem_wa_type{}; }
void MDB_init_srt_work_area(MDB_srt_wa_tag_type* srt) { *srt = MDB_srt_wa_tag_type{}; }
void MDB_init_mdr_work_area(MDB_mdr_work_area_type* mdr) { *mdr = MDB_mdr_work_area_type{}; }
void TRF_init_work_area(TRF_wa_type* trf) { *trf = TRF_wa_type{}; }

MDB_rte_nod_wa_type* MDB_create_rte_nod_wa(MDB_rte_nod_wa_type* wa) {
  *wa = MDB_rte_nod_wa_type{};
  return wa;
}
void MDB_destroy_rte_nod_wa(MDB_rte_nod_wa_type*) {}
void MDB_init_rte_map_info(MDB_rte_map_info_type* info) { *info = MDB_rte_map_info_type{}; }
MDB_rte_map_info_type* MDB_create_rte_map_info(MDB_rte_map_info_type* info) {
  MDB_init_rte_map_info(info);
  return info;
}
void MDB_copy_rte_map_info(MDB_rte_map_info_type* dst, MDB_rte_map_info_type const* src) { *dst = *src; }
void MDB_destroy_rte_map_info(MDB_rte_map_info_type*) {}

void mdb_utl_assert_for_build(bool condition, char const* source_file, unsigned line, bool release) {
  if (condition) return;
  auto const at = static_cast<uint16_t>(line);
  if (release) throw mpl::MdbException_t(source_file, at, 1, L"Assertion failed");
  base::except::Assert_t(source_file, at);
}

void MDB_utl_assert_impl(bool condition, char const* source_file, unsigned line) {
  if (condition) return;
  mdb_utl_assert_for_build(condition, source_file, line, base::system::AppMetaData().IsRelease());
}

unsigned mdb_create_blk_heap(mdb_blk_heap_wa_type* heap, void* memory, uint32_t size, uint32_t block_size) {
  *heap = mdb_blk_heap_wa_type{};
  if (block_size < 8) block_size = 8;
  if (size < 2 * block_size) return MDB_NO_ROOM;
  if (memory == nullptr) return MDB_FAIL;
  heap->mem = static_cast<uint8_t*>(memory);
  heap->mem_sz = size;
  heap->blk_sz = block_size;
  heap->blk_cnt = size / block_size;
  heap->bitmap_blks = ((heap->blk_cnt + 7) / 8 + block_size - 1) / block_size;
  heap->free_cnt = heap->blk_cnt - heap->bitmap_blks;
  heap->low_water = heap->free_cnt;
  // The bitmap's own blocks are marked in use; the bits of the blocks after them are cleared
  // only as the untouched run reaches them (a search on a large buffer uses a few of them).
  std::memset(heap->mem, 0xFF, heap->bitmap_blks / 8);
  heap->mem[heap->bitmap_blks / 8] = static_cast<uint8_t>((1u << (heap->bitmap_blks % 8)) - 1u);
  // The free list starts empty: every block above the bitmap is untouched.
  heap->first_free = 0;
  heap->untouched = heap->free_cnt > 0 ? heap->bitmap_blks : 0;
  return MDB_OK;
}

void* mdb_blk_heap_alloc(mdb_blk_heap_wa_type* heap) {
  uint32_t index = heap->first_free;
  if (index == 0) {
    index = heap->untouched;
    if (index == 0) return nullptr;
    heap->untouched = index + 1 < heap->blk_cnt ? index + 1 : 0;
    // The first block of a bitmap byte the run reaches: the byte's other bits belong to blocks
    // still untouched (clear).
    if (index % 8 == 0) heap->mem[index / 8] = 0;
    mdb_frame::SetBit(heap, index, true);
    --heap->free_cnt;
    if (heap->free_cnt < heap->low_water) heap->low_water = heap->free_cnt;
    return heap->mem + static_cast<size_t>(index) * heap->blk_sz;
  }
  mdb_frame::SetBit(heap, index, true);
  uint32_t const next = mdb_frame::Link(heap, index, mdb_frame::kNext);
  heap->first_free = next;
  if (next != 0) mdb_frame::SetLink(heap, next, mdb_frame::kPrev, 0);
  --heap->free_cnt;
  if (heap->free_cnt < heap->low_water) heap->low_water = heap->free_cnt;
  return heap->mem + static_cast<size_t>(index) * heap->blk_sz;
}

bool mdb_blk_heap_block_in_use(mdb_blk_heap_wa_type const* heap, uint32_t index) {
  return heap->mem != nullptr && index < heap->blk_cnt && mdb_frame::BitSet(heap, index);
}

void mdb_blk_heap_free(mdb_blk_heap_wa_type* heap, void* block) {
  auto const* p = static_cast<uint8_t*>(block);
  if (heap->mem == nullptr || p < heap->mem || p >= heap->mem + static_cast<size_t>(heap->blk_cnt) * heap->blk_sz) return;
  auto const index = static_cast<uint32_t>((p - heap->mem) / heap->blk_sz);
  if (!mdb_frame::BitSet(heap, index) || index < heap->bitmap_blks) return;
  mdb_frame::SetLink(heap, index, mdb_frame::kPrev, 0);
  mdb_frame::SetLink(heap, index, mdb_frame::kNext, heap->first_free);
  if (heap->first_free != 0) mdb_frame::SetLink(heap, heap->first_free, mdb_frame::kPrev, index);
  heap->first_free = index;
  ++heap->free_cnt;
  mdb_frame::SetBit(heap, index, false);
}

unsigned mdb_resize_heap(mdb_blk_heap_wa_type* heap, uint32_t new_size) {
  if (new_size > heap->mem_sz) return MDB_FAIL;
  uint32_t const n = new_size / heap->blk_sz;
  if (n == heap->blk_cnt) {
    heap->mem_sz = new_size;
    return MDB_OK;
  }
  uint32_t const in_use = heap->blk_cnt - heap->free_cnt;
  if (n < in_use) return MDB_NO_ROOM;
  for (uint32_t i = n; i < heap->blk_cnt; ++i) {
    if (mdb_frame::BitSet(heap, i)) return MDB_NO_ROOM;
  }
  // Only blocks below the untouched run are in the free list.
  for (uint32_t i = n; i < heap->blk_cnt; ++i)
    if (heap->untouched == 0 || i < heap->untouched) mdb_frame::Unlink(heap, i);
  if (heap->untouched >= n) heap->untouched = 0;
  heap->free_cnt = n + heap->free_cnt - heap->blk_cnt;
  heap->mem_sz = new_size;
  heap->blk_cnt = n;
  if (heap->free_cnt < heap->low_water) heap->low_water = heap->free_cnt;
  return MDB_OK;
}

MDB_chinese_match_type MDB_match_chinese(wchar_t const*, wchar_t const*) { return {}; }
unsigned MDB_htfv3_open_wa(void*) { return MDB_FAIL; }
void MDB_htfv3_close_wa(void*) {}
void MDB_htfv3_init_wa(void*) {}
unsigned MDB_sqlitehtf_open_wa(void*) { return MDB_FAIL; }
unsigned MDB_sqlitehtf_close_wa(void*) { return MDB_FAIL; }
void MDB_sqlitehtf_init_wa(void*) {}
unsigned rte_SQLITEHTF_apply_htf_speeds_to_adjs(void*) { return MDB_FAIL; }
unsigned rte_htfv3_apply_htf_speeds_to_adjs(void*) { return MDB_FAIL; }
unsigned rte_update_speed_correction_cache(void*) { return MDB_FAIL; }
unsigned rte_apply_speed_corrections(void*) { return MDB_FAIL; }
unsigned rte_apply_ssid_speed_correction(void*) { return MDB_OK; }
unsigned rte_apply_lnk_speed_correction(void*) { return MDB_OK; }
unsigned MDB_count_speed_limit_corrections(void*) { return MDB_FAIL; }
unsigned MDB_read_ssid_speed_limit_corrections(void*) { return MDB_FAIL; }
unsigned MDB_read_lnk_speed_limit_corrections(void*) { return MDB_FAIL; }
unsigned MDB_init_speed_correction_wa(void*) { return MDB_FAIL; }
unsigned MDB_close_speed_correction_wa(void*) { return MDB_FAIL; }
int mdb_compare_ssid_speed_corrections(void const*, void const*) { return 0; }
int mdb_compare_lnk_speed_corrections(void const*, void const*) { return 0; }

MDB_bbox_type MDB_get_invalid_bbox() { return kMdbEmptyBbox; }
uint16_t const* MDB_get_rd_line_typs() { return mdb_frame::kRoadLineTypes; }
