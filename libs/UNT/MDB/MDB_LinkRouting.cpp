/*
 * Answers questions about a road link from the routing data: its classes, usage and guidance
 * marks, its rush-hour categories, and which of its points are routing nodes. Most entry points
 * split by graph format: a second-format link is found through its node block and link index, a
 * first-format link through a node pointer behind its address data and the adjacencies of its
 * nodes. The node walks below serve both formats and feed the searches for a node's position and
 * place on the map. Two per-thread tables keep finished walks and found points, keyed by
 * everything that the results depend on.
 */
#include "MDB_LinkRouting.h"

#include <memory>
#include <utility>
#include <vector>

#include "MDB_AddressData.h"
#include "MDB_FieldCursor.h"
#include "MDB_FileBuffers.h"
#include "MDB_GraphWindow.h"
#include "MDB_HostPort.h"
#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "MDB_Nearest.h"
#include "MDB_RoadLinks.h"
#include "MDB_ThreadSlots.h"
#include "MTH_FixedPoint.h"

namespace mdb_link_routing {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// Adjacencies asked of a first-format node along one link.
constexpr uint8_t kAdjRoom = 16;

// One setting for the whole process, not per thread: a changed source is seen by every
// first-format query.
MDB_lnk_f1_adj_src_type const* gAdjSource = &MDB_rte_nod_lnk_adj_src;

bool IsF2(MDB_work_area_tag_type const* area) { return mdb_nod_is_frmt2(&area->nod); }

// The usage kind that a line type implies; other types leave the value.
uint8_t UsageOfType(uint16_t type, uint8_t value) {
  switch (type) {
    case 12: return 2;
    case 8:
    case 9: return 3;
    case 27: return 4;
    default: return value;
  }
}

// The classes of a first-format link without a node record, by its first line's type.
void ClassesOfType(uint16_t type, uint8_t* road, uint8_t* speed) {
  struct Row_t {
    uint8_t road, speed;
  };
  // Indexed by line type, each row giving road and speed class: type 3 gives 2 and 4. A type past
  // the table, such as the 0xFFFF a caller passes when the line could not be read, gets 4 and 0.
  static constexpr Row_t kRows[13] = {{4, 0}, {4, 6}, {3, 5}, {2, 4}, {2, 4}, {1, 3}, {0, 2},
                                      {0, 1}, {4, 1}, {4, 5}, {0, 1}, {4, 6}, {4, 1}};
  Row_t const r = type < 13 ? kRows[type] : Row_t{4, 0};
  if (road) *road = r.road;
  if (speed) *speed = r.speed;
}

unsigned ReadByte(mdb_file_type file, uint32_t pos, uint8_t* b) {
  mdb_fcursor_type c{file, pos, 0xFFFFFFFFu};
  return mdb_fcursor_u8(&c, b);
}

// The link node record's byte B and, with B bit 0, its first node id, point count and the
// position of its node bits.
struct NodeRecord_t {
  uint8_t b = 0;
  uint32_t first = kNone;
  uint16_t count = 0;
  uint32_t bits_pos = 0;
};

// With bit 0 of the first byte set, a 3-byte node id and a 2-byte count follow, so for a record at
// 1000 the node bits start at 1006. Without it, first stays all ones and count 0.
unsigned ReadNodeRecord(MDB_work_area_tag_type* area, uint32_t pos, NodeRecord_t* r) {
  mdb_fcursor_type c{area->nod.file, pos, 0xFFFFFFFFu};
  if (unsigned const s = mdb_fcursor_u8(&c, &r->b)) return s;
  if (r->b & 1) {
    if (unsigned const s = mdb_fcursor_num(&c, &r->first, 3)) return s;
    if (unsigned const s = mdb_fcursor_u16(&c, &r->count)) return s;
    r->bits_pos = c.pos;
  }
  return MDB_OK;
}

// A header read again (the walkers need their own copy of the link's header).
unsigned ReadHeader(MDB_work_area_tag_type* area, uint32_t link, MDB_ulnk_hdr_type* hdr) {
  *hdr = MDB_ulnk_hdr_type{};
  hdr->lnk_ofs = link;
  return MDB_get_lnk_hdr(area, hdr, 0, nullptr, 0);
}

// The adjacencies of a first-format node along the link, through the installed source.
unsigned AdjList(MDB_work_area_tag_type* area, uint32_t node, uint32_t link, MDB_adj_node_info_type* out,
                 uint8_t* cnt) {
  *cnt = 0;
  // Having no source counts as having no adjacencies, not as a failure.
  if (gAdjSource == nullptr || gAdjSource->adj_list == nullptr) return MDB_OK;
  unsigned const s = gAdjSource->adj_list(area, node, link, out, kAdjRoom, cnt);
  // The count is held to the room of the callers' arrays. A list that did not fit is then used as
  // far as it goes, so callers see success with at most 16 entries.
  if (*cnt > kAdjRoom) *cnt = kAdjRoom;
  return s == MDB_NO_ROOM ? MDB_OK : s;
}

// The first routing node of a first-format link (skipping points that are no node): 0, 3
// none.
unsigned FirstNode(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const& hdr, uint32_t* node) {
  mdb_lnk_node_sws_type it;
  it.hdr = hdr;
  unsigned s = mdb_get_1st_lnk_node(area, &it, node);
  while (s == MDB_OK && *node == kNone) s = mdb_get_nxt_lnk_node(area, &it, node);
  return s;
}

// Reads a little-endian value of n bytes (at most 4).
unsigned ReadValue(mdb_fcursor_type* c, uint32_t n, uint32_t* v) { return mdb_fcursor_num(c, v, n); }

// The walk of the link's routing nodes with the shape-point position of each value.
class NodeSteps_t {
 public:
  // The header is copied into the iterator, so walking leaves the caller's header as it was.
  NodeSteps_t(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const& hdr) : mArea(area) { mIt.hdr = hdr; }
  // The value at the next position: 0, 3 at the end, or the walk's error.
  unsigned Next(uint32_t* node) {
    // The position advances for each value given, even all ones for a point that is no node.
    // Positions therefore count points: values A, none, B stand at 0, 1 and 2.
    unsigned const s = mFirst ? mdb_get_1st_lnk_node(mArea, &mIt, node) : mdb_get_nxt_lnk_node(mArea, &mIt, node);
    if (s == MDB_OK) ++mPos;
    mFirst = false;
    return s;
  }
  // The position of the value the last Next gave.
  uint32_t Pos() const { return mPos - 1; }

