/*
 * Turns the bit-packed link records of node blocks into MDB_rte_link_info_frmt2_type and finds
 * which link-type record covers a link index. A lookup by index tries the caller's link cache
 * first, then reads the record through the thread's window of the block, and falls back to the
 * file when the window cannot serve it. Both readers run through the same field decoder, which
 * must take the fields in stored order because their widths come from the block header. Link types
 * go from a per-thread memo to a four-entry cache in the graph state and then to a search. The
 * activity lookup at the end builds on these reads.
 */
#include "MDB_RoadLinks.h"

#include "MDB_FieldCursor.h"
#include "MDB_FileBuffers.h"
#include "MDB_GraphWindow.h"
#include "MDB_HostPort.h"
#include "MDB_LinkGeometry.h"
#include "MDB_NetLinks.h"

namespace mdb_road_links {
namespace {

// Reads one bit per set bit of the mask (lowest first) and places it at the target bit of
// that mask bit; keep limits which mask bits are stored (the others are skipped).
template <typename Bits_t>
unsigned MaskBits(Bits_t& fb, uint8_t mask, uint8_t const* targets, uint32_t keep, uint32_t* word, uint8_t* bits2) {
  // Each set mask bit uses up one stored bit even when keep drops it, so that the next field
  // starts at the right place. With mask 0x05 and keep 0x04 two bits are read: the first is
  // discarded and the second lands at targets[2].
  for (uint32_t b = 0; b < 8; ++b) {
    if (!((mask >> b) & 1)) continue;
    uint32_t v = 0;
    if (unsigned const s = fb.Fetch(&v, 1)) return s;
    if (!((keep >> b) & 1) || v == 0) continue;
    uint8_t const t = targets[b];
    if (t >= 100)
      *bits2 = static_cast<uint8_t>(*bits2 | (1u << (t - 100)));
    else
      *word |= 1u << t;
  }
  return MDB_OK;
}

// Header flag bits 13-14 choose how the value is stored: not at all (it is then 7), in 3 bits, in
// 3 bits with 8 added, or in 4 bits. It goes to bits 8-11 of li_attr; a stored 5 in mode 2 becomes
// 13, so these bits read 0xD00.
template <typename Bits_t>
unsigned SpeedCat(Bits_t& fb, MDB_rte_node_block_type const* blk, MDB_rte_link_info_frmt2_type* rec) {
  uint32_t v = 7;
  switch ((blk->hdr_flags >> 13) & 3) {
    case 1:
      if (unsigned const s = fb.Fetch(&v, 3)) return s;
      break;
    case 2:
      if (unsigned const s = fb.Fetch(&v, 3)) return s;
      v |= 8;
      break;
    case 3:
      if (unsigned const s = fb.Fetch(&v, 4)) return s;
      break;
    default: break;
  }
  rec->li_attr = (rec->li_attr & ~0xF00u) | (v & 0xF) << 8;
  return MDB_OK;
}

// Indexed by mask bit; the entry is the bit of li_attr that the stored flag sets.
constexpr uint8_t kOpt1Targets[8] = {12, 13, 14, 20, 21, 22, 23, 25};
// 100 and 101: bits 0 and 1 of li_bits2.
constexpr uint8_t kOpt2Targets[8] = {24, 26, 29, 27, 28, 30, 100, 101};
// These are bits of li_attr2. The zeros are fillers: the caller's keep value of 0x07 skips mask
// bits 3-7 before their targets are looked at.
constexpr uint8_t kOpt3Targets[8] = {3, 2, 4, 0, 0, 0, 0, 0};

// Without full, nothing but the link id is handed over and the caller's other fields stay as they
// were. li_blk_id and li_link_ndx are never copied, since they are the caller's own input.
void CopyOut(MDB_rte_link_info_frmt2_type* rec, MDB_rte_link_info_frmt2_type const& read, bool full) {
  rec->li_link_id = read.li_link_id;
  if (!full) return;
  rec->li_access_mask = read.li_access_mask;
  rec->li_attr = read.li_attr;
  rec->li_map_id = read.li_map_id;
  rec->li_prfrd_mask = read.li_prfrd_mask;
  rec->li_veh_mod_ndx = read.li_veh_mod_ndx;
  rec->li_act_ndx = read.li_act_ndx;
  rec->li_bits2 = read.li_bits2;
  rec->li_byte = read.li_byte;
  rec->li_attr2 = read.li_attr2;
}

// Reads table record i: the low six bits of its first byte are the type, its second byte is the
// first link index it covers. Further bytes of a longer record are ignored, but f2_link_type_size
// still sets the step between records.
unsigned ReadType(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t i, uint16_t* type, uint8_t* first) {
  mdb_fcursor_type c{nod->file, 0, 0xFFFFFFFFu};
  uint64_t const at = mdb_nod_blk_link_types_frmt2(nod, blk) + uint64_t{i} * nod->f2_link_type_size;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  c.pos = static_cast<uint32_t>(at);
  uint16_t v = 0;
  if (unsigned const s = mdb_fcursor_u16(&c, &v)) return s;
  *type = v & 0x3F;
  *first = static_cast<uint8_t>(v >> 8);
  return MDB_OK;
}

// The bytes of a type table read in one piece (larger tables are read record by record).
constexpr uint32_t kTypeTableBytes = 512;

// The type record covering link index ndx: a binary search over the block's type records by
// their first link index, each record read through read(i, &type, &first).
template <typename Read_t>
unsigned FindType(MDB_rte_node_block_type const* blk, uint8_t ndx, Read_t const& read, MDB_rte_link_type_type* found) {
  // The table must hold at least one record, because a count of 0 would wrap hi around. Both
  // callers check this first.
  uint32_t lo = 0, hi = blk->link_type_cnt - 1u;
  uint16_t t = 0;
  uint8_t first = 0;
  // The loop stops with lo and hi adjacent, or equal for a single record, and leaves the choice
  // between them to the end. With starts 0, 4, 9 and 12 links, index 5 probes record 1, moves lo
  // there and gets the range 4 to 9.
  while (hi - lo >= 2) {
    uint32_t const mid = (lo + hi) / 2;
    if (unsigned const s = read(mid, &t, &first)) return s;
    if (ndx < first)
      hi = mid;
    else
      lo = mid;
  }
  uint16_t lo_type = 0, hi_type = 0;
  uint8_t lo_first = 0, hi_first = 0;
  if (unsigned const s = read(lo, &lo_type, &lo_first)) return s;
  if (unsigned const s = read(hi, &hi_type, &hi_first)) return s;
  *found = MDB_rte_link_type_type{lo_type, lo_first, hi_first};
  // The last record has no successor, so it ends at the link count: index 10 in a table with
  // starts 0, 4, 9 and 12 links gets 9 to 12. With a single record, an index below its start gets
  // the empty range from first to first.
  if (ndx >= hi_first) *found = {hi_type, hi_first, blk->link_cnt};
  return MDB_OK;
}

// The type records found for a block's link indices, kept per thread while the block's
// records are read from the thread's window: each index is searched once.
struct TypeMemo_t {
  // The fields from here to link_cnt identify the table the memo was filled from; a change in one
  // of them makes the entries stale.
  void const* file = nullptr;
  uint32_t generation = 0;
  uint64_t table = 0;
  uint32_t blk_id = 0xFFFFFFFF;
  uint16_t size = 0;
  uint8_t cnt = 0, link_cnt = 0;
  // An entry counts as present when its have value equals stamp, so raising stamp drops the old
  // entries without clearing the arrays.
  uint32_t stamp = 0;
  uint32_t have[256] = {};
  MDB_rte_link_type_type lt[256] = {};
};

// The memo holds one block's table at a time, and being per thread it needs no lock.
thread_local TypeMemo_t tTypes;

// Fills the memo for every link index of the block in one pass over its type records when
// their first indices rise strictly: then the search's answer for an index is the last record
// starting at or before it (the first record for an index before every start), ending where
// the next record starts or, for the last record, at the block's link count. Tables of another
// shape are left to the search, index by index.
void TypeTableFill(TypeMemo_t& m, uint8_t const* bytes, MDB_rte_node_block_type const* blk) {
  uint32_t const cnt = blk->link_type_cnt, size = m.size;
  // Equal or falling starts leave before an entry is marked, so the memo stays empty for such a
  // table.
  for (uint32_t i = 1; i < cnt; ++i)
    if (bytes[i * size + 1] <= bytes[(i - 1) * size + 1]) return;
  uint32_t r = 0;
  // The 0 used when no further record exists is never compared, as r + 1 < cnt is tested before
  // it.
  uint8_t next_first = cnt > 1 ? bytes[size + 1] : 0;
  for (uint32_t ndx = 0; ndx < blk->link_cnt; ++ndx) {
    // Link indices rise, so r only moves forward and the table is walked once.
    while (r + 1 < cnt && ndx >= next_first) {
      ++r;
      next_first = r + 1 < cnt ? bytes[(r + 1) * size + 1] : 0;
    }
    uint8_t const* rec = bytes + r * size;
    uint8_t const first = rec[1];
    // The single-record case repeats the empty range that FindType gives for an index below the
    // start; the two must agree, or the answer would depend on which path served it.
    uint8_t const end = r + 1 < cnt ? next_first : (cnt == 1 && ndx < first ? first : blk->link_cnt);
    m.lt[ndx] = MDB_rte_link_type_type{static_cast<uint16_t>(rec[0] & 0x3F), first, end};
    m.have[ndx] = m.stamp;
  }
}

// The type record of link index ndx from the window's copy of the block's type table: false
// when the window does not hold the table (or the table is one the file path reads record by
// record), and the caller searches as before.
bool TypeFromWindow(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint8_t ndx,
                    MDB_rte_link_type_type* type) {
  if (!mdb_nod_is_frmt2(nod) || blk->link_type_cnt == 0) return false;
  uint32_t const size = nod->f2_link_type_size;
  uint32_t const total = uint32_t{blk->link_type_cnt} * size;
  uint64_t const table = mdb_nod_blk_link_types_frmt2(nod, blk);
  // A record needs two bytes for its type and start. The size limit equals the buffer used by the
  // file path, so both treat the same tables as small.
  if (size < 2 || total > kTypeTableBytes || table + total > 0x7FFFFFFFu) return false;
  uint8_t const* bytes = mdb_graph_window_bytes(nod, table, total);
  if (bytes == nullptr) return false;
  TypeMemo_t& m = tTypes;
  uint32_t const generation = mdb_file_generation();
  // The bytes pointer is fetched anew on each call and is not kept in the memo, which stores
  // decoded records alone.
  if (m.file != nod->file || m.generation != generation || m.table != table || m.blk_id != blk->blk_id ||
      m.size != size || m.cnt != blk->link_type_cnt || m.link_cnt != blk->link_cnt) {
    m.file = nod->file;
    m.generation = generation;
    m.table = table;
    m.blk_id = blk->blk_id;
    m.size = static_cast<uint16_t>(size);
    m.cnt = blk->link_type_cnt;
    m.link_cnt = blk->link_cnt;
    // Untouched have entries are 0, so a stamp of 0 would make them look present. When the counter
    // wraps, the array is cleared and counting restarts at 1.
    if (++m.stamp == 0) {
      for (uint32_t& h : m.have) h = 0;
      m.stamp = 1;
    }
    TypeTableFill(m, bytes, blk);
  }
  if (m.have[ndx] == m.stamp) {
    *type = m.lt[ndx];
    return true;
  }
  // Reached when the fill left this index out, as with a table whose starts do not rise. The
  // answer found is stored, so the next request for the index skips the search.
  auto in_memory = [&](uint32_t i, uint16_t* t, uint8_t* first) -> unsigned {
    uint8_t const* r = bytes + i * size;
    *t = r[0] & 0x3F;
    *first = r[1];
    return MDB_OK;
  };
  MDB_rte_link_type_type found;
  if (FindType(blk, ndx, in_memory, &found) != MDB_OK) return false;
  m.lt[ndx] = found;
  m.have[ndx] = m.stamp;
  *type = found;
  return true;
}

}  // namespace
}  // namespace mdb_road_links

