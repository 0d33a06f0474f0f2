/*
 * Finds and decodes the node blocks and nodes of a routing graph file in its two on-disk formats.
 * mdb_nod_take_graph_fields has to run first, because the later reads depend on the offsets, sizes
 * and shifts it takes from the header. In the second format a node id becomes a byte offset, the
 * location table turns that into a block id, and the decoded block header then locates the block's
 * other tables. In the first format the node record itself leads to its block. The work area also
 * holds small move-to-front lists of recent locations and headers, with busy flags that expose an
 * interrupted update.
 */
#include "MDB_RoadGraph.h"

#include <cstring>

#include "MDB_FieldCursor.h"
#include "MDB_FileBuffers.h"
#include "MDB_GraphWindow.h"
#include "MDB_HostPort.h"
#include "MDB_Search.h"

namespace mdb_road_graph {
namespace {

// Builds the number byte by byte, so neither host byte order nor alignment matters: bytes 34 12
// give 0x1234. n must not exceed 4, since a larger shift would leave the 32-bit word.
uint32_t Le(uint8_t const* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

// The 64-bit argument keeps the added 7 from wrapping for large bit counts. 135 bits take 17
// bytes, and 0 bits take none.
uint32_t CeilBytes(uint64_t bits) { return static_cast<uint32_t>((bits + 7) / 8); }

unsigned ReadNum(mdb_file_type file, uint64_t at, uint32_t n, uint32_t* value) {
  mdb_fcursor_type cur{file, 0, 0xFFFFFFFFu};
  // Checked before the cast below, which would otherwise cut a large position down to a wrong but
  // plausible one.
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  cur.pos = static_cast<uint32_t>(at);
  return mdb_fcursor_num(&cur, value, n);
}

unsigned ReadU8(mdb_fcursor_type* c, uint8_t* v) { return mdb_fcursor_u8(c, v); }

unsigned ReadN(mdb_fcursor_type* c, uint32_t n, uint32_t* v) { return mdb_fcursor_num(c, v, n); }

// The cursor placed at a file offset (offsets above the engine's 31-bit range fail).
bool Place(mdb_fcursor_type* c, mdb_file_type file, uint64_t at) {
  c->file = file;
  c->end = 0xFFFFFFFFu;
  if (at > 0x7FFFFFFFu) return false;
  c->pos = static_cast<uint32_t>(at);
  return true;
}

unsigned Skip(mdb_fcursor_type* c, uint64_t n) { return mdb_fcursor_skip(c, n); }

// Context of the block location search.
struct LctnSearch_t {
  // The search callback can only answer with a comparison code, so a read error travels back in
  // status, and found keeps the record of the latest match.
  MDB_nod_wa_type* nod;
  uint32_t offset;
  unsigned status;
  MDB_rte_blk_lctn_type found;
};

// Both bounds belong to the range, so an offset equal to the end of one entry and the start of the
// next matches both.
mdb_bscf_rslt_type CompareLctn(void* context, int32_t index) {
  auto* s = static_cast<LctnSearch_t*>(context);
  MDB_rte_blk_lctn_type l;
  s->status = mdb_get_blk_lctn_type_frmt2(s->nod, &l, static_cast<uint32_t>(index));
  if (s->status != MDB_OK) return MDB_BSCF_FAIL;
  if (s->offset > l.lctn_end) return MDB_BSCF_KEY_GREATER;
  if (s->offset < l.lctn_start) return MDB_BSCF_KEY_LESS;
  s->found = l;
  return MDB_BSCF_MATCH;
}

// The table index of a header MRU entry that was read by block id: such a read does not
// know the block's place in the location table, so the entry never answers a look-up by index.
constexpr uint32_t kNoTableIndex = 0xFFFFFFFF;

// A block header MRU lookup by block id (by_ndx false) or by table index; a hit moves to
// the front and is copied out (a hit by id on an entry without a table index keeps the
// caller's index).
bool HdrMruFind(MDB_nod_wa_type* nod, uint32_t key, bool by_ndx, MDB_rte_node_block_type* blk) {
  // A flag still set on entry means an earlier move stopped halfway and slots may be duplicated or
  // torn. Filling with 0xFF gives each slot the block id 0xFFFFFFFF, which the look-ups below
  // treat as empty.
  if (nod->blk_hdr_busy) {
    std::memset(static_cast<void*>(nod->blk_hdr_mru), 0xFF, sizeof nod->blk_hdr_mru);
    nod->blk_hdr_busy = 0;
  }
  // Without this test the marker value would match the entries that were stored without an index.
  if (by_ndx && key == kNoTableIndex) return false;
  auto copy_out = [&](MDB_rte_node_block_type const& e) {
    // Saved first, because the copy on the next line overwrites the caller's index.
    uint32_t const caller_ndx = blk->blk_ndx;
    *blk = e;
    if (e.blk_ndx == kNoTableIndex) blk->blk_ndx = caller_ndx;
  };
  // The front entry is copied out as it stands (nothing moves).
  MDB_rte_node_block_type const& front = nod->blk_hdr_mru[0];
  if (front.blk_id != 0xFFFFFFFF && (by_ndx ? front.blk_ndx : front.blk_id) == key) {
    copy_out(front);
    return true;
  }
  for (unsigned p = 1; p < 4; ++p) {
    MDB_rte_node_block_type const& e = nod->blk_hdr_mru[p];
    if (e.blk_id == 0xFFFFFFFF || (by_ndx ? e.blk_ndx : e.blk_id) != key) continue;
    // A copy is needed: e refers to a slot that the shift below overwrites.
    MDB_rte_node_block_type const hit = e;
    nod->blk_hdr_busy = 1;
    for (unsigned q = p; q > 0; --q) nod->blk_hdr_mru[q] = nod->blk_hdr_mru[q - 1];
    nod->blk_hdr_mru[0] = hit;
    nod->blk_hdr_busy = 0;
    copy_out(hit);
    return true;
  }
  return false;
}

// Pushes the entry in front and drops the fourth. It does not look for duplicates, so a block
// stored by id and later read by index can occupy two slots.
void HdrMruStore(MDB_nod_wa_type* nod, MDB_rte_node_block_type const& blk) {
  nod->blk_hdr_busy = 1;
  for (unsigned q = 3; q > 0; --q) nod->blk_hdr_mru[q] = nod->blk_hdr_mru[q - 1];
  nod->blk_hdr_mru[0] = blk;
  nod->blk_hdr_busy = 0;
}

// Moves the field's top bit to the word's sign bit and shifts back arithmetically: 0xFFF with 12
// bits gives -1, 0x7FF gives 2047. bits must be 1 to 32, as 0 would shift by the whole word width.
int32_t SignExtend(uint32_t v, uint32_t bits) {
  uint32_t const shift = 32 - bits;
  return static_cast<int32_t>(v << shift) >> shift;
}

// Offset of the preferred section's flag byte.
uint64_t PrfrdFlagsOffset(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk) {
  // The restriction section's start already lies behind its length field, so only its data and the
  // optional byte of flag 0x1000 remain to be passed.
  return mdb_nod_blk_restr_sect(nod, blk) + blk->restr_sect_len + ((blk->hdr_flags & 0x1000) ? 1 : 0);
}

// A value of a vehicle-modifier or activity table.
unsigned TableValue(MDB_nod_wa_type* nod, uint32_t ofst, uint8_t cnt, uint8_t bits, uint16_t kinds, uint32_t number,
                    uint8_t kind, uint32_t* value) {
  // Entries are numbered from 1. Number 0, and a kind the table does not hold, succeed without
  // touching *value, so the caller's preset value stands.
  if (number == 0) return MDB_OK;
  if (cnt != 0 && number > cnt) return MDB_FAIL;
  if (kind > 15 || !((kinds >> kind) & 1) || bits == 0) return MDB_OK;
  // Each entry stores values only for the kinds whose bit is set, in rising order, so the value's
  // column is the count of set bits below kind. With kinds 0b1011, kind 3, number 2 and 5-bit
  // values, the column is 2 and the bit offset is 3 * 1 * 5 + 5 * 2 = 25, which is byte 3, bit 1.
  uint32_t const below = static_cast<uint32_t>(__builtin_popcount(kinds & ((1u << kind) - 1)));
  uint64_t const bit = uint64_t{static_cast<uint32_t>(__builtin_popcount(kinds))} * (number - 1) * bits + uint64_t{bits} * below;
  uint64_t const byte = ofst + bit / 8;
  if (byte > 0x7FFFFFFFu || bits > 24) return MDB_FAIL;
  mdb_graph_mem_bits mem;
  if (mdb_graph_mem_bits_at(mdb_graph_window_holding(nod, byte), byte, static_cast<uint32_t>(bit % 8), &mem)) {
    unsigned const s = mem.Fetch(value, bits);
    // Only a window miss falls through to the file; success and real errors both end here.
    if (s != kMdbGraphWindowMiss) return s;
  }
  mdb_fbitbuf_tag_type fb;
  if (mdb_fbitbuf_init(nod->file, static_cast<uint32_t>(byte), static_cast<uint32_t>(bit % 8), &fb) != MDB_OK)
    return MDB_FAIL;
  return mdb_fbitbuf_fetch(&fb, value, bits);
}

// The fields of a second-format node record read through either bit reader; the node is
// written only once every field was read.
template <typename Bits_t>
unsigned NodeFields(Bits_t& fb, MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk,
                    MDB_rte_node_info_type* node, uint8_t rnd_bits) {
  // Field widths chosen by the low three bits of the first byte; code 7 has no entry and is
  // refused. Each pair adds up to whole bytes, so the record length can be had by dividing by 8:
  // code 0 takes 1 + 24 / 8 = 4 bytes.
  static constexpr uint8_t kLonBits[7] = {12, 8, 16, 16, 12, 20, 20};
  static constexpr uint8_t kLatBits[7] = {12, 16, 8, 16, 20, 12, 20};
  uint32_t f = 0, dlon = 0, dlat = 0;
  if (unsigned const s = fb.Fetch(&f, 8)) return s;
  if ((f & 7) == 7) return MDB_FAIL;
  // u is the number of significant coordinate bits, 24 to 31. Deltas count units of 2^(32-u): with
  // u = 24 a delta of -1 moves the position by -256.
  uint32_t const u = 24 + ((nod->nod_flags >> 10) & 7);
  uint32_t const lon_bits = kLonBits[f & 7], lat_bits = kLatBits[f & 7];
  if (unsigned const s = fb.Fetch(&dlon, lon_bits)) return s;
  if (unsigned const s = fb.Fetch(&dlat, lat_bits)) return s;
  // Added as unsigned words, so a sum past the end of the coordinate range wraps instead of being
  // a signed overflow.
  auto lon = static_cast<uint32_t>(blk->posn.lon) + (static_cast<uint32_t>(SignExtend(dlon, lon_bits)) << (32 - u));
  auto lat = static_cast<uint32_t>(blk->posn.lat) + (static_cast<uint32_t>(SignExtend(dlat, lat_bits)) << (32 - u));
  uint32_t len = 1 + (lon_bits + lat_bits) / 8;
  // Optional finer bits fill the gap between the delta's unit and bit 4: with u = 24 each
  // coordinate gets 4 more bits, placed in bits 4 to 7. With u above 27 there is no gap left, and
  // 28 - u would no longer be a usable width.
  if ((f & 8) && u <= 27) {
    uint32_t xlon = 0, xlat = 0;
    if (unsigned const s = fb.Fetch(&xlon, 28 - u)) return s;
    if (unsigned const s = fb.Fetch(&xlat, 28 - u)) return s;
    lon |= xlon << 4;
    lat |= xlat << 4;
    // The extra bits count as one whole byte whatever their width; two fields of 1 to 4 bits
    // always fit in it.
    len += 1;
  }
  node->posn.lon = static_cast<int32_t>(lon);
  node->posn.lat = static_cast<int32_t>(lat);
  node->hdr_len = static_cast<uint8_t>(len);
  node->blk_id = blk->blk_id;
  // The low three bits were the size code and are dropped, while bit 3 stays visible to the
  // caller.
  node->node_flags = static_cast<uint8_t>(f & 0xF8);
  node->rnd_posn = mdb_rte_round_posn(node->posn, rnd_bits, static_cast<uint8_t>(u));
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_road_graph

// Consumes up to 64 bits but returns only the first 32, which lets a reader pass over wide fields
// and stay in step with the stream. A width of 0 reads nothing and gives 0.
unsigned mdb_nod_fetch_bits(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n) {
  *value = 0;
  if (n == 0) return MDB_OK;
  if (n <= 32) return mdb_fbitbuf_fetch(fb, value, n);
  if (n > 64) return MDB_FAIL;
  uint32_t high = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, value, 32)) return s;
  return mdb_fbitbuf_fetch(fb, &high, n - 32);
}

// pos lies behind the bytes already loaded and bits counts those not yet handed out: pos 10 with 5
// bits left is bit 75.
uint64_t mdb_nod_bit_pos(mdb_fbitbuf_tag_type const* fb) { return uint64_t{fb->pos} * 8 - fb->bits; }

// Restarts the reader at its current bit, for example bit 75 as byte 9, bit 3. The position has to
// be taken first, since the initialisation overwrites the same object.
unsigned mdb_nod_reseat(mdb_fbitbuf_tag_type* fb) {
  uint64_t const bit = mdb_nod_bit_pos(fb);
  return mdb_fbitbuf_init(fb->file, static_cast<uint32_t>(bit / 8), static_cast<uint32_t>(bit % 8), fb);
}

// Empty conversion hooks for the fixed header reads: the fields are assembled from single bytes by
// Le, so there is nothing to swap.
void ltoh_mdb_pckd_node_block_frm2_t(void*, void*) {}
void ltoh_pckd_node_block_type(void*, void*) {}

void mdb_nod_reset_caches(MDB_nod_wa_type* nod) {
  for (MDB_rte_blk_lctn_type& e : nod->blk_lctn_mru) e = MDB_rte_blk_lctn_type{};
  nod->blk_lctn_busy = 0;
  std::memset(static_cast<void*>(nod->blk_hdr_mru), 0xFF, sizeof nod->blk_hdr_mru);
  nod->blk_hdr_busy = 0;
  for (MDB_rte_link_type_mru_type& e : nod->lnk_type_mru) std::memset(static_cast<void*>(&e), 0xFF, sizeof e);
  nod->lnk_type_busy = 0;
}

// Must be called again whenever the header bytes change. A field that reaches beyond a short
// header reads as 0, so older or shorter headers simply lack the feature behind it.
void mdb_nod_take_graph_fields(MDB_nod_wa_type* nod) {
  using mdb_road_graph::Le;
  uint8_t const* h = nod->hdr;
  uint32_t const len = nod->hdr_len;
  auto at = [&](uint32_t ofs, uint32_t n) { return ofs + n <= len ? Le(h + ofs, n) : 0u; };
  nod->f1_node_ofst = at(21, 4);
  nod->f1_node_len = at(25, 4);
  nod->nod_flags = at(29, 4);
  nod->blk_shift = static_cast<uint8_t>(at(33, 1));
  nod->node_shift = static_cast<uint8_t>(at(34, 1));
  nod->f1_link_rec_size = static_cast<uint16_t>(at(35, 2));
  nod->f1_lnk_ofst = at(37, 4);
  nod->f1_lnk_len = at(41, 4);
  nod->edge_tbl_ofst = at(49, 4);
  nod->edge_tbl_len = at(53, 4);
  nod->edge_rec_size = static_cast<uint16_t>(at(57, 2));
  nod->edge_lvl = static_cast<uint8_t>(at(59, 1) & 7);
  nod->edge_tbl2_ofst = at(63, 4);
  nod->edge_tbl2_len = at(67, 4);
  nod->f2_node_ofst = at(103, 4);
  nod->f2_node_len = at(107, 4);
  nod->f2_link_type_size = static_cast<uint16_t>(at(111, 2));
  nod->blk_tbl_ofst = at(113, 4);
  nod->blk_tbl_len = at(117, 4);
  nod->blk_tbl_rec_size = static_cast<uint16_t>(at(121, 2));
  nod->blk_tbl_flags = at(123, 4);
  uint8_t const* e = nod->ext;
  // The stated length may exceed the buffer, so reads are limited to the bytes the buffer can
  // hold.
  uint32_t const xlen = nod->ext_len < sizeof nod->ext ? nod->ext_len : sizeof nod->ext;
  auto xat = [&](uint32_t ofs, uint32_t n, uint32_t absent) { return ofs + n <= xlen ? Le(e + ofs, n) : absent; };
  nod->acc_ofst = xat(0, 4, 0);
  nod->ext_val_sum = xat(4, 4, 0);
  nod->ext_val_cnt = static_cast<uint16_t>(xat(8, 2, 0));
  nod->acc_layout = xat(10, 4, 0);
  nod->nod_restr_ofst = xat(14, 4, 0);
  nod->nod_restr_len = xat(18, 4, 0);
  // The one extension field whose absence does not mean 0: a header without it gets the ten low
  // bits set.
  nod->access_mask = static_cast<uint16_t>(xat(26, 2, 0x3FF));
  nod->restr_field_bits = xat(30, 4, 0);
  nod->xhdr_flags = xat(34, 4, 0);
  // Shifts beyond a word would make every id computation undefined; such a header names
  // no readable node.
  if (nod->blk_shift > 31 || nod->node_shift > 31) {
    // The range checks reject an offset at or above the node length, so a length of 0 turns away
    // each id.
    nod->f1_node_len = 0;
    nod->f2_node_len = 0;
    nod->blk_shift = 0;
    nod->node_shift = 0;
  }
  // Cached locations and headers were computed with the former offsets and shifts and would be
  // wrong for the new ones.
  mdb_nod_reset_caches(nod);
}

// Gives the file position of the restriction data itself, behind its length field. blk must hold a
// decoded header, because the counts of links, external nodes and masks decide how far in it lies.
uint64_t mdb_nod_blk_restr_sect(MDB_nod_wa_type const* nod, MDB_rte_node_block_type const* blk) {
  if (mdb_nod_is_frmt2(nod))
    return mdb_nod_blk_access_masks_frmt2(nod, blk) + 2u * blk->access_mask_cnt + (blk->hdr_flags & 3);
  uint64_t at = uint64_t{nod->f1_node_ofst} + (uint64_t{blk->blk_id} << nod->blk_shift) +
                uint64_t{blk->link_cnt} * nod->f1_link_rec_size + 3u * blk->ext_node_cnt + 9;
  if (blk->restr_sect_len <= 255)
    at += 1;
  else if (blk->restr_sect_len <= 65535)
    at += 2;
  return at;
}

// An entry stores only the block id at which its range ends; the start is the end of the entry
// before, or 0 for the first. With ids 3 and 7 and blk_shift 8, index 1 covers 0x300 to 0x700 and
// lctn_raw is 7.
unsigned mdb_get_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, MDB_rte_blk_lctn_type* lctn, uint32_t ndx) {
  using namespace mdb_road_graph;
  if (!mdb_nod_is_frmt2(nod) || nod->blk_tbl_rec_size == 0) return MDB_FAIL;
  uint32_t const width = (nod->blk_tbl_flags & 3) + 1;
  uint64_t const end = uint64_t{nod->blk_tbl_ofst} + nod->blk_tbl_len;
  uint64_t const at = uint64_t{nod->blk_tbl_ofst} + uint64_t{ndx} * nod->blk_tbl_rec_size;
  // Only the leading width bytes of an entry are used, so the last record need not be complete,
  // but those bytes must lie inside the table.
  if (at + width > end) return MDB_FAIL;
  uint32_t v = 0, prev = 0;
  // From the thread's copy of the table when it holds both entries, else through the file.
  uint64_t const from = ndx > 0 ? at - nod->blk_tbl_rec_size : at;
  if (uint8_t const* p = mdb_graph_lctn_bytes(nod, from, static_cast<uint32_t>(at + width - from))) {
    v = Le(p + (at - from), width);
    if (ndx > 0) prev = Le(p, width);
  } else {
    if (unsigned const s = ReadNum(nod->file, at, width, &v)) return s;
    if (ndx > 0) {
      if (unsigned const s = ReadNum(nod->file, at - nod->blk_tbl_rec_size, width, &prev)) return s;
    }
  }
  lctn->lctn_start = static_cast<uint32_t>(uint64_t{prev} << nod->blk_shift);
  lctn->lctn_end = static_cast<uint32_t>(uint64_t{v} << nod->blk_shift);
  lctn->lctn_ndx = ndx;
  lctn->lctn_raw = v;
  return MDB_OK;
}

// An offset that no range holds is not an error: the result is still MDB_OK with lctn_raw at
// 0xFFFFFFFF, so callers have to test that value as well as the status.
unsigned mdb_find_blk_lctn_type_frmt2(MDB_nod_wa_type* nod, uint32_t offset, MDB_rte_blk_lctn_type* lctn) {
  using namespace mdb_road_graph;
  if (nod->blk_lctn_busy) {
    for (MDB_rte_blk_lctn_type& e : nod->blk_lctn_mru) e = MDB_rte_blk_lctn_type{};
    nod->blk_lctn_busy = 0;
  }
  for (unsigned p = 0; p < 4; ++p) {
    MDB_rte_blk_lctn_type const e = nod->blk_lctn_mru[p];
    // Equal bounds mark an empty slot or an empty range and never count as a hit.
    if (e.lctn_start <= offset && offset <= e.lctn_end && e.lctn_start != e.lctn_end) {
      if (p > 0) {
        nod->blk_lctn_busy = 1;
        for (unsigned q = p; q > 0; --q) nod->blk_lctn_mru[q] = nod->blk_lctn_mru[q - 1];
        nod->blk_lctn_mru[0] = e;
        nod->blk_lctn_busy = 0;
      }
      *lctn = e;
      return MDB_OK;
    }
  }
  // Set before the search so that each later exit without a match reports "no block".
  lctn->lctn_raw = 0xFFFFFFFF;
  if (nod->blk_tbl_rec_size == 0) return MDB_OK;
  uint32_t const count = nod->blk_tbl_len / nod->blk_tbl_rec_size;
  if (count == 0) return MDB_OK;
  int32_t index = 0;
  // Ends that rise strictly: the first entry whose range holds the offset is the first end at
  // or above it (each range runs from the end before), one look-up in the thread's copy of
  // the ends instead of a search through entry reads.
  if (uint32_t first = 0; mdb_nod_is_frmt2(nod) && mdb_graph_lctn_first_end(nod, offset, &first)) {
    // The offset lies behind the last range, and the marker set above is the answer.
    if (first >= count) return MDB_OK;
    MDB_rte_blk_lctn_type found;
    if (unsigned const s = mdb_get_blk_lctn_type_frmt2(nod, &found, first)) return s;
    nod->blk_lctn_busy = 1;
    for (unsigned q = 3; q > 0; --q) nod->blk_lctn_mru[q] = nod->blk_lctn_mru[q - 1];
    nod->blk_lctn_mru[0] = found;
    nod->blk_lctn_busy = 0;
    *lctn = found;
    return MDB_OK;
  }
  LctnSearch_t search{nod, offset, MDB_OK, {}};
  // The search takes signed indexes, so an oversized table is cut to what they can express.
  int32_t const last = count > 0x7FFFFFFFu ? 0x7FFFFFFE : static_cast<int32_t>(count - 1);
  int32_t const n = mdb_binary_search(CompareLctn, &search, 0, last, &index);
  // Tested before the match count, because a failed entry read must not pass for an offset without
  // a block.
  if (search.status != MDB_OK) return search.status;
  if (n <= 0) return MDB_OK;
  // Entries that share a bound match twice; the search reports the first, whose range ends
  // at the offset. The callback's record is that of the last probe, so read the first again.
  MDB_rte_blk_lctn_type found;
  if (unsigned const s = mdb_get_blk_lctn_type_frmt2(nod, &found, static_cast<uint32_t>(index))) return s;
  nod->blk_lctn_busy = 1;
  for (unsigned q = 3; q > 0; --q) nod->blk_lctn_mru[q] = nod->blk_lctn_mru[q - 1];
  nod->blk_lctn_mru[0] = found;
  nod->blk_lctn_busy = 0;
  *lctn = found;
  return MDB_OK;
}

// Folds a failed look-up and an offset without a block into the same 0xFFFFFFFF; use
// mdb_find_blk_lctn_type_frmt2 where the two must be told apart.
uint32_t mdb_get_offset_blk_id_frmt2(MDB_nod_wa_type* nod, uint32_t offset) {
  MDB_rte_blk_lctn_type l;
  if (mdb_find_blk_lctn_type_frmt2(nod, offset, &l) != MDB_OK) return 0xFFFFFFFF;
  return l.lctn_raw;
}

// blk_delta matters only in the first format, where the block lies at least one block unit behind
// the node's own. With node_shift 2 and blk_shift 8, node 0x150 has offset 0x540, unit 5, and
// delta 0 gives block 6.
uint32_t MDB_rte_get_node_blk_id(MDB_rte_nod_wa_type* wa, uint32_t node_id, uint8_t blk_delta) {
  MDB_nod_wa_type* nod = &wa->nod;
  uint64_t const offset = uint64_t{node_id} << nod->node_shift;
  if (mdb_nod_is_frmt2(nod)) return offset > 0xFFFFFFFFu ? 0xFFFFFFFF : mdb_get_offset_blk_id_frmt2(nod, static_cast<uint32_t>(offset));
  return static_cast<uint32_t>((offset >> nod->blk_shift) + blk_delta + 1);
}

// Walks the header in file order, since each optional part can be located only after those before
// it were measured. blk needs blk_id on entry; everything except the id and index is cleared, and
// a failure midway leaves it partly filled.
unsigned mdb_get_node_block_header_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* blk) {
  using namespace mdb_road_graph;
  uint32_t const blk_id = blk->blk_id;
  uint32_t const blk_ndx = blk->blk_ndx;
  *blk = MDB_rte_node_block_type{};
  blk->blk_id = blk_id;
  blk->blk_ndx = blk_ndx;
  if (!mdb_nod_is_frmt2(nod)) return MDB_FAIL;
  if ((uint64_t{blk_id} << nod->blk_shift) >= nod->f2_node_len) return MDB_FAIL;
  mdb_fcursor_type c;
  if (!Place(&c, nod->file, mdb_nod_blk_base_frmt2(nod, blk))) return MDB_FAIL;
  uint8_t fixed[19];
  mdb_ltoh_type const hook{ltoh_mdb_pckd_node_block_frm2_t, nullptr};
  if (unsigned const s = mdb_fread(c.file, static_cast<int32_t>(c.pos), fixed, 19, &hook)) return s;
  c.pos += 19;
  blk->hdr_flags = static_cast<uint16_t>(Le(fixed, 2));
  blk->posn.lon = static_cast<int32_t>(Le(fixed + 2, 4));
  blk->posn.lat = static_cast<int32_t>(Le(fixed + 6, 4));
  blk->base_link_id = Le(fixed + 10, 4);
  blk->link_bits = static_cast<uint16_t>(Le(fixed + 14, 2));
  blk->link_cnt = fixed[16];
  blk->ext_node_cnt = fixed[17];
  blk->link_type_cnt = fixed[18];
  if (blk->hdr_flags & 0x800) {
    if (unsigned const s = ReadU8(&c, &blk->access_mask_cnt)) return s;
  }
  // Steps over the packed links, 3-byte external ids, link types and 2-byte masks. The links share
  // one bit stream that is padded only at its end: 5 links of 27 bits take 17 bytes.
  if (unsigned const s = Skip(&c, CeilBytes(uint64_t{blk->link_cnt} * blk->link_bits) + 3u * blk->ext_node_cnt +
                                      uint64_t{blk->link_type_cnt} * nod->f2_link_type_size + 2u * blk->access_mask_cnt))
    return s;
  // The two low flag bits give the size of the length field itself, 1 to 3 bytes; 0 means there is
  // no such section.
  if (uint32_t const n = blk->hdr_flags & 3) {
    if (unsigned const s = ReadN(&c, n, &blk->restr_sect_len)) return s;
    if (unsigned const s = Skip(&c, blk->restr_sect_len)) return s;
  }
  if (blk->hdr_flags & 0x1000) {
    if (unsigned const s = ReadU8(&c, &blk->opt_mask1)) return s;
  }
  // An early return is a complete header: the later parts are absent and their fields keep their
  // cleared values.
  if (!(blk->hdr_flags & 0x8000)) return MDB_OK;
  if (unsigned const s = ReadU8(&c, &blk->prfrd_flags)) return s;
  if (blk->prfrd_flags & 1) {
    uint8_t cb[2];
    if (unsigned const s = mdb_fcursor_bytes(&c, cb, 2)) return s;
    // Count and width are stored less one, so bytes 3 and 4 mean 4 entries of 5 bits.
    blk->prfrd_cnt = static_cast<uint8_t>(cb[0] + 1);
    blk->prfrd_bits = static_cast<uint8_t>(cb[1] + 1);
    if (unsigned const s = ReadN(&c, 4, &blk->prfrd_map)) return s;
    if (unsigned const s = Skip(&c, CeilBytes(uint64_t{blk->prfrd_cnt} * blk->prfrd_bits))) return s;
  }
  if (blk->prfrd_flags & 0x40) {
    if (unsigned const s = ReadU8(&c, &blk->opt_mask2)) return s;
  }
  if (!(blk->prfrd_flags & 0x80)) return MDB_OK;
  if (unsigned const s = ReadU8(&c, &blk->sect_flags)) return s;
  uint8_t const sf = blk->sect_flags;
  if (uint32_t const n = sf & 3) {
    if (unsigned const s = ReadN(&c, n, &blk->blk_restr_len)) return s;
    if (unsigned const s = Skip(&c, blk->blk_restr_len)) return s;
  }
  if (sf & 0x20) {
    uint32_t kinds = 0;
    if (unsigned const s = ReadU8(&c, &blk->veh_mod_cnt)) return s;
    if (unsigned const s = ReadU8(&c, &blk->veh_mod_bits)) return s;
    if (unsigned const s = ReadN(&c, 2, &kinds)) return s;
    blk->veh_mod_kinds = static_cast<uint16_t>(kinds);
    // Kept as an absolute file position, so TableValue can reach an entry without walking the
    // header again.
    blk->veh_mod_ofst = c.pos;
    // Each entry holds one value per set kind bit, and the table is padded to a byte only at its
    // end: 3 kinds, 2 entries and 5 bits make 30 bits, or 4 bytes.
    uint64_t const bits = uint64_t{static_cast<uint32_t>(__builtin_popcount(kinds))} * blk->veh_mod_cnt * blk->veh_mod_bits;
    if (unsigned const s = Skip(&c, CeilBytes(bits))) return s;
  }
  uint32_t v = 0;
  if (sf & 4) {
    if (unsigned const s = ReadN(&c, 2, &v)) return s;
    // The narrowing cast restores the sign of the 16-bit field: 0xFFFF becomes -1.
    blk->elev_base0 = static_cast<int16_t>(v);
  }
  if (sf & 8) {
    if (unsigned const s = ReadN(&c, 1, &v)) return s;
    blk->elev_base1 = static_cast<int8_t>(v);
  }
  if (sf & 0x10) {
    if (unsigned const s = ReadN(&c, 2, &v)) return s;
    blk->elev_base2 = static_cast<int16_t>(v);
  }
  if (!(sf & 0x80)) return MDB_OK;
  uint8_t xf = 0, xb = 0;
  if (unsigned const s = ReadU8(&c, &xf)) return s;
  // The two halves of the byte are the lengths of two parts that follow: 0x21 means 1 byte, then
  // 2.
  uint32_t const part1 = xf & 15, part2 = xf >> 4;
  if (part1 != 0) {
    if (unsigned const s = ReadN(&c, 1, &v)) return s;
    xb = static_cast<uint8_t>(v);
    // Steps back after looking at the first byte, so that the skip below covers the part's full
    // stated length, including bytes this reader does not interpret.
    c.pos -= 1;
  }
  if (unsigned const s = Skip(&c, part1)) return s;
  if (part2 != 0) {
    if (unsigned const s = ReadN(&c, 1, &v)) return s;
    blk->opt_mask3 = static_cast<uint8_t>(v & 7);
    c.pos -= 1;
  }
  if (unsigned const s = Skip(&c, part2)) return s;
  blk->ext_bit1 = static_cast<uint8_t>((xb >> 1) & 1);
  // The table announced by this bit comes behind both parts, which is why the bit is kept until
  // they have been passed.
  if (xb & 1) {
    uint32_t kinds = 0;
    if (unsigned const s = ReadU8(&c, &blk->act_cnt)) return s;
    if (unsigned const s = ReadU8(&c, &blk->act_bits)) return s;
    if (unsigned const s = ReadN(&c, 2, &kinds)) return s;
    blk->act_kinds = static_cast<uint16_t>(kinds);
    blk->act_ofst = c.pos;
  }
  return MDB_OK;
}

