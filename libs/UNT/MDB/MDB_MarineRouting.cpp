/*
 * Loads one marine layer at a time into the work area and answers graph queries from the open
 * file, fetching records on demand. mdb_mar_read_header must succeed first, since it opens the
 * file and loads layer 0; mdb_mar_open_layer_at_depth can then switch layers. The node, adjacency,
 * vertex, bridge and radius readers take their offsets, counts and field widths from wa->lyr, so a
 * node read under one layer means nothing after a switch. A walk goes from mdb_mar_read_node to
 * the first and next adjacency calls, which resolve both end vertices through mar_read_vtx.
 */
#include "MDB_MarineRouting.h"

#include <cstring>
#include <utility>

#include "MDB_BitCursor.h"
#include "MDB_HostPort.h"
#include "MDB_Search.h"
#include "MDB_Tile.h"

namespace mdb_marine_routing {

constexpr uint32_t kHeaderBytes = 53;
constexpr uint32_t kLayerBytes = 92;
constexpr uint32_t kNone24 = 0xFFFFFF;

// The bytes are widened before the shift, as a top byte of 0x80 or more shifted by 24 would
// overflow a signed int.
uint32_t U32(uint8_t const* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// Positions are added in 64 bits and refused past 0x7FFFFFFF, because mdb_fread takes a signed
// 32-bit position.
unsigned ReadAt(mdb_file_type file, uint64_t pos, void* out, uint32_t n, mdb_ltoh_type const* hook) {
  if (pos + n > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fread(file, static_cast<int32_t>(pos), out, n, hook);
}

// Whole records only: 100 bytes of 12-byte records count as 8. A record size of 0 makes the table
// empty, so the index checks of the readers refuse it.
uint32_t Count(uint32_t len, uint32_t size) { return size ? len / size : 0; }

// A shift by 32 is undefined, so full width has its own case; Mask(0) is 0 and Mask(4) is 15.
uint32_t Mask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// Carries the 64-bit positions used here over to the 32-bit interface of read_sized_record_num; on
// failure the position stays where it was.
unsigned ReadSized(mdb_file_type file, uint32_t bound, uint64_t* pos, uint32_t* value) {
  if (*pos > 0xFFFFFFFFu) return MDB_FAIL;
  uint32_t p = static_cast<uint32_t>(*pos);
  unsigned const s = read_sized_record_num(file, bound, &p, value);
  *pos = p;
  return s;
}

// A little-endian number of n (1 to 4) bytes at pos.
unsigned ReadNum(mdb_file_type file, uint64_t pos, uint32_t n, uint32_t* value) {
  // Bytes beyond n stay zero, so U32 gives the right value for shorter numbers too.
  uint8_t b[4] = {};
  if (n == 0 || n > 4) return MDB_FAIL;
  if (unsigned const s = ReadAt(file, pos, b, n, nullptr)) return s;
  *value = U32(b);
  return MDB_OK;
}

// One node record as stored: adj and badj are the starts of its adjacency runs, rad a bit offset
// into the radius lists.
struct NodeFields_t {
  uint32_t adj = 0, badj = 0, rad = 0;
  uint8_t flag = 0;
  bool no_radius = false;
};

// The three sized numbers of node index, the flag taken out of the one the layer names.
unsigned ReadNodeFields(mdb_mar_wa_t const* wa, uint32_t index, NodeFields_t* f) {
  mdb_mar_lyr_info_t const& l = wa->lyr;
  uint64_t pos = uint64_t{l.node_ofst} + uint64_t{index} * l.node_size;
  // The bounds fix the byte width of each number. The radius offset counts bits, so a list of 40
  // bytes gives a bound of 320 and a two-byte field; the product is capped to fit 32 bits.
  uint32_t const bounds[3] = {l.adj_cnt, l.badj_cnt, static_cast<uint32_t>(uint64_t{l.rad_len} * 8 > 0xFFFFFFFFu
                                                                                ? 0xFFFFFFFFu
                                                                                : l.rad_len * 8)};
  uint32_t* const values[3] = {&f->adj, &f->badj, &f->rad};
  for (int i = 0; i < 3; ++i) {
    if (unsigned const s = ReadSized(wa->file, bounds[i], &pos, values[i])) return s;
  }
  // Kind 1 keeps the flag in the radius offset, 2 in the first adjacency, 3 in the first
  // back-adjacency: the top bit of that field's bytes.
  static constexpr int kField[4] = {-1, 2, 0, 1};
  uint32_t rad_bits = 8 * mdb_mar_sized_bytes(bounds[2]);
  if (int const k = kField[l.flag_kind]; k >= 0) {
    // With 300 adjacencies the field takes two bytes, so the flag is bit 15 and the number keeps
    // the 15 bits below it.
    uint32_t const top = 8 * mdb_mar_sized_bytes(bounds[k]) - 1;
    f->flag = static_cast<uint8_t>((*values[k] >> top) & 1);
    *values[k] &= Mask(top);
    // The all-ones test below must use the width left after the flag, or a node without radii
    // would not be recognised.
    if (k == 2) rad_bits = top;
  }
  // All ones in the remaining bits mean that the node has no radius list.
  f->no_radius = f->rad == Mask(rad_bits);
  return MDB_OK;
}

// Context of the bridge search. The callback can only report that it failed, so status carries the
// actual read error back to the caller.
struct BridgeSearch_t {
  mdb_mar_wa_t const* wa;
  uint32_t key_bytes;
  uint32_t node;
  unsigned status;
};

// Compares the node with the key at the start of a bridge record; the records must be sorted by
// node for the search to work.
mdb_bscf_rslt_type find_bridge_record_bscf(void* context, int32_t index) {
  auto* b = static_cast<BridgeSearch_t*>(context);
  mdb_mar_lyr_info_t const& l = b->wa->lyr;
  uint32_t key = 0;
  b->status = ReadNum(b->wa->file, uint64_t{l.brg_ofst} + uint64_t{static_cast<uint32_t>(index)} * l.brg_size,
                      b->key_bytes, &key);
  if (b->status != MDB_OK) return MDB_BSCF_FAIL;
  return b->node == key ? MDB_BSCF_MATCH : b->node < key ? MDB_BSCF_KEY_LESS : MDB_BSCF_KEY_GREATER;
}

}  // namespace mdb_marine_routing

// The header hooks leave the bytes as read, because U32 assembles the values from file order;
// swapping here would corrupt them.
void ltoh_mar_hdr(void*, void*) {}
void ltoh_mar_lyr_hdr(void*, void*) {}
void ltoh_noop_func(void*, void*) {}

// The width follows from the largest value the field may hold: 255 needs one byte, 256 two and
// 65536 three.
uint32_t mdb_mar_sized_bytes(uint32_t bound) {
  return bound < 256 ? 1 : bound <= 0xFFFF ? 2 : bound <= 0xFFFFFF ? 3 : 4;
}

// The position moves only after a successful read, so consecutive fields can be read by repeated
// calls.
unsigned read_sized_record_num(mdb_file_type file, uint32_t bound, uint32_t* pos, uint32_t* value) {
  using namespace mdb_marine_routing;
  uint32_t const n = mdb_mar_sized_bytes(bound);
  if (unsigned const s = ReadNum(file, *pos, n, value)) return s;
  *pos += n;
  return MDB_OK;
}

void mdb_mar_close(mdb_mar_wa_t* wa) {
  if (wa != nullptr && MDB_fopen_chk(wa->file)) mdb_fclose(&wa->file);
}

// The work area must hold a null or open file handle on entry, as it is closed before being reset.
// On success the file stays open, even with no layers, until mdb_mar_close.
unsigned mdb_mar_read_header(mdb_mar_wa_t* wa, char const* base_name, MDB_user_hndl_type_struct* host, uint32_t value) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || base_name == nullptr) return MDB_FAIL;
  // Closing must come before the reset, which would otherwise drop the only copy of the handle.
  mdb_mar_close(wa);
  *wa = mdb_mar_wa_t{};
  wa->value = value;
  if (!mdb_is_tmp_file(base_name, ".MAR", host)) return MDB_NONE;
  int32_t hdr_ofs = 0;
  if (unsigned const s = mdb_open_db_file(&wa->file, base_name, ".MAR", host, &hdr_ofs)) {
    // A plain failure that left the header offset at 0 is reported as no marine sub-file; other
    // failures pass through.
    return s == MDB_FAIL && hdr_ofs == 0 ? MDB_NONE : s;
  }
  uint8_t h[kHeaderBytes] = {};
  mdb_ltoh_type const hook{ltoh_mar_hdr, nullptr};
  unsigned status = ReadAt(wa->file, static_cast<uint32_t>(hdr_ofs), h, kHeaderBytes, &hook);
  // The tag lies at bytes 2 to 11, followed by a two-byte version that must be 1.
  if (status == MDB_OK && (std::memcmp(h + 2, "TALVEX MAR", 10) != 0 || (h[12] | h[13] << 8) != 1)) status = MDB_FAIL;
  if (status != MDB_OK) {
    mdb_mar_close(wa);
    return status;
  }
  wa->lyr_tbl_ofst = U32(h + 21);
  wa->lyr_tbl_size = U32(h + 29);
  wa->lyr_tbl_len = U32(h + 37);
  wa->lyr_cnt = Count(wa->lyr_tbl_len, wa->lyr_tbl_size);
  if (wa->lyr_cnt > 0) {
    if (unsigned const s = mdb_mar_read_layer_header(wa, 0, &wa->lyr)) {
      mdb_mar_close(wa);
      return s;
    }
  }
  return MDB_OK;
}