// Converts nothing: the first-format reader assembles its values from single bytes, which does not
// depend on the host's byte order.
void ltoh_pckd_node_link_info_type(void*, void*) {}

// The same decoding as SpeedCat, for callers that hold a plain bit buffer. A change to the modes
// or the target bits has to be made in both.
unsigned read_speed_cat_lmt(mdb_fbitbuf_tag_type* fb, MDB_rte_node_block_type const* blk,
                            MDB_rte_link_info_frmt2_type* rec) {
  uint32_t v = 7;
  switch ((blk->hdr_flags >> 13) & 3) {
    case 1:
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 3)) return s;
      break;
    case 2:
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 3)) return s;
      v |= 8;
      break;
    case 3:
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 4)) return s;
      break;
    default: break;
  }
  rec->li_attr = (rec->li_attr & ~0xF00u) | (v & 0xF) << 8;
  return MDB_OK;
}

namespace mdb_road_links {
namespace {

// The fields of a second-format link record from the reader placed at its first bit (the
// record was reset to its index, map and block by the caller).
template <typename Bits_t>
unsigned LinkFields(Bits_t& fb, MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                    MDB_rte_link_info_frmt2_type* rec, uint8_t full, uint8_t start_node) {
  // c + 8 is the width of a link id stored whole; e is the width of the distance to the start
  // node. The caller has checked that e is below c + 8, so the subtraction below cannot wrap.
  uint32_t const c = (blk->hdr_flags >> 2) & 0x1F;
  uint32_t const e = (blk->hdr_flags >> 7) & 0xF;
  uint32_t h = 0, v = 0;
  if (unsigned const s = fb.Fetch(&h, 12)) return s;
  // The low eight of the 12 leading bits stay in place and the upper four move to bits 16-19:
  // 0xA35 gives 0xA0035. This assigns li_attr, so it must come before the flags that are OR-ed in
  // later.
  rec->li_attr = (h & 0xFF) | ((h >> 8) & 0xF) << 16;
  // Bit 8 clear means the id is stored whole. Otherwise it is an offset from the block's
  // base_link_id: with a base of 5000, a stored 37 means link 5037.
  if (!(h & 0x100)) {
    if (unsigned const s = fb.FetchWide(&rec->li_link_id, c + 8)) return s;
  } else {
    if (unsigned const s = fb.FetchWide(&v, c + 8 - e)) return s;
    rec->li_link_id = v + blk->base_link_id;
    if (full || start_node) {
      uint32_t x = 0;
      if (unsigned const s = fb.FetchWide(&x, e)) return s;
      if (start_node) {
        // The start node lies x bytes before the block's header. With blk_id 5, blk_shift 10, x 40
        // and node_shift 1 it is node (5120 - 40) >> 1 = 2540. A distance reaching before the node
        // data is refused, as the subtraction would wrap.
        uint64_t const at = uint64_t{blk->blk_id} << nod->blk_shift;
        if (x > at) return MDB_FAIL;
        rec->li_start_node = static_cast<uint32_t>((at - x) >> nod->node_shift);
      }
    }
  }
  // Mask numbers run from 0 (none) to the count, so the field is as wide as the count itself: five
  // masks take 3 bits.
  uint32_t const access_bits = (blk->hdr_flags & 0x800) ? mdb_nod_sig_bits(blk->access_mask_cnt) : 0;
  uint32_t const rush_bits = ((nod->nod_flags >> 14) & 1) ? 6 : 0;
  bool const prfrd = (blk->hdr_flags & 0x8000) && (blk->prfrd_flags & 1);
  // The stored width is one less than the real one, which gives 1 to 8 bits.
  uint32_t const prfrd_bits = prfrd ? ((blk->prfrd_flags >> 1) & 7) + 1 : 0;
  uint8_t bits2 = 0;
  // The short read ends after the second option mask. The access mask, preferred mask and table
  // numbers keep the 0 they were reset to.
  if (!full) {
    if (unsigned const s = fb.FetchWide(&v, access_bits + rush_bits)) return s;
    if (unsigned const s = SpeedCat(fb, blk, rec)) return s;
    if (unsigned const s = MaskBits(fb, blk->opt_mask1, kOpt1Targets, 0x81, &rec->li_attr, &bits2)) return s;
    if (unsigned const s = fb.FetchWide(&v, prfrd_bits)) return s;
    return MaskBits(fb, blk->opt_mask2, kOpt2Targets, 0x04, &rec->li_attr, &bits2);
  }
  uint32_t access_no = 0;
  if (unsigned const s = fb.FetchWide(&access_no, access_bits)) return s;
  if (unsigned const s = fb.FetchWide(&v, rush_bits)) return s;
  if (unsigned const s = SpeedCat(fb, blk, rec)) return s;
  if (unsigned const s = MaskBits(fb, blk->opt_mask1, kOpt1Targets, 0xFF, &rec->li_attr, &bits2)) return s;
  // Mask bits 4 and 5 feed li_attr bits 21 and 22. When a block stores the second flag but not the
  // first, bit 21 is set for its links without being read.
  if ((blk->opt_mask1 & 0x20) && !(blk->opt_mask1 & 0x10)) rec->li_attr |= 1u << 21;
  if (prfrd) {
    uint32_t number = 0;
    if (unsigned const s = fb.FetchWide(&number, prfrd_bits)) return s;
    rec->li_prfrd_mask = mdb_get_node_block_prfrd_mask_from_ndx_frmt2(nod, blk, number);
    // The mask lookup may have moved the file under the bit reader; without reseating, the
    // remaining fields could be taken from the wrong place.
    if (unsigned const s = fb.Reseat()) return s;
  }
  // Passes the record's own li_bits2, because this is the target table with entries of 100 and
  // above.
  if (unsigned const s = MaskBits(fb, blk->opt_mask2, kOpt2Targets, 0xFF, &rec->li_attr, &rec->li_bits2)) return s;
  // The field exists only in blocks that have such a table. Entries count from 1, so 0 means the
  // link has none; a count of 4 to 7 takes 3 bits.
  if (blk->veh_mod_cnt != 0) {
    if (unsigned const s = fb.FetchWide(&v, mdb_nod_sig_bits(blk->veh_mod_cnt))) return s;
    rec->li_veh_mod_ndx = static_cast<uint8_t>(v);
  }
  // These two bits fill bits 0-1 of li_attr2; the third option mask uses bits 2-4, so the two do
  // not collide.
  if (blk->sect_flags & 0x40) {
    if (unsigned const s = fb.FetchWide(&v, 2)) return s;
    rec->li_attr2 |= v;
  }
  if (blk->prfrd_flags & 0x20) {
    if (unsigned const s = fb.FetchWide(&v, 8)) return s;
    rec->li_byte = static_cast<uint8_t>(v);
  }
  if (unsigned const s = MaskBits(fb, blk->opt_mask3, kOpt3Targets, 0x07, &rec->li_attr2, &bits2)) return s;
  if (blk->act_cnt != 0) {
    if (unsigned const s = fb.FetchWide(&v, mdb_nod_sig_bits(blk->act_cnt))) return s;
    rec->li_act_ndx = static_cast<uint8_t>(v);
  }
  // The mask is fetched after the last bit field, so the bit reader needs no reseating here.
  if (access_no != 0) {
    // The field can hold numbers past the table's end, such as 6 or 7 with five masks. Number n
    // lies 2 * (n - 1) bytes into the table, so number 3 is at byte 4.
    if (access_no > blk->access_mask_cnt) return MDB_FAIL;
    uint64_t const at = mdb_nod_blk_access_masks_frmt2(nod, blk) + 2u * (access_no - 1);
    if (at > 0x7FFFFFFFu) return MDB_FAIL;
    if (uint8_t const* p = mdb_graph_window_bytes(nod, at, 2)) {
      rec->li_access_mask = static_cast<uint16_t>(p[0] | p[1] << 8);
      return MDB_OK;
    }
    mdb_fcursor_type cur{nod->file, 0, 0xFFFFFFFFu};
    cur.pos = static_cast<uint32_t>(at);
    if (unsigned const s = mdb_fcursor_u16(&cur, &rec->li_access_mask)) return s;
  }
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_road_links

// li_link_ndx is the input; the other fields are overwritten even when the call fails. The index
// 0xFF always fails, since it is never below an 8-bit link count.
unsigned mdb_get_link_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                 MDB_rte_link_info_frmt2_type* rec, uint8_t full, uint8_t start_node) {
  using namespace mdb_road_links;
  uint8_t const ndx = rec->li_link_ndx;
  // Field by field: a whole-record assignment is built on the stack and copied with loads
  // that straddle its stores, which stalls on every record.
  auto reset = [&] {
    rec->li_map_id = blk->map_id;
    rec->li_blk_id = blk->blk_id;
    rec->li_link_id = 0xFFFFFFFF;
    rec->li_attr = 0;
    rec->li_attr2 = 0;
    rec->li_start_node = 0;
    rec->li_prfrd_mask = 0;
    rec->li_access_mask = 0;
    rec->li_link_ndx = ndx;
    rec->li_veh_mod_ndx = 0;
    rec->li_act_ndx = 0;
    rec->li_bits2 = 0;
    rec->li_byte = 0;
  };
  reset();
  uint32_t const c = (blk->hdr_flags >> 2) & 0x1F;
  uint32_t const e = (blk->hdr_flags >> 7) & 0xF;
  if (!mdb_nod_is_frmt2(nod) || ndx >= blk->link_cnt || e >= c + 8) return MDB_FAIL;
  // Records are packed without padding, so one may start inside a byte: index 3 at 45 bits per
  // record begins at bit 135, which is byte 16, bit 7.
  uint64_t const bit = uint64_t{ndx} * blk->link_bits;
  uint64_t const byte = mdb_nod_blk_link_table_frmt2(nod, blk) + bit / 8;
  if (byte > 0x7FFFFFFFu) return MDB_FAIL;
  // From the thread's window of the block when it holds the record, else through the file.
  mdb_graph_mem_bits mem;
  if (mdb_graph_mem_bits_at(mdb_graph_window_for(nod, blk, byte), byte, static_cast<uint32_t>(bit % 8), &mem)) {
    unsigned const s = LinkFields(mem, nod, blk, rec, full, start_node);
    // Errors other than a miss are final. After a miss the record may be half filled, and since
    // some fields are OR-ed in, it is cleared before the file reader starts again from the first
    // bit.
    if (s != kMdbGraphWindowMiss) return s;
    reset();
  }
  mdb_graph_file_bits fb;
  if (mdb_fbitbuf_init(nod->file, static_cast<uint32_t>(byte), static_cast<uint32_t>(bit % 8), &fb.fb) != MDB_OK)
    return MDB_FAIL;
  return LinkFields(fb, nod, blk, rec, full, start_node);
}

// The caller sets li_link_ndx and li_blk_id. A header passed in blk must be that of li_blk_id in
// the map of wa: cache lookups go by the request, while a new entry takes its block and map from
// the header.
unsigned MDB_rte_get_link_info_by_index(MDB_rte_nod_wa_type* wa, MDB_rte_link_info_frmt2_type* rec,
                                        MDB_rte_node_block_type* blk, MDB_rte_adj_link_cache_type* cache,
                                        uint8_t minimal) {
  using namespace mdb_road_links;
  if (rec->li_link_ndx == 0xFF) return MDB_FAIL;
  bool const cached = cache != nullptr && cache->lnk_cache != nullptr && cache->lnk_cache_cap > 0;
  if (cached) {
    for (uint32_t p = 0; p < cache->lnk_cache_cap && cache->lnk_cache[p].li_map_id != 0; ++p) {
      // Taken as a copy, because the shift below overwrites slot p before the entry is put in
      // front.
      MDB_rte_link_info_frmt2_type const e = cache->lnk_cache[p];
      if (e.li_link_ndx != rec->li_link_ndx || e.li_blk_id != rec->li_blk_id || e.li_map_id != wa->map_id) continue;
      for (uint32_t q = p; q > 0; --q) cache->lnk_cache[q] = cache->lnk_cache[q - 1];
      cache->lnk_cache[0] = e;
      ++cache->lnk_hits;
      CopyOut(rec, e, true);
      return MDB_OK;
    }
  }
  MDB_nod_wa_type* nod = &wa->nod;
  MDB_rte_link_info_frmt2_type read;
  read.li_link_ndx = rec->li_link_ndx;
  bool full = true;
  if (!mdb_nod_is_frmt2(nod)) {
    read.li_blk_id = rec->li_blk_id;
    read.li_map_id = wa->map_id;
    // At most five bytes are used; with a shorter record the remaining bytes of b stay 0. The full
    // record size still sets the step from link to link.
    uint32_t const size = nod->f1_link_rec_size < 5 ? nod->f1_link_rec_size : 5;
    uint8_t b[5] = {};
    uint64_t const at = uint64_t{nod->f1_node_ofst} + (uint64_t{rec->li_blk_id} << nod->blk_shift) + 9 +
                        uint64_t{rec->li_link_ndx} * nod->f1_link_rec_size;
    if (size == 0 || at > 0x7FFFFFFFu) return MDB_FAIL;
    mdb_ltoh_type const hook{ltoh_pckd_node_link_info_type, nullptr};
    if (unsigned const s = mdb_fread(nod->file, static_cast<int32_t>(at), b, size, &hook)) return s;
    // The id has 22 bits; the top two bits of the third byte become bits 8-9 of the access mask.
    // Bytes 34 12 81 05 10 (hex) give id 0x11234, attributes 0x705 and access mask 0x210.
    read.li_link_id = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2] & 0x3Fu} << 16;
    // 0x700 puts 7 in bits 8-11, the same value a second-format block gives when it stores no
    // category.
    read.li_attr = b[3] | 0x700u;
    read.li_access_mask = static_cast<uint16_t>(b[4] | (b[2] & 0xC0u) << 2);
  } else {
    MDB_rte_node_block_type own;
    if (blk == nullptr) {
      own.blk_id = rec->li_blk_id;
      if (unsigned const s = MDB_rte_get_node_block_header(wa, &own, cache)) return s;
      blk = &own;
    }
    // A request for the minimal form is honoured only without a cache: a cached entry may later
    // serve a caller that needs the full record.
    full = !(minimal && !cached);
    if (unsigned const s = mdb_get_link_info_frmt2(nod, blk, &read, full ? 1 : 0, 0)) return s;
  }
  // The new record goes in front and the oldest drops off the end. Failed reads have returned
  // before this, so they are neither stored nor counted.
  if (cached) {
    ++cache->lnk_misses;
    for (uint32_t q = cache->lnk_cache_cap - 1u; q > 0; --q) cache->lnk_cache[q] = cache->lnk_cache[q - 1];
    cache->lnk_cache[0] = read;
  }
  CopyOut(rec, read, full);
  return MDB_OK;
}