// The first format's counterpart. Like the other it clears blk apart from id and index, and the
// low coordinate bytes arrive only after the links and restrictions.
unsigned mdb_get_node_block_header_frmt1(MDB_nod_wa_type* nod, MDB_rte_node_block_type* blk) {
  using namespace mdb_road_graph;
  uint32_t const blk_id = blk->blk_id;
  uint32_t const blk_ndx = blk->blk_ndx;
  *blk = MDB_rte_node_block_type{};
  blk->blk_id = blk_id;
  blk->blk_ndx = blk_ndx;
  if ((uint64_t{blk_id} << nod->blk_shift) >= nod->f1_node_len) return MDB_FAIL;
  mdb_fcursor_type c;
  if (!Place(&c, nod->file, uint64_t{nod->f1_node_ofst} + (uint64_t{blk_id} << nod->blk_shift))) return MDB_FAIL;
  uint8_t fixed[9];
  mdb_ltoh_type const hook{ltoh_pckd_node_block_type, nullptr};
  if (unsigned const s = mdb_fread(c.file, static_cast<int32_t>(c.pos), fixed, 9, &hook)) return s;
  c.pos += 9;
  uint8_t const flags = fixed[0];
  blk->posn.lon = static_cast<int32_t>(Le(fixed + 1, 3) << 8);
  // Latitude is a signed 23-bit number in units of 256; the top bit of its third byte is masked
  // off. 0x7FFFFF becomes -1 and then -256.
  blk->posn.lat = SignExtend(Le(fixed + 4, 3) & 0x7FFFFF, 23) * 256;
  blk->link_cnt = fixed[7];
  blk->ext_node_cnt = fixed[8];
  if (unsigned const s = Skip(&c, uint64_t{blk->link_cnt} * nod->f1_link_rec_size + 3u * blk->ext_node_cnt)) return s;
  if (uint32_t const n = flags & 3) {
    if (unsigned const s = ReadN(&c, n, &blk->restr_sect_len)) return s;
    if (unsigned const s = Skip(&c, blk->restr_sect_len)) return s;
  }
  uint8_t b = 0;
  if (flags & 4) {
    if (unsigned const s = ReadU8(&c, &b)) return s;
    // The coordinate's low byte is still zero here, so the OR adds the finer part exactly, for
    // negative values too: -256 with 0x10 gives -240.
    blk->posn.lon = static_cast<int32_t>(static_cast<uint32_t>(blk->posn.lon) | b);
  }
  if (flags & 8) {
    if (unsigned const s = ReadU8(&c, &b)) return s;
    blk->posn.lat = static_cast<int32_t>(static_cast<uint32_t>(blk->posn.lat) | b);
  }
  if (flags & 0x10) {
    if (unsigned const s = ReadU8(&c, &blk->f1_tail)) return s;
  }
  return MDB_OK;
}