// Works on a local copy, so the caller's layer is untouched when the read fails. Does not make the
// layer current unless layer points at wa->lyr.
unsigned mdb_mar_read_layer_header(mdb_mar_wa_t* wa, uint32_t index, mdb_mar_lyr_info_t* layer) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || layer == nullptr || index >= wa->lyr_cnt) return MDB_FAIL;
  uint8_t h[kLayerBytes] = {};
  mdb_ltoh_type const hook{ltoh_mar_lyr_hdr, nullptr};
  if (unsigned const s = ReadAt(wa->file, uint64_t{wa->lyr_tbl_ofst} + uint64_t{index} * wa->lyr_tbl_size, h,
                                kLayerBytes, &hook))
    return s;
  mdb_mar_lyr_info_t l;
  // The order is the file order: 22 words fill bytes 0 to 87 and the four single-byte fields
  // follow at 88 to 91. Reordering this list changes the decoding.
  uint32_t* const words[] = {&l.lyr_depth, &l.lyr_kind,  &l.node_ofst, &l.node_size, &l.node_len, &l.vtx_ofst,
                             &l.vtx_size,  &l.vtx_len,   &l.vblk_ofst, &l.vblk_size, &l.vblk_len, &l.adj_ofst,
                             &l.adj_size,  &l.adj_len,   &l.badj_ofst, &l.badj_size, &l.badj_len, &l.rad_ofst,
                             &l.rad_len,   &l.brg_ofst,  &l.brg_size,  &l.brg_len};
  for (size_t i = 0; i < sizeof words / sizeof words[0]; ++i) *words[i] = U32(h + 4 * i);
  l.vtx_bits = h[88], l.vblk_bits = h[89], l.rad_bits = h[90], l.rad_scale = h[91];
  l.node_cnt = Count(l.node_len, l.node_size);
  l.vtx_cnt = Count(l.vtx_len, l.vtx_size);
  l.vblk_cnt = Count(l.vblk_len, l.vblk_size);
  l.adj_cnt = Count(l.adj_len, l.adj_size);
  l.badj_cnt = Count(l.badj_len, l.badj_size);
  l.brg_cnt = Count(l.brg_len, l.brg_size);
  l.lyr_ndx = index;
  l.flag_kind = static_cast<uint8_t>(l.lyr_kind & 3);
  *layer = l;
  return MDB_OK;
}

