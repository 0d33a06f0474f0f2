// The routing goal of a line position: where on its link the goal lies, the routing nodes on
// either side of it and the heading of the link at each of them.
#include <utility>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_LinkGeometry.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkRouting.h"
#include "MDB_LinkXref.h"
#include "MDB_Lines.h"
#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RouteEnds.h"
#include "MDB_ThreadSlots.h"
#include "MTH_FixedPoint.h"
#include "RTE_util.h"

namespace mdb_nearest_goal {

// All ones stands for no link or no node. The node walk can also yield it for a node point: such a
// value uses up a step but never becomes a goal's node.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Read option that marks the routing nodes among a link line's vertices (bit 0 of the
// latitude).
constexpr uint16_t kMarkNodes = 0x8000;

bool Same(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

// The cast to unsigned clears bit 0 for southern latitudes too: -1 becomes -2. A point read
// without the mark option can lose one unit here, so compare only points that were treated alike.
scposn_type Unmarked(scposn_type p) {
  p.lat = static_cast<int32_t>(static_cast<uint32_t>(p.lat) & ~1u);
  return p;
}

// The differences wrap, so a piece across the 180-degree meridian is measured the short way round.
// k is the cosine factor that shrinks longitudes at the line's latitude.
uint32_t Length(scposn_type const& a, scposn_type const& b, int32_t k) {
  return mdb_seglen(mdb_fxd_wrap_sub(b.lon, a.lon), mdb_fxd_wrap_sub(b.lat, a.lat), k);
}

unsigned Header(MDB_work_area_tag_type* area, uint32_t link, MDB_ulnk_hdr_type* hdr) {
  *hdr = MDB_ulnk_hdr_type{};
  hdr->lnk_ofs = link;
  return MDB_get_lnk_hdr(area, hdr, 0, nullptr, 0);
}

// The routing nodes on either side of a goal, kept per thread: the walk of a link's nodes gives
// them for the tile, link (its node block and index there) and the count of node points before
// the goal's segment.
struct NodesKey_t {
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  // Taken from mdb_file_generation(), so an entry kept under another generation stops matching
  // even when the pointers are equal again.
  uint32_t generation = 0;
  uint32_t link = 0, blk = 0;
  uint16_t ndx = 0, count = 0;
  // Compares every field, so anything new that the walk comes to depend on needs only to be added
  // to the key.
  bool operator==(NodesKey_t const&) const = default;
};

struct Nodes_t {
  // While this is false the nodes say nothing, and the goal keeps the nodes it had.
  bool first = false;  // the walk's first node was read (node_a, its number and node_b set)
  uint32_t node_a = kNone, node_b = kNone;
  uint16_t node_a_num = 0;
  unsigned status = MDB_OK;  // the walk's last answer
};

struct NodesSlot_t {
  NodesKey_t key;
  bool used = false;
  Nodes_t nodes;
};

constexpr uint32_t kNodesSlots = 2048;
// Switches both memos of this thread, the nodes and the headings; the hit counter below likewise
// counts for both.
thread_local bool tNodesOn = true;
thread_local uint64_t tNodesHits = 0;

NodesSlot_t& Slot(NodesKey_t const& key) {
  // Index and count are 16 bits each, so the three parts do not overlap: link 5, index 2, count 3
  // give 0x0000000500020003. The files and the generation stay out of the hash on purpose of
  // selection only: equality checks them, and an outdated entry for the same place is overwritten
  // in its own slot.
  uint64_t h = (uint64_t{key.link} << 32 | uint64_t{key.ndx} << 16 | key.count) ^ (uint64_t{key.blk} * 0x9E3779B97F4A7C15ull) ^
               (reinterpret_cast<uintptr_t>(key.area) >> 4);
  h = mdb_slot_mix(h);
  return mdb_thread_slot<NodesSlot_t, kNodesSlots>(h);
}

// The link's first routing node, advanced once per node point met up to the goal's segment
// (count), then the next one.
Nodes_t WalkNodes(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const& hdr, uint16_t count) {
  Nodes_t out;
  mdb_lnk_node_sws_type walk;
  walk.hdr = hdr;
  uint32_t node = kNone;
  // The link's walk as kept (the same values, ending with 3), or walked here.
  uint32_t const* values = nullptr;
  uint16_t kept = 0, at = 0;
  bool const from_kept = mdb_kept_lnk_node_walk(area, hdr, &values, &kept);
  // Gives the kept values and the live walk one interface: each call sets node or returns a code,
  // with MDB_NONE at the end. The live walk needs its first call told apart, the kept one just
  // moves its index.
  auto step = [&](bool first) -> unsigned {
    if (from_kept) {
      if (at >= kept) return MDB_NONE;
      node = values[at++];
      return MDB_OK;
    }
    return first ? mdb_get_1st_lnk_node(area, &walk, &node) : mdb_get_nxt_lnk_node(area, &walk, &node);
  };
  unsigned n = step(true);
  if (n == MDB_OK) {
    out.first = true;
    out.node_a = node;
    out.node_a_num = 0;
    // With values 10, 11, none, 12 and count 2, the first step makes node_a 11 with number 1, the
    // second meets none and changes nothing, and the loop after it finds 12 as node_b. Numbers
    // thus count real nodes, not steps.
    for (uint16_t i = 0; i < count && n == MDB_OK; ++i) {
      n = step(false);
      if (n == MDB_OK && node != kNone) {
        out.node_a = node;
        ++out.node_a_num;
      }
    }
    out.node_b = kNone;
    // Ends with MDB_OK when a following node was found and with MDB_NONE when the link has no
    // more; the latter is a normal answer that leaves node_b at none.
    while (n == MDB_OK) {
      n = step(false);
      if (n == MDB_OK && node != kNone) {
        out.node_b = node;
        break;
      }
    }
  }
  out.status = n;
  return out;
}

// The same, kept: walks that end with a read failure are not kept.
Nodes_t NodesAround(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const& hdr, uint16_t count) {
  if (!tNodesOn) return WalkNodes(area, hdr, count);
  NodesKey_t const key{area,        area->net_file, area->nod.file, mdb_file_generation(), hdr.lnk_ofs,
                       hdr.nod_blk, hdr.nod_ndx,    count};
  NodesSlot_t& slot = Slot(key);
  if (slot.used && slot.key == key) {
    ++tNodesHits;
    return slot.nodes;
  }
  Nodes_t const nodes = WalkNodes(area, hdr, count);
  // The slot is written only after a completed walk, so a failure leaves its former entry whole
  // and the next call reads again.
  if (nodes.status == MDB_OK || nodes.status == MDB_NONE) {
    slot.key = key;
    slot.used = true;
    slot.nodes = nodes;
  }
  return nodes;
}

// The headings at a link's node towards the other node of a goal, kept per thread: read from
// the node's adjacency along the link, they depend on the tile, the node, the link and the
// goal's two nodes alone.
struct HeadingKey_t {
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  uint32_t generation = 0;
  // The two goal nodes are kept in order: the same pair swapped is another key with its own entry.
  uint32_t node = 0, link = 0, node_a = 0, node_b = 0;
  bool operator==(HeadingKey_t const&) const = default;
};

struct HeadingSlot_t {
  HeadingKey_t key;
  bool used = false;
  uint8_t heading = 0;
};

constexpr uint32_t kHeadingSlots = 2048;

HeadingSlot_t& Slot(HeadingKey_t const& key) {
  uint64_t h = (uint64_t{key.node} << 32 | key.link) ^ (uint64_t{key.node_a} * 0x9E3779B97F4A7C15ull) ^
               (uint64_t{key.node_b} * 0xC2B2AE3D27D4EB4Full) ^ (reinterpret_cast<uintptr_t>(key.area) >> 4);
  h = mdb_slot_mix(h);
  return mdb_thread_slot<HeadingSlot_t, kHeadingSlots>(h);
}

}  // namespace mdb_nearest_goal

uint32_t mdb_goal_piece_length(scposn_type const& from, scposn_type const& to, int32_t cosine) {
  return mdb_nearest_goal::Length(from, to, cosine);
}

// Returns the former setting so that a caller can restore it. Switching off does not empty the
// slots; entries whose keys still match are used again once it is on.
bool mdb_set_goal_nodes_memo(bool on) { return std::exchange(mdb_nearest_goal::tNodesOn, on); }
uint64_t mdb_goal_nodes_memo_hits() { return mdb_nearest_goal::tNodesHits; }

// Fills the goal's place on its link in one of two ways: from the requested node's point on the
// link, or from the cross-reference of the nearest line. It must run before the node search below,
// which looks for the line and segment numbers set here.
unsigned mdb_fill_goal_from_linfo(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request,
                                  MDB_uline_type* line, uint16_t options, MDB_nrst_linfo_type const* info,
                                  MDB_rte_goal_type* goal, MDB_rte_aseg_info_tag_type* segpnt, MDB_ulnk_hdr_type* hdr) {
  using namespace mdb_nearest_goal;
  goal->posn = info->posn;
  // This is the distance from the queried position to the line; the distance along the link is
  // gathered separately in lnk_dist.
  goal->offset = info->metric;
  goal->line_id = info->line_id;
  MDB_rte_aseg_info_tag_type point;
  point.link = kNone;
  point.node = kNone;
  unsigned status = MDB_OK;
  if (request != nullptr && request->node != nullptr) {
    point.link = info->lnk_ofs;
    point.node = *request->node;
    status = MDB_get_node_segpoint(area, line, options, &point);
    goal->lnk = info->lnk_ofs;
    if (status == MDB_OK) {
      uint16_t const v = point.pnt_ndx;
      // The goal's segment is the one that ends at the node: vertex 3 gives segment 2, starting at
      // vertex 2. Vertex 0 has no segment before it, so segment 0 is taken, starting at the node's
      // own point.
      if (v != 0 && v < line->ual.pnts.size()) {
        goal->seg_num = static_cast<uint16_t>(v - 1);
        goal->seg_start = Unmarked(line->ual.pnts[v - 1u]);
      } else {
        goal->seg_num = 0;
        goal->seg_start = point.pnt;
      }
      goal->line_num = point.line_ndx;
    }
  } else {
    point = MDB_rte_aseg_info_tag_type{};
    // The cross-reference rewrites the record it is given, turning line_id into the line's index
    // within the link, so it works on a copy and the caller's result stays as it was.
    MDB_nrst_linfo_type copy = *info;
    status = MDB_get_lnk_xref(area, &goal->posn, line, options, &copy);
    if (status == MDB_OK) {
      goal->lnk = copy.lnk_ofs;
      goal->line_num = static_cast<uint16_t>(copy.line_id);
      goal->seg_num = copy.seg_ndx;
      goal->seg_start = copy.seg_a;
    }
  }
  MDB_ulnk_hdr_type header;
  if (status == MDB_OK) {
    status = Header(area, info->lnk_ofs, &header);
    if (status == MDB_OK) goal->road_lbl = header.names[0].lbl_ofs;
  }
  // The point is handed out even after a failure, the header only on success.
  if (segpnt != nullptr) *segpnt = point;
  if (hdr != nullptr && status == MDB_OK) *hdr = header;
  return status;
}

// Walks the link's lines from its start to the goal's segment, adding up length and counting node
// marks, then turns the count into the nodes on either side. lnk_dist is added to, not reset, so
// the goal must come in with it at zero for a distance from the link's start.
unsigned mdb_fill_goal_nodes_from_address_segment(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr,
                                                  MDB_uline_type* line, uint16_t options, MDB_rte_goal_type* goal,
                                                  uint16_t* node_count, mdb_goal_walk_type* walk) {
  using namespace mdb_nearest_goal;
  auto const opts = static_cast<uint16_t>(options | kMarkNodes);
  uint16_t count = 0;
  unsigned status = MDB_OK;
  bool reached = false;
  bool started = false;
  scposn_type running{};
  unsigned s = MDB_get_lnk_1st_line(area, hdr, line, opts);
  for (uint16_t li = 0; s == MDB_OK && !reached; ++li) {
    if (goal->line_type == 0 && li == 0) goal->line_type = line->ual.type;
    std::vector<scposn_type>& v = line->ual.pnts;
    if (!v.empty()) {
      // Each latitude is halved before the sum, which could otherwise overflow 32 bits. The factor
      // is one per line, taken between its two ends.
      int32_t const k = mdb_fxd_cos_factor(Unmarked(v.front()).lat / 2 + Unmarked(v.back()).lat / 2);
      if (!started) {
        // Set once for the whole link: a later line is measured on from the last point of the line
        // before, which is taken to be its own first point.
        running = Unmarked(v.front());
        started = true;
      }
      for (std::size_t i = 0; i < v.size(); ++i) {
        // Counted before the goal test, so a mark on the vertex that starts the goal's segment is
        // included. Vertices beyond it keep their marks in the caller's line record.
        if (v[i].lat & 1) {
          ++count;
          v[i] = Unmarked(v[i]);
        }
        if (li == goal->line_num && i == goal->seg_num) {
          // Stored before the last piece is added, so a caller can work out the distance of
          // another position on this segment with mdb_goal_piece_length instead of walking again.
          if (walk != nullptr) *walk = {goal->lnk_dist, running, k};
          // With earlier pieces of 100 and 40 and the goal 15 into the third segment, the distance
          // becomes 155.
          goal->lnk_dist += Length(running, goal->posn, k);
          // No segment starts at a line's last vertex. The answer is then 1, but distance and
          // nodes are still filled in.
          if (i + 1 == v.size()) status = 1;
          reached = true;
          break;
        }
        if (i + 1 < v.size()) {
          scposn_type const next = Unmarked(v[i + 1]);
          goal->lnk_dist += Length(running, next, k);
          running = next;
        }
      }
    }
    if (!reached) s = MDB_get_lnk_next_line(area, hdr, line, opts);
  }
  if (!reached) return s == MDB_OK ? MDB_NONE : s;
  // The routing nodes: the link's first, advanced once per node vertex met up to the goal's
  // segment, then the next one.
  Nodes_t const nodes = NodesAround(area, *hdr, count);
  if (nodes.first) {
    goal->node_a = nodes.node_a;
    goal->node_a_num = nodes.node_a_num;
    goal->node_b = nodes.node_b;
  }
  unsigned const n = nodes.status;
  // Set even when there is no following node, so node_b itself has to be tested before the number
  // is used.
  goal->node_b_num = static_cast<uint16_t>(goal->node_a_num + 1);
  if (n != MDB_OK && n != MDB_NONE) return n;
  if (node_count != nullptr) *node_count = count;
  return status;
}

// Gives the heading, in 256ths of a turn, at which the link arrives at the node from the goal's
// side. The adjacency is tried when both goal nodes are known; otherwise, or when no adjacency
// matches, the heading comes from the line's points, and only then is segpnt filled.
unsigned get_node_angle(MDB_work_area_tag_type* area, uint32_t node, MDB_ulnk_hdr_type* hdr,
                        MDB_rte_goal_type const* goal, MDB_uline_type* line, uint16_t options, uint8_t* heading,
                        MDB_rte_aseg_info_tag_type* segpnt) {
  using namespace mdb_nearest_goal;
  if (goal->node_a != kNone && goal->node_b != kNone) {
    HeadingKey_t const key{area,      area->net_file, area->nod.file, mdb_file_generation(), node,
                           goal->lnk, goal->node_a,   goal->node_b};
    HeadingSlot_t* const slot = tNodesOn ? &Slot(key) : nullptr;
    if (slot != nullptr && slot->used && slot->key == key) {
      ++tNodesHits;
      *heading = slot->heading;
      return MDB_OK;
    }
    MDB_rte_nod_wa_type nodes;
    if (unsigned const s = MDB_open_rte_nod_work_area(area, &nodes, 0, 0)) return s;
    MDB_adj_node_info_type adjs[2];
    uint8_t cnt = 0;
    uint32_t const link = goal->lnk;
    unsigned const s = MDB_get_node_adj_list(&nodes, node, adjs, 2, &cnt, nullptr, &link, 1);
    MDB_close_rte_nod_work_area(&nodes);
    // Running out of room is accepted because the two entries already read are enough, and finding
    // none leads on to the line's points.
    if (s != MDB_OK && s != MDB_NO_ROOM && s != MDB_NONE) return s;
    for (uint8_t i = 0; i < cnt && i < 2; ++i) {
      // Adding 128 turns the heading half round, from leaving the node to arriving at it; the
      // 8-bit cast wraps, so 200 becomes 72.
      if (adjs[i].adj_node == goal->node_a || adjs[i].adj_node == goal->node_b) {
        *heading = static_cast<uint8_t>(adjs[i].heading + 128);
        if (slot != nullptr) {
          slot->key = key;
          slot->used = true;
          slot->heading = *heading;
        }
        return MDB_OK;
      }
    }
  }
  MDB_rte_aseg_info_tag_type point;
  point.link = goal->lnk;
  point.node = node;
  if (unsigned const s = MDB_get_node_segpoint(area, line, options, &point)) return s;
  if (segpnt != nullptr) *segpnt = point;
  if (Same(point.pnt, goal->posn)) {
    *heading = 0;
    return MDB_OK;
  }
  MDB_ulnk_hdr_type header;
  if (unsigned const s = Header(area, goal->lnk, &header)) return s;
  auto read = [&](uint32_t index) { return MDB_get_line_from_lnk_feat_ndx(area, &header, index, line, options); };
  // Read the node's line again without node marks.
  if (unsigned const s = read(point.line_ndx)) return s;
  std::size_t count = line->ual.pnts.size();
  // A segment bears the number of its first vertex. For a node at vertex 4, segment 4 starts there
  // and lies ahead, while segment 3 ends there and lies behind.
  bool const ahead =
      goal->line_num > point.line_ndx || (goal->line_num == point.line_ndx && goal->seg_num >= point.pnt_ndx);
  long at = 0;
  int step = ahead ? 1 : -1;
  if (ahead) {
    // At the line's last vertex the search goes on in the next line, whose vertex 0 repeats the
    // node's point, hence the start at 1.
    if (point.pnt_ndx + 1u >= count) {
      if (unsigned const s = read(point.line_ndx + 1u)) return s;
      at = 1;
    } else {
      at = point.pnt_ndx + 1;
    }
  } else if (point.pnt_ndx == 0) {
    if (point.line_ndx == 0) return MDB_FAIL;
    if (unsigned const s = read(point.line_ndx - 1u)) return s;
    // The previous line's last vertex repeats the node's point, so the one before it is tried
    // first. A single-point line gives -1, which is why the index is signed.
    at = static_cast<long>(line->ual.pnts.size()) - 2;
  } else {
    at = point.pnt_ndx - 1;
  }
  std::vector<scposn_type> const& v = line->ual.pnts;
  count = v.size();
  while (at >= 0 && static_cast<std::size_t>(at) < count && Same(v[static_cast<std::size_t>(at)], point.pnt)) at += step;
  // Only points equal to the node's were left in this line, so there is no direction to measure.
  if (at < 0 || static_cast<std::size_t>(at) >= count) {
    *heading = 0;
    return MDB_OK;
  }
  *heading = mdb_rte_calc_seg_angle(&v[static_cast<std::size_t>(at)], &point.pnt);
  return MDB_OK;
}

unsigned RTE_get_node_adjacency(MDB_rte_nod_wa_type* nodes, uint32_t from, uint32_t to, MDB_adj_node_info_type* adj) {
  MDB_adj_node_info_type found[2];
  uint8_t cnt = 0;
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  filter.want_node = &to;
  MDB_rte_node_block_type block;
  MDB_rte_node_info_type node;
  node.node_id = from;
  if (unsigned const s = RTE_get_node_info(nodes, &block, &node, nullptr)) return s;
  unsigned const s = MDB_rte_get_node_adj_list(nodes, nullptr, nullptr, &node, &block, found, 2, &cnt, nullptr, &filter);
  // A full array is fine because only the first match is used, even when several adjacencies join
  // the two nodes. adj is written on success alone.
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  if (cnt == 0) return MDB_NONE;
  *adj = found[0];
  return MDB_OK;
}

unsigned mdb_get_nrst_node_adjs(MDB_rte_nod_wa_type* nodes, uint32_t node_id, MDB_adj_node_info_type* adjs, uint8_t max,
                                uint8_t* cnt) {
  *cnt = 0;
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  MDB_rte_node_block_type block;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  if (unsigned const s = RTE_get_node_info(nodes, &block, &node, nullptr)) return s;
  unsigned const s = MDB_rte_get_node_adj_list(nodes, nullptr, nullptr, &node, &block, adjs, max, cnt, nullptr, &filter);
  // A list cut off at max counts as success; the caller sees only the first entries and gets no
  // sign that more exist.
  return s == MDB_NO_ROOM ? MDB_OK : s;
}

bool mdb_adjs_access_set(MDB_adj_node_info_type const* adjs, uint8_t cnt, uint8_t const* kinds, uint8_t n_kinds,
                         uint16_t mask) {
  // One clear flag in any pairing of adjacency and kind gives false. An empty list gives true, so
  // the access class of a nearest line treats a direction without adjacency as closed.
  for (uint8_t i = 0; i < cnt; ++i) {
    uint16_t const word = rte_adj_access_bits(&adjs[i]);
    for (uint8_t j = 0; j < n_kinds; ++j) {
      if (!mdb_is_access_flag_set(kinds[j], word, mask)) return false;
    }
  }
  return true;
}
