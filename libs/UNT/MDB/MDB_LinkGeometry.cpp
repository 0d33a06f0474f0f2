/*
 * Rebuilds the drawable points of a road link from two sources read in step: the chain of routing
 * nodes the link passes, and its geometry record, which is read from high file positions to low
 * ones. A draw cursor is set on the link's start node and moved from node to node; a table in the
 * record gives the steps that belong to each line. Shape records add delta-coded points between
 * the nodes, while records for higher levels hold whole lines without nodes. Per-thread tables
 * remember link lookups, and a resumable walk reports the link's nodes and marked points from the
 * same records.
 */
#include "MDB_LinkGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "MDB_DeltaCoding.h"
#include "MDB_Geometry.h"
#include "MDB_Huffman.h"
#include "MDB_HostPort.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MDB_RoadLinks.h"
#include "MDB_ThreadSlots.h"
#include "MPL_Filter.h"

namespace mdb_link_geometry {

// Stands for no node, no block or no split reference, depending on the field it is compared with.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// A table describes at most 255 lines and stores one entry fewer than it has lines, so the largest
// one needs 254 places.
constexpr uint32_t kAdjCntEntries = 255;
// Entries an optional-info record holds (its block is allocated by the line reader).
constexpr uint32_t kInfoCap = 64 / 12;

// A bit reader that takes bytes from higher to lower file positions, each byte's most
// significant bit first. `cur` is the byte bits are taken from, `used` the bits of it
// already taken. Bytes come through a small cache of the run just below the reader.
class RevBits_t {
 public:
  RevBits_t(mdb_file_type file, uint32_t top) : mFile(file), mCur(top) {}
  // Takes up a saved position, in the middle of a byte if need be. The cache starts empty, so the
  // first read goes to the file.
  RevBits_t(mdb_file_type file, mdb_rbits_pos_type const& at) : mFile(file), mCur(at.cur), mUsed(at.used) {}
  mdb_rbits_pos_type Pos() const { return mdb_rbits_pos_type{mCur, static_cast<uint8_t>(mUsed)}; }

  // Takes n bits, the first one taken becoming the highest of the result. From a fresh byte 0xB4
  // (1011 0100), Bits(4) gives 11 and the next Bits(4) gives 4. On a failed read *value is left
  // untouched, but the bits before the failure stay consumed.
  unsigned Bits(uint32_t n, uint32_t* value) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint8_t byte = 0;
      if (unsigned const s = At(mCur, &byte)) return s;
      v = v << 1 | ((byte >> (7 - mUsed)) & 1u);
      if (++mUsed == 8) mUsed = 0, --mCur;
    }
    *value = v;
    return MDB_OK;
  }
  // Drops the rest of a partly read byte. On a byte boundary it does nothing, so calling it twice
  // moves no further than calling it once.
  void Align() {
    if (mUsed != 0) mUsed = 0, --mCur;
  }
  unsigned Byte(uint32_t* value) {
    Align();
    return Bits(8, value);
  }
  // A variable-size length: its first byte's low bits give its size.
  unsigned VarSize(uint32_t* value) {
    uint32_t a = 0;
    if (unsigned const s = Byte(&a)) return s;
    // A set lowest bit means that the length is the other seven bits, 0 to 127, with no byte to
    // follow.
    if (a & 1) return *value = a >> 1, MDB_OK;
    // Low bits 10 announce one more byte, 100 two and 000 three. The first byte then keeps its
    // upper 6 or 5 bits as the lowest bits of the length, and the bytes that follow go above them,
    // low byte first. The bytes 0x06, 0x03 give 1 | 3 << 6 = 193.
    uint32_t const count = (a & 3) == 2 ? 1 : (a & 7) == 4 ? 2 : 3;
    uint32_t const shift = count == 1 ? 6 : 5;
    uint32_t follow = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t b = 0;
      if (unsigned const s = Byte(&b)) return s;
      follow |= b << (8 * i);
    }
    *value = (a >> (8 - shift)) | (follow << shift);
    return MDB_OK;
  }
  // A small variable-size length: size bytes and width (2, 6 or 10) spare bits.
  unsigned SmallSize(uint16_t* size, uint16_t* spare, uint8_t* width) {
    // The first byte chooses the form: an even byte is the whole field, with 5 bits of size; low
    // bits 01 bring a second byte, which is the size; low bits 11 bring two more bytes, with 12
    // bits of size. The spare bits are payload: the decoders read them as the first data bits of
    // the record, or as level flags.
    uint32_t f = 0, b1 = 0, b2 = 0;
    if (unsigned const s = Byte(&f)) return s;
    if ((f & 1) == 0) {
      *spare = static_cast<uint16_t>((f >> 1) & 3), *size = static_cast<uint16_t>(f >> 3), *width = 2;
      return MDB_OK;
    }
    if (unsigned const s = Byte(&b1)) return s;
    if ((f & 2) == 0) {
      *spare = static_cast<uint16_t>(f >> 2), *size = static_cast<uint16_t>(b1), *width = 6;
      return MDB_OK;
    }
    if (unsigned const s = Byte(&b2)) return s;
    // With the bytes 0x07, 0x25, 0x01, v is 0x125. Its low four bits go above the six spare bits
    // of the first byte, giving 1 | 5 << 6 = 321, and the rest is the size, 0x12 or 18 bytes.
    uint32_t const v = b1 | b2 << 8;
    *spare = static_cast<uint16_t>((f >> 2) | (v & 0xF) << 6), *size = static_cast<uint16_t>(v >> 4), *width = 10;
    return MDB_OK;
  }
  unsigned Skip(uint32_t bytes) {
    Align();
    // Byte 0 counts too, so mCur + 1 bytes remain. Skipping exactly that many leaves the cursor at
    // -1, where the sum is 0 and only an empty skip still passes.
    if (bytes > mCur + 1ull) return MDB_FAIL;
    mCur -= bytes;
    return MDB_OK;
  }
  // One aligned block of a small variable-size length and its bytes.
  unsigned SkipSmall(uint16_t* spare = nullptr, uint8_t* width = nullptr) {
    uint16_t size = 0, f = 0;
    uint8_t x = 0;
    if (unsigned const s = SmallSize(&size, &f, &x)) return s;
    // Handed out before the skip, so the flags are set even when the bytes themselves cannot be
    // skipped.
    if (spare) *spare = f;
    if (width) *width = x;
    return Skip(size);
  }
  int64_t Cur() const { return mCur; }

 private:
  unsigned At(int64_t pos, uint8_t* byte) {
    // Positions go to mdb_fread as signed 32-bit values. The test also stops a cursor that has run
    // below the first byte of the file.
    if (pos < 0 || pos > 0x7FFFFFFF) return MDB_FAIL;
    if (pos < mBase || pos >= mBase + mLen) {
      // Load the run ending at pos (a single byte where the run cannot be read whole).
      int64_t const start = pos >= 63 ? pos - 63 : 0;
      // The old range is given up before the buffer is reused, so that after a failed read no
      // position can match bytes that are no longer its own.
      mLen = 0;
      if (mdb_fread(mFile, static_cast<int32_t>(start), mCache, static_cast<uint32_t>(pos - start + 1), nullptr) ==
          MDB_OK) {
        mBase = start, mLen = pos - start + 1;
      } else if (mdb_fread(mFile, static_cast<int32_t>(pos), mCache, 1, nullptr) == MDB_OK) {
        mBase = pos, mLen = 1;
      } else {
        return MDB_FAIL;
      }
    }
    *byte = mCache[pos - mBase];
    return MDB_OK;
  }

  mdb_file_type mFile;
  // Signed, so that the reader can rest at -1 after the file's first byte has been used up; only a
  // further read fails there.
  int64_t mCur;
  uint32_t mUsed = 0;
  uint8_t mCache[64] = {};
  int64_t mBase = 0, mLen = 0;
};

// The table header and entries on a reader that stands at the table.
unsigned ReadAdjCnts(RevBits_t& r, uint16_t* entries, uint8_t* flag_bit, uint8_t* n, uint8_t* w) {
  // Four bits: the upper two give 2, 3 or 4 lines, or announce an 8-bit count; the lower two give
  // an entry width of 4, 6, 8 or 10 bits. A header of 0110 means 3 lines with 8-bit entries, whose
  // flag bit is then bit 7.
  uint32_t h = 0;
  if (unsigned const s = r.Bits(4, &h)) return s;
  uint32_t count = ((h >> 2) & 3) + 2;
  if (count == 5) {
    if (unsigned const s = r.Bits(8, &count)) return s;
    // The table is defined for 1 to 255 lines; a count of 0 comes from damaged data (the
    // count is given as 0 beside the failure).
    if (count == 0) {
      *n = 0;
      return MDB_FAIL;
    }
  }
  uint32_t const width = 2 * (h & 3) + 4;
  *n = static_cast<uint8_t>(count);
  *w = static_cast<uint8_t>(width);
  *flag_bit = static_cast<uint8_t>(width - 1);
  // Without a buffer the reader is left at the first entry. The node walk depends on this, because
  // it takes the entries one at a time later.
  if (entries != nullptr) {
    for (uint32_t k = 0; k + 1 < count; ++k) {
      uint32_t v = 0;
      if (unsigned const s = r.Bits(width, &v)) return s;
      entries[k] = static_cast<uint16_t>(v);
    }
  }
  return MDB_OK;
}