// Reads record i of the type table straight from the file, past the caches. Its range ends where
// the next record starts, or at the link count for the last one; type is written only on success.
unsigned mdb_rte_get_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t i,
                                     MDB_rte_link_type_type* type) {
  if (!mdb_nod_is_frmt2(nod) || i >= blk->link_type_cnt) return MDB_FAIL;
  uint16_t t = 0;
  uint8_t first = 0, next = blk->link_cnt;
  if (unsigned const s = mdb_road_links::ReadType(nod, blk, i, &t, &first)) return s;
  if (first >= blk->link_cnt) return MDB_FAIL;
  if (i + 1 < blk->link_type_cnt) {
    uint16_t t2 = 0;
    if (unsigned const s = mdb_road_links::ReadType(nod, blk, i + 1, &t2, &next)) return s;
  }
  type->type = t;
  type->first = first;
  type->end = next;
  return MDB_OK;
}

unsigned mdb_find_link_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint8_t ndx,
                                  MDB_rte_link_type_type* type) {
  using mdb_road_links::ReadType;
  if (mdb_road_links::TypeFromWindow(nod, blk, ndx, type)) return MDB_OK;
  // A flag still set here means an earlier shift of the entries did not finish, so they may be
  // half moved and are all emptied.
  if (nod->lnk_type_busy) {
    for (MDB_rte_link_type_mru_type& e : nod->lnk_type_mru) e = MDB_rte_link_type_mru_type{};
    nod->lnk_type_busy = 0;
  }
  for (unsigned p = 0; p < 4; ++p) {
    MDB_rte_link_type_mru_type const e = nod->lnk_type_mru[p];
    // One entry answers for each link index in its range, not just the one that was asked for. The
    // test for all ones keeps empty entries from matching.
    if (e.blk_id != blk->blk_id || e.blk_id == 0xFFFFFFFF || ndx < e.lt.first || ndx >= e.lt.end) continue;
    nod->lnk_type_busy = 1;
    for (unsigned q = p; q > 0; --q) nod->lnk_type_mru[q] = nod->lnk_type_mru[q - 1];
    nod->lnk_type_mru[0] = e;
    nod->lnk_type_busy = 0;
    *type = e.lt;
    return MDB_OK;
  }
  // Also protects the search below, which needs at least one record.
  if (!mdb_nod_is_frmt2(nod) || blk->link_type_cnt == 0) return MDB_FAIL;
  MDB_rte_link_type_type found;
  // A small table is read in one piece and searched in memory; when that read fails (a
  // table running past the end of the file) the records are read one by one as the search
  // probes them, which may still find the wanted one.
  uint32_t const size = nod->f2_link_type_size;
  uint32_t const total = uint32_t{blk->link_type_cnt} * size;
  uint64_t const table = mdb_nod_blk_link_types_frmt2(nod, blk);
  uint8_t bytes[mdb_road_links::kTypeTableBytes];
  if (size >= 2 && total <= sizeof bytes && table + total <= 0x7FFFFFFFu &&
      mdb_fread(nod->file, static_cast<int32_t>(table), bytes, total, nullptr) == MDB_OK) {
    // Must split a record just as ReadType does, since either may serve the same table.
    auto in_memory = [&](uint32_t i, uint16_t* t, uint8_t* first) -> unsigned {
      uint8_t const* r = bytes + i * size;
      *t = r[0] & 0x3F;
      *first = r[1];
      return MDB_OK;
    };
    if (unsigned const s = mdb_road_links::FindType(blk, ndx, in_memory, &found)) return s;
  } else {
    auto from_file = [&](uint32_t i, uint16_t* t, uint8_t* first) { return ReadType(nod, blk, i, t, first); };
    if (unsigned const s = mdb_road_links::FindType(blk, ndx, from_file, &found)) return s;
  }
  nod->lnk_type_busy = 1;
  for (unsigned q = 3; q > 0; --q) nod->lnk_type_mru[q] = nod->lnk_type_mru[q - 1];
  nod->lnk_type_mru[0] = MDB_rte_link_type_mru_type{blk->blk_id, found};
  nod->lnk_type_busy = 0;
  *type = found;
  return MDB_OK;
}