// Scans in table order and takes the first fit, not the nearest: with depths 2, 5 and 10, asking
// for 3 gives 5. An exact hit on the current layer avoids reading the file.
unsigned mdb_mar_open_layer_at_depth(mdb_mar_wa_t* wa, uint32_t depth) {
  if (wa == nullptr) return MDB_FAIL;
  if (wa->lyr.lyr_ndx != 0xFFFFFFFFu && wa->lyr.lyr_depth == depth) return MDB_OK;
  for (uint32_t i = 0; i < wa->lyr_cnt; ++i) {
    mdb_mar_lyr_info_t l;
    if (unsigned const s = mdb_mar_read_layer_header(wa, i, &l)) return s;
    if (l.lyr_depth >= depth) {
      wa->lyr = l;
      return MDB_OK;
    }
  }
  return MDB_NONE;
}

// The caller sets mnode_ndx. The output fields are written only once both records are read, so a
// failure leaves them as they were.
unsigned mdb_mar_read_node(mdb_mar_wa_t* wa, mdb_mar_node_t* node) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || node == nullptr) return MDB_FAIL;
  mdb_mar_lyr_info_t const& l = wa->lyr;
  if (node->mnode_ndx >= l.node_cnt || l.flag_kind > 3) return MDB_FAIL;
  NodeFields_t f;
  if (unsigned const s = ReadNodeFields(wa, node->mnode_ndx, &f)) return s;
  uint32_t adj_end = l.adj_cnt, badj_end = l.badj_cnt;
  // A record stores only where its runs start; they end where the next node's begin. Starts of 10
  // and then 13 give adjacencies 10 to 12. The last node's runs end at the table counts.
  if (node->mnode_ndx + 1 < l.node_cnt) {
    NodeFields_t next;
    if (unsigned const s = ReadNodeFields(wa, node->mnode_ndx + 1, &next)) return s;
    adj_end = next.adj, badj_end = next.badj;
  }
  node->first_adj = f.adj;
  node->first_badj = f.badj;
  // A broken table (a later node starting earlier) gives no adjacencies.
  node->adj_cnt = adj_end >= f.adj ? adj_end - f.adj : 0;
  node->badj_cnt = badj_end >= f.badj ? badj_end - f.badj : 0;
  node->rad_bit_ofst = f.no_radius ? 0xFFFFFFFFu : f.rad;
  node->mnode_flag = f.flag;
  return MDB_OK;
}