// The request holds pointers into d itself, so FindAdj sets them afresh before each request. A
// copied record used without this would write its results into the original.
void Wire(mdb_rte_adj_draw_wa_type* d) {
  MDB_rte_adj_wa_type& q = d->req;
  q = MDB_rte_adj_wa_type{};
  q.aw_nod = d->nod;
  q.aw_node = &d->node;
  q.aw_blk = &d->blk;
  q.aw_cnt_out = &d->cur_cnt;
  q.aw_out = &d->cur_adj;
  q.aw_max_cnt = 1;
  q.aw_min_lvl = 0;
  // The link is sought either by its id or by its index in the node's block. The reset above
  // leaves the other pointer at its default.
  if (d->by_id) q.aw_want_link = &d->want_link;
  else q.aw_want_ndx = &d->want_ndx;
}

// The link's forward adjacency at the cursor's node (adj_node all ones when none).
unsigned FindAdj(mdb_rte_adj_draw_wa_type* d) {
  Wire(d);
  // Cleared before the request, so that a search that finds nothing cannot leave the previous
  // node's adjacency behind and send the walk on to an old neighbour.
  d->cur_adj = MDB_adj_node_info_type{};
  d->cur_cnt = 0;
  unsigned const s = (d->node.node_flags & 0x20) ? mdb_rte_get_abs_draw_adj(&d->req) : mdb_rte_get_rel_draw_adj(&d->req);
  if (s != MDB_OK) return s;
  if (d->cur_cnt == 0) d->cur_adj = MDB_adj_node_info_type{};
  return MDB_OK;
}

// The caller must pass first for a line's first point. The box then becomes that point alone
// instead of stretching from whatever it held before.
void Grow(MDB_bbox_type* box, scposn_type const& p, bool first) {
  if (first) {
    box->north = box->south = p.lat;
    box->east = box->west = p.lon;
    return;
  }
  box->north = std::max(box->north, p.lat);
  box->south = std::min(box->south, p.lat);
  box->east = std::max(box->east, p.lon);
  box->west = std::min(box->west, p.lon);
}

// The fields of the link's record that a line carries.
void LinkFields(mdb_rte_adj_draw_wa_type const& d, MDB_uline_type* line) {
  uint32_t const a = d.lnk.li_attr;
  line->net_off = d.lnk.li_link_id;
  line->lnk_byte = d.lnk.li_link_ndx;
  line->ual.type = d.lnk_type.type;
  line->lnk_flag_a = static_cast<uint8_t>((a >> 29) & 1);
  line->oneway = static_cast<uint8_t>((a >> 3) & 1);
  line->lnk_flag_b = static_cast<uint8_t>((a >> 12) & 1);
  // Packs attribute bits 0 to 2 and 8 to 11 into seven bits. Attributes of 0x503 give 3 | 5 << 3 =
  // 43.
  line->lnk_attr = static_cast<uint16_t>((a & 7) | ((a >> 8) & 0xF) << 3);
}

}  // namespace mdb_link_geometry

// Sets the cursor on the link's start node with its adjacency found, ready for
// mdb_get_next_lnk_node_frmt2. Each step needs the one before it: block, link type, link record,
// start node, adjacency. MDB_NONE is the answer when the area's filter turns the link's type down.
unsigned mdb_init_lnk_draw_frmt2(MDB_work_area_tag_type* area, uint32_t blk_ndx, uint8_t lnk_ndx,
                                 mdb_rte_adj_draw_wa_type* d) {
  using namespace mdb_link_geometry;
  if (area == nullptr || d == nullptr) return MDB_FAIL;
  *d = mdb_rte_adj_draw_wa_type{};
  // The cursor borrows the area's routing data, so the area must outlive it.
  d->nod = &area->nod;
  uint32_t const bits = area->min_lvl < 9 ? area->lvl_bits[area->min_lvl] : 0;
  // The resolution of node positions and shape deltas: the bits of the lowest level plus up to 7
  // extra ones. With 24 level bits and 2 extra, rnd_bits is 26 and the decoders work with a shift
  // of 32 - 26 = 6.
  d->rnd_bits = static_cast<uint8_t>(((area->ext_ofs_flags >> 11) & 7) + bits);
  if (unsigned const s = mdb_get_blk_from_ndx_frmt2(d->nod, blk_ndx, &d->blk)) return s;
  if (unsigned const s = mdb_find_link_type_frmt2(d->nod, &d->blk, lnk_ndx, &d->lnk_type)) return s;
  if (area->active_filter != nullptr && !area->active_filter->has(d->lnk_type.type, 0)) return MDB_NONE;
  d->lnk.li_link_ndx = lnk_ndx;
  if (unsigned const s = mdb_get_link_info_frmt2(d->nod, &d->blk, &d->lnk, 0, 1)) return s;
  uint32_t const a = d->lnk.li_attr;
  // These four bits settle which parts the geometry record has, so every later reader must follow
  // them: one line and therefore no table, a shape record for the first line, records for higher
  // levels, and split data at the end.
  d->single_line = (a >> 17) & 1;
  d->shape_rec = (a >> 18) & 1;
  d->has_lvls = (a >> 19) & 1;
  d->split_info = (a >> 25) & 1;
  mdb_net_hdr_type const& net = area->net;
  // The link id counts units of 1 << blk_mult from blk_ofs and names the end of the record.
  // Reading goes downwards, so it starts one byte below. Id 0x100 with blk_mult 1 and blk_ofs
  // 0x400 gives an end of 0x600 and a geo_end of 0x5FF. The 64-bit sum keeps an overflow visible
  // for the next test.
  uint64_t const end = net.blk_mult < 32 ? (uint64_t{d->lnk.li_link_id} << net.blk_mult) + net.blk_ofs : 0;
  if (end == 0 || end > 0x80000000ull) return MDB_FAIL;
  d->geo_end = static_cast<uint32_t>(end - 1);
  d->node.node_id = d->lnk.li_start_node;
  d->want_ndx = lnk_ndx;
  if (unsigned const s = mdb_rte_get_node_info_frmt2(d->nod, &d->blk, &d->node, d->rnd_bits)) return s;
  return FindAdj(d);
}

// Moves the cursor to the neighbour found at the current node and then looks up that node's own
// adjacency. Arriving at the link's last node is still MDB_OK, with adj_node all ones; only the
// next call returns MDB_NONE, and it leaves the cursor where it is.
unsigned mdb_get_next_lnk_node_frmt2(mdb_rte_adj_draw_wa_type* d) {
  using namespace mdb_link_geometry;
  if (d == nullptr) return MDB_FAIL;
  if (d->cur_adj.adj_node == kNone) return MDB_NONE;
  uint32_t const next = d->cur_adj.adj_node;
  // Bit 1 of adj_bits says that the neighbour lies in the same block, so the block header at hand
  // still serves.
  if ((d->cur_adj.adj_bits & 2) == 0) {
    // A node of another block: its block's header, and the link by its id from now on.
    MDB_rte_blk_lctn_type lctn;
    if (d->nod->node_shift > 31) return MDB_FAIL;
    // A node id is a file offset in units of 1 << node_shift: id 0x12345 with a shift of 5 lies at
    // 0x2468A0. The shift is done in 64 bits so that an offset beyond 32 bits is refused instead
    // of wrapping.
    uint64_t const offset = uint64_t{next} << d->nod->node_shift;
    if (offset > 0xFFFFFFFFu) return MDB_FAIL;
    if (unsigned const s = mdb_find_blk_lctn_type_frmt2(d->nod, static_cast<uint32_t>(offset), &lctn)) return s;
    MDB_rte_node_block_type blk;
    blk.blk_id = lctn.lctn_raw;
    blk.blk_ndx = lctn.lctn_ndx;
    if (unsigned const s = mdb_get_node_block_header_cached_frmt2(d->nod, &blk)) return s;
    d->blk = blk;
    // The index in want_ndx belongs to the block just left, so the first search in this block has
    // to go by the link's id.
    d->by_id = 1;
    d->want_link = d->lnk.li_link_id;
  }
  d->node = MDB_rte_node_info_type{};
  d->node.node_id = next;
  if (unsigned const s = mdb_rte_get_node_info_frmt2(d->nod, &d->blk, &d->node, d->rnd_bits)) return s;
  if (unsigned const s = FindAdj(d)) return s;
  // The adjacency names the link's index for the following search, which can go by index again. At
  // the link's last node there is no such index, and the search settings stay as they are.
  if (d->cur_adj.adj_node != kNone) {
    d->want_ndx = d->cur_adj.adj_link_ndx;
    d->by_id = 0;
  }
  return MDB_OK;
}