unsigned mdb_get_node_block_header_cached_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type* blk) {
  if (mdb_road_graph::HdrMruFind(nod, blk->blk_id, false, blk)) return MDB_OK;
  // Reads into a copy, so a failed read leaves the caller's record unchanged.
  MDB_rte_node_block_type read = *blk;
  if (unsigned const s = mdb_get_node_block_header_frmt2(nod, &read)) return s;
  // The caller's index is not known to belong to this block: the entry is kept without one.
  MDB_rte_node_block_type entry = read;
  entry.blk_ndx = mdb_road_graph::kNoTableIndex;
  mdb_road_graph::HdrMruStore(nod, entry);
  *blk = read;
  return MDB_OK;
}

// The location entry supplies the block id, and here the index is known to be right, so it is
// stored with the header. The caller's record is written only on success.
unsigned mdb_get_blk_from_ndx_frmt2(MDB_nod_wa_type* nod, uint32_t ndx, MDB_rte_node_block_type* blk) {
  if (mdb_road_graph::HdrMruFind(nod, ndx, true, blk)) return MDB_OK;
  MDB_rte_blk_lctn_type l;
  if (unsigned const s = mdb_get_blk_lctn_type_frmt2(nod, &l, ndx)) return s;
  MDB_rte_node_block_type read;
  read.blk_id = l.lctn_raw;
  read.blk_ndx = ndx;
  if (unsigned const s = mdb_get_node_block_header_frmt2(nod, &read)) return s;
  read.blk_ndx = ndx;
  mdb_road_graph::HdrMruStore(nod, read);
  *blk = read;
  return MDB_OK;
}

