/*
 * Decodes the bit-packed adjacency list of a second-format node into fixed records, and computes
 * the straight headings and lengths the packing leaves out. Start seats a reader behind the node
 * header, Next reads one entry as stored, and Advance turns that entry into the context the next
 * one leans on, so entries can only be read in order from the first. List completes each entry,
 * joins it with its link record and applies the request's filters, while DrawWalk stops at the
 * first forward entry on one link. Both run over the thread's window or the file, and a window
 * miss starts the whole walk again through the file.
 */
#include "MDB_NodeAdjacency.h"

#include "MDB_FileBuffers.h"
#include "MDB_GraphWindow.h"
#include "MDB_LinkRouting.h"
#include "MDB_Nearest.h"
#include "MDB_RoadLinks.h"
#include "MDB_RouteConfig.h"
#include "MTH_FixedPoint.h"

namespace mdb_node_adjacency {
namespace {

// Subtracts modulo 2^32, so a longitude difference across the wrap of the range comes out as the
// short way round and no signed overflow can occur.
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// The sum is formed in 64 bits because two latitudes can exceed 32. The result is never 0: a zero
// cosine becomes 1.
int32_t MeanCos(scposn_type const& a, scposn_type const& b) {
  auto const mean = static_cast<int32_t>((int64_t{a.lat} + b.lat) / 2);
  int32_t const c = mdb_fxd_cos_s32(mean);
  return c == 0 ? 1 : c;
}

// Entry codes of lists without self-contained entries: kind, link index (0 previous, 1
// none, 2 read), heading read, node read, length read.
struct Code_t {
  uint8_t kind, link, heading, node, length;
};
// Indexed by header bits 4 to 6. Kind 0 is a backward entry, 1 a forward one, 2 a stub without a
// far node. Code 3 is the stub that stores no heading and has to wait for a later one.
constexpr Code_t kCodes[8] = {{0, 0, 1, 1, 0}, {2, 1, 1, 0, 0}, {0, 0, 0, 1, 0}, {2, 1, 0, 0, 0},
                              {1, 0, 0, 1, 0}, {1, 0, 0, 1, 1}, {1, 2, 0, 1, 0}, {1, 2, 1, 1, 1}};

// A length: 4-bit prefix, then 7, 10, 13, 16 or 20 value bits in all.
template <typename Bits_t>
unsigned Length(Bits_t* fb, uint32_t* value) {
  // The low one bits of the prefix count the extra groups of four, and the prefix bits above the
  // ending zero are the value's lowest bits. Prefix 0110 has no low ones, so 011 is kept and four
  // more bits follow; if these hold 5, the value is 3 + (5 << 3) = 43. With three or four ones the
  // prefix has no value bits left.
  uint32_t p = 0, more = 0;
  if (unsigned const s = fb->Fetch(&p, 4)) return s;
  uint32_t j = 0;
  while (j < 4 && ((p >> j) & 1)) ++j;
  if (unsigned const s = fb->Fetch(&more, 4 * j + 4)) return s;
  uint32_t const low = j >= 3 ? 0 : 3 - j;
  *value = low == 0 ? more : ((p >> (j + 1)) | (more << low));
  return MDB_OK;
}

// Gives stubs without a heading a place between their neighbours. It must run before the entry
// that supplies h is stored, since it goes over all records counted so far.
void Complete(MDB_adj_node_info_type* out, uint8_t count, uint8_t h) {
  // Waiting records, in storing order: each gets the value between its own heading (or
  // the value its waiting predecessor got) and h.
  bool chained = false;
  uint8_t m = 0;
  for (uint8_t i = 0; i < count; ++i) {
    MDB_adj_node_info_type& r = out[i];
    if (((r.adj_bits >> 2) & 3) != 1) {
      chained = false;
      continue;
    }
    uint32_t const w = chained ? m : r.heading;
    // The midpoint going upwards from w to h on a circle of 256. For w = 240 and h = 16 the sum
    // halves to 128, and the added 128 wraps it to 0. Two stubs in a row between 0 and 64 get 32
    // and then 48.
    m = static_cast<uint8_t>(((w + h) >> 1) + (h < w ? 128u : 0u));
    r.heading = m;
    r.end_heading = m;
    // Clearing the waiting state keeps later calls from moving a heading that is already settled.
    r.adj_bits = static_cast<uint8_t>(r.adj_bits & ~0x0Cu);
    chained = true;
  }
}

// The road class of a link type, and the same for the types a type record can hold (six
// bits) as a table, so that the list decoder takes it with one load.
constexpr uint8_t TypeClass(uint16_t type) {
  // Several types share a class, and types not listed give class 0.
  switch (type) {
    case 1:
    case 11: return 1;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: return static_cast<uint8_t>(type);
    case 8:
    case 9: return 8;
    case 10: return 9;
    case 12: return 12;
    case 22: return 14;
    case 26:
    case 27: return 13;
    case 45:
    case 46: return 10;
    case 47: return 11;
    default: return 0;
  }
}

struct TypeClassTable_t {
  uint8_t cls[64];
};
// Built at compile time from the switch, so the two cannot disagree. Types from 64 up do not fit
// the table and take the switch instead.
constexpr TypeClassTable_t kTypeClasses = [] {
  TypeClassTable_t t{};
  for (uint16_t i = 0; i < 64; ++i) t.cls[i] = TypeClass(i);
  return t;
}();

inline uint8_t TypeClassFast(uint16_t type) { return type < 64 ? kTypeClasses.cls[type] : TypeClass(type); }

// The decoding state of one list, over the file's bit reader or the thread's window.
template <typename Bits_t>
struct Walk_t {
  // The defaults are the state before the first entry. Next changes the widths, the running length
  // and the link group, Advance sets the prev_ fields, and the callers set the two first_ flags.
  Bits_t fb;
  // Node flag bit 5: entries are self-contained, so no far node has to be read to complete them.
  bool n5 = false;
  // Node flag bit 6: node references may point outside the block. It is kept as a number because
  // it enters the bit counts.
  uint32_t n6 = 0;
  // Left shift that turns stored lengths into distance units.
  uint32_t d = 8;
  uint32_t extra = 0;
  uint64_t end_bit = 0;
  // Both widths start at eight bits and can drop to four, for the rest of the list.
  uint32_t hdr_width = 8, heading_width = 8;
  uint8_t prev_kind = 2, prev_level = 6;
  uint32_t prev_link = 0;
  uint8_t prev_heading = 255;
  // Length summed since the last stored heading; used by self-contained entries only.
  uint32_t acc = 0;
  // Set once a forward or backward entry with a node has been seen for the current link; a newly
  // read link index clears both.
  bool first_fwd = false, first_bwd = false;
  uint32_t entry = 0;
};

// One entry as stored, before completion.
struct Raw_t {
  // The header byte after the first entry's adjustment, with a four-bit header moved to the upper
  // half.
  uint32_t b = 0;
  uint8_t level = 0, kind = 0;
  bool last = false, has_heading = false, has_node = false, has_length = false;
  bool waiting = false, first_forward = false, external = false, shape = false;
  uint32_t link_ndx = 0;
  uint8_t heading = 0;
  // The scaled length: the whole distance in self-contained lists, otherwise only the excess over
  // the straight line.
  uint32_t stored = 0;
  uint32_t far = 0xFFFFFFFF;
  uint8_t adj_bits = 0, end_heading = 0, straightness = 0xFF;
};

// Places the list's reader: over the file, or over the thread's window when it holds the
// list's first byte (kMdbGraphWindowMiss when it does not).
inline unsigned Seat(mdb_graph_file_bits* fb, MDB_nod_wa_type* nod, MDB_rte_node_block_type const*, uint64_t at) {
  // Every failure becomes MDB_FAIL, so the file reader can never report a window miss and send the
  // caller round again.
  return mdb_fbitbuf_init(nod->file2, static_cast<uint32_t>(at), 0, &fb->fb) != MDB_OK ? MDB_FAIL : MDB_OK;
}
inline unsigned Seat(mdb_graph_mem_bits* fb, MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint64_t at) {
  // The list is read from file2, the window from file: both hold the graph's one sub-file.
  if (nod->file2 == nullptr) return kMdbGraphWindowMiss;
  return mdb_graph_mem_bits_at(mdb_graph_window_for(nod, blk, at), at, 0, fb) ? MDB_OK : kMdbGraphWindowMiss;
}

template <typename Bits_t>
unsigned Start(Walk_t<Bits_t>* w, MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node,
               MDB_rte_node_block_type const* blk) {
  // Node ids count units of 1 << node_shift bytes within the node data. Id 5 with shift 2 and a
  // header of 6 bytes puts the list at byte 26.
  uint64_t const start = (uint64_t{node->node_id} << nod->node_shift) + node->hdr_len;
  if (!mdb_nod_is_frmt2(nod) || start >= nod->f2_node_len) return MDB_FAIL;
  // Kept as an absolute bit position in the file, the same measure as the reader's Pos.
  w->end_bit = (uint64_t{nod->f2_node_ofst} + nod->f2_node_len) * 8;
  if (unsigned const s = Seat(&w->fb, nod, blk, static_cast<uint32_t>(nod->f2_node_ofst + start))) return s;
  w->n5 = (node->node_flags >> 5) & 1;
  w->n6 = (node->node_flags >> 6) & 1;
  uint32_t const x = (nod->nod_flags >> 5) & 7;
  // The shift is 8 moved up or down by x, so it lies between 1 and 15. With x = 3 it is 5 when
  // flag bit 13 is set and 11 otherwise.
  w->d = ((nod->nod_flags >> 13) & 1) ? 8 - x : x + 8;
  w->extra = (nod->nod_flags >> 3) & 3;
  // One past the last link index stands for no link until an entry has named one.
  w->prev_link = blk->link_cnt;
  return MDB_OK;
}

// Reads the next entry's fields (header, link index, heading, length, node reference, shape
// bytes, extra field). The caller completes it and then calls Advance.
template <typename Bits_t>
unsigned Next(Walk_t<Bits_t>* w, MDB_nod_wa_type* nod, MDB_rte_node_info_type const* node,
              MDB_rte_node_block_type const* blk, Raw_t* e) {
  // Reset field by field: a whole-record assignment is built on the stack and copied with
  // loads that straddle its stores, which stalls on every entry.
  e->b = 0;
  e->level = e->kind = 0;
  e->last = e->has_heading = e->has_node = e->has_length = false;
  e->waiting = e->first_forward = e->external = e->shape = false;
  e->link_ndx = 0;
  e->heading = 0;
  e->stored = 0;
  e->far = 0xFFFFFFFF;
  e->adj_bits = e->end_heading = 0;
  e->straightness = 0xFF;
  // Every entry takes at least four bits; a list running past the node data, or longer
  // than the ordinal can count, is broken.
  if (w->entry > 255 || w->fb.Pos() >= w->end_bit) return MDB_FAIL;
  Bits_t* fb = &w->fb;
  uint32_t v = 0;
  if (unsigned const s = fb->Fetch(&v, w->hdr_width)) return s;
  // A four-bit header holds only the upper half, so it is shifted up and the tests below serve
  // both widths. A header of 1100 becomes 0xC0: last entry, code 4.
  uint32_t b = (v << (8 - w->hdr_width)) & 0xFF;
  e->level = w->prev_level;
  if (w->hdr_width == 8) {
    // Only full headers carry a level; short ones keep the previous entry's. Bit 3 of a full
    // header makes all later headers short, except in self-contained lists, where it announces
    // shape bytes.
    e->level = static_cast<uint8_t>(b & 7);
    if (!w->n5 && (b & 8)) w->hdr_width = 4;
  }
  e->last = b & 0x80;
  // In the first entry bit 5 tells the heading width instead of its usual meaning, which has to be
  // put back. There is no previous link yet, so a self-contained entry is made to read its index.
  // In the other form bit 6 is copied down, which turns code 5 into 7 and leaves a forward entry
  // only the codes that read an index.
  if (w->entry == 0) {
    if (b & 0x20) w->heading_width = 4;
    b = w->n5 ? (b | 0x20) : ((b & ~0x20u) | ((b >> 1) & 0x20));
  }
  e->b = b;
  uint32_t link_mode;  // 0 previous, 1 none, 2 read
  if (!w->n5) {
    Code_t const& c = kCodes[(b >> 4) & 7];
    e->kind = c.kind;
    link_mode = c.link;
    e->has_heading = c.heading;
    e->has_node = c.node;
    e->has_length = c.length;
  } else if (b & 0x10) {
    // A stub in a self-contained list stores its heading, so it never waits.
    e->kind = 2;
    link_mode = 1;
    e->has_heading = true;
  } else {
    e->kind = static_cast<uint8_t>((b >> 6) & 1);
    e->has_node = e->has_length = true;
    link_mode = (b & 0x20) ? 2 : 0;
    // The heading is left out only when the entry goes on in the same direction on the same link
    // as the one before.
    e->has_heading = e->kind != w->prev_kind || link_mode == 2;
  }
  e->link_ndx = link_mode == 0 ? w->prev_link : blk->link_cnt;
  if (link_mode == 2) {
    if (unsigned const s = fb->Fetch(&e->link_ndx, 8)) return s;
    // A new link index opens a new group, whose next entry in each direction is again the primary
    // one.
    w->first_fwd = w->first_bwd = false;
  }
  e->heading = w->prev_heading;
  if (e->has_heading) {
    if (unsigned const s = fb->Fetch(&v, w->heading_width)) return s;
    // A four-bit heading is the upper half of the byte: 1010 becomes 160.
    e->heading = static_cast<uint8_t>(v << (8 - w->heading_width));
    w->acc = 0;
  } else if (e->kind == 2) {
    // Until a later entry settles it, the stub carries the previous heading as the lower end of
    // its range.
    e->waiting = true;
  }
  e->first_forward = e->kind == 1 && !w->first_fwd;
  if (e->has_length) {
    // Only self-contained lists store this bit, and only for the first forward entry of a link;
    // elsewhere it counts as set.
    uint32_t marker = 1;
    if (e->first_forward && w->n5) {
      if (unsigned const s = fb->Fetch(&marker, 1)) return s;
    }
    if (e->first_forward) e->adj_bits = static_cast<uint8_t>(e->adj_bits | marker);
    if (unsigned const s = Length(fb, &e->stored)) return s;
    e->stored = w->d >= 32 ? 0 : e->stored << w->d;
    // Self-contained lengths are steps from the previous entry of the group: 300 and then 200 are
    // reported as 300 and 500.
    if (w->n5) {
      w->acc += e->stored;
      e->stored = w->acc;
    }
  }
  if (e->has_node) {
    uint32_t r = 0;
    if (unsigned const s = fb->Fetch(&r, 9)) return s;
    // Without flag bit 6 all nine bits belong to an inner reference. The shift makes the external
    // bit 0 and brings both layouts to the same bit positions.
    if (!w->n6) r <<= 1;
    if (r & 1) {
      e->external = true;
      if (unsigned const s = mdb_get_extern_node_id_frmt2(nod, blk, r >> 1, &e->far)) return s;
    } else {
      e->adj_bits = static_cast<uint8_t>(e->adj_bits | 2);
      // An inner reference is a signed difference of node ids, k + 7 bits wide, thus 7 to 14 bits.
      // Its low part is already in r above bit 4 and the rest is fetched here.
      uint32_t const k = (r >> 1) & 7;
      uint32_t xb = 0;
      if (unsigned const s = fb->Fetch(&xb, k + 1 + w->n6)) return s;
      uint32_t const width = k + 7;
      uint32_t const raw = ((xb << (6 - w->n6)) | (r >> 4)) & ((1u << width) - 1);
      // Moving the top bit of the difference to bit 31 and back extends the sign. With k = 0,
      // seven one bits give -1, the node just before this one.
      int32_t const delta = static_cast<int32_t>(raw << (32 - width)) >> (32 - width);
      e->far = static_cast<uint32_t>(static_cast<int64_t>(node->node_id) + delta);
    }
  }
  if (w->n5 && (b & 8)) {
    uint32_t g = 0;
    if (unsigned const s = fb->Fetch(&g, 8)) return s;
    // Small values are a coarse straightness followed by a full heading byte. Larger ones pack
    // both: 101 gives end heading 808 mod 256 = 40 and straightness 0x30 | 0x80 = 176.
    if (g < 32) {
      e->straightness = static_cast<uint8_t>(g * 8);
      if (unsigned const s = fb->Fetch(&v, 8)) return s;
      e->end_heading = static_cast<uint8_t>(v);
    } else {
      e->end_heading = static_cast<uint8_t>(g * 8);
      e->straightness = static_cast<uint8_t>(((g >> 1) & 0x70) | 0x80);
    }
    e->shape = true;
  }
  // The extra field is not used here, but its bits must be consumed or the next header would be
  // read from the wrong place. Form 3 starts with a count byte: a low half of 2 means three more
  // bytes.
  if (w->extra == 1 || w->extra == 2) {
    if (unsigned const s = fb->Fetch(&v, w->extra * 8)) return s;
  } else if (w->extra == 3) {
    if (unsigned const s = fb->Fetch(&v, 8)) return s;
    for (uint32_t i = 0; i <= (v & 15); ++i) {
      uint32_t skipped = 0;
      if (unsigned const s = fb->Fetch(&skipped, 8)) return s;
    }
  }
  return MDB_OK;
}

// After an entry: its (completed) kind, link index and heading become the previous ones.
template <typename Bits_t>
void Advance(Walk_t<Bits_t>* w, Raw_t const& e, uint32_t link_ndx, uint8_t heading) {
  // The link index and heading are passed apart from the entry because List may have worked out
  // values the packed entry lacks.
  w->prev_kind = e.kind;
  w->prev_level = e.level;
  w->prev_link = link_ndx;
  if (e.has_heading || e.has_node) w->prev_heading = heading;
  ++w->entry;
}

// The drawing walkers: the first forward entry on the wanted link, as decoded, through the
// walk's reader.
template <typename Bits_t>
unsigned DrawWalk(MDB_rte_adj_wa_type* req, bool stop_at_backward) {
  MDB_nod_wa_type* nod = req->aw_nod;
  Walk_t<Bits_t> w;
  if (unsigned const s = Start(&w, nod, req->aw_node, req->aw_blk)) return s;
  // The link records read below come from the window the walk reads, or through the file.
  mdb_graph_window_pin const pin;
  for (;;) {
    Raw_t e;
    if (unsigned const s = Next(&w, nod, req->aw_node, req->aw_blk, &e)) return s;
    // Codes 0 to 2 are the backward entries and a stub with its own heading. Meeting one ends this
    // walk with success and a count of 0.
    if (stop_at_backward && ((e.b >> 4) & 7) <= 2) return MDB_OK;
    if (e.kind == 1) {
      bool match;
      if (req->aw_want_ndx != nullptr) {
        match = e.link_ndx == *req->aw_want_ndx;
      } else {
        MDB_rte_link_info_frmt2_type link;
        // Pinned rather than cut, so that an index of 256 does not turn into link 0.
        link.li_link_ndx = static_cast<uint8_t>(e.link_ndx > 0xFF ? 0xFF : e.link_ndx);
        if (unsigned const s = mdb_get_link_info_frmt2(nod, req->aw_blk, &link, 0, 0)) return s;
        match = link.li_link_id == *req->aw_want_link;
      }
      if (match) {
        // The record is filled from the stored fields alone. In lists that are not self-contained,
        // dist is therefore just the excess length, and no link attributes are set.
        MDB_adj_node_info_type& r = req->aw_out[0];
        r = MDB_adj_node_info_type{};
        r.adj_node = e.far;
        r.adj_link_ndx = static_cast<uint8_t>(e.link_ndx);
        r.heading = e.heading;
        r.end_heading = e.heading;
        r.dist = e.stored;
        r.adj_bits = e.adj_bits;
        r.adj_flags = kMdbAdjForward | uint32_t{e.level} << 11;
        *req->aw_cnt_out = 1;
        return MDB_OK;
      }
    }
    if (e.has_node) (e.kind == 1 ? w.first_fwd : w.first_bwd) = true;
    Advance(&w, e, e.link_ndx, e.heading);
    // A list without a match is no error; the count simply stays 0.
    if (e.last) return MDB_OK;
  }
}

// From the thread's window when it holds the list (nothing is written before the match
// ends the walk), else through the file.
unsigned DrawAdj(MDB_rte_adj_wa_type* req, bool stop_at_backward) {
  *req->aw_cnt_out = 0;
  // Without a wanted link, by index or by id, there is nothing to compare with.
  if (req->aw_want_ndx == nullptr && req->aw_want_link == nullptr) return MDB_FAIL;
  unsigned const s = DrawWalk<mdb_graph_mem_bits>(req, stop_at_backward);
  if (s != kMdbGraphWindowMiss) return s;
  *req->aw_cnt_out = 0;
  return DrawWalk<mdb_graph_file_bits>(req, stop_at_backward);
}

[[gnu::always_inline]] inline uint32_t Bit(uint32_t word, uint32_t b) { return (word >> b) & 1; }

}  // namespace
}  // namespace mdb_node_adjacency