 private:
  MDB_work_area_tag_type* mArea;
  mdb_lnk_node_sws_type mIt;
  uint32_t mPos = 0;
  bool mFirst = true;
};

// The node segment points kept per thread: a direct-mapped table, made on first use. A point
// is a pure function of the tile's bytes, the link, the node, the read options and the lowest
// level, so where the tile has a number (mdb_kept_tile_serial: the same for every opening of
// the same bytes, as a route read back through another reference to the same map in a later
// request or leg meets it) that number keys it; elsewhere the work area, its files and the
// count of file opens and closes do.
struct SegPointKey_t {
  // Keys come in two forms: with a tile number the first four fields are empty, and without one
  // the tile is 0 and those four identify the open map. The two forms cannot compare equal.
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  uint32_t generation = 0;
  uint64_t tile = 0;
  uint32_t link = 0, node = 0;
  uint16_t opts = 0;
  uint8_t min_lvl = 0;
  bool operator==(SegPointKey_t const&) const = default;
};

struct SegPointSlot_t {
  SegPointKey_t key;
  bool used = false;
  MDB_rte_aseg_info_tag_type rec;
  MDB_uline_type line;
};

constexpr uint32_t kSegPointSlots = 8192;
thread_local bool tSegPointsOn = true;
thread_local uint64_t tSegPointHits = 0;

// The hash just picks a slot, and not every key field enters it; the full key comparison decides
// whether the content fits. Two keys that meet in one slot replace each other.
SegPointSlot_t& SegPointSlot(SegPointKey_t const& key) {
  uint64_t h = (uint64_t{key.link} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{key.node} * 0xC2B2AE3D27D4EB4Full) ^
               (reinterpret_cast<uintptr_t>(key.area) >> 4) ^ (key.tile * 0x165667B19E3779F9ull) ^ key.opts;
  // Brings the high bits of the products down, so that they also influence the low bits of the
  // hash.
  h ^= h >> 31;
  return mdb_thread_slot<SegPointSlot_t, kSegPointSlots>(h);
}

unsigned NodeSegPoint(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts, MDB_rte_aseg_info_tag_type* rec);

// The link node walks kept per thread (see mdb_kept_lnk_node_walk).
struct NodeWalkKey_t {
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  uint32_t generation = 0;
  uint32_t link = 0, blk = 0;
  uint16_t ndx = 0;
  uint8_t min_lvl = 0;
  bool operator==(NodeWalkKey_t const&) const = default;
};

// A longer walk is not kept at all, so that a partial list cannot pass for a complete one.
constexpr uint16_t kWalkValues = 64;

struct NodeWalkSlot_t {
  NodeWalkKey_t key;
  bool used = false;
  uint16_t count = 0;
  uint32_t values[kWalkValues];
};

constexpr uint32_t kNodeWalkSlots = 1024;
thread_local bool tNodeWalksOn = true;
thread_local uint64_t tNodeWalkHits = 0;

}  // namespace mdb_link_routing

// The setting and the hit count belong to the calling thread, as do the kept walks.
bool mdb_set_lnk_node_walk_memo(bool on) { return std::exchange(mdb_link_routing::tNodeWalksOn, on); }
uint64_t mdb_lnk_node_walk_memo_hits() { return mdb_link_routing::tNodeWalkHits; }

bool mdb_kept_lnk_node_walk(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const& hdr, uint32_t const** values,
                            uint16_t* count) {
  using namespace mdb_link_routing;
  // A caller told false must do the walk itself. That covers the first format, a filter in use,
  // walks that are too long and walks that fail.
  if (!tNodeWalksOn || area == nullptr || !IsF2(area) || area->active_filter != nullptr) return false;
  NodeWalkKey_t const key{area,        area->net_file, area->nod.file, mdb_file_generation(),
                          hdr.lnk_ofs, hdr.nod_blk,    hdr.nod_ndx,    area->min_lvl};
  uint64_t const h = mdb_slot_mix(uint64_t{hdr.lnk_ofs} << 20 ^ uint64_t{hdr.nod_ndx} ^
                                  uint64_t{key.generation} << 44 ^ (reinterpret_cast<uintptr_t>(area) >> 4));
  NodeWalkSlot_t& slot = mdb_thread_slot<NodeWalkSlot_t, kNodeWalkSlots>(h);
  // The returned pointer leads into the thread's slot, not to a copy, so it holds until a later
  // call on this thread refills that slot.
  if (slot.used && slot.key == key) {
    ++tNodeWalkHits;
    *values = slot.values;
    *count = slot.count;
    return true;
  }
  // The slot is marked empty before its values are overwritten. If the walk stops early, the old
  // key must not stay valid over a mix of old and new values.
  slot.used = false;
  mdb_lnk_node_sws_type it;
  it.hdr = hdr;
  uint32_t node = kNone;
  uint16_t n = 0;
  unsigned s = mdb_rte_get_1st_node_frmt2(area, &it, &node);
  while (s == MDB_OK) {
    // The test runs when a further value has arrived, so a walk of exactly 64 values is kept and
    // the 65th turns it away.
    if (n == kWalkValues) return false;
    slot.values[n++] = node;
    s = mdb_rte_get_nxt_node_frmt2(area, &it, &node);
  }
  // The regular end is the one result that proves the list complete; a read error must not be
  // remembered as a short link.
  if (s != MDB_NONE) return false;
  slot.key = key;
  slot.count = n;
  slot.used = true;
  *values = slot.values;
  *count = n;
  return true;
}

bool mdb_set_node_segpoint_memo(bool on) { return std::exchange(mdb_link_routing::tSegPointsOn, on); }
uint64_t mdb_node_segpoint_memo_hits() { return mdb_link_routing::tSegPointHits; }

// Remembers the current level and puts it back when the object goes out of scope, so each early
// return of a function that changes the level restores it. The work area must outlive the object.
MDB_KeepLevel_t::MDB_KeepLevel_t(MDB_work_area_tag_type* area) : mArea(area), mLevel(area->cur_lvl) {}
MDB_KeepLevel_t::~MDB_KeepLevel_t() { mArea->cur_lvl = mLevel; }

// Null installs the built-in source again. The previous one is returned so that a caller can put
// it back afterwards.
MDB_lnk_f1_adj_src_type const* mdb_set_lnk_f1_adj_src(MDB_lnk_f1_adj_src_type const* source) {
  MDB_lnk_f1_adj_src_type const* old = mdb_link_routing::gAdjSource;
  mdb_link_routing::gAdjSource = source != nullptr ? source : &MDB_rte_nod_lnk_adj_src;
  return old;
}