// Uses the caller's cache instead of the work area's list. Entries are matched by map id as well
// as block id, because the same block id can occur in several maps.
unsigned MDB_rte_get_node_block_header(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type* blk,
                                       MDB_rte_adj_link_cache_type* cache) {
  bool const cached = cache != nullptr && cache->blk_cache != nullptr && cache->blk_cache_cap > 0;
  if (cached) {
    // Entries are packed at the front, so the first map id of 0 ends the filled part.
    for (uint32_t p = 0; p < cache->blk_cache_cap && cache->blk_cache[p].map_id != 0; ++p) {
      MDB_rte_node_block_type const e = cache->blk_cache[p];
      if (e.blk_id != blk->blk_id || e.map_id != wa->map_id) continue;
      for (uint32_t q = p; q > 0; --q) cache->blk_cache[q] = cache->blk_cache[q - 1];
      cache->blk_cache[0] = e;
      ++cache->blk_hits;
      *blk = e;
      return MDB_OK;
    }
  }
  unsigned const s = mdb_nod_is_frmt2(&wa->nod) ? mdb_get_node_block_header_frmt2(&wa->nod, blk)
                                                : mdb_get_node_block_header_frmt1(&wa->nod, blk);
  // Set after the read, because both readers clear the record, and before the store below, because
  // look-ups depend on it.
  blk->map_id = wa->map_id;
  if (s != MDB_OK) return s;
  if (cached) {
    ++cache->blk_misses;
    for (uint32_t q = cache->blk_cache_cap - 1u; q > 0; --q) cache->blk_cache[q] = cache->blk_cache[q - 1];
    cache->blk_cache[0] = *blk;
  }
  return MDB_OK;
}