uint8_t mdb_rte_link_type_class(uint16_t type) { return mdb_node_adjacency::TypeClass(type); }

uint8_t mdb_rte_straight_heading(scposn_type const& a, scposn_type const& b) {
  using namespace mdb_node_adjacency;
  int32_t const c = MeanCos(a, b);
  int32_t const dx = mdb_fxd_mul_s32(Sub(b.lon, a.lon), c);
  // The smallest 32-bit value has no positive counterpart, so its negation is pinned to the
  // largest one.
  int32_t const angle = mdb_fxd_atan2_s32(dx == INT32_MIN ? INT32_MAX : -dx, Sub(b.lat, a.lat));
  // The turned angle is cut to nine bits and then rounded to eight, 256 steps to the circle: 33
  // half steps become 17. A result of 256 wraps to 0 in the cast.
  uint32_t const h = (((static_cast<uint32_t>(angle) + 0xC0000000u) >> 23) + 1) >> 1;
  return static_cast<uint8_t>(h);
}

uint32_t mdb_rte_straight_length(scposn_type const& a, scposn_type const& b) {
  using namespace mdb_node_adjacency;
  return mdb_seglen(Sub(b.lon, a.lon), Sub(b.lat, a.lat), MeanCos(a, b));
}

uint32_t mdb_rte_dist_to_m(uint32_t dist) {
  // Scales so that 2^32 units are 40076594 metres, rounding to the nearest: 1000 units are 9.33
  // and give 9. The product of a 32-bit distance fits in 64 bits.
  return static_cast<uint32_t>((uint64_t{dist} * 40076594u + (uint64_t{1} << 31)) >> 32);
}