unsigned mdb_get_lnk_nodes_offset(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* hdr, uint32_t* pos,
                                  uint8_t* n) {
  if (area == nullptr || hdr == nullptr || pos == nullptr || n == nullptr) return MDB_FAIL;
  if (!hdr->has_nodes || !MDB_fopen_chk(area->nod.file)) return MDB_NONE;
  // The node pointer follows the address data, whose length the address header gives.
  uint32_t at = hdr->adr_pos;
  // Address data of varying length stands between the link header and the pointer. Its length must
  // be known first, and a negative one would move the position backwards.
  if (hdr->has_adr) {
    mdb_uadr_hdr_type adr;
    if (unsigned const s = mdb_get_adr_hdr(area, hdr, &adr, nullptr, nullptr)) return s;
    if (adr.hdr_len < 0) return MDB_FAIL;
    at += static_cast<uint32_t>(adr.hdr_len);
  }
  mdb_fcursor_type c{area->net_file, at, 0xFFFFFFFFu};
  if (unsigned const s = mdb_fcursor_u8(&c, n)) return s;
  // The low two bits give the offset's size less one: 0x0E has 2 there, so 3 bytes follow. Its
  // bits 2-4, here 3, are handed back in n for the usage kind. A size field of 0 is refused.
  uint32_t const width = *n & 3;
  if (width == 0) return MDB_FAIL;
  uint32_t ofs = 0;
  if (unsigned const s = mdb_fcursor_num(&c, &ofs, width + 1)) return s;
  // The offset must lie inside the link part of the node sub-file, and the final position must fit
  // 31 bits; the sum is formed in 64 bits so that it cannot wrap.
  if (ofs >= area->nod.f1_lnk_len || uint64_t{ofs} + area->nod.f1_lnk_ofst > 0x7FFFFFFFu) return MDB_FAIL;
  *pos = ofs + area->nod.f1_lnk_ofst;
  return MDB_OK;
}

unsigned mdb_get_lnk_type(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t* type) {
  if (area == nullptr || hdr == nullptr || type == nullptr) return MDB_FAIL;
  MDB_uline_type line;
  uint32_t first = 0;
  // The type wanted is that of the first line in stored order. Positions here count in walking
  // direction, so on a reversed link of 5 lines that line is number 4.
  if (hdr->rev) {
    uint16_t n = 0;
    if (unsigned const s = mdb_lnk_line_count(area, hdr, &n)) return s;
    first = n > 0 ? n - 1u : 0u;
  }
  if (unsigned const s = MDB_get_line_from_lnk_feat_ndx(area, hdr, first, &line, 1)) return s;
  *type = line.ual.type;
  return MDB_OK;
}

// Any output may be null. Usage, both_ends and c_flag are cleared at the start, so a path that
// learns nothing about them leaves 0.
unsigned MDB_get_lnk_rte_info(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t* road_cls,
                              uint8_t* spd_cls, uint8_t* usage, uint8_t* both_ends, uint8_t* c_flag) {
  using namespace mdb_link_routing;
  if (area == nullptr || hdr == nullptr) return MDB_FAIL;
  if (usage) *usage = 0;
  if (both_ends) *both_ends = 0;
  if (c_flag) *c_flag = 0;
  if (IsF2(area)) {
    // The extended reader does the work for the second format and writes usage and ends straight
    // through the passed pointers. It calls back here just for the first format, so the two cannot
    // call each other without end.
    MDB_lnk_rte_info_ex_wa_t ex;
    ex.usage_out = usage;
    ex.ends_out = both_ends;
    unsigned const s = MDB_get_lnk_rte_info_ex2(area, hdr, 0, &ex);
    if (road_cls) *road_cls = ex.road_cls;
    if (spd_cls) *spd_cls = ex.spd_cls;
    if (c_flag) *c_flag = ex.w_b3;
    return s;
  }
  uint32_t pos = 0;
  uint8_t n = 0;
  unsigned const s = mdb_get_lnk_nodes_offset(area, hdr, &pos, &n);
  if (s != MDB_OK && s != MDB_NONE) return s;
  if (usage) {
    // The usage stands in the pointer byte when the map's flag says so; otherwise it is inferred
    // from the line type, and a line that cannot be read leaves 0.
    if (s == MDB_OK && (area->net.v55 & 1)) {
      *usage = (n >> 2) & 7;
    } else {
      uint16_t type = 0;
      if (mdb_get_lnk_type(area, hdr, &type) == MDB_OK) *usage = UsageOfType(type, *usage);
    }
  }
  // Without a node record the classes are estimated from the line type. If neither class was asked
  // for, 3 tells the caller that no record exists, although usage may have been filled.
  if (s == MDB_NONE) {
    if (road_cls == nullptr && spd_cls == nullptr) return MDB_NONE;
    uint16_t type = 0xFFFF;
    (void)mdb_get_lnk_type(area, hdr, &type);
    ClassesOfType(type, road_cls, spd_cls);
    return MDB_OK;
  }
  NodeRecord_t r;
  if (unsigned const e = ReadNodeRecord(area, pos, &r)) return e;
  // Speed is in bits 1-3 and road class in bits 4-6: 0x2B gives road 2 and speed 5, with bit 0
  // announcing a node list.
  if (road_cls) *road_cls = (r.b >> 4) & 7;
  if (spd_cls) *spd_cls = (r.b >> 1) & 7;
  if (both_ends && (r.b & 1) && r.count > 0) {
    uint8_t first = 0, last = 0;
    if (unsigned const e = ReadByte(area->nod.file, r.bits_pos, &first)) return e;
    if (first & 1) {
      // Point bits are stored low bit first. For 10 points the last is number 9, found in byte 1
      // at bit 1. Both the first and the last bit must be set.
      uint32_t const p = r.count - 1u;
      if (unsigned const e = ReadByte(area->nod.file, r.bits_pos + p / 8, &last)) return e;
      if ((last >> (p & 7)) & 1) *both_ends = 1;
    }
  }
  if (c_flag) *c_flag = hdr->flag_c;
  return MDB_OK;
}

unsigned MDB_get_lnk_rte_info_ex(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_lnk_rte_info_ex_wa_t* ex) {
  return MDB_get_lnk_rte_info_ex2(area, hdr, 0, ex);
}