// ref packs a block number above a vertex index. The block supplies a byte offset and a base
// position, the vertex record two unsigned deltas and a flag.
unsigned mar_read_vtx(mdb_mar_wa_t* wa, uint32_t ref, scposn_type* pos, uint8_t* flag) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || pos == nullptr || flag == nullptr) return MDB_FAIL;
  mdb_mar_lyr_info_t const& l = wa->lyr;
  // With 8 index bits and 8 block bits, ref 0x0312 is vertex 0x12 of block 3. The index width is
  // tested first because shifting by 32 or more is undefined.
  uint32_t const block = (l.vtx_bits >= 32 ? 0 : ref >> l.vtx_bits) & Mask(l.vblk_bits);
  uint32_t const index = ref & Mask(l.vtx_bits);
  if (block >= l.vblk_cnt || index >= l.vtx_cnt) return MDB_NONE;
  uint8_t b[12] = {};
  if (unsigned const s = ReadAt(wa->file, uint64_t{l.vblk_ofst} + uint64_t{block} * l.vblk_size, b, 12, nullptr))
    return s;
  uint32_t const offset = U32(b);
  auto const lon_base = static_cast<int32_t>(U32(b + 4));
  auto const lat_base = static_cast<int32_t>(U32(b + 8));
  // One bit is reserved for the flag and the rest split evenly: a 4-byte record gives two 15-bit
  // deltas, the flag and one unused bit.
  uint32_t const bits = (8 * l.vtx_size - 1) / 2;
  if (bits == 0 || bits > 32) return MDB_FAIL;
  mdb_bitcursor_type c;
  c.file = wa->file;
  mdb_bitcursor_seek(&c, (uint64_t{l.vtx_ofst} + offset + uint64_t{index} * l.vtx_size) * 8);
  uint32_t v1 = 0, v2 = 0, f = 0;
  if (unsigned const s = mdb_bitcursor_fetch(&c, &v1, bits)) return s;
  if (unsigned const s = mdb_bitcursor_fetch(&c, &v2, bits)) return s;
  if (unsigned const s = mdb_bitcursor_fetch(&c, &f, 1)) return s;
  // The deltas come latitude first, although the block holds its longitude base first. The sum is
  // shifted as unsigned to bring it to scposn_type scale without signed overflow.
  pos->lat = static_cast<int32_t>(static_cast<uint32_t>(lat_base + static_cast<int64_t>(v1)) << 4);
  pos->lon = static_cast<int32_t>(static_cast<uint32_t>(lon_base + static_cast<int64_t>(v2)) << 4);
  *flag = static_cast<uint8_t>(f);
  return MDB_OK;
}