namespace mdb_link_geometry {

// The link lookups kept per thread: a direct-mapped table, made on first use.
struct LinkNodeKey_t {
  // The same area object may later hold another tile, so the file handles and the file generation
  // belong to the key and make older answers miss.
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  uint32_t generation = 0;
  uint32_t lnk_id = 0, blk_ndx = 0;
  // An answer found without a count is stored with a count of 0, so it must not serve a lookup
  // that asks for the count.
  bool with_cnt = false;
  bool operator==(LinkNodeKey_t const&) const = default;
};

// One remembered answer. Only successful lookups are stored, so a used slot never stands for a
// failure.
struct LinkNodeSlot_t {
  LinkNodeKey_t key;
  bool used = false;
  uint16_t ndx = 0, cnt = 0;
};

constexpr uint32_t kLinkNodeSlots = 4096;
thread_local bool tLinkNodesOn = true;
thread_local uint64_t tLinkNodeHits = 0;

// Picks the slot from the link, the block, the area and whether a count is wanted. Different keys
// can meet in one slot, so the caller must compare the whole key; a newer answer simply replaces
// the older one.
LinkNodeSlot_t& LinkNodeSlot(LinkNodeKey_t const& key) {
  uint64_t h = (uint64_t{key.lnk_id} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{key.blk_ndx} * 0xC2B2AE3D27D4EB4Full) ^
               (reinterpret_cast<uintptr_t>(key.area) >> 4) ^ (key.with_cnt ? 0x5bd1e995u : 0u);
  h ^= h >> 29;
  return mdb_thread_slot<LinkNodeSlot_t, kLinkNodeSlots>(h);
}

unsigned LinkNodeInfo(MDB_work_area_tag_type* area, uint32_t lnk_id, uint32_t blk_ndx, uint16_t* ndx, uint16_t* cnt);

// The ids and attributes of every link record of a node block, decoded once per block of the
// open tile (the key of the link lookups without the link), so that the lookups of the
// block's other links search them instead of decoding the records again one by one. A block
// whose header or any record fails to read is not kept: its lookups decode as before.
struct BlockLinksKey_t {
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  uint32_t generation = 0;
  uint32_t blk_ndx = 0;
  bool operator==(BlockLinksKey_t const&) const = default;
};

// Entry i belongs to the link with index i. Only the first count entries mean anything, and only
// while used is set.
struct BlockLinksSlot_t {
  BlockLinksKey_t key;
  bool used = false;
  uint16_t count = 0;
  uint32_t ids[256];
  uint32_t attrs[256];
};

constexpr uint32_t kBlockLinksSlots = 128;
thread_local uint64_t tBlockLinksBuilt = 0;

// Returns the slot with the block's records, decoding them on a miss, or null when the block or
// one of its records cannot be read. The pointer is good only until this thread asks for another
// block that falls on the same slot.
BlockLinksSlot_t* BlockLinks(MDB_work_area_tag_type* area, uint32_t blk_ndx) {
  BlockLinksKey_t const key{area, area->net_file, area->nod.file, mdb_file_generation(), blk_ndx};
  // The blocks of one tile take consecutive slots from a place drawn by the tile: a walk over a
  // tile's blocks (the route search's, a test's) never has two of its first 128 blocks put each
  // other out, whatever the work area's address.
  uint64_t const h =
      mdb_slot_mix((reinterpret_cast<uintptr_t>(area) >> 4) ^ uint64_t{key.generation} << 40) + blk_ndx;
  BlockLinksSlot_t& slot = mdb_thread_slot<BlockLinksSlot_t, kBlockLinksSlots>(h);
  if (slot.used && slot.key == key) return &slot;
  // Taken out of use before the arrays are overwritten. If a record fails halfway, the slot then
  // stays unused instead of showing its old key over mixed records; the key and the used flag are
  // therefore set last.
  slot.used = false;
  MDB_rte_node_block_type blk;
  if (mdb_get_blk_from_ndx_frmt2(&area->nod, blk_ndx, &blk) != MDB_OK) return nullptr;
  for (uint32_t i = 0; i < blk.link_cnt; ++i) {
    MDB_rte_link_info_frmt2_type rec{};
    rec.li_link_ndx = static_cast<uint8_t>(i);
    if (mdb_get_link_info_frmt2(&area->nod, &blk, &rec, 0, 0) != MDB_OK) return nullptr;
    slot.ids[i] = rec.li_link_id;
    slot.attrs[i] = rec.li_attr;
  }
  slot.count = blk.link_cnt;
  slot.key = key;
  slot.used = true;
  ++tBlockLinksBuilt;
  return &slot;
}

// The line count of the link whose record (id and attributes) was found: 0, or a read code.
unsigned LinkLineCount(MDB_work_area_tag_type* area, uint32_t link_id, uint32_t attr, uint16_t* cnt);

// LinkNodeInfo's answers from the block's kept records: the same search (the largest id not
// above lnk_id, the first of equal ones, stopping at the first exact one) over the kept ids.
unsigned LinkNodeInfoKept(MDB_work_area_tag_type* area, uint32_t lnk_id, uint32_t blk_ndx, uint16_t* ndx,
                          uint16_t* cnt) {
  BlockLinksSlot_t const* const b = BlockLinks(area, blk_ndx);
  // The decoding search takes over when the block is not kept, so a read failure comes back with
  // that search's own code.
  if (b == nullptr) return LinkNodeInfo(area, lnk_id, blk_ndx, ndx, cnt);
  *ndx = b->count;
  uint32_t best = kNone;
  int best_ndx = -1;
  // Ids need not be sorted, so the scan goes on until an exact match. With ids 40, 90, 60 and
  // lnk_id 70, 40 is taken, 90 is passed over and 60 replaces 40, so the index is 2.
  for (uint32_t i = 0; i < b->count; ++i) {
    uint32_t const id = b->ids[i];
    if (id > lnk_id) continue;
    // best starts at all ones, which no id exceeds, so the first candidate gets in through
    // best_ndx < 0.
    if (best_ndx < 0 || id > best) best = id, best_ndx = static_cast<int>(i);
    if (id == lnk_id) break;
  }
  // Every id lies above lnk_id, or the block has no links. *ndx then still holds the link count,
  // which is one past the last index.
  if (best_ndx < 0) return MDB_FAIL;
  *ndx = static_cast<uint16_t>(best_ndx);
  if (cnt == nullptr) return MDB_OK;
  return LinkLineCount(area, b->ids[best_ndx], b->attrs[best_ndx], cnt);
}

}  // namespace mdb_link_geometry

// Applies to the calling thread only. Switching it off leaves the stored answers in place, and
// they can serve again once it is back on and their keys still match.
bool mdb_set_lnk_node_info_memo(bool on) { return std::exchange(mdb_link_geometry::tLinkNodesOn, on); }
uint64_t mdb_lnk_node_info_memo_hits() { return mdb_link_geometry::tLinkNodeHits; }
uint64_t mdb_lnk_node_blocks_kept() { return mdb_link_geometry::tBlockLinksBuilt; }

// Finds the index of a link in a block and, when cnt is given, the number of its lines. It tries
// the remembered answer first, then the block's kept records, then decoding. The id need not match
// exactly: the nearest one below lnk_id counts as the link.
unsigned mdb_get_lnk_node_info_frmt2(MDB_work_area_tag_type* area, uint32_t lnk_id, uint32_t blk_ndx, uint16_t* ndx,
                                     uint16_t* cnt) {
  using namespace mdb_link_geometry;
  if (area == nullptr || ndx == nullptr) return MDB_FAIL;
  if (!tLinkNodesOn) return LinkNodeInfo(area, lnk_id, blk_ndx, ndx, cnt);
  LinkNodeKey_t const key{area, area->net_file, area->nod.file, mdb_file_generation(), lnk_id, blk_ndx, cnt != nullptr};
  LinkNodeSlot_t& slot = LinkNodeSlot(key);
  if (slot.used && slot.key == key) {
    ++tLinkNodeHits;
    *ndx = slot.ndx;
    if (cnt != nullptr) *cnt = slot.cnt;
    return MDB_OK;
  }
  unsigned const s = LinkNodeInfoKept(area, lnk_id, blk_ndx, ndx, cnt);
  // A failure is not remembered, so the same lookup reads the data again next time.
  if (s == MDB_OK) {
    slot.key = key;
    slot.used = true;
    slot.ndx = *ndx;
    slot.cnt = cnt != nullptr ? *cnt : 0;
  }
  return s;
}

// Searches by decoding one record after another, without the kept block. LinkNodeInfoKept has to
// choose the same link, so a change to the choice here belongs there too.
unsigned mdb_link_geometry::LinkNodeInfo(MDB_work_area_tag_type* area, uint32_t lnk_id, uint32_t blk_ndx, uint16_t* ndx,
                                         uint16_t* cnt) {
  MDB_rte_node_block_type blk;
  if (unsigned const s = mdb_get_blk_from_ndx_frmt2(&area->nod, blk_ndx, &blk)) return s;
  *ndx = blk.link_cnt;
  uint32_t best = kNone;
  int best_ndx = -1;
  bool exact = false;
  MDB_rte_link_info_frmt2_type rec;
  for (uint32_t i = 0; i < blk.link_cnt; ++i) {
    rec = MDB_rte_link_info_frmt2_type{};
    rec.li_link_ndx = static_cast<uint8_t>(i);
    if (unsigned const s = mdb_get_link_info_frmt2(&area->nod, &blk, &rec, 0, 0)) return s;
    if (rec.li_link_id > lnk_id) continue;
    if (best_ndx < 0 || rec.li_link_id > best) best = rec.li_link_id, best_ndx = static_cast<int>(i);
    if (rec.li_link_id == lnk_id) {
      exact = true;
      break;
    }
  }
  if (best_ndx < 0) return MDB_FAIL;
  *ndx = static_cast<uint16_t>(best_ndx);
  if (cnt == nullptr) return MDB_OK;
  // After an inexact search rec holds the last record decoded, not the best one, so the chosen
  // link is read again before its id and attributes are used.
  if (!exact) {
    rec = MDB_rte_link_info_frmt2_type{};
    rec.li_link_ndx = static_cast<uint8_t>(best_ndx);
    if (unsigned const s = mdb_get_link_info_frmt2(&area->nod, &blk, &rec, 0, 0)) return s;
  }
  return LinkLineCount(area, rec.li_link_id, rec.li_attr, cnt);
}