// seg selects the segment whose guidance marks are wanted and affects nothing else. The first
// format fills fewer fields and leaves the others at their defaults.
unsigned MDB_get_lnk_rte_info_ex2(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t seg,
                                  MDB_lnk_rte_info_ex_wa_t* ex) {
  using namespace mdb_link_routing;
  if (area == nullptr || hdr == nullptr || ex == nullptr) return MDB_FAIL;
  // These two pointers are inputs inside an output record, so they are saved before the reset and
  // put back after it.
  uint8_t* const usage = ex->usage_out;
  uint8_t* const ends = ex->ends_out;
  *ex = MDB_lnk_rte_info_ex_wa_t{};
  ex->usage_out = usage;
  ex->ends_out = ends;
  if (!IsF2(area)) {
    ex->spd_code = 7;
    ex->w_b12 = hdr->flag_a;
    ex->w_b14 = hdr->flag_b;
    if (unsigned const s = MDB_get_lnk_rte_info(area, hdr, &ex->road_cls, &ex->spd_cls, usage, ends, &ex->w_b3))
      return s;
    // Part of the first-format data is kept per adjacency, not per link, so the first adjacency of
    // the link's first node stands for the whole link. A link without a routing node succeeds with
    // what is known so far.
    uint32_t node = kNone;
    unsigned const s = FirstNode(area, *hdr, &node);
    if (s == MDB_NONE || node == kNone) return MDB_OK;
    if (s != MDB_OK) return s;
    MDB_adj_node_info_type adj[kAdjRoom];
    uint8_t cnt = 0;
    if (unsigned const e = AdjList(area, node, hdr->lnk_ofs, adj, &cnt)) return e;
    if (cnt > 0) {
      // The type bits go above ten bits taken from positions 17-26 of the adjacency flags. A type
      // value of 3 alone therefore gives 0xC00.
      ex->info_u16 = static_cast<uint16_t>(uint32_t{adj[0].adj_type_bits} << 10 | ((adj[0].adj_flags >> 17) & 0x3FF));
      ex->w_b7 = (adj[0].adj_flags >> 27) & 1;
    }
    return MDB_OK;
  }
  // Must come first: it makes sure that the header holds the node block and link index which the
  // block and link reads below rely on.
  if (unsigned const s = mdb_lnk_f2_lookup(area, hdr)) return s;
  MDB_nod_wa_type* nod = &area->nod;
  MDB_rte_node_block_type blk;
  if (unsigned const s = mdb_get_blk_from_ndx_frmt2(nod, hdr->nod_blk, &blk)) return s;
  MDB_rte_link_info_frmt2_type rec;
  rec.li_link_ndx = static_cast<uint8_t>(hdr->nod_ndx);
  if (unsigned const s = mdb_get_link_info_frmt2(nod, &blk, &rec, 1, 0)) return s;
  uint32_t const a = rec.li_attr;
  auto bit = [a](unsigned i) { return static_cast<uint8_t>((a >> i) & 1); };
  ex->road_cls = (a >> 4) & 7;
  ex->spd_cls = a & 7;
  ex->spd_code = (a >> 8) & 7;
  ex->w_b11 = bit(11);
  ex->w_b13 = bit(13);
  ex->w_b26 = bit(26), ex->w_b27 = bit(27), ex->w_b28 = bit(28), ex->w_b30 = bit(30);
  ex->x_lo = rec.li_attr2 & 3;
  ex->w_b12 = bit(12);
  ex->w_b14 = bit(14);
  ex->w_b3 = bit(3);
  ex->w_b7 = bit(7);
  ex->w_b24 = bit(24), ex->w_b21 = bit(21), ex->w_b22 = bit(22);
  // The stored bit is relative to a flag of its block: two equal bits give 0 and two different
  // ones give 1.
  ex->dir_b20 = static_cast<uint8_t>(bit(20) ^ ((blk.prfrd_flags >> 4) & 1));
  ex->w_b29 = bit(29);
  ex->w_b23 = bit(23);
  ex->info_val = rec.li_prfrd_mask;
  ex->info_b0 = rec.li_veh_mod_ndx;
  ex->info_b1 = rec.li_act_ndx;
  ex->info_b2 = rec.li_bits2;
  ex->info_b3 = rec.li_byte;
  ex->x_b2 = (rec.li_attr2 >> 2) & 1;
  ex->x_b3 = (rec.li_attr2 >> 3) & 1;
  ex->x_b4 = (rec.li_attr2 >> 4) & 1;
  ex->info_u16 = rec.li_access_mask;
  uint32_t pos = 0;
  uint8_t kind = 0, signs = 0;
  if (unsigned const s = MDB_get_seg_guidance_offset(area, hdr, &pos, &kind, &signs)) return s;
  // Kind 0 means that the link has no guidance data, and then pos is not a position to read from.
  if (kind != 0) {
    if (unsigned const s = MDB_get_seg_guidance_attrs(area, pos, kind, seg, &ex->gdn_attrs)) return s;
  }
  if (usage) {
    *usage = hdr->flag_d;
    // The link type refines the header's value for the few types listed in UsageOfType. A failed
    // type lookup is not an error and keeps the header's value.
    MDB_rte_link_type_type type;
    if (mdb_find_link_type_frmt2(nod, &blk, static_cast<uint8_t>(hdr->nod_ndx), &type) == MDB_OK)
      *usage = UsageOfType(type.type, *usage);
  }
  if (ends) {
    // The walk of the link's nodes from its first to its last: both are routing nodes when
    // the cursor opens on the first and reaches the end.
    *ends = 0;
    mdb_rte_adj_draw_wa_type d;
    if (mdb_init_lnk_draw_frmt2(area, hdr->nod_blk, static_cast<uint8_t>(hdr->nod_ndx), &d) == MDB_OK) {
      unsigned s = MDB_OK;
      // The guard stops a walk that never reports an end after 65536 steps; s is then still 0, so
      // ends stays 0.
      for (uint32_t guard = 0; s == MDB_OK && guard < 0x10000; ++guard) s = mdb_get_next_lnk_node_frmt2(&d);
      if (s == MDB_NONE && d.cur_adj.adj_node == kNone) *ends = 1;
    }
  }
  return MDB_OK;
}

// Starts the walk and gives its first value. Success does not promise a node: a first point that
// is no node gives 0 with the node all ones. The caller must have filled it->hdr.
unsigned mdb_get_1st_lnk_node(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node) {
  using namespace mdb_link_routing;
  if (area == nullptr || it == nullptr || node == nullptr) return MDB_FAIL;
  if (IsF2(area)) return mdb_rte_get_1st_node_frmt2(area, it, node);
  *node = kNone;
  it->pos_ndx = 0;
  it->pos_cnt = 0;
  it->first_node = kNone;
  it->cur_node = kNone;
  uint32_t pos = 0;
  uint8_t n = 0;
  if (unsigned const s = mdb_get_lnk_nodes_offset(area, &it->hdr, &pos, &n)) return s;
  NodeRecord_t r;
  if (unsigned const s = ReadNodeRecord(area, pos, &r)) return s;
  // A record may carry classes without a node list, which is the same to a walker as having no
  // nodes.
  if (!(r.b & 1)) return MDB_NONE;
  it->first_node = r.first;
  it->pos_cnt = r.count;
  it->file_pos = r.bits_pos;
  return mdb_get_nxt_lnk_node(area, it, node);
}