// Both stored node numbers are 1-based, with 0 for no node, which is why their width is bounded by
// node_cnt itself.
unsigned mdb_mar_read_adj(mdb_mar_wa_t* wa, uint32_t index, uint32_t from, mdb_mar_adj_t* adj) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || adj == nullptr) return MDB_FAIL;
  mdb_mar_lyr_info_t const& l = wa->lyr;
  if (index >= l.adj_cnt) return MDB_FAIL;
  *adj = mdb_mar_adj_t{};
  uint64_t pos = uint64_t{l.adj_ofst} + uint64_t{index} * l.adj_size;
  uint32_t first = 0, second = 0;
  if (unsigned const s = ReadSized(wa->file, l.node_cnt, &pos, &first)) return s;
  if (unsigned const s = ReadSized(wa->file, l.node_cnt, &pos, &second)) return s;
  // References are rounded up to whole bytes: 10 and 7 bits take 3 bytes. With no bits at all both
  // references stay 0 and nothing is read for them.
  uint32_t const ref_bytes = (uint32_t{l.vtx_bits} + l.vblk_bits + 7) / 8;
  uint32_t r1 = 0, r2 = 0;
  if (ref_bytes > 4) return MDB_FAIL;
  if (ref_bytes > 0) {
    if (unsigned const s = ReadNum(wa->file, pos, ref_bytes, &r1)) return s;
    if (unsigned const s = ReadNum(wa->file, pos + ref_bytes, ref_bytes, &r2)) return s;
  }
  uint8_t f1 = 0, f2 = 0;
  scposn_type p1{}, p2{};
  if (unsigned const s = mar_read_vtx(wa, r1, &p1, &f1)) return s;
  if (unsigned const s = mar_read_vtx(wa, r2, &p2, &f2)) return s;
  uint32_t other = 0;
  // The default view is from the first node, so from is not checked against it; any value other
  // than the second node gets the second node as the other end.
  if (second == 0 || from != second - 1) {
    other = second == 0 ? kNone24 : (second - 1) & kNone24;
  } else {
    // Seen from its second node: the first node at the other end, the vertices swapped.
    if (first == 0) return MDB_NONE;
    other = (first - 1) & kNone24;
    std::swap(p1, p2);
    std::swap(f1, f2);
  }
  adj->word = other | uint32_t{f1} << 24 | uint32_t{f2} << 25;
  adj->vtx1 = p1;
  adj->vtx2 = p2;
  return MDB_OK;
}

// A back-adjacency record holds just the 0-based number of a forward adjacency. Passing from along
// lets mdb_mar_read_adj turn the ends round when from is its second node.
unsigned mdb_mar_read_bk_adj(mdb_mar_wa_t* wa, uint32_t index, uint32_t from, mdb_mar_adj_t* adj) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || adj == nullptr) return MDB_FAIL;
  mdb_mar_lyr_info_t const& l = wa->lyr;
  if (index >= l.badj_cnt) return MDB_FAIL;
  uint64_t pos = uint64_t{l.badj_ofst} + uint64_t{index} * l.badj_size;
  uint32_t forward = 0;
  if (unsigned const s = ReadSized(wa->file, l.adj_cnt, &pos, &forward)) return s;
  return mdb_mar_read_adj(wa, forward, from, adj);
}

// state->node must already be filled by mdb_mar_read_node under the current layer; this restarts
// the walk whatever remaining held.
unsigned mdb_mar_read_frst_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* adj) {
  if (wa == nullptr || state == nullptr || adj == nullptr) return MDB_FAIL;
  state->remaining = state->node.adj_cnt + state->node.badj_cnt;
  return mdb_mar_read_nxt_adj(wa, state, adj);
}