// Rounds to the nearest value with n leading bits by adding half a unit and clearing the rest:
// with n = 24, 0x12345680 becomes 0x12345700 and 0x1234567F becomes 0x12345600. An n outside the
// usable range leaves the position as it is.
scposn_type mdb_rte_round_posn(scposn_type posn, uint8_t n, uint8_t max_bits) {
  if (n < 1 || n > max_bits || n > 31) return posn;
  auto round = [n](int32_t c) {
    // The unsigned addition lets a coordinate just below the top of the range wrap to the negative
    // end, as an angle does.
    auto const sum = static_cast<int32_t>(static_cast<uint32_t>(c) + (1u << (31 - n)));
    return static_cast<int32_t>(static_cast<uint32_t>(sum >> (32 - n)) << (32 - n));
  };
  return {round(posn.lat), round(posn.lon)};
}

// node_id is the input. blk must be the decoded header of that node's own block, since the record
// stores its position relative to the block's.
unsigned mdb_rte_get_node_info_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                     MDB_rte_node_info_type* node, uint8_t rnd_bits) {
  using namespace mdb_road_graph;
  if (!mdb_nod_is_frmt2(nod)) return MDB_FAIL;
  uint64_t const offset = uint64_t{node->node_id} << nod->node_shift;
  if (offset >= nod->f2_node_len) return MDB_FAIL;
  uint64_t const at = nod->f2_node_ofst + offset;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  // From the thread's window of the block when it holds the record, else through the file.
  mdb_graph_mem_bits mem;
  if (mdb_graph_mem_bits_at(mdb_graph_window_for(nod, blk, at), at, 0, &mem)) {
    unsigned const s = NodeFields(mem, nod, blk, node, rnd_bits);
    // After a miss the record is read again from its first bit; NodeFields has written nothing to
    // node by then.
    if (s != kMdbGraphWindowMiss) return s;
  }
  mdb_graph_file_bits fb;
  if (mdb_fbitbuf_init(nod->file, static_cast<uint32_t>(at), 0, &fb.fb) != MDB_OK) return MDB_FAIL;
  return NodeFields(fb, nod, blk, node, rnd_bits);
}