// Sub-types per vehicle kind, 11 in total. Laid end to end they give the slots of the result
// arrays: kind 4 has 0-2, kind 5 has 3-5, kind 10 has 6-8 and kind 11 has 9-10.
uint8_t const MDB_rte_vehicle_subtype_count[12] = {0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 3, 2};

// Gives MDB_NONE, with out untouched, when the graph is not open, is of the first format or has
// bits 1-2 of its extended flags clear. Past that point out is reset first, so an early MDB_OK
// leaves it at its defaults.
unsigned MDB_rte_get_link_activities(MDB_work_area_tag_type* area, uint32_t lnk_ofs,
                                     MDB_rte_link_activity_info_type* out) {
  if (area == nullptr || out == nullptr) return MDB_FAIL;
  MDB_nod_wa_type* const nod = &area->nod;
  if (!MDB_fopen_chk(nod->file) || !mdb_nod_is_frmt2(nod) || ((nod->xhdr_flags >> 1) & 3) == 0) return MDB_NONE;
  *out = MDB_rte_link_activity_info_type{};
  uint32_t blk_ndx = 0xFFFFFFFF;
  if (unsigned const s = mdb_find_link_node_block_ndx(area, lnk_ofs, &blk_ndx)) return s;
  MDB_rte_node_block_type blk;
  if (unsigned const s = mdb_get_blk_from_ndx_frmt2(nod, blk_ndx, &blk)) return s;
  // Without either table no link of the block can refer to an entry, so the link itself need not
  // be located.
  if (blk.veh_mod_cnt == 0 && blk.act_cnt == 0) return MDB_OK;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = lnk_ofs;
  if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
  uint16_t ndx = 0;
  if (unsigned const s = mdb_get_lnk_node_info_frmt2(area, lnk_ofs, blk_ndx, &ndx, nullptr)) return s;
  MDB_rte_link_info_frmt2_type rec;
  rec.li_link_ndx = static_cast<uint8_t>(ndx);
  if (unsigned const s = mdb_get_link_info_frmt2(nod, &blk, &rec, 1, 0)) return s;
  if (rec.li_veh_mod_ndx == 0 && rec.li_act_ndx == 0) return MDB_OK;
  uint32_t first = 0;  // the kind's first sub-type
  for (uint8_t kind = 0; kind < 12; ++kind) {
    uint32_t const n = MDB_rte_vehicle_subtype_count[kind];
    // A set access bit skips the kind, and its slots keep their default values.
    if (n != 0 && ((rec.li_access_mask >> kind) & 1) == 0) {
      uint32_t mod = 0, act = 0;
      if ((blk.veh_mod_kinds >> kind) & 1)
        if (unsigned const s = mdb_get_node_block_veh_mod_frmt2(nod, &blk, rec.li_veh_mod_ndx, kind, &mod)) return s;
      if ((blk.act_kinds >> kind) & 1)
        if (unsigned const s = mdb_get_node_block_act_marker_frmt2(nod, &blk, rec.li_act_ndx, kind, &act)) return s;
      // A set bit clears the sub-type's slot. For kind 5, whose slots start at 3, a mod value of 2
      // gives veh_ok 1, 0, 1 in slots 3 to 5. A kind missing from a table has value 0 and gets 1
      // throughout.
      for (uint32_t s = 0; s < n; ++s) {
        out->veh_ok[first + s] = ((mod >> s) & 1) == 0 ? 1 : 0;
        out->act_ok[first + s] = ((act >> s) & 1) == 0 ? 1 : 0;
      }
    }
    // Advances for skipped kinds too, so that a kind's slots do not depend on the link.
    first += n;
  }
  return MDB_OK;
}