// Gets the line count from the head of the geometry record alone. A link marked as a single line
// by attribute bit 17 has no table, so its answer needs no read.
unsigned mdb_link_geometry::LinkLineCount(MDB_work_area_tag_type* area, uint32_t link_id, uint32_t attr,
                                          uint16_t* cnt) {
  if ((attr >> 17) & 1) {
    *cnt = 1;
    return MDB_OK;
  }
  mdb_net_hdr_type const& net = area->net;
  uint64_t const end = net.blk_mult < 32 ? (uint64_t{link_id} << net.blk_mult) + net.blk_ofs : 0;
  if (end == 0 || end > 0x80000000ull) return MDB_FAIL;
  RevBits_t r(area->net_file, static_cast<uint32_t>(end - 1));
  uint32_t len = 0;
  // The length itself is not needed here; reading it brings the reader to the table.
  if (unsigned const s = r.VarSize(&len)) return s;
  uint8_t flag = 0, n = 0, w = 0;
  if (unsigned const s = ReadAdjCnts(r, nullptr, &flag, &n, &w)) return s;
  *cnt = n;
  return MDB_OK;
}

// Appends the cursor's node and up to steps further nodes, which is the whole geometry of a line
// without a shape record. A line of 3 steps gets 4 points, and the cursor stays on the last of
// them, where the next line begins.
unsigned get_node_geometry(mdb_rte_adj_draw_wa_type* d, uint16_t steps, MDB_uline_type* line, uint16_t opts,
                           uint8_t last, MDB_uline_optional_info_type* info) {
  using namespace mdb_link_geometry;
  if (d == nullptr || line == nullptr) return MDB_FAIL;
  auto* entries = info != nullptr ? static_cast<MDB_uline_node_entry_type*>(info->node_info) : nullptr;
  if (entries != nullptr) info->count = 0;
  // The low 15 bits of opts limit the number of points added by this call; bit 0x8000 asks for
  // node marks.
  uint32_t const want = opts & 0x7FFF;
  bool const first_line_point = line->ual.pnts.empty();
  size_t const start = line->ual.pnts.size();
  for (uint32_t i = 0; i <= steps && line->ual.pnts.size() - start < want; ++i) {
    scposn_type p = d->node.rnd_posn;
    // A mark is the lowest bit of the latitude, so a node at 0x1000 is stored as 0x1001. The
    // line's first point gets none.
    if ((opts & 0x8000) && line->ual.pnts.size() > 0) p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) | 1u);
    Grow(&line->ual.bbox, p, first_line_point && line->ual.pnts.empty());
    // Only 64 / 12 = 5 entries fit. Later nodes still become points but are no longer recorded.
    if (entries != nullptr && info->count < kInfoCap) {
      entries[info->count].pnt = static_cast<uint16_t>(line->ual.pnts.size());
      entries[info->count].node_id = d->node.node_id;
      entries[info->count].blk_id = d->node.blk_id;
      ++info->count;
    }
    line->ual.pnts.push_back(p);
    // Stops before moving the cursor, which must not leave the line's last node.
    if (i == steps) break;
    unsigned const s = mdb_get_next_lnk_node_frmt2(d);
    // The link has no further node. This is the ordinary end for a last line, which is called with
    // 0xFFFF steps.
    if (s == MDB_NONE) break;
    if (s != MDB_OK) return s;
  }
  // Only the link's last line ends at the end of the link, so only there is the closing mark taken
  // off. On other lines the last node is shared with the next line and stays marked.
  if ((opts & 0x8000) && last && !line->ual.pnts.empty()) {
    scposn_type& p = line->ual.pnts.back();
    p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) & ~1u);
  }
  return MDB_OK;
}

namespace mdb_link_geometry {

// The buffer belongs to the area, is made on first need and is used again for every link. What it
// holds lasts only until the next table is read into it.
unsigned ScratchTable(MDB_work_area_tag_type* area) {
  if (area->adj_cnt_buf == nullptr)
    area->adj_cnt_buf = static_cast<uint16_t*>(std::calloc(kAdjCntEntries, sizeof(uint16_t)));
  return area->adj_cnt_buf != nullptr ? MDB_OK : MDB_FAIL;
}

// The geometry record's lowest level as far as the line index: node steps before the line,
// the line's own steps and shape flag, and the table. For a single-line link the table is
// one line with unlimited steps.
struct Lines_t {
  // The defaults describe a link of one line, which has no table.
  uint8_t n = 1, w = 0, flag = 0;
  bool counted = false;  // the record has a length field
  // Counts the bytes from just after the length field to the split data, so the split data can be
  // reached without parsing what lies between.
  uint32_t len = 0;
};

// Reads the record up to its first shape record and leaves r there for the caller to go on. A link
// of one line without level records has no length field, so nothing is read for it.
unsigned ReadHead(MDB_work_area_tag_type* area, mdb_rte_adj_draw_wa_type const& d, RevBits_t& r, Lines_t* t) {
  if (d.single_line && !d.has_lvls) return MDB_OK;
  t->counted = true;
  if (unsigned const s = r.VarSize(&t->len)) return s;
  if (d.single_line) return MDB_OK;
  if (unsigned const s = ScratchTable(area)) return s;
  // A record of no lines has no line to fetch.
  if (unsigned const s = ReadAdjCnts(r, area->adj_cnt_buf, &t->flag, &t->n, &t->w)) return t->n == 0 ? MDB_NONE : s;
  // Table entries are packed bit by bit, while the records after them start on a whole byte.
  r.Align();
  return MDB_OK;
}

bool HasShape(mdb_rte_adj_draw_wa_type const& d, uint16_t const* table, Lines_t const& t, uint32_t k) {
  if (k == 0) return d.shape_rec != 0;
  return ((table[k - 1] >> t.flag) & 1) != 0;
}

// The last line has no entry. Its 0xFFFF lets the walk run until the link has no more nodes.
uint32_t Steps(uint16_t const* table, Lines_t const& t, uint32_t k) {
  if (k + 1 >= t.n) return 0xFFFF;
  return table[k] & ((1u << t.flag) - 1);
}

// The split reference and trailing byte of line record `record` of the link.
unsigned Splits(MDB_work_area_tag_type* area, mdb_rte_adj_draw_wa_type const& d, Lines_t const& t, uint32_t record,
                MDB_uline_type* line) {
  // Starts again at the top of the record, because the split data lies beyond all shape and level
  // records.
  RevBits_t r(area->net_file, d.geo_end);
  // There is one split list for each record: first for the lowest level's lines, then for the
  // level records. In a link of 3 lines the second level record therefore has list 4, counted from
  // 0.
  uint32_t records = t.n;
  if (t.counted) {
    uint32_t len = 0;
    if (unsigned const s = r.VarSize(&len)) return s;
    if (d.has_lvls) {
      // Count the level records: skip the lowest level's table and shape records first.
      RevBits_t lv = r;
      if (!d.single_line) {
        uint8_t flag = 0, n = 0, w = 0;
        if (unsigned const s = ReadAdjCnts(lv, area->adj_cnt_buf, &flag, &n, &w)) return s;
        lv.Align();
      }
      for (uint32_t k = 0; k < t.n; ++k)
        if (HasShape(d, area->adj_cnt_buf, t, k))
          if (unsigned const s = lv.SkipSmall()) return s;
      // The number of level records is not stored. Bit 1 of the spare bits marks the last one,
      // which still counts.
      for (;;) {
        uint16_t f = 0;
        if (unsigned const s = lv.SkipSmall(&f)) return s;
        ++records;
        if (f & 2) break;
      }
    }
    if (unsigned const s = r.Skip(len)) return s;
  } else if (d.shape_rec) {
    // Without a length field, the single line's shape record is all that can stand before the
    // split data.
    if (unsigned const s = r.SkipSmall()) return s;
  }
  uint16_t size = 0, f = 0;
  uint8_t x = 0;
  if (unsigned const s = r.SmallSize(&size, &f, &x)) return s;
  // Bit 0 tells whether split lists follow at all, bit 1 chooses entries of 4 bytes over 3, and
  // bit 2 announces one more byte after the last list.
  if ((f & 1) == 0) return MDB_OK;
  uint32_t const e = (f & 2) ? 4 : 3;
  for (uint32_t i = 0; i < records; ++i) {
    uint32_t c = 0;
    int64_t const at = r.Cur();
    if (unsigned const s = r.Byte(&c)) return s;
    if (i == record) {
      // The reference is the list's distance from blk_ofs in 27 bits, with bit 27 set for the wide
      // entries: distance 0x1234 with 4-byte entries becomes 0x8001234. An empty list, or a
      // distance that does not fit, leaves lnk_aux as it was.
      int64_t const rel = at - int64_t{area->net.blk_ofs};
      if (c != 0 && rel >= 0 && rel <= 0x7FFFFFF)
        line->lnk_aux = static_cast<uint32_t>(rel) | (e == 4 ? 1u << 27 : 0u);
      // When a trailing byte exists, the loop goes on over the remaining lists, because the byte
      // stands after the last of them.
      if ((f & 4) == 0) return MDB_OK;
    }
    if (unsigned const s = r.Skip(c * e)) return s;
  }
  if (f & 4) {
    uint32_t b = 0;
    if (unsigned const s = r.Byte(&b)) return s;
    line->split_byte = static_cast<uint8_t>(b);
  }
  return MDB_OK;
}

// The data bits of one shape record: X spare bits of its length field (high bits first),
// then its bytes, read on from the length field.
class Stream_t {
 public:
  // The bits left count both sources: 6 spare bits and 10 bytes make 86. The reader is a copy, so
  // taking bits from the stream does not move the caller's reader.
  Stream_t(RevBits_t const& r, uint32_t pre, uint32_t pre_bits, uint32_t bytes)
      : mR(r), mPre(pre), mPreBits(pre_bits), mLeft(pre_bits + 8 * bytes) {}
  // A stream taken up again from a saved state.
  static Stream_t Resume(RevBits_t const& r, uint32_t pre, uint32_t pre_bits, uint32_t left) {
    // Built with no bytes and then given its count, because the saved remainder is in bits and
    // need not be a multiple of 8.
    Stream_t st(r, pre, pre_bits, 0);
    st.mLeft = left;
    return st;
  }
  uint32_t left() const { return mLeft; }
  uint32_t pre() const { return mPre; }
  uint32_t pre_bits() const { return mPreBits; }
  RevBits_t const& reader() const { return mR; }
  // Asking for more bits than are left takes nothing and returns MDB_NONE, which the point loops
  // treat as the normal end of a record. A failed file read gives MDB_FAIL instead, and the two
  // must stay apart.
  unsigned Take(uint32_t n, uint32_t* v) {
    if (n > mLeft) return MDB_NONE;
    uint32_t out = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t bit = 0;
      if (mPreBits > 0) {
        bit = (mPre >> --mPreBits) & 1;
      } else if (unsigned const s = mR.Bits(1, &bit)) {
        return s;
      }
      out = out << 1 | bit;
      --mLeft;
    }
    *v = out;
    return MDB_OK;
  }