namespace mdb_node_adjacency {
namespace {

// The list decoded through the walk's reader (placed by Start).
template <typename Bits_t>
unsigned List(Walk_t<Bits_t>& walk, MDB_rte_nod_wa_type* wa, MDB_rte_adj_wa_type* req,
              MDB_rte_adj_link_cache_type* cache, MDB_rte_cfg_type const* cfg) {
  MDB_nod_wa_type* nod = req->aw_nod;
  MDB_rte_node_info_type const* node = req->aw_node;
  MDB_rte_node_block_type const* blk = req->aw_blk;
  uint8_t count = 0;
  *req->aw_cnt_out = 0;
  Bits_t& fb = walk.fb;
  // The configuration's choices, asked once for the list.
  bool const veh_mods = cfg != nullptr && cfg->vehicle_subkind != 255 && blk->veh_mod_cnt != 0;
  bool const rush_hour = cfg != nullptr && cfg->rush_hour_mode != 0 && ((nod->nod_flags >> 14) & 1);
  bool const n5 = walk.n5;
  uint32_t const d = walk.d;
  // The first heading in the list, needed at the end to place stubs that no later entry settles;
  // -1 while there is none.
  int first_heading = -1;
  uint32_t primary = 0xFFFFFFFF;
  uint8_t primary_ordinal = 0;
  // Link index and heading of each link's first forward entry, for backward entries that store no
  // heading of their own.
  uint8_t link_heads[30][2];
  uint32_t link_head_cnt = 0;
  MDB_rte_link_info_frmt2_type link;
  MDB_rte_link_type_type link_type;
  // The link record is kept across entries, so consecutive entries on one link read it once.
  bool link_valid = false;
  unsigned status = MDB_OK;
  for (;;) {
    Raw_t e;
    if ((status = Next(&walk, nod, node, blk, &e))) break;
    uint8_t const kind = e.kind, level = e.level;
    bool const last = e.last, has_heading = e.has_heading, has_node = e.has_node, has_length = e.has_length;
    bool const waiting = e.waiting, first_forward = e.first_forward, external = e.external;
    bool shape = e.shape;
    uint32_t link_ndx = e.link_ndx;
    uint8_t heading = e.heading;
    uint32_t const stored = e.stored, far = e.far;
    uint8_t const prev_kind = walk.prev_kind;
    uint32_t const prev_link = walk.prev_link;
    bool& first_fwd = walk.first_fwd;
    bool& first_bwd = walk.first_bwd;
    MDB_adj_node_info_type rec;
    rec.adj_ordinal = static_cast<uint8_t>(walk.entry);
    rec.adj_bits = e.adj_bits;
    rec.end_heading = e.end_heading;
    rec.straightness = e.straightness;
    uint32_t dist = stored;
    // Completing what the packed form leaves out.
    // A backward entry that the kind filter drops is not completed: its completion reads
    // the far node's list, and so a nested read (which asks for forward entries only)
    // never nests further, whatever the data hold.
    bool const dropped_kind = req->aw_want_kind != nullptr && *req->aw_want_kind != kind;
    // Such a backward entry stores little more than its far node. Link, length and shape are taken
    // from the forward entry that leads from the far node back to this one.
    if (!n5 && kind == 0 && has_node && !dropped_kind) {
      MDB_rte_node_info_type other;
      other.node_id = far;
      if ((status = mdb_rte_get_node_info_frmt2(nod, blk, &other, 0))) break;
      MDB_adj_node_info_type back;
      uint8_t got = 0;
      uint8_t const want_kind = 1;
      uint32_t const want_node = node->node_id;
      MDB_rte_adj_wa_type nested;
      nested.aw_nod = nod;
      nested.aw_node = &other;
      nested.aw_blk = blk;
      nested.aw_cnt_out = &got;
      nested.aw_out = &back;
      nested.aw_max_cnt = 1;
      nested.aw_want_kind = &want_kind;
      nested.aw_want_node = &want_node;
      unsigned const ns = MDB_rte_get_node_adj_list_frmt2(wa, &nested, cache);
      // The nested read works on the same file, so this reader has to be put back in its place
      // before the next fetch.
      if (fb.Reseat() != MDB_OK) {
        status = MDB_FAIL;
        break;
      }
      // A full output is fine here, as one record is all that was asked for. Finding no way back
      // means the two lists contradict each other.
      if ((ns != MDB_OK && ns != MDB_NO_ROOM) || got == 0) {
        status = ns == MDB_OK || ns == MDB_NO_ROOM ? MDB_FAIL : ns;
        break;
      }
      link_ndx = back.adj_link_ndx;
      dist = back.dist;
      // Seen from the other end the direction is turned by half a circle: 30 becomes 158.
      rec.end_heading = static_cast<uint8_t>(back.end_heading ^ 0x80);
      rec.straightness = back.straightness;
      shape = (back.adj_flags & kMdbAdjShape) != 0;
      // An entry that goes on along the same link keeps the heading it already has. Otherwise the
      // heading is the reverse of the link's forward one, which must have come earlier in the
      // list.
      bool const continuation = kind == prev_kind && link_ndx == prev_link;
      if (!continuation && !has_heading) {
        uint32_t i = 0;
        while (i < link_head_cnt && link_heads[i][0] != link_ndx) ++i;
        if (i == link_head_cnt) {
          status = MDB_FAIL;
          break;
        }
        heading = static_cast<uint8_t>(link_heads[i][1] ^ 0x80);
      }
    } else if (!n5 && kind == 1) {
      MDB_rte_node_info_type target;
      target.node_id = far;
      // A copy, because a far node outside the block needs another header while blk must stay
      // valid for the rest of the list.
      MDB_rte_node_block_type target_blk = *blk;
      if (external) {
        target_blk.blk_id = MDB_rte_get_node_blk_id(wa, far, 0);
        if ((status = MDB_rte_get_node_block_header(wa, &target_blk, cache))) break;
      }
      if ((status = mdb_rte_get_node_info_frmt2(nod, &target_blk, &target, 0))) break;
      uint8_t const line_heading = mdb_rte_straight_heading(node->posn, target.posn);
      if (!has_length && !has_heading) heading = line_heading;
      if (first_forward) {
        // The table of link headings is full; the list ends here with the records stored so far.
        if (link_head_cnt == 30) {
          status = MDB_NO_ROOM;
          break;
        }
        link_heads[link_head_cnt][0] = static_cast<uint8_t>(link_ndx);
        link_heads[link_head_cnt][1] = heading;
        ++link_head_cnt;
      }
      uint64_t const unit = uint64_t{1} << d;
      // The straight length is rounded to the list's length unit before the stored excess is
      // added. With d = 8, a straight 1000 becomes 1024, and an excess of 512 makes 1536.
      uint64_t const s_len = ((uint64_t{mdb_rte_straight_length(node->posn, target.posn)} + unit / 2) >> d) << d;
      uint64_t const total = uint64_t{stored} + s_len;
      dist = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
      if (has_length && dist != 0 && (line_heading != heading || stored != 0)) {
        rec.end_heading = line_heading;
        // The share of the straight line in the whole length, in 256ths: 1024 of 1536 gives 170.
        // With no excess it is 0xFF.
        rec.straightness = stored != 0 ? static_cast<uint8_t>(s_len * 256 / dist) : 0xFF;
        shape = true;
      }
    }
    // Without shape data the link counts as straight. Backward entries completed from the far node
    // are left out, as they already took over its values.
    if (!shape && (kind != 0 || n5)) {
      rec.end_heading = heading;
      rec.straightness = 0xFF;
    }
    if (shape) rec.adj_flags |= kMdbAdjShape;
    rec.heading = heading;
    if (waiting) rec.adj_bits = static_cast<uint8_t>(rec.adj_bits | 4);
    if (first_heading < 0 && (has_heading || has_node)) first_heading = heading;
    // Primary and secondary entries of the link group.
    bool secondary = false;
    if (has_node) {
      // The first node entry of a direction within a link group is primary; those after it are
      // continuations and keep reporting that first node.
      bool& seen = kind == 1 ? first_fwd : first_bwd;
      if (seen)
        secondary = true;
      else
        primary = far;
      seen = true;
    }
    rec.adj_node = far;
    rec.adj_link_ndx = static_cast<uint8_t>(link_ndx);
    rec.dist = dist;
    rec.primary_node = primary;
    rec.adj_primary_ordinal = primary_ordinal;
    if (!secondary) ++primary_ordinal;
    uint32_t const flags_level = uint32_t{level} << 11;
    // Joining with the link record.
    uint16_t type = 64;
    if (has_node) {
      // Stubs have no link to join with and keep type 64, which matches no real type test below.
      if (!link_valid || link.li_link_ndx != link_ndx) {
        // Reset field by field (see mdb_get_link_info_frmt2): no record built and copied.
        link.li_map_id = 0;
        link.li_blk_id = blk->blk_id;
        link.li_link_id = 0xFFFFFFFF;
        link.li_attr = link.li_attr2 = link.li_start_node = link.li_prfrd_mask = 0;
        link.li_access_mask = 0;
        link.li_link_ndx = static_cast<uint8_t>(link_ndx);
        link.li_veh_mod_ndx = link.li_act_ndx = link.li_bits2 = link.li_byte = 0;
        link_valid = false;
        // The cast above would cut a larger index down to another link's, so it is refused before
        // anything is read.
        if (link_ndx > 0xFE) {
          status = MDB_FAIL;
          break;
        }
        MDB_rte_node_block_type own = *blk;
        if ((status = MDB_rte_get_link_info_by_index(wa, &link, &own, cache, 0))) break;
        if ((status = mdb_find_link_type_frmt2(nod, blk, static_cast<uint8_t>(link_ndx), &link_type))) break;
        link_valid = true;
      }
      type = link_type.type;
      uint32_t const a = link.li_attr, a2 = link.li_attr2;
      uint32_t const acc_mask = link.li_access_mask;
      rec.adj_link = link.li_link_id;
      rec.adj_prfrd_mask = link.li_prfrd_mask;
      // One-way travel is told relative to the entry: the same attribute bit sets the along flag
      // on a forward entry and the against flag on a backward one.
      rec.adj_flags |= (Bit(a, 3) && kind == 1 ? kMdbAdjOneWayAlong : 0) | (Bit(a, 3) && kind == 0 ? kMdbAdjOneWayAgainst : 0) |
                       (a2 & 3) << 3 | ((Bit(blk->prfrd_flags, 4) ^ Bit(a, 20)) << 6) | (a & 7) << 14 |
                       (acc_mask & 0x3FF) << 17 | Bit(a, 7) << 27 | ((a >> 4) & 7) << 28;
      rec.adj_attr_lo = static_cast<uint8_t>(((a >> 8) & 0x7F) | Bit(a, 23) << 7);
      rec.adj_class = static_cast<uint8_t>(Bit(a, 24) | Bit(a, 26) << 1 | TypeClassFast(type) << 2);
      // The third bit is set when mask bits 0-3, 6-8 and 10 are all on and bit 4 is off.
      rec.adj_attr_hi = static_cast<uint8_t>(Bit(a, 21) | Bit(a, 22) << 1 | ((acc_mask & 0x5DF) == 0x5CF ? 4 : 0));
      rec.adj_type_bits = static_cast<uint16_t>((acc_mask >> 10) | Bit(a, 30) << 6 | Bit(a2, 2) << 7 |
                                                (type >= 1 && type <= 10 ? type << 8 : 0) | Bit(a2, 3) << 12 |
                                                Bit(a, 29) << 15);
      rec.adj_byte = link.li_byte;
      rec.adj_bits2 = static_cast<uint16_t>(Bit(a2, 4));
      if (veh_mods && link.li_veh_mod_ndx != 0) {
        uint32_t mods = 0;
        if ((status = mdb_get_node_block_veh_mod_frmt2(nod, blk, link.li_veh_mod_ndx, cfg->vehicle_kind, &mods))) break;
        // Subkinds from 32 up have no bit in the word, and shifting by them would be undefined.
        if (cfg->vehicle_subkind < 32 && ((mods >> cfg->vehicle_subkind) & 1)) rec.adj_class |= 0x80;
      }
      // In rush-hour routing the link's rush-hour category stands for its road class.
      if (rush_hour) {
        uint8_t rush = 0;
        unsigned const r = mdb_rte_rush_hour_class(nod, cfg, blk, link_ndx, &rush);
        // MDB_NONE leaves the road class as it was; any other failure ends the list.
        if (r == MDB_OK) {
          rec.adj_flags = (rec.adj_flags & ~(7u << 14)) | uint32_t{rush} << 14;
          rec.adj_attr_lo = static_cast<uint8_t>(rec.adj_attr_lo | 7);
        } else if (r != MDB_NONE) {
          status = r;
          break;
        }
      }
    }
    rec.adj_flags |= (kind == 1 ? kMdbAdjForward : 0) | (secondary ? kMdbAdjSecondary : 0) | flags_level;
    // Completing waiting stubs once an entry gives a heading.
    if (has_heading || has_node) Complete(req->aw_out, count, heading);
    // Must come before the filters: a dropped entry is still the context of the next one.
    Advance(&walk, e, link_ndx, heading);
    // Filters.
    bool keep = true;
    if (req->aw_want_kind && *req->aw_want_kind != kind) keep = false;
    if (req->aw_want_node && *req->aw_want_node != far) keep = false;
    if (keep) {
      uint32_t const link_level = has_node ? (link.li_attr >> 4) & 7 : 0;
      // Either level is enough, the entry's own or that of its link record.
      bool level_ok = level >= req->aw_min_lvl || link_level >= req->aw_min_lvl;
      if (req->aw_want_type89 && (*req->aw_want_type89 != 0) != (type == 8 || type == 9)) keep = false;
      if (req->aw_want_attr13 && has_node && (*req->aw_want_attr13 != 0) != (Bit(link.li_attr, 13) != 0)) keep = false;
      if (req->aw_want_attr13 && !has_node) keep = false;
      bool replace = false;
      // A continuation competes with the record stored just before it for the same link and
      // direction. With minimum level 3, a level 2 record that got in through its link's level is
      // replaced by a level 3 continuation, and after that further continuations are dropped
      // unless everything is kept.
      if (keep && secondary && count > 0) {
        MDB_adj_node_info_type const& prev = req->aw_out[count - 1];
        uint8_t const prev_kind_stored = (prev.adj_flags & kMdbAdjForward) ? 1 : (prev.adj_node == 0xFFFFFFFF ? 2 : 0);
        if (prev.adj_link_ndx == link_ndx && prev_kind_stored == kind) {
          if (((prev.adj_flags >> 11) & 7) >= req->aw_min_lvl)
            level_ok = false;
          else
            replace = true;
        }
      }
      if (!level_ok && !req->aw_keep_all) keep = false;
      if (req->aw_want_link && (!has_node || *req->aw_want_link != link.li_link_id)) keep = false;
      if (keep) {
        // A search for one node among the forward entries, as the nested read makes, ends at its
        // first hit and leaves dist_m unset.
        bool const only_first = req->aw_want_node && req->aw_want_kind && *req->aw_want_kind == 1;
        if (!only_first) rec.dist_m = mdb_rte_dist_to_m(rec.dist);
        if (replace) {
          req->aw_out[count - 1] = rec;
        } else {
          if (count >= req->aw_max_cnt) {
            status = MDB_NO_ROOM;
            break;
          }
          req->aw_out[count++] = rec;
          *req->aw_cnt_out = count;
        }
        if (only_first) break;
      }
    }
    if (last) break;
  }
  *req->aw_cnt_out = count;
  // After an error or a full output, trailing stubs stay waiting and the end offset is not
  // written.
  if (status != MDB_OK) return status;
  // The list runs round the node, so stubs after the last heading lie between it and the first
  // one.
  if (first_heading >= 0) Complete(req->aw_out, count, static_cast<uint8_t>(first_heading));
  // The bit position is rounded up to whole bytes: 83 bits end at byte 11.
  if (req->aw_end_out) *req->aw_end_out = static_cast<uint32_t>((fb.Pos() + 7) / 8);
  return MDB_OK;
}

}  // namespace
}  // namespace mdb_node_adjacency