unsigned mdb_get_nxt_lnk_node(MDB_work_area_tag_type* area, mdb_lnk_node_sws_type* it, uint32_t* node) {
  using namespace mdb_link_routing;
  if (area == nullptr || it == nullptr || node == nullptr) return MDB_FAIL;
  if (IsF2(area)) return mdb_rte_get_nxt_node_frmt2(area, it, node);
  *node = kNone;
  if (it->pos_ndx >= it->pos_cnt) return MDB_NONE;
  // One byte of bits serves eight points, so it is loaded at points 0, 8, 16 and so on and kept in
  // the iterator between calls.
  if ((it->pos_ndx & 7) == 0) {
    if (unsigned const s = ReadByte(area->nod.file, it->file_pos + it->pos_ndx / 8u, &it->bits)) return s;
  }
  // A set bit marks a node, but the record names just the first one; each later id is found by
  // following the graph from the node before it. With first node 500, 4 points and bits 0x0D, the
  // answers are 500, none, the next node, the one after it, and then 3.
  if ((it->bits >> (it->pos_ndx & 7)) & 1) {
    if (it->cur_node == kNone) {
      it->cur_node = it->first_node;
    } else {
      // The next node along the link: the last adjacency of the current node along this
      // link that leads forwards.
      MDB_adj_node_info_type adj[kAdjRoom];
      uint8_t cnt = 0;
      if (unsigned const s = AdjList(area, it->cur_node, it->hdr.lnk_ofs, adj, &cnt)) return s;
      uint32_t next = kNone;
      for (uint32_t i = cnt; i-- > 0;) {
        if (adj[i].adj_flags & kMdbAdjForward) {
          next = adj[i].adj_node;
          break;
        }
      }
      it->cur_node = next;
      // The bits promise a further node here, so finding no forward adjacency is an error and not
      // the end of the link.
      if (next == kNone) return MDB_FAIL;
    }
    *node = it->cur_node;
  }
  ++it->pos_ndx;
  return MDB_OK;
}

// A first-format link without guidance data gives 0 with kind 0, and pos is then left unset, so
// kind must be tested before pos is used.
unsigned MDB_get_seg_guidance_offset(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t* pos,
                                     uint8_t* kind, uint8_t* has_signs) {
  using namespace mdb_link_routing;
  if (area == nullptr || hdr == nullptr || pos == nullptr || kind == nullptr || has_signs == nullptr) return MDB_FAIL;
  *kind = 0;
  *has_signs = 0;
  if (IsF2(area)) {
    *kind = hdr->gdn_kind;
    *pos = hdr->gdn_pos;
    *has_signs = hdr->sign_rec_ofs != 0 ? 1 : 0;
    return MDB_OK;
  }
  uint32_t at = 0;
  uint8_t n = 0;
  unsigned s = mdb_get_lnk_nodes_offset(area, hdr, &at, &n);
  if (s == MDB_NONE) return MDB_OK;
  if (s != MDB_OK) return s;
  mdb_fcursor_type c{area->nod.file, at, 0xFFFFFFFFu};
  uint8_t b = 0;
  // Bit 7 of the record's first byte announces guidance data after the node list. A byte that
  // cannot be read is treated as having none.
  if (mdb_fcursor_u8(&c, &b) != MDB_OK || !(b & 0x80)) return MDB_OK;
  // The parsing sits in its own function so that an answer of 3 from any cursor step can be turned
  // into no guidance in one place, while other errors are passed on.
  auto body = [&]() -> unsigned {
    if (b & 1) {
      uint16_t count = 0;
      if (unsigned const e = mdb_fcursor_skip(&c, 3)) return e;
      if (unsigned const e = mdb_fcursor_u16(&c, &count)) return e;
      // The point bits fill whole bytes: 10 points take 2.
      if (unsigned const e = mdb_fcursor_skip(&c, (count + 7u) / 8u)) return e;
    }
    uint8_t g = 0;
    if (unsigned const e = mdb_fcursor_u8(&c, &g)) return e;
    *has_signs = g & 1;
    *kind = (g >> 2) & 3;
    if (*kind == 0) return MDB_OK;
    // Up to two sized fields stand before the guidance data, each with its own flag. They must be
    // skipped in this order for pos to land on the data.
    for (uint8_t mask : {uint8_t{1}, uint8_t{2}}) {
      if (!(g & mask)) continue;
      uint32_t len = 0;
      if (unsigned const e = mdb_fcursor_var(&c, &len)) return e;
      if (unsigned const e = mdb_fcursor_skip(&c, len)) return e;
    }
    *pos = c.pos;
    return MDB_OK;
  };
  s = body();
  if (s == MDB_NONE) *kind = 0;
  return s == MDB_NONE ? MDB_OK : s;
}