 private:
  RevBits_t mR;
  uint32_t mPre, mPreBits, mLeft;
};

// Coordinates may run past the end of the 32-bit range, and unsigned arithmetic makes them wrap:
// 0x7FFFFFF0 plus 0x20 becomes 0x80000010, a negative value.
int32_t Add(int32_t a, int64_t d) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(d)); }
// Takes the mark off a latitude before it serves as the base of a sum; otherwise the mark would be
// carried into the points that follow.
int32_t Clear0(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) & ~1u); }

// Decodes the shape records of one line (relative to the routing nodes) or of one level.
class Decoder_t {
 public:
  Decoder_t(MDB_work_area_tag_type* area, mdb_rte_adj_draw_wa_type* d, MDB_uline_type* line, uint16_t opts,
            MDB_uline_optional_info_type* info)
      : mArea(area), mD(d), mLine(line), mOpts(opts), mInfo(info) {}
  // Only a table not marked as cached is the decoder's own to free. Copying is ruled out below
  // because two decoders would then free the same table.
  ~Decoder_t() {
    if (mTable.data != nullptr && !mTable.cached) std::free(mTable.data);
  }
  Decoder_t(Decoder_t const&) = delete;
  Decoder_t& operator=(Decoder_t const&) = delete;

  // The line of t node steps whose shape record stands at r (aligned); next, when the
  // next line has a shape record, is positioned after this one's for the lead-in test.
  unsigned Relative(RevBits_t& r, uint16_t t, bool next_shape, RevBits_t* next, bool last) {
    // Each round of the loop adds either one segment of delta points or one node. Bit 0 of the
    // adjacency's adj_bits says that a segment follows the current node, so the record and the
    // cursor must advance together.
    if (unsigned const s = Table()) return s;
    r.Align();
    uint16_t size = 0, f = 0;
    uint8_t x = 0;
    if (unsigned const s = r.SmallSize(&size, &f, &x)) return s;
    Stream_t st(r, f, x, size);
    // The stream already has its own copy of the reader, so next may be r itself, as the fetch
    // routine passes it.
    if (next != nullptr) {
      *next = r;
      if (unsigned const s = next->Skip(size)) return s;
    }
    uint32_t flags = 0;
    if (st.Take(3, &flags) != MDB_OK || mdb_delta_sign_mode(st, &mLon) != MDB_OK || mdb_delta_sign_mode(st, &mLat) != MDB_OK)
      return MDB_FAIL;
    // Bit 2 gives each point a mark bit, bit 1 says that the line opens with points before its
    // first node, and bit 0 gives each point an end bit in place of a count ahead of the segment.
    bool const marker = flags & 4, endbit = flags & 1;
    bool lead = flags & 2;
    uint32_t const shift = 32u - mD->rnd_bits;
    bool ended = false;
    std::vector<scposn_type>& pts = mLine->ual.pnts;
    // Without a lead-in the line opens on the cursor's node. With one, the node is added only
    // after the points that come before it.
    if (!lead) Node();
    uint32_t steps = 0;
    bool advance = false;
    for (;;) {
      bool const at_end = mD->cur_adj.adj_node == kNone;
      // The link's last node has no adjacency to carry the flag, so any bits left in the record
      // decide whether points follow it.
      bool const followed = !ended && (at_end ? st.left() > 0 : (mD->cur_adj.adj_bits & 1) != 0);
      // advance is set after a segment, so that the flag of the same node cannot start a second
      // segment before the cursor has moved.
      if (lead || (!advance && followed)) {
        // One segment of points.
        size_t const first = pts.size();
        std::vector<scposn_type> stored;
        uint32_t count = 0;
        // With no end bits the number of points comes first. A count of 0, or data too short for
        // one, ends the record, and the rest of the line is made of nodes alone.
        if (!endbit) {
          unsigned const s = mdb_delta_code(st, &mTable, &count);
          if (s == MDB_FAIL) return s;
          if (s != MDB_OK || count == 0) ended = true;
        }
        while (!ended) {
          int64_t dlon = 0, dlat = 0;
          uint32_t mk = 0;
          unsigned s = mdb_delta_value(st, &mTable, mLon, shift, &dlon);
          if (s == MDB_OK) s = mdb_delta_value(st, &mTable, mLat, shift, &dlat);
          if (s == MDB_OK && marker) s = st.Take(1, &mk);
          if (s == MDB_FAIL) return s;
          // A zero delta without a mark is the end sign. With a mark it is a real point, and
          // inside a lead-in a zero delta is kept as data.
          if (s != MDB_OK || (!lead && dlon == 0 && dlat == 0 && mk == 0)) {
            ended = true;
            break;
          }
          bool const mark = (mOpts & 0x8000) && mk;
          // Lead-in points come before a node that has not been added yet, so their deltas are
          // stored until they can be counted back from it.
          if (lead) {
            scposn_type q{static_cast<int32_t>(dlat), static_cast<int32_t>(dlon)};
            if (mark) q.lat = static_cast<int32_t>(static_cast<uint32_t>(q.lat) | 1u);
            stored.push_back(q);
          } else {
            scposn_type const prev = pts.back();
            scposn_type p{Add(Clear0(prev.lat), dlat), Add(prev.lon, dlon)};
            if (mark) p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) | 1u);
            Push(p);
          }
          bool seg_end = false;
          // When the end bit cannot be read, the point already decoded is kept and only the record
          // is closed.
          if (endbit) {
            uint32_t e = 0;
            if (st.Take(1, &e) != MDB_OK) ended = true;
            seg_end = e != 0;
          } else {
            seg_end = --count == 0;
          }
          if (seg_end || ended) break;
        }
        if (lead) {
          // The lead-in ends on the node: rebuild its points backwards from it.
          uint8_t const entry = mInfo != nullptr ? mInfo->count : 0;
          Node();
          // Room for the lead-in's points is made in place before they are computed (the
          // node stays the line's last point), then filled from the node backwards. The
          // node's entry names its point after them.
          scposn_type after = pts.back();
          pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(first), stored.size(), scposn_type{});
          if (mInfo != nullptr && mInfo->node_info != nullptr && mInfo->count > entry)
            static_cast<MDB_uline_node_entry_type*>(mInfo->node_info)[entry].pnt += static_cast<uint16_t>(stored.size());
          // Each stored delta leads from its point to the following one. With the node at latitude
          // 1000 and deltas 10 and 20, the points come out as 970, 980 and then 1000.
          for (size_t i = stored.size(); i-- > 0;) {
            scposn_type p{Add(Clear0(after.lat), -int64_t{Clear0(stored[i].lat)}), Add(after.lon, -int64_t{stored[i].lon})};
            if (stored[i].lat & 1) p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) | 1u);
            pts[first + i] = p;
            after = p;
          }
          // The rebuilt points did not pass through Push, so the box is made again from all points
          // of the line.
          for (size_t i = 0; i < pts.size(); ++i) Grow(&mLine->ual.bbox, pts[i], i == 0);
          // The node that closed the lead-in may itself be followed by a segment, so its flag
          // still has to be looked at before the cursor moves.
          lead = false;
          advance = false;
        } else {
          advance = true;
        }
        continue;
      }
      // Node steps.
      if (steps >= t || at_end) break;
      unsigned const s = mdb_get_next_lnk_node_frmt2(mD);
      if (s == MDB_NONE) break;
      if (s != MDB_OK) return s;
      ++steps;
      // If the next line opens with a lead-in, the stretch up to the shared node belongs to that
      // line, and this one ends without the node.
      if (steps == t && next_shape && next != nullptr && NextLeadIn(*next)) break;
      Node();
      if (steps >= t) break;
      advance = false;
    }
    Finish(last);
    return MDB_OK;
  }

  // A level record at r: its start point from the spare bits and the data, then deltas.
  unsigned Level(RevBits_t& r) {
    // A level record is complete in itself: a start point relative to the region, then deltas,
    // with neither nodes nor marks.
    if (unsigned const s = Table()) return s;
    r.Align();
    uint16_t size = 0, f = 0;
    uint8_t x = 0;
    if (unsigned const s = r.SmallSize(&size, &f, &x)) return s;
    // The lowest two spare bits are the level flags that the skipping loops test, so only the x -
    // 2 bits above them are data.
    Stream_t st(r, static_cast<uint32_t>(f) >> 2, x - 2u, size);
    uint32_t lon16 = 0, lat16 = 0;
    if (st.Take(16, &lon16) != MDB_OK || st.Take(16, &lat16) != MDB_OK) return MDB_FAIL;
    uint8_t const b = mArea->cur_lvl < 9 ? mArea->lvl_bits[mArea->cur_lvl] : 0;
    if (b == 0 || b > 32) return MDB_FAIL;
    uint32_t const shift = 32u - b;
    // The start is a signed 16-bit offset from the region's position in units of the level. With
    // 22 level bits the shift is 10, so 0xFFFF, read as -1, moves the start by -1024.
    int64_t const dlon = int64_t{static_cast<int16_t>(lon16)} << shift, dlat = int64_t{static_cast<int16_t>(lat16)} << shift;
    Push(scposn_type{Add(mArea->rgn_lat, dlat), Add(mArea->rgn_lon, dlon)});
    if (mdb_delta_sign_mode(st, &mLon) != MDB_OK || mdb_delta_sign_mode(st, &mLat) != MDB_OK) return MDB_FAIL;
    for (;;) {
      int64_t ddlon = 0, ddlat = 0;
      unsigned s = mdb_delta_value(st, &mTable, mLon, shift, &ddlon);
      if (s == MDB_OK) s = mdb_delta_value(st, &mTable, mLat, shift, &ddlat);
      if (s == MDB_FAIL) return s;
      // Running out of bits and a zero pair both end the record.
      if (s != MDB_OK || (ddlon == 0 && ddlat == 0)) break;
      scposn_type const prev = mLine->ual.pnts.back();
      Push(scposn_type{Add(prev.lat, ddlat), Add(prev.lon, ddlon)});
    }
    // A single point makes no line, so a record without a usable delta is a failure.
    return mLine->ual.pnts.size() < 2 ? MDB_FAIL : MDB_OK;
  }

 private:
  // Loaded once per decoder. Every failure becomes MDB_FAIL, so that it cannot be mistaken for
  // MDB_NONE, the sign that there is no such line.
  unsigned Table() {
    if (mTable.data != nullptr) return MDB_OK;
    return mdb_get_huffman_tbl(mArea, (mArea->net.v55 >> 2) & 0xF, &mTable) == MDB_OK ? MDB_OK : MDB_FAIL;
  }
  void Push(scposn_type const& p) {
    Grow(&mLine->ual.bbox, p, mLine->ual.pnts.empty());
    mLine->ual.pnts.push_back(p);
  }
  // The cursor's node appended, with its entry and (but for the line's first point) mark.
  void Node() {
    // Marks every node, the line's first point included; Finish takes the mark off the ends once
    // the line is complete.
    scposn_type p = mD->node.rnd_posn;
    if (mOpts & 0x8000) p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) | 1u);
    auto* entries = mInfo != nullptr ? static_cast<MDB_uline_node_entry_type*>(mInfo->node_info) : nullptr;
    // The entry is written before the point is pushed, while the number of points is still the
    // index the node will get.
    if (entries != nullptr && mInfo->count < kInfoCap) {
      entries[mInfo->count].pnt = static_cast<uint16_t>(mLine->ual.pnts.size());
      entries[mInfo->count].node_id = mD->node.node_id;
      entries[mInfo->count].blk_id = mD->node.blk_id;
      ++mInfo->count;
    }
    Push(p);
  }
  // The next record's lead-in flag: bit X - 2 of its spare bits.
  static bool NextLeadIn(RevBits_t next) {
    // The reader is passed by value, so this look ahead does not move the caller's. The data flags
    // start at the top spare bit and the lead-in is the second of them: bit 4 when there are 6
    // spare bits. A field that cannot be read counts as no lead-in.
    next.Align();
    uint16_t size = 0, f = 0;
    uint8_t x = 0;
    if (next.SmallSize(&size, &f, &x) != MDB_OK) return false;
    return ((f >> (x - 2)) & 1) != 0;
  }
  void Finish(bool last) {
    std::vector<scposn_type>& pts = mLine->ual.pnts;
    if (!(mOpts & 0x8000) || pts.empty()) return;
    pts.front().lat = Clear0(pts.front().lat);
    if (last) pts.back().lat = Clear0(pts.back().lat);
  }

  MDB_work_area_tag_type* mArea;
  mdb_rte_adj_draw_wa_type* mD;
  MDB_uline_type* mLine;
  uint16_t mOpts;
  MDB_uline_optional_info_type* mInfo;
  MDB_huffman_tbl_type mTable{};
  int mLon = 0, mLat = 0;
};

}  // namespace mdb_link_geometry