unsigned MDB_rte_get_node_adj_list_frmt2(MDB_rte_nod_wa_type* wa, MDB_rte_adj_wa_type* req,
                                         MDB_rte_adj_link_cache_type* cache, MDB_rte_cfg_type const* cfg) {
  using namespace mdb_node_adjacency;
  *req->aw_cnt_out = 0;
  // Lists of self-contained entries are read from the thread's window of the node's block when
  // it holds them; the others complete backward entries from the far nodes' lists, which may
  // move the window, and are read through the file, as is a list the window does not hold
  // whole (the window's miss leaves nothing that the file read does not write again).
  if ((req->aw_node->node_flags >> 5) & 1) {
    Walk_t<mdb_graph_mem_bits> walk;
    unsigned s = Start(&walk, req->aw_nod, req->aw_node, req->aw_blk);
    if (s == MDB_OK) {
      // Held for the whole decoding, since the link records are read while the walk still reads
      // from the window.
      mdb_graph_window_pin const pin;
      s = List(walk, wa, req, cache, cfg);
    }
    // A miss can come up in the middle of the list, so the file read starts over with a fresh walk
    // state.
    if (s != kMdbGraphWindowMiss) return s;
    *req->aw_cnt_out = 0;
  }
  Walk_t<mdb_graph_file_bits> walk;
  if (unsigned const s = Start(&walk, req->aw_nod, req->aw_node, req->aw_blk)) return s;
  return List(walk, wa, req, cache, cfg);
}

unsigned mdb_rte_get_abs_draw_adj(MDB_rte_adj_wa_type* req) { return mdb_node_adjacency::DrawAdj(req, false); }

unsigned mdb_rte_get_rel_draw_adj(MDB_rte_adj_wa_type* req) { return mdb_node_adjacency::DrawAdj(req, true); }

unsigned mdb_rte_rush_hour_class(MDB_nod_wa_type* nod, MDB_rte_cfg_type const* cfg, MDB_rte_node_block_type const* blk,
                                 uint32_t link_ndx, uint8_t* cls) {
  // MDB_NONE means the rush-hour category does not apply, and cls is then left untouched, as it is
  // on a read error. Mode 1 takes the first category, any other nonzero mode the second.
  if (cfg == nullptr || cfg->rush_hour_mode == 0 || !((nod->nod_flags >> 14) & 1)) return MDB_NONE;
  uint8_t first = 0, second = 0;
  if (unsigned const s = mdb_get_rushhour_cats(nod, blk, link_ndx, &first, &second)) return s;
  *cls = cfg->rush_hour_mode == 1 ? first : second;
  return MDB_OK;
}