unsigned mdb_mar_read_nxt_adj(mdb_mar_wa_t* wa, mdb_mar_adj_read_wa_t* state, mdb_mar_adj_t* adj) {
  if (wa == nullptr || state == nullptr || adj == nullptr) return MDB_FAIL;
  if (state->remaining == 0) return MDB_NONE;
  mdb_mar_node_t const& n = state->node;
  uint32_t const total = n.adj_cnt + n.badj_cnt;
  if (state->remaining > total) return MDB_FAIL;
  // Position in the joint run: with 3 forward and 2 back adjacencies, remaining 2 gives k = 3, the
  // first back one.
  uint32_t const k = total - state->remaining;
  // Counted down before the read, so a call after a failed read goes on to the next adjacency.
  --state->remaining;
  if (k < n.adj_cnt) return mdb_mar_read_adj(wa, n.first_adj + k, n.mnode_ndx, adj);
  return mdb_mar_read_bk_adj(wa, n.first_badj + (k - n.adj_cnt), n.mnode_ndx, adj);
}

// Finds the record by node, then reads the height from the bytes after the key. The height is -1
// until a known value has been read.
unsigned mdb_mar_read_bridge_height(mdb_mar_wa_t* wa, uint32_t node, int32_t* height) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || height == nullptr) return MDB_FAIL;
  mdb_mar_lyr_info_t const& l = wa->lyr;
  *height = -1;
  if (l.brg_cnt == 0 || l.brg_cnt > 0x7FFFFFFFu) return MDB_NONE;
  BridgeSearch_t b{wa, mdb_mar_sized_bytes(l.node_cnt), node, MDB_OK};
  int32_t index = 0;
  int32_t const matches =
      mdb_binary_search(find_bridge_record_bscf, &b, 0, static_cast<int32_t>(l.brg_cnt - 1), &index);
  // Tested before the match count, which means nothing when a read failed during the search.
  if (b.status != MDB_OK) return b.status;
  if (matches == 0) return MDB_NONE;
  if (matches > 1) return MDB_FAIL;
  // At most four bytes after the key are used; a record with only a key counts as found with an
  // unknown height.
  uint32_t const rest = l.brg_size > b.key_bytes ? l.brg_size - b.key_bytes : 0;
  uint32_t const n = rest < 4 ? rest : 4;
  if (n == 0) return MDB_OK;
  uint32_t v = 0;
  if (unsigned const s = ReadNum(wa->file,
                                 uint64_t{l.brg_ofst} + uint64_t{static_cast<uint32_t>(index)} * l.brg_size + b.key_bytes,
                                 n, &v))
    return s;
  *height = v == Mask(8 * n) ? -1 : static_cast<int32_t>(v);
  return MDB_OK;
}

// The list has no index: it is walked from the node's bit offset, since an entry's length depends
// on its presence bit.
unsigned mdb_mar_read_radius(mdb_mar_wa_t* wa, mdb_mar_node_t const* node, uint32_t entry, uint8_t* radius) {
  using namespace mdb_marine_routing;
  if (wa == nullptr || node == nullptr || radius == nullptr) return MDB_FAIL;
  mdb_mar_lyr_info_t const& l = wa->lyr;
  if (entry == 0xFFFFFFFFu) {
    *radius = 0;
    return MDB_OK;
  }
  *radius = 255;
  if (node->rad_bit_ofst == 0xFFFFFFFFu) return MDB_OK;
  if (l.rad_bits > 32) return MDB_FAIL;
  mdb_bitcursor_type c;
  c.file = wa->file;
  mdb_bitcursor_seek(&c, uint64_t{l.rad_ofst} * 8 + node->rad_bit_ofst);
  // Earlier entries must be decoded too, to learn how many bits to pass over: 1 when absent, 1 +
  // rad_bits when present.
  for (uint32_t i = 0;; ++i) {
    uint32_t present = 0, code = 0;
    if (unsigned const s = mdb_bitcursor_fetch(&c, &present, 1)) return s;
    if (present && l.rad_bits > 0) {
      if (unsigned const s = mdb_bitcursor_fetch(&c, &code, l.rad_bits)) return s;
    }
    if (i < entry) continue;
    if (!present) return MDB_OK;
    // No code bits scale the whole range.
    uint64_t const top = l.rad_bits ? Mask(l.rad_bits) : 1;
    // Scales the code linearly, with 0 treated as 1. With 4 code bits and rad_scale 55, code 3
    // gives 3 * 200 / 15 = 40; with no code bits the result is 200.
    uint64_t const value = uint64_t{code > 1 ? code : 1} * (255u - l.rad_scale) / top;
    *radius = static_cast<uint8_t>(value);
    return MDB_OK;
  }
}