unsigned MDB_get_seg_guidance_attrs(MDB_work_area_tag_type* area, uint32_t pos, uint8_t kind, uint16_t seg,
                                    uint8_t* attrs) {
  using namespace mdb_link_routing;
  if (area == nullptr || attrs == nullptr) return MDB_FAIL;
  *attrs = 0;
  // Guidance positions refer to the network sub-file in the second format and to the node sub-file
  // in the first, matching what MDB_get_seg_guidance_offset returns.
  mdb_fcursor_type c{IsF2(area) ? area->net_file : area->nod.file, pos, 0xFFFFFFFFu};
  auto read = [&]() -> unsigned {
    switch (kind) {
      case 1: {
        uint8_t b = 0;
        if (unsigned const s = mdb_fcursor_u8(&c, &b)) return s;
        // One byte describes a single segment: its number in the low half and four marks in the
        // high half, spread to bits 0, 3, 4 and 5. 0x52 read for segment 2 gives 0x11.
        if ((b & 0xF) == seg) {
          static constexpr uint8_t kTo[4] = {0, 3, 4, 5};
          for (unsigned i = 0; i < 4; ++i)
            if ((b >> (4 + i)) & 1) *attrs = static_cast<uint8_t>(*attrs | 1u << kTo[i]);
        }
        return MDB_OK;
      }
      case 2: {
        uint16_t v = 0;
        if (unsigned const s = mdb_fcursor_u16(&c, &v)) return s;
        // Two bytes describe a single segment, the low one its number and the high one the marks
        // as they are: 0x2103 gives 0x21 for segment 3.
        if ((v & 0xFF) == seg) *attrs = static_cast<uint8_t>(v >> 8);
        return MDB_OK;
      }
      case 3: {
        uint32_t len = 0;
        uint16_t h = 0;
        if (unsigned const s = mdb_fcursor_var(&c, &len)) return s;
        if (unsigned const s = mdb_fcursor_u16(&c, &h)) return s;
        uint32_t count = 0;
        if (h & 0x20) {
          uint8_t k = 0;
          if (unsigned const s = mdb_fcursor_u8(&c, &k)) return s;
          // The low bit of the first byte says whether a second one follows. 0x0C alone means 6
          // entries, while 0x05, 0x01 join to 0x105 and mean 130.
          if (k & 1) {
            uint8_t hi = 0;
            if (unsigned const s = mdb_fcursor_u8(&c, &hi)) return s;
            count = (k | uint32_t{hi} << 8) >> 1;
          } else {
            count = (k >> 1) & 0x7Fu;
          }
        }
        uint32_t t = ((h >> 3) & 3u) + 1u;
        bool const sized = t == 4;
        if (sized) {
          uint8_t tb = 0;
          if (unsigned const s = mdb_fcursor_u8(&c, &tb)) return s;
          t = tb;
        }
        // An entry is read as one value: a size of 0 or above a word is a damaged table.
        if (t == 0 || t > 4) return MDB_FAIL;
        // Without a stored count the table's length gives it: a length of 14 with 2-byte entries
        // holds (14 - 2) / 2 = 6. A length shorter than the head gives no entries instead of
        // wrapping.
        if (!(h & 0x20)) {
          uint32_t const head = 2u + (t > 3 ? 1u : 0u);
          count = len >= head ? (len - head) / t : 0;
        }
        // The width of the segment number inside an entry, from 3 to 10 bits; the bits above it
        // are the marks.
        uint32_t const key_bits = (h & 7u) + 3u;
        for (uint32_t i = 0; i < count; ++i) {
          uint32_t v = 0;
          if (unsigned const s = ReadValue(&c, t, &v)) return s;
          uint32_t const key = v & ((1u << key_bits) - 1u);
          // The search relies on entries being in ascending order of segment, so the first larger
          // one proves that the wanted segment has no marks.
          if (key > seg) return MDB_OK;
          if (key != seg) continue;
          uint32_t rest = v >> key_bits;
          // An entry stores bits just for the marks that the head lists in its bits 6-13. With
          // head 0x0240 marks 0 and 3 are listed; the one-byte entry 0x15 is segment 5 with
          // remaining bits 10, so mark 3 is set and the result is 0x08.
          for (unsigned j = 0; j < 8; ++j) {
            if (!((h >> (j + 6)) & 1)) continue;
            if (rest & 1) *attrs = static_cast<uint8_t>(*attrs | 1u << j);
            rest >>= 1;
          }
          return MDB_OK;
        }
        return MDB_OK;
      }
      default: return MDB_FAIL;
    }
  };
  unsigned const s = read();
  // An answer of 3 while reading counts as no marks. Other failures are returned, again with the
  // marks cleared, so that a half-read entry does not reach the caller.
  if (s == MDB_NONE) {
    *attrs = 0;
    return MDB_OK;
  }
  if (s != MDB_OK) *attrs = 0;
  return s;
}

// Both categories are 3-bit values read from the link's record within its block. The index is
// checked against the block's link count first, as it is multiplied into a file position.
unsigned mdb_get_rushhour_cats(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, uint32_t index,
                               uint8_t* cat, uint8_t* cat2) {
  if (nod == nullptr || blk == nullptr || cat == nullptr || cat2 == nullptr) return MDB_FAIL;
  if (index >= blk->link_cnt) return MDB_FAIL;
  if (mdb_nod_is_frmt2(nod)) {
    // Counted in bits from the start of the link table. Index 3 with 60-bit records and a field
    // value of 5 gives 180 + 5 + 20 = 205, which is byte 25, bit 5.
    uint64_t d = uint64_t{index} * blk->link_bits + ((blk->hdr_flags >> 2) & 0x1Fu) + 20u;
    if (blk->hdr_flags & 0x800) {
      // The optional field before the categories is as wide as the block's mask count needs, and
      // at least one bit.
      uint32_t const w = mdb_nod_sig_bits(blk->access_mask_cnt);
      d += w == 0 ? 1 : w;
    }
    uint64_t const byte = mdb_nod_blk_link_table_frmt2(nod, blk) + d / 8;
    if (byte > 0x7FFFFFFFu) return MDB_FAIL;
    uint32_t v = 0;
    mdb_graph_mem_bits mem;
    // The graph window in memory is tried first. Both a window that does not hold the byte and a
    // fetch that misses leave the miss value, and the same bits are then read from the file.
    unsigned got = kMdbGraphWindowMiss;
    if (mdb_graph_mem_bits_at(mdb_graph_window_holding(nod, byte), byte, static_cast<uint32_t>(d % 8), &mem))
      got = mem.Fetch(&v, 6);
    if (got == kMdbGraphWindowMiss) {
      mdb_fbitbuf_tag_type fb;
      if (mdb_fbitbuf_init(nod->file, static_cast<uint32_t>(byte), static_cast<uint32_t>(d % 8), &fb) != MDB_OK)
        return MDB_FAIL;
      got = mdb_fbitbuf_fetch(&fb, &v, 6);
    }
    if (unsigned const s = got) return s;
    *cat = v & 7;
    *cat2 = (v >> 3) & 7;
    return MDB_OK;
  }
  // First-format records have a fixed size, so the byte is computed directly from block, index and
  // record size.
  uint64_t const at = uint64_t{nod->f1_node_ofst} + (uint64_t{blk->blk_id} << nod->blk_shift) +
                      uint64_t{index} * nod->f1_link_rec_size + ((nod->nod_flags >> 2) & 1u) + 13u;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t b = 0;
  if (unsigned const s = mdb_link_routing::ReadByte(nod->file, static_cast<uint32_t>(at), &b)) return s;
  *cat = b & 7;
  *cat2 = (b >> 3) & 7;
  return MDB_OK;
}