// The node record has to be read first: its blk_delta names the block, and only that block's
// header gives the base for the position. Besides node, the call fills blk.
unsigned mdb_rte_get_node_info_frmt1(MDB_rte_nod_wa_type* wa, MDB_rte_adj_link_cache_type* cache,
                                     MDB_rte_node_block_type* blk, MDB_rte_node_info_type* node) {
  using namespace mdb_road_graph;
  MDB_nod_wa_type* nod = &wa->nod;
  uint64_t const offset = uint64_t{node->node_id} << nod->node_shift;
  if (offset >= nod->f1_node_len) return MDB_FAIL;
  // Six bytes are the longest record: two leading bytes and two 16-bit deltas.
  uint8_t buffer[6];
  mdb_fbuf_type fbuf;
  if (uint64_t{nod->f1_node_ofst} + offset > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fbuf_init(&fbuf, nod->file, static_cast<int32_t>(nod->f1_node_ofst + offset), buffer, 6))
    return s;
  uint8_t head[2];
  if (unsigned const s = mdb_fbuf_fetch(&fbuf, head, 2, nullptr)) return s;
  node->blk_delta = head[0];
  uint8_t const f = head[1];
  node->node_flags = static_cast<uint8_t>(f & 0x1F);
  int32_t dlon = 0, dlat = 0;
  uint32_t read = 2;
  if (f & 0x20) {
    uint8_t d[4];
    if (unsigned const s = mdb_fbuf_fetch(&fbuf, d, 4, nullptr)) return s;
    dlon = static_cast<int16_t>(Le(d, 2));
    dlat = static_cast<int16_t>(Le(d + 2, 2));
    read += 4;
  } else {
    uint8_t d[3];
    if (unsigned const s = mdb_fbuf_fetch(&fbuf, d, 3, nullptr)) return s;
    // Two signed 12-bit deltas share three bytes, longitude in the low half: 0x001FFF gives -1 and
    // 1.
    uint32_t const v = Le(d, 3);
    dlon = SignExtend(v & 0xFFF, 12);
    dlat = SignExtend(v >> 12, 12);
    read += 3;
  }
  node->hdr_len = static_cast<uint8_t>((f & 0x40) ? read : 0);
  blk->blk_id = MDB_rte_get_node_blk_id(wa, node->node_id, node->blk_delta);
  if (unsigned const s = MDB_rte_get_node_block_header(wa, blk, cache)) return s;
  node->blk_id = blk->blk_id;
  // Deltas count units of 256 from the block position with its low byte cleared, so the optional
  // fine byte of the block header does not shift its nodes.
  node->posn.lon = static_cast<int32_t>((static_cast<uint32_t>(blk->posn.lon) & ~0xFFu) + (static_cast<uint32_t>(dlon) << 8));
  node->posn.lat = static_cast<int32_t>((static_cast<uint32_t>(blk->posn.lat) & ~0xFFu) + (static_cast<uint32_t>(dlat) << 8));
  node->rnd_posn = mdb_rte_round_posn(node->posn, wa->rsltn_bits, 23);
  return MDB_OK;
}