// Reads a table that starts at the highest bit of the byte at top. entries may be null when only
// the header is wanted; otherwise it needs room for one entry fewer than there are lines, at most
// 254.
unsigned mdb_rte_get_adj_cnts(mdb_file_type file, uint32_t top, uint16_t* entries, uint8_t* flag_bit, uint8_t* n,
                              uint8_t* w) {
  using namespace mdb_link_geometry;
  if (flag_bit == nullptr || n == nullptr || w == nullptr) return MDB_FAIL;
  RevBits_t r(file, top);
  return ReadAdjCnts(r, entries, flag_bit, n, w);
}

// Fetches line draw_line of link draw_lnk in block draw_blk, the selection that
// mdb_select_road_line leaves in the area, as it looks at the area's current level. MDB_NONE means
// that the filter rejects the link or that it has no such line at this level.
unsigned mdb_fetch_link_geo_feature_frmt2(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                                          MDB_uline_optional_info_type* info) {
  using namespace mdb_link_geometry;
  if (area == nullptr || line == nullptr) return MDB_FAIL;
  uint32_t const location = line->ual.lctn;
  // Resets the line, which is why its location is read first and handed back.
  MDB_init_line(line, location);
  if (info != nullptr) info->count = 0;
  mdb_rte_adj_draw_wa_type d;
  if (unsigned const s = mdb_init_lnk_draw_frmt2(area, area->draw_blk, area->draw_lnk, &d)) return s;
  LinkFields(d, line);
  line->lnk_ndx = d.lnk.li_link_ndx;
  uint32_t const a = d.lnk.li_attr;
  line->lnk_class = static_cast<uint8_t>((a & 7) | ((a >> 8) & 0xF) << 3);
  if (info != nullptr && info->node_info != nullptr) line->node_entries = 1;
  // A limit of 0 or 1 point, bit 0x8000 aside, asks only for the link's fields. No geometry is
  // read, so the box cannot come from points.
  if ((opts & 0x7FFE) == 0) {
    line->ual.bbox = mdb_lnk_world_bbox();
    return MDB_OK;
  }
  if (unsigned const s = ScratchTable(area)) return s;
  uint32_t const want = area->draw_line;
  RevBits_t r(area->net_file, d.geo_end);
  Lines_t t;
  if (unsigned const s = ReadHead(area, d, r, &t)) return s;
  Decoder_t dec(area, &d, line, opts, info);
  if (d.single_line && !d.has_lvls) {
    // One line, the same at every level.
    if (want != 0) return MDB_NONE;
    unsigned const s = d.shape_rec ? dec.Relative(r, 0xFFFF, false, nullptr, true)
                                   : get_node_geometry(&d, 0xFFFF, line, opts, 1, info);
    if (s != MDB_OK) return s;
    return d.split_info ? Splits(area, d, t, 0, line) : MDB_OK;
  }
  if (want >= t.n) return MDB_NONE;
  uint16_t const* table = area->adj_cnt_buf;
  if (area->cur_lvl <= area->min_lvl) {
    uint32_t before = 0;
    for (uint32_t k = 0; k < want; ++k) {
      before += Steps(table, t, k);
      if (HasShape(d, table, t, k))
        if (unsigned const s = r.SkipSmall()) return s;
    }
    for (uint32_t i = 0; i < before; ++i) {
      unsigned const s = mdb_get_next_lnk_node_frmt2(&d);
      if (s == MDB_NONE) return MDB_NONE;
      if (s != MDB_OK) return s;
    }
    bool const last = want + 1 == t.n;
    bool const next_shape = !last && HasShape(d, table, t, want + 1);
    auto const steps = static_cast<uint16_t>(Steps(table, t, want));
    unsigned const s = HasShape(d, table, t, want) ? dec.Relative(r, steps, next_shape, &r, last)
                                                   : get_node_geometry(&d, steps, line, opts, last ? 1 : 0, info);
    if (s != MDB_OK) return s;
    return d.split_info ? Splits(area, d, t, want, line) : MDB_OK;
  }
  // Above the lowest level: the generalised records of the level.
  for (uint32_t k = 0; k < t.n; ++k)
    if (HasShape(d, table, t, k))
      if (unsigned const s = r.SkipSmall()) return s;
  if (!d.has_lvls) return MDB_NONE;
  // Level records are numbered on from the lines, which is the numbering Splits uses to find the
  // split list.
  uint32_t record = t.n;
  // Each round passes the records of one level. From lowest level 0 to current level 3, the
  // records of levels 1 and 2 are passed.
  for (uint32_t lvl = area->min_lvl + 1u; lvl < area->cur_lvl; ++lvl) {
    for (;;) {
      uint16_t f = 0;
      if (unsigned const s = r.SkipSmall(&f)) return s;
      ++record;
      // Bit 1 ends all level records, so nothing is left for the wanted level. It is tested before
      // bit 0, which ends just one level.
      if (f & 2) return MDB_NONE;
      if (f & 1) break;
    }
  }
  for (uint32_t k = 0; k < want; ++k) {
    uint16_t f = 0;
    if (unsigned const s = r.SkipSmall(&f)) return s;
    ++record;
    // Either flag on a record before the wanted one means that this level has too few lines.
    if (f & 3) return MDB_NONE;
  }
  if (unsigned const s = dec.Level(r)) return s;
  return d.split_info ? Splits(area, d, t, record, line) : MDB_OK;
}