unsigned MDB_get_lnk_rush_hour_info(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t* cat,
                                    uint8_t* cat2) {
  using namespace mdb_link_routing;
  if (area == nullptr || hdr == nullptr || cat == nullptr || cat2 == nullptr) return MDB_FAIL;
  uint8_t spd = 0;
  // The speed class is the fallback for both categories, so it has to be known before anything
  // else is tried.
  if (MDB_get_lnk_rte_info(area, hdr, nullptr, &spd, nullptr, nullptr, nullptr) != MDB_OK) return MDB_FAIL;
  *cat = *cat2 = spd;
  // Bit 14 of the node flags says whether the map stores categories at all; without it the speed
  // class is the answer.
  if (!((area->nod.nod_flags >> 14) & 1)) return MDB_OK;
  // Starting from 3 lets each path that finds no categories, such as a link without nodes, fall
  // through to the speed class at the end.
  unsigned s = MDB_NONE;
  if (IsF2(area)) {
    if (unsigned const e = mdb_lnk_f2_lookup(area, hdr)) return e;
    MDB_rte_node_block_type blk;
    if (unsigned const e = mdb_get_blk_from_ndx_frmt2(&area->nod, hdr->nod_blk, &blk)) return e;
    s = mdb_get_rushhour_cats(&area->nod, &blk, hdr->nod_ndx, cat, cat2);
  } else {
    uint32_t node = kNone;
    unsigned const f = FirstNode(area, *hdr, &node);
    if (f != MDB_OK && f != MDB_NONE) return f;
    if (f == MDB_OK && node != kNone) {
      MDB_adj_node_info_type adj[kAdjRoom];
      uint8_t cnt = 0;
      if (unsigned const e = AdjList(area, node, hdr->lnk_ofs, adj, &cnt)) return e;
      // The categories belong to a link record in the node's block, so the block is fetched
      // through the same source that gave the adjacency, whose link index is used in it.
      if (cnt > 0 && gAdjSource != nullptr && gAdjSource->node_block != nullptr) {
        MDB_rte_node_block_type blk;
        if (unsigned const e = gAdjSource->node_block(area, node, &blk)) return e;
        s = mdb_get_rushhour_cats(&area->nod, &blk, adj[0].adj_link_ndx, cat, cat2);
      }
    }
  }
  // Any result other than 3 goes straight back, success included. For 3 the outputs are set again,
  // since the lookup may have touched them.
  if (s != MDB_NONE) return s;
  *cat = *cat2 = spd;
  return MDB_OK;
}

// Finds the nodes that enclose a stretch of the link. With nodes at points 0, 3 and 7, the stretch
// 4 to 5 gives those at 3 and 7, and the stretch 3 to 3 gives the node at 3 twice. If either side
// has no node, the call fails.
unsigned MDB_get_lnk_seg_nodes(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t from, uint16_t to,
                               uint32_t* before, uint32_t* after) {
  using namespace mdb_link_routing;
  if (area == nullptr || hdr == nullptr || before == nullptr || after == nullptr || to < from) return MDB_FAIL;
  *before = kNone;
  *after = kNone;
  NodeSteps_t walk(area, *hdr);
  uint32_t node = kNone;
  unsigned s = MDB_OK;
  while ((s = walk.Next(&node)) == MDB_OK) {
    if (node == kNone) continue;
    // Overwritten by each later node up to from, so the nearest one remains.
    if (walk.Pos() <= from) *before = node;
    if (walk.Pos() >= to) {
      *after = node;
      break;
    }
  }
  if (s != MDB_OK && s != MDB_NONE) return s;
  return *before != kNone && *after != kNone ? MDB_OK : MDB_FAIL;
}

// Gives the node's point position and the number of nodes met after point 0, the node itself
// included. For values A, none, B, C the node C gives 3 and 2, and A gives 0 and 0. Either output
// may be null, but not both.
unsigned MDB_get_node_segpoint_idx(MDB_work_area_tag_type* area, uint32_t node, MDB_ulnk_hdr_type* hdr,
                                   uint16_t* pnt_ndx, uint16_t* node_cnt) {
  using namespace mdb_link_routing;
  if (area == nullptr || hdr == nullptr || (pnt_ndx == nullptr && node_cnt == nullptr)) return MDB_FAIL;
  uint32_t const* values = nullptr;
  uint16_t count = 0;
  // The kept values are tried first, and the live walk below serves when none can be kept. Both
  // loops must keep the same counting rules, or results would depend on whether the table is in
  // use.
  if (mdb_kept_lnk_node_walk(area, *hdr, &values, &count)) {
    // The same steps over the kept values; the walk ended with 3.
    uint16_t met = 0;
    for (uint16_t pos = 0; pos < count; ++pos) {
      uint32_t const value = values[pos];
      if (value != kNone && pos > 0) ++met;
      if (value == node && node != kNone) {
        if (pnt_ndx) *pnt_ndx = pos;
        if (node_cnt) *node_cnt = met;
        return MDB_OK;
      }
    }
    return MDB_NONE;
  }
  NodeSteps_t walk(area, *hdr);
  uint32_t value = kNone;
  uint16_t met = 0;
  unsigned s = MDB_OK;
  while ((s = walk.Next(&value)) == MDB_OK) {
    if (value != kNone && walk.Pos() > 0) ++met;
    if (value == node && node != kNone) {
      if (pnt_ndx) *pnt_ndx = static_cast<uint16_t>(walk.Pos());
      if (node_cnt) *node_cnt = met;
      return MDB_OK;
    }
  }
  // Here a read error can come back as well as the 3 that means the node is not on the link.
  return s;
}

// rec->link and rec->node are inputs and the other fields are results. This function handles the
// keeping of found points, and NodeSegPoint does the search.
unsigned MDB_get_node_segpoint(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                               MDB_rte_aseg_info_tag_type* rec) {
  using namespace mdb_link_routing;
  if (area == nullptr || line == nullptr || rec == nullptr || rec->link == kNone || rec->node == kNone) return MDB_FAIL;
  if (!tSegPointsOn) return NodeSegPoint(area, line, opts, rec);
  uint64_t const tile = area->active_filter == nullptr ? mdb_kept_tile_serial(area) : 0;
  // A tile number lets points be shared between openings of the same map. Without one, the file
  // generation in the key makes entries unusable after files are opened or closed.
  SegPointKey_t const key = tile != 0
                                ? SegPointKey_t{nullptr, nullptr, nullptr, 0, tile, rec->link, rec->node, opts, area->min_lvl}
                                : SegPointKey_t{area,      area->net_file, area->nod.file, mdb_file_generation(), 0,
                                                rec->link, rec->node,      opts,           area->min_lvl};
  SegPointSlot_t& slot = SegPointSlot(key);
  if (slot.used && slot.key == key) {
    // Every field a found point writes, and the line as the walk left it.
    ++tSegPointHits;
    // The link and node need no copying, as they are part of the matching key.
    rec->spd_cls = slot.rec.spd_cls;
    rec->node_pnt_ndx = slot.rec.node_pnt_ndx;
    rec->node_cnt = slot.rec.node_cnt;
    rec->line_ndx = slot.rec.line_ndx;
    rec->pnt = slot.rec.pnt;
    rec->pnt_ndx = slot.rec.pnt_ndx;
    rec->dist = slot.rec.dist;
    *line = slot.line;
    return MDB_OK;
  }
  unsigned const s = NodeSegPoint(area, line, opts, rec);
  // Just found points are kept; a failed search is done again next time, so a passing read error
  // does not stick.
  if (s == MDB_OK) {
    slot.key = key;
    slot.used = true;
    slot.rec = *rec;
    slot.line = *line;
  }
  return s;
}