// Foreign node ids are 3 bytes each and ndx counts from 0. *id is preset to 0xFFFFFFFF, so a
// rejected index leaves no usable id behind.
unsigned mdb_get_extern_node_id_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t ndx,
                                      uint32_t* id) {
  *id = 0xFFFFFFFF;
  if (!mdb_nod_is_frmt2(nod) || ndx >= blk->ext_node_cnt) return MDB_FAIL;
  uint64_t const at = mdb_nod_blk_ext_ids_frmt2(nod, blk) + 3u * ndx;
  if (at <= 0x7FFFFFFFu) {
    if (uint8_t const* p = mdb_graph_window_bytes(nod, at, 3)) {
      *id = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
      return MDB_OK;
    }
  }
  return mdb_road_graph::ReadNum(nod->file, at, 3, id);
}

// Only blk_id has to be set on entry; the header is read first because the index check and the
// table's position depend on its counts.
unsigned MDB_rte_get_external_node_id(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type* blk, uint32_t ndx,
                                      uint32_t* id, MDB_rte_adj_link_cache_type* cache) {
  if (unsigned const s = MDB_rte_get_node_block_header(wa, blk, cache)) return s;
  if (mdb_nod_is_frmt2(&wa->nod)) return mdb_get_extern_node_id_frmt2(&wa->nod, blk, ndx, id);
  MDB_nod_wa_type* nod = &wa->nod;
  if (ndx >= blk->ext_node_cnt) return MDB_FAIL;
  uint64_t const at = uint64_t{nod->f1_node_ofst} + (uint64_t{blk->blk_id} << nod->blk_shift) + 9 +
                      uint64_t{blk->link_cnt} * nod->f1_link_rec_size + 3u * ndx;
  return mdb_road_graph::ReadNum(nod->file, at, 3, id);
}