// Tells whether the link has records for the area's current level by reading only length fields
// and flags, without decoding a point. A link without level records gives 0 with MDB_OK.
unsigned mdb_lnk_geo_at_lvl_frmt2(MDB_work_area_tag_type* area, uint32_t blk_ndx, uint8_t lnk_ndx, uint8_t* answer) {
  using namespace mdb_link_geometry;
  if (area == nullptr || answer == nullptr) return MDB_FAIL;
  *answer = 0;
  mdb_rte_adj_draw_wa_type d;
  if (unsigned const s = mdb_init_lnk_draw_frmt2(area, blk_ndx, lnk_ndx, &d)) return s;
  if (!d.has_lvls) return MDB_OK;
  // Level records begin one level above the lowest, so for that level their presence alone is the
  // answer.
  if (area->cur_lvl == area->min_lvl + 1) {
    *answer = 1;
    return MDB_OK;
  }
  RevBits_t r(area->net_file, d.geo_end);
  uint32_t len = 0;
  if (unsigned const s = r.VarSize(&len)) return s;
  // n stays 1 for a link of one line, so the loop over the table entries does not run and the
  // buffer, which may still be null, is not touched.
  uint8_t flag = 0, n = 1, w = 0;
  if (!d.single_line) {
    if (unsigned const s = ScratchTable(area)) return s;
    if (unsigned const s = ReadAdjCnts(r, area->adj_cnt_buf, &flag, &n, &w)) return s;
    r.Align();
  }
  if (d.shape_rec)
    if (unsigned const s = r.SkipSmall()) return s;
  for (uint32_t k = 0; k + 1 < n; ++k)
    if ((area->adj_cnt_buf[k] >> flag) & 1)
      if (unsigned const s = r.SkipSmall()) return s;
  // The level records begin with those of the level above the lowest; a level flag moves on
  // to the next level's.
  uint32_t lvl = area->min_lvl + 1u;
  // Allows 255 records for each level to be passed, so data without flags cannot keep the loop
  // going: with lowest level 1 and current level 4 it stops after 510.
  uint32_t const limit = (area->cur_lvl > area->min_lvl + 1u ? area->cur_lvl - area->min_lvl - 1u : 0u) * 255u;
  for (uint32_t blocks = 0; lvl < area->cur_lvl && blocks < limit; ++blocks) {
    uint16_t f = 0;
    if (unsigned const s = r.SkipSmall(&f)) return s;
    if (f & 2) break;
    if (f & 1) {
      ++lvl;
      *answer = lvl == area->cur_lvl ? 1 : 0;
    }
  }
  return MDB_OK;
}

// Turns a line id into the block, link and line number that the fetch routine reads from the area.
// The upper 16 bits name the subdivision and the lower 12 the road reference: 0x00120005 is
// reference 5 of subdivision 18.
unsigned mdb_select_road_line(MDB_work_area_tag_type* area, uint32_t line_id) {
  if (area == nullptr) return MDB_FAIL;
  auto const subdivision = static_cast<uint16_t>(line_id >> 16);
  if (area->rgn_num != subdivision) {
    if (unsigned const s = mdb_get_rlrec(area, subdivision, 0)) return s;
  }
  if (unsigned const s = mdb_get_rrec(area)) return s;
  if (unsigned const s = mdb_get_road_ref(area, line_id & 0xFFF)) return s;
  // Copied out of the road-reference cursor, which the next reference lookup may move.
  area->draw_blk = area->rref_base;
  area->draw_lnk = area->rref_lo;
  area->draw_line = area->rref_hi;
  return MDB_OK;
}

// Reads the split list that a line's lnk_aux names. The count is one byte, so out needs room for
// up to 255 entries. *cnt is set only after the whole list has been read; a failure leaves it at
// 0.
unsigned MDB_get_2d_line_splits(MDB_work_area_tag_type* area, uint32_t split_ref, MDB_2d_split_type* out,
                                uint8_t* cnt) {
  using namespace mdb_link_geometry;
  if (area == nullptr || out == nullptr || cnt == nullptr) return MDB_FAIL;
  *cnt = 0;
  if (split_ref == kNone) return MDB_OK;
  uint64_t const pos = uint64_t{split_ref & 0x7FFFFFF} + area->net.blk_ofs;
  if (pos > 0x7FFFFFFF) return MDB_FAIL;
  RevBits_t r(area->net_file, static_cast<uint32_t>(pos));
  uint32_t c = 0;
  if (unsigned const s = r.Byte(&c)) return s;
  for (uint32_t i = 0; i < c; ++i) {
    uint32_t lo = 0, hi = 0, ratio = 0, attr = 0;
    unsigned s = r.Byte(&lo);
    // Bit 27 of the reference marks wide entries with a second byte for the point number. In the
    // short form hi stays 0; with 0x10 and 0x01 the point is 272.
    if (s == MDB_OK && (split_ref & (1u << 27))) s = r.Byte(&hi);
    if (s == MDB_OK) s = r.Byte(&ratio);
    if (s == MDB_OK) s = r.Byte(&attr);
    if (s != MDB_OK) {
      *cnt = 0;
      return s;
    }
    out[i].pnt = static_cast<uint16_t>(lo | hi << 8);
    out[i].ratio = static_cast<uint8_t>(ratio);
    out[i].attr = static_cast<uint8_t>(attr);
  }
  *cnt = static_cast<uint8_t>(c);
  return MDB_OK;
}

namespace mdb_link_geometry {

// One step of the node walker; *node stays all ones unless a node id is the result.
class NodeWalk_t {
 public:
  // All progress is kept in the caller's state record, so a new walker can be made for each call.
  NodeWalk_t(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it) : mArea(area), mIt(it) {}
  ~NodeWalk_t() {
    if (mTable.data != nullptr && !mTable.cached) std::free(mTable.data);
  }
  NodeWalk_t(NodeWalk_t const&) = delete;
  NodeWalk_t& operator=(NodeWalk_t const&) = delete;

  // Fills in the block and then the index of the link when they are all ones; the index search
  // needs the block. It then saves two reading positions: rec_bits at the table entries and
  // seg_bits at the first shape record.
  unsigned First() {
    mdb_lnk_node_sws_type& w = *mIt;
    MDB_ulnk_hdr_type& h = w.hdr;
    if (h.nod_blk == kNone)
      if (unsigned const s = mdb_find_link_node_block_ndx(mArea, h.lnk_ofs, &h.nod_blk)) return s;
    if (h.nod_ndx == 0xFFFF) {
      uint16_t ndx = 0;
      if (unsigned const s = mdb_get_lnk_node_info_frmt2(mArea, h.lnk_ofs, h.nod_blk, &ndx, nullptr)) return s;
      h.nod_ndx = ndx;
    }
    if (unsigned const s = mdb_init_lnk_draw_frmt2(mArea, h.nod_blk, static_cast<uint8_t>(h.nod_ndx), &w.draw)) return s;
    RevBits_t r(mArea->net_file, w.draw.geo_end);
    if (!(w.draw.single_line && !w.draw.has_lvls)) {
      uint32_t len = 0;
      if (r.VarSize(&len) != MDB_OK) return MDB_FAIL;
    }
    if (w.draw.single_line) {
      w.line_cnt = 1;
      w.rec_bits = w.seg_bits = r.Pos();
    } else {
      uint8_t flag = 0, n = 0, width = 0;
      if (ReadAdjCnts(r, nullptr, &flag, &n, &width) != MDB_OK) return MDB_FAIL;
      w.line_cnt = n, w.cnt_bits = width, w.cnt_flag_bit = flag;
      w.rec_bits = r.Pos();
      RevBits_t seg = r;
      // A second reader passes over the packed entries to find where the shape records begin,
      // while rec_bits stays at the first entry for Next to take one per line.
      for (uint32_t k = 0; k + 1 < n; ++k) {
        uint32_t v = 0;
        if (seg.Bits(width, &v) != MDB_OK) return MDB_FAIL;
      }
      seg.Align();
      w.seg_bits = seg.Pos();
    }
    // State 3 starts a line, 1 reports a node, 2 decodes a segment of shape points and 4 is the
    // end of the walk.
    w.walk_state = 3;
    w.line_no = 0;
    w.line_has_shape = w.draw.shape_rec;
    w.first_call = 1;
    return MDB_OK;
  }