// First finds which point of the link the node is, and then walks the link's lines to that point,
// adding up the distance. The classes and the node position are already in rec if the walk then
// fails.
unsigned mdb_link_routing::NodeSegPoint(MDB_work_area_tag_type* area, MDB_uline_type* line, uint16_t opts,
                                        MDB_rte_aseg_info_tag_type* rec) {
  MDB_KeepLevel_t keep(area);
  // The search runs on the lowest level's geometry, whatever level the caller is at; keep restores
  // that level on every return.
  area->cur_lvl = area->min_lvl;
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = ReadHeader(area, rec->link, &hdr)) return s;
  if (unsigned const s = MDB_get_lnk_rte_info(area, &hdr, nullptr, &rec->spd_cls, nullptr, nullptr, nullptr)) return s;
  if (unsigned const s = MDB_get_node_segpoint_idx(area, rec->node, &hdr, &rec->node_pnt_ndx, &rec->node_cnt))
    return s;
  uint16_t const want = rec->node_pnt_ndx;
  uint32_t count = 0;
  uint32_t dist = 0;
  uint16_t line_ndx = 0;
  unsigned s = MDB_get_lnk_1st_line(area, &hdr, line, static_cast<uint16_t>(opts | 0x8000));
  for (; s == MDB_OK; s = MDB_get_lnk_next_line(area, &hdr, line, static_cast<uint16_t>(opts | 0x8000)), ++line_ndx) {
    std::vector<scposn_type>& v = line->ual.pnts;
    if (v.empty()) continue;
    // The longitude scale is taken once per line, at the middle of its end latitudes. Halving
    // before adding keeps the sum within 32 bits.
    int32_t const k = mdb_fxd_cos_factor(v.front().lat / 2 + v.back().lat / 2);
    for (size_t i = 0; i < v.size(); ++i) {
      // The low latitude bit marks a counted point. It is cleared before the length is measured,
      // so that it does not enter the distance or the returned position.
      if (v[i].lat & 1) {
        v[i].lat &= ~1;
        ++count;
      }
      if (i > 0) dist += mdb_seglen(mdb_fxd_wrap_sub(v[i].lon, v[i - 1].lon), mdb_fxd_wrap_sub(v[i].lat, v[i - 1].lat), k);
      // The count of marks reached so far is compared with the node's position. With position 2,
      // the walk stops at the second marked point, even if it lies in a later line; line_ndx and
      // dist then belong to that point.
      if (count == want) {
        rec->line_ndx = line_ndx;
        rec->pnt = v[i];
        rec->pnt_ndx = static_cast<uint16_t>(i);
        rec->dist = dist;
        return MDB_OK;
      }
    }
  }
  if (s != MDB_NONE) return s;
  // The link's last point may carry no mark, so a position one beyond the marks found means that
  // point: with 3 marks, position 4 is the end of the link. After the loop line_ndx equals the
  // number of lines, so one less is the last line.
  if (count + 1 != want || line_ndx == 0) return MDB_NONE;
  --line_ndx;
  if (unsigned const e = MDB_get_line_from_lnk_feat_ndx(area, &hdr, line_ndx, line, opts)) return e;
  if (line->ual.pnts.empty()) return MDB_NONE;
  rec->line_ndx = line_ndx;
  rec->pnt = line->ual.pnts.back();
  rec->pnt.lat &= ~1;
  rec->pnt_ndx = static_cast<uint16_t>(line->ual.pnts.size() - 1);
  rec->dist = dist;
  return MDB_OK;
}

// Slot 0 receives the node at or before from, then come the values between, and last the one at or
// after to. With real_only, values A, none, B, none, C and the range 1 to 3 give A, B, C.
unsigned MDB_lnk_all_seg_nodes(MDB_work_area_tag_type* area, uint32_t link, uint16_t from, uint16_t to,
                               uint32_t* nodes, uint32_t* count, uint32_t max, uint8_t real_only) {
  using namespace mdb_link_routing;
  // The range is judged against the room in advance: from 2 to 10 with room for 8 gives the
  // no-room result. The walk still runs and fills what fits, and result() puts that answer in
  // place of any other.
  bool const too_long = int32_t{to} - int32_t{from} >= static_cast<int64_t>(max);
  auto result = [too_long](unsigned s) { return too_long ? MDB_NO_ROOM : s; };
  if (area == nullptr || nodes == nullptr || count == nullptr || link == kNone || max == 0 || to < from)
    return result(MDB_FAIL);
  if (!MDB_fopen_chk(area->net_file)) return result(MDB_FAIL);
  *count = 0;
  MDB_ulnk_hdr_type hdr;
  if (ReadHeader(area, link, &hdr) != MDB_OK) return result(MDB_FAIL);
  NodeSteps_t walk(area, hdr);
  uint32_t node = kNone;
  unsigned s = MDB_OK;
  uint32_t n = 0;
  while ((s = walk.Next(&node)) == MDB_OK) {
    uint32_t const p = walk.Pos();
    if (p == 0) {
      nodes[0] = node;
      n = 1;
    } else if (p <= from) {
      // While from is not passed, slot 0 is replaced again and again. With real_only a point that
      // is no node leaves the earlier node standing.
      if (!real_only || node != kNone) nodes[0] = node;
    } else if (p < to) {
      if (n >= max) break;
      nodes[n++] = node;
    } else if (!real_only || node != kNone) {
      if (n < max) nodes[n++] = node;
      break;
    }
    // A full list ends the walk just from point from on, because before that slot 0 can still
    // change, even with room for a single node.
    if (p >= from && n >= max) break;
  }
  *count = n;
  if (s != MDB_OK && s != MDB_NONE) return result(s);
  return result(MDB_OK);
}