// number counts from 1. A result of 0 covers an absent table, a number out of range, a failed read
// and an entry without bits alike.
uint32_t mdb_get_node_block_prfrd_mask_from_ndx_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                                      uint32_t number) {
  if (number == 0 || !(blk->hdr_flags & 0x8000) || !(blk->prfrd_flags & 1) || blk->prfrd_bits == 0) return 0;
  if (number > blk->prfrd_cnt || blk->prfrd_bits > 32) return 0;
  // Passes the flag byte and then 6 bytes: the count, the width and the 4-byte map.
  uint64_t const array = mdb_road_graph::PrfrdFlagsOffset(nod, blk) + 1 + 6;
  uint64_t const bit = uint64_t{number - 1} * blk->prfrd_bits;
  if (array + bit / 8 > 0x7FFFFFFFu) return 0;
  uint32_t entry = 0;
  mdb_graph_mem_bits mem;
  // Starts as a miss so that the file is also used when no window holds the position.
  unsigned got = kMdbGraphWindowMiss;
  if (mdb_graph_mem_bits_at(mdb_graph_window_holding(nod, array + bit / 8), array + bit / 8,
                            static_cast<uint32_t>(bit % 8), &mem))
    got = mem.Fetch(&entry, blk->prfrd_bits);
  if (got == kMdbGraphWindowMiss) {
    mdb_fbitbuf_tag_type fb;
    if (mdb_fbitbuf_init(nod->file, static_cast<uint32_t>(array + bit / 8), static_cast<uint32_t>(bit % 8), &fb) !=
            MDB_OK ||
        mdb_fbitbuf_fetch(&fb, &entry, blk->prfrd_bits) != MDB_OK)
      return 0;
  } else if (got != MDB_OK) {
    return 0;
  }
  // Spreads the packed entry over the positions set in the map, lowest first. Map 0b10110 with
  // entry 0b101 puts its bits at 1, 2 and 4 in turn and gives 0b10010.
  uint32_t mask = 0;
  uint32_t k = 0;
  for (uint32_t b = 0; b < 32 && k < blk->prfrd_bits; ++b) {
    if (!((blk->prfrd_map >> b) & 1)) continue;
    if ((entry >> k) & 1) mask |= 1u << b;
    ++k;
  }
  return mask;
}

unsigned mdb_get_node_block_veh_mod_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t number,
                                          uint8_t kind, uint32_t* value) {
  return mdb_road_graph::TableValue(nod, blk->veh_mod_ofst, blk->veh_mod_cnt, blk->veh_mod_bits, blk->veh_mod_kinds,
                                    number, kind, value);
}

unsigned mdb_get_node_block_act_marker_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                             uint32_t number, uint8_t kind, uint32_t* value) {
  return mdb_road_graph::TableValue(nod, blk->act_ofst, blk->act_cnt, blk->act_bits, blk->act_kinds, number, kind,
                                    value);
}

// Repeats the header's walk from the flag byte on, so it must change together with
// mdb_get_node_block_header_frmt2. With prfrd_flags 0xC1, 4 entries of 5 bits and sect_flags 1,
// the data starts 1 + 6 + 3 + 1 + 1 + 1 = 13 bytes behind the flag byte's position.
unsigned mdb_rte_get_blk_block_restr_offset_frmt2(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk,
                                                  uint32_t* offset) {
  if (!mdb_nod_is_frmt2(nod) || !(blk->hdr_flags & 0x8000) || !(blk->prfrd_flags & 0x80)) return MDB_FAIL;
  uint64_t at = mdb_road_graph::PrfrdFlagsOffset(nod, blk) + 1;
  if (blk->prfrd_flags & 1) at += 6 + mdb_road_graph::CeilBytes(uint64_t{blk->prfrd_cnt} * blk->prfrd_bits);
  if (blk->prfrd_flags & 0x40) at += 1;
  // Passes the sect_flags byte and the length field, whose size is in its two low bits, so the
  // offset points at the first record byte.
  at += 1 + (blk->sect_flags & 3);
  if (at > 0xFFFFFFFFu) return MDB_FAIL;
  *offset = static_cast<uint32_t>(at);
  return MDB_OK;
}