  // MDB_OK reports one stop, either a node by its id or a shape point with *node all ones.
  // MDB_NONE ends the walk, and further calls repeat it.
  unsigned Next(uint32_t* node) {
    mdb_lnk_node_sws_type& w = *mIt;
    *node = kNone;
    // Some rounds only change the state, such as a line without steps or a segment without marks,
    // hence the loop. Its bound turns data that never gives a result into MDB_FAIL.
    for (int guard = 0; guard < 0x30000; ++guard) {
      switch (w.walk_state) {
        case 4:
          return MDB_NONE;
        case 3: {
          if (w.line_no >= w.line_cnt) {
            w.walk_state = 4;
            return MDB_NONE;
          }
          w.lead_in = 0;
          w.in_seg = 0;
          if (w.line_has_shape) {
            RevBits_t r(mArea->net_file, w.seg_bits);
            r.Align();
            uint16_t size = 0, f = 0;
            uint8_t x = 0;
            if (r.SmallSize(&size, &f, &x) != MDB_OK) return MDB_FAIL;
            Stream_t st(r, f, x, size);
            // The end of the record is worked out now, because the next line's record begins there
            // no matter how far this one gets decoded.
            RevBits_t end = r;
            if (end.Skip(size) != MDB_OK) return MDB_FAIL;
            w.seg_end = end.Pos();
            uint32_t flags = 0;
            int lon = 0, lat = 0;
            if (st.Take(3, &flags) != MDB_OK || mdb_delta_sign_mode(st, &lon) != MDB_OK || mdb_delta_sign_mode(st, &lat) != MDB_OK)
              return MDB_FAIL;
            w.marker = (flags >> 2) & 1, w.lead_in = (flags >> 1) & 1, w.end_bits = flags & 1;
            w.lon_mode = static_cast<int8_t>(lon), w.lat_mode = static_cast<int8_t>(lat);
            w.rec_ended = 0;
            Save(st);
          }
          if (w.line_no + 1 < w.line_cnt) {
            RevBits_t r(mArea->net_file, w.rec_bits);
            uint32_t e = 0;
            if (r.Bits(w.cnt_bits, &e) != MDB_OK) return MDB_FAIL;
            w.rec_bits = r.Pos();
            w.line_nodes = static_cast<uint16_t>(e & ((1u << w.cnt_flag_bit) - 1));
            w.next_has_shape = (e >> w.cnt_flag_bit) & 1;
          } else {
            w.line_nodes = 0xFFFF;
            w.next_has_shape = 0;
          }
          w.step_no = 0;
          w.walk_state = w.lead_in ? 2 : 1;
          if (w.first_call && w.lead_in) {
            w.first_call = 0;
            return MDB_OK;  // the link's first point
          }
          w.first_call = 0;
          break;
        }
        case 1: {
          // A line without steps reports nothing: its node is also where the next line starts, and
          // that line reports it.
          if (w.line_nodes == 0) {
            NextLine();
            break;
          }
          *node = w.draw.node.node_id;
          bool const at_end = w.draw.cur_adj.adj_node == kNone;
          // Worked out before the cursor moves, since the flag belongs to the adjacency of the
          // node being reported.
          bool const shaped = w.line_has_shape && !w.rec_ended && (at_end ? w.seg_left > 0 : (w.draw.cur_adj.adj_bits & 1) != 0);
          unsigned const s = mdb_get_next_lnk_node_frmt2(&w.draw);
          if (s != MDB_OK && s != MDB_NONE) return s;
          bool const none = s == MDB_NONE;
          if (!none) ++w.step_no;
          if (shaped) {
            w.walk_state = 2;
            // Points follow the link's last node. Both values at 0xFFFF tell Segment that no node
            // comes after them.
            if (none) w.line_nodes = w.step_no = 0xFFFF;
          } else if (none) {
            w.walk_state = 4;
          } else if (w.step_no >= w.line_nodes) {
            // The cursor already stands on the line's last node, which the next line reports as
            // its first.
            NextLine();
          }
          return MDB_OK;
        }
        case 2: {
          // Segment returns MDB_OK with or without a stop to report, and *node is all ones either
          // way, so this flag tells the two apart.
          mYielded = false;
          unsigned const s = Segment(node);
          if (s != MDB_OK || mYielded) return s;
          if (w.walk_state == 4) return MDB_NONE;
          break;
        }
        default:
          return MDB_FAIL;
      }
    }
    return MDB_FAIL;
  }

 private:
  // Position, unread spare bits and remaining bits are what Resume needs to go on at the very next
  // bit.
  void Save(Stream_t const& st) {
    mIt->seg_bits = st.reader().Pos();
    mIt->seg_pre = static_cast<uint16_t>(st.pre());
    mIt->seg_pre_bits = static_cast<uint8_t>(st.pre_bits());
    mIt->seg_left = st.left();
  }
  // On to the next line; its shape record follows the current one's.
  void NextLine() {
    mdb_lnk_node_sws_type& w = *mIt;
    // Goes to the computed end rather than to where decoding stopped, as a record may have unread
    // bits. Without a shape record seg_bits already stands at the next one.
    if (w.line_has_shape) {
      w.seg_bits = w.seg_end;
    }
    w.line_has_shape = w.next_has_shape;
    ++w.line_no;
    w.walk_state = 3;
  }
  // Decodes points until a marked one (the call's result, all ones) or the segment's end.
  unsigned Segment(uint32_t* node) {
    mdb_lnk_node_sws_type& w = *mIt;
    if (mTable.data == nullptr && mdb_get_huffman_tbl(mArea, (mArea->net.v55 >> 2) & 0xF, &mTable) != MDB_OK)
      return MDB_FAIL;
    RevBits_t r(mArea->net_file, w.seg_bits);
    Stream_t st = Stream_t::Resume(r, w.seg_pre, w.seg_pre_bits, w.seg_left);
    uint32_t const shift = 32u - w.draw.rnd_bits;
    bool end_of_seg = false, last_marked = false;
    // A segment interrupted at a marked point is taken up again in a later call, so its count may
    // be read only when it starts.
    if (!w.in_seg) {
      w.in_seg = 1;
      if (!w.end_bits) {
        uint32_t count = 0;
        unsigned const s = mdb_delta_code(st, &mTable, &count);
        if (s == MDB_FAIL) return s;
        if (s != MDB_OK || count == 0) w.rec_ended = 1;
        w.seg_count = static_cast<uint16_t>(count);
      }
    }
    while (!w.rec_ended) {
      int64_t dlon = 0, dlat = 0;
      uint32_t mk = 0;
      // The deltas are decoded only to move through the data and to notice its end; the walk works
      // out no positions.
      unsigned s = mdb_delta_value(st, &mTable, w.lon_mode, shift, &dlon);
      if (s == MDB_OK) s = mdb_delta_value(st, &mTable, w.lat_mode, shift, &dlat);
      if (s == MDB_OK && w.marker) s = st.Take(1, &mk);
      if (s == MDB_FAIL) return s;
      if (s != MDB_OK || (!w.lead_in && dlon == 0 && dlat == 0 && mk == 0)) {
        w.rec_ended = 1;
        break;
      }
      if (w.end_bits) {
        uint32_t e = 0;
        if (st.Take(1, &e) != MDB_OK) w.rec_ended = 1;
        end_of_seg = e != 0;
      } else {
        end_of_seg = --w.seg_count == 0;
      }
      if (mk) {
        *node = kNone;
        last_marked = true;
        // A marked point inside a segment is reported at once. One that closes the segment waits
        // until the state below has moved on, or the next call would resume a finished segment.
        if (!end_of_seg && !w.rec_ended) {
          Save(st);
          return Yield(node);
        }
      }
      if (end_of_seg || w.rec_ended) break;
    }
    Save(st);
    // The segment or the record ended.
    w.lead_in = 0;
    w.in_seg = 0;
    if (w.line_nodes == 0xFFFF && w.step_no == 0xFFFF) {
      // Past the link's last node: its last point ends the walk.
      w.walk_state = 4;
      // A segment that closes normally ends on the link's last point, which is reported even
      // without a mark. When the data or a zero delta closed the record instead, an unmarked
      // ending reports nothing and Next answers MDB_NONE.
      bool const by_rule = w.rec_ended && !end_of_seg;
      if (last_marked || !by_rule) return Yield(node);
      return MDB_OK;
    }
    w.walk_state = 1;
    if (w.step_no >= w.line_nodes && w.line_nodes != 0xFFFF) NextLine();
    if (last_marked) return Yield(node);
    return MDB_OK;
  }
  unsigned Yield(uint32_t* node) {
    *node = kNone;
    mYielded = true;
    return MDB_OK;
  }

  MDB_work_area_tag_type* mArea;
  mdb_lnk_node_sws_type* mIt;
  MDB_huffman_tbl_type mTable{};
  bool mYielded = false;
};

}  // namespace mdb_link_geometry

// Sets up the walk and reports its first stop. The caller provides the link in the state's header
// and may leave the block and index there as all ones to have them looked up.
unsigned mdb_rte_get_1st_node_frmt2(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node) {
  using namespace mdb_link_geometry;
  if (area == nullptr || it == nullptr || node == nullptr) return MDB_FAIL;
  *node = kNone;
  NodeWalk_t walk(area, it);
  if (unsigned const s = walk.First()) return s;
  return mdb_rte_get_nxt_node_frmt2(area, it, node);
}

// Needs the state as the first call or the previous one left it, and the same area, since the
// saved positions refer to that area's files.
unsigned mdb_rte_get_nxt_node_frmt2(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node) {
  using namespace mdb_link_geometry;
  if (area == nullptr || it == nullptr || node == nullptr) return MDB_FAIL;
  NodeWalk_t walk(area, it);
  return walk.Next(node);
}
